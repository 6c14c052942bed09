/*
 * teskapi.cpp: the function table handed to new-style extension
 * libraries (api_impl) and everything behind its slots: the conversions
 * between ApiValue records and Node values, variables and arrays by
 * handle, flattened arrays, exit handlers and version strings, and the
 * call of an extension function from the interpreter. Loading libraries
 * and registering names is ext.cpp's; the I/O hook lists are io's.
 */
#include "extension/ext_int.h"

#include "array/array.h"
#include "array/variant.h"	/* free_subarray: a removed sub-array may be lent to a running sort */
#include "interp/interp.h"
#include "io/io.h"

#include <cstring>
#include <initializer_list>

// Carries values between extension libraries and the interpreter. A library calls through
// api_impl, whose slots check their arguments, turn ApiValue records into nodes or nodes into
// ApiValue records, and then work on the symbol table and arrays. In the other direction ext_call
// runs an extension function and converts its answer. ext_state is shared by these parts: it
// counts the running extension calls, which the argument slots need to be above zero, and heads
// the lists of exit handlers and version strings. Strings handed in change owner even on most
// refusals, so the checks and conversions run in a fixed order.
ExtensionState ext_state;

/* ------------------------------------------------------ value crossing */

/* A string handed in gets the two bytes beyond its length that every value has. */
static char *adopt_text(char *str, size_t len)
{
	// The block may move, so callers must go on with the returned pointer and drop the old one. A
	// text of length 3 ends up in 5 bytes; the terminator is not written here.
	return static_cast<char *>(erealloc_real(str, len + 2, "awk_value_to_node", "str", __FILE__, __LINE__));
}

/* A string handed in is tesk's even when the call refuses the value: it is freed. */
static ApiBool refuse(const ApiValue *value, const ApiValue *index = nullptr)
{
	// Only VALUE_STRING records carry malloc memory, so other types and null records are skipped.
	// The result is false in every case, which lets a slot refuse and clean up in one return
	// statement.
	for (const ApiValue *v : {value, index})
		if (v != nullptr && v->type == VALUE_STRING)
			efree(v->str);
	return false;
}

// The caller owns one reference to the result, except for an array, where the handle itself comes
// back with no count raised. Once a string has been converted its memory belongs to the node, so
// refuse must not be called on that value afterwards.
Node *awk_value_to_node(const ApiValue *value)
{
	if (value == nullptr)
		fatal(_("awk_value_to_node: received null retval"));
	switch (value->type) {
	case VALUE_UNDEFINED:
		return dupnode(Nnull_string);
	case VALUE_NUMBER:
		return make_number(value->number);
	case VALUE_STRING:
		return make_str_node(adopt_text(value->str, value->len), value->len, STR_ADOPT);
	case VALUE_ARRAY:
		return static_cast<Node *>(value->array);
	case VALUE_SCALAR: {
		Node *var = static_cast<Node *>(value->scalar);
		// The result is the value the variable holds now; a later assignment to the variable does
		// not change it. A handle to anything but a Node_var gives null.
		return var != nullptr && var->type == Node_var ? dupnode(var->var_value) : nullptr;
	}
	case VALUE_COOKIE:
		return value->cookie != nullptr ? dupnode(static_cast<Node *>(value->cookie)) : nullptr;
	}
	// Reached for a type number outside the enum, which a separately built library can pass.
	return nullptr;
}

// Strings are not copied: out->str points into the node, so it is good only as long as the node
// keeps that text.
static bool value_to_awk_value(Node *node, ApiValue *out, ValueType wanted)
{
	switch (wanted) {
	case VALUE_UNDEFINED:
		// The number test comes first, so a value flagged both NUMBER and STRING is reported as a
		// number.
		if ((node->flags & NUMBER) != 0) {
			out->type = VALUE_NUMBER;
			out->number = node->numval;
			return true;
		}
		if ((node->flags & STRING) != 0) {
			out->type = VALUE_STRING;
			out->str = node->stptr;
			out->len = static_cast<uint32_t>(node->stlen);
			return true;
		}
		out->type = VALUE_UNDEFINED;
		return false;
	case VALUE_NUMBER:
		out->type = VALUE_NUMBER;
		node = force_number(node);
		out->number = node->numval;
		// The answer tells whether the number is current after the conversion; out is filled in
		// either case.
		return (node->flags & NUMCUR) != 0;
	case VALUE_STRING:
		out->type = VALUE_STRING;
		node = force_string(node);
		out->str = node->stptr;
		out->len = static_cast<uint32_t>(node->stlen);
		return (node->flags & STRCUR) != 0;
	case VALUE_SCALAR:
		// A bare value has no variable behind it and so no cookie. The request fails, but
		// out->type still tells the library what kind of value it met.
		out->type = (node->flags & NUMBER) != 0 ? VALUE_NUMBER
			  : (node->flags & STRING) != 0 ? VALUE_STRING : VALUE_UNDEFINED;
		return false;
	default:
		return false;
	}
}

