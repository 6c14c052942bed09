/*
 * pp_int.h: state and helpers shared inside the program printer: the
 * text stack on which expressions are rebuilt, the precedence rules, the
 * expression forms and the statement walk's indentation.
 */
#ifndef TESK_PROFILE_PP_INT_H
#define TESK_PROFILE_PP_INT_H

#include "profile/profile.h"

/* Ownership of a text entry's text (kept in the entry's flags word). */
enum { PP_BORROWED = 1, PP_OWNED = 2 };

void pp_push(OpCode type, char *text, int flag);
Node *pp_pop();
void pp_free(Node *entry);
inline OpCode pp_type(const Node *entry) { return static_cast<OpCode>(entry->type); }
char *pp_concat(const char *s1, const char *s2, const char *s3);
char *pp_list(long nargs, const char *brackets, const char *separator);
/* pp_list in two steps, for forms that look at the entries before joining them. */
void pop_args(long n);
char *join_args(long n, const char *brackets, const char *separator);
void pp_parenthesize(Node *entry);
void parenthesize(OpCode type, Node *left, Node *right);
int prec_level(OpCode type);
bool is_binary(OpCode type);
char *pp_number(Node *n);
char *pp_node(Node *n);

/* The printed name of a variable operand. */
const char *pp_var_name(const Node *var);
/* Pushes the text of a constant as Op_push_i does. */
void pp_push_constant(Node *m);
/* Pops an entry and frees it unread (a text the form discards). */
void pp_drop();
/* Parenthesizes an operand of concatenation (at position pos) that would bind otherwise. */
void pp_concat_operand(Node *entry, long pos);

/* The expression forms (pp_expr.cpp), named by the print column of the
 * opcode list: each prints pc and answers the instruction it ended at. */
Instruction *pp_push_i(Instruction *pc, bool in_for_header);
Instruction *pp_push_var(Instruction *pc, bool in_for_header);
Instruction *pp_push_re(Instruction *pc, bool in_for_header);
Instruction *pp_match(Instruction *pc, bool in_for_header);
Instruction *pp_binary(Instruction *pc, bool in_for_header);
Instruction *pp_binary_const(Instruction *pc, bool in_for_header);
Instruction *pp_concat_op(Instruction *pc, bool in_for_header);
Instruction *pp_subscript(Instruction *pc, bool in_for_header);
Instruction *pp_prefix(Instruction *pc, bool in_for_header);
Instruction *pp_postfix(Instruction *pc, bool in_for_header);
Instruction *pp_unary(Instruction *pc, bool in_for_header);
Instruction *pp_assign(Instruction *pc, bool in_for_header);
Instruction *pp_boolean(Instruction *pc, bool in_for_header);
Instruction *pp_in_array(Instruction *pc, bool in_for_header);
Instruction *pp_builtin(Instruction *pc, bool in_for_header);
Instruction *pp_sub_builtin(Instruction *pc, bool in_for_header);
Instruction *pp_func_call(Instruction *pc, bool in_for_header);
Instruction *pp_getline(Instruction *pc, bool in_for_header);
Instruction *pp_line_range(Instruction *pc, bool in_for_header);
Instruction *pp_cond_exp(Instruction *pc, bool in_for_header);

#endif
