/*
 * testext.cpp: a new-style extension library for the end-to-end tests.
 * Its functions show how values, variables and arrays cross the table;
 * dl_load also records the answers of refused registrations in AWK
 * variables, registers a version string, an exit handler and the input
 * parser "upper", which reads files named *.up as upper-cased lines.
 */
#include "extension/teskapi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static const ExtensionApi *api;
static ExtId ext_id;

/* ------------------------------------------------------------ helpers */

/* Strings handed to tesk come from malloc and become tesk's; these hold
 * exactly their bytes, without a terminator. */
static ApiValue *make_text(const std::string &text, ApiValue *result)
{
	result->type = VALUE_STRING;
	result->str = static_cast<char *>(std::malloc(text.size()));
	std::memcpy(result->str, text.data(), text.size());
	result->len = static_cast<uint32_t>(text.size());
	return result;
}

static ApiValue *make_num(double d, ApiValue *result)
{
	result->type = VALUE_NUMBER;
	result->number = d;
	return result;
}

static ApiValue copy_value(const ApiValue &v)
{
	ApiValue copy = v;
	if (v.type == VALUE_STRING)
		make_text(std::string(v.str, v.len), &copy);
	return copy;
}

static std::string number_text(double d)
{
	char buf[64];
	std::snprintf(buf, sizeof(buf), "%g", d);
	return buf;
}

/* A value as "number N", "string S", "array N", "scalar", "undefined". */
static std::string describe(const ApiValue &v)
{
	switch (v.type) {
	case VALUE_NUMBER:
		return "number " + number_text(v.number);
	case VALUE_STRING:
		return "string " + std::string(v.str, v.len);
	case VALUE_ARRAY: {
		size_t n = 0;
		api->api_get_element_count(ext_id, v.array, &n);
		return "array " + std::to_string(n);
	}
	case VALUE_SCALAR:
		return "scalar";
	default:
		return "undefined";
	}
}

static bool arg(size_t i, ValueType wanted, ApiValue *v)
{
	return api->api_get_argument(ext_id, i, wanted, v) != 0;
}

static ApiValue text_index(const std::string &text)
{
	ApiValue v;
	make_text(text, &v);
	return v;
}

/* ----------------------------------------------------- the functions */

/* ext_show(x): what arrived, fetched as whatever it is. */
static ApiValue *do_show(int nargs, ApiValue *result)
{
	ApiValue v;
	if (!arg(0, VALUE_UNDEFINED, &v))
		return make_text("undefined", result);
	return make_text(describe(v), result);
}

/* ext_args(a, b): one letter per actual argument: s when it could be fetched. */
static ApiValue *do_args(int nargs, ApiValue *result)
{
	std::string s = std::to_string(nargs) + ":";
	for (int i = 0; i < nargs; i++) {
		ApiValue v;
		s += arg(i, VALUE_STRING, &v) ? 's' : '-';
	}
	return make_text(s, result);
}

/* ext_var(name [, wanted]): the variable as the wanted type (default: as it is). */
static ApiValue *do_var(int nargs, ApiValue *result)
{
	ApiValue name, want, v = {};
	if (!arg(0, VALUE_STRING, &name))
		return make_text("no name", result);
	ValueType wanted = VALUE_UNDEFINED;
	if (nargs > 1 && arg(1, VALUE_NUMBER, &want))
		wanted = static_cast<ValueType>(want.number);
	if (!api->api_sym_lookup(ext_id, name.str, wanted, &v))
		return make_text("refused " + describe(v), result);
	return make_text(describe(v), result);
}

/* ext_setvar(name, value): 1 when the variable took the value. */
static ApiValue *do_setvar(int nargs, ApiValue *result)
{
	ApiValue name, v;
	if (!arg(0, VALUE_STRING, &name) || !arg(1, VALUE_UNDEFINED, &v))
		return make_num(-1, result);
	ApiValue copy = copy_value(v);
	return make_num(api->api_sym_update(ext_id, name.str, &copy), result);
}

