/*
 * profile.h: the program printer and profiler: the profile file, the
 * profiling signals and the dump of the program as source text, the
 * printing of one user function, and the string quoting and redirection
 * texts that the message-template output and the debugger share.
 */
#ifndef TESK_PROFILE_PROFILE_H
#define TESK_PROFILE_PROFILE_H

#include "core/awk.h"

/*
 * The printer's mutable state, one record reached through pp_state: the
 * stream it writes to, the text stack on which expressions are rebuilt,
 * and where the statement walk stands.
 */
struct PrinterState {
	FILE *prof_fp = nullptr;	/* the printed program and the profile go here */
	Node **func_params = nullptr;	/* of the function being printed, by which parameters are named */
	Node *pp_stack = nullptr;	/* the text stack, top first */
	Node **pp_args = nullptr;	/* the entries join_args joins, from [1] */
	long npp_args = 0;		/* room in pp_args */
	long indent_level = 0;
	long rule_blocks_printed[RULE_KIND_COUNT] = {};	/* by kind: a heading comes before the first */
};

extern PrinterState pp_state;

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
