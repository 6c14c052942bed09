/*
 * regex_state.cpp: byte sets, node sets (sorted arrays of node indices),
 * the growth of the automaton's node arrays, and the hash table of
 * automaton states, each found again by its node set and context.
 * Transition tables of the states are built in regex_trtable.cpp.
 */
#include "regex/regex_internal.h"

/* ---------------------------------------------------------------- bitsets */

void bitset_not(uint32_t *set)
{
	for (int i = 0; i < BITSET_WORDS; i++)
		set[i] = ~set[i];
}

void bitset_merge(uint32_t *dest, const uint32_t *src)
{
	for (int i = 0; i < BITSET_WORDS; i++)
		dest[i] |= src[i];
}

void bitset_mask(uint32_t *dest, const uint32_t *src)
{
	for (int i = 0; i < BITSET_WORDS; i++)
		dest[i] &= src[i];
}

bool bitset_is_empty(const uint32_t *set)
{
	for (int i = 0; i < BITSET_WORDS; i++)
		if (set[i] != 0)
			return false;
	return true;
}

/* -------------------------------------------------------------- node sets */

int re_node_set_alloc(NodeSet *set, int32_t n)
{
	// A set of capacity 0 has no storage and a null pointer, a form the other set functions must
	// accept.
	set->capacity = n;
	set->size = 0;
	set->elements = nullptr;
	if (n == 0)
		return REG_SUCCESS;
	set->elements = re_malloc<int32_t>(n);
	if (set->elements == nullptr) {
		// After a failure the set is a valid empty one and can still be passed to the freeing
		// code.
		set->capacity = 0;
		return REG_ESPACE;
	}
	return REG_SUCCESS;
}

int re_node_set_init_1(NodeSet *set, int32_t element)
{
	if (re_node_set_alloc(set, 1) != REG_SUCCESS)
		return REG_ESPACE;
	set->elements[0] = element;
	set->size = 1;
	return REG_SUCCESS;
}

int re_node_set_init_2(NodeSet *set, int32_t a, int32_t b)
{
	if (re_node_set_alloc(set, 2) != REG_SUCCESS)
		return REG_ESPACE;
	// The pair is stored in ascending order and an equal pair once: 5 and 5 give size 1.
	set->elements[0] = a < b ? a : b;
	set->elements[1] = a < b ? b : a;
	set->size = a == b ? 1 : 2;
	return REG_SUCCESS;
}

int re_node_set_init_copy(NodeSet *dest, const NodeSet *src)
{
	if (re_node_set_alloc(dest, src->size) != REG_SUCCESS)
		return REG_ESPACE;
	// An empty source may have a null pointer, which must not reach memcpy.
	if (src->size > 0)
		std::memcpy(dest->elements, src->elements, src->size * sizeof(int32_t));
	dest->size = src->size;
	return REG_SUCCESS;
}

/* Writes the sorted union of a and b into dest, whose storage is large enough. */
static void merge_sorted(NodeSet *dest, const NodeSet *a, const NodeSet *b)
{
	// On equal elements both indices advance, so a shared value is written once: {1,3} and {3,4}
	// give {1,3,4}. dest must be neither a nor b, as it is written while they are read.
	int32_t i = 0, j = 0, k = 0;
	while (i < a->size && j < b->size) {
		int32_t x = a->elements[i], y = b->elements[j];
		dest->elements[k++] = x < y ? x : y;
		i += x <= y;
		j += y <= x;
	}
	while (i < a->size)
		dest->elements[k++] = a->elements[i++];
	while (j < b->size)
		dest->elements[k++] = b->elements[j++];
	dest->size = k;
}

int re_node_set_init_union(NodeSet *dest, const NodeSet *a, const NodeSet *b)
{
	// A null set counts as empty, so the result is a copy of the other one, or an empty set when
	// both are missing.
	if (a == nullptr || a->size == 0)
		return b ? re_node_set_init_copy(dest, b) : re_node_set_alloc(dest, 0);
	if (b == nullptr || b->size == 0)
		return re_node_set_init_copy(dest, a);
	// The sum of the sizes is enough even when nothing is shared.
	if (re_node_set_alloc(dest, a->size + b->size) != REG_SUCCESS)
		return REG_ESPACE;
	merge_sorted(dest, a, b);
	return REG_SUCCESS;
}

