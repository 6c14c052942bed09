/*
 * regex_search.cpp: the search loop: start positions tried in order and
 * skipped with the fastmap, the automaton run forward from each start
 * through the transition tables while the longest accepting position is
 * remembered, and the state log kept for multibyte characters,
 * back-references and the recovery of the group registers (which
 * regex_registers.cpp and regex_backref.cpp do).
 */
#include "regex/regex_internal.h"

/* ------------------------------------------------------------- the log */

int extend_buffers(MatchContext *mctx, int32_t minimum)
{
	// Growth goes in a fixed order: pick a size, enlarge the string buffers, enlarge the state log
	// to match the new buffer_len, then let re_string_build fill in the added room.
	InputString *input = &mctx->input;
	// Below this limit doubling buffer_len cannot overflow an int32_t: the largest product is
	// 0x1FFFFFFC.
	if (input->buffer_len >= 0x0FFFFFFF)
		return REG_ESPACE;
	// The size doubles but stops at len, then is raised to what the caller needs. With buffer_len
	// 10, len 15 and minimum 12 it becomes 15.
	int32_t size = input->len < input->buffer_len * 2 ? input->len : input->buffer_len * 2;
	if (size < minimum)
		size = minimum;
	/* len counts only the folded characters built so far: the next one, however long, must fit. */
	if (input->raw_index + input->valid_raw_len < input->raw_len && size < input->valid_len + input->max_char_bytes)
		size = input->valid_len + input->max_char_bytes;
	int error = re_string_realloc_buffers(input, size);
	if (error != REG_SUCCESS)
		return error;
	// The log has a slot for the position after the last byte too, hence buffer_len + 1 entries. A
	// search that keeps no log has a null pointer here.
	if (mctx->state_log &&
	    !re_reserve(mctx->state_log, mctx->state_log_capacity, input->buffer_len + 1))
		return REG_ESPACE;
	return re_string_build(input);
}

static bool buffer_must_grow(const InputString *input, int32_t position)
{
	// A position may equal len, the end of the text, without asking for growth. With buffer_len
	// and valid_len at 4 and len at 10, position 4 needs growth; once all three are 10, position
	// 10 does not.
	return (position >= input->buffer_len && input->buffer_len < input->len) ||
	       (position >= input->valid_len && input->valid_len < input->len);
}

int clean_state_log_if_needed(MatchContext *mctx, int32_t position)
{
	// Growing comes first because it may enlarge the log, and the slots cleared below must exist
	// by then.
	if (buffer_must_grow(&mctx->input, position)) {
		int error = extend_buffers(mctx, position + 1);
		if (error != REG_SUCCESS)
			return error;
	}
	// Slots above state_log_top hold leftovers and must not be read. Raising the top from 3 to 6
	// clears slots 4, 5 and 6, so a caller can test log[position] for null.
	int32_t top = mctx->state_log_top;
	if (top < position) {
		std::memset(mctx->state_log + top + 1, 0, sizeof(AutomatonState *) * (position - top));
		mctx->state_log_top = position;
	}
	return REG_SUCCESS;
}

/* -------------------------------------------------------------- halting */

static bool check_halt_node_context(const Automaton *automaton, int32_t node, uint32_t context)
{
	// A node ends the match when it is the end token and whatever constraint it carries accepts
	// the context that follows.
	const PatternToken &token = automaton->node_array[node];
	if (token.type != RX_END)
		return false;
	return token.constraint == 0 || !next_constraint_fails(token.constraint, context);
}

int32_t check_halt_state_context(const MatchContext *mctx, const AutomatonState *state,
				 int32_t position)
{
	// The context is taken at position itself, the character after the match so far, because the
	// end node's constraint looks ahead.
	uint32_t context = re_string_context_at(&mctx->input, position, mctx->exec_flags);
	for (int32_t i = 0; i < state->members.size; i++)
		if (check_halt_node_context(mctx->automaton, state->members.elements[i], context))
			return state->members.elements[i];
	// The index of the accepting node doubles as a truth value, with 0 for none. state_halts_at
	// uses it as a condition, confirm_match keeps it as last_node.
	return 0;
}

