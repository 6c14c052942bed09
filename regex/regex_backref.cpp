/*
 * regex_backref.cpp: back-references. While the search runs, the places
 * where referenced groups may open are recorded; at a back-reference the
 * earlier texts of its group that equal the text ahead are found, proved
 * reachable with a private automaton run, cached, and let the state log
 * jump ahead. While registers are sifted, the cache entries limit the
 * sifted paths to those consistent with the text a back-reference used.
 */
#include "regex/regex_internal.h"

#include <climits>

/* ------------------------------------------------------- match context */

int match_ctx_init(MatchContext *mctx, int flags, int32_t n)
{
	mctx->exec_flags = flags;
	mctx->match_last = -1;
	// With n zero nothing is allocated and both capacities become 0. The append functions grow by
	// capacity * 2 + 1, so the first append then allocates one element.
	if (n > 0) {
		mctx->backref_entries = re_calloc<BackrefEntry>(size_t(n));
		mctx->sub_tops = re_calloc<SubexpTop *>(size_t(n));
		if (mctx->backref_entries == nullptr || mctx->sub_tops == nullptr)
			return REG_ESPACE;
	}
	mctx->backref_entry_count = mctx->sub_top_count = 0;
	mctx->backref_entry_capacity = mctx->sub_top_capacity = n;
	// match_ctx_add_entry raises this to the longest cached group text. run_arrival uses it to
	// decide how far ahead to reserve slots and how many positions without a state it may cross.
	mctx->max_element_len = 1;
	return REG_SUCCESS;
}

// Empties the context but keeps both arrays and their capacities, so recording can start again
// from zero. A closing holds its path by value, while a top holds a pointer that
// search_new_closings fills in on first use, hence the null test. Only the arrays of state
// pointers are freed, not the states, since other slots may point to the same ones.
void match_ctx_clean(MatchContext *mctx)
{
	for (int32_t t = 0; t < mctx->sub_top_count; t++) {
		SubexpTop *top = mctx->sub_tops[t];
		for (int32_t l = 0; l < top->last_count; l++) {
			std::free(top->lasts[l]->path.states);
			std::free(top->lasts[l]);
		}
		std::free(top->lasts);
		if (top->path) {
			std::free(top->path->states);
			std::free(top->path);
		}
		std::free(top);
	}
	mctx->sub_top_count = 0;
	mctx->backref_entry_count = 0;
}

// The tops and closings can be reached only through sub_tops, so they are released before that
// array. The capacities keep their old values, so match_ctx_init has to run again before anything
// is appended.
void match_ctx_free(MatchContext *mctx)
{
	match_ctx_clean(mctx);
	std::free(mctx->sub_tops);
	std::free(mctx->backref_entries);
	mctx->sub_tops = nullptr;
	mctx->backref_entries = nullptr;
}

// Entries must be added in non-decreasing order of position: search_cur_bkref_entry searches the
// array by bisection, and readers walk the entries of one position from the first one until more
// is 0. The new entry is the last of its run, so its own more is 0 and the flag of the entry
// before it is set when both share the position.
static int match_ctx_add_entry(MatchContext *mctx, int32_t node, int32_t position, int32_t from,
			       int32_t to)
{
	// Capacities grow 0, 1, 3, 7 and so on. The resize may move the array, so a pointer to an
	// entry must not be kept across a call that can add one.
	if (mctx->backref_entry_count >= mctx->backref_entry_capacity) {
		int32_t capacity = mctx->backref_entry_capacity * 2 + 1;
		if (!re_resize(mctx->backref_entries, size_t(capacity)))
			return REG_ESPACE;
		mctx->backref_entry_capacity = capacity;
	}
	int32_t count = mctx->backref_entry_count;
	if (count > 0 && mctx->backref_entries[count - 1].position == position)
		mctx->backref_entries[count - 1].more = 1;
	BackrefEntry *entry = &mctx->backref_entries[count];
	entry->node = node;
	entry->position = position;
	entry->group_from = from;
	entry->group_to = to;
	entry->more = 0;
	// One bit for each of the groups 0 to 15. An empty repeat starts with all bits set, meaning
	// that it may lead to the group's boundary without consuming text; check_dst_limits_calc_pos_1
	// clears a bit once it has found otherwise. A repeat with text starts with none.
	entry->eps_reachable_groups = from == to ? 0xffff : 0;
	mctx->backref_entry_count++;
	if (mctx->max_element_len < to - from)
		mctx->max_element_len = to - from;
	return REG_SUCCESS;
}

// Returns the index of the first entry at the position, or -1. With entries at 3, 5, 5 and 8, a
// search for 5 narrows to index 1, the first of the two, so following the more flags from there
// visits both. A search for 6 stops at the entry for 8 and gives -1.
int32_t search_cur_bkref_entry(const MatchContext *mctx, int32_t position)
{
	int32_t low = 0, high = mctx->backref_entry_count;
	while (low < high) {
		int32_t mid = low + (high - low) / 2;
		if (mctx->backref_entries[mid].position < position)
			low = mid + 1;
		else
			high = mid;
	}
	if (low < mctx->backref_entry_count && mctx->backref_entries[low].position == position)
		return low;
	return -1;
}

