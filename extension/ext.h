/*
 * ext.h: the extension loader: new-style libraries (-l, @load) and the
 * old-style extension() built-in, the end-of-run calls of the extension
 * interface, and the functions that old-style libraries (which work on
 * Node cells directly) call in the tesk executable. The table handed to
 * new-style libraries is in extension/teskapi.h.
 */
#ifndef TESK_EXTENSION_EXT_H
#define TESK_EXTENSION_EXT_H

#include "core/awk.h"

struct ExitHandler;
struct VersionEntry;

/* The extension interface's mutable state, one record reached through ext_state (teskapi.cpp). */
struct ExtensionState {
	int call_depth = 0;		/* extension calls running: arguments are fetched only inside one */
	ExitHandler *list_head = nullptr;	/* the exit handlers, newest first */
	VersionEntry *vi_head = nullptr;	/* the version texts libraries registered, newest first */
};

extern ExtensionState ext_state;

void load_ext(const char *lib_name);
Node *do_ext(int nargs);

/* Copies the lint state into the extension table (after LINT changes). */
void update_ext_api();
/* Calls the new-style extension function of an Op_ext_builtin with its
 * nargs arguments on the stack; answers the result as a new value. */
Node *ext_call(Instruction *pc, int nargs);

/* The extension table and the end of a run; init_ext_api also registers
 * the runtime core's exit and version hooks. */
void init_ext_api();
void print_ext_versions();
void run_ext_exit_handlers(int exitval);
void close_extensions();

/* ------------------------------------- exported to old-style libraries */

/* Registers an old-style extension function (a Node_old_ext_func). */
void make_old_builtin(const char *name, BuiltinFunc func, int count);
/* Argument i (from 0) of the running extension call, or null. */
Node *get_argument(int i);
/* Argument i as the caller wants it (an array or a plain value); null
 * only for a missing optional one; every mismatch is fatal. */
Node *get_actual_argument(int i, bool optional, bool want_array);
/* Deletes one element (a sub-array with all it holds); an absent one is no error. */
void remove_element(Node *array, Node *subs);
bool is_letter(int c);
bool is_identifier_char(int c);

#endif