static AutomatonState *acquire_init_state_context(int *error, const MatchContext *mctx,
						  int32_t position)
{
	const Automaton *automaton = mctx->automaton;
	*error = REG_SUCCESS;
	// Without constraints in the start set, what precedes the start makes no difference and one
	// state serves all contexts.
	if (!automaton->initial_state->has_constraint)
		return automaton->initial_state;
	// Start constraints look back, so the context is that of position - 1, the character before
	// the start.
	uint32_t context = re_string_context_at(&mctx->input, position - 1, mctx->exec_flags);
	if (context & CTX_WORD)
		return automaton->initial_state_word;
	if (context == 0)
		return automaton->initial_state;
	// Both bits must be tested together before CTX_NEWLINE alone, or the beginning of the buffer
	// would get the state meant for an inner line start.
	if ((context & CTX_BEGBUF) && (context & CTX_NEWLINE))
		return automaton->initial_state_begbuf;
	if (context & CTX_NEWLINE)
		return automaton->initial_state_newline;
	// No ready state exists for a buffer start that is not a line start, so it is looked up. The
	// key is requested_members, the set before filtering, since members may already lack nodes
	// that this context admits.
	if (context & CTX_BEGBUF)
		return re_acquire_state_context(error, automaton,
						automaton->initial_state->requested_members, context);
	return automaton->initial_state;
}

/* ---------------------------------------------------------- transitions */

static int transit_state_mb(MatchContext *mctx, const AutomatonState *state)
{
	const Automaton *automaton = mctx->automaton;
	InputString *input = &mctx->input;
	// The cursor stays put throughout. Each member that can take a longer element records its
	// destination in the log, where merge_state_with_log or find_recover_state finds it when the
	// cursor gets there.
	for (int32_t i = 0; i < state->members.size; i++) {
		int32_t node = state->members.elements[i];
		const PatternToken &token = automaton->node_array[node];
		if (!token.accepts_multibyte)
			continue;
		if (token.constraint) {
			uint32_t context = re_string_context_at(input, input->cursor, mctx->exec_flags);
			if (next_constraint_fails(token.constraint, context))
				continue;
		}
		int32_t accepted = check_node_accept_bytes(automaton, node, input, input->cursor);
		if (accepted == 0)
			continue;
		// A three-byte character read at cursor 5 leads to log slot 8, two slots beyond the one
		// the ordinary byte step is about to fill.
		int32_t dest = input->cursor + accepted;
		if (mctx->max_element_len < accepted)
			mctx->max_element_len = accepted;
		// The slot must be cleared before it is read below, as it may lie above the log's top. The
		// call can also move the log, so no pointer into it may be held across this line.
		int error = clean_state_log_if_needed(mctx, dest);
		if (error != REG_SUCCESS)
			return error;
		const NodeSet *next = &automaton->closures[automaton->next_node[node]];
		// Another element may have reached this destination already. Its set is then joined with
		// the new one instead of being replaced, and requested_members is used because the
		// filtering must be redone for the union.
		AutomatonState *logged = mctx->state_log[dest];
		// The shared scratch set can be reused at once, since a newly created state takes its own
		// copy of the nodes.
		NodeSet *joined = &automaton->scratch.joined;
		if (logged && re_node_set_assign_union(joined, logged->requested_members, next) != REG_SUCCESS)
			return REG_ESPACE;
		// The new state is entered after the character ending at dest - 1, so that character
		// supplies the context.
		uint32_t context = re_string_context_at(input, dest - 1, mctx->exec_flags);
		mctx->state_log[dest] = re_acquire_state_context(&error, automaton, logged ? joined : next,
								 context);
		// A null state alone is no failure: an empty node set gives null with REG_SUCCESS.
		if (mctx->state_log[dest] == nullptr && error != REG_SUCCESS)
			return error;
	}
	return REG_SUCCESS;
}