// Each top is allocated on its own, so growing the array moves the pointers but leaves the tops
// where they are. The zeroed memory means no closings and no path yet.
static int match_ctx_add_subtop(MatchContext *mctx, int32_t node, int32_t position)
{
	if (mctx->sub_top_count == mctx->sub_top_capacity) {
		int32_t capacity = mctx->sub_top_capacity * 2 + 1;
		if (!re_resize(mctx->sub_tops, size_t(capacity)))
			return REG_ESPACE;
		mctx->sub_top_capacity = capacity;
	}
	SubexpTop *top = re_calloc<SubexpTop>(1);
	if (top == nullptr)
		return REG_ESPACE;
	top->node = node;
	top->position = position;
	mctx->sub_tops[mctx->sub_top_count++] = top;
	return REG_SUCCESS;
}

// Returns null when memory runs out, which the caller turns into REG_ESPACE. The new closing
// starts with an empty path, whose next_index of 0 tells check_arrival to begin a fresh run.
static SubexpLast *match_ctx_add_sublast(SubexpTop *top, int32_t node, int32_t position)
{
	if (top->last_count == top->last_capacity) {
		int32_t capacity = 2 * top->last_capacity + 1;
		if (!re_resize(top->lasts, size_t(capacity)))
			return nullptr;
		top->last_capacity = capacity;
	}
	SubexpLast *last = re_calloc<SubexpLast>(1);
	if (last == nullptr)
		return nullptr;
	last->node = node;
	last->position = position;
	top->lasts[top->last_count++] = last;
	return last;
}

// Records a top for each group opening among the nodes, provided that some back-reference uses the
// group. get_subexp later goes through these tops to find earlier texts of its group.
int check_subexp_matching_top(MatchContext *mctx, const NodeSet *nodes, int32_t position)
{
	const Automaton *automaton = mctx->automaton;
	for (int32_t i = 0; i < nodes->size; i++) {
		const PatternToken &node = automaton->node_array[nodes->elements[i]];
		// The bound on the group number comes first because shifting a 32-bit value by 32 or more
		// is undefined.
		if (node.type == RX_OPEN_GROUP && node.operand.group < 32 &&
		    (automaton->used_backref_groups & (uint32_t(1) << node.operand.group))) {
			int error = match_ctx_add_subtop(mctx, nodes->elements[i], position);
			if (error != REG_SUCCESS)
				return error;
		}
	}
	return REG_SUCCESS;
}

static int32_t find_subexp_node(const Automaton *automaton, const NodeSet *nodes, int32_t group,
				uint32_t type)
{
	for (int32_t i = 0; i < nodes->size; i++) {
		const PatternToken &node = automaton->node_array[nodes->elements[i]];
		if (node.type == type && node.operand.group == group)
			return nodes->elements[i];
	}
	return -1;
}

/* ---------------------------------------------------------- reachability */

/* Follows epsilon links from the node until the boundary of the group. */
static int check_arrival_expand_ecl_sub(const Automaton *automaton, NodeSet *dest, int32_t target,
					int32_t group, uint32_t type)
{
	// Stopping at nodes already in dest ends the walk on epsilon loops. At a branch the second
	// link is followed by recursion and the first by the loop itself.
	for (int32_t node = target; !re_node_set_contains(dest, node);) {
		const PatternToken &token = automaton->node_array[node];
		if (token.type == type && token.operand.group == group) {
			// A closing boundary is put into dest because it is the node that a run from the
			// group's opening tries to reach. An opening boundary is left out: a run from the
			// closing to the back-reference must not enter the group again, as that would give the
			// group a new text.
			if (type == RX_CLOSE_GROUP && re_node_set_insert(dest, node) < 0)
				return REG_ESPACE;
			break;
		}
		if (re_node_set_insert(dest, node) < 0)
			return REG_ESPACE;
		const NodeSet *dests = &automaton->epsilon_dests[node];
		if (dests->size == 0)
			break;
		if (dests->size == 2) {
			int error = check_arrival_expand_ecl_sub(automaton, dest, dests->elements[1], group, type);
			if (error != REG_SUCCESS)
				return error;
		}
		node = dests->elements[0];
	}
	return REG_SUCCESS;
}

// Replaces the set with its epsilon closure, cut off at the group's boundary. Where the
// precomputed closure of a node does not contain the boundary it can be merged whole; otherwise
// the links are walked one by one. On failure the caller's set is left as it was and still belongs
// to the caller.
static int check_arrival_expand_ecl(const Automaton *automaton, NodeSet *nodes, int32_t group,
				    uint32_t type)
{
	NodeSet expanded;
	if (re_node_set_alloc(&expanded, nodes->size) != REG_SUCCESS)
		return REG_ESPACE;
	int error = REG_SUCCESS;
	for (int32_t i = 0; i < nodes->size && error == REG_SUCCESS; i++) {
		int32_t node = nodes->elements[i];
		const NodeSet *closure = &automaton->closures[node];
		if (find_subexp_node(automaton, closure, group, type) == -1)
			error = re_node_set_merge(&expanded, closure);
		else
			error = check_arrival_expand_ecl_sub(automaton, &expanded, node, group, type);
	}
	if (error != REG_SUCCESS) {
		re_node_set_free(&expanded);
		return error;
	}
	re_node_set_free(nodes);
	*nodes = expanded;
	return REG_SUCCESS;
}

