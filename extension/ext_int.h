/*
 * ext_int.h: what the loader (ext.cpp) and the function table
 * (teskapi.cpp) share inside the extension folder: the table itself,
 * function registration and the conversions between ApiValue records
 * and Node values.
 */
#ifndef TESK_EXTENSION_EXT_INT_H
#define TESK_EXTENSION_EXT_INT_H

#include "extension/ext.h"
#include "extension/teskapi.h"

extern ExtensionApi api_impl;

/* Registers a new-style function; false for a bad name or a second registration. */
bool make_builtin(const ExtensionFunction *func);

/* A value node for a value handed in (its string is taken over); null
 * when the value names nothing. */
Node *awk_value_to_node(const ApiValue *value);
/* True when out holds node's value as the wanted type. */
bool node_to_awk_value(Node *node, ApiValue *out, ValueType wanted);

#endif