// A false answer can still carry news: out->type is set to the kind found, as when a number is
// wanted and the node is an array. Reading a variable goes through to its value, unless
// VALUE_SCALAR asks for the variable itself.
bool node_to_awk_value(Node *node, ApiValue *out, ValueType wanted)
{
	if (node == nullptr)
		fatal(_("node_to_awk_value: received null node"));
	if (out == nullptr)
		fatal(_("node_to_awk_value: received null val"));
	switch (node->type) {
	case Node_var:
		if (wanted == VALUE_SCALAR) {
			out->type = VALUE_SCALAR;
			// The cookie is the variable's own node, which lets api_sym_lookup_scalar and
			// api_sym_update_scalar skip the lookup by name.
			out->scalar = node;
			return true;
		}
		return value_to_awk_value(node->var_value, out, wanted);
	case Node_val:
		return value_to_awk_value(node, out, wanted);
	case Node_var_array:
		out->type = VALUE_ARRAY;
		out->array = node;
		return wanted == VALUE_ARRAY || wanted == VALUE_UNDEFINED;
	default:
		out->type = VALUE_UNDEFINED;
		// An untyped variable satisfies only a request for VALUE_UNDEFINED; other node types
		// satisfy none.
		return wanted == VALUE_UNDEFINED && node->type == Node_var_new;
	}
}

// The function may return the record it was given or another one; only the returned pointer is
// read. A null pointer ends in the fatal error of awk_value_to_node, while a record that names
// nothing becomes the null string, so the interpreter always gets a node.
Node *ext_call(Instruction *pc, int nargs)
{
	using ApiFunction = ApiValue *(*)(int num_actual_args, ApiValue *result);
	ApiFunction func = reinterpret_cast<ApiFunction>(reinterpret_cast<void (*)()>(pc->builtin));
	ApiValue result;
	// All zero bytes mean VALUE_UNDEFINED, so a function that returns the record without filling
	// it yields the null string.
	std::memset(&result, 0, sizeof(result));
	// A counter rather than a flag, so that the return of a nested extension call does not close
	// the argument slots for the outer one.
	ext_state.call_depth++;
	ApiValue *answer = (*func)(nargs, &result);
	ext_state.call_depth--;
	Node *r = awk_value_to_node(answer);
	return r != nullptr ? r : dupnode(Nnull_string);
}

/* ------------------------------------------------ registration slots */

static ApiBool api_add_ext_func(ExtId, const char *, const ExtensionFunction *func)
{
	return func != nullptr && make_builtin(func);
}

// This slot has no answer to give, so a null record is ignored silently; the two slots below do
// the same.
static void api_register_input_parser(ExtId, InputParser *parser)
{
	if (parser != nullptr)
		register_input_parser(parser);
}

static void api_register_output_wrapper(ExtId, OutputWrapper *wrapper)
{
	if (wrapper != nullptr)
		register_output_wrapper(wrapper);
}

static void api_register_two_way_processor(ExtId, TwoWayProcessor *processor)
{
	if (processor != nullptr)
		register_two_way_processor(processor);
}

// One registered exit handler in a singly linked list headed by ext_state.list_head. The data
// pointer is passed back untouched and is never freed here.
struct ExitHandler {
	void (*handler)(void *data, int exit_status);
	void *data;
	ExitHandler *next;
};

static void api_awk_atexit(ExtId, void (*handler)(void *data, int exit_status), void *data)
{
	if (handler == nullptr)
		return;
	ExitHandler *p;
	emalloc(p, ExitHandler *, sizeof(ExitHandler), "api_awk_atexit");
	p->handler = handler;
	p->data = data;
	// New entries go in front, so handlers run in the reverse order of registration: A, B, C run
	// as C, B, A.
	p->next = ext_state.list_head;
	ext_state.list_head = p;
}