/* Puts node into the path's state at the position, joined with what is there. */
static int add_to_logged_state(MatchContext *mctx, int32_t position, int32_t node)
{
	// The log in use here is the path's own, since check_arrival has swapped it in. States are
	// shared, so the members are copied, extended and exchanged for a matching state instead of
	// being changed in place.
	AutomatonState *logged = mctx->state_log[position];
	if (logged && re_node_set_contains(&logged->members, node))
		return REG_SUCCESS;
	NodeSet joined;
	int error = logged ? re_node_set_init_copy(&joined, &logged->members) : re_node_set_alloc(&joined, 1);
	if (error != REG_SUCCESS || re_node_set_insert(&joined, node) < 0) {
		re_node_set_free(&joined);
		return REG_ESPACE;
	}
	mctx->state_log[position] = re_acquire_state(&error, mctx->automaton, &joined);
	re_node_set_free(&joined);
	return error;
}

// Applies the back-references already cached for this position to the nodes of a private run. An
// empty repeat adds the nodes behind it to the same set, while a repeat with text puts the
// following node into the log further ahead, where run_arrival picks it up when it gets there.
static int expand_bkref_cache(MatchContext *mctx, NodeSet *nodes, int32_t position, int32_t group,
			      uint32_t type)
{
	const Automaton *automaton = mctx->automaton;
	int32_t first = search_cur_bkref_entry(mctx, position);
	if (first == -1)
		return REG_SUCCESS;
// Nodes added by an empty repeat may include back-references whose entries the loop has already
// passed, so the entries are gone through again from the first.
restart:
	for (int32_t i = first;; i++) {
		const BackrefEntry entry = mctx->backref_entries[i];
		if (re_node_set_contains(nodes, entry.node)) {
			// For a group text from 2 to 5 repeated at position 7, this gives 7 + 5 - 2 = 10, the
			// position just behind the repeat.
			int32_t to = position + entry.group_to - entry.group_from;
			if (to == position) {
				/* An empty repeat: everything reachable here must be looked at again. */
				int32_t next = automaton->epsilon_dests[entry.node].elements[0];
				if (!re_node_set_contains(nodes, next)) {
					NodeSet added;
					int error = re_node_set_init_1(&added, next);
					if (error == REG_SUCCESS)
						error = check_arrival_expand_ecl(automaton, &added, group, type);
					if (error == REG_SUCCESS)
						error = re_node_set_merge(nodes, &added);
					re_node_set_free(&added);
					if (error != REG_SUCCESS)
						return error;
					goto restart;
				}
			} else {
				int error = add_to_logged_state(mctx, to, automaton->next_node[entry.node]);
				if (error != REG_SUCCESS)
					return error;
			}
		}
		if (!entry.more)
			break;
	}
	return REG_SUCCESS;
}

// Collects in next the successors of the nodes that accept the input at the position. The caller
// passes non-epsilon members, as these are the ones that consume input.
static int check_arrival_add_next_nodes(MatchContext *mctx, int32_t position, const NodeSet *nodes,
					NodeSet *next)
{
	const Automaton *automaton = mctx->automaton;
	for (int32_t i = 0; i < nodes->size; i++) {
		int32_t node = nodes->elements[i];
		const PatternToken &token = automaton->node_array[node];
		int32_t accepted = 0;
		if (token.accepts_multibyte) {
			accepted = check_node_accept_bytes(automaton, node, &mctx->input, position);
			// A character of several bytes ends beyond the next position, so its successor is
			// logged where the character ends. One of 3 bytes at position 4 leads to slot 7.
			if (accepted > 1) {
				int error = add_to_logged_state(mctx, position + accepted, automaton->next_node[node]);
				if (error != REG_SUCCESS)
					return error;
			}
		}
		if ((accepted || check_node_accept(mctx, &token, position)) &&
		    re_node_set_insert(next, automaton->next_node[node]) < 0)
			return REG_ESPACE;
	}
	return REG_SUCCESS;
}

// Makes sure the path has at least the needed number of slots. Growth adds the whole need to the
// old capacity, so a need of 12 with 10 present gives 22 and spares later calls a resize.
static bool path_reserve(StatePath *path, int32_t needed)
{
	if (path->capacity >= needed)
		return true;
	int32_t capacity = path->capacity + needed;
	if (capacity < needed || !re_resize(path->states, size_t(capacity)))
		return false;
	// A null slot means that no state is known there. The run reads slots ahead of the place it
	// has reached, so new ones must be null before anyone looks at them.
	std::memset(path->states + path->capacity, 0,
		    sizeof(AutomatonState *) * size_t(capacity - path->capacity));
	path->capacity = capacity;
	return true;
}

