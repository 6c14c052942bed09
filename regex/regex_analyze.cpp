/*
 * regex_analyze.cpp: the automaton of positions built from the parse
 * tree: group merging and lowering, first and follow positions, epsilon
 * links, constraint copies of the nodes reached through anchors, epsilon
 * closures and their inverses, the initial states, and the switch to
 * byte-wise matching for suitable patterns in UTF-8 locales.
 */
#include "regex/regex_internal.h"

#include <algorithm>

/* ------------------------------------------------------------ tree passes */

static int optimize_subexps(void *extra, TreeNode *node)
{
	// Called in preorder, so a nested group is merged before the walk gets to a later
	// back-reference to it. In ((a))\2 the groups are 0 and 1: the outer node drops the inner one,
	// map[1] becomes 0, and the back-reference that held 1 now holds 0.
	Automaton *automaton = static_cast<Automaton *>(extra);
	int32_t *map = automaton->group_map;
	if (node->token.type == RX_BACKREF) {
		node->token.operand.group = map[node->token.operand.group];
		automaton->used_backref_groups |= uint32_t(1) << node->token.operand.group;
	} else if (node->token.type == RX_GROUP && node->left && node->left->token.type == RX_GROUP) {
		int32_t inner = node->left->token.operand.group;
		node->left = node->left->left;
		if (node->left)
			node->left->parent = node;
		map[inner] = map[node->token.operand.group];
		// The mask has 32 bits, so a group from 32 up has no bit to clear.
		if (inner < 32)
			automaton->used_backref_groups &= ~(uint32_t(1) << inner);
	}
	return REG_SUCCESS;
}

// Turns a group node into the concatenation open, body, close, so that both ends become automaton
// nodes. Returns the subtree that takes the group's place, or null with error set when a node
// can't be created.
static TreeNode *lower_subexp(int *error, PatternBuffer *buffer, TreeNode *node)
{
	Automaton *automaton = buffer->engine;
	int32_t group = node->token.operand.group;
	TreeNode *body = node->left;
	bool referenced = group < 32 && (automaton->used_backref_groups & (uint32_t(1) << group));
	// Without registers only a back-reference needs to know where a group begins and ends, so an
	// unreferenced group shrinks to its body. An empty group keeps its two ends, as there is no
	// body to return.
	if (buffer->no_registers && body != nullptr && !referenced)
		return body;
	TreeNode *open = create_tree(automaton, nullptr, nullptr, RX_OPEN_GROUP);
	TreeNode *close = create_tree(automaton, nullptr, nullptr, RX_CLOSE_GROUP);
	// A failed creation carries over as null into the next step, so the single test of tree covers
	// all the calls.
	TreeNode *rest = body && close ? create_tree(automaton, body, close, RX_CONCAT) : close;
	TreeNode *tree = open && rest ? create_tree(automaton, open, rest, RX_CONCAT) : nullptr;
	if (tree == nullptr) {
		*error = REG_ESPACE;
		return nullptr;
	}
	open->token.operand.group = close->token.operand.group = group;
	open->token.optional_group = close->token.optional_group = node->token.optional_group;
	return tree;
}

// Works from the parent, because the link to the group is what changes; a group at the very root
// would stay as it is. In postorder the groups inside a body are lowered before the body is moved.
static int lower_subexps(void *extra, TreeNode *node)
{
	PatternBuffer *buffer = static_cast<PatternBuffer *>(extra);
	int error = REG_SUCCESS;
	if (node->left && node->left->token.type == RX_GROUP) {
		node->left = lower_subexp(&error, buffer, node->left);
		if (node->left)
			node->left->parent = node;
	}
	if (node->right && node->right->token.type == RX_GROUP) {
		node->right = lower_subexp(&error, buffer, node->right);
		if (node->right)
			node->right->parent = node;
	}
	return error;
}

// Gives each tree node except a concatenation its own automaton node and records in first where
// matching the subtree starts. Needs postorder: a concatenation takes both values from its left
// child, so for ab it gets the index of a.
static int calc_first(void *extra, TreeNode *node)
{
	Automaton *automaton = static_cast<Automaton *>(extra);
	if (node->token.type == RX_CONCAT) {
		node->first = node->left->first;
		node->node_index = node->left->node_index;
		return REG_SUCCESS;
	}
	node->first = node;
	node->node_index = re_dfa_add_node(automaton, node->token);
	if (node->node_index == -1)
		return REG_ESPACE;
	// The anchor's condition becomes the constraint that calc_eclosure later spreads to the nodes
	// behind it.
	if (node->token.type == RX_ANCHOR)
		automaton->node_array[node->node_index].constraint = node->token.operand.anchor;
	return REG_SUCCESS;
}

