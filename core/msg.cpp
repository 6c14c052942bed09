/*
 * msg.cpp: the diagnostics of tesk (msg, warning, error, r_fatal and the
 * lint pointer lintfunc), all written in one form by err; the end of a
 * run (tesk_exit, with its jump back into the debugger, and final_exit);
 * the handler of the fatal signals; and the checked allocators behind
 * emalloc, erealloc, ezalloc and estrdup.
 */
#include "core/awk.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

enum { EXIT_FATAL = 2 };

int64_t (*input_fnr_hook)();
void (*fatal_return_hook)(int status);
void (*exit_hook)(int status);

/* The interpreter's own source position of the latest message; never shown. */
static const char *srcfile;
static int srcline;

void set_loc(const char *file, int line)
{
	srcfile = file;
	srcline = line;
}

/* The common writer: program, AWK source and input positions, kind, text. */
void err(bool is_fatal, const char *prefix, const char *format, va_list argp)
{
	std::fflush(core_state.output_fp);
	std::fprintf(stderr, "%s: ", core_state.myname);
	if (core_state.sourceline > 0) {
		if (core_state.source != nullptr)
			std::fprintf(stderr, "%s:", core_state.source);
		else
			std::fputs(_("cmd. line:"), stderr);
		std::fprintf(stderr, "%d: ", core_state.sourceline);
	}
	int64_t fnr = input_fnr_hook != nullptr ? input_fnr_hook() : 0;
	if (fnr > 0) {
		std::fputc('(', stderr);
		Node *file = FILENAME_node != nullptr ? FILENAME_node->var_value : nullptr;
		if (file != nullptr && file->stptr != nullptr)
			std::fprintf(stderr, "FILENAME=%.*s ", (int) file->stlen, file->stptr);
		std::fprintf(stderr, "FNR=%ld) ", (long) fnr);
	}
	std::fprintf(stderr, "%s", prefix);
	std::vfprintf(stderr, format, argp);
	std::fputc('\n', stderr);
	std::fflush(stderr);
	if (is_fatal)
		tesk_exit(EXIT_FATAL);
}

void msg(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(false, "", format, args);
	va_end(args);
}

void warning(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(false, _("warning: "), format, args);
	va_end(args);
}

void error(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(false, _("error: "), format, args);
	va_end(args);
}

void r_fatal(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(true, _("fatal: "), format, args);
	va_end(args);
	std::abort();	/* err does not return for a fatal message */
}

void tesk_exit(int status)
{
	if (fatal_return_hook != nullptr)
		fatal_return_hook(status);
	final_exit(status);
}

void final_exit(int status)
{
	if (exit_hook != nullptr)
		exit_hook(status);
	std::exit(status);
}

void catchsig(int sig)
{
	if (sig == SIGFPE) {
		fatal(_("floating point exception"));
	} else if (sig == SIGSEGV || sig == SIGBUS) {
		msg(_("fatal error: internal error"));
		std::abort();
	}
	cant_happen();
}

/* ------------------------------------------------------ checked allocation */

[[noreturn]] static void no_memory(size_t count, const char *where, const char *var, const char *file, int line)
{
	set_loc(file, line);
	r_fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), where, var, (long) count, std::strerror(errno));
}

void *emalloc_real(size_t count, const char *where, const char *var, const char *file, int line)
{
	void *ret = std::malloc(count > 0 ? count : 1);
	if (ret == nullptr)
		no_memory(count, where, var, file, line);
	return ret;
}

void *erealloc_real(void *ptr, size_t count, const char *where, const char *var, const char *file, int line)
{
	void *ret = std::realloc(ptr, count > 0 ? count : 1);
	if (ret == nullptr)
		no_memory(count, where, var, file, line);
	return ret;
}

void *ezalloc_real(size_t count, const char *where, const char *var, const char *file, int line)
{
	void *ret = std::calloc(count > 0 ? count : 1, 1);
	if (ret == nullptr)
		no_memory(count, where, var, file, line);
	return ret;
}

char *estrdup(const char *str, size_t len)
{
	char *s = static_cast<char *>(emalloc_real(len + 1, "estrdup", "s", __FILE__, __LINE__));
	std::memcpy(s, str, len);
	s[len] = '\0';
	return s;
}