void run_ext_exit_handlers(int exitval)
{
	/* each entry leaves the list before its handler runs, so a fatal
	 * error inside a handler goes on with the later ones */
	while (ext_state.list_head != nullptr) {
		// The head is read afresh on each turn, so a handler registered by a running handler is
		// run next.
		ExitHandler *p = ext_state.list_head;
		ext_state.list_head = p->next;
		(*p->handler)(p->data, exitval);
		efree(p);
	}
}

// The text pointer is kept without a copy, so the library's string must stay in place until
// print_ext_versions has run.
struct VersionEntry {
	const char *text;
	VersionEntry *next;
};

static void api_register_ext_version(ExtId, const char *version)
{
	if (version == nullptr)
		return;
	VersionEntry *info;
	emalloc(info, VersionEntry *, sizeof(VersionEntry), "register_ext_version");
	info->text = version;
	// Inserted in front, so the version registered last is printed first.
	info->next = ext_state.vi_head;
	ext_state.vi_head = info;
}

void print_ext_versions()
{
	for (VersionEntry *p = ext_state.vi_head; p != nullptr; p = p->next)
		std::printf("%s\n", p->text);
}

/* ----------------------------------------------- messages and ERRNO */

static void api_fatal(ExtId, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(true, _("fatal: "), format, args);
	va_end(args);
}

static void api_warning(ExtId, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(false, _("warning: "), format, args);
	va_end(args);
}

static void api_lintwarn(ExtId, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	// When lintfunc is r_fatal, lint warnings are to end the run, so the message takes the same
	// route as api_fatal.
	if (core_state.lintfunc == r_fatal)
		err(true, _("fatal: "), format, args);
	else
		err(false, _("warning: "), format, args);
	va_end(args);
}

static void api_update_ERRNO_int(ExtId, int errcode)
{
	update_ERRNO_int(errcode);
}

static void api_update_ERRNO_string(ExtId, const char *text)
{
	// A null text leaves ERRNO as it was; clearing it is the job of api_unset_ERRNO.
	if (text != nullptr)
		update_ERRNO_string(text);
}

static void api_unset_ERRNO(ExtId)
{
	unset_ERRNO();
}

/* ---------------------------------------------------------- arguments */

static ApiBool api_get_argument(ExtId, size_t index, ValueType wanted, ApiValue *result)
{
	if (result == nullptr)
		return false;
	// Zeroed before the remaining checks, so a refusal after this point leaves VALUE_UNDEFINED in
	// the record instead of stale contents.
	std::memset(result, 0, sizeof(*result));
	// Arguments exist only while an extension function runs. The upper bound keeps the size_t
	// index within int for the cast below.
	if (ext_state.call_depth == 0 || index > INT32_MAX)
		return false;
	int i = static_cast<int>(index);
	Node *arg = get_argument(i);
	if (arg == nullptr)
		return false;
	bool as_array = false;
	if (arg->type == Node_var_array) {
		if (wanted != VALUE_ARRAY && wanted != VALUE_UNDEFINED)
			return false;
		as_array = true;
	} else if (arg->type == Node_var_new) {
		// Asking for VALUE_UNDEFINED only looks: the argument stays untyped and the zeroed record
		// already says undefined.
		if (wanted == VALUE_UNDEFINED)
			return true;
		// An untyped argument is settled by this request: wanting VALUE_ARRAY makes it an array,
		// and any other type treats it as a scalar.
		as_array = wanted == VALUE_ARRAY;
	}
	return node_to_awk_value(get_actual_argument(i, false, as_array), result, wanted);
}

/* A handle handed in as a new array: made by api_create_array and not yet placed. */
static bool is_fresh_array(const Node *array)
{
	// Placing an array gives it a name, a parent or both, so these two null fields tell a new
	// array from one already in use. This keeps one array from being placed twice.
	return array != nullptr && array->type == Node_var_array && array->vname == nullptr
		&& array->parent_array == nullptr;
}

