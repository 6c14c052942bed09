/*
 * regex_registers.cpp: the group registers of a match: the state log is
 * sifted backwards from the match end so that only nodes on a path to it
 * survive, and one path is then walked forward through the sifted log
 * recording where each group opens and closes, backing up through a
 * fail stack when back-references demand it. The limits that
 * back-references put on the sifting are in regex_backref.cpp.
 */
#include "regex/regex_internal.h"

static bool state_contains(const AutomatonState *state, int32_t node)
{
	return state != nullptr && re_node_set_contains(&state->members, node);
}

void sift_ctx_init(SiftContext *sctx, AutomatonState **sifted, AutomatonState **limited,
		   int32_t last_node, int32_t last_index)
{
	sctx->sifted_states = sifted;
	sctx->limited_states = limited;
	sctx->last_node = last_node;
	sctx->last_str_index = last_index;
	sctx->limits = NodeSet{0, 0, nullptr};
}

/* ---------------------------------------------------------------- sifting */

static int add_epsilon_src_nodes(const Automaton *automaton, NodeSet *dest, const NodeSet *candidates)
{
	int error;
	AutomatonState *state = re_acquire_state(&error, automaton, dest);
	if (error != REG_SUCCESS)
		return error;
	if (state->inverse_closure.capacity == 0) {
		if (re_node_set_alloc(&state->inverse_closure, dest->size) != REG_SUCCESS)
			return REG_ESPACE;
		for (int32_t i = 0; i < dest->size; i++)
			if (re_node_set_merge(&state->inverse_closure,
					      &automaton->inverse_closures[dest->elements[i]]) != REG_SUCCESS)
				return REG_ESPACE;
	}
	return re_node_set_add_intersect(dest, candidates, &state->inverse_closure);
}

static int update_cur_sifted_state(const MatchContext *mctx, SiftContext *sctx, int32_t position,
				   NodeSet *dest)
{
	const Automaton *automaton = mctx->automaton;
	const AutomatonState *logged = mctx->state_log[position];
	const NodeSet *candidates = logged ? &logged->members : nullptr;
	int error = REG_SUCCESS;
	if (dest->size == 0)
		sctx->sifted_states[position] = nullptr;
	else {
		if (candidates) {
			error = add_epsilon_src_nodes(automaton, dest, candidates);
			if (error == REG_SUCCESS && sctx->limits.size)
				error = check_subexp_limits(automaton, dest, candidates, &sctx->limits,
							    mctx->backref_entries, position);
			if (error != REG_SUCCESS)
				return error;
		}
		sctx->sifted_states[position] = re_acquire_state(&error, automaton, dest);
		if (error != REG_SUCCESS)
			return error;
	}
	if (candidates && logged->has_backref)
		return sift_states_bkref(mctx, sctx, position, candidates);
	return REG_SUCCESS;
}

static int32_t sift_states_iter_mb(const MatchContext *mctx, const SiftContext *sctx, int32_t node,
				   int32_t position, int32_t last)
{
	const Automaton *automaton = mctx->automaton;
	int32_t accepted = check_node_accept_bytes(automaton, node, &mctx->input, position);
	if (accepted > 0 && position + accepted <= last &&
	    !state_contains(sctx->sifted_states[position + accepted], automaton->next_node[node]))
		accepted = 0;
	return accepted;
}

static int build_sifted_states(const MatchContext *mctx, const SiftContext *sctx, int32_t position,
			       NodeSet *dest)
{
	const Automaton *automaton = mctx->automaton;
	const NodeSet *sources = &mctx->state_log[position]->non_epsilon_members;
	for (int32_t i = 0; i < sources->size; i++) {
		int32_t node = sources->elements[i];
		const PatternToken &token = automaton->node_array[node];
		int32_t accepted = 0;
		if (token.accepts_multibyte)
			accepted = sift_states_iter_mb(mctx, sctx, node, position, sctx->last_str_index);
		if (accepted == 0 && check_node_accept(mctx, &token, position) &&
		    state_contains(sctx->sifted_states[position + 1], automaton->next_node[node]))
			accepted = 1;
		if (accepted == 0)
			continue;
		if (sctx->limits.size &&
		    check_dst_limits(mctx, &sctx->limits, automaton->next_node[node], position + accepted,
				     node, position))
			continue;
		if (re_node_set_insert(dest, node) < 0)
			return REG_ESPACE;
	}
	return REG_SUCCESS;
}

