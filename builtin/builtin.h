/*
 * builtin.h: the built-in functions of tesk (string, numeric, bit, time,
 * message-catalog, output and system built-ins). Each pops its arguments
 * from the evaluation stack and answers a new value; the parser's keyword
 * table points at them.
 */
#ifndef TESK_BUILTIN_BUILTIN_H
#define TESK_BUILTIN_BUILTIN_H

#include "core/awk.h"

/* Shared conversions and the printf engine. */
Node *format_tree(const char *fmt_string, size_t n0, Node **the_args, long num_args);
double double_to_int(double d);
double nondec2awknum(char *str, size_t len);

/* print and printf: count expressions on the stack, a target below them
 * for a non-zero redirection kind. */
void do_print(int nargs, int redirtype);
void do_print_rec(int nargs, int redirtype);
void do_printf(int nargs, int redirtype);
void efwrite(const void *ptr, size_t size, size_t count, FILE *fp, const char *from, Redirection *rp, bool flush);

/* sub, gsub and gensub, told apart by flags (GSUB, GENSUB, LITERAL). */
Node *do_sub(int nargs, unsigned int flags);
int strncasecmpmbs(const char *s1, const char *s2, size_t n);

Node *do_and(int nargs);
Node *do_atan2(int nargs);
Node *do_bindtextdomain(int nargs);
Node *do_compl(int nargs);
Node *do_cos(int nargs);
Node *do_dcgettext(int nargs);
Node *do_dcngettext(int nargs);
Node *do_exp(int nargs);
Node *do_fflush(int nargs);
Node *do_index(int nargs);
Node *do_int(int nargs);
Node *do_isarray(int nargs);
Node *do_length(int nargs);
Node *do_log(int nargs);
Node *do_lshift(int nargs);
Node *do_match(int nargs);
Node *do_mktime(int nargs);
Node *do_or(int nargs);
Node *do_rand(int nargs);
Node *do_rshift(int nargs);
Node *do_sin(int nargs);
Node *do_sprintf(int nargs);
Node *do_sqrt(int nargs);
Node *do_srand(int nargs);
Node *do_strftime(int nargs);
Node *do_strtonum(int nargs);
Node *do_substr(int nargs);
Node *do_system(int nargs);
Node *do_systime(int nargs);
Node *do_tolower(int nargs);
Node *do_toupper(int nargs);
Node *do_xor(int nargs);

#endif