/* The run itself, over the path's states that stand in as the state log. */
static int run_arrival(MatchContext *mctx, StatePath *path, int32_t top_node, int32_t top_position,
		       int32_t last_position, uint32_t type)
{
	const Automaton *automaton = mctx->automaton;
	int32_t group = automaton->node_array[top_node].operand.group;
	// check_arrival sets the cursor either to the top, for a fresh path, or to the position where
	// the previous run over this path stopped. A path can thus be extended step by step without
	// repeating its beginning.
	int32_t position = mctx->input.cursor;
	NodeSet next;
	AutomatonState *state = nullptr;
	int error = REG_SUCCESS;
	uint32_t context = re_string_context_at(&mctx->input, position - 1, mctx->exec_flags);
	if (position == top_position) {
		error = re_node_set_init_1(&next, top_node);
		if (error == REG_SUCCESS)
			error = check_arrival_expand_ecl(automaton, &next, group, type);
	} else {
		// A resumed run continues from the logged state. If that state holds a back-reference its
		// nodes are expanded again, because the cache may have gained entries for this position
		// since the run stopped; otherwise the state is used as it stands.
		state = mctx->state_log[position];
		if (state && state->has_backref)
			error = re_node_set_init_copy(&next, &state->members);
		else
			error = re_node_set_alloc(&next, 0);
	}
	if (error == REG_SUCCESS && (position == top_position || (state && state->has_backref))) {
		if (next.size)
			error = expand_bkref_cache(mctx, &next, position, group, type);
		if (error == REG_SUCCESS)
			state = mctx->state_log[position] =
				re_acquire_state_context(&error, automaton, &next, context);
	}
	// A missing state does not end the run at once, since a cached repeat may have put a state
	// further ahead. After more than max_element_len positions in a row without one, no such
	// repeat can bridge the gap and the run gives up before last_position.
	for (int32_t empty_run = 0; error == REG_SUCCESS && position < last_position &&
				    empty_run <= mctx->max_element_len;) {
		// This step can write beyond the next position, by the length of a cached repeat or of a
		// multibyte character. The slots are reserved beforehand so that the helpers can write to
		// the log without checking its size.
		if (!path_reserve(path, position + mctx->max_element_len + MB_LEN_MAX + 2)) {
			error = REG_ESPACE;
			break;
		}
		// Reserving may have moved the array, so the log pointer must be taken from the path
		// again.
		mctx->state_log = path->states;
		re_node_set_empty(&next);
		// The next set joins two sources: what an earlier repeat or multibyte character has
		// already logged for that position, and what the current state reaches by consuming input
		// here.
		if (mctx->state_log[position + 1])
			error = re_node_set_merge(&next, &mctx->state_log[position + 1]->members);
		if (error == REG_SUCCESS && state)
			error = check_arrival_add_next_nodes(mctx, position, &state->non_epsilon_members, &next);
		position++;
		if (error == REG_SUCCESS && next.size) {
			error = check_arrival_expand_ecl(automaton, &next, group, type);
			if (error == REG_SUCCESS)
				error = expand_bkref_cache(mctx, &next, position, group, type);
		}
		if (error != REG_SUCCESS)
			break;
		context = re_string_context_at(&mctx->input, position - 1, mctx->exec_flags);
		state = mctx->state_log[position] = re_acquire_state_context(&error, automaton, &next, context);
		empty_run = state == nullptr ? empty_run + 1 : 0;
	}
	re_node_set_free(&next);
	// The next call with this path resumes here.
	path->next_index = position;
	return error;
}

/* Whether top_node at top_position reaches last_node at last_position. */
static int check_arrival(MatchContext *mctx, StatePath *path, int32_t top_node, int32_t top_position,
			 int32_t last_node, int32_t last_position, uint32_t type)
{
	// Covers last_position even if the run stops early, so the final look at that slot stays
	// inside the array and finds null there.
	if (!path_reserve(path, last_position + mctx->max_element_len + 1))
		return REG_ESPACE;
	// The helpers work on the log and cursor of the match context, so the path's own are put in
	// their place for the run. Both are restored before the error is looked at, so that a failed
	// run does not leave the search on the private log.
	AutomatonState **saved_log = mctx->state_log;
	int32_t saved_cursor = mctx->input.cursor;
	mctx->state_log = path->states;
	mctx->input.cursor = path->next_index ? path->next_index : top_position;
	int error = run_arrival(mctx, path, top_node, top_position, last_position, type);
	mctx->state_log = saved_log;
	mctx->input.cursor = saved_cursor;
	if (error != REG_SUCCESS)
		return error;
	// Read through the path and not through a pointer saved earlier, since the run may have moved
	// the array.
	const AutomatonState *last = path->states[last_position];
	return last && re_node_set_contains(&last->members, last_node) ? REG_SUCCESS : REG_NOMATCH;
}

/* ----------------------------------------------------------- group texts */

static int get_subexp_sub(MatchContext *mctx, const SubexpTop *top, SubexpLast *last,
			  int32_t backref, int32_t position)
{
	// Proves that the closing leads to the back-reference without opening the group again, and
	// only then caches the text. REG_NOMATCH is passed on and adds no entry. The closing keeps its
	// path, so trying it again at a later position extends the same run.
	int error = check_arrival(mctx, &last->path, last->node, last->position, backref, position,
				  RX_OPEN_GROUP);
	if (error != REG_SUCCESS)
		return error;
	error = match_ctx_add_entry(mctx, backref, position, top->position, last->position);
	if (error != REG_SUCCESS)
		return error;
	// The log must cover the end of the repeat before log_backref_destination reads that slot.
	// With a group text from 2 to 5 and a back-reference at 7, that is slot 10.
	return clean_state_log_if_needed(mctx, position + last->position - top->position);
}

