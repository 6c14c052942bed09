/*
 * second.cpp: a second new-style library for the end-to-end tests: one
 * function, a version string and an exit handler, so that the order of
 * two libraries' handlers and versions shows.
 */
#include "extension/teskapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static ApiValue *do_hello(int nargs, ApiValue *result)
{
	result->type = VALUE_STRING;
	result->str = strdup("hello from second");
	result->len = static_cast<uint32_t>(std::strlen(result->str));
	return result;
}

static void at_exit(void *data, int exit_status)
{
	std::printf("%s exit %d\n", static_cast<const char *>(data), exit_status);
}

static const ExtensionFunction hello = { "second_hello", do_hello, 0 };

int dl_load(const ExtensionApi *api, ExtId id)
{
	api->api_add_ext_func(id, "", &hello);
	api->api_register_ext_version(id, "second 2.0");
	api->api_awk_atexit(id, at_exit, const_cast<char *>("second"));
	return 1;
}