static bool grow_set(NodeSet *set, int32_t capacity)
{
	if (!re_resize(set->elements, capacity))
		return false;
	// The capacity changes after the resize has succeeded, so it never claims more than is there.
	set->capacity = capacity;
	return true;
}

/*
 * The new elements stand ascending at elements[base, base + count); the
 * region lies wholly above the merged result, so merging from the top
 * down never overwrites an element not yet read.
 */
static void merge_from_top(NodeSet *dest, int32_t base, int32_t count)
{
	// delta is both the number of new elements still to place and the distance old ones must move
	// up. Old {2,5,9} with new {3,7} moves 9 to slot 4, puts 7 in 3, moves 5 to 2 and puts 3 in 1;
	// 2 stays where it is.
	int32_t id = dest->size - 1, is = base + count - 1, delta = count;
	int32_t *e = dest->elements;
	dest->size += count;
	while (delta > 0 && id >= 0) {
		// The callers leave out values already in dest, so the two sides are never equal.
		if (e[is] > e[id])
			e[id + delta--] = e[is--];
		else {
			e[id + delta] = e[id];
			id--;
		}
	}
	// The old elements ran out first, so the new ones left are the smallest and go to the front.
	if (delta > 0)
		std::memmove(e, e + base, delta * sizeof(int32_t));
}

/* The union of a and b written over dest, whose storage is reused (grown when too small). */
int re_node_set_assign_union(NodeSet *dest, const NodeSet *a, const NodeSet *b)
{
	// dest must be a set other than a and b, since its storage is overwritten while they are read.
	if (dest->capacity < a->size + b->size && !grow_set(dest, a->size + b->size))
		return REG_ESPACE;
	merge_sorted(dest, a, b);
	return REG_SUCCESS;
}

int re_node_set_merge(NodeSet *dest, const NodeSet *src)
{
	if (src == nullptr || src->size == 0)
		return REG_SUCCESS;
	// The room covers the old elements, the merged result and the new elements parked at the top.
	// Growing beyond the need makes repeated merges cheaper.
	if (dest->capacity < 2 * src->size + dest->size &&
	    !grow_set(dest, 2 * (src->size + dest->capacity)))
		return REG_ESPACE;
	if (dest->size == 0) {
		std::memcpy(dest->elements, src->elements, src->size * sizeof(int32_t));
		dest->size = src->size;
		return REG_SUCCESS;
	}
	// Missing elements are parked downward from the top, which leaves them ascending. For dest
	// {2,5,9} and src {3,5,7}, 7 goes to slot 8, 3 to slot 7, and 5 is dropped as already present.
	int32_t top = dest->size + 2 * src->size, base = top;
	for (int32_t is = src->size - 1, id = dest->size - 1; is >= 0; is--) {
		int32_t x = src->elements[is];
		while (id >= 0 && dest->elements[id] > x)
			id--;
		if (id < 0 || dest->elements[id] != x)
			dest->elements[--base] = x;
	}
	merge_from_top(dest, base, top - base);
	return REG_SUCCESS;
}

int re_node_set_add_intersect(NodeSet *dest, const NodeSet *a, const NodeSet *b)
{
	if (a->size == 0 || b->size == 0)
		return REG_SUCCESS;
	if (dest->capacity < a->size + b->size + dest->size &&
	    !grow_set(dest, a->size + b->size + dest->capacity))
		return REG_ESPACE;
	// Values found in both a and b are parked above dest in the way re_node_set_merge does it, and
	// those dest already has are left out.
	int32_t top = dest->size + a->size + b->size, base = top;
	int32_t i = a->size - 1, j = b->size - 1, id = dest->size - 1;
	while (i >= 0 && j >= 0) {
		int32_t x = a->elements[i], y = b->elements[j];
		if (x == y) {
			while (id >= 0 && dest->elements[id] > x)
				id--;
			if (id < 0 || dest->elements[id] != x)
				dest->elements[--base] = x;
			i--;
			j--;
		} else if (x > y)
			i--;
		else
			j--;
	}
	merge_from_top(dest, base, top - base);
	return REG_SUCCESS;
}

