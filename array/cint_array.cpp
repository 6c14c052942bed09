/*
 * cint_array.cpp: the compact integer array (cint_array_func). Elements
 * whose subscripts are integers of at least 0 sit in value slots reached
 * without hashing: a top table of 32 entries by the subscript's bit
 * length, under each a power-of-two tree whose lowest level are leaves
 * of consecutive slots. Other subscripts, and integers whose leaves would
 * leave too much room empty, go to an overflow sub-array (xarray). A
 * leaf gets a table of numbers beside its slots when a plain number is
 * first kept unboxed in it. Also the refill that split uses, and the
 * piece form (cint_piece_array_func) that it leaves: the first leaf
 * alone, holding pieces 1 .. n and, hidden above them, the values of
 * earlier pieces for the next split to take over.
 */
#include "array/variant.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <iterator>
#include <malloc.h>

static Node **cint_array_init(Node *symbol, Node *unused);
static Node **cint_lookup(Node *symbol, Node *subs);
static Node **cint_exists(Node *symbol, Node *subs);
static Node **cint_clear(Node *symbol, Node *unused);
static Node **cint_remove(Node *symbol, Node *subs);
static Node **cint_list(Node *symbol, Node *kind);
static Node **cint_copy(Node *symbol, Node *newsymb);
static Node **cint_dump(Node *symbol, Node *unused);
static ElementRef piece_element(Node *symbol, Node *subs, bool create);
static void piece_to_tree(Node *symbol);
static void enter_piece_form(Node *symbol);

const ArrayMethods cint_array_func = {
	cint_array_init,
	is_uinteger,
	null_length,
	cint_lookup,
	cint_exists,
	cint_clear,
	cint_remove,
	cint_list,
	cint_copy,
	cint_dump,
	unbox_stored,
};

enum { TOP_ENTRIES = 32 };

static void set_leaf_exponents();

static Node **cint_array_init(Node *symbol, Node *unused)
{
	if (symbol == nullptr) {
		long v = getenv_long("NHAT");
		if (v >= 2 && v <= 31)
			array_state.NHAT = v;
		array_state.THRESHOLD = 1LL << (array_state.NHAT + 1);
		set_leaf_exponents();
	} else
		null_array(symbol);
	return array_ok();
}

Node **is_uinteger(Node *symbol, Node *subs)
{
	if (is_integer(symbol, subs) != nullptr && subs->numval >= 0)
		return array_ok();
	return nullptr;
}

static Node **top_table(const Node *symbol)
{
	return static_cast<Node **>(symbol->nodes);
}

static Node **slots(const Node *n)
{
	return static_cast<Node **>(n->nodes);
}

/* The piece form keeps its one leaf in place of the top table. */
static Node *piece_leaf(const Node *symbol)
{
	return static_cast<Node *>(symbol->nodes);
}

/* The top entry of k. */
static int cint_hash(long k)
{
	if (k == 0)
		return static_cast<int>(array_state.NHAT);
	int b = 63 - __builtin_clzll(static_cast<unsigned long long>(k));
	return b >= array_state.NHAT ? b + 1 : static_cast<int>(array_state.NHAT);
}

static Node *make_node(NodeType type)
{
	Node *n = getnode();
	memset(n, 0, sizeof(*n));
	n->type = type;
	return n;
}

/*
 * Slot tables of up to SMALL_TABLE pointers (all allocated at that size)
 * are kept, all null, when given back, for the next array to take: the
 * small arrays a program clears and fills again reuse their tables.
 */
static constexpr size_t SMALL_TABLE = 32, KEPT_TABLES = 64;
static Node **kept_tables[KEPT_TABLES];
static size_t kept_count;

static Node **new_slots(size_t count, const char *where)
{
	if (count <= SMALL_TABLE && kept_count > 0)
		return kept_tables[--kept_count];
	Node **s;
	ezalloc(s, Node **, (count < SMALL_TABLE ? SMALL_TABLE : count) * sizeof(Node *), where);
	return s;
}

/* Gives back a table of new_slots whose count slots are all null. */
static void free_slots(Node **s, size_t count)
{
	if (s != nullptr && count <= SMALL_TABLE && kept_count < KEPT_TABLES)
		kept_tables[kept_count++] = s;
	else
		efree(s);
}

/* The slot of a tree that covers k: each covers a power of two of integers. */
static long child_index(const Node *tree, long k)
{
	return (k - tree->array_base) >> __builtin_ctzl(tree->array_size);
}

/* The number of slots a tree node allocated: half of them with HALFHAT. */
static size_t tree_slot_count(const Node *tree)
{
	return (tree->flags & HALFHAT) != 0 ? tree->array_size / 2 : tree->array_size;
}

static ElementRef leaf_element(Node *leaf, long k)
{
	return { &slots(leaf)[k - leaf->array_base], leaf };
}

double *leaf_number(Node *leaf, Node **slot)
{
	return leaf->leaf_numbers != nullptr ? &leaf->leaf_numbers[slot - slots(leaf)] : nullptr;
}

double *make_leaf_number(Node *leaf, Node **slot)
{
	if (leaf->leaf_numbers == nullptr)
		emalloc(leaf->leaf_numbers, double *, leaf->array_size * sizeof(double), "leaf_number");
	return &leaf->leaf_numbers[slot - slots(leaf)];
}

/* Gives back a leaf's slots and numbers; the slots are all null. */
static void free_leaf_tables(Node *leaf)
{
	free_slots(slots(leaf), leaf->array_size);
	leaf->nodes = nullptr;
	efree(leaf->leaf_numbers);
	leaf->leaf_numbers = nullptr;
}

