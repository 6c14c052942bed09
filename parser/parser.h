/*
 * parser.h: what the parser and code generator offer the rest of tesk:
 * program sources (SourceFile and its list), the keyword and built-in
 * table, the parse entry, user-function bookkeeping, deferred special
 * variables, the line-tagged parse diagnostics and the dumps. The
 * grammar, lexer and builders keep their own state in parser/parse_int.h.
 */
#ifndef TESK_PARSER_PARSER_H
#define TESK_PARSER_PARSER_H

#include "core/awk.h"

#include <sys/stat.h>
#include <ctime>

/* ------------------------------------------------------ program sources */

enum SourceKind { SOURCE_CMDLINE = 1, SOURCE_STDIN, SOURCE_FILE, SOURCE_INCLUDE, SOURCE_EXTLIB };

struct SourceFile {
	SourceFile *next, *prev;	/* circular list; the head lives in the Context */
	int kind;
	char *name;			/* as given; the text itself for SOURCE_CMDLINE */
	char *path;			/* found by the path search; null for text and stdin */
	time_t mtime;
	struct stat file_status;
	int line_count;
	size_t buffer_size;
	char *buf;
	int *line_offset;		/* the debugger's line index */
	int longest_line;
	int fd;
	void (*unload_func)();		/* old-style library loaded by extension() */
	/* Lexer state of a source suspended by an @include. */
	char *lexptr, *lexend, *lexeme, *lexptr_begin;
	int lasttok;
};

/* The current context's source list head (set by set_context). */
extern SourceFile *srcfiles;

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

/* The fixed steps of the main program, which the interpreter jumps to. */
extern Instruction *ip_end, *ip_endfile, *ip_beginfile, *ip_rec, *ip_newfile, *ip_atexit;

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
void dump_vars(const char *fname);
void dump_funcs();
void shadow_funcs();
void dumpintlstr(const char *str, size_t len);
void dumpintlstr2(const char *str1, size_t len1, const char *str2, size_t len2);

#endif