/* symbol takes over the elements of array, whose cell is recycled. */
static void adopt_array(Node *symbol, Node *array)
{
	// The whole cell is overwritten by the assignment below, so the fields that belong to the
	// symbol's place, not to its contents, are set aside first.
	char *name = symbol->vname;
	Node *parent = symbol->parent_array;
	*symbol = *array;
	symbol->vname = name;
	symbol->parent_array = parent;
	// These two array kinds can hold an inner array in xarray with a name field of its own, which
	// has to follow the new name.
	if ((symbol->array_func == &int_array_func || symbol->array_func == &cint_array_func)
	    && symbol->xarray != nullptr)
		symbol->xarray->vname = name;
	freenode(array);

	// Sub-arrays still name the recycled cell as their parent. The list alternates index and
	// value, so element i has its index at 2 * i and its value at 2 * i + 1.
	size_t count = 0;
	Node **list = assoc_list(symbol, "@unsorted", SORT_ASORTI, &count);
	for (size_t i = 0; i < count; i++) {
		Node *value = list[2 * i + 1];
		if (value->type == Node_var_array && value->parent_array == array)
			value->parent_array = symbol;
		// The list holds a reference to each index, to be dropped here; the values are only
		// borrowed.
		unref(list[2 * i]);
	}
	efree(list);
}

// Only an argument that is still untyped can be given an array; existing scalars and arrays are
// left alone. On success the cell of the handed-in array is recycled, so the library must not use
// that handle again.
static ApiBool api_set_argument(ExtId, size_t index, ArrayHandle array)
{
	Node *given = static_cast<Node *>(array);
	if (ext_state.call_depth == 0 || index > INT32_MAX || !is_fresh_array(given))
		return false;
	int i = static_cast<int>(index);
	Node *arg = get_argument(i);
	if (arg == nullptr || arg->type != Node_var_new)
		return false;
	adopt_array(get_actual_argument(i, false, true), given);
	return true;
}

/* ---------------------------------------------------------- variables */

static ApiBool api_sym_lookup(ExtId, const char *name, ValueType wanted, ApiValue *result)
{
	// Brings the variables that the interpreter caches elsewhere up to date before one of them is
	// read.
	update_global_values();
	if (name == nullptr || *name == '\0' || result == nullptr)
		return false;
	Node *symbol = lookup(name);
	if (symbol == nullptr)
		return false;
	// The mark travels with the node, so a later write through its cookie or array handle is
	// refused although those slots never see the name.
	if (is_off_limits_var(name))
		symbol->flags |= NO_EXT_SET;
	return node_to_awk_value(symbol, result, wanted);
}

// Creates the variable or changes an existing one. An array is accepted only for a new name, and
// an existing variable takes only scalar values.
static ApiBool api_sym_update(ExtId, const char *name, ApiValue *value)
{
	if (name == nullptr || *name == '\0' || value == nullptr || value->type > VALUE_COOKIE)
		return refuse(value);
	Node *symbol = lookup(name);
	if (symbol == nullptr) {
		if (value->type == VALUE_ARRAY) {
			Node *array = static_cast<Node *>(value->array);
			if (!is_fresh_array(array))
				return false;
			symbol = install_symbol(estrdup(name, std::strlen(name)), Node_var_array);
			adopt_array(symbol, array);
			// adopt_array recycled the cell the library knew, so the record is given the symbol as
			// the handle to use from now on.
			value->array = symbol;
			return true;
		}
		Node *val = awk_value_to_node(value);
		if (val == nullptr)
			return false;
		symbol = install_symbol(estrdup(name, std::strlen(name)), Node_var);
		// The new symbol comes with a value of its own, which must be released before it is
		// replaced.
		unref(symbol->var_value);
		symbol->var_value = val;
		return true;
	}
	// The flag covers symbols already marked; the name test catches a protected variable on its
	// first write and marks it for the cookie path.
	if ((symbol->flags & NO_EXT_SET) != 0 || is_off_limits_var(name)) {
		symbol->flags |= NO_EXT_SET;
		return refuse(value);
	}
	if (value->type == VALUE_ARRAY || (symbol->type != Node_var && symbol->type != Node_var_new))
		return refuse(value);
	// An untyped variable given an undefined value stays untyped, so it can still become an array
	// later.
	if (symbol->type == Node_var_new && value->type == VALUE_UNDEFINED)
		return true;
	// The new value is taken before the old one is released. If the record names this same
	// variable by cookie, its value gains a reference first and outlives the unref.
	Node *val = awk_value_to_node(value);
	if (val == nullptr)
		return false;
	if (symbol->type == Node_var)
		unref(symbol->var_value);
	symbol->type = Node_var;
	symbol->var_value = val;
	return true;
}