int re_node_set_insert(NodeSet *set, int32_t element)
{
	// Doubling a capacity of 0 would give 0 again, so the first element gets a new allocation.
	if (set->capacity == 0) {
		std::free(set->elements);
		return re_node_set_init_1(set, element) == REG_SUCCESS ? 1 : -1;
	}
	if (set->size == set->capacity && !grow_set(set, 2 * set->capacity))
		return -1;
	// Larger elements move up one slot until the place is found: inserting 5 into {2,6,8} moves 8
	// and 6 and stores 5 at index 1. Duplicates are not detected, so the caller must know that the
	// element is absent.
	int32_t i = set->size;
	while (i > 0 && set->elements[i - 1] > element) {
		set->elements[i] = set->elements[i - 1];
		i--;
	}
	set->elements[i] = element;
	set->size++;
	return 1;
}

int re_node_set_insert_last(NodeSet *set, int32_t element)
{
	// The added 1 lets a set without storage grow, from 0 to 2.
	if (set->size == set->capacity && !grow_set(set, 2 * (set->capacity + 1)))
		return -1;
	// The order is not checked: the element must be larger than all present, or the binary search
	// and the merges go wrong.
	set->elements[set->size++] = element;
	return 1;
}

bool re_node_set_compare(const NodeSet *a, const NodeSet *b)
{
	// A null set equals nothing, not even another null.
	if (a == nullptr || b == nullptr || a->size != b->size)
		return false;
	for (int32_t i = a->size - 1; i >= 0; i--)
		if (a->elements[i] != b->elements[i])
			return false;
	return true;
}

int32_t re_node_set_contains(const NodeSet *set, int32_t element)
{
	if (set->size <= 0)
		return 0;
	int32_t low = 0, high = set->size - 1;
	// The search narrows to the first element not below the one sought, or to the last element if
	// there is none, and the final comparison decides.
	while (low < high) {
		int32_t mid = low + (high - low) / 2;
		if (set->elements[mid] < element)
			low = mid + 1;
		else
			high = mid;
	}
	// The result is the index plus one, so that 0 can mean absent: 7 in {4,7,9} gives 2.
	return set->elements[low] == element ? low + 1 : 0;
}

void re_node_set_remove_at(NodeSet *set, int32_t index)
{
	if (index < 0 || index >= set->size)
		return;
	// With the size lowered first, size - index is the number of elements behind the gap: removing
	// index 1 of 4 moves 2.
	set->size--;
	std::memmove(set->elements + index, set->elements + index + 1,
		     (set->size - index) * sizeof(int32_t));
}

/* ------------------------------------------------------------------ nodes */

static bool grow_node_arrays(Automaton *automaton)
{
	uint32_t capacity = automaton->node_capacity * 2;
	// The first test catches wraparound of the doubled value, the second a byte count too large
	// for 32 bits.
	if (capacity <= automaton->node_capacity || capacity > UINT32_MAX / sizeof(PatternToken))
		return false;
	if (!re_resize(automaton->node_array, capacity) || !re_resize(automaton->next_node, capacity) ||
	    !re_resize(automaton->copied_from, capacity) ||
	    !re_resize(automaton->epsilon_dests, capacity) || !re_resize(automaton->closures, capacity))
		return false;
	// The arrays share one capacity, raised when all of them have grown. After a partial failure
	// the old value still holds for each array.
	automaton->node_capacity = capacity;
	return true;
}

int32_t re_dfa_add_node(Automaton *automaton, PatternToken token)
{
	if (automaton->node_count >= uint32_t(RE_AUTOMATON_NODES_MAX)) {
		// The flag lets a caller tell a pattern that is too large from a lack of memory, as both
		// return -1.
		automaton->size_exceeded = 1;
		return -1;
	}
	if (automaton->node_count >= automaton->node_capacity && !grow_node_arrays(automaton))
		return -1;
	uint32_t index = automaton->node_count;
	// The reference is taken after the growth above, which may have moved the array.
	PatternToken &node = automaton->node_array[index];
	node = token;
	// The fields derived here override whatever the token brought along. A character set may take
	// several bytes in any encoding, the any-character token just where characters can be longer
	// than one byte.
	node.constraint = 0;
	node.accepts_multibyte = token.type == RX_CHAR_SET ||
				 (token.type == RX_ANY && automaton->max_char_bytes > 1);
	if (automaton->next_node) {
		automaton->next_node[index] = -1;
		re_node_set_alloc(&automaton->epsilon_dests[index], 0);
		re_node_set_alloc(&automaton->closures[index], 0);
	}
	automaton->node_count++;
	return int32_t(index);
}