int sift_states_backward(const MatchContext *mctx, SiftContext *sctx)
{
	int32_t position = sctx->last_str_index;
	NodeSet dest;
	if (re_node_set_init_1(&dest, sctx->last_node) != REG_SUCCESS)
		return REG_ESPACE;
	int error = update_cur_sifted_state(mctx, sctx, position, &dest);
	int32_t empty_run = 0;
	while (error == REG_SUCCESS && position > 0) {
		empty_run = sctx->sifted_states[position] == nullptr ? empty_run + 1 : 0;
		if (empty_run > mctx->max_element_len) {
			/* No step of the match can jump that far: nothing below survives. */
			std::memset(sctx->sifted_states, 0, sizeof(AutomatonState *) * position);
			break;
		}
		re_node_set_empty(&dest);
		position--;
		if (mctx->state_log[position])
			error = build_sifted_states(mctx, sctx, position, &dest);
		if (error == REG_SUCCESS)
			error = update_cur_sifted_state(mctx, sctx, position, &dest);
	}
	re_node_set_free(&dest);
	return error;
}

int merge_state_array(const Automaton *automaton, AutomatonState **dest, AutomatonState *const *src,
		      int32_t count)
{
	for (int32_t i = 0; i < count; i++) {
		if (dest[i] == nullptr)
			dest[i] = src[i];
		else if (src[i] != nullptr) {
			NodeSet merged;
			if (re_node_set_init_union(&merged, &dest[i]->members, &src[i]->members) != REG_SUCCESS)
				return REG_ESPACE;
			int error;
			dest[i] = re_acquire_state(&error, automaton, &merged);
			re_node_set_free(&merged);
			if (error != REG_SUCCESS)
				return error;
		}
	}
	return REG_SUCCESS;
}

/* With back-references the end moves back until some path satisfies them. */
static int sift_with_backrefs(MatchContext *mctx, AutomatonState **sifted, AutomatonState **limited,
			      int32_t *match_last, int32_t *halt_node)
{
	for (;;) {
		std::memset(limited, 0, sizeof(AutomatonState *) * (*match_last + 1));
		SiftContext sctx;
		sift_ctx_init(&sctx, sifted, limited, *halt_node, *match_last);
		int error = sift_states_backward(mctx, &sctx);
		re_node_set_free(&sctx.limits);
		if (error != REG_SUCCESS)
			return error;
		if (sifted[0] != nullptr || limited[0] != nullptr)
			return merge_state_array(mctx->automaton, sifted, limited, *match_last + 1);
		do {
			if (--*match_last < 0)
				return REG_NOMATCH;
		} while (mctx->state_log[*match_last] == nullptr || !mctx->state_log[*match_last]->halt);
		*halt_node = check_halt_state_context(mctx, mctx->state_log[*match_last], *match_last);
	}
}

