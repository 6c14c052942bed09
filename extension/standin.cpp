/*
 * standin.cpp: stand-ins for the extension loader, which is not built
 * yet: loading refuses every library with the loader's own message, and
 * extension() is not available. The loader's author deletes these.
 */
#include "extension/ext.h"

void load_ext(const char *lib_name)
{
	if (do_sandbox())
		fatal(_("extensions are not allowed in sandbox mode"));
	if (do_traditional() || do_posix())
		fatal(_("-l / @load are tesk extensions"));
	if (lib_name == nullptr)
		fatal(_("load_ext: received NULL lib_name"));
	fatal(_("load_ext: cannot open library `%s' (%s)\n"), lib_name, "extension loading is not available");
}

void init_ext_api()
{
}

/* No library can be loaded, so there is nothing to list, run or unload. */
void print_ext_versions()
{
}

void run_ext_exit_handlers(int)
{
}

void close_extensions()
{
}

Node *do_ext(int)
{
	fatal(_("%s: not available"), "extension");
}

void update_ext_api()
{
}

Node *ext_call(Instruction *, int)
{
	fatal(_("%s: not available"), "extension functions");
}
