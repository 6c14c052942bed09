/*
 * parse_int.h: state and functions shared inside the parser: the lexer's
 * state (lexer) and the rest of the parser's (parse_state: the grammar's,
 * builders', program layout's, function-use table's and source reader's),
 * the instruction-list builders, function definitions and the sources.
 * Nothing here is for the other subsystems (they use parser/parser.h).
 */
#ifndef TESK_PARSER_PARSE_INT_H
#define TESK_PARSER_PARSE_INT_H

#include "parser/parser.h"

/* Special values of nextc(). */
enum { END_FILE = -1000, END_SRC = -2000 };

/* ------------------------------------------------------- lexer state */

enum { RING_SIZE = 40 };

/* The lexer's warnings that are given at most once per run. */
struct LexerWarnings {
	uint32_t keyword[128];		/* per tokentab row: the TOK_NOT_OLD, TOK_NOT_POSIX, TOK_EXTENSION warnings given */
	bool exp_assign, exp_op;	/* "**=" and "**" */
	bool caret_assign, caret_op;	/* "^=" and "^" under --lint-old */
	bool goto_word;
};

/*
 * Everything the lexer keeps from one token to the next. A source
 * suspended by an @include keeps its position in its SourceFile.
 */
struct LexerState {
	char *lexptr, *lexend;		/* the unread part of the current source */
	char *lexptr_begin;		/* the start of the current source's buffer */
	bool lexeof;			/* the current source is exhausted */
	char *lexeme;			/* the start of the current token */
	char *thisline;			/* the start of its line, found lazily by yyerror */
	char *tokstart, *tok, *tokend;	/* the token text: its buffer, write position and end */
	int lasttok;			/* the token answered last */
	bool want_regexp;		/* the grammar expects a regexp after '/' */
	bool want_source;		/* after include or load: the string is a source name */
	bool in_print;			/* in the arguments of print or printf */
	int in_parens;			/* nesting, so that '>' inside ( ) is a comparison */
	int in_braces;			/* brace depth ... */
	int firstline, lastline;	/* ... the line it reached 1 at, the line it fell back to 0 at */
	int break_allowed;		/* open constructs that allow break ... */
	int continue_allowed;		/* ... and continue */
	bool eof_warned;		/* the missing final newline of this source was reported */
	bool did_newline;		/* the newline before a '}' was answered; the '}' comes next */
	/* Multibyte ring: 1 marks a byte that starts a character, k the k-th byte of one, 0 unseen. */
	char cur_char_ring[RING_SIZE];
	int cur_ring_idx;		/* the mark of the byte read last */
	mbstate_t cur_mbstate;
	LexerWarnings warned;
};

extern LexerState lexer;

/* The lexer as at the start of a run: no source, no token buffer, no warning given. */
void reset_lexer();
/* The start of a parse: no source and no open construct; the warnings stay. */
void lexer_begin_parse();
/* The start of a source that is not resuming after an @include. */
void lexer_restart_source();
int yylex();
int nextc();
void pushback();

/* ------------------------------------------------------- parser state */

/* The grammar's and the builders' warnings that are given at most once per run. */
struct ParserWarnings {
	int begin_rules, end_rules;	/* rules seen; --lint-old warns at the second of each */
	bool delete_array;		/* delete(array) */
	bool length_call;		/* length without parentheses */
	bool plain_print;		/* plain print in BEGIN or END */
	bool indirect_call;
	bool match_third_arg;
	bool close_second_arg;
	bool empty_cmdline;		/* empty program text on the command line */
	bool empty_source;		/* an empty source file */
};

/* The reader behind the lexer, chosen at the first read and kept for the run. */
struct SourceReader {
	ssize_t (*readfunc)(int, void *, size_t);	/* read(2), or the line reader under AWKREADFUNC */
	int (*closefunc)(int);
	FILE *one_line_fp;		/* the line reader's stream */
};

struct FuncUseRecord;
struct DeferredVariable;

enum { FUNC_USE_TABLE_SIZE = 1021 };

/*
 * Everything the grammar, the builders, the program layout and the
 * source reader keep. The function-use table and the deferred variables
 * outlive reset_parser: the variables are registered once for the run,
 * and a parse that succeeds empties the table.
 */
struct ParserState {
	RuleKind rule;			/* the kind of the rule being parsed */
	int action_first_line;		/* the line of the "{" of the action being parsed */
	char *func_name_defined;	/* the function being defined, null outside one */
	int sub_counter;		/* the dimensions of a delete's subscript */
	Instruction *rule_block[RULE_KIND_COUNT];	/* the closed rules of each kind, in source order */
	int errcount;			/* errors counted in this parse */
	long max_args;			/* the most values any print, concatenation, subscript or built-in takes */
	SourceFile *sourcefile;		/* the source being read */
	bool symtab_used;		/* the program names SYMTAB */
	bool shadow_checked;		/* shadow_funcs ran */
	SourceReader reader;
	ParserWarnings warned;
	/* The fixed steps of the main program, which the interpreter jumps to (program.cpp). */
	Instruction *ip_end, *ip_endfile, *ip_beginfile, *ip_rec, *ip_newfile, *ip_atexit;
	/* The functions defined and called, for the end-of-parse lint (func.cpp). */
	FuncUseRecord **ftable;		/* FUNC_USE_TABLE_SIZE chains, made at the first use */
	long ftable_records;		/* so that an empty table is not walked */
	DeferredVariable *deferred_variables;	/* PROCINFO and ENVIRON, made only when named (func.cpp) */
};