/* The sifted and limited arrays come from the scratch; the sifted one trades places with the log. */
int prune_impossible_nodes(MatchContext *mctx)
{
	int32_t match_last = mctx->match_last;
	int32_t halt_node = mctx->last_node;
	if (match_last >= 0x3FFFFFFF)
		return REG_ESPACE;
	/* As long as the log, so that the two keep their sizes when they trade places. */
	SearchScratch *scratch = &mctx->automaton->scratch;
	int32_t size = match_last + 1 > mctx->state_log_capacity ? match_last + 1 : mctx->state_log_capacity;
	if (!re_reserve(scratch->sifted, scratch->sifted_capacity, size))
		return REG_ESPACE;
	AutomatonState **sifted = scratch->sifted;
	int error;
	if (mctx->automaton->backref_count > 0) {
		error = re_reserve(scratch->limited, scratch->limited_capacity, match_last + 1)
				? sift_with_backrefs(mctx, sifted, scratch->limited, &match_last, &halt_node)
				: REG_ESPACE;
	} else {
		SiftContext sctx;
		sift_ctx_init(&sctx, sifted, nullptr, halt_node, match_last);
		error = sift_states_backward(mctx, &sctx);
		re_node_set_free(&sctx.limits);
		if (error == REG_SUCCESS && sifted[0] == nullptr)
			error = REG_NOMATCH;
	}
	if (error != REG_SUCCESS)
		return error;
	scratch->sifted = mctx->state_log;
	mctx->state_log = sifted;
	int32_t capacity = scratch->sifted_capacity;
	scratch->sifted_capacity = mctx->state_log_capacity;
	mctx->state_log_capacity = capacity;
	mctx->last_node = halt_node;
	mctx->match_last = match_last;
	return REG_SUCCESS;
}

/* -------------------------------------------------------------- registers */

namespace {

/*
 * The walk's registers and the copy it falls back on after an empty
 * optional turn. A walk that may take a detour also keeps a snapshot of
 * both as they were when it came to its position, taken when a group
 * boundary there first changes them.
 */
struct Walk {
	size_t n;
	RegisterPair *pairs;
	RegisterPair *saved;
	RegisterPair *snapshot;		/* the pairs, then the saved copy; none when backtracking */
	int32_t snapshot_position;
	NodeSet passed;
	int32_t position;
	WalkMark *marks;		/* per node, for telling a circle; none when backtracking */
	uint32_t generation;		/* of the position: a new one at every step that consumes */
	int32_t arrival;		/* the node the walk came to its position with */
};

/* What proceed_next_node answers besides a node. */
enum : int32_t { WALK_DEAD = -1, WALK_NO_MEMORY = -2, WALK_CIRCLE = -3 };

}

static void take_snapshot(Walk *walk)
{
	if (walk->snapshot == nullptr || walk->snapshot_position == walk->position)
		return;
	std::memcpy(walk->snapshot, walk->pairs, sizeof(RegisterPair) * walk->n);
	std::memcpy(walk->snapshot + walk->n, walk->saved, sizeof(RegisterPair) * walk->n);
	walk->snapshot_position = walk->position;
}

static void restore_snapshot(Walk *walk)
{
	if (walk->snapshot_position != walk->position)
		return;
	std::memcpy(walk->pairs, walk->snapshot, sizeof(RegisterPair) * walk->n);
	std::memcpy(walk->saved, walk->snapshot + walk->n, sizeof(RegisterPair) * walk->n);
}

/* The walk's steps are inlined into both walks, so that each reads straight through. */
[[gnu::always_inline]] inline static void update_regs(const Automaton *automaton, Walk *walk, int32_t node)
{
	const PatternToken &token = automaton->node_array[node];
	if (token.type != RX_OPEN_GROUP && token.type != RX_CLOSE_GROUP)
		return;
	size_t r = size_t(token.operand.group) + 1;
	if (r >= walk->n)
		return;
	take_snapshot(walk);
	RegisterPair *pairs = walk->pairs;
	if (token.type == RX_OPEN_GROUP) {
		pairs[r].start = walk->position;
		pairs[r].end = -1;
	} else if (pairs[r].start < walk->position) {
		pairs[r].end = walk->position;
		std::memcpy(walk->saved, pairs, sizeof(RegisterPair) * walk->n);
	} else if (token.optional_group && walk->saved[r].start != -1) {
		/* An empty turn of an optional group keeps its earlier non-empty match, and the
		 * groups inside it theirs; the groups around it are in their own turn. */
		size_t last = size_t(automaton->group_last_inner[token.operand.group]) + 1;
		if (last >= walk->n)
			last = walk->n - 1;
		std::memcpy(pairs + r, walk->saved + r, sizeof(RegisterPair) * (last - r + 1));
	} else
		pairs[r].end = walk->position;
}

