/*
 * io_helpers.h: what the input tests share: the start-up they run on
 * (values, arrays, special variables, the field array, AWKBUFSIZE=2 so
 * that every read is two bytes) and small helpers to set variables and
 * read the record, its fields and array elements.
 */
#ifndef TESK_TESTS_IO_HELPERS_H
#define TESK_TESTS_IO_HELPERS_H

#include "array/array.h"
#include "interp/interp.h"
#include "io/io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

/* Assigns text to a special variable and runs its hook, when given. */
inline void set_var(Node *var, const char *text, VarHook hook)
{
	unref(var->var_value);
	var->var_value = make_string(text, strlen(text));
	if (hook != nullptr)
		hook();
}

inline std::string text_of(Node *n)
{
	n = force_string(n);
	return std::string(n->stptr, n->stlen);
}

inline std::string record() { return text_of(*get_field(0, nullptr)); }
inline std::string field(long i) { return text_of(*get_field(i, nullptr)); }

/* All fields of the record in hand, splitting it to its end. */
inline std::vector<std::string> fields()
{
	(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
	std::vector<std::string> out;
	for (long i = 1; i <= io_state.NF; i++)
		out.push_back(field(i));
	return out;
}

inline void assign_field(long i, const char *text)
{
	VarHook hook;
	Node **slot = get_field(i, &hook);
	unref(*slot);
	*slot = make_string(text, strlen(text));
	hook();
}

/* Elements first .. last of an array; a missing one reads as "". */
inline std::vector<std::string> elements(Node *arr, long first, long last)
{
	std::vector<std::string> out;
	for (long i = first; i <= last; i++) {
		Node *sub = make_number(i);
		Node *v = in_array(arr, sub);
		unref(sub);
		out.push_back(v != nullptr ? text_of(v) : "");
	}
	return out;
}

#endif
