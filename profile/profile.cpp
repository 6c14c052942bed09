/*
 * profile.cpp: the profiler's output: the file that the pretty-printed
 * program and the profile go to, the heading and the list of loaded
 * extension libraries, and the dumps that SIGUSR1 (dump and go on) and
 * SIGHUP (dump and exit) ask for while the program runs. The walk that
 * prints the program is pprint.cpp.
 */
#include "profile/pp_int.h"
#include "interp/interp.h"
#include "parser/parser.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

PrinterState pp_state;

void set_prof_file(const char *file)
{
	if (std::strcmp(file, "-") == 0 || std::strcmp(file, "/dev/stdout") == 0) {
		pp_state.prof_fp = stdout;
		return;
	}
	if (std::strcmp(file, "/dev/stderr") == 0) {
		pp_state.prof_fp = stderr;
		return;
	}
	pp_state.prof_fp = std::fopen(file, "w");
	if (pp_state.prof_fp == nullptr) {
		warning(_("could not open `%s' for writing: %s"), file, std::strerror(errno));
		warning(_("sending profile to standard error"));
		pp_state.prof_fp = stderr;
	}
}

void print_lib_list(FILE *fp)
{
	static bool printed_header = false;
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next) {
		if (s->kind != SOURCE_EXTLIB)
			continue;
		if (!printed_header) {
			printed_header = true;
			std::fputs(_("\t# Loaded extensions (-l and/or @load)\n\n"), fp);
		}
		std::fprintf(fp, "\t@load \"%s\"\n", s->name);
	}
	if (printed_header)
		std::fputc('\n', fp);
}

void dump_prog(Instruction *code)
{
	time_t now = std::time(nullptr);
	/* ctime's text ends in a newline, so an empty line follows */
	std::fprintf(pp_state.prof_fp, _("\t# tesk profile, created %s\n"), std::ctime(&now));
	print_lib_list(pp_state.prof_fp);
	pprint(code, nullptr, false);
}

static void just_dump(int signum)
{
	dump_prog(code_block);
	dump_funcs();
	dump_fcall_stack(pp_state.prof_fp);
	std::fflush(pp_state.prof_fp);
	std::signal(signum, just_dump);
}

static void dump_and_exit(int signum)
{
	just_dump(signum);
	final_exit(EXIT_FAILURE);
}

void init_profiling_signals()
{
	std::signal(SIGHUP, dump_and_exit);
	std::signal(SIGUSR1, just_dump);
}