/* ----------------------------------------------------------------- states */

static uint32_t calc_state_hash(const NodeSet *nodes, uint32_t context)
{
	// A plain sum collides easily: {1,4} and {2,3} both give 7 in context 0. Lookups therefore
	// compare the sets as well.
	uint32_t hash = uint32_t(nodes->size) + context;
	for (int32_t i = 0; i < nodes->size; i++)
		hash += uint32_t(nodes->elements[i]);
	return hash;
}

static int register_state(const Automaton *automaton, AutomatonState *state, uint32_t hash)
{
	state->hash_value = hash;
	// Room for all members is an upper bound, and the loop below keeps the nodes that are not of
	// an epsilon type.
	if (re_node_set_alloc(&state->non_epsilon_members, state->members.size) != REG_SUCCESS)
		return REG_ESPACE;
	for (int32_t i = 0; i < state->members.size; i++) {
		int32_t node = state->members.elements[i];
		if (!is_epsilon_type(automaton->node_array[node].type))
			state->non_epsilon_members.elements[state->non_epsilon_members.size++] = node;
	}
	// The mask selects the bucket: hash 37 with mask 15 falls into bucket 5.
	StateBucket *bucket = &automaton->state_table[hash & automaton->state_hash_mask];
	if (bucket->count == bucket->capacity) {
		int32_t capacity = 2 * bucket->count + 2;
		if (!re_resize(bucket->states, capacity))
			return REG_ESPACE;
		bucket->capacity = capacity;
	}
	// The bucket stores pointers, so growing it leaves the states where they are, and pointers
	// held in the log or in transition tables stay valid.
	bucket->states[bucket->count++] = state;
	return REG_SUCCESS;
}

void free_state(AutomatonState *state)
{
	re_node_set_free(&state->non_epsilon_members);
	re_node_set_free(&state->inverse_closure);
	// requested_members often points at the state's own members, which are freed below; releasing
	// both would free the same storage twice.
	if (state->requested_members != &state->members) {
		if (state->requested_members)
			re_node_set_free(state->requested_members);
		std::free(state->requested_members);
	}
	re_node_set_free(&state->members);
	std::free(state->transitions);
	std::free(state->word_transitions);
	std::free(state);
}

static AutomatonState *new_state(const NodeSet *nodes)
{
	// Zeroed memory gives null tables, empty sets and cleared flags, so free_state can take a
	// state that is only partly built.
	AutomatonState *state = re_calloc<AutomatonState>(1);
	if (state == nullptr)
		return nullptr;
	if (re_node_set_init_copy(&state->members, nodes) != REG_SUCCESS) {
		std::free(state);
		return nullptr;
	}
	// Until a node is filtered out, the requested set and the members are one and the same.
	state->requested_members = &state->members;
	return state;
}

static AutomatonState *create_ci_newstate(const Automaton *automaton, const NodeSet *nodes,
					  uint32_t hash)
{
	AutomatonState *state = new_state(nodes);
	if (state == nullptr)
		return nullptr;
	for (int32_t i = 0; i < nodes->size; i++) {
		const PatternToken &node = automaton->node_array[nodes->elements[i]];
		// An unconstrained plain character affects none of the flags.
		if (node.type == RX_CHAR && node.constraint == 0)
			continue;
		state->accepts_multibyte |= node.accepts_multibyte;
		if (node.type == RX_END)
			state->halt = 1;
		else if (node.type == RX_BACKREF)
			state->has_backref = 1;
		else if (node.constraint != 0)
			state->has_constraint = 1;
	}
	// A state that could not be entered in the table has no other owner, so it is freed here.
	if (register_state(automaton, state, hash) != REG_SUCCESS) {
		free_state(state);
		return nullptr;
	}
	return state;
}