/* The step through a state without a plain table: the word table, or a table built first. */
static AutomatonState *transit_by_table(int *error, const MatchContext *mctx, AutomatonState *state,
					unsigned char byte, int32_t next_position)
{
	// A state gets its table the first time it is stepped through; once it is built, the next pass
	// of the loop uses it.
	for (;;) {
		if (state->transitions)
			return state->transitions[byte];
		// This table has two halves of 256 entries, the second for a consumed byte in word
		// context. Byte 65 is looked up at 321 there and at 65 otherwise.
		if (state->word_transitions) {
			uint32_t context = re_string_context_at(&mctx->input, next_position - 1,
								mctx->exec_flags);
			return state->word_transitions[(context & CTX_WORD) ? byte + 256 : byte];
		}
		// The error has to be set apart from the null result, because a null table entry is an
		// ordinary dead end.
		if (!build_trtable(mctx->automaton, state)) {
			*error = REG_ESPACE;
			return nullptr;
		}
	}
}

/*
 * Whether a node may take more than the byte at the cursor: read byte by
 * byte, only a UTF-8 lead byte from 0xC2 on starts a sequence; in UTF-8,
 * no ASCII byte starts a longer character.
 */
static bool may_start_multibyte(const InputString *input)
{
	unsigned char byte = re_string_byte_at(input, input->cursor);
	if (input->max_char_bytes == 1)
		return byte >= 0xc2;
	return !input->is_utf8 || byte >= 0x80;
}

static AutomatonState *transit_state(int *error, MatchContext *mctx, AutomatonState *state)
{
	*error = REG_SUCCESS;
	// Longer elements must be tried before the fetch below, which moves the cursor off their first
	// byte.
	if (state->accepts_multibyte && may_start_multibyte(&mctx->input)) {
		*error = transit_state_mb(mctx, state);
		if (*error != REG_SUCCESS)
			return nullptr;
	}
	unsigned char byte = re_string_fetch_byte(&mctx->input);
	// The fetch has advanced the cursor, so it now names the position after the byte, as
	// transit_by_table expects.
	return transit_by_table(error, mctx, state, byte, mctx->input.cursor);
}

static AutomatonState *merge_state_with_log(int *error, MatchContext *mctx, AutomatonState *next)
{
	const Automaton *automaton = mctx->automaton;
	// The cursor already stands behind the consumed byte, so this is the slot of the state being
	// entered.
	int32_t position = mctx->input.cursor;
	*error = REG_SUCCESS;
	// Above the top the slot's content is stale, so it is overwritten unread. A null next is
	// logged as well, which marks the position as visited but dead.
	if (position > mctx->state_log_top) {
		mctx->state_log[position] = next;
		mctx->state_log_top = position;
	} else if (mctx->state_log[position] == nullptr)
		mctx->state_log[position] = next;
	else {
		/* Entered ahead of time by a multibyte character or a back-reference. */
		const NodeSet *logged = mctx->state_log[position]->requested_members;
		NodeSet *joined = &automaton->scratch.joined;
		// With a null next the byte step died, but the logged entry keeps the run alive on its own
		// and no union is needed.
		if (next && re_node_set_assign_union(joined, next->requested_members, logged) != REG_SUCCESS) {
			*error = REG_ESPACE;
			return nullptr;
		}
		uint32_t context = re_string_context_at(&mctx->input, position - 1, mctx->exec_flags);
		AutomatonState *merged = re_acquire_state_context(error, automaton, next ? joined : logged,
								  context);
		// The log and the running state must agree, because the back-reference steps below and the
		// later register recovery work from the log.
		next = mctx->state_log[position] = merged;
		if (*error != REG_SUCCESS)
			return nullptr;
	}
	// With back-references, the groups opening here are noted before any reference is followed, so
	// that a reference at this same position can find them.
	if (automaton->backref_count > 0 && next != nullptr) {
		*error = check_subexp_matching_top(mctx, &next->members, position);
		if (*error != REG_SUCCESS)
			return nullptr;
		if (next->has_backref) {
			*error = transit_state_bkref(mctx, &next->members);
			if (*error != REG_SUCCESS)
				return nullptr;
			// Following a back-reference may have changed this slot, so the state is read again
			// from the log.
			next = mctx->state_log[position];
		}
	}
	return next;
}

