/*
 * internal_error.cpp: linked into every fuzz target in front of r_fatal
 * (the link wraps it): an internal error is a fault of tesk, so it
 * aborts where the fuzzer sees it; every other fatal error is passed on
 * as r_fatal gives it.
 */
#include "core/awk.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" [[noreturn]] void __wrap__Z7r_fatalPKcz(const char *format, ...)
{
	static const char internal[] = "internal error line";
	va_list args;
	va_start(args, format);
	if (std::strncmp(format, internal, sizeof(internal) - 1) == 0) {
		int line = va_arg(args, int);
		const char *file = va_arg(args, const char *);
		char text[512];
		int n = std::snprintf(text, sizeof(text), "fuzz: internal error line %d, file: %s\n", line, file);
		(void) !write(STDERR_FILENO, text, (size_t) n);
		std::abort();
	}
	err(true, _("fatal: "), format, args);
	va_end(args);
	std::abort();
}