static int push_fail_stack(FailStack *fs, const Walk *walk, int32_t node)
{
	if (fs->count == fs->capacity) {
		int32_t capacity = fs->capacity * 2;
		if (!re_resize(fs->entries, size_t(capacity)))
			return REG_ESPACE;
		fs->capacity = capacity;
	}
	FailStackEntry *entry = &fs->entries[fs->count];
	entry->position = walk->position;
	entry->node = node;
	entry->registers = re_malloc<RegisterPair>(2 * walk->n);
	if (entry->registers == nullptr)
		return REG_ESPACE;
	std::memcpy(entry->registers, walk->pairs, sizeof(RegisterPair) * walk->n);
	std::memcpy(entry->registers + walk->n, walk->saved, sizeof(RegisterPair) * walk->n);
	if (re_node_set_init_copy(&entry->epsilon_via, &walk->passed) != REG_SUCCESS) {
		std::free(entry->registers);
		return REG_ESPACE;
	}
	fs->count++;
	return REG_SUCCESS;
}

static int32_t pop_fail_stack(FailStack *fs, Walk *walk)
{
	if (fs == nullptr || fs->count == 0)
		return -1;
	FailStackEntry *entry = &fs->entries[--fs->count];
	walk->position = entry->position;
	std::memcpy(walk->pairs, entry->registers, sizeof(RegisterPair) * walk->n);
	std::memcpy(walk->saved, entry->registers + walk->n, sizeof(RegisterPair) * walk->n);
	std::free(entry->registers);
	re_node_set_free(&walk->passed);
	walk->passed = entry->epsilon_via;
	return entry->node;
}

static int free_fail_stack_return(FailStack *fs)
{
	if (fs == nullptr)
		return REG_SUCCESS;
	for (int32_t i = 0; i < fs->count; i++) {
		re_node_set_free(&fs->entries[i].epsilon_via);
		std::free(fs->entries[i].registers);
	}
	std::free(fs->entries);
	return REG_SUCCESS;
}

/*
 * Notes a second or later leaving of node at the walk's position; true
 * when the walk left it before with the same nodes passed. The walk then
 * goes round a circle: without back-references its choices depend on the
 * node and the passed set alone.
 */
static bool walk_circles(Walk *walk, int32_t node)
{
	WalkMark &mark = walk->marks[node];
	if (mark.visited == walk->generation && mark.passed_size == walk->passed.size)
		return true;
	mark.visited = walk->generation;
	mark.passed_size = walk->passed.size;
	return false;
}

[[gnu::always_inline]] inline static int32_t proceed_epsilon(const MatchContext *mctx, Walk *walk, int32_t node,
							   FailStack *fs)
{
	const Automaton *automaton = mctx->automaton;
	const AutomatonState *logged = mctx->state_log[walk->position];
	if (logged == nullptr)
		return WALK_DEAD;
	if (!re_node_set_contains(&walk->passed, node)) {
		if (re_node_set_insert(&walk->passed, node) < 0)
			return WALK_NO_MEMORY;
	} else if (walk->marks != nullptr && walk_circles(walk, node))
		return WALK_CIRCLE;
	const NodeSet *dests = &automaton->epsilon_dests[node];
	int32_t choice = -1;
	for (int32_t i = 0; i < dests->size; i++) {
		int32_t candidate = dests->elements[i];
		if (!re_node_set_contains(&logged->members, candidate))
			continue;
		if (choice == -1) {
			choice = candidate;
			continue;
		}
		/* A loop such as (a*)* takes the second way once the first was passed here. */
		if (re_node_set_contains(&walk->passed, choice))
			return candidate;
		if (fs && push_fail_stack(fs, walk, candidate) != REG_SUCCESS)
			return -2;
		break;
	}
	return choice;
}