/* ------------------------------------------------------------ finding */

/* Finds k below a tree, noting the way down in path. */
static ElementRef tree_find(Node *tree, long k, LeafPath *path)
{
	path->depth = 0;
	while (tree->nodes != nullptr && path->depth < static_cast<int>(std::size(path->trees))) {
		path->trees[path->depth++] = tree;
		Node *child = slots(tree)[child_index(tree, k)];
		if (child == nullptr)
			return {};
		if (child->type == Node_array_tree) {
			tree = child;
			continue;
		}
		if (child->nodes == nullptr)
			return {};
		path->leaf = child;
		ElementRef e = leaf_element(child, k);
		return *e.slot != nullptr ? e : ElementRef{};
	}
	return {};
}

/* Keeps the way to an element of symbol as last_leaf. */
static void remember_leaf(const Node *symbol, LeafPath *path)
{
	path->array = symbol;
	path->top = symbol->nodes;
	array_state.last_leaf = *path;
}

/* Finds k in the tree of entry h. */
static ElementRef cint_find(Node *symbol, long k, int h)
{
	if (symbol->nodes == nullptr || top_table(symbol)[h] == nullptr)
		return {};
	LeafPath path;
	ElementRef e = tree_find(top_table(symbol)[h], k, &path);
	if (e.slot != nullptr)
		remember_leaf(symbol, &path);
	return e;
}

/* The slot of k in the leaf of last_leaf, or null when k is beyond that leaf. */
static Node **cached_slot(const Node *symbol, long k)
{
	if (array_state.last_leaf.array != symbol || array_state.last_leaf.top != symbol->nodes)
		return nullptr;
	Node *leaf = array_state.last_leaf.leaf;
	unsigned long off = static_cast<unsigned long>(k - leaf->array_base);
	return off < leaf->array_size ? &slots(leaf)[off] : nullptr;
}

/* Places value in an empty slot of the leaf that path leads to. */
static void place_in_leaf(Node *symbol, const LeafPath &path, Node **slot, Node *value)
{
	*slot = value;
	path.leaf->table_size++;
	for (int i = 0; i < path.depth; i++)
		path.trees[i]->table_size++;
	symbol->table_size++;
}

/* Places k in the empty slot of it that cached_slot found. */
static ElementRef place_in_cached_leaf(Node *symbol, Node **slot)
{
	place_in_leaf(symbol, array_state.last_leaf, slot, dupnode(Nnull_string));
	return { slot, array_state.last_leaf.leaf };
}

/* ------------------------------------------------------------ lookup */

/* The slot of k in a leaf, made when absent (*added then set). */
static ElementRef leaf_place(Node *symbol, Node *leaf, long k, size_t size, long base, bool *added,
			     LeafPath *path)
{
	path->leaf = leaf;
	if (leaf->nodes == nullptr) {
		leaf->table_size = 0;
		leaf->array_size = size;
		leaf->array_base = base;
		leaf->nodes = new_slots(size, "leaf_lookup");
		symbol->array_capacity += size;
	}
	ElementRef e = leaf_element(leaf, k);
	if (*e.slot == nullptr) {
		leaf->table_size++;
		*e.slot = dupnode(Nnull_string);
		*added = true;
	}
	return e;
}

/* The same below a tree covering 2^p integers from base, noting the way
 * down in path; a tree without elements is set up first, and the counts
 * grow on the way back. */
static ElementRef tree_place(Node *symbol, Node *tree, long k, long p, long base, bool *added,
			     LeafPath *path)
{
	path->trees[path->depth++] = tree;
	long q = (p + 1) / 2;
	if (tree->table_size == 0) {
		tree->array_base = base;
		tree->array_size = static_cast<size_t>(1) << q;
		size_t count = tree->array_size;
		if (p / 2 < q) {
			tree->flags |= HALFHAT;
			count /= 2;
		}
		tree->nodes = new_slots(count, "tree_lookup");
	}
	long size = static_cast<long>(tree->array_size);
	long i = child_index(tree, k);
	long child_base = tree->array_base + i * size;
	Node **child = &slots(tree)[i];
	ElementRef e;
	if (q > array_state.NHAT) {
		if (*child == nullptr)
			*child = make_node(Node_array_tree);
		e = tree_place(symbol, *child, k, q, child_base, added, path);
	} else {
		if (*child == nullptr)
			*child = make_node(Node_array_leaf);
		e = leaf_place(symbol, *child, k, static_cast<size_t>(size), child_base, added, path);
	}
	if (*added)
		tree->table_size++;
	return e;
}

/* The exponent of the leaves under each top entry, for the room test. */
static long leaf_exponents[TOP_ENTRIES];

static void set_leaf_exponents()
{
	for (int h = 0; h < TOP_ENTRIES; h++) {
		long m = h - 1 > array_state.NHAT ? h - 1 : array_state.NHAT;
		while (m >= array_state.NHAT)
			m = (m + 1) / 2;
		leaf_exponents[h] = m;
	}
}

/* Whether a new element below entry h keeps the empty leaf room within THRESHOLD. */
static bool fits_in_tree(const Node *symbol, int h)
{
	size_t xsize = symbol->xarray != nullptr ? symbol->xarray->table_size : 0;
	long long in_tree = static_cast<long long>(symbol->table_size - xsize);
	return static_cast<long long>(symbol->array_capacity) + (1LL << leaf_exponents[h]) - in_tree <= array_state.THRESHOLD;
}

