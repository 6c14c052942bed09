/*
 * ext.h: the extension loader: new-style libraries (-l, @load) and the
 * old-style extension() built-in.
 */
#ifndef TESK_EXTENSION_EXT_H
#define TESK_EXTENSION_EXT_H

#include "core/awk.h"

void load_ext(const char *lib_name);
Node *do_ext(int nargs);

/* Copies the lint state into the extension table (after LINT changes). */
void update_ext_api();
/* Calls the new-style extension function of an Op_ext_builtin with its
 * nargs arguments on the stack; answers the result as a new value. */
Node *ext_call(Instruction *pc, int nargs);

/* The extension table and the end of a run. */
void init_ext_api();
void print_ext_versions();
void run_ext_exit_handlers(int exitval);
void close_extensions();

#endif
