/*
 * array.h: the associative arrays. Every array is a Node_var_array whose
 * array_func names one of four variants (empty, string-keyed hash,
 * integer-keyed hash, compact non-negative integer); all code outside
 * array/ reaches elements through that method table, the inline helpers
 * below, and the sorted listing assoc_list. Also the SUBSEP hook,
 * subscript joining, delete, asort and asorti, the index snapshots that
 * for-in walks, the refill of an array by split and patsplit, and the
 * arrays' state record array_state.
 */
#ifndef TESK_ARRAY_ARRAY_H
#define TESK_ARRAY_ARRAY_H

#include "core/awk.h"

/*
 * A variant's method table. Every slot takes the array and one further
 * node and answers a pointer; null means none, false or nothing.
 */
using ArrayFunc = Node **(*)(Node *array, Node *arg);

struct ArrayMethods {
	ArrayFunc init;		/* null array: read settings; else make it empty */
	ArrayFunc type_test;	/* non-null when the subscript suits the variant */
	ArrayFunc length;	/* a cell holding the array itself */
	ArrayFunc lookup;	/* the value slot, made when absent */
	ArrayFunc exists;	/* the value slot, or null */
	ArrayFunc clear;
	ArrayFunc remove;	/* the caller releases the value first */
	ArrayFunc list;		/* arg: a scratch node whose flags are the LIST_* kind */
	ArrayFunc copy;		/* arg: the (empty) new array */
	ArrayFunc dump;
	ArrayFunc store;	/* after a store: may keep a plain number unboxed */
};

extern const ArrayMethods null_array_func, str_array_func, int_array_func, cint_array_func;

/* Kind bits of a list operation. */
enum ListKind : uint32_t {
	LIST_INDEX = 0x1,
	LIST_VALUE = 0x2,
	LIST_INDEX_NUM = 0x4,
	LIST_INDEX_STR = 0x8,
	LIST_VALUE_NUM = 0x10,
	LIST_VALUE_STR = 0x20,
	LIST_ASCENDING = 0x40,
	LIST_DESCENDING = 0x80,
	LIST_ONE_INDEX = 0x100
};

/* The listing contexts of assoc_list. */
enum SortContext { SORT_FOR_IN = 1, SORT_ASORT = 2, SORT_ASORTI = 3 };

/* ------------------------------------------------------------ front end */

enum { MAX_ARRAY_TYPES = 10 };

bool register_array_func(const ArrayMethods *table);
void array_init();
Node *make_array();
void null_array(Node *symbol);
Node *assoc_copy(Node *array, Node *new_array);
const char *make_aname(const Node *array);
const char *array_vname(const Node *symbol);
Node *force_array(Node *symbol, bool canfatal);
void set_SUBSEP();
Node *concat_exp(int nargs, bool do_subsep);
void adjust_fcall_stack(Node *array, int nsubs);
/* Drops one sort hold (array_state.sort_hold_depth); the last frees the deferred sub-arrays. */
void end_sort_hold();
void do_delete(Node *array, int nsubs);
void do_delete_loop(Node *array, Node **lhs);

Node **null_afunc(Node *array, Node *arg);
/* A non-null answer for the slots that answer only true or false. */
inline Node **array_ok()
{
	static Node *ok_cell;
	return &ok_cell;
}
Node **null_length(Node *array, Node *arg);

inline Node **assoc_lookup(Node *array, Node *subs) { return array->array_func->lookup(array, subs); }
inline Node **assoc_exists(Node *array, Node *subs) { return array->array_func->exists(array, subs); }
inline bool assoc_remove(Node *array, Node *subs) { return array->array_func->remove(array, subs) != nullptr; }
inline void assoc_clear(Node *array) { array->array_func->clear(array, nullptr); }
inline size_t assoc_length(Node *array) { return array->table_size; }
inline bool assoc_empty(Node *array) { return array->table_size == 0; }

/* The element's value, or null when absent. */
inline Node *in_array(Node *array, Node *subs)
{
	Node **slot = array->array_func->exists(array, subs);
	return slot != nullptr ? *slot : nullptr;
}

/* Whether the element exists; touches nothing (the in operator). */
bool assoc_has(Node *array, Node *subs);
/* The element's value for reading, made when absent: a scalar with one
 * more reference (a new value for an unboxed number), or a sub-array. */
Node *assoc_value(Node *array, Node *subs);

/* The indices a for-in visits, in its order, made into values one at a
 * time: null for an empty array; order is PROCINFO["sorted_in"]'s. */