static ApiBool api_sym_lookup_scalar(ExtId, ScalarCookie cookie, ValueType wanted, ApiValue *result)
{
	Node *var = static_cast<Node *>(cookie);
	if (var == nullptr || var->type != Node_var || result == nullptr)
		return false;
	update_global_values();
	return node_to_awk_value(var, result, wanted);
}

/* A value held only by its variable becomes the new number or text in place. */
static bool reuse_value(Node *old, const ApiValue *value)
{
	// With more than one reference, other holders would see their value change, so the caller has
	// to build a new node instead.
	if (old->refcount != 1 || (value->type != VALUE_NUMBER && value->type != VALUE_STRING))
		return false;
	// The text is freed only when both flags show that the node owns it and that it is current.
	if ((old->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		efree(old->stptr);
	free_wstr(old);
	if (value->type == VALUE_NUMBER) {
		old->numval = value->number;
		old->flags = MALLOC | NUMCUR | NUMBER;
		old->stptr = nullptr;
		old->stlen = 0;
	} else {
		old->numval = 0;
		old->flags = MALLOC | STRING | STRCUR;
		// Marks the text as not produced by a number format.
		old->stfmt = -1;
		old->stptr = adopt_text(value->str, value->len);
		// adopt_text only makes room. For a text of length 3 this writes byte 3 of the 5-byte
		// block.
		old->stptr[value->len] = '\0';
		old->stlen = value->len;
	}
	return true;
}

static ApiBool api_sym_update_scalar(ExtId, ScalarCookie cookie, ApiValue *value)
{
	Node *var = static_cast<Node *>(cookie);
	if (var == nullptr || value == nullptr || var->type != Node_var || (var->flags & NO_EXT_SET) != 0)
		return refuse(value);
	// Saves a node allocation when a library updates the same variable repeatedly. A true answer
	// means a string in the record has already been taken over.
	if (reuse_value(var->var_value, value))
		return true;
	if (value->type == VALUE_ARRAY || value->type > VALUE_COOKIE)
		return false;
	Node *val = awk_value_to_node(value);
	if (val == nullptr)
		return false;
	unref(var->var_value);
	var->var_value = val;
	return true;
}

// The library holds the reference created here and has to give it back with api_release_value.
// Values built from other types are not accepted.
static ApiBool api_create_value(ExtId, ApiValue *value, ValueCookie *result)
{
	if (value == nullptr || result == nullptr || (value->type != VALUE_NUMBER && value->type != VALUE_STRING))
		return false;
	*result = awk_value_to_node(value);
	return true;
}

static ApiBool api_release_value(ExtId, ValueCookie cookie)
{
	if (cookie == nullptr)
		return false;
	unref(static_cast<Node *>(cookie));
	return true;
}

/* ------------------------------------------------------------- arrays */

static bool is_array(const Node *array)
{
	return array != nullptr && array->type == Node_var_array;
}

static bool is_index_type(const ApiValue *index)
{
	return index != nullptr && index->type <= VALUE_COOKIE && index->type != VALUE_ARRAY;
}

/* Releases an element's value: a sub-array goes with all it holds. */
static void release_element(Node *value)
{
	if (value->type == Node_var_array)
		free_subarray(value);
	else
		unref(value);
}

// An index that is not in the array is quietly ignored. The caller keeps its reference to subs and
// releases it afterwards.
void remove_element(Node *array, Node *subs)
{
	if (array == nullptr)
		fatal(_("remove_element: received null array"));
	if (subs == nullptr)
		fatal(_("remove_element: received null subscript"));
	Node *value = in_array(array, subs);
	if (value == nullptr)
		return;
	release_element(value);
	(void) assoc_remove(array, subs);
}

static ApiBool api_get_element_count(ExtId, ArrayHandle handle, size_t *count)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_array(array) || count == nullptr)
		return false;
	*count = array->table_size;
	return true;
}

static ApiBool api_get_array_element(ExtId, ArrayHandle handle, const ApiValue *index, ValueType wanted,
				     ApiValue *result)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_array(array) || result == nullptr || !is_index_type(index))
		return refuse(index);
	Node *subs = awk_value_to_node(index);
	if (subs == nullptr)
		return false;
	bool found = false;
	// assoc_lookup adds a missing element, so membership is tested first to keep a mere read from
	// growing the array.
	if (in_array(array, subs) != nullptr)
		found = node_to_awk_value(*assoc_lookup(array, subs), result, wanted);
	unref(subs);
	return found;
}

