/*
 * regex_trtable.cpp: the transition tables of automaton states, built the
 * first time a state is left by grouping its nodes by the bytes they
 * accept, and the acceptance tests of single nodes: one byte, or a whole
 * multibyte character or UTF-8 sequence.
 */
#include "regex/regex_internal.h"

namespace {

/* The grouping of one table: per group its nodes and its bytes. */
struct Groups {
	// Groups share no byte, so 256 byte values need at most 256 of them.
	NodeSet nodes[256];
	Bitset bytes[256];
};

struct Destinations {
	// Which state is entered depends on what the consumed byte means to a constraint after it: an
	// anchoring newline, a word character or anything else. The three are equal when the plain
	// state has no constraint.
	AutomatonState *plain;
	AutomatonState *word;
	AutomatonState *newline;
};

}

/*
 * Kept in the pattern's scratch and reused by every table it builds; the
 * node sets keep their storage, so a warm build allocates only the table.
 */
struct TableWorkArea {
	Groups groups;
	Destinations dest[256];
	NodeSet follows;
};

void free_table_work_area(TableWorkArea *work)
{
	if (work == nullptr)
		return;
	for (NodeSet &set : work->groups.nodes)
		re_node_set_free(&set);
	re_node_set_free(&work->follows);
	std::free(work);
}

/* dest becomes a copy of src, in dest's own storage. */
static int assign_copy(NodeSet *dest, const NodeSet *src)
{
	re_node_set_empty(dest);
	return re_node_set_merge(dest, src);
}

static int assign_single(NodeSet *dest, int32_t element)
{
	re_node_set_empty(dest);
	return re_node_set_insert(dest, element) < 0 ? REG_ESPACE : REG_SUCCESS;
}

static const Bitset ascii_bytes = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0, 0, 0, 0};

static void dot_exclusions(const Automaton *automaton, uint32_t *accepts)
{
	if (!(automaton->syntax & RE_DOT_NEWLINE))
		bitset_clear(accepts, '\n');
	if (automaton->syntax & RE_DOT_NOT_NULL)
		bitset_clear(accepts, '\0');
}

// Collects the bytes a node accepts as whole characters. In multibyte locales '.' gets only the
// bytes that are characters alone, and RX_UTF8_ANY only ASCII; longer characters are left to
// check_node_accept_bytes. False means that the node takes no part in the table.
static bool accepted_bytes(const Automaton *automaton, const PatternToken &node, uint32_t *accepts)
{
	bitset_empty(accepts);
	switch (node.type) {
	case RX_CHAR:
		bitset_set(accepts, node.operand.byte);
		return true;
	case RX_BYTE_SET:
		bitset_merge(accepts, node.operand.bytes);
		return true;
	case RX_ANY:
		if (automaton->max_char_bytes > 1)
			bitset_merge(accepts, automaton->single_byte_chars);
		else
			bitset_set_all(accepts);
		dot_exclusions(automaton, accepts);
		return true;
	case RX_UTF8_ANY:
		bitset_merge(accepts, ascii_bytes);
		dot_exclusions(automaton, accepts);
		return true;
	default:
		return false;
	}
}

/* Narrows the bytes by the NEXT constraint; false when none is left. */
static bool apply_next_constraint(const Automaton *automaton, const PatternToken &node,
				  uint32_t *accepts)
{
	// The byte the node consumes is the very character its constraint looks at, so the constraint
	// becomes a filter on the accepted bytes.
	uint32_t constraint = node.constraint;
	bool multibyte = automaton->max_char_bytes > 1;
	if (constraint & CON_NEXT_NEWLINE) {
		/* Inside the subject only a newline that anchors is a line end. */
		bool newline = automaton->tables_anchor_newline && bitset_contain(accepts, '\n');
		bitset_empty(accepts);
		if (!newline)
			return false;
		bitset_set(accepts, '\n');
	}
	// A byte is being consumed, so the end of the buffer cannot be next.
	if (constraint & CON_NEXT_ENDBUF)
		return false;
	if (constraint & CON_NEXT_WORD) {
		if (node.type == RX_CHAR && !node.is_word_char)
			return false;
		uint32_t any = 0;
		// In a multibyte locale a byte that is no character alone cannot be judged by itself, so
		// it is kept whatever word_chars says.
		for (int j = 0; j < BITSET_WORDS; j++) {
			uint32_t keep = automaton->word_chars[j];
			if (multibyte)
				keep |= ~automaton->single_byte_chars[j];
			any |= accepts[j] &= keep;
		}
		if (!any)
			return false;
	}
	if (constraint & CON_NEXT_NOTWORD) {
		if (node.type == RX_CHAR && node.is_word_char)
			return false;
		uint32_t any = 0;
		// The mirror case: only bytes that are word characters on their own are dropped.
		for (int j = 0; j < BITSET_WORDS; j++) {
			uint32_t drop = automaton->word_chars[j];
			if (multibyte)
				drop &= automaton->single_byte_chars[j];
			any |= accepts[j] &= ~drop;
		}
		if (!any)
			return false;
	}
	return true;
}