extern ParserState parse_state;

int yyparse();
void yyerror(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* ---------------------------------------------------- list builders */

Instruction *list_create(Instruction *i);
Instruction *list_append(Instruction *l, Instruction *i);
Instruction *list_prepend(Instruction *l, Instruction *i);
Instruction *list_merge(Instruction *l1, Instruction *l2);
Instruction *mk_expression_list(Instruction *list, Instruction *s1);
int count_expressions(Instruction **list, bool isarg);
Instruction *instruction(OpCode op, int line);
int end_line(Instruction *list);

Node *make_regnode(NodeType type, Node *exp);
Node *mk_rexp(Instruction *list);
Instruction *make_assignable(Instruction *ip);
Instruction *mk_binary(Instruction *s1, Instruction *s2, Instruction *op);
Instruction *mk_boolean(Instruction *left, Instruction *right, Instruction *op);
Instruction *mk_condition(Instruction *cond, Instruction *ifp, Instruction *true_branch,
			  Instruction *elsep, Instruction *false_branch);
Instruction *mk_assignment(Instruction *lhs, Instruction *rhs, Instruction *op);
Instruction *optimize_assignment(Instruction *exp);
Instruction *mk_getline(Instruction *op, Instruction *var, Instruction *redir, int redirtype);
Instruction *mk_for_loop(Instruction *forp, Instruction *init, Instruction *cond,
			 Instruction *incr, Instruction *body);
Instruction *mk_while_loop(Instruction *whilep, Instruction *cond, Instruction *body);
Instruction *mk_do_loop(Instruction *dop, Instruction *body, Instruction *whilep, Instruction *cond);
Instruction *mk_arrayfor(Instruction *forp, Instruction *var, Instruction *in, Instruction *array,
			 Instruction *body);
Instruction *mk_switch(Instruction *switchp, Instruction *exp, Instruction *cases);
Instruction *mk_case(Instruction *casep, Instruction *value, Instruction *body);
Instruction *mk_default(Instruction *defp, Instruction *body);
Instruction *merge_cases(Instruction *cases, Instruction *one);
Instruction *mk_print(Instruction *printp, Instruction *args, Instruction *redir);
Instruction *mk_delete(Instruction *delp, Instruction *var, Instruction *subs);
Instruction *mk_delete_subscript(Instruction *subs);
Instruction *mk_subscripts(Instruction *var, Instruction *subs);
Instruction *mk_subscript(Instruction *open, Instruction *exps, Instruction *close);
Instruction *mk_concat(Instruction *left, Instruction *right);
Instruction *mk_unary_minus(Instruction *exp, Instruction *op);
Instruction *mk_in_array(Instruction *exps, Instruction *in, Instruction *array, int count);
Instruction *mk_match(Instruction *left, Instruction *op, Instruction *right);
Instruction *mk_var_update(Instruction *list);
Instruction *mk_incdec(Instruction *var, Instruction *op, bool post, bool increment);
Instruction *mk_field(Instruction *exp, Instruction *dollar);
Instruction *mk_field_incdec(Instruction *field, Instruction *op);
Instruction *mk_call(Instruction *name, Instruction *args);
Instruction *mk_indirect_call(Instruction *at, Instruction *call);
Instruction *mk_exit_return(Instruction *op, Instruction *exp);
Instruction *mk_range(Instruction *p1, Instruction *comma, Instruction *p2);
Instruction *mk_push_null(int line);
Instruction *append_stmt(Instruction *stmts, Instruction *stmt);
Instruction *fix_break_continue(Instruction *list, Instruction *b_target, Instruction *c_target);
Instruction *add_lint(Instruction *list, int linttype);
bool isnoeffect(OpCode type);
void negate_num(Node *n);
Instruction *snode(Instruction *subn, Instruction *r);
Instruction *mk_exec_count(int line);

/* ---------------------------------------------- rules and functions */

Instruction *append_rule(Instruction *pattern, Instruction *action);
Instruction *mk_program();
int install_function(char *fname, Instruction *fi, Instruction *plist);
Instruction *mk_function(Instruction *fi, Instruction *def);
void param_sanity(Instruction *arglist);

/* ------------------------------------------------------ sources */

int include_source(Instruction *file);
int load_library(Instruction *file);
void next_sourcefile();
char *get_src_buf();

#endif