static int32_t backref_length(const MatchContext *mctx, const Walk *walk, int32_t node, FailStack *fs)
{
	size_t r = size_t(mctx->automaton->node_array[node].operand.group) + 1;
	int32_t length = r < walk->n ? walk->pairs[r].end - walk->pairs[r].start : 0;
	if (fs == nullptr)
		return length;
	if (r >= walk->n || walk->pairs[r].start == -1 || walk->pairs[r].end == -1)
		return -1;
	const InputString *input = &mctx->input;
	if (length > 0 && (input->valid_len - walk->position < length ||
			   std::memcmp(input->buffer + walk->pairs[r].start, input->buffer + walk->position,
				       size_t(length)) != 0))
		return -1;
	return length;
}

/* The bytes a consuming node takes at the position: 0 when it takes none. */
static int32_t bytes_taken(const MatchContext *mctx, int32_t node, int32_t position)
{
	const PatternToken &token = mctx->automaton->node_array[node];
	int32_t accepted = 0;
	if (token.accepts_multibyte)
		accepted = check_node_accept_bytes(mctx->automaton, node, &mctx->input, position);
	if (accepted == 0 && check_node_accept(mctx, &token, position))
		accepted = 1;
	return accepted;
}

[[gnu::always_inline]] inline static int32_t proceed_next_node(const MatchContext *mctx, Walk *walk, int32_t node,
							     FailStack *fs)
{
	const Automaton *automaton = mctx->automaton;
	const PatternToken &token = automaton->node_array[node];
	if (is_epsilon_type(token.type))
		return proceed_epsilon(mctx, walk, node, fs);
	int32_t accepted;
	if (token.type == RX_BACKREF) {
		accepted = backref_length(mctx, walk, node, fs);
		if (accepted < 0)
			return -1;
		if (accepted == 0) {
			if (!re_node_set_contains(&walk->passed, node) && re_node_set_insert(&walk->passed, node) < 0)
				return -2;
			int32_t dest = automaton->epsilon_dests[node].elements[0];
			const AutomatonState *logged = mctx->state_log[walk->position];
			if (state_contains(logged, dest))
				return dest;
			if (!check_node_accept(mctx, &token, walk->position))
				return -1;
			accepted = 1;
		}
	} else {
		accepted = bytes_taken(mctx, node, walk->position);
		if (accepted == 0)
			return -1;
	}
	int32_t dest = automaton->next_node[node];
	walk->position += accepted;
	if (fs && (walk->position > mctx->match_last || !state_contains(mctx->state_log[walk->position], dest)))
		return -1;
	re_node_set_empty(&walk->passed);
	walk->generation++;
	walk->arrival = dest;
	return dest;
}

static bool group_left_open(const Walk *walk)
{
	for (size_t r = 0; r < walk->n; r++)
		if (walk->pairs[r].start > -1 && walk->pairs[r].end == -1)
			return true;
	return false;
}

/* With back-references a path may have to be given up for an alternative pushed earlier. */
static int walk_with_backtracking(const MatchContext *mctx, Walk *walk, FailStack *fs)
{
	const Automaton *automaton = mctx->automaton;
	int32_t end = walk->pairs[0].end;
	int32_t node = automaton->initial_node;
	while (walk->position <= end) {
		update_regs(automaton, walk, node);
		bool at_end = walk->position == end && node == mctx->last_node;
		/* Coming back to an epsilon node at one position cannot lead anywhere new. */
		if (at_end || re_node_set_contains(&walk->passed, node)) {
			if (!group_left_open(walk))
				return REG_SUCCESS;
			node = pop_fail_stack(fs, walk);
			if (node < 0)
				return REG_NOMATCH;
		}
		node = proceed_next_node(mctx, walk, node, fs);
		if (node == -2)
			return REG_ESPACE;
		if (node < 0) {
			node = pop_fail_stack(fs, walk);
			if (node < 0)
				return REG_NOMATCH;
		}
	}
	return REG_SUCCESS;
}