static AutomatonState *find_recover_state(int *error, MatchContext *mctx)
{
	AutomatonState *state;
	do {
		// The top is read afresh on each round, since merging a state with back-references can
		// extend the log.
		int32_t top = mctx->state_log_top;
		int32_t position = mctx->input.cursor;
		// The cursor steps over empty slots until one is filled. After a dead end at 3 with a
		// state logged at 5, it passes 4 and resumes at 5; running beyond the top means that
		// nothing is left to resume.
		do {
			if (++position > top)
				return nullptr;
			mctx->input.cursor++;
		} while (mctx->state_log[position] == nullptr);
		// Passing null makes the logged entry the whole state, while still doing the
		// back-reference work for it.
		state = merge_state_with_log(error, mctx, nullptr);
	} while (*error == REG_SUCCESS && state == nullptr);
	return state;
}

/* ------------------------------------------------------------- matching */

static int32_t note_initial_state(MatchContext *mctx, AutomatonState *state, bool *reporting)
{
	// Slot 0 can be written directly because search_starts has set the log's top to 0.
	mctx->state_log[0] = state;
	// With back-references two runs through the same states may still differ in the text their
	// groups hold, so skipping starts is turned off below.
	if (mctx->automaton->backref_count == 0)
		return REG_SUCCESS;
	*reporting = false;
	int error = check_subexp_matching_top(mctx, &state->members, 0);
	if (error == REG_SUCCESS && state->has_backref)
		error = transit_state_bkref(mctx, &state->members);
	return error;
}

static bool state_halts_at(const MatchContext *mctx, const AutomatonState *state, int32_t position)
{
	// The flags are tested first, and the member scan runs just for halting states that carry a
	// constraint.
	return state->halt &&
	       (!state->has_constraint || check_halt_state_context(mctx, state, position));
}

/* The position up to which the cursor can step before the buffer must grow (at least one step). */
static int32_t built_stretch_end(const InputString *input, int32_t cursor)
{
	// The stretch ends one byte short of the built data, because a halt test after a step looks at
	// the following character. With stop and len 100 and 32 bytes built, it ends at 31.
	int32_t end = input->stop;
	if (input->buffer_len < input->len && input->buffer_len - 1 < end)
		end = input->buffer_len - 1;
	if (input->valid_len < input->len && input->valid_len - 1 < end)
		end = input->valid_len - 1;
	return end > cursor ? end : cursor + 1;
}

/*
 * check_matching without a state log: no multibyte node and no
 * back-reference, so every step is one table lookup and a dead end ends
 * the run. The loop reads the built stretch of the buffer directly.
 */
static int32_t check_matching_direct(MatchContext *mctx, AutomatonState *state, bool longest,
				     int32_t *next_start, int32_t match_last)
{
	InputString *input = &mctx->input;
	bool reporting = next_start != nullptr;
	int32_t cursor = input->cursor;
	int32_t skip_to = cursor;
	int error = REG_SUCCESS;
	while (cursor < input->stop) {
		// The step consumes the byte at cursor and may then inspect cursor + 1, so cursor + 2
		// bytes are required.
		if (buffer_must_grow(input, cursor + 1) && extend_buffers(mctx, cursor + 2) != REG_SUCCESS)
			return -2;
		// Growing may move the buffer, so the pointer is fetched again for each stretch and not
		// kept across the outer loop.
		const unsigned char *buffer = input->buffer;
		for (int32_t end = built_stretch_end(input, cursor); cursor < end;) {
			AutomatonState *previous = state;
			unsigned char byte = buffer[cursor++];
			state = state->transitions ? state->transitions[byte]
						   : transit_by_table(&error, mctx, state, byte, cursor);
			if (state == nullptr) {
				input->cursor = cursor;
				if (error != REG_SUCCESS)
					return -2;
				if (next_start)
					*next_start += re_string_raw_offset(input, skip_to);
				return match_last;
			}
			// As long as the run stays in its first state, a start at any of these positions would
			// repeat it. If three bytes keep the state and the run then fails, the start moves by
			// 3 and the search loop's own step makes it 4.
			if (reporting) {
				if (previous == state)
					skip_to = cursor;
				else
					reporting = false;
			}
			// The plain flag is tested before the call to keep the common step cheap.
			if (state->halt && state_halts_at(mctx, state, cursor)) {
				match_last = cursor;
				// After an acceptance the start is no longer moved: should confirm_match reject
				// the match, the very next start must still be tried.
				next_start = nullptr;
				if (!longest) {
					input->cursor = cursor;
					return match_last;
				}
			}
		}
	}
	input->cursor = cursor;
	// The skip is counted in buffer bytes and converted to subject bytes, which can differ after
	// case folding.
	if (next_start)
		*next_start += re_string_raw_offset(input, skip_to);
	return match_last;
}