/* The slot of k in the tree of entry h, placed there when absent. */
static ElementRef cint_place(Node *symbol, long k, int h, bool *added)
{
	if (symbol->nodes == nullptr) {
		symbol->nodes = new_slots(TOP_ENTRIES, "cint_lookup");
		symbol->array_capacity = 0;
	}
	Node **tree = &top_table(symbol)[h];
	if (*tree == nullptr)
		*tree = make_node(Node_array_tree);
	LeafPath path;
	path.depth = 0;
	ElementRef e = h == array_state.NHAT ? tree_place(symbol, *tree, k, array_state.NHAT, 0, added, &path)
		: tree_place(symbol, *tree, k, h - 1, 1L << (h - 1), added, &path);
	if (*added)
		symbol->table_size++;
	remember_leaf(symbol, &path);
	return e;
}

/* is_uinteger, with a number's test in line. */
static inline bool uinteger_subscript(Node *symbol, Node *subs)
{
	if ((subs->flags & (NUMINT | NUMBER)) == 0 || subs == Nnull_string || do_bignum())
		return is_uinteger(symbol, subs) != nullptr;
	double d = subs->numval;
	if (!(d >= INT32_MIN && d <= INT32_MAX) || d != static_cast<double>(static_cast<int32_t>(d)))
		return false;
	subs->flags |= NUMINT;
	return d >= 0;
}

/* The element of a subscript beyond the leaf of the last one: k is -1 for a
 * subscript that is no integer of at least 0. */
[[gnu::noinline]] static ElementRef cint_element_slow(Node *symbol, Node *subs, long k, bool create)
{
	int h = k >= 0 ? cint_hash(k) : 0;
	bool added = false;
	if (k >= 0) {
		/* without overflow elements, found or placed in one descent */
		if (create && symbol->xarray == nullptr && fits_in_tree(symbol, h))
			return cint_place(symbol, k, h, &added);
		ElementRef e = cint_find(symbol, k, h);
		if (e.slot != nullptr)
			return e;
	}
	Node *xn = symbol->xarray;
	if (xn != nullptr) {
		ElementRef e = raw_of(xn)->element(xn, subs, false);
		if (e.slot != nullptr)
			return e;
	}
	if (!create)
		return {};
	if (k >= 0 && fits_in_tree(symbol, h))
		return cint_place(symbol, k, h, &added);
	symbol->table_size++;
	if (xn == nullptr) {
		xn = make_xarray(symbol);
		xn->array_func = is_integer(xn, subs) != nullptr ? &int_array_func : &str_array_func;
	}
	return raw_of(xn)->element(xn, subs, true);
}

static ElementRef cint_element(Node *symbol, Node *subs, bool create)
{
	if (!uinteger_subscript(symbol, subs))
		return cint_element_slow(symbol, subs, -1, create);
	long k = static_cast<long>(subs->numval);
	Node **slot = cached_slot(symbol, k);
	if (slot != nullptr) {
		if (*slot != nullptr)
			return { slot, array_state.last_leaf.leaf };
		if (create && symbol->xarray == nullptr && fits_in_tree(symbol, cint_hash(k)))
			return place_in_cached_leaf(symbol, slot);
	}
	return cint_element_slow(symbol, subs, k, create);
}

static Node **cint_lookup(Node *symbol, Node *subs)
{
	return remember_lookup(symbol, subs, cint_element(symbol, subs, true));
}

static Node **cint_exists(Node *symbol, Node *subs)
{
	return boxed_slot(cint_element(symbol, subs, false));
}

/* ------------------------------------------------------------ removal */

static bool leaf_remove(Node *symbol, Node *leaf, long k)
{
	Node **slot = &slots(leaf)[k - leaf->array_base];
	if (*slot == nullptr)
		return false;
	*slot = nullptr;
	if (--leaf->table_size == 0) {
		free_leaf_tables(leaf);
		symbol->array_capacity -= leaf->array_size;
		leaf->array_size = 0;
	}
	return true;
}

static bool tree_remove(Node *symbol, Node *tree, long k)
{
	if (tree->nodes == nullptr)
		return false;
	long i = child_index(tree, k);
	Node **child = &slots(tree)[i];
	if (*child == nullptr)
		return false;
	bool removed = (*child)->type == Node_array_tree
		? tree_remove(symbol, *child, k)
		: (*child)->nodes != nullptr && leaf_remove(symbol, *child, k);
	if (!removed)
		return false;
	if ((*child)->table_size == 0) {
		freenode(*child);
		*child = nullptr;
	}
	if (--tree->table_size == 0) {
		free_slots(slots(tree), tree_slot_count(tree));
		memset(tree, 0, sizeof(*tree));
		tree->type = Node_array_tree;
	}
	return true;
}

/* Takes k out of its tree; false when absent. The value is the caller's. */
static bool cint_take_out(Node *symbol, long k)
{
	if (symbol->nodes == nullptr)
		return false;
	Node **tree = &top_table(symbol)[cint_hash(k)];
	if (*tree == nullptr || !tree_remove(symbol, *tree, k))
		return false;
	if ((*tree)->table_size == 0) {
		freenode(*tree);
		*tree = nullptr;
	}
	symbol->table_size--;
	return true;
}