/* Splits the member's bytes over the groups so far; the groups stay disjoint. */
static int place_member(Groups *g, int32_t *count, int32_t member, const PatternToken &node,
			uint32_t *accepts)
{
	// Say a group {a,b,c} with node 1 meets node 2, which accepts {b,d}. The group shrinks to {b}
	// with nodes 1 and 2, {a,c} becomes a new group with node 1, and {d} goes on to the remaining
	// groups, ending as a new group with node 2 if none contains it.
	int32_t j = 0;
	for (; j < *count; j++) {
		if (node.type == RX_CHAR && !bitset_contain(g->bytes[j], node.operand.byte))
			continue;
		Bitset shared, rest;
		uint32_t has_shared = 0, not_subset = 0, not_consumed = 0;
		for (int k = 0; k < BITSET_WORDS; k++)
			has_shared |= shared[k] = accepts[k] & g->bytes[j][k];
		if (!has_shared)
			continue;
		for (int k = 0; k < BITSET_WORDS; k++) {
			not_subset |= rest[k] = ~accepts[k] & g->bytes[j][k];
			not_consumed |= accepts[k] &= ~g->bytes[j][k];
		}
		if (not_subset) {
			// The new group shares no byte with accepts, so the loop skips it on getting there.
			// Its nodes are copied before the member joins the old group.
			bitset_copy(g->bytes[*count], rest);
			bitset_copy(g->bytes[j], shared);
			if (assign_copy(&g->nodes[*count], &g->nodes[j]) != REG_SUCCESS)
				return -1;
			++*count;
		}
		if (re_node_set_insert(&g->nodes[j], member) < 0)
			return -1;
		if (!not_consumed)
			return 0;
	}
	bitset_copy(g->bytes[*count], accepts);
	if (assign_single(&g->nodes[*count], member) != REG_SUCCESS)
		return -1;
	++*count;
	return 0;
}

// Returns the number of groups, 0 when no member accepts a byte under its constraint, or -1 when
// memory runs out.
static int32_t group_nodes_into_DFAstates(const Automaton *automaton, const AutomatonState *state,
					  Groups *g)
{
	int32_t count = 0;
	for (int32_t i = 0; i < state->members.size; i++) {
		int32_t member = state->members.elements[i];
		const PatternToken &node = automaton->node_array[member];
		Bitset accepts;
		if (!accepted_bytes(automaton, node, accepts))
			continue;
		if (node.constraint && !apply_next_constraint(automaton, node, accepts))
			continue;
		if (place_member(g, &count, member, node, accepts) < 0)
			return -1;
	}
	return count;
}

static bool acquire_destinations(const Automaton *automaton, TableWorkArea *work, int32_t count,
				 bool *need_word_table)
{
	const Groups *g = &work->groups;
	Destinations *dest = work->dest;
	NodeSet *follows = &work->follows;
	int error = REG_SUCCESS;
	for (int32_t i = 0; i < count && error == REG_SUCCESS; i++) {
		// A group leads to the union of the closures of its nodes' successors; -1 in next_node
		// adds nothing.
		re_node_set_empty(follows);
		for (int32_t j = 0; j < g->nodes[i].size && error == REG_SUCCESS; j++) {
			int32_t next = automaton->next_node[g->nodes[i].elements[j]];
			if (next != -1)
				error = re_node_set_merge(follows, &automaton->closures[next]);
		}
		if (error != REG_SUCCESS)
			break;
		dest[i].plain = re_acquire_state_context(&error, automaton, follows, 0);
		dest[i].word = dest[i].newline = dest[i].plain;
		// Without a constraint the context cannot matter, so one state serves all three.
		if (error != REG_SUCCESS || dest[i].plain == nullptr || !dest[i].plain->has_constraint)
			continue;
		dest[i].word = re_acquire_state_context(&error, automaton, follows, CTX_WORD);
		if (error != REG_SUCCESS)
			break;
		// In a multibyte locale the byte alone does not tell whether its character belongs to a
		// word, so differing states call for a table that holds both choices.
		if (dest[i].word != dest[i].plain && automaton->max_char_bytes > 1)
			*need_word_table = true;
		dest[i].newline = re_acquire_state_context(&error, automaton, follows, CTX_NEWLINE);
	}
	return error == REG_SUCCESS;
}