static bool is_writable_array(const Node *array)
{
	return is_array(array) && (array->flags & NO_EXT_SET) == 0;
}

// Both records may carry strings, so each early return frees exactly those not yet converted. Once
// subs exists, the index text belongs to it and goes with its unref.
static ApiBool api_set_array_element(ExtId, ArrayHandle handle, const ApiValue *index, const ApiValue *value)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_writable_array(array) || value == nullptr || !is_index_type(index))
		return refuse(value, index);
	// The value is an array here and owns no string, so only the index needs freeing.
	if (value->type == VALUE_ARRAY && !is_fresh_array(static_cast<Node *>(value->array)))
		return refuse(index);
	/* a new array that already holds this one cannot become its element */
	for (const Node *p = array; value->type == VALUE_ARRAY && p != nullptr; p = p->parent_array)
		if (p == value->array)
			return refuse(index);
	Node *subs = awk_value_to_node(index);
	if (subs == nullptr)
		return false;
	Node *elem = awk_value_to_node(value);
	if (elem == nullptr) {
		unref(subs);
		return false;
	}
	// The slot is null for a new index; otherwise it holds the old value, which is released before
	// being overwritten.
	Node **slot = assoc_lookup(array, subs);
	if (*slot != nullptr)
		release_element(*slot);
	*slot = elem;
	// The name and parent tie the sub-array to its place, and from then on is_fresh_array rejects
	// it. The index is forced to text because the name is copied from its string.
	if (elem->type == Node_var_array) {
		subs = force_string(subs);
		elem->parent_array = array;
		elem->vname = estrdup(subs->stptr, subs->stlen);
	}
	unref(subs);
	return true;
}

static ApiBool api_del_array_element(ExtId, ArrayHandle handle, const ApiValue *index)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_writable_array(array) || !is_index_type(index))
		return refuse(index);
	Node *subs = awk_value_to_node(index);
	if (subs == nullptr)
		return false;
	remove_element(array, subs);
	unref(subs);
	return true;
}

// The result has neither name nor parent, which is what is_fresh_array looks for when the array is
// placed.
static ArrayHandle api_create_array(ExtId)
{
	return make_array();
}

static ApiBool api_clear_array(ExtId, ArrayHandle handle)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_writable_array(array))
		return false;
	assoc_clear(array);
	return true;
}

// The library gets a snapshot whose strings and sub-arrays still belong to tesk. Each successful
// call must be matched by api_release_flattened_array, which drops the index references. An empty
// array is refused, so a false answer can simply mean that there are no elements.
static ApiBool api_flatten_array(ExtId, ArrayHandle handle, FlatArray **data)
{
	Node *array = static_cast<Node *>(handle);
	if (!is_array(array) || array->table_size == 0 || data == nullptr)
		return false;
	size_t count = array->table_size;
	// The zeroed block leaves every flags field at 0, so no element is marked for deletion until
	// the library does so.
	ezalloc(*data, FlatArray *, sizeof(FlatArray) + count * sizeof(FlatElement), "api_flatten_array");
	Node **list = assoc_list(array, "@unsorted", SORT_ASORTI);
	FlatArray *flat = *data;
	flat->array = array;
	flat->list = list;
	flat->count = static_cast<uint32_t>(count);
	// i counts elements and j steps through the index and value pairs: with 2 elements, i = 1
	// reads list[2] and list[3].
	for (size_t i = 0, j = 0; i < count; i++, j += 2) {
		list[j] = force_string(list[j]);
		if (!node_to_awk_value(list[j], &flat->elements[i].index, VALUE_UNDEFINED))
			fatal(_("api_flatten_array: could not convert index %d\n"), (int) j);
		if (!node_to_awk_value(list[j + 1], &flat->elements[i].value, VALUE_UNDEFINED))
			fatal(_("api_flatten_array: could not convert value %d\n"), (int) j);
	}
	return true;
}