static Node **cint_remove(Node *symbol, Node *subs)
{
	if (symbol->table_size == 0)
		return nullptr;
	forget_lookup();
	if (is_uinteger(symbol, subs) != nullptr && cint_take_out(symbol, static_cast<long>(subs->numval))) {
		settle_after_remove(symbol);
		return array_ok();
	}
	return remove_from_xarray(symbol, subs);
}

/* ------------------------------------------------------------ clearing */

/* Releases the values of a leaf, nulling the slots as it goes. */
static void leaf_clear(Node *leaf)
{
	Node **s = slots(leaf);
	size_t left = leaf->table_size;
	for (size_t i = 0; s != nullptr && left > 0 && i < leaf->array_size; i++)
		if (s[i] != nullptr) {
			release_value(s[i]);
			s[i] = nullptr;
			left--;
		}
	free_leaf_tables(leaf);
}

static void tree_clear(Node *tree)
{
	Node **s = slots(tree);
	size_t count = tree_slot_count(tree);
	size_t left = tree->table_size;
	for (size_t i = 0; s != nullptr && left > 0 && i < count; i++) {
		Node *child = s[i];
		if (child == nullptr)
			continue;
		left -= child->table_size;
		if (child->type == Node_array_tree)
			tree_clear(child);
		else
			leaf_clear(child);
		freenode(child);
		s[i] = nullptr;
	}
	free_slots(s, count);
	memset(tree, 0, sizeof(*tree));
	tree->type = Node_array_tree;
}

static Node **cint_clear(Node *symbol, Node *unused)
{
	forget_lookup();
	size_t left = symbol->table_size - (symbol->xarray != nullptr ? symbol->xarray->table_size : 0);
	free_xarray(symbol);
	Node **top = top_table(symbol);
	for (int j = static_cast<int>(array_state.NHAT); top != nullptr && left > 0 && j < TOP_ENTRIES; j++)
		if (top[j] != nullptr) {
			left -= top[j]->table_size;
			tree_clear(top[j]);
			freenode(top[j]);
			top[j] = nullptr;
		}
	free_slots(top, TOP_ENTRIES);
	symbol->nodes = nullptr;
	symbol->array_func->init(symbol, nullptr);
	return nullptr;
}

/* ------------------------------------------------------------ copying */

static Node *leaf_copy(const Node *leaf, Node *newsymb)
{
	Node *nl = make_node(Node_array_leaf);
	nl->array_base = leaf->array_base;
	nl->array_size = leaf->array_size;
	nl->flags = leaf->flags;
	nl->table_size = leaf->table_size;
	Node **s = new_slots(leaf->array_size, "leaf_copy");
	for (size_t i = 0; i < leaf->array_size; i++)
		if (slots(leaf)[i] != nullptr)
			s[i] = copy_element(slots(leaf)[i], newsymb);
	nl->nodes = s;
	if (leaf->leaf_numbers != nullptr) {
		size_t bytes = leaf->array_size * sizeof(double);
		emalloc(nl->leaf_numbers, double *, bytes, "leaf_copy");
		memcpy(nl->leaf_numbers, leaf->leaf_numbers, bytes);
	}
	return nl;
}

static Node *tree_copy(const Node *tree, Node *newsymb)
{
	Node *nt = make_node(Node_array_tree);
	nt->array_base = tree->array_base;
	nt->array_size = tree->array_size;
	nt->table_size = tree->table_size;
	nt->flags = tree->flags;
	size_t count = tree_slot_count(tree);
	Node **s = new_slots(count, "tree_copy");
	for (size_t i = 0; i < count; i++) {
		const Node *child = slots(tree)[i];
		if (child != nullptr)
			s[i] = child->type == Node_array_tree ? tree_copy(child, newsymb) : leaf_copy(child, newsymb);
	}
	nt->nodes = s;
	return nt;
}

static Node **cint_copy(Node *symbol, Node *newsymb)
{
	Node **top = new_slots(TOP_ENTRIES, "cint_copy");
	for (int j = static_cast<int>(array_state.NHAT); symbol->nodes != nullptr && j < TOP_ENTRIES; j++)
		if (top_table(symbol)[j] != nullptr)
			top[j] = tree_copy(top_table(symbol)[j], newsymb);
	copy_xarray(symbol, newsymb);
	newsymb->nodes = top;
	newsymb->table_size = symbol->table_size;
	newsymb->array_capacity = symbol->array_capacity;
	newsymb->flags = symbol->flags;
	return nullptr;
}

/* ------------------------------------------------------------ walking */

/* A walk over the elements in the trees, in ascending or descending order. */
struct TreeWalk {
	bool descending;
	bool (*visit)(TreeWalk *w, Node *leaf, size_t i);	/* false stops the walk */
};

static bool leaf_walk(Node *leaf, TreeWalk *w)
{
	size_t n = leaf->array_size;
	for (size_t j = 0; j < n; j++) {
		size_t i = w->descending ? n - 1 - j : j;
		if (slots(leaf)[i] != nullptr && !w->visit(w, leaf, i))
			return false;
	}
	return true;
}

static bool tree_walk(const Node *tree, TreeWalk *w)
{
	size_t n = tree_slot_count(tree);
	for (size_t j = 0; j < n; j++) {
		Node *child = slots(tree)[w->descending ? n - 1 - j : j];
		if (child == nullptr)
			continue;
		bool more = child->type == Node_array_tree ? tree_walk(child, w)
			: child->nodes == nullptr || leaf_walk(child, w);
		if (!more)
			return false;
	}
	return true;
}