// Records in follow what comes after a subtree. Needs preorder, since children derive their value
// from the parent's, and a finished calc_first pass, since a concatenation reads first of its
// right child. For ab followed by x, a gets b and b gets x.
static int calc_next(void *, TreeNode *node)
{
	switch (node->token.type) {
	case RX_STAR:
		// After each round the operand goes back to the star, which chooses between another round
		// and leaving.
		node->left->follow = node;
		break;
	case RX_CONCAT:
		node->left->follow = node->right->first;
		node->right->follow = node->follow;
		break;
	default:
		if (node->left)
			node->left->follow = node->follow;
		if (node->right)
			node->right->follow = node->follow;
		break;
	}
	return REG_SUCCESS;
}

static int link_nfa_nodes(void *extra, TreeNode *node)
{
	Automaton *automaton = static_cast<Automaton *>(extra);
	int32_t index = node->node_index;
	NodeSet *dests = &automaton->epsilon_dests[index];
	switch (node->token.type) {
	// A concatenation shares the index of a node from its left side, so links written here would
	// land on a node that isn't its own.
	case RX_CONCAT:
	case RX_END:
		return REG_SUCCESS;
	case RX_STAR:
	case RX_ALT: {
		automaton->has_alternatives = 1;
		// A missing operand is an empty branch that goes straight to what follows. For a* the left
		// way is a and the right way is the node after the star.
		int32_t left = node->left ? node->left->first->node_index : node->follow->node_index;
		int32_t right = node->right ? node->right->first->node_index : node->follow->node_index;
		return re_node_set_init_2(dests, left, right);
	}
	case RX_ANCHOR:
	case RX_OPEN_GROUP:
	case RX_CLOSE_GROUP:
		return re_node_set_init_1(dests, node->follow->node_index);
	case RX_BACKREF:
		// A back-reference gets both kinds of link: next_node for when the group's text is
		// consumed, and an epsilon destination for when that text is empty.
		automaton->next_node[index] = node->follow->node_index;
		return re_node_set_init_1(dests, node->follow->node_index);
	default:
		automaton->next_node[index] = node->follow->node_index;
		return REG_SUCCESS;
	}
}

/* ---------------------------------------------------- constraint copies */

namespace {

/*
 * The constraint copies made so far, by the node copied and the
 * constraint it was copied with: a node reached again by another epsilon
 * path with the same constraint links to its copy instead of being copied
 * once more, so that loops that can go round empty make one copy per node
 * and constraint, not one per path.
 */
struct CopyMemo {
	struct Slot {
		int32_t source;	/* -1: free */
		uint32_t constraint;
		int32_t copy;
	};
	Slot *slots;
	// Number of slots minus one; the number is a power of two, so masking keeps an index in range.
	uint32_t mask;
	// Taken slots. duplicate_node keeps them at half the table or less, so that a probe always
	// comes to a free slot.
	uint32_t used;
};

}

// Linear probing: returns the slot that holds the pair, or else the free slot where it belongs.
static uint32_t memo_slot(const CopyMemo *memo, int32_t source, uint32_t constraint)
{
	uint32_t i = (uint32_t(source) * 0x9e3779b1u ^ constraint * 0x85ebca6bu) & memo->mask;
	while (memo->slots[i].source != -1 &&
	       (memo->slots[i].source != source || memo->slots[i].constraint != constraint))
		i = (i + 1) & memo->mask;
	return i;
}

static int32_t memo_find(const CopyMemo *memo, int32_t source, uint32_t constraint)
{
	const CopyMemo::Slot &slot = memo->slots[memo_slot(memo, source, constraint)];
	return slot.source == -1 ? -1 : slot.copy;
}

