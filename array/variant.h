/*
 * variant.h: what the array variants share among themselves and with
 * the front end and the sorted listing, but not with the rest of tesk:
 * their settings, the prime table sizes, the overflow sub-array helpers,
 * list building, the release and copy of element values, unboxed
 * numbers, the raw element access behind lookup and exists, and the
 * index snapshots of for-in.
 */
#ifndef TESK_ARRAY_VARIANT_H
#define TESK_ARRAY_VARIANT_H

#include "array/array.h"

/* The chain-table sizes of both hash variants. */
extern const size_t hash_sizes[];
extern const int num_hash_sizes;
/* The table size after size, or 0 (and ARRAYMAXED set) at the largest. */
size_t next_hash_size(Node *symbol, size_t size);

/* ------------------------------------------------------ unboxed numbers */

/*
 * A plain number stored into an element (a number value without text, or
 * with the text its formatting gives) leaves its node: the slot then holds one of these two stand-ins ([1]
 * when the number was flagged NUMINT) and the number sits in the word
 * the variant keeps beside the slot. lookup, exists and list put a node
 * back before they answer, so callers never meet a stand-in; a stand-in
 * reads as the null value and is never freed, so that a store through a
 * slot address held across the element's own store stays harmless.
 */
extern Node unboxed_number[2];

inline bool is_unboxed(const Node *v)
{
	return v == &unboxed_number[0] || v == &unboxed_number[1];
}

/* A number value that a store may take out of its node: one without
 * text, or whose text formatting the number would give again. */
bool unboxable_with_text(const Node *v);
inline bool unboxable(const Node *v)
{
	if ((v->flags & ~NUMINT) == (MALLOC | NUMCUR | NUMBER))
		return v->type == Node_val;
	return unboxable_with_text(v);
}

/* The number of a text that is a decimal integer held exactly by a
 * double and written as a number prints. */
bool integer_text(const char *s, size_t len, double *value);

/* A new value node for the number a stand-in stands for. */
inline Node *box_number(const Node *stand_in, double num)
{
	uint32_t flags = MALLOC | NUMCUR | NUMBER;
	if (stand_in == &unboxed_number[1])
		flags |= NUMINT;
	if (make_number != r_make_number) {
		Node *n = make_number(num);
		n->flags = flags;
		return n;
	}
	return new_value_cell(flags, num);
}

/* The number word beside a slot; in a leaf without one, null. */
double *leaf_number(Node *leaf, Node **slot);
inline double *number_word(const ElementRef &e)
{
	if (e.leaf != nullptr)
		return leaf_number(e.leaf, e.slot);
	return &reinterpret_cast<ElementSlot *>(e.slot)->num;
}

/* The element's slot with a node in it, as lookup and exists answer it. */
inline Node **boxed_slot(const ElementRef &e)
{
	if (e.slot != nullptr && is_unboxed(*e.slot))
		*e.slot = box_number(*e.slot, *number_word(e));
	return e.slot;
}

inline Node **remember_lookup(Node *symbol, Node *subs, const ElementRef &e)
{
	array_state.last_lookup.array = symbol;
	array_state.last_lookup.subs = subs;
	array_state.last_lookup.element = e;
	return boxed_slot(e);
}

/* Called wherever element storage is freed or moved. */
inline void forget_lookup()
{
	array_state.last_lookup.array = nullptr;
	array_state.last_leaf.array = nullptr;
}

/* The store slot of the three variants: a plain number just stored
 * through the last lookup's slot is unboxed. */
Node **unbox_stored(Node *symbol, Node *subs);

/* The number word of a slot in a compact leaf, made on demand. */
double *make_leaf_number(Node *leaf, Node **slot);

/* ------------------------------------------------- the variants, raw */

/* What the front end reaches in a variant besides its method table. */
struct VariantRaw {
	const ArrayMethods *table;
	/* The element as it is (a stand-in left in place); made when absent if create. */
	ElementRef (*element)(Node *symbol, Node *subs, bool create);
	/* Appends the indices in the order of the variant's unsorted list. */
	void (*keys)(Node *symbol, ForInList *list);
};
extern const VariantRaw str_array_raw, int_array_raw, cint_array_raw, cint_piece_raw;
const VariantRaw *raw_of(const Node *symbol);

/* --------------------------------------------------- for-in snapshots */

/* The bit of a key's meta word that marks a key held as a value. */
constexpr uint32_t KEY_KEPT = 0x80000000u;

/* One string index of a snapshot: a short text held here, or a value
 * (meta exactly KEY_KEPT). */
struct ForInKey {
	uint32_t meta;		/* as a bucket's key meta (str_array.cpp) */
	char head[4];
	union {
		char tail[8];
		Node *node;	/* a long or kept key: its index value, one reference */
	};
};

/* The indices of a for-in: the string ones first, as every variant lists
 * its overflow sub-array first, then the integers; or a sorted listing. */
struct ForInList {
	Node **sorted;
	size_t nsorted;
	ForInKey *strs;
	size_t nstrs, strs_cap;
	long *ints;
	size_t nints, ints_cap;
};

ForInKey *forin_add_str(ForInList *list);
void forin_add_int(ForInList *list, long k);
void forin_reserve(ForInList *list, size_t strs, size_t ints);
/* The index value a string entry stands for. */
Node *str_key_index(ForInKey *key);

/* ------------------------------------------------------ element values */

/* Element values: release one (a sub-array with all it holds), copy one. */
void release_value(Node *value);
Node *copy_element(Node *value, Node *newsymb);

/* Frees a sub-array that an element held: its elements, name and node. */
void free_subarray(Node *sub);
/* A deep copy of a sub-array, named name (taken over), under parent. */
Node *copy_subarray(Node *sub, char *name, Node *parent);

/* The overflow sub-array of the integer variants. */
Node *make_xarray(Node *symbol);
void free_xarray(Node *symbol);
void copy_xarray(Node *symbol, Node *newsymb);
Node **remove_from_xarray(Node *symbol, Node *subs);
void settle_after_remove(Node *symbol);

/* List building: entry count, the overflow entries first, the entries. */
size_t list_count(const Node *symbol, uint32_t kind);
Node **start_list(Node *symbol, Node *t, size_t want, size_t elem, size_t *filled, bool *done);
Node *make_int_index(long k, bool as_string);
Node *list_value(Node *value, uint32_t kind);

#endif