/* Keeps the full set apart the first time a member must be filtered out. */
static bool separate_requested_members(AutomatonState *state)
{
	// The copy is made once, while members is still complete; later calls must not replace it with
	// the filtered set.
	if (state->requested_members != &state->members)
		return true;
	NodeSet *copy = re_malloc<NodeSet>(1);
	if (copy == nullptr)
		return false;
	if (re_node_set_init_copy(copy, &state->members) != REG_SUCCESS) {
		std::free(copy);
		return false;
	}
	state->requested_members = copy;
	return true;
}

static AutomatonState *create_cd_newstate(const Automaton *automaton, const NodeSet *nodes,
					  uint32_t context, uint32_t hash)
{
	AutomatonState *state = new_state(nodes);
	if (state == nullptr)
		return nullptr;
	state->context = context;
	// The loop runs over the unfiltered nodes while members shrinks, so positions shift by the
	// number removed. After 5 is taken out of {3,5,8}, 8 has loop index 2 but sits at index 1.
	int32_t removed = 0;
	for (int32_t i = 0; i < nodes->size; i++) {
		const PatternToken &node = automaton->node_array[nodes->elements[i]];
		uint32_t constraint = node.constraint;
		if (node.type == RX_CHAR && constraint == 0)
			continue;
		// The flags are gathered before filtering, so they also cover nodes removed below.
		state->accepts_multibyte |= node.accepts_multibyte;
		if (node.type == RX_END)
			state->halt = 1;
		else if (node.type == RX_BACKREF)
			state->has_backref = 1;
		if (constraint == 0)
			continue;
		state->has_constraint = 1;
		// The full set is saved before anything is removed, because re_acquire_state_context finds
		// the state again by that set.
		if (!separate_requested_members(state)) {
			free_state(state);
			return nullptr;
		}
		// A node whose constraint rejects the preceding context cannot be active in this state.
		if (prev_constraint_fails(constraint, context)) {
			re_node_set_remove_at(&state->members, i - removed);
			removed++;
		}
	}
	if (register_state(automaton, state, hash) != REG_SUCCESS) {
		free_state(state);
		return nullptr;
	}
	return state;
}

AutomatonState *re_acquire_state(int *error, const Automaton *automaton, const NodeSet *nodes)
{
	*error = REG_SUCCESS;
	// No nodes means no state: null with REG_SUCCESS is the dead end that callers tell apart from
	// a memory failure.
	if (nodes->size == 0)
		return nullptr;
	uint32_t hash = calc_state_hash(nodes, 0);
	const StateBucket *bucket = &automaton->state_table[hash & automaton->state_hash_mask];
	for (int32_t i = 0; i < bucket->count; i++) {
		AutomatonState *state = bucket->states[i];
		// The stored hash is compared first and rules out most other states of the bucket without
		// looking at their sets.
		if (state->hash_value == hash && re_node_set_compare(&state->members, nodes))
			return state;
	}
	AutomatonState *state = create_ci_newstate(automaton, nodes, hash);
	if (state == nullptr)
		*error = REG_ESPACE;
	return state;
}

AutomatonState *re_acquire_state_context(int *error, const Automaton *automaton,
					 const NodeSet *nodes, uint32_t context)
{
	*error = REG_SUCCESS;
	if (nodes->size == 0)
		return nullptr;
	uint32_t hash = calc_state_hash(nodes, context);
	const StateBucket *bucket = &automaton->state_table[hash & automaton->state_hash_mask];
	for (int32_t i = 0; i < bucket->count; i++) {
		AutomatonState *state = bucket->states[i];
		// The comparison uses the requested set, since members may have lost nodes to the context.
		// The same nodes in another context are a different state.
		if (state->hash_value == hash && state->context == context &&
		    re_node_set_compare(state->requested_members, nodes))
			return state;
	}
	// The new state enters the table on creation, so the next request with these nodes and this
	// context returns the same pointer. check_matching relies on that when it compares states by
	// address.
	AutomatonState *state = create_cd_newstate(automaton, nodes, context, hash);
	if (state == nullptr)
		*error = REG_ESPACE;
	return state;
}