// Doubles the table, 64 slots with mask 63 becoming 128 with mask 127, and places the entries anew
// because their positions depend on the mask. If the allocation fails, the old table stays as it
// was.
static bool memo_grow(CopyMemo *memo)
{
	CopyMemo grown{re_malloc<CopyMemo::Slot>(size_t(memo->mask + 1) * 2), memo->mask * 2 + 1, memo->used};
	if (grown.slots == nullptr)
		return false;
	for (uint32_t i = 0; i <= grown.mask; i++)
		grown.slots[i].source = -1;
	for (uint32_t i = 0; i <= memo->mask; i++)
		if (memo->slots[i].source != -1)
			grown.slots[memo_slot(&grown, memo->slots[i].source, memo->slots[i].constraint)] = memo->slots[i];
	std::free(memo->slots);
	*memo = grown;
	return true;
}

// Appends a copy of source that carries constraint on top of the source's own. The memo files it
// under the constraint passed in, not the combined one, so lookups must use the same value.
// Returns -1 when memory runs out; linking the copy is up to the caller.
static int32_t duplicate_node(Automaton *automaton, CopyMemo *memo, int32_t source, uint32_t constraint)
{
	// With 64 slots, the 33rd entry makes the table grow.
	if (2 * (memo->used + 1) > memo->mask + 1 && !memo_grow(memo))
		return -1;
	int32_t copy = re_dfa_add_node(automaton, automaton->node_array[source]);
	if (copy == -1)
		return -1;
	PatternToken &node = automaton->node_array[copy];
	node.constraint = constraint | automaton->node_array[source].constraint;
	// Tells free_token that this token doesn't own its byte set or charset, which it shares with
	// the source.
	node.duplicated = 1;
	node.constraint_copy = 1;
	automaton->copied_from[copy] = source;
	CopyMemo::Slot &slot = memo->slots[memo_slot(memo, source, constraint)];
	// The pair can be known already when shared_second turned down a copy with too low a number;
	// the older entry then stays.
	if (slot.source == -1) {
		slot = {source, constraint, copy};
		memo->used++;
	}
	return copy;
}

/*
 * The copy that the second destination of a two-way copy may share: one
 * made after the copy of the first destination, so that the first stays
 * the lower number, the preferred way; -1 when a new copy is needed.
 */
static int32_t shared_second(const CopyMemo *memo, int32_t second, uint32_t constraint, int32_t first_copy)
{
	// With a first copy of 12, a known copy 15 is shared and a known copy 9 is refused. An unknown
	// pair gives -1, which is below any node number and needs no test of its own.
	int32_t known = memo_find(memo, second, constraint);
	return known > first_copy ? known : -1;
}

namespace {

/* A walk still to make, or the second branch of a two-way node still to copy. */
struct CopyWork {
	int32_t source;
	int32_t clone;
	uint32_t constraint;
	bool second_branch;
};

struct CopyStack {
	CopyWork *items;
	int32_t count;
	int32_t capacity;
};

}

static bool push_copy_work(CopyStack *stack, CopyWork work)
{
	if (stack->count == stack->capacity) {
		int32_t capacity = stack->capacity * 2 + 8;
		if (!re_resize(stack->items, size_t(capacity)))
			return false;
		stack->capacity = capacity;
	}
	stack->items[stack->count++] = work;
	return true;
}

static bool link_copy(Automaton *automaton, int32_t clone, int32_t dest)
{
	return re_node_set_insert(&automaton->epsilon_dests[clone], dest) >= 0;
}

/*
 * Copies the epsilon paths that leave the constrained root so that every
 * node reached carries the constraint. Single paths are followed in a
 * loop; the second branch of a two-way node waits on an explicit stack.
 * A path stops where it reaches a node copied with its constraint before.
 */
