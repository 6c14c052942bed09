/*
 * variant.h: what the array variants share among themselves and with
 * the front end and the sorted listing, but not with the rest of tesk:
 * their settings, the prime table sizes, the overflow sub-array helpers,
 * list building, and the release and copy of element values.
 */
#ifndef TESK_ARRAY_VARIANT_H
#define TESK_ARRAY_VARIANT_H

#include "array/array.h"

/* Settings read from the environment when the variants are registered. */
extern long STR_CHAIN_MAX, INT_CHAIN_MAX, NHAT;
extern long long THRESHOLD;

/* The chain-table sizes of both hash variants. */
extern const size_t hash_sizes[];
extern const int num_hash_sizes;
/* The table size after size, or 0 (and ARRAYMAXED set) at the largest. */
size_t next_hash_size(Node *symbol, size_t size);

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