/* The closings already found for the top; false when the top is abandoned. */
static int try_known_closings(MatchContext *mctx, SubexpTop *top, int32_t backref, int32_t position,
			      int32_t *compared, int32_t *group_end, bool *abandoned)
{
	*abandoned = false;
	// Closings are stored in ascending order of position, so each comparison covers just the bytes
	// added since the one before. With a top at 2, closings at 4 and 7 and a back-reference at 10,
	// bytes 10-11 are compared with 2-3, then 12-14 with 4-6. A mismatch rules out every longer
	// text of this top as well, so the top is abandoned.
	for (int32_t l = 0; l < top->last_count; l++) {
		SubexpLast *last = top->lasts[l];
		int32_t step = last->position - *group_end;
		if (step > 0) {
			// Bytes from valid_len on are not in the buffer yet and have to be loaded before the
			// comparison. If the text would run past len, the input is too short for this repeat
			// and for longer ones.
			if (*compared + step > mctx->input.valid_len) {
				if (*compared + step > mctx->input.len) {
					*abandoned = true;
					return REG_SUCCESS;
				}
				int error = clean_state_log_if_needed(mctx, *compared + step);
				if (error != REG_SUCCESS)
					return error;
			}
			// Fetched after the call above, which may have moved the buffer.
			const unsigned char *buffer = mctx->input.buffer;
			if (std::memcmp(buffer + *compared, buffer + *group_end, size_t(step)) != 0) {
				*abandoned = true;
				return REG_SUCCESS;
			}
		}
		*compared += step;
		*group_end += step;
		int error = get_subexp_sub(mctx, top, last, backref, position);
		if (error != REG_SUCCESS && error != REG_NOMATCH)
			return error;
	}
	return REG_SUCCESS;
}

// Lets the group's end advance one position at a time and compares one more byte at each step. In
// "abcab" with the top at 0 and the back-reference at 3, end 0 needs no comparison, end 1 compares
// byte 3 with byte 0, end 2 compares byte 4 with byte 1, and end 3 stops because the input is used
// up.
static int search_new_closings(MatchContext *mctx, SubexpTop *top, int32_t backref, int32_t position,
			       int32_t compared, int32_t group_end)
{
	const Automaton *automaton = mctx->automaton;
	int32_t group = automaton->node_array[backref].operand.group;
	for (; group_end <= position; group_end++) {
		if (group_end - top->position > 0) {
			if (compared >= mctx->input.valid_len) {
				if (compared >= mctx->input.len)
					break;
				int error = extend_buffers(mctx, compared + 1);
				if (error != REG_SUCCESS)
					return error;
			}
			const unsigned char *buffer = mctx->input.buffer;
			if (buffer[compared++] != buffer[group_end - 1])
				break;
		}
		// The log of the main search serves as a cheap filter: without a closing node of this
		// group in the state, no group text can end here.
		const AutomatonState *logged = mctx->state_log[group_end];
		if (logged == nullptr)
			continue;
		int32_t close = find_subexp_node(automaton, &logged->members, group, RX_CLOSE_GROUP);
		if (close == -1)
			continue;
		// One path serves all ends tried for this top. They come in ascending order, so each call
		// to check_arrival carries on from where the last one stopped.
		if (top->path == nullptr && (top->path = re_calloc<StatePath>(1)) == nullptr)
			return REG_ESPACE;
		int error = check_arrival(mctx, top->path, top->node, top->position, close, group_end,
					  RX_CLOSE_GROUP);
		// The closing in the log may belong to a path that opened the group elsewhere, so a miss
		// here just moves on to the next end.
		if (error == REG_NOMATCH)
			continue;
		if (error != REG_SUCCESS)
			return error;
		SubexpLast *last = match_ctx_add_sublast(top, close, group_end);
		if (last == nullptr)
			return REG_ESPACE;
		error = get_subexp_sub(mctx, top, last, backref, position);
		if (error != REG_SUCCESS && error != REG_NOMATCH)
			return error;
	}
	return REG_SUCCESS;
}

/* Adds the cache entries of every earlier text of the group that repeats at position. */
static int get_subexp(MatchContext *mctx, int32_t backref, int32_t position)
{
	const Automaton *automaton = mctx->automaton;
	// An entry for the same node and position shows that this search has been done; doing it again
	// would add duplicates.
	int32_t cached = search_cur_bkref_entry(mctx, position);
	for (int32_t i = cached; i != -1; i++) {
		if (mctx->backref_entries[i].node == backref)
			return REG_SUCCESS;
		if (!mctx->backref_entries[i].more)
			break;
	}
	int32_t group = automaton->node_array[backref].operand.group;
	for (int32_t t = 0; t < mctx->sub_top_count; t++) {
		SubexpTop *top = mctx->sub_tops[t];
		if (automaton->node_array[top->node].operand.group != group)
			continue;
		// These two run in parallel: group_end through the earlier text and compared through the
		// text at the back-reference. try_known_closings moves both on, and the search for new
		// closings continues from there.
		int32_t group_end = top->position, compared = position;
		bool abandoned;
		int error = try_known_closings(mctx, top, backref, position, &compared, &group_end,
					       &abandoned);
		if (error != REG_SUCCESS)
			return error;
		if (abandoned)
			continue;
		// The end at the last known closing has been dealt with. The byte comparison still lines
		// up, because the next step compares the byte just before the increased group_end.
		if (top->last_count > 0)
			group_end++;
		error = search_new_closings(mctx, top, backref, position, compared, group_end);
		if (error != REG_SUCCESS)
			return error;
	}
	return REG_SUCCESS;
}

/* ------------------------------------------------------- the search step */