static int duplicate_node_closure(Automaton *automaton, CopyMemo *memo, int32_t root, uint32_t root_constraint)
{
	CopyStack stack{nullptr, 0, 0};
	int error = REG_SUCCESS;
	// The root is its own clone: it keeps its number, and its links are redirected from the plain
	// nodes to their copies.
	if (!push_copy_work(&stack, {root, root, root_constraint, false}))
		return REG_ESPACE;
	while (error == REG_SUCCESS && stack.count > 0) {
		CopyWork work = stack.items[--stack.count];
		int32_t source = work.source, clone = work.clone;
		uint32_t constraint = work.constraint;
		if (work.second_branch) {
			int32_t dest = automaton->epsilon_dests[source].elements[1];
			int32_t first_copy = automaton->epsilon_dests[clone].elements[0];
			int32_t shared = shared_second(memo, dest, constraint, first_copy);
			int32_t copy = shared != -1 ? shared : duplicate_node(automaton, memo, dest, constraint);
			if (copy == -1 || !link_copy(automaton, clone, copy)) {
				error = REG_ESPACE;
				break;
			}
			// The onward links of a shared copy are made already or still waiting on the stack, so
			// there is nothing to walk.
			if (shared != -1)
				continue;
			source = dest;
			clone = copy;
		}
		for (;;) {
			/* Adding a node may move the arrays: read what is needed first. */
			const NodeSet *dests = &automaton->epsilon_dests[source];
			int32_t size = dests->size;
			int32_t first = size > 0 ? dests->elements[0] : -1;
			int32_t second = size > 1 ? dests->elements[1] : -1;
			int32_t dest = first, copy;
			if (automaton->node_array[source].type == RX_BACKREF) {
				// The clone's next_node stays at the uncopied node, where matching goes on after
				// text was consumed. Its epsilon destination is a copy, because the constraint
				// must still hold when the group's text is empty.
				dest = automaton->next_node[source];
				re_node_set_empty(&automaton->epsilon_dests[clone]);
				copy = duplicate_node(automaton, memo, dest, constraint);
				if (copy != -1)
					automaton->next_node[clone] = automaton->next_node[source];
			} else if (size == 0) {
				// A node without epsilon links ends the path: its clone carries the constraint,
				// and the move after it leads back to the uncopied nodes.
				automaton->next_node[clone] = automaton->next_node[source];
				break;
			} else if (size == 1) {
				re_node_set_empty(&automaton->epsilon_dests[clone]);
				// The root's link was replaced at the start of the walk, so elements[0] is by now
				// the copy of its destination.
				if (source == root && clone != root) {
					/* The path came back around a loop: tie it to the root's own copy. */
					if (!link_copy(automaton, clone, automaton->epsilon_dests[root].elements[0]))
						error = REG_ESPACE;
					break;
				}
				// Conditions pile up along the path: what follows two anchors in a row carries
				// both.
				constraint |= automaton->node_array[source].constraint;
				int32_t known = memo_find(memo, dest, constraint);
				if (known != -1) {
					if (!link_copy(automaton, clone, known))
						error = REG_ESPACE;
					break;
				}
				copy = duplicate_node(automaton, memo, dest, constraint);
			} else {
				re_node_set_empty(&automaton->epsilon_dests[clone]);
				copy = memo_find(memo, first, constraint);
				if (copy == -1) {
					copy = duplicate_node(automaton, memo, first, constraint);
					if (copy == -1 || !link_copy(automaton, clone, copy) ||
					    !push_copy_work(&stack, {source, clone, constraint, true})) {
						error = REG_ESPACE;
						break;
					}
					source = first;
					clone = copy;
					continue;
				}
				// The first branch was copied earlier, so only the second may need a walk, and
				// this loop can go on with it without a stack entry.
				if (!link_copy(automaton, clone, copy)) {
					error = REG_ESPACE;
					break;
				}
				int32_t shared = shared_second(memo, second, constraint, copy);
				if (shared != -1) {
					if (!link_copy(automaton, clone, shared))
						error = REG_ESPACE;
					break;
				}
				dest = second;
				copy = duplicate_node(automaton, memo, second, constraint);
			}
			if (copy == -1 || !link_copy(automaton, clone, copy)) {
				error = REG_ESPACE;
				break;
			}
			source = dest;
			clone = copy;
		}
	}
	std::free(stack.items);
	return error;
}

/* ------------------------------------------------------------ closures */

/*
 * A constrained node whose paths lead to constraint copies already is
 * done. The copies that a repetition makes of its operand are nodes of
 * their own and get the constraint like the operand itself.
 */
