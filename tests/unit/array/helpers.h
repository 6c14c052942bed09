/*
 * helpers.h: the start-up the array tests share (values, the array
 * variants, symbol tables, a main context and the evaluation stack) and
 * small helpers to fill and read arrays.
 */
#ifndef TESK_TESTS_ARRAY_HELPERS_H
#define TESK_TESTS_ARRAY_HELPERS_H

#include "array/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline Node *S(const char *text) { return make_string(text, strlen(text)); }
inline Node *N(double d) { return make_number(d); }

/* A named array variable of its own. */
inline Node *new_array(const char *name)
{
	Node *a = make_array();
	a->vname = estrdup(name, strlen(name));
	return a;
}

inline void free_array(Node *a)
{
	assoc_clear(a);
	efree(a->vname);
	freenode(a);
}

/* a[subs] = value; both references are taken over. */
inline void set(Node *a, Node *subs, Node *value)
{
	Node **lhs = assoc_lookup(a, subs);
	unref(subs);
	unref(*lhs);
	*lhs = value;
}

/* The sub-array a[subs], made when absent. */
inline Node *sub_array(Node *a, Node *subs)
{
	Node **lhs = assoc_lookup(a, subs);
	if ((*lhs)->type != Node_var_array) {
		unref(*lhs);
		Node *s = force_string(subs);
		Node *sub = make_array();
		sub->vname = estrdup(s->stptr, s->stlen);
		sub->parent_array = a;
		*lhs = sub;
	}
	unref(subs);
	return *lhs;
}

/* a[subs] as text, "" when absent; the subscript is released. */
inline std::string get(Node *a, Node *subs)
{
	Node *v = in_array(a, subs);
	unref(subs);
	if (v == nullptr)
		return "<absent>";
	if (v->type == Node_var_array)
		return "<array>";
	v = force_string(v);
	return std::string(v->stptr, v->stlen);
}

inline bool has(Node *a, Node *subs)
{
	bool r = in_array(a, subs) != nullptr;
	unref(subs);
	return r;
}

inline bool del(Node *a, Node *subs)
{
	Node **slot = assoc_exists(a, subs);
	bool r = false;
	if (slot != nullptr) {
		if ((*slot)->type == Node_var_array) {
			assoc_clear(*slot);
			efree((*slot)->vname);
			freenode(*slot);
		} else
			unref(*slot);
		r = assoc_remove(a, subs);
	}
	unref(subs);
	return r;
}

inline std::string text_of(Node *n)
{
	n = force_string(n);
	return std::string(n->stptr, n->stlen);
}

/* The indices in the order the listing gives, joined by spaces. */
inline std::string keys(Node *a, const char *order)
{
	size_t n;
	Node **list = assoc_list(a, order, SORT_FOR_IN, &n);
	std::string out;
	for (size_t i = 0; i < n; i++) {
		if (i > 0)
			out += ' ';
		out += text_of(list[i]);
		unref(list[i]);
	}
	efree(list);
	return out;
}

void test_startup();

#endif