struct ForInList;
ForInList *forin_list(Node *array, const char *order);
/* Index i as a new counted value; each index is taken once. */
Node *forin_index(ForInList *list, size_t i);
void free_forin_list(ForInList *list);

/*
 * split and patsplit store their pieces as elements 1..n in order into
 * an array that refill_begin prepared in place of clearing it; it keeps
 * the storage of the last fill, and refill_end takes out what this fill
 * did not reach, so the array ends as if cleared and filled afresh.
 */
void refill_begin(Node *array);
/* Element k takes the piece text as a string value marked MAYBE_NUM;
 * any other array takes it through its lookup. */
void refill_set(Node *array, long k, const char *text, size_t len);
void refill_end(Node *array);

/* Buckets come from row BLOCK_BUCKET of the block allocator. */
inline Bucket *getbucket()
{
	Bucket *b = static_cast<Bucket *>(nextfree[BLOCK_BUCKET].free_head);
	if (b != nullptr)
		nextfree[BLOCK_BUCKET].free_head = b->free_link;
	else
		b = static_cast<Bucket *>(more_blocks(BLOCK_BUCKET));
	return b;
}

inline void freebucket(Bucket *b)
{
	b->free_link = nextfree[BLOCK_BUCKET].free_head;
	nextfree[BLOCK_BUCKET].free_head = b;
}

/* ------------------------------------------------------ variant helpers */

/* The string hash shared with the parser's function table. */
using HashFunc = size_t (*)(const char *text, size_t len, size_t hsize, size_t *code);
size_t awk_hash(const char *text, size_t len, size_t hsize, size_t *code);
size_t zub_hash_string(const char *text, size_t len, size_t hsize, size_t *code);
uint32_t scramble(uint32_t x);

Node **is_integer(Node *array, Node *subs);
Node **is_uinteger(Node *array, Node *subs);

/* ------------------------------------------------------- sorted listing */

Node **assoc_list(Node *array, const char *sort_str, int sort_ctxt, size_t *count = nullptr);
int cmp_strings(const Node *t1, const Node *t2);
Node *do_asort(int nargs);
Node *do_asorti(int nargs);

/* ---------------------------------------------------------- array state */

/* Where an element lives: its value slot (null when absent), the first
 * word of an ElementSlot unless leaf names the compact leaf that holds it. */
struct ElementRef {
	Node **slot;
	Node *leaf;
};

/* The slot the last lookup answered, for the store that follows it. */
struct LastLookup {
	const Node *array;
	const Node *subs;
	ElementRef element;
};

/* The compact leaf that held the last element found or placed, with the
 * trees above it from the top entry's down: loops walk arrays in order.
 * It is kept while the array's top table is the one it was found in. */
struct LeafPath {
	const Node *array;
	const void *top;
	Node *leaf;
	Node *trees[8];
	int depth;
};

struct UserCall;

/*
 * The mutable state of the arrays, one record reached through
 * array_state: the registered variants, their settings, the element the
 * last lookup found, the holds of a running sort and the refill of
 * split. array_init fills it at start-up.
 */
struct ArrayState {
	/* The variants, in registration order (array.cpp). */
	const ArrayMethods *array_types[MAX_ARRAY_TYPES] = {};
	int num_array_types = 0;

	/* Settings read from the environment when the variants are registered. */
	HashFunc hash = awk_hash;	/* AWK_HASH */
	long STR_CHAIN_MAX = 2;
	long INT_CHAIN_MAX = 2;
	long NHAT = 10;
	long long THRESHOLD = 1LL << 11;	/* 2^(NHAT+1) in 64 bits: NHAT may be 31 */

	/* The last element found, for the store that follows, and the compact
	 * leaf of the last one found or placed; forget_lookup drops both
	 * wherever element storage is freed or moved. */
	LastLookup last_lookup = {};
	LeafPath last_leaf = {};

	/* While sort_hold_depth is positive a deleted sub-array is emptied but
	 * its node kept, in deferred, until the last hold ends (array.cpp). */
	int sort_hold_depth = 0;
	Node **deferred = nullptr;
	size_t ndeferred = 0, deferred_cap = 0;
	/* The calls of the user comparison functions, made at their first sort (sort.cpp). */
	UserCall *user_calls = nullptr;

	/* The array split refills, whether it may be compact, and the highest
	 * element stored so far (cint_array.cpp). */
	struct {
		Node *array;
		bool compact;
		long filled;
	} refilling = {};
};

extern ArrayState array_state;

#endif