static int propagate_constraints(Automaton *automaton)
{
	// One memo serves all roots, so walks from different anchors can share copies.
	CopyMemo memo{re_malloc<CopyMemo::Slot>(64), 63, 0};
	if (memo.slots == nullptr)
		return REG_ESPACE;
	for (uint32_t i = 0; i <= memo.mask; i++)
		memo.slots[i].source = -1;
	int error = REG_SUCCESS;
	// node_count is read anew each round because the copies appended on the way are looked at too.
	for (uint32_t i = 0; i < automaton->node_count && error == REG_SUCCESS; i++) {
		const PatternToken &node = automaton->node_array[i];
		const NodeSet *dests = &automaton->epsilon_dests[i];
		if (node.constraint == 0 || dests->size == 0 ||
		    automaton->node_array[dests->elements[0]].constraint_copy)
			continue;
		error = duplicate_node_closure(automaton, &memo, int32_t(i), node.constraint);
	}
	std::free(memo.slots);
	return error;
}

/*
 * The nodes a walk over the epsilon links reaches from start, with an
 * explicit stack. They are marked in a bitmap and read back from it in
 * ascending order, which leaves the bitmap clear again.
 */
static int closure_of(Automaton *automaton, int32_t start, uint64_t *seen, int32_t *stack, NodeSet *closure)
{
	// A node is marked when it is pushed and so pushed only once: loops end, and a stack of
	// node_count entries is enough. low and high limit the words of the bitmap to be read back.
	int32_t depth = 0, low = start, high = start, reached = 1;
	stack[depth++] = start;
	seen[start / 64] |= uint64_t(1) << (start % 64);
	while (depth > 0) {
		int32_t node = stack[--depth];
		// A node that consumes input belongs to the closure, but the walk doesn't go past it.
		if (!is_epsilon_type(automaton->node_array[node].type))
			continue;
		const NodeSet *dests = &automaton->epsilon_dests[node];
		for (int32_t k = 0; k < dests->size; k++) {
			int32_t dest = dests->elements[k];
			uint64_t bit = uint64_t(1) << (dest % 64);
			if ((seen[dest / 64] & bit) == 0) {
				seen[dest / 64] |= bit;
				stack[depth++] = dest;
				reached++;
				low = std::min(low, dest);
				high = std::max(high, dest);
			}
		}
	}
	/* The closure is still empty: it gets room for what was reached. */
	std::free(closure->elements);
	int error = re_node_set_alloc(closure, reached);
	// Runs on after a failed allocation too, so that the bitmap is clear for the next start. With
	// low 3 and high 130 it reads words 0 to 2, and bit 2 of word 2 gives 2 * 64 + 2 = 130.
	for (int32_t w = low / 64; w <= high / 64; w++) {
		for (uint64_t word = seen[w]; word != 0 && error == REG_SUCCESS; word &= word - 1)
			closure->elements[closure->size++] = w * 64 + __builtin_ctzll(word);
		seen[w] = 0;
	}
	return error;
}

// The constraint copies come first, because they add nodes and change links; the closures need a
// node count and links that stay put.
static int calc_eclosure(Automaton *automaton)
{
	int error = propagate_constraints(automaton);
	if (error != REG_SUCCESS)
		return error;
	uint32_t count = automaton->node_count;
	uint64_t *seen = re_calloc<uint64_t>(count / 64 + 1);
	int32_t *stack = re_malloc<int32_t>(count);
	int64_t total = 0;
	for (uint32_t i = 0; seen && stack && i < count && error == REG_SUCCESS; i++) {
		error = closure_of(automaton, int32_t(i), seen, stack, &automaton->closures[i]);
		total += automaton->closures[i].size;
		// The sum can grow with the square of the node count, so it is checked after each closure
		// and not at the end.
		if (total > RE_CLOSURE_TOTAL_MAX) {
			automaton->size_exceeded = 1;
			error = REG_TOO_BIG;
		}
	}
	if (seen == nullptr || stack == nullptr)
		error = REG_ESPACE;
	std::free(seen);
	std::free(stack);
	return error;
}

/* An epsilon node that its own epsilon destinations lead back to: loops that can go round empty. */
static bool find_empty_loop(const Automaton *automaton)
{
	// Needs finished closures. In (a*)* the inner star can be left at once for the outer one,
	// which leads to the inner again, so both lie on a loop that consumes nothing.
	for (uint32_t i = 0; i < automaton->node_count; i++) {
		if (!is_epsilon_type(automaton->node_array[i].type))
			continue;
		const NodeSet *dests = &automaton->epsilon_dests[i];
		for (int32_t k = 0; k < dests->size; k++)
			if (re_node_set_contains(&automaton->closures[dests->elements[k]], int32_t(i)))
				return true;
	}
	return false;
}

