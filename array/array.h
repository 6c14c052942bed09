/*
 * array.h: the associative arrays. Every array is a Node_var_array whose
 * array_func names one of four variants (empty, string-keyed hash,
 * integer-keyed hash, compact non-negative integer, the last also in the
 * piece form that split leaves); all code outside
 * array/ reaches elements through that method table with its inline
 * helpers (core/awk.h), the ones below, and the sorted listing
 * assoc_list. Also the SUBSEP hook, subscript joining, delete, asort and
 * asorti, the typed pops of the evaluation stack (an array where a
 * scalar is needed is fatal), the index snapshots that for-in walks, the
 * refill of an array by split and patsplit, and the arrays' state record
 * array_state.
 */
#ifndef TESK_ARRAY_ARRAY_H
#define TESK_ARRAY_ARRAY_H

#include "core/awk.h"

#include <cstring>
#include <malloc.h>

extern const ArrayMethods null_array_func, str_array_func, int_array_func, cint_array_func;
/* The form split gives a compact array whose pieces fit in its first leaf (cint_array.cpp). */
extern const ArrayMethods cint_piece_array_func;

/* ------------------------------------------------------------ front end */

enum { MAX_ARRAY_TYPES = 10 };

bool register_array_func(const ArrayMethods *table);
/* Registers the variants, and the array hooks of the symbol tables (core/awk.h). */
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

/* Typed pops of the evaluation stack: an array where a scalar is needed is fatal. */
[[noreturn]] void scalar_context_fatal(Node *array);
inline Node *POP_SCALAR()
{
	Node *t = POP();
	if (t->type == Node_var_array)
		scalar_context_fatal(t);
	return t;
}
inline Node *TOP_SCALAR()
{
	Node *t = TOP();
	if (t->type == Node_var_array)
		scalar_context_fatal(t);
	return t;
}
inline Node *POP_STRING() { return force_string(POP_SCALAR()); }
inline Node *TOP_STRING() { return force_string(TOP_SCALAR()); }
inline double POP_NUMBER()
{
	Node *t = POP_SCALAR();
	double d = force_number(t)->numval;
	DEREF(t);
	return d;
}
inline double TOP_NUMBER() { return force_number(TOP_SCALAR())->numval; }

/* A field is pushed as it stands in the record, its text borrowed; a
 * popped value that a variable, element, field or parameter keeps past
 * the statement owns its text, so such a field is copied here. */
inline Node *POP_KEPT()
{
	Node *t = POP_SCALAR();
	if ((t->flags & MALLOC) != 0)
		return t;
	Node *copy = r_dupnode(t);
	DEREF(t);
	return copy;
}

/* An untyped variable becomes an array; POP_ARRAY refuses a scalar. */
inline Node *POP_ARRAY()
{
	Node *t = POP();
	return t->type == Node_var_array ? t : force_array(t, true);
}
inline Node *POP_PARAM()
{
	Node *t = POP();
	return t->type == Node_var_array ? t : force_array(t, false);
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
 * did not reach, so the array ends as if cleared and filled afresh. A
 * compact array whose pieces fit in its first leaf takes the piece form,
 * where the values above the pieces stay, hidden, for the next fill.
 */
void refill_begin(Node *array);
/* Element k takes the piece text as a string value marked MAYBE_NUM;
 * any other array takes it through its lookup. */
void refill_set_slow(Node *array, long k, const char *text, size_t len);
inline bool refill_in_place(Node *array, long k, const char *text, size_t len);
inline void refill_set(Node *array, long k, const char *text, size_t len)
{
	if (!refill_in_place(array, k, text, len))
		refill_set_slow(array, k, text, len);
}
void refill_end_slow(Node *array);
inline void refill_end(Node *array);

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

	/* The array split refills, whether it may be compact, the highest
	 * element stored so far, and the compact leaf of the last piece with
	 * the trees above it (none in the piece form): its leaf_span slots
	 * hold the elements from leaf_base on; leaf_span is 0 when there is
	 * none. Piece values that a refill took out are kept in spares for
	 * the pieces of the next (cint_array.cpp). */
	struct {
		Node *array;
		bool compact;
		long filled;
		Node **leaf_slots;
		long leaf_base;
		size_t leaf_span;
		Node *leaf;
		Node *trees[8];
		int depth;
		bool piece_form;	/* the array has the piece form: no trees, counts set at the end */
		Node *spares[64];
		size_t nspares;
	} refilling = {};
};

extern ArrayState array_state;

/* Places a spare piece value, kept from an earlier refill, in an empty
 * slot of the refill's leaf; null when there is none. */
Node *refill_place_spare(Node *array, Node **slot);

/*
 * The common piece: the next element is there in the leaf of the last
 * one (or a spare value takes its empty slot), held by its element
 * alone as an owned text long enough for the piece and without
 * character data; its cell and text take the piece. Any other case is
 * refill_set_slow's.
 */
inline bool refill_in_place(Node *array, long k, const char *text, size_t len)
{
	auto &r = array_state.refilling;
	size_t off = static_cast<size_t>(k - r.leaf_base);
	if (array != r.array || k != r.filled + 1 || off >= r.leaf_span)
		return false;
	Node *v = r.leaf_slots[off];
	if (v == nullptr && (v = refill_place_spare(array, &r.leaf_slots[off])) == nullptr)
		return false;
	if (v->type != Node_val || v->refcount != 1 ||
	    (v->flags & (MALLOC | STRCUR | FIELD | WSTRCUR | CHARCNT)) != (MALLOC | STRCUR))
		return false;
	/* An owned text is a malloc block, as the in-place append of the
	 * interpreter has it. Its size is asked for every piece: a test of
	 * the old length first would go either way at random. */
	if (malloc_usable_size(v->stptr) < len + 2)
		return false;
	r.filled = k;
	v->stptr[len] = '\0';
	v->stlen = len;
	v->numval = 0;
	v->stfmt = -1;
	v->flags = MALLOC | STRING | STRCUR | MAYBE_NUM;
	memcpy(v->stptr, text, len);
	return true;
}

/* The piece form ends its refill by counting the pieces: the slots above
 * them are hidden as they stand. */
inline void refill_end(Node *array)
{
	auto &r = array_state.refilling;
	if (array == r.array && r.piece_form && r.filled > 0) {
		r.array = nullptr;
		array->table_size = static_cast<size_t>(r.filled);
		r.leaf->table_size = array->table_size;
		return;
	}
	refill_end_slow(array);
}

#endif