static void cint_walk(const Node *symbol, TreeWalk *w)
{
	Node **top = top_table(symbol);
	int first = static_cast<int>(array_state.NHAT);
	for (int j = 0; top != nullptr && j < TOP_ENTRIES - first; j++) {
		const Node *tree = top[w->descending ? TOP_ENTRIES - 1 - j : first + j];
		if (tree != nullptr && !tree_walk(tree, w))
			return;
	}
}

/* ------------------------------------------------------------ listing */

struct ListWalk {
	TreeWalk walk;
	Node **list;
	size_t k;
	size_t limit;
	uint32_t kind;
};

static bool list_one(TreeWalk *tw, Node *leaf, size_t i)
{
	ListWalk *w = reinterpret_cast<ListWalk *>(tw);
	long k = leaf->array_base + static_cast<long>(i);
	w->list[w->k++] = make_int_index(k, (w->kind & LIST_INDEX_STR) != 0);
	if ((w->kind & LIST_VALUE) != 0)
		w->list[w->k++] = list_value(*boxed_slot(leaf_element(leaf, k)), w->kind);
	return w->k < w->limit;
}

static Node **cint_list(Node *symbol, Node *t)
{
	if (symbol->table_size == 0)
		return nullptr;
	size_t elem = (t->flags & LIST_VALUE) != 0 ? 2 : 1;
	size_t want = list_count(symbol, t->flags);
	if (symbol->xarray != nullptr)	/* the overflow entries break the order */
		t->flags &= ~(LIST_ASCENDING | LIST_DESCENDING);
	ListWalk w;
	bool done;
	w.list = start_list(symbol, t, want, elem, &w.k, &done);
	if (done)
		return w.list;
	if ((t->flags & LIST_INDEX_NUM) == 0)	/* numeric order is not string order */
		t->flags &= ~(LIST_ASCENDING | LIST_DESCENDING);
	w.kind = t->flags;
	w.limit = want * elem;
	w.walk = { (w.kind & LIST_DESCENDING) != 0, list_one };
	if (w.k < w.limit)
		cint_walk(symbol, &w.walk);
	return w.list;
}

struct KeysWalk {
	TreeWalk walk;
	ForInList *list;
	size_t last;	/* the walk stops when the list holds this many integers */
};

static bool key_one(TreeWalk *tw, Node *leaf, size_t i)
{
	KeysWalk *w = reinterpret_cast<KeysWalk *>(tw);
	forin_add_int(w->list, leaf->array_base + static_cast<long>(i));
	return w->list->nints < w->last;
}

/* The for-in snapshot, in the order of cint_list. */
static void cint_keys(Node *symbol, ForInList *list)
{
	Node *xn = symbol->xarray;
	if (xn != nullptr)
		raw_of(xn)->keys(xn, list);
	size_t in_tree = symbol->table_size - (xn != nullptr ? xn->table_size : 0);
	forin_reserve(list, 0, in_tree);
	KeysWalk w = { { false, key_one }, list, list->nints + in_tree };
	if (in_tree > 0)
		cint_walk(symbol, &w.walk);
}

const VariantRaw cint_array_raw = { &cint_array_func, cint_element, cint_keys };

/* ------------------------------------------------------------ refill */

/* A removal of the elements lo .. hi, of which at most left remain to be
 * found; by a refill, whose spare piece values are kept for its next one. */
struct RangeRemoval {
	long lo, hi;
	size_t left;
	bool refill;
};

static void release_removed(Node *value, const RangeRemoval *r);

/* Takes them out below a leaf, releasing their values; answers how many. */
static size_t leaf_remove_range(Node *symbol, Node *leaf, RangeRemoval *r)
{
	if (leaf->nodes == nullptr)
		return 0;
	long base = leaf->array_base;
	long first = r->lo > base ? r->lo : base;
	long last = base + static_cast<long>(leaf->array_size) - 1;
	if (r->hi < last)
		last = r->hi;
	size_t removed = 0;
	for (long k = first; k <= last && removed < r->left; k++) {
		Node **slot = &slots(leaf)[k - base];
		if (*slot != nullptr) {
			release_removed(*slot, r);
			*slot = nullptr;
			removed++;
		}
	}
	r->left -= removed;
	leaf->table_size -= removed;
	if (leaf->table_size == 0) {
		free_leaf_tables(leaf);
		symbol->array_capacity -= leaf->array_size;
		leaf->array_size = 0;
	}
	return removed;
}

/* The same below a tree, giving back what is left empty. */
static size_t tree_remove_range(Node *symbol, Node *tree, RangeRemoval *r)
{
	if (tree->nodes == nullptr)
		return 0;
	long base = tree->array_base;
	long size = static_cast<long>(tree->array_size);
	long end = base + static_cast<long>(tree_slot_count(tree)) * size - 1;
	long first = r->lo > base ? r->lo : base;
	long last = r->hi < end ? r->hi : end;
	size_t removed = 0;
	for (long i = child_index(tree, first), n = child_index(tree, last); first <= last && i <= n && r->left > 0; i++) {
		Node **child = &slots(tree)[i];
		if (*child == nullptr)
			continue;
		removed += (*child)->type == Node_array_tree ? tree_remove_range(symbol, *child, r)
			: leaf_remove_range(symbol, *child, r);
		if ((*child)->table_size == 0) {
			freenode(*child);
			*child = nullptr;
		}
	}
	tree->table_size -= removed;
	if (removed > 0 && tree->table_size == 0) {
		free_slots(slots(tree), tree_slot_count(tree));
		memset(tree, 0, sizeof(*tree));
		tree->type = Node_array_tree;
	}
	return removed;
}