static ApiBool api_release_flattened_array(ExtId, ArrayHandle handle, FlatArray *data)
{
	Node *array = static_cast<Node *>(handle);
	// The record must belong to this array, and the array must have as many elements as when it
	// was flattened. The sizes are compared once, before the loop, since the deletions below
	// shrink the table.
	if (!is_array(array) || data == nullptr || data->array != array || data->count != array->table_size
	    || data->list == nullptr)
		return false;
	Node **list = static_cast<Node **>(data->list);
	// For a protected array the delete marks are ignored, but the record is still released and the
	// answer is true.
	bool may_delete = (array->flags & NO_EXT_SET) == 0;
	for (size_t i = 0, j = 0; i < data->count; i++, j += 2) {
		// The removal uses list[j] as its subscript, so it must come before that reference is
		// dropped.
		if (may_delete && (data->elements[i].flags & ELEMENT_DELETE) != 0)
			remove_element(array, list[j]);
		unref(list[j]);
	}
	efree(list);
	efree(data);
	return true;
}

/* ----------------------------------------------------------- the table */

/* The slots sit where separately built libraries look for them. */
static_assert(offsetof(ExtensionApi, api_add_ext_func) == 8 * sizeof(int32_t));
// Two version numbers and six option flags make the 8 integers, followed by 28 function pointers.
// Adding or removing a slot breaks this check on purpose.
static_assert(sizeof(ExtensionApi) == 8 * sizeof(int32_t) + 28 * sizeof(void (*)()));
static_assert(offsetof(ApiValue, str) == 8 && offsetof(ApiValue, number) == 8);
static_assert(offsetof(FlatElement, index) == 2 * sizeof(void *));
/* The I/O records: the hooks are four words, the buffers' fields fixed in place. */
static_assert(sizeof(InputParser) == 4 * sizeof(void *) && sizeof(OutputWrapper) == 4 * sizeof(void *)
	      && sizeof(TwoWayProcessor) == 4 * sizeof(void *));
static_assert(offsetof(InputBufferPublic, opaque) == 2 * sizeof(void *)
	      && offsetof(InputBufferPublic, file_status) == 6 * sizeof(void *));
// The bool takes up a whole word through alignment, which puts opaque at word 4 after three
// pointers.
static_assert(offsetof(OutputBuffer, opaque) == 4 * sizeof(void *) && sizeof(OutputBuffer) == 9 * sizeof(void *));

// The initialisers are matched by position, so their order must follow the fields of ExtensionApi.
// Slots with the same signature could be swapped without an error from the compiler.
ExtensionApi api_impl = {
	TESK_API_MAJOR_VERSION,
	TESK_API_MINOR_VERSION,
	{ 0, 0, 0, 0, 0, 0 },

	api_add_ext_func,
	api_register_input_parser,
	api_register_output_wrapper,
	api_register_two_way_processor,
	api_awk_atexit,
	api_register_ext_version,

	api_fatal,
	api_warning,
	api_lintwarn,
	api_update_ERRNO_int,
	api_update_ERRNO_string,
	api_unset_ERRNO,

	api_get_argument,
	api_set_argument,

	api_sym_lookup,
	api_sym_update,
	api_sym_lookup_scalar,
	api_sym_update_scalar,
	api_create_value,
	api_release_value,

	api_get_element_count,
	api_get_array_element,
	api_set_array_element,
	api_del_array_element,
	api_create_array,
	api_clear_array,
	api_flatten_array,
	api_release_flattened_array,
};

/* The end of the run (final_exit): the exit handlers, then the old-style unload functions. */
static void end_extensions(int status)
{
	run_ext_exit_handlers(status);
	close_extensions();
}

void init_ext_api()
{
	// Both hooks are set here, so without this call neither exit handlers nor version strings are
	// reached through them.
	exit_hook = end_extensions;
	version_hook = print_ext_versions;
	api_impl.option_flags[EXT_LINT] = do_lint() ? 1 : 0;
	api_impl.option_flags[EXT_TRADITIONAL] = do_traditional() ? 1 : 0;
	api_impl.option_flags[EXT_PROFILE] = do_profile() ? 1 : 0;
	api_impl.option_flags[EXT_SANDBOX] = do_sandbox() ? 1 : 0;
	api_impl.option_flags[EXT_DEBUG] = do_debug() ? 1 : 0;
	api_impl.option_flags[EXT_BIGNUM] = do_bignum() ? 1 : 0;
}

// Lint is the only option refreshed after start-up; the other flags keep the values init_ext_api
// gave them.
void update_ext_api()
{
	api_impl.option_flags[EXT_LINT] = do_lint() ? 1 : 0;
}