/* ext_setscalar(name, value): through the variable's cookie. */
static ApiValue *do_setscalar(int nargs, ApiValue *result)
{
	ApiValue name, v, cookie;
	if (!arg(0, VALUE_STRING, &name) || !arg(1, VALUE_UNDEFINED, &v))
		return make_num(-1, result);
	if (!api->api_sym_lookup(ext_id, name.str, VALUE_SCALAR, &cookie))
		return make_num(-2, result);
	ApiValue copy = copy_value(v);
	return make_num(api->api_sym_update_scalar(ext_id, cookie.scalar, &copy), result);
}

/* ext_aget(array, index): the element, or "absent". */
static ApiValue *do_aget(int nargs, ApiValue *result)
{
	ApiValue a, i, v;
	if (!arg(0, VALUE_ARRAY, &a) || !arg(1, VALUE_STRING, &i))
		return make_text("bad arguments", result);
	ApiValue index = text_index(std::string(i.str, i.len));
	if (!api->api_get_array_element(ext_id, a.array, &index, VALUE_UNDEFINED, &v))
		return make_text("absent", result);
	return make_text(describe(v), result);
}

/* ext_aset(array, index, value) and ext_adel(array, index): 1 when done. */
static ApiValue *do_aset(int nargs, ApiValue *result)
{
	ApiValue a, i, v;
	if (!arg(0, VALUE_ARRAY, &a) || !arg(1, VALUE_STRING, &i) || !arg(2, VALUE_UNDEFINED, &v))
		return make_num(-1, result);
	ApiValue index = text_index(std::string(i.str, i.len));
	ApiValue copy = copy_value(v);
	return make_num(api->api_set_array_element(ext_id, a.array, &index, &copy), result);
}

static ApiValue *do_adel(int nargs, ApiValue *result)
{
	ApiValue a, i;
	if (!arg(0, VALUE_ARRAY, &a) || !arg(1, VALUE_STRING, &i))
		return make_num(-1, result);
	ApiValue index = text_index(std::string(i.str, i.len));
	return make_num(api->api_del_array_element(ext_id, a.array, &index), result);
}

/* A new array holding in = "side". */
static ArrayHandle filled_array()
{
	ArrayHandle sub = api->api_create_array(ext_id);
	ApiValue index = text_index("in"), value = text_index("side");
	api->api_set_array_element(ext_id, sub, &index, &value);
	return sub;
}

/* ext_subarray(array, index): array[index] becomes a new array holding in = "side". */
static ApiValue *do_subarray(int nargs, ApiValue *result)
{
	ApiValue a, i;
	if (!arg(0, VALUE_ARRAY, &a) || !arg(1, VALUE_STRING, &i))
		return make_num(-1, result);
	ApiValue index = text_index(std::string(i.str, i.len));
	ApiValue value;
	value.type = VALUE_ARRAY;
	value.array = filled_array();
	return make_num(api->api_set_array_element(ext_id, a.array, &index, &value), result);
}

/* ext_newarray(name [, array]): a global array made from a new array, or from the given one. */
static ApiValue *do_newarray(int nargs, ApiValue *result)
{
	ApiValue name, given;
	if (!arg(0, VALUE_STRING, &name))
		return make_num(-1, result);
	ApiValue value;
	value.type = VALUE_ARRAY;
	value.array = nargs > 1 && arg(1, VALUE_ARRAY, &given) ? given.array : filled_array();
	return make_num(api->api_sym_update(ext_id, name.str, &value), result);
}

/* ext_fill(x): x fetched as an array gets k = "v". */
static ApiValue *do_fill(int nargs, ApiValue *result)
{
	ApiValue a;
	if (!arg(0, VALUE_ARRAY, &a))
		return make_num(0, result);
	ApiValue index = text_index("k"), value = text_index("v");
	return make_num(api->api_set_array_element(ext_id, a.array, &index, &value), result);
}

/* ext_setarg(x): an untyped x becomes a new array holding in = "side". */
static ApiValue *do_setarg(int nargs, ApiValue *result)
{
	ArrayHandle sub = filled_array();
	return make_num(api->api_set_argument(ext_id, 0, sub), result);
}

