/*
 * output.cpp: the built-ins fflush and system, and stdfile, which tells
 * the names of the standard output streams. The redirection table they
 * flush through is in io/redirect.cpp; print is in print.cpp.
 */
#include "builtin/builtin.h"

#include "array/array.h"
#include "interp/interp.h"
#include "io/io.h"

#include <cstdlib>
#include <cstring>

FILE *stdfile(const char *name, size_t len)
{
	if (len != 11)
		return nullptr;
	if (std::memcmp(name, "/dev/stdout", 11) == 0)
		return stdout;
	if (std::memcmp(name, "/dev/stderr", 11) == 0)
		return stderr;
	return nullptr;
}

/* Flushes the named redirection or standard stream; -1 when there is none. */
static int flush_named(Node *name)
{
	Redirection *rp = getredirect(name->stptr, name->stlen);
	if (rp != nullptr) {
		if ((rp->flags & (RED_WRITE | RED_APPEND)) == 0) {
			if ((rp->flags & RED_PIPE) != 0)
				warning(_("fflush: cannot flush: pipe `%s' opened for reading, not writing"), rp->name);
			else
				warning(_("fflush: cannot flush: file `%s' opened for reading, not writing"), rp->name);
			return -1;
		}
		OutputBuffer &out = rp->output;
		return out.fp != nullptr ? (*out.flush_func)(out.fp, out.opaque) : -1;
	}
	FILE *fp = stdfile(name->stptr, name->stlen);
	if (fp != nullptr)
		return std::fflush(fp);
	char *text = estrdup(name->stptr, name->stlen);
	warning(_("fflush: `%s' is not an open file, pipe or co-process"), text);
	efree(text);
	return -1;
}

Node *do_fflush(int nargs)
{
	if (nargs == 0)
		return make_number(flush_io());
	Node *name = POP_STRING();
	int status = name->stlen == 0 ? flush_io() : flush_named(name);
	DEREF(name);
	return make_number(status);
}

Node *do_system(int)
{
	if (do_sandbox())
		fatal(_("'system' function not allowed in sandbox mode"));
	(void) flush_io();
	Node *cmd = POP_SCALAR();
	if (do_lint() && (cmd->flags & (STRING | STRCUR)) == 0)
		lintwarn(_("system: received non-string argument"));
	cmd = force_string(cmd);
	int ret = 0;
	if (cmd->stlen != 0) {
		/* The text may lie inside the record: end it for the call only. */
		char save = cmd->stptr[cmd->stlen];
		cmd->stptr[cmd->stlen] = '\0';
		os_restore_mode(fileno(stdin));
		int status = std::system(cmd->stptr);
		ret = status == -1 ? -1 : (status >> 8) & 0xFF;
		if ((run_state.BINMODE & 1) != 0)
			os_setbinmode(fileno(stdin), 1);
		cmd->stptr[cmd->stlen] = save;
	}
	DEREF(cmd);
	return make_number(ret);
}