/* Takes out the elements lo .. hi, at most left of them, of an array
 * without overflow sub-array being refilled. */
static void cint_remove_range(Node *symbol, long lo, long hi, size_t left)
{
	forget_lookup();
	RangeRemoval r = { lo, hi, left, true };
	Node **top = top_table(symbol);
	int last = cint_hash(hi) < TOP_ENTRIES ? cint_hash(hi) : TOP_ENTRIES - 1;
	for (int j = cint_hash(lo); top != nullptr && j <= last && r.left > 0; j++) {
		if (top[j] == nullptr)
			continue;
		symbol->table_size -= tree_remove_range(symbol, top[j], &r);
		if (top[j]->table_size == 0) {
			freenode(top[j]);
			top[j] = nullptr;
		}
	}
	if (symbol->table_size == 0)
		settle_after_remove(symbol);
}


/* A value whose cell and text a new piece may take over: only its element holds it. */
static bool reusable_piece(const Node *v)
{
	return v->type == Node_val && v->refcount == 1 && (v->flags & (MALLOC | STRCUR | FIELD)) == (MALLOC | STRCUR);
}

static void release_removed(Node *value, const RangeRemoval *r)
{
	auto &refill = array_state.refilling;
	if (r->refill && refill.nspares < std::size(refill.spares) && reusable_piece(value))
		refill.spares[refill.nspares++] = value;
	else
		release_value(value);
}

/* The refill goes on in the leaf of the last element found or placed,
 * when that is one of the refilled array's; only the refill changes the
 * array's trees until it ends, and it follows each change. */
static void follow_last_leaf(const Node *array)
{
	auto &r = array_state.refilling;
	const LeafPath &p = array_state.last_leaf;
	if (p.array != array || p.top != array->nodes) {
		r.leaf_span = 0;
		return;
	}
	r.leaf_slots = slots(p.leaf);
	r.leaf_base = p.leaf->array_base;
	r.leaf_span = p.leaf->array_size;
	r.leaf = p.leaf;
	r.depth = p.depth;
	static_assert(sizeof(r.trees) == sizeof(p.trees));
	memcpy(r.trees, p.trees, sizeof(r.trees));	/* a fixed size: moves in line, no call */
}

void refill_begin(Node *array)
{
	/* outside a function no parameter can hold a part of it */
	if (eval_state.frame_ptr != nullptr && eval_state.frame_ptr->func_node != nullptr)
		adjust_fcall_stack(array, 0);
	auto &r = array_state.refilling;
	r.array = array;
	/* the variants are registered once, at start-up */
	static const bool compact = array_state.num_array_types > 0 && array_state.array_types[array_state.num_array_types - 1] == &cint_array_func;
	r.compact = compact;
	r.filled = 0;
	r.leaf_span = 0;
	r.piece_form = array->array_func == &cint_piece_array_func;
	if (r.piece_form) {
		Node *leaf = piece_leaf(array);
		r.leaf = leaf;
		r.leaf_slots = slots(leaf);
		r.leaf_base = 0;
		r.leaf_span = leaf->array_size;
		r.depth = 0;
		return;
	}
	if (array->array_func != &cint_array_func || array->xarray != nullptr)
		assoc_clear(array);
	if (compact && cached_slot(array, 1) != nullptr)
		follow_last_leaf(array);
}

static Node *piece_value(const char *text, size_t len)
{
	Node *it = make_string(text, len);
	it->flags |= MAYBE_NUM;
	return it;
}

/* Any other array, or element, is stored as a lookup stores it. */
[[gnu::noinline]] static void set_by_lookup(Node *array, long k, const char *text, size_t len)
{
	if (array == array_state.refilling.array)
		array_state.refilling.leaf_span = 0;
	Node *subs = make_number(static_cast<double>(k));
	Node **lhs = assoc_lookup(array, subs);
	release_value(*lhs);
	*lhs = piece_value(text, len);
	if (array->array_func->store != nullptr)
		array->array_func->store(array, subs);
	unref(subs);
}

[[gnu::noinline]] static void replace_piece(Node **slot, const char *text, size_t len)
{
	release_value(*slot);
	*slot = piece_value(text, len);
}

/*
 * The old value's cell and text buffer serve the new piece when only the
 * element holds them (a buffer that is too small grows, with room to
 * spare for the next lines); else the old value is released. An owned
 * text is a malloc block, as the in-place append of the interpreter has it.
 */
[[gnu::noinline]] static void grow_piece(Node *v, size_t len)
{
	if (malloc_usable_size(v->stptr) < len + 2)
		erealloc(v->stptr, char *, len + 2 + len / 2 + 16, "refill_set");
}

static void store_piece(Node **slot, const char *text, size_t len)
{
	Node *v = *slot;
	if (!reusable_piece(v)) {
		replace_piece(slot, text, len);
		return;
	}
	if (len > v->stlen)
		grow_piece(v, len);
	free_wstr(v);
	v->stptr[len] = '\0';
	v->stlen = len;
	v->numval = 0;
	v->stfmt = -1;
	v->flags = MALLOC | STRING | STRCUR | MAYBE_NUM;
	memcpy(v->stptr, text, len);	/* last, so that it is a tail call */
}

/* A new element's value: a spare piece when there is one. */
static Node *new_piece_cell()
{
	auto &r = array_state.refilling;
	return r.nspares > 0 ? r.spares[--r.nspares] : dupnode(Nnull_string);
}