/*
 * The marks and steps of the walk without backtracking, one per node, and
 * the generation of its first position. A generation is never reused
 * while marks of it remain.
 */
static bool prepare_walk_marks(const Automaton *automaton, Walk *walk)
{
	SearchScratch *scratch = &automaton->scratch;
	int32_t count = int32_t(automaton->node_count);
	if (scratch->walk_marks_capacity < count || scratch->walk_generation >= UINT32_MAX - uint32_t(INT32_MAX)) {
		std::free(scratch->walk_marks);
		std::free(scratch->walk_steps);
		scratch->walk_marks = re_calloc<WalkMark>(size_t(count));
		scratch->walk_steps = re_malloc<WalkStep>(size_t(count));
		scratch->walk_marks_capacity = 0;
		scratch->walk_generation = 0;
		if (scratch->walk_marks == nullptr || scratch->walk_steps == nullptr)
			return false;
		scratch->walk_marks_capacity = count;
	}
	walk->marks = scratch->walk_marks;
	walk->generation = ++scratch->walk_generation;
	return true;
}

/* Whether the walk's stay at its position can end at node: it consumes input there, or it ends the match. */
static bool stay_ends_at(const MatchContext *mctx, const Walk *walk, int32_t node)
{
	if (walk->position == walk->pairs[0].end)
		return node == mctx->last_node;
	uint32_t type = mctx->automaton->node_array[node].type;
	return !is_epsilon_type(type) && type != RX_BACKREF && bytes_taken(mctx, node, walk->position) > 0;
}

/*
 * The first path, in the order of preference, from the node the walk came
 * to its position with to a node where its stay there ends, through no
 * node twice; its nodes go to steps and the count is the answer, 0 when
 * there is none.
 */
static int32_t find_detour(const MatchContext *mctx, const Walk *walk)
{
	const Automaton *automaton = mctx->automaton;
	const AutomatonState *logged = mctx->state_log[walk->position];
	WalkMark *marks = walk->marks;
	WalkStep *steps = automaton->scratch.walk_steps;
	uint32_t generation = walk->generation;
	if (logged == nullptr)
		return 0;
	int32_t depth = 0;
	steps[depth++] = {walk->arrival, 0};
	marks[walk->arrival].searched = generation;
	while (depth > 0) {
		WalkStep &top = steps[depth - 1];
		if (stay_ends_at(mctx, walk, top.node))
			return depth;
		const NodeSet *dests = &automaton->epsilon_dests[top.node];
		bool epsilon = is_epsilon_type(automaton->node_array[top.node].type);
		int32_t dest = -1;
		while (epsilon && dest < 0 && top.next_dest < dests->size) {
			int32_t candidate = dests->elements[top.next_dest++];
			if (marks[candidate].searched != generation && re_node_set_contains(&logged->members, candidate))
				dest = candidate;
		}
		if (dest < 0) {
			depth--;
			continue;
		}
		marks[dest].searched = generation;
		steps[depth++] = {dest, 0};
	}
	return 0;
}

/*
 * Out of a circle of empty paths at its position the walk starts again
 * from where it came there, along the first path that passes no node
 * twice. The node that path ends at, or what proceed_next_node answers
 * for none.
 */
static int32_t take_detour(const MatchContext *mctx, Walk *walk)
{
	const Automaton *automaton = mctx->automaton;
	restore_snapshot(walk);
	int32_t count = find_detour(mctx, walk);
	if (count == 0)
		return WALK_DEAD;
	const WalkStep *steps = automaton->scratch.walk_steps;
	re_node_set_empty(&walk->passed);
	for (int32_t i = 0; i + 1 < count; i++) {
		update_regs(automaton, walk, steps[i].node);
		if (re_node_set_insert(&walk->passed, steps[i].node) < 0)
			return WALK_NO_MEMORY;
	}
	return steps[count - 1].node;
}