static int log_backref_destination(MatchContext *mctx, const BackrefEntry *entry, int32_t position,
				   const NodeSet *dests)
{
	int32_t dest = position + entry->group_to - entry->group_from;
	uint32_t context = re_string_context_at(&mctx->input, dest - 1, mctx->exec_flags);
	AutomatonState *logged = mctx->state_log[dest];
	int error;
	if (logged == nullptr) {
		mctx->state_log[dest] = re_acquire_state_context(&error, mctx->automaton, dests, context);
		return error;
	}
	// A state already logged at the destination is not modified. Its requested members and the new
	// nodes are joined, and the state for that union, in the context at the destination, takes
	// over the slot.
	NodeSet joined;
	if (re_node_set_init_union(&joined, logged->requested_members, dests) != REG_SUCCESS)
		return REG_ESPACE;
	mctx->state_log[dest] = re_acquire_state_context(&error, mctx->automaton, &joined, context);
	re_node_set_free(&joined);
	return error;
}

// Handles the back-references among the nodes at the cursor: get_subexp fills the cache, and each
// entry it adds makes the log jump to the end of the repeat. If the cache already held entries for
// the node, nothing is new and the inner loop does not run.
int transit_state_bkref(MatchContext *mctx, const NodeSet *nodes)
{
	const Automaton *automaton = mctx->automaton;
	int32_t position = mctx->input.cursor;
	for (int32_t i = 0; i < nodes->size; i++) {
		int32_t node = nodes->elements[i];
		const PatternToken &token = automaton->node_array[node];
		if (token.type != RX_BACKREF)
			continue;
		// The constraint is tested against the context at the position itself, whereas states are
		// acquired with the context of the position before.
		if (token.constraint) {
			uint32_t context = re_string_context_at(&mctx->input, position, mctx->exec_flags);
			if (next_constraint_fails(token.constraint, context))
				continue;
		}
		int32_t first_new = mctx->backref_entry_count;
		int error = get_subexp(mctx, node, position);
		if (error != REG_SUCCESS)
			return error;
		for (int32_t e = first_new; e < mctx->backref_entry_count; e++) {
			// Copied because the recursion below can add entries and so move the array. The test
			// on node and position skips entries that such a nested call added for other nodes.
			const BackrefEntry entry = mctx->backref_entries[e];
			if (entry.node != node || entry.position != position)
				continue;
			bool empty = entry.group_to == entry.group_from;
			const NodeSet *dests = &automaton->closures[empty ? automaton->epsilon_dests[node].elements[0]
									 : automaton->next_node[node]];
			// Remembered to tell whether the empty repeat brought new members. Recursing only when
			// the state has grown keeps loops of empty repeats from running on without end.
			int32_t before = mctx->state_log[position] ? mctx->state_log[position]->members.size : 0;
			error = log_backref_destination(mctx, &entry, position, dests);
			if (error != REG_SUCCESS)
				return error;
			/* Empty repeats can follow one another at the same position. */
			if (empty && mctx->state_log[position] && mctx->state_log[position]->members.size > before) {
				// The nodes just reached may open groups at this same position, and a
				// back-reference tried in the recursion can need those tops.
				error = check_subexp_matching_top(mctx, dests, position);
				if (error == REG_SUCCESS)
					error = transit_state_bkref(mctx, dests);
				if (error != REG_SUCCESS)
					return error;
			}
		}
	}
	return REG_SUCCESS;
}

/* ------------------------------------------------- limits while sifting */

static int check_dst_limits_calc_pos_1(const MatchContext *mctx, int boundaries, int32_t group,
				       int32_t from_node, int32_t cache_index)
{
	// Decides, for a position on a boundary of the group's text, whether the node lies before
	// (-1), inside (0) or after (1) it. Bit 1 of boundaries marks the start and bit 2 the end. A
	// node that can still reach the opening lies before the text, and one that can still reach the
	// closing lies inside it; if neither is found, the node is past whichever boundary applies.
	const Automaton *automaton = mctx->automaton;
	const NodeSet *closure = &automaton->closures[from_node];
	for (int32_t i = 0; i < closure->size; i++) {
		int32_t node = closure->elements[i];
		const PatternToken &token = automaton->node_array[node];
		if (token.type == RX_OPEN_GROUP && (boundaries & 1) && token.operand.group == group)
			return -1;
		if (token.type == RX_CLOSE_GROUP && (boundaries & 2) && token.operand.group == group)
			return 0;
		if (token.type != RX_BACKREF || cache_index == -1)
			continue;
		for (int32_t e = cache_index;; e++) {
			BackrefEntry *entry = &mctx->backref_entries[e];
			// Groups from 16 up have no bit in the map, so for them the result of an earlier walk
			// is not remembered.
			bool reachable = group >= 16 || (entry->eps_reachable_groups & (1u << group));
			if (entry->node == node && reachable) {
				int32_t dest = automaton->epsilon_dests[node].elements[0];
				/* A loop back to the node examined, as in ()\1*\1*. */
				if (dest == from_node)
					return (boundaries & 1) ? -1 : 0;
				int position = check_dst_limits_calc_pos_1(mctx, boundaries, group, dest, cache_index);
				if (position == -1)
					return -1;
				// Without the end bit, 0 is merely the default answer, so the remaining links must
				// still be searched for the opening.
				if (position == 0 && (boundaries & 2))
					return 0;
				// This entry leads to neither boundary, so later walks for the same group can skip
				// it.
				if (group < 16)
					mctx->backref_entries[e].eps_reachable_groups &= uint16_t(~(1u << group));
			}
			if (!mctx->backref_entries[e].more)
				break;
		}
	}
	return (boundaries & 2) ? 1 : 0;
}