// Enters s in the inverse closure of each node that its closure holds: a closure {2, 5} of node 2
// adds 2 to the sets of 2 and 5. Since s only rises, adding at the end keeps the sets sorted.
static int calc_inveclosure(Automaton *automaton)
{
	for (uint32_t s = 0; s < automaton->node_count; s++) {
		const NodeSet *closure = &automaton->closures[s];
		for (int32_t k = 0; k < closure->size; k++)
			if (re_node_set_insert_last(&automaton->inverse_closures[closure->elements[k]],
						    int32_t(s)) < 0)
				return REG_ESPACE;
	}
	return REG_SUCCESS;
}

/* --------------------------------------------------------------- analyze */

static void prepare_group_map(PatternBuffer *buffer)
{
	// A null group_map means that each group stands for itself. That also holds when the
	// allocation fails, since the merging pass is then left out.
	Automaton *automaton = buffer->engine;
	uint32_t groups = buffer->group_count;
	automaton->group_map = re_malloc<int32_t>(groups);
	if (automaton->group_map == nullptr)
		return;
	for (uint32_t g = 0; g < groups; g++)
		automaton->group_map[g] = int32_t(g);
	preorder(automaton->tree, optimize_subexps, automaton);
	for (uint32_t g = 0; g < groups; g++)
		if (automaton->group_map[g] != int32_t(g))
			return;
	std::free(automaton->group_map);
	automaton->group_map = nullptr;
}

static int allocate_node_arrays(Automaton *automaton)
{
	uint32_t capacity = automaton->node_capacity;
	automaton->next_node = re_malloc<int32_t>(capacity);
	automaton->copied_from = re_malloc<int32_t>(capacity);
	automaton->epsilon_dests = re_malloc<NodeSet>(capacity);
	automaton->closures = re_malloc<NodeSet>(capacity);
	if (!automaton->next_node || !automaton->copied_from || !automaton->epsilon_dests ||
	    !automaton->closures)
		return REG_ESPACE;
	return REG_SUCCESS;
}

// The order of the passes matters: groups are lowered before nodes are numbered, follow needs
// first, the links need both, and the closures need the links. What was built before an error
// stays in the automaton for its owner to free.
int analyze(PatternBuffer *buffer)
{
	Automaton *automaton = buffer->engine;
	int error = allocate_node_arrays(automaton);
	if (error != REG_SUCCESS)
		return error;
	prepare_group_map(buffer);
	TreeNode *tree = automaton->tree;
	if ((error = postorder(tree, lower_subexps, buffer)) != REG_SUCCESS ||
	    (error = postorder(tree, calc_first, automaton)) != REG_SUCCESS ||
	    (error = preorder(tree, calc_next, automaton)) != REG_SUCCESS ||
	    (error = preorder(tree, link_nfa_nodes, automaton)) != REG_SUCCESS ||
	    (error = calc_eclosure(automaton)) != REG_SUCCESS)
		return error;
	automaton->has_empty_loop = find_empty_loop(automaton);
	bool sifting = !buffer->no_registers && buffer->group_count > 0 && automaton->has_alternatives;
	if (sifting || automaton->backref_count > 0) {
		// Sized only now, as calc_eclosure may have added nodes. When neither condition holds, the
		// pointer stays null.
		automaton->inverse_closures = re_calloc<NodeSet>(automaton->node_count);
		if (automaton->inverse_closures == nullptr)
			return REG_ESPACE;
		return calc_inveclosure(automaton);
	}
	return REG_SUCCESS;
}

/* ------------------------------------------------------- initial states */

/* A back-reference whose group can already be closed may match the empty string. */
static int add_empty_backref_paths(const Automaton *automaton, NodeSet *nodes)
{
	// In (a*)\1b the start closure holds a, the close of the group and \1. The close is reached
	// without input, so the group can be empty, and b has to join the initial nodes.
	for (int32_t i = 0; i < nodes->size; i++) {
		const PatternToken &backref = automaton->node_array[nodes->elements[i]];
		if (backref.type != RX_BACKREF)
			continue;
		bool closed = false;
		for (int32_t k = 0; k < nodes->size && !closed; k++) {
			const PatternToken &node = automaton->node_array[nodes->elements[k]];
			closed = node.type == RX_CLOSE_GROUP && node.operand.group == backref.operand.group;
		}
		if (!closed)
			continue;
		int32_t dest = automaton->epsilon_dests[nodes->elements[i]].elements[0];
		if (!re_node_set_contains(nodes, dest)) {
			if (re_node_set_merge(nodes, &automaton->closures[dest]) != REG_SUCCESS)
				return REG_ESPACE;
			i = 0;
		}
	}
	return REG_SUCCESS;
}