/*
 * Runs the automaton from buffer position 0; the end of the match relative
 * to the start, -1 for none, -2 when memory ran out. When next_start is
 * given, it is moved past the positions that could only repeat this run.
 */
static int32_t check_matching(MatchContext *mctx, bool longest, int32_t *next_start)
{
	InputString *input = &mctx->input;
	bool reporting = next_start != nullptr;
	int32_t skip_to = input->cursor;
	int32_t match_last = -1;
	bool matched = false;
	int error;
	AutomatonState *state = acquire_init_state_context(&error, mctx, input->cursor);
	if (state == nullptr)
		return -2;
	if (mctx->state_log && note_initial_state(mctx, state, &reporting) != REG_SUCCESS)
		return -2;
	// The start state may accept before any byte is read, giving an empty match. For a longest
	// match it is just the fallback.
	if (state_halts_at(mctx, state, input->cursor)) {
		if (!longest)
			return input->cursor;
		match_last = input->cursor;
		matched = true;
	}
	if (mctx->state_log == nullptr)
		return check_matching_direct(mctx, state, longest, next_start, match_last);
	while (!re_string_eoi(input)) {
		AutomatonState *previous = state;
		int32_t next_position = input->cursor + 1;
		if (buffer_must_grow(input, next_position) && extend_buffers(mctx, next_position + 1) != REG_SUCCESS)
			return -2;
		// The result is merged with the log even when it is null, since a longer element may have
		// entered this position earlier.
		state = transit_state(&error, mctx, state);
		if (mctx->state_log)
			state = merge_state_with_log(&error, mctx, state);
		if (state == nullptr) {
			// Null means either a failure or a dead end, so the error is checked before the run is
			// given up or resumed.
			if (error != REG_SUCCESS)
				return -2;
			if (mctx->state_log == nullptr || (matched && !longest))
				break;
			// A dead end is not final while the log holds states further on. The search for them
			// also moves the cursor, so later positions must be read from it and not from
			// next_position.
			state = find_recover_state(&error, mctx);
			if (error != REG_SUCCESS)
				return -2;
			if (state == nullptr)
				break;
		}
		if (reporting) {
			if (previous == state)
				skip_to = next_position;
			else
				reporting = false;
		}
		// The cursor is used here because recovery may have carried it past next_position.
		if (state->halt &&
		    (!state->has_constraint || check_halt_state_context(mctx, state, input->cursor))) {
			match_last = input->cursor;
			matched = true;
			next_start = nullptr;
			if (!longest)
				break;
		}
	}
	if (next_start)
		*next_start += re_string_raw_offset(input, skip_to);
	return match_last;
}

/* ---------------------------------------------------------- the search */

namespace {

/* How start positions are skipped: 8 without a fastmap, else the bits
 * 4 (bytes read from the subject), 2 (forward) and 1 (translated). */
struct StartScan {
	int kind;
	// Both bounds are inclusive and low never exceeds high, whichever way the search runs.
	int32_t low;
	int32_t high;
	int step;
	int32_t only_byte;	/* the fastmap's single byte, or -1 */
	const unsigned char *fastmap;
	const unsigned char *translate;
};

}

static unsigned char subject_byte(const char *subject, int32_t length, int32_t position,
				  const unsigned char *translate)
{
	// The end of the subject is a valid start with no byte of its own, so it reads as 0, which
	// then goes through the translation like any other byte.
	unsigned char byte = position >= length ? 0 : static_cast<unsigned char>(subject[position]);
	return translate ? translate[byte] : byte;
}