// Places a node relative to the group text of a limit: -1 before, 0 inside, 1 after. With a text
// from 2 to 5, position 1 gives -1, 3 gives 0 and 6 gives 1. Positions 2 and 5 set boundaries to 1
// and 2, and an empty text sets 3; there the position alone does not decide and the node's epsilon
// links are examined.
static int check_dst_limits_calc_pos(const MatchContext *mctx, int32_t limit, int32_t group,
				     int32_t node, int32_t position, int32_t cache_index)
{
	const BackrefEntry *entry = &mctx->backref_entries[limit];
	if (position < entry->group_from)
		return -1;
	if (entry->group_to < position)
		return 1;
	int boundaries = (position == entry->group_from) | ((position == entry->group_to) << 1);
	if (boundaries == 0)
		return 0;
	return check_dst_limits_calc_pos_1(mctx, boundaries, group, node, cache_index);
}

// Returns true when the step must be rejected: for some limit, source and destination lie on
// different sides of the group text that its back-reference used.
bool check_dst_limits(const MatchContext *mctx, const NodeSet *limits, int32_t dst_node,
		      int32_t dst_index, int32_t src_node, int32_t src_index)
{
	const Automaton *automaton = mctx->automaton;
	int32_t dst_cache = search_cur_bkref_entry(mctx, dst_index);
	int32_t src_cache = search_cur_bkref_entry(mctx, src_index);
	for (int32_t i = 0; i < limits->size; i++) {
		int32_t limit = limits->elements[i];
		int32_t group = automaton->node_array[mctx->backref_entries[limit].node].operand.group;
		int dst = check_dst_limits_calc_pos(mctx, limit, group, dst_node, dst_index, dst_cache);
		int src = check_dst_limits_calc_pos(mctx, limit, group, src_node, src_index, src_cache);
		if (dst != src)
			return true;
	}
	return false;
}

// Removes from dest the node and whatever reaches it through epsilon links. Kept are candidates
// that also reach a branch leading to another member of dest, one that does not itself lead to the
// node, since they are needed for that other way.
static int sub_epsilon_src_nodes(const Automaton *automaton, int32_t node, NodeSet *dest,
				 const NodeSet *candidates)
{
	const NodeSet *inverse = &automaton->inverse_closures[node];
	NodeSet protected_nodes{0, 0, nullptr};
	for (int32_t i = 0; i < inverse->size; i++) {
		int32_t current = inverse->elements[i];
		if (current == node || !is_epsilon_type(automaton->node_array[current].type))
			continue;
		const NodeSet *dests = &automaton->epsilon_dests[current];
		int32_t first = dests->elements[0];
		int32_t second = dests->size > 1 ? dests->elements[1] : -1;
		// A branch counts as another way out if one of its targets does not lead to the node and
		// is still in dest.
		bool leads_out = (!re_node_set_contains(inverse, first) && re_node_set_contains(dest, first)) ||
				 (second > 0 && !re_node_set_contains(inverse, second) &&
				  re_node_set_contains(dest, second));
		if (leads_out && re_node_set_add_intersect(&protected_nodes, candidates,
							   &automaton->inverse_closures[current]) != REG_SUCCESS) {
			re_node_set_free(&protected_nodes);
			return REG_ESPACE;
		}
	}
	for (int32_t i = 0; i < inverse->size; i++) {
		int32_t current = inverse->elements[i];
		// re_node_set_contains gives the index plus one, and 0 for an absent element, hence the
		// subtraction.
		if (!re_node_set_contains(&protected_nodes, current))
			re_node_set_remove_at(dest, re_node_set_contains(dest, current) - 1);
	}
	re_node_set_free(&protected_nodes);
	return REG_SUCCESS;
}

// At the end of the group's text a path may not open the group again, so the opening and its
// sources go first. If the closing is present, the nodes that neither lead to it nor follow from
// it go as well, because a path through them would pass this position without closing the group.
static int limit_at_group_end(const Automaton *automaton, NodeSet *dest, const NodeSet *candidates,
			      int32_t group)
{
	int32_t open = -1, close = -1;
	for (int32_t i = 0; i < dest->size; i++) {
		const PatternToken &token = automaton->node_array[dest->elements[i]];
		if (token.type == RX_OPEN_GROUP && token.operand.group == group)
			open = dest->elements[i];
		else if (token.type == RX_CLOSE_GROUP && token.operand.group == group)
			close = dest->elements[i];
	}
	if (open >= 0 && sub_epsilon_src_nodes(automaton, open, dest, candidates) != REG_SUCCESS)
		return REG_ESPACE;
	if (close < 0)
		return REG_SUCCESS;
	for (int32_t i = 0; i < dest->size; i++) {
		int32_t node = dest->elements[i];
		if (re_node_set_contains(&automaton->inverse_closures[node], close) ||
		    re_node_set_contains(&automaton->closures[node], close))
			continue;
		int32_t before = dest->size;
		if (sub_epsilon_src_nodes(automaton, node, dest, candidates) != REG_SUCCESS)
			return REG_ESPACE;
		/* Something was removed: scan again from the start. */
		if (dest->size < before)
			i = -1;
	}
	return REG_SUCCESS;
}