// The search has no bound: the byte must belong to some group, which fill_tables ensures by
// testing accepted first.
static int32_t group_of(const Groups *g, int byte)
{
	int32_t j = 0;
	while (!bitset_contain(g->bytes[j], byte))
		j++;
	return j;
}

static bool fill_tables(const Automaton *automaton, AutomatonState *state, const Groups *g,
			int32_t count, const Destinations *dest, bool need_word_table)
{
	Bitset accepted;
	bitset_empty(accepted);
	for (int32_t i = 0; i < count; i++)
		bitset_merge(accepted, g->bytes[i]);
	// Entries start null, meaning no transition. A word table keeps plain destinations at 0 to 255
	// and word destinations from 256, so byte 65 has its word entry at 321. In a single table
	// word_chars settles the choice while it is filled.
	AutomatonState **table = re_calloc<AutomatonState *>(need_word_table ? 512 : 256);
	if (table == nullptr)
		return false;
	for (int byte = 0; byte < 256; byte++) {
		if (!bitset_contain(accepted, byte))
			continue;
		const Destinations &d = dest[group_of(g, byte)];
		if (need_word_table) {
			table[byte] = d.plain;
			table[byte + 256] = d.word;
		} else
			table[byte] = bitset_contain(automaton->word_chars, byte) ? d.word : d.plain;
	}
	// This must come after the loop, since it replaces the entries stored there for the newline.
	if (automaton->tables_anchor_newline && bitset_contain(accepted, '\n')) {
		/* Where newlines anchor, one the pattern consumes is a line start for what follows. */
		const Destinations &d = dest[group_of(g, '\n')];
		table['\n'] = d.newline;
		if (need_word_table)
			table['\n' + 256] = d.newline;
	}
	if (need_word_table)
		state->word_transitions = table;
	else
		state->transitions = table;
	return true;
}

// Finished tables have the newline treatment built in, so a change discards those of every state,
// to be made again by build_trtable. No pointer to an old table may be used after this call.
void set_table_newline_anchoring(const Automaton *automaton, bool anchor)
{
	if (automaton->tables_anchor_newline == anchor)
		return;
	automaton->tables_anchor_newline = anchor;
	for (uint32_t b = 0; b <= automaton->state_hash_mask; b++) {
		const StateBucket *bucket = &automaton->state_table[b];
		for (int32_t i = 0; i < bucket->count; i++) {
			AutomatonState *state = bucket->states[i];
			std::free(state->transitions);
			std::free(state->word_transitions);
			state->transitions = state->word_transitions = nullptr;
		}
	}
}

int build_trtable(const Automaton *automaton, AutomatonState *state)
{
	// The old pointers are overwritten, not freed, so the state must hold no tables on entry.
	state->transitions = state->word_transitions = nullptr;
	// The work area is allocated zeroed on first use and stays in the scratch even when a build
	// fails. The result is 1 on success and 0 when memory runs out.
	TableWorkArea *&work = automaton->scratch.table_work;
	if (work == nullptr && (work = re_calloc<TableWorkArea>(1)) == nullptr)
		return 0;
	int32_t count = group_nodes_into_DFAstates(automaton, state, &work->groups);
	bool ok = count >= 0;
	if (count == 0) {
		state->transitions = re_calloc<AutomatonState *>(256);
		ok = state->transitions != nullptr;
	} else if (count > 0) {
		bool need_word_table = false;
		ok = acquire_destinations(automaton, work, count, &need_word_table) &&
		     fill_tables(automaton, state, &work->groups, count, work->dest, need_word_table);
	}
	return ok ? 1 : 0;
}

/* ------------------------------------------------------------- acceptance */