/*
 * ext_flatten(array [, grow]): the elements as sorted "index=value" words;
 * elements whose value is "del" are deleted on release. With grow, an
 * element added before the release makes it refuse ("refused" is added)
 * until the element is deleted again.
 */
static ApiValue *do_flatten(int nargs, ApiValue *result)
{
	ApiValue a, grow;
	if (!arg(0, VALUE_ARRAY, &a))
		return make_text("bad arguments", result);
	FlatArray *flat;
	if (!api->api_flatten_array(ext_id, a.array, &flat))
		return make_text("not flattened", result);
	std::vector<std::string> words;
	for (uint32_t i = 0; i < flat->count; i++) {
		FlatElement &e = flat->elements[i];
		std::string value = e.value.type == VALUE_STRING ? std::string(e.value.str, e.value.len)
							       : describe(e.value);
		std::string index = e.index.type == VALUE_STRING ? std::string(e.index.str, e.index.len)
							       : describe(e.index);
		words.push_back(index + "=" + value);
		if (value == "del")
			e.flags |= ELEMENT_DELETE;
	}
	std::sort(words.begin(), words.end());
	std::string s;
	for (const std::string &w : words)
		s += (s.empty() ? "" : " ") + w;
	bool released = false;
	if (nargs > 1 && arg(1, VALUE_NUMBER, &grow) && grow.number != 0) {
		ApiValue index = text_index("added"), value = text_index("x");
		api->api_set_array_element(ext_id, a.array, &index, &value);
		released = api->api_release_flattened_array(ext_id, a.array, flat) != 0;
		if (!released)
			s += " refused";
		index = text_index("added");
		api->api_del_array_element(ext_id, a.array, &index);
	}
	if (!released && !api->api_release_flattened_array(ext_id, a.array, flat))
		s += " not released";
	return make_text(s, result);
}

/* ext_clear(array): 1 when emptied. */
static ApiValue *do_clear(int nargs, ApiValue *result)
{
	ApiValue a;
	if (!arg(0, VALUE_ARRAY, &a))
		return make_num(-1, result);
	return make_num(api->api_clear_array(ext_id, a.array), result);
}

/* ext_cookie(x): x kept as a value cookie, handed back and released. */
static ApiValue *do_cookie(int nargs, ApiValue *result)
{
	ApiValue v;
	if (!arg(0, VALUE_UNDEFINED, &v) || (v.type != VALUE_NUMBER && v.type != VALUE_STRING))
		return make_num(-1, result);
	ApiValue copy = copy_value(v);
	ValueCookie cookie;
	if (!api->api_create_value(ext_id, &copy, &cookie))
		return make_num(-2, result);
	ApiValue kept;
	kept.type = VALUE_COOKIE;
	kept.cookie = cookie;
	api->api_sym_update(ext_id, "COOKIE_VAR", &kept);
	api->api_release_value(ext_id, cookie);
	return make_num(1, result);
}

/* ext_errno(n): ERRNO from an error number. */
static ApiValue *do_errno(int nargs, ApiValue *result)
{
	ApiValue n;
	if (arg(0, VALUE_NUMBER, &n))
		api->api_update_ERRNO_int(ext_id, static_cast<int>(n.number));
	return make_num(0, result);
}

/* ext_opts(): the six run-mode words. */
static ApiValue *do_opts(int nargs, ApiValue *result)
{
	std::string s;
	for (int i = 0; i < EXT_NUM_OPTIONS; i++)
		s += std::to_string(api->option_flags[i]);
	return make_text(s, result);
}

/* ext_lint(text): a lint warning. */
static ApiValue *do_lint(int nargs, ApiValue *result)
{
	ApiValue v;
	if (arg(0, VALUE_STRING, &v))
		api->api_lintwarn(ext_id, "ext_lint: %s", v.str);
	return make_num(0, result);
}

/* ext_null(): a function that answers no result at all. */
static ApiValue *do_null(int nargs, ApiValue *result)
{
	return nullptr;
}

