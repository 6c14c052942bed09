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

/* An expression form: prints pc and answers the instruction the form ended at. */
using PrintForm = Instruction *(*)(Instruction *pc, bool in_for_header);
PrintForm pp_expression_form(OpCode op);

#endif