bool check_node_accept(const MatchContext *mctx, const PatternToken *node, int32_t position)
{
	unsigned char byte = re_string_byte_at(&mctx->input, position);
	RegexSyntax syntax = mctx->automaton->syntax;
	switch (node->type) {
	case RX_CHAR:
		if (node->operand.byte != byte)
			return false;
		break;
	case RX_BYTE_SET:
		if (!bitset_contain(node->operand.bytes, byte))
			return false;
		break;
	case RX_UTF8_ANY:
		// Only ASCII is settled here for RX_UTF8_ANY; longer sequences go through
		// check_node_accept_bytes.
		if (byte >= 0x80)
			return false;
		[[fallthrough]];
	case RX_ANY:
		if ((byte == '\n' && !(syntax & RE_DOT_NEWLINE)) || (byte == '\0' && (syntax & RE_DOT_NOT_NULL)))
			return false;
		break;
	default:
		return false;
	}
	if (node->constraint) {
		// The context is that of the character about to be consumed, as in apply_next_constraint.
		uint32_t context = re_string_context_at(&mctx->input, position, mctx->exec_flags);
		if (next_constraint_fails(node->constraint, context))
			return false;
	}
	return true;
}

/*
 * The length of the valid UTF-8 character of two to four bytes at the
 * position, 0 when there is none: no overlong form, no surrogate, nothing
 * beyond U+10FFFF, every continuation byte present.
 */
static int32_t utf8_sequence_length(const InputString *input, int32_t position)
{
	unsigned char lead = re_string_byte_at(input, position);
	int32_t length;
	unsigned char low = 0x80, high = 0xbf;
	// 0x80 to 0xbf are continuation bytes, and 0xc0 and 0xc1 could only begin overlong forms.
	if (lead < 0xc2)
		return 0;
	if (lead < 0xe0)
		length = 2;
	else if (lead < 0xf0) {
		length = 3;
		// After 0xe0, a second byte of 0x9f would give at most U+07FF, which fits in two bytes;
		// after 0xed, 0xa0 would begin the surrogates at U+D800.
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	} else if (lead < 0xf5) {
		length = 4;
		// After 0xf0, 0x8f would stay below U+10000; after 0xf4, 0x90 would begin at U+110000.
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	} else
		return 0;
	// A character must end within the text: at position 8 of 10, a length of 3 gives 11 and is
	// refused.
	if (position + length > input->len)
		return 0;
	unsigned char second = re_string_byte_at(input, position + 1);
	if (second < low || second > high)
		return 0;
	for (int32_t i = 2; i < length; i++) {
		unsigned char byte = re_string_byte_at(input, position + i);
		if (byte < 0x80 || byte > 0xbf)
			return 0;
	}
	return length;
}

static bool charset_contains(const BracketCharset *set, wint_t wide)
{
	for (int32_t i = 0; i < set->wide_char_count; i++)
		if (wint_t(set->wide_chars[i]) == wide)
			return true;
	for (int32_t i = 0; i < set->class_count; i++)
		if (iswctype(wide, set->char_classes[i]))
			return true;
	for (int32_t i = 0; i < set->range_count; i++)
		if (wint_t(set->range_starts[i]) <= wide && wide <= wint_t(set->range_ends[i]))
			return true;
	return false;
}

/* '.' takes a valid character only; in UTF-8 one of at most four bytes up to U+10FFFF. */
static bool dot_takes(const Automaton *automaton, const InputString *input, int32_t position,
		      int32_t length)
{
	unsigned char byte = re_string_byte_at(input, position);
	if ((!(automaton->syntax & RE_DOT_NEWLINE) && byte == '\n') ||
	    ((automaton->syntax & RE_DOT_NOT_NULL) && byte == '\0'))
		return false;
	return !input->is_utf8 || (length <= 4 && re_string_wchar_at(input, position) <= 0x10ffff);
}

/*
 * A byte that is no character on its own is taken as one character by a
 * non-matching list only, never by '.', a list, a class or a range.
 */
int32_t check_node_accept_bytes(const Automaton *automaton, int32_t node_index,
				const InputString *input, int32_t position)
{
	const PatternToken *node = &automaton->node_array[node_index];
	// Newline and null need no test here: both are single bytes, and this finds only sequences of
	// two or more.
	if (node->type == RX_UTF8_ANY)
		return utf8_sequence_length(input, position);
	// A valid character of one byte yields 0 from here on, as check_node_accept and the tables
	// deal with it.
	int32_t length = re_string_char_size_at(input, position);
	bool invalid = length == 1 && re_string_invalid_byte_at(input, position);
	if (node->type == RX_ANY)
		return length > 1 && dot_takes(automaton, input, position, length) ? length : 0;
	if (node->type != RX_CHAR_SET || (length <= 1 && !invalid))
		return 0;
	const BracketCharset *set = node->operand.charset;
	// An invalid byte skips the lookup and counts as no member: a non-matching list then returns
	// 1, a matching one 0.
	bool member = !invalid && charset_contains(set, re_string_wchar_at(input, position));
	return member != bool(set->non_matching) ? length : 0;
}