/* ------------------------------------------------------- input parser */

struct UpperInput {
	std::string data;
	size_t pos;
};

static bool upper_can_take(const InputBufferPublic *iobuf)
{
	size_t len = std::strlen(iobuf->name);
	return iobuf->fd != -1 && len > 3 && std::strcmp(iobuf->name + len - 3, ".up") == 0;
}

static int upper_get_record(char **out, InputBufferPublic *iobuf, int *errcode, char **rt_start, size_t *rt_len)
{
	UpperInput *in = static_cast<UpperInput *>(iobuf->opaque);
	if (in->pos >= in->data.size())
		return -1;
	size_t start = in->pos;
	size_t end = in->data.find('\n', start);
	if (end == std::string::npos)
		end = in->data.size();
	for (size_t i = start; i < end; i++)
		in->data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(in->data[i])));
	*out = &in->data[start];
	*rt_start = &in->data[end];
	*rt_len = end < in->data.size() ? 1 : 0;
	in->pos = end + 1;
	return static_cast<int>(end - start);
}

static void upper_close(InputBufferPublic *iobuf)
{
	delete static_cast<UpperInput *>(iobuf->opaque);
	iobuf->opaque = nullptr;
}

static bool upper_take_control(InputBufferPublic *iobuf)
{
	UpperInput *in = new UpperInput{ std::string(), 0 };
	char buf[4096];
	ssize_t n;
	while ((n = read(iobuf->fd, buf, sizeof(buf))) > 0)
		in->data.append(buf, static_cast<size_t>(n));
	iobuf->opaque = in;
	iobuf->get_record = upper_get_record;
	iobuf->close_func = upper_close;
	return true;
}

static InputParser upper_parser = { "upper", upper_can_take, upper_take_control, nullptr };

/* ------------------------------------------------------------ dl_load */

static void at_exit(void *data, int exit_status)
{
	std::printf("%s exit %d\n", static_cast<const char *>(data), exit_status);
}

static const ExtensionFunction functions[] = {
	{ "ext_show", do_show, 1 },
	{ "ext_args", do_args, 2 },
	{ "ext_var", do_var, 2 },
	{ "ext_setvar", do_setvar, 2 },
	{ "ext_setscalar", do_setscalar, 2 },
	{ "ext_aget", do_aget, 2 },
	{ "ext_aset", do_aset, 3 },
	{ "ext_adel", do_adel, 2 },
	{ "ext_subarray", do_subarray, 2 },
	{ "ext_newarray", do_newarray, 2 },
	{ "ext_fill", do_fill, 1 },
	{ "ext_setarg", do_setarg, 1 },
	{ "ext_flatten", do_flatten, 2 },
	{ "ext_clear", do_clear, 1 },
	{ "ext_cookie", do_cookie, 1 },
	{ "ext_errno", do_errno, 1 },
	{ "ext_opts", do_opts, 0 },
	{ "ext_lint", do_lint, 1 },
	{ "ext_null", do_null, 0 },
};

/* An AWK variable that shows what a registration answered. */
static void record(const char *name, ApiBool answer)
{
	ApiValue v;
	make_num(answer, &v);
	api->api_sym_update(ext_id, name, &v);
}

int dl_load(const ExtensionApi *table, ExtId id)
{
	api = table;
	ext_id = id;
	for (const ExtensionFunction &f : functions)
		api->api_add_ext_func(id, "", &f);
	record("TESTEXT_AGAIN", api->api_add_ext_func(id, "", &functions[0]));
	ExtensionFunction digit = { "1abc", do_show, 0 }, dash = { "my-func", do_show, 0 };
	record("TESTEXT_BADNAMES", api->api_add_ext_func(id, "", &digit) + api->api_add_ext_func(id, "", &dash));
	api->api_register_input_parser(id, &upper_parser);
	api->api_register_ext_version(id, "testext 1.0");
	api->api_awk_atexit(id, at_exit, const_cast<char *>("testext"));
	return 1;
}