// Removes both boundaries of the group with their epsilon sources, since opening or closing it
// here would change the text that the back-reference used.
static int limit_inside_group(const Automaton *automaton, NodeSet *dest, const NodeSet *candidates,
			      int32_t group)
{
	for (int32_t i = 0; i < dest->size; i++) {
		const PatternToken &token = automaton->node_array[dest->elements[i]];
		if ((token.type != RX_OPEN_GROUP && token.type != RX_CLOSE_GROUP) || token.operand.group != group)
			continue;
		int32_t before = dest->size;
		if (sub_epsilon_src_nodes(automaton, dest->elements[i], dest, candidates) != REG_SUCCESS)
			return REG_ESPACE;
		if (dest->size < before)
			i = -1;
	}
	return REG_SUCCESS;
}

// Prunes dest for each limit in force at the position. With a group text from 2 to 5 and its
// back-reference at 9, positions up to 2 and from 10 on are left alone, 5 is treated as the
// group's end, and 3, 4 and 6 to 9 go to limit_inside_group, which thus also covers the stretch
// between the group and the back-reference.
int check_subexp_limits(const Automaton *automaton, NodeSet *dest, const NodeSet *candidates,
			const NodeSet *limits, const BackrefEntry *entries, int32_t position)
{
	for (int32_t l = 0; l < limits->size; l++) {
		const BackrefEntry *entry = &entries[limits->elements[l]];
		if (position <= entry->group_from || entry->position < position)
			continue;
		int32_t group = automaton->node_array[entry->node].operand.group;
		int error = entry->group_to == position ? limit_at_group_end(automaton, dest, candidates, group)
							 : limit_inside_group(automaton, dest, candidates, group);
		if (error != REG_SUCCESS)
			return error;
	}
	return REG_SUCCESS;
}

static int sift_one_entry(const MatchContext *mctx, SiftContext *sctx, SiftContext *local,
			  int32_t node, int32_t position, int32_t entry_index)
{
	// The local context is set up once, for the first usable entry, and then reused. It has its
	// own copy of the limits but shares the array of sifted states with sctx.
	if (local->sifted_states == nullptr) {
		*local = *sctx;
		if (re_node_set_init_copy(&local->limits, &sctx->limits) != REG_SUCCESS) {
			// Null tells sift_states_bkref that there are no copied limits to free.
			local->sifted_states = nullptr;
			return REG_ESPACE;
		}
	}
	local->last_node = node;
	local->last_str_index = position;
	if (re_node_set_insert(&local->limits, entry_index) < 0)
		return REG_ESPACE;
	// The local sift works on the shared array, so the slot at this position is saved here and put
	// back afterwards. The merge into limited_states has to come before that, while the slot still
	// holds the local result.
	AutomatonState *kept = local->sifted_states[position];
	int error = sift_states_backward(mctx, local);
	if (error == REG_SUCCESS && sctx->limited_states)
		error = merge_state_array(mctx->automaton, sctx->limited_states, local->sifted_states,
					  position + 1);
	local->sifted_states[position] = kept;
	int32_t at = re_node_set_contains(&local->limits, entry_index);
	// Taken out again so that the next entry starts from the limits of sctx alone.
	re_node_set_remove_at(&local->limits, at - 1);
	return error;
}

// For each back-reference among the candidates, tries the cached texts at this position and sifts
// the earlier positions once per usable entry, with that entry as an added limit.
int sift_states_bkref(const MatchContext *mctx, SiftContext *sctx, int32_t position,
		      const NodeSet *candidates)
{
	const Automaton *automaton = mctx->automaton;
	int32_t first = search_cur_bkref_entry(mctx, position);
	if (first == -1)
		return REG_SUCCESS;
	SiftContext local;
	local.sifted_states = nullptr;
	int error = REG_SUCCESS;
	for (int32_t c = 0; c < candidates->size && error == REG_SUCCESS; c++) {
		int32_t node = candidates->elements[c];
		/* Sifting from the sift's own end again would repeat it, as with ()\1+. */
		if (node == sctx->last_node && position == sctx->last_str_index)
			continue;
		if (automaton->node_array[node].type != RX_BACKREF)
			continue;
		for (int32_t e = first; error == REG_SUCCESS; e++) {
			/* The cache may grow during a local sifting: read it by index each time. */
			const BackrefEntry entry = mctx->backref_entries[e];
			if (entry.node == node) {
				int32_t length = entry.group_to - entry.group_from;
				int32_t to = position + length;
				int32_t dest = length ? automaton->next_node[node] : automaton->epsilon_dests[node].elements[0];
				// The range test comes first because it guards the array access after it. The
				// repeat must end within the sift, at a state that survived and contains the node
				// behind the back-reference, and the jump must not break a limit already in force.
				bool usable = to <= sctx->last_str_index && sctx->sifted_states[to] != nullptr &&
					      re_node_set_contains(&sctx->sifted_states[to]->members, dest) &&
					      !check_dst_limits(mctx, &sctx->limits, node, position, dest, to);
				if (usable)
					error = sift_one_entry(mctx, sctx, &local, node, position, e);
			}
			if (!mctx->backref_entries[e].more)
				break;
		}
	}
	if (local.sifted_states != nullptr)
		re_node_set_free(&local.limits);
	return error;
}