/* The first position from first on, below high, whose byte is in the fastmap; high when none is. */
static int32_t skip_forward(const StartScan *scan, const char *subject, int32_t first)
{
	const unsigned char *bytes = reinterpret_cast<const unsigned char *>(subject);
	// The scan stops before high because high may equal the subject's length; skip_with_fastmap
	// tests that position separately.
	const unsigned char *p = bytes + first, *end = bytes + scan->high;
	const unsigned char *fastmap = scan->fastmap;
	if (scan->translate) {
		const unsigned char *translate = scan->translate;
		while (p < end && !fastmap[translate[*p]])
			p++;
	} else if (scan->only_byte >= 0) {
		// When the fastmap holds a single byte, memchr replaces the table loop. The guard keeps
		// the length from turning negative.
		const void *hit = p < end ? std::memchr(p, scan->only_byte, size_t(end - p)) : nullptr;
		p = hit ? static_cast<const unsigned char *>(hit) : end;
	} else {
		while (p < end && !fastmap[*p])
			p++;
	}
	return int32_t(p - bytes);
}

/* Moves *first to a plausible start; REG_NOMATCH when none is left. */
static int skip_with_fastmap(MatchContext *mctx, const StartScan *scan, const char *subject,
			     int32_t length, int32_t *first, int flags)
{
	const unsigned char *fastmap = scan->fastmap;
	switch (scan->kind) {
	case 8:
		return REG_SUCCESS;
	case 6:
	case 7:
		*first = skip_forward(scan, subject, *first);
		// Reaching high does not show that it fits, so its byte, or 0 at the end of the subject,
		// is looked up here.
		if (*first == scan->high && !fastmap[subject_byte(subject, length, *first, scan->translate)])
			return REG_NOMATCH;
		return REG_SUCCESS;
	case 4:
	case 5:
		// Backward searches go down one position at a time, and falling below low ends the search.
		while (*first >= scan->low && !fastmap[subject_byte(subject, length, *first, scan->translate)])
			--*first;
		return *first < scan->low ? REG_NOMATCH : REG_SUCCESS;
	default:
		// Here folding or translation can change multibyte characters, so raw subject bytes would
		// not agree with the fastmap and the converted buffer is read instead.
		for (;;) {
			InputString *input = &mctx->input;
			int32_t offset = *first - input->raw_index;
			/* Once a folded character changed length, buffer and subject offsets differ:
			 * the buffer is rebuilt from the start tried, whose byte is then its first. */
			if (offset < 0 || offset >= input->valid_raw_len || (input->offsets_needed && offset != 0)) {
				int error = re_string_reconstruct(input, *first, flags);
				if (error != REG_SUCCESS)
					return error;
				offset = *first - input->raw_index;
			}
			int32_t index = re_string_index_of_raw(input, offset);
			unsigned char byte = index < input->valid_len ? re_string_byte_at(input, index) : 0;
			if (fastmap[byte])
				return REG_SUCCESS;
			*first += scan->step;
			if (*first < scan->low || *first > scan->high)
				return REG_NOMATCH;
		}
	}
}

static bool pattern_is_anchored(const PatternBuffer *buffer, const Automaton *automaton)
{
	// No start set has members except at the beginning of the buffer, so no other start can match.
	// The newline state counts just when anchors also match after a newline.
	return automaton->initial_state->members.size == 0 &&
	       automaton->initial_state_word->members.size == 0 &&
	       (automaton->initial_state_newline->members.size == 0 || !buffer->anchors_at_newline);
}

/* The match found at this start must survive the sifting when registers need it. */
static int confirm_match(const PatternBuffer *buffer, MatchContext *mctx, size_t n,
			 int32_t match_last)
{
	const Automaton *automaton = mctx->automaton;
	mctx->match_last = match_last;
	bool registers = !buffer->no_registers && n > 1;
	// Register recovery and back-reference checks work backwards from the accepting node, so it is
	// found again from the state logged at the match's end.
	if (registers || automaton->backref_count > 0)
		mctx->last_node = check_halt_state_context(mctx, mctx->state_log[match_last], match_last);
	// Pruning can answer REG_NOMATCH when no consistent path remains, and search_starts then goes
	// on to the next start.
	if ((registers && automaton->has_alternatives) || automaton->backref_count > 0)
		return prune_impossible_nodes(mctx);
	return REG_SUCCESS;
}

