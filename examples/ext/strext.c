/*
 * strext.c: an example extension library, built against the installed
 * header teskapi.h alone. It adds two functions to the AWK program:
 *   repeat(text, count)  the text repeated count times (a string)
 *   words(text, array)   empties the array, stores the words of the text
 *                        (separated by blanks, tabs and newlines) in
 *                        array[1] .. array[n] and answers n (a number)
 * Load it with "tesk -l strext" or "@load \"strext\""; tesk finds
 * strext.so along AWKLIBPATH.
 */
#include <teskapi.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const ExtensionApi *api;
static ExtId ext_id;

/* Room for a string of len bytes. A string handed to tesk must come from
 * malloc; tesk takes it over. One byte more keeps malloc(0) away. */
static char *new_text(size_t len)
{
	char *text = malloc(len + 1);
	if (text == NULL)
		api->api_fatal(ext_id, "strext: out of memory");
	return text;
}

static ApiValue *make_string(char *text, size_t len, ApiValue *result)
{
	result->type = VALUE_STRING;
	result->str = text;
	result->len = (uint32_t) len;
	return result;
}

static ApiValue *make_number(double number, ApiValue *result)
{
	result->type = VALUE_NUMBER;
	result->number = number;
	return result;
}

/* repeat(text, count): a count below 1 gives the empty string. */
static ApiValue *do_repeat(int nargs, ApiValue *result)
{
	ApiValue text, count;
	if (!api->api_get_argument(ext_id, 0, VALUE_STRING, &text)
	    || !api->api_get_argument(ext_id, 1, VALUE_NUMBER, &count))
		api->api_fatal(ext_id, "repeat: needs a text and a count");

	size_t times = 0;
	if (text.len != 0 && count.number >= 1) {
		if (count.number > (double) (UINT32_MAX / text.len))
			api->api_fatal(ext_id, "repeat: the result would be too long");
		times = (size_t) count.number;
	}
	/* text.str stays tesk's: it is copied, never kept or freed here */
	char *out = new_text(times * text.len);
	for (size_t i = 0; i < times; i++)
		memcpy(out + i * text.len, text.str, text.len);
	return make_string(out, times * text.len, result);
}

static int is_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\n';
}

/* words(text, array): an untyped variable passed as the array becomes one. */
static ApiValue *do_words(int nargs, ApiValue *result)
{
	ApiValue text, array;
	if (!api->api_get_argument(ext_id, 0, VALUE_STRING, &text)
	    || !api->api_get_argument(ext_id, 1, VALUE_ARRAY, &array))
		api->api_fatal(ext_id, "words: needs a text and an array");
	api->api_clear_array(ext_id, array.array);

	size_t count = 0;
	const char *p = text.str, *end = text.str + text.len;
	for (;;) {
		while (p < end && is_blank(*p))
			p++;
		if (p == end)
			break;
		const char *start = p;
		while (p < end && !is_blank(*p))
			p++;
		size_t len = (size_t) (p - start);
		char *copy = new_text(len);
		memcpy(copy, start, len);
		ApiValue index, word;
		make_number((double) ++count, &index);
		make_string(copy, len, &word);
		api->api_set_array_element(ext_id, array.array, &index, &word);
	}
	return make_number((double) count, result);
}

/* The most arguments each function can fetch; a call may pass fewer or more. */
static const ExtensionFunction functions[] = {
	{"repeat", do_repeat, 2},
	{"words", do_words, 2},
};

int dl_load(const ExtensionApi *api_table, ExtId id)
{
	api = api_table;
	ext_id = id;
	if (api->major_version != TESK_API_MAJOR_VERSION) {
		api->api_warning(id, "strext: built for version %d of the extension table, tesk has %d",
				 TESK_API_MAJOR_VERSION, api->major_version);
		return 0;
	}
	int ok = 1;
	for (size_t i = 0; i < sizeof(functions) / sizeof(functions[0]); i++) {
		if (!api->api_add_ext_func(id, "", &functions[i])) {
			api->api_warning(id, "strext: function `%s' not added", functions[i].name);
			ok = 0;
		}
	}
	api->api_register_ext_version(id, "strext 1.0");
	return ok;
}
