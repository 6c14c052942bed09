/*
 * parser.h: what the parser and code generator offer the rest of tesk:
 * the registration of program sources, the keyword and built-in table,
 * the parse entry, user-function bookkeeping, deferred special
 * variables, the line-tagged parse diagnostics and the dumps, and the
 * hooks through which the parser reaches the layers above it. The
 * grammar, lexer and builders keep their own state in parser/parse_int.h.
 */
#ifndef TESK_PARSER_PARSER_H
#define TESK_PARSER_PARSER_H

#include "core/awk.h"

#include <sys/stat.h>

/* ------------------------------------------------------ program sources */

/* The sources themselves (SourceFile) and their list are core/awk.h's. */
SourceFile *add_srcfile(int kind, char *name, SourceFile *where, bool *already_included, int *errcode);
SourceFile *do_add_srcfile(int kind, char *name, char *path, SourceFile *where);

/* ------------------------------------------------ keyword and built-ins */

enum TokenFlag : uint32_t {
	TOK_NOT_OLD = 0x100,
	TOK_NOT_POSIX = 0x200,
	TOK_EXTENSION = 0x400,
	TOK_BREAK = 0x800,
	TOK_CONTINUE = 0x1000
};

struct TokenRow {
	const char *name;
	OpCode value;
	int token_class;
	uint32_t flags;
	BuiltinFunc ptr;
};

extern const TokenRow tokentab[];
extern const int tokentab_size;

int check_special(const char *name);
const char *getfname(BuiltinFunc fptr);

/* ------------------------------------------------------ the parse entry */

/* Parses every source of the current context; 0 on success, 1 on errors. */
int parse_program(Instruction **pcode);
/* The parser's state, the lexer's included, as at the start of a run. */
void reset_parser();

/* ----------------------------------------------------- functions, names */

enum FuncUse { USE_DEFINITION = 0, USE_CALL = 1, USE_EXTENSION = 2 };

void func_use(const char *name, FuncUse how);
inline void track_ext_func(const char *name) { func_use(name, USE_EXTENSION); }
void check_funcs();

/* The symbol for a name used in the program (takes the name over). */
Node *variable(int location, char *name, NodeType type);
void register_deferred_variable(const char *name, Node *(*load_func)());
bool is_deferred_variable(const char *name);
void process_deferred();

/* ------------------------------------------------------- diagnostics */

void error_ln(int line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void warning_ln(int line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void lintwarn_ln(int line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void print_included_from();

/* ------------------------------------------- dumps and message template */

void valinfo(Node *n, int (*print_func)(FILE *, const char *, ...), FILE *fp);
/* Each variable of a symbol list with its value (valinfo); functions are skipped. */
void print_vars(Node **table, int (*print_func)(FILE *, const char *, ...), FILE *fp);
void dump_vars(const char *fname);
void dump_funcs();
void shadow_funcs();
void dumpintlstr(const char *str, size_t len);
void dumpintlstr2(const char *str1, size_t len1, const char *str2, size_t len2);

/* ------------------------------------------------ hooks of the layers above */

/*
 * The parser reaches the run time and the printer only through these,
 * which init_runtime (main/startup.cpp) registers before any source is
 * added.
 */

/* The search for a program file along AWKPATH or a library along AWKLIBPATH (io/ find_source). */
extern char *(*find_source_hook)(const char *src, struct stat *stb, int *errcode, bool is_extlib);
/* Opens a program file for reading: a descriptor, or -1 (io/ srcopen). */
extern int (*open_source_hook)(SourceFile *s);
/* Loads the extension library of an @load at once (extension/ load_ext). */
extern void (*load_library_hook)(const char *lib_name);
/* Marks where the plain interpreter records lines in finished code: the
 * program, and each function as it is defined (interp/ mark_line_records). */
extern void (*finish_code_hook)(Instruction *code);
/* The names of a value's flags, for a value the dump cannot show (interp/ flags2str). */
extern const char *(*flag_names_hook)(uint32_t flags);
/* Writes a string quoted for a dump or template (profile/ pp_string_fp). */
extern void (*print_string_hook)(int (*print_func)(FILE *, const char *, ...), FILE *fp, const char *in_str,
				 size_t len, int delim, bool breaklines);
/* Prints one user function as source text, given its Op_func (profile/ pp_func). */
extern void (*print_function_hook)(Instruction *pc);

#endif
