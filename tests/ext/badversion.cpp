/*
 * badversion.cpp: a library built for another version of the table: it
 * registers one function, then finds the version wrong and reports that
 * it could not set itself up.
 */
#include "extension/teskapi.h"

static ApiValue *do_bad(int nargs, ApiValue *result)
{
	result->type = VALUE_NUMBER;
	result->number = 7;
	return result;
}

static const ExtensionFunction bad = { "bad_fn", do_bad, 0 };

int dl_load(const ExtensionApi *api, ExtId id)
{
	api->api_add_ext_func(id, "", &bad);
	if (api->major_version != 2) {
		api->api_warning(id, "badversion: version mismatch: needs 2.0, tesk has %d.%d",
				 api->major_version, api->minor_version);
		return 0;
	}
	return 1;
}