/* The slot of k, placed in the tree whatever its room. */
[[gnu::noinline]] static Node **fill_slot(Node *symbol, long k)
{
	if (k > array_state.refilling.filled + 1)
		cint_remove_range(symbol, array_state.refilling.filled + 1, k - 1, symbol->table_size);
	/* an empty array's first positive integer makes it compact */
	if (symbol->array_func == &null_array_func)
		symbol->array_func = &cint_array_func;
	bool added = false;
	ElementRef e = cint_place(symbol, k, cint_hash(k), &added);
	if (added) {
		unref(*e.slot);
		*e.slot = new_piece_cell();
	}
	return e.slot;
}

/* The slot of k anywhere: in the leaf of the last lookup, or placed. */
static Node **refill_slot(Node *array, long k)
{
	Node **slot = k <= array_state.refilling.filled + 1 ? cached_slot(array, k) : nullptr;
	if (slot == nullptr)
		return fill_slot(array, k);
	if (*slot == nullptr) {
		place_in_cached_leaf(array, slot);
		unref(*slot);
		*slot = new_piece_cell();
	}
	return slot;
}

/* Places value in an empty slot of the refill's leaf, counted on the way
 * to it; the piece form counts its pieces when the refill ends. */
static void place_in_refill_leaf(Node *array, Node **slot, Node *value)
{
	auto &r = array_state.refilling;
	*slot = value;
	if (r.piece_form)
		return;
	r.leaf->table_size++;
	for (int i = 0; i < r.depth; i++)
		r.trees[i]->table_size++;
	array->table_size++;
}

Node *refill_place_spare(Node *array, Node **slot)
{
	auto &r = array_state.refilling;
	if (r.nspares == 0)
		return nullptr;
	place_in_refill_leaf(array, slot, r.spares[--r.nspares]);
	return *slot;
}

/* The next piece in the refill's leaf goes in place; another is placed
 * where it belongs, and the refill follows it to its leaf. */
void refill_set_slow(Node *array, long k, const char *text, size_t len)
{
	auto &r = array_state.refilling;
	if (array != r.array || k < 1 || !r.compact) {
		set_by_lookup(array, k, text, len);
		return;
	}
	size_t off = static_cast<size_t>(k - r.leaf_base);
	Node **slot;
	if (k == r.filled + 1 && off < r.leaf_span) {
		slot = &r.leaf_slots[off];
		if (*slot == nullptr)
			place_in_refill_leaf(array, slot, new_piece_cell());
	} else {
		if (r.piece_form)
			piece_to_tree(array);
		slot = refill_slot(array, k);
		follow_last_leaf(array);
	}
	if (k > r.filled)
		r.filled = k;
	store_piece(slot, text, len);
}

/*
 * When every element above the last piece lies in the refill's leaf,
 * which holds that piece (as after a fill of more pieces), takes them
 * out there, the leaf keeping the piece; false, touching nothing, when
 * some lie beyond. The pieces 1 .. filled are all there, so the leaf's
 * count tells how many of its elements lie above them, without a look
 * at its slots.
 */
[[gnu::noinline]] static bool trim_in_refill_leaf(Node *array, long filled)
{
	auto &r = array_state.refilling;
	if (static_cast<size_t>(filled - r.leaf_base) >= r.leaf_span)
		return false;
	Node *leaf = r.leaf;
	Node **leaf_slots = r.leaf_slots;
	size_t extra = array->table_size - static_cast<size_t>(filled);
	long base = r.leaf_base;
	long lowest_piece = base > 1 ? base : 1;
	size_t not_above = static_cast<size_t>(filled - lowest_piece + 1) + (base == 0 && leaf_slots[0] != nullptr);
	if (leaf->table_size - not_above != extra)
		return false;
	array_state.last_lookup.array = nullptr;	/* the leaf stays, its slots above go */
	RangeRemoval removal = { filled + 1, LONG_MAX, extra, true };
	for (size_t i = static_cast<size_t>(filled - base) + 1, removed = 0; removed < extra && i < r.leaf_span; i++) {
		if (leaf_slots[i] != nullptr) {
			release_removed(leaf_slots[i], &removal);
			leaf_slots[i] = nullptr;
			removed++;
		}
	}
	leaf->table_size -= extra;
	for (int i = 0; i < r.depth; i++)
		r.trees[i]->table_size -= extra;
	array->table_size -= extra;
	return true;
}

/* The elements above the last piece go, as if the array had been cleared;
 * pieces that all fit in the first leaf leave the piece form. */
void refill_end_slow(Node *array)
{
	auto &r = array_state.refilling;
	if (array != r.array)
		return;
	r.array = nullptr;
	if (array->array_func != &cint_array_func && array->array_func != &cint_piece_array_func)
		return;
	if (r.filled == 0) {
		assoc_clear(array);
		return;
	}
	/* a piece form with pieces ended in line (array.h); elements 1 ..
	 * filled are all there: the others are above, or 0 */
	size_t filled = static_cast<size_t>(r.filled);
	if (array->table_size > filled && !trim_in_refill_leaf(array, r.filled))
		cint_remove_range(array, r.filled + 1, LONG_MAX, array->table_size - filled);
	if (array->table_size > filled)
		cint_remove_range(array, 0, 0, 1);
	enter_piece_form(array);
}

/* ------------------------------------------------------------ the piece form */

static Node **piece_lookup(Node *symbol, Node *subs)
{
	return remember_lookup(symbol, subs, piece_element(symbol, subs, true));
}

