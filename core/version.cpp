/*
 * version.cpp: the texts tesk prints about itself: the version string,
 * the usage text of -h and of usage errors, the legal notice of -C and
 * --version, and the nostalgia line. Each printer ends the process.
 */
#include "core/awk.h"

#include <cerrno>
#include <cstring>

// Prints the program's own texts and exits. usage writes to the stream its caller picks and passes
// on the caller's status, while version and copyleft share print_notice and write to stdout. These
// three finish through finish_listing, which turns a failed write into a failure status. nostalgia
// stands apart: it writes to stderr and aborts.
const char version_string[] = "TAV Awk 4.1.0";
// Stays null unless other code sets it; version calls it between the version line and the notice,
// so its output lands there.
void (*version_hook)();

/* The extension table's version, shown by --version. */
enum { API_MAJOR = 1, API_MINOR = 0 };

/* Ends after a listing: status 1 (with a warning for stdout) when the stream failed. */
[[noreturn]] static void finish_listing(FILE *fp, int status)
{
	// Buffered text may fail only when it is really written, for instance on a full disk, so the
	// flush must come before ferror.
	std::fflush(fp);
	if (std::ferror(fp)) {
		if (fp == stdout)
			warning(_("error writing standard output (%s)"), std::strerror(errno));
		// A failed stream overrides the requested status: usage(0, stdout) then exits with 1. For
		// a stream other than stdout this happens without a message.
		std::exit(EXIT_FAILURE);
	}
	std::exit(status);
}

void usage(int status, FILE *fp)
{
	// N_ only marks the strings for translation, since a static initializer cannot hold translated
	// text; the loop below translates each entry with _ as it prints it.
	static const char *const gnu_opts[] = {
		N_("\t-b\t\t\t--characters-as-bytes\n"),
		N_("\t-c\t\t\t--traditional\n"),
		N_("\t-C\t\t\t--copyright\n"),
		N_("\t-d[file]\t\t--dump-variables[=file]\n"),
		N_("\t-D[file]\t\t--debug[=file]\n"),
		N_("\t-e 'program-text'\t--source='program-text'\n"),
		N_("\t-E file\t\t\t--exec=file\n"),
		N_("\t-g\t\t\t--gen-pot\n"),
		N_("\t-h\t\t\t--help\n"),
		N_("\t-i includefile\t\t--include=includefile\n"),
		N_("\t-l library\t\t--load=library\n"),
		N_("\t-L [fatal]\t\t--lint[=fatal]\n"),
		N_("\t-n\t\t\t--non-decimal-data\n"),
		N_("\t-M\t\t\t--bignum\n"),
		N_("\t-N\t\t\t--use-lc-numeric\n"),
		N_("\t-o[file]\t\t--pretty-print[=file]\n"),
		N_("\t-O\t\t\t--optimize\n"),
		N_("\t-p[file]\t\t--profile[=file]\n"),
		N_("\t-P\t\t\t--posix\n"),
		N_("\t-r\t\t\t--re-interval\n"),
		N_("\t-S\t\t\t--sandbox\n"),
		N_("\t-t\t\t\t--lint-old\n"),
		N_("\t-V\t\t\t--version\n"),
	};
	const char quote = '\'';

	std::fprintf(fp, _("Usage: %s [POSIX or TAV style options] -f progfile [--] file ...\n"), core_state.myname);
	// The quotes are passed as characters, so a translation of this format must keep %s, %c and %c
	// in that order.
	std::fprintf(fp, _("Usage: %s [POSIX or TAV style options] [--] %cprogram%c file ...\n"), core_state.myname, quote, quote);
	std::fputs(_("POSIX options:\t\tTAV long options: (standard)\n"), fp);
	std::fputs(_("\t-f progfile\t\t--file=progfile\n"), fp);
	std::fputs(_("\t-F fs\t\t\t--field-separator=fs\n"), fp);
	std::fputs(_("\t-v var=val\t\t--assign=var=val\n"), fp);
	std::fputs(_("Short options:\t\tTAV long options: (extensions)\n"), fp);
	for (const char *line : gnu_opts)
		std::fputs(_(line), fp);
	std::fputs(_("\nTo report a problem, send the smallest program and input that show it,\n"
		     "with the output of `tesk --version', to the maintainers of tesk.\n\n"), fp);
	std::fputs(_("tesk is a pattern scanning and processing language.\n"
		     "By default it reads standard input and writes standard output.\n\n"), fp);
	std::fputs(_("Examples:\n\ttesk '{ sum += $1 }; END { print sum }' file\n"
		     "\ttesk -F: '{ print $1 }' /etc/passwd\n"), fp);
	finish_listing(fp, status);
}

static void print_notice()
{
	std::fputs(_("Copyright (C) The tesk developers.\n\n"
		     "This program is free software: you may run, study, change and share it\n"
		     "under the terms of the licence that comes with it.\n\n"
		     "This program is distributed in the hope that it will be useful,\n"
		     "but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
		     "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n"), stdout);
}

void copyleft()
{
	print_notice();
	finish_listing(stdout, EXIT_SUCCESS);
}

void version()
{
	// Prints "TAV Awk 4.1.0, API: 1.0" with the present constants.
	std::printf("%s, API: %d.%d\n", version_string, API_MAJOR, API_MINOR);
	if (version_hook != nullptr)
		version_hook();
	print_notice();
	finish_listing(stdout, EXIT_SUCCESS);
}

void nostalgia()
{
	std::fprintf(stderr, "awk: bailing out near line 1\n");
	// abort runs no exit handlers and need not flush open streams, so the message is pushed out
	// first.
	std::fflush(stderr);
	std::abort();
}
