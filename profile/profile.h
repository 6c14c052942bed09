/*
 * profile.h: the program printer and profiler: the profile file, the
 * profiling signals and the dump of the program as source text, the
 * printing of one user function, and the string quoting and redirection
 * texts that the message-template output and the debugger share.
 */
#ifndef TESK_PROFILE_PROFILE_H
#define TESK_PROFILE_PROFILE_H

#include "core/awk.h"

/* The stream the printed program and the profile go to. */
extern FILE *prof_fp;

void set_prof_file(const char *filename);
void init_profiling_signals();
void dump_prog(Instruction *code);
void print_lib_list(FILE *fp);

/* Prints the instructions from start up to (not including) end; end null: to the end. */
void pprint(Instruction *start, Instruction *end, bool in_for_header);
/* Prints one user function, given its Op_func instruction. */
void pp_func(Instruction *pc);

/* The quoted form of a string (delimiter '"') or regular expression ('/'); allocated. */
char *pp_string(const char *in_str, size_t len, int delim);
void pp_string_fp(int (*print_func)(FILE *, const char *, ...), FILE *fp, const char *in_str,
		  size_t len, int delim, bool breaklines);
const char *redir2str(int redirtype);

#endif