// Needs the closures from analyze. Makes one start state for each kind of context before the
// starting point; after an error some of them may be unset.
int create_initial_state(Automaton *automaton)
{
	automaton->initial_node = automaton->tree->first->node_index;
	NodeSet nodes;
	int error = re_node_set_init_copy(&nodes, &automaton->closures[automaton->initial_node]);
	if (error != REG_SUCCESS)
		return error;
	if (automaton->backref_count > 0)
		error = add_empty_backref_paths(automaton, &nodes);
	AutomatonState *state = nullptr;
	if (error == REG_SUCCESS)
		state = re_acquire_state_context(&error, automaton, &nodes, 0);
	automaton->initial_state = state;
	// Without constraints the context makes no difference, and the one state serves in all four
	// places.
	if (state && state->has_constraint) {
		automaton->initial_state_word = re_acquire_state_context(&error, automaton, &nodes, CTX_WORD);
		if (error == REG_SUCCESS)
			automaton->initial_state_newline =
				re_acquire_state_context(&error, automaton, &nodes, CTX_NEWLINE);
		// The start of the buffer counts as the start of a line too, hence both flags.
		if (error == REG_SUCCESS)
			automaton->initial_state_begbuf =
				re_acquire_state_context(&error, automaton, &nodes, CTX_NEWLINE | CTX_BEGBUF);
	} else if (state)
		automaton->initial_state_word = automaton->initial_state_newline =
			automaton->initial_state_begbuf = state;
	re_node_set_free(&nodes);
	return error;
}

/* ------------------------------------------------------------ UTF-8 */

static bool utf8_optimizable(const Automaton *automaton, bool *wide_nodes)
{
	*wide_nodes = false;
	// wide_nodes is complete only when the loop runs to its end, so it may be used only after a
	// result of true.
	for (uint32_t i = 0; i < automaton->node_count; i++) {
		const PatternToken &node = automaton->node_array[i];
		switch (node.type) {
		case RX_CHAR:
			*wide_nodes |= node.operand.byte >= 0x80;
			break;
		case RX_ANCHOR:
			// Line and buffer anchors depend on a newline or an edge of the text, which bytes show
			// as well as characters do. Other anchors rule the switch out.
			if (node.operand.anchor != ANCHOR_LINE_FIRST && node.operand.anchor != ANCHOR_LINE_LAST &&
			    node.operand.anchor != ANCHOR_BUF_FIRST && node.operand.anchor != ANCHOR_BUF_LAST)
				return false;
			break;
		case RX_ANY:
			*wide_nodes = true;
			break;
		case RX_CHAR_SET:
			return false;
		case RX_BYTE_SET:
			// Words from 4 on hold the bytes from 4 * 32 = 128 up, which in UTF-8 are only parts
			// of characters.
			for (int w = 4; w < BITSET_WORDS; w++)
				if (node.operand.bytes[w] != 0)
					return false;
			break;
		default:
			break;
		}
	}
	return true;
}

void optimize_utf8(Automaton *automaton)
{
	bool wide_nodes;
	if (!utf8_optimizable(automaton, &wide_nodes))
		return;
	bool has_period = false;
	for (uint32_t i = 0; i < automaton->node_count; i++) {
		PatternToken &node = automaton->node_array[i];
		if (node.type == RX_ANY) {
			// A period must still take a whole character of one or more bytes, hence its own node
			// type.
			has_period = true;
			if (wide_nodes)
				node.type = RX_UTF8_ANY;
		} else if (wide_nodes && node.type == RX_CHAR && node.operand.byte >= 0x80)
			node.partial_char = 0;
	}
	// From here on a character is one byte, and a longer one in the pattern is matched as a run of
	// byte nodes: é is 0xC3, then 0xA9.
	automaton->max_char_bytes = 1;
	automaton->is_utf8 = 0;
	automaton->has_multibyte_node = automaton->backref_count > 0 || has_period;
}