static int fill_pairs(const PatternBuffer *buffer, MatchContext *mctx, size_t n, size_t extra,
		      RegisterPair *pairs, int32_t match_first)
{
	const Automaton *automaton = mctx->automaton;
	for (size_t i = 1; i < n; i++)
		pairs[i].start = pairs[i].end = -1;
	// Until the conversion below, all offsets count from the match start in the buffer, so the
	// whole match begins at 0.
	pairs[0].start = 0;
	pairs[0].end = mctx->match_last;
	if (!buffer->no_registers && n > 1) {
		bool backtrack = automaton->has_alternatives && automaton->backref_count > 0;
		int error = set_regs(buffer, mctx, n, pairs, backtrack);
		if (error != REG_SUCCESS)
			return error;
	}
	for (size_t i = 0; i < n; i++) {
		if (pairs[i].start == -1)
			continue;
		// Buffer offsets become subject offsets. With match_first 7 and no folding that changes
		// lengths, a group at 2 to 5 is reported as 9 to 12.
		pairs[i].start = re_string_raw_offset(&mctx->input, pairs[i].start) + match_first;
		pairs[i].end = re_string_raw_offset(&mctx->input, pairs[i].end) + match_first;
	}
	for (size_t i = 0; i < extra; i++)
		pairs[n + i].start = pairs[n + i].end = -1;
	// Groups the automaton does not track on their own take the result of the group they map to:
	// group_map[1] equal to 0 copies pairs[1] into pairs[2]. The source is already converted by
	// now.
	if (automaton->group_map)
		for (size_t g = 0; g + 1 < n; g++)
			if (automaton->group_map[g] != int32_t(g))
				pairs[g + 1] = pairs[automaton->group_map[g] + 1];
	return REG_SUCCESS;
}

static StartScan choose_scan(const PatternBuffer *buffer, const Automaton *automaton, int32_t start,
			     int32_t last_start)
{
	StartScan scan;
	const unsigned char *translate = buffer->translate;
	// The fastmap tells which bytes can begin a match, so it is no help when an empty match is
	// possible, and not worth using for a single start.
	bool use_fastmap = buffer->fastmap && buffer->fastmap_valid && start != last_start &&
			   !buffer->can_match_empty;
	bool single_byte = automaton->max_char_bytes == 1;
	scan.fastmap = buffer->fastmap;
	scan.only_byte = automaton->fastmap_only_byte;
	scan.translate = translate;
	// Start 10 with last start 4 gives step -1, low 4 and high 10.
	scan.step = last_start < start ? -1 : 1;
	scan.low = last_start < start ? last_start : start;
	scan.high = last_start < start ? start : last_start;
	if (!use_fastmap)
		scan.kind = 8;
	else
		scan.kind = ((single_byte || !((buffer->syntax & RE_ICASE) || translate)) ? 4 : 0) |
			    (start <= last_start ? 2 : 0) | (translate ? 1 : 0);
	return scan;
}

static int search_starts(const PatternBuffer *buffer, MatchContext *mctx, const char *subject,
			 int32_t length, int32_t start, int32_t last_start, size_t n, int flags,
			 int32_t *match_first)
{
	const Automaton *automaton = mctx->automaton;
	StartScan scan = choose_scan(buffer, automaton, start, last_start);
	// The end of the match matters when registers are wanted or back-references must be verified;
	// otherwise the first acceptance settles the answer.
	bool longest = n != 0 || automaton->backref_count > 0;
	bool single_byte = automaton->max_char_bytes == 1;
	for (int32_t first = start;; first += scan.step) {
		// Tested on every round because check_matching may have moved first by more than one step.
		if (first < scan.low || first > scan.high)
			return REG_NOMATCH;
		int error = skip_with_fastmap(mctx, &scan, subject, length, &first, flags);
		if (error != REG_SUCCESS)
			return error;
		// From here buffer position 0 corresponds to first, which check_matching relies on.
		error = re_string_reconstruct(&mctx->input, first, flags);
		if (error != REG_SUCCESS)
			return error;
		// A start in the middle of a multibyte character is passed over.
		if (!single_byte && !re_string_first_byte(&mctx->input, 0))
			continue;
		mctx->state_log_top = mctx->backref_entry_count = mctx->max_element_len = 0;
		// check_matching may advance first, so the start it was given is kept for the caller.
		int32_t found = first;
		// Skipping ahead makes sense in a forward search alone, so a backward one passes null.
		int32_t match_last = check_matching(mctx, longest, start <= last_start ? &first : nullptr);
		if (match_last == -2)
			return REG_ESPACE;
		if (match_last != -1) {
			error = confirm_match(buffer, mctx, n, match_last);
			if (error == REG_SUCCESS) {
				*match_first = found;
				return REG_SUCCESS;
			}
			if (error != REG_NOMATCH)
				return error;
		}
		// What this start recorded must go before the next one is tried. A successful return
		// leaves it in place, because fill_pairs still needs it.
		match_ctx_clean(mctx);
	}
}

