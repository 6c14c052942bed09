/*
 * parse_int.h: state and functions shared inside the parser: the lexer's
 * position and flags, the grammar's rule state, the instruction-list
 * builders, function definitions and the source reader. Nothing here is
 * for the other subsystems (they use parser/parser.h).
 */
#ifndef TESK_PARSER_PARSE_INT_H
#define TESK_PARSER_PARSE_INT_H

#include "parser/parser.h"

/* Special values of nextc(). */
enum { END_FILE = -1000, END_SRC = -2000 };

/* ------------------------------------------------------- lexer state */

extern char *lexptr, *lexend, *lexptr_begin, *lexeme, *thisline;
extern bool lexeof;
extern char *tokstart;
extern int lasttok;
extern bool want_regexp, want_source, in_print;
extern int in_parens, in_braces, firstline, lastline;
extern int break_allowed, continue_allowed;
extern bool eof_warned;

int yylex();
int nextc();
void pushback();
void lexer_reset();
void lexer_restart_source();

/* ------------------------------------------------------- grammar state */

extern int rule;
extern int action_first_line;	/* the line of the "{" of the action being parsed */
extern char *func_name_defined;
extern int sub_counter;
extern SourceFile *sourcefile;	/* the source being read */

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
Node *variable(int location, char *name, NodeType type);
extern bool symtab_used;

/* ------------------------------------------------------ sources */

int include_source(Instruction *file);
int load_library(Instruction *file);
void next_sourcefile();
char *get_src_buf();

#endif