static Node **piece_exists(Node *symbol, Node *subs)
{
	return boxed_slot(piece_element(symbol, subs, false));
}

/* The pieces' values and the hidden ones go, and the leaf with them. */
static Node **piece_clear(Node *symbol, Node *unused)
{
	forget_lookup();
	Node *leaf = piece_leaf(symbol);
	Node **s = slots(leaf);
	for (size_t i = 0; i < leaf->array_size; i++)
		if (s[i] != nullptr) {
			release_value(s[i]);
			s[i] = nullptr;
		}
	free_leaf_tables(leaf);
	freenode(leaf);
	symbol->nodes = nullptr;
	symbol->array_func->init(symbol, nullptr);
	return nullptr;
}

/* Any other method turns the array back into its tree first. */
template <Node **(*tree_method)(Node *, Node *)>
static Node **as_tree(Node *symbol, Node *arg)
{
	piece_to_tree(symbol);
	return tree_method(symbol, arg);
}

const ArrayMethods cint_piece_array_func = {
	cint_array_init,
	is_uinteger,
	null_length,
	piece_lookup,
	piece_exists,
	piece_clear,
	as_tree<cint_remove>,
	as_tree<cint_list>,
	as_tree<cint_copy>,
	as_tree<cint_dump>,
	unbox_stored,
};

/* The slot of piece k; any other subscript, created, turns the array into its tree. */
static ElementRef piece_element(Node *symbol, Node *subs, bool create)
{
	if (uinteger_subscript(symbol, subs)) {
		long k = static_cast<long>(subs->numval);
		if (k >= 1 && k <= static_cast<long>(symbol->table_size)) {
			Node *leaf = piece_leaf(symbol);
			return { &slots(leaf)[k], leaf };
		}
	}
	if (!create)
		return {};
	piece_to_tree(symbol);
	return cint_element(symbol, subs, true);
}

/* The for-in snapshot: 1 .. n, as cint_keys lists a tree of them. */
static void piece_keys(Node *symbol, ForInList *list)
{
	long n = static_cast<long>(symbol->table_size);
	forin_reserve(list, 0, static_cast<size_t>(n));
	for (long k = 1; k <= n; k++)
		forin_add_int(list, k);
}

const VariantRaw cint_piece_raw = { &cint_piece_array_func, piece_element, piece_keys };

/*
 * A refill of pieces that all lie in the first leaf gives the array the
 * piece form: the top table and the tree above the leaf go.
 */
static void enter_piece_form(Node *symbol)
{
	if (symbol->xarray != nullptr)
		return;
	Node **top = top_table(symbol);
	Node *tree = top[array_state.NHAT];
	if (tree == nullptr || tree->table_size != symbol->table_size)
		return;
	Node *leaf = slots(tree)[0];
	if (leaf == nullptr || leaf->type != Node_array_leaf || leaf->array_base != 0 || leaf->table_size != symbol->table_size)
		return;
	forget_lookup();
	slots(tree)[0] = nullptr;
	free_slots(slots(tree), tree_slot_count(tree));
	freenode(tree);
	top[array_state.NHAT] = nullptr;
	free_slots(top, TOP_ENTRIES);
	symbol->nodes = leaf;
	symbol->array_func = &cint_piece_array_func;
}

/*
 * The piece form back as the tree that a fill of its pieces makes, with
 * the leaf and so the slots it had: a slot address held across the
 * change stays good. During a refill the pieces stored so far count
 * too. The hidden values go, to the refill's spares when they may serve.
 */
static void piece_to_tree(Node *symbol)
{
	auto &r = array_state.refilling;
	Node *leaf = piece_leaf(symbol);
	size_t n = symbol->table_size;
	if (symbol == r.array) {
		if (static_cast<size_t>(r.filled) > n)
			n = static_cast<size_t>(r.filled);
		r.piece_form = false;
		r.leaf_span = 0;
	}
	RangeRemoval hidden = { static_cast<long>(n) + 1, LONG_MAX, leaf->array_size, true };
	Node **s = slots(leaf);
	for (size_t i = n + 1; i < leaf->array_size; i++)
		if (s[i] != nullptr) {
			release_removed(s[i], &hidden);
			s[i] = nullptr;
		}
	/* the top table and the tree as a fill of 1 makes them, with a leaf of their own */
	symbol->nodes = nullptr;
	symbol->table_size = 0;
	symbol->array_func = &cint_array_func;
	bool added = false;
	ElementRef e = cint_place(symbol, 1, cint_hash(1), &added);
	Node *tree = top_table(symbol)[cint_hash(1)];
	assert(slots(tree)[0] == e.leaf && e.leaf->array_size == leaf->array_size);
	unref(*e.slot);
	*e.slot = nullptr;
	free_leaf_tables(e.leaf);
	freenode(e.leaf);
	slots(tree)[0] = leaf;
	leaf->table_size = n;
	tree->table_size = n;
	symbol->table_size = n;
	forget_lookup();
}

static Node **cint_dump(Node *symbol, Node *unused)
{
	fprintf(core_state.output_fp, "array `%s': compact integer, NHAT %ld, THRESHOLD %lld, %zu elements, capacity %zu\n",
		make_aname(symbol), array_state.NHAT, array_state.THRESHOLD, symbol->table_size, symbol->array_capacity);
	if (symbol->xarray != nullptr)
		symbol->xarray->array_func->dump(symbol->xarray, nullptr);
	return nullptr;
}