int re_search_internal(const PatternBuffer *buffer, const char *subject, int32_t length,
		       int32_t start, int32_t range, int32_t stop, size_t n, RegisterPair *pairs,
		       int flags)
{
	const Automaton *automaton = buffer->engine;
	size_t groups = size_t(buffer->group_count) + 1;
	// With three groups and room for ten pairs, groups is 4, n drops to 4 and the 6 extra pairs
	// are later set to -1.
	size_t extra = n > groups ? n - groups : 0;
	n -= extra;
	if (buffer->engine_used == 0 || automaton == nullptr || automaton->initial_state == nullptr ||
	    automaton->initial_state_word == nullptr || automaton->initial_state_newline == nullptr ||
	    automaton->initial_state_begbuf == nullptr)
		return REG_NOMATCH;
	// A negative range searches backward: start 10 and range -6 end at 4.
	int32_t last_start = start + range;
	if (pattern_is_anchored(buffer, automaton)) {
		// An anchored pattern can match at 0 alone, so one end of the range must be 0; the search
		// then shrinks to that single start.
		if (start != 0 && last_start != 0)
			return REG_NOMATCH;
		start = last_start = 0;
	}
	// The scratch belongs to the automaton and is modified by a search, so two searches on one
	// automaton must not overlap.
	SearchScratch *scratch = &automaton->scratch;
	MatchContext mctx;
	std::memset(&mctx, 0, sizeof mctx);
	mctx.automaton = automaton;
	int error = re_string_allocate(&mctx.input, subject, length, int32_t(automaton->node_count) + 1,
				       buffer->translate, (buffer->syntax & RE_ICASE) != 0, automaton);
	mctx.input.stop = mctx.input.raw_stop = stop;
	mctx.input.anchors_at_newline = buffer->anchors_at_newline;
	// This has to precede the search, whose steps build and use the transition tables.
	set_table_newline_anchoring(automaton, buffer->anchors_at_newline);
	if (error == REG_SUCCESS)
		error = match_ctx_init(&mctx, flags, automaton->backref_count * 2);
	if (error == REG_SUCCESS && (n > 1 || automaton->has_multibyte_node)) {
		// The log is borrowed from the scratch, whose pointer is cleared so that the storage has
		// one owner at a time.
		mctx.state_log = scratch->state_log;
		mctx.state_log_capacity = scratch->state_log_capacity;
		scratch->state_log = nullptr;
		if (!re_reserve(mctx.state_log, mctx.state_log_capacity, mctx.input.buffer_len + 1))
			error = REG_ESPACE;
	}
	// This is the context in front of the subject. EXEC_NOT_BOL removes the line start but keeps
	// the buffer start.
	mctx.input.tip_context = (flags & EXEC_NOT_BOL) ? CTX_BEGBUF : CTX_NEWLINE | CTX_BEGBUF;
	int32_t match_first = start;
	if (error == REG_SUCCESS)
		error = search_starts(buffer, &mctx, subject, length, start, last_start, n, flags,
				      &match_first);
	if (error == REG_SUCCESS && n > 0)
		error = fill_pairs(buffer, &mctx, n, extra, pairs, match_first);
	// The log goes back on failure too, with its grown capacity, so later searches can reuse it.
	// It must leave the context before the cleanup below.
	if (mctx.state_log) {
		scratch->state_log = mctx.state_log;
		scratch->state_log_capacity = mctx.state_log_capacity;
	}
	match_ctx_free(&mctx);
	re_string_release(&mctx.input, scratch);
	return error;
}