/* The answer of a walk without snapshots that needs a detour: the walk is made again with them. */
inline constexpr int WALK_AGAIN = -1;

/*
 * Without back-references the walk follows the first way the sifted log
 * leaves open at every node. Nested loops that can go round empty can
 * bring it back where it was with nothing new passed, and a way can end
 * in a node that the log dropped for its constraint; the walk then takes
 * the detour instead, so that every position costs at most a few passes
 * over the nodes. A detour starts from the registers as they were when
 * the walk came to the position: only a walk that keeps snapshots of
 * them can take it, and the others answer WALK_AGAIN.
 */
static int walk_without_backtracking(const MatchContext *mctx, Walk *walk)
{
	const Automaton *automaton = mctx->automaton;
	if ((automaton->has_empty_loop || walk->snapshot != nullptr) && !prepare_walk_marks(automaton, walk))
		return REG_ESPACE;
	int32_t end = walk->pairs[0].end;
	int32_t node = automaton->initial_node;
	walk->arrival = node;
	while (walk->position <= end) {
		update_regs(automaton, walk, node);
		if (walk->position == end && node == mctx->last_node)
			return REG_SUCCESS;
		node = proceed_next_node(mctx, walk, node, nullptr);
		if (node == WALK_CIRCLE || node == WALK_DEAD) {
			if (walk->snapshot == nullptr)
				return WALK_AGAIN;
			node = take_detour(mctx, walk);
		}
		if (node < 0)
			return node == WALK_NO_MEMORY ? REG_ESPACE : REG_NOMATCH;
	}
	return REG_SUCCESS;
}

/* Puts the walk back at the start of the match, its groups unset. */
static void restart_walk(Walk *walk)
{
	for (size_t r = 1; r < walk->n; r++)
		walk->pairs[r].start = walk->pairs[r].end = -1;
	std::memcpy(walk->saved, walk->pairs, sizeof(RegisterPair) * walk->n);
	re_node_set_empty(&walk->passed);
	walk->position = walk->pairs[0].start;
	walk->snapshot_position = -1;
}

int set_regs(const PatternBuffer *buffer, MatchContext *mctx, size_t n, RegisterPair *pairs,
	     bool backtrack)
{
	SearchScratch *scratch = &buffer->engine->scratch;
	if (!re_reserve(scratch->walk_pairs, scratch->walk_pairs_capacity, int32_t(3 * n)))
		return REG_ESPACE;
	Walk walk{n, pairs, scratch->walk_pairs, nullptr, -1, {0, 0, nullptr}, pairs[0].start, nullptr, 0, -1};
	std::memcpy(walk.saved, pairs, sizeof(RegisterPair) * n);
	int result;
	if (backtrack) {
		FailStack stack{0, 2, re_malloc<FailStackEntry>(2)};
		result = stack.entries == nullptr ? REG_ESPACE : walk_with_backtracking(mctx, &walk, &stack);
		free_fail_stack_return(&stack);
	} else {
		/* Detours are rare: the first walk keeps no snapshots, and one that needs a detour is made again. */
		result = walk_without_backtracking(mctx, &walk);
		if (result == WALK_AGAIN) {
			restart_walk(&walk);
			walk.snapshot = walk.saved + n;
			result = walk_without_backtracking(mctx, &walk);
		}
		/* The sifting keeps a node whose only ways pass nodes its constraint dropped: the match
		 * stands, and the groups the walk could not place are left unset. */
		if (result == REG_NOMATCH) {
			restart_walk(&walk);
			result = REG_SUCCESS;
		}
		/* The generations the walk used are spent. */
		if (walk.marks != nullptr)
			scratch->walk_generation = walk.generation;
	}
	re_node_set_free(&walk.passed);
	return result;
}
