/*
 * builtin.h: the built-in functions of tesk (string, numeric, bit, time,
 * message-catalog, output and system built-ins). Each pops its arguments
 * from the evaluation stack and answers a new value; the parser's keyword
 * table points at them. Their mutable state is the record builtin_state.
 */
#ifndef TESK_BUILTIN_BUILTIN_H
#define TESK_BUILTIN_BUILTIN_H

#include "core/awk.h"

struct Redirection;

/*
 * A built-in's answer may take the cell of a value it popped when the
 * stack held the only reference to it: the value's text goes as
 * releasing it would free it, and the cell is not given back only to be
 * taken again. Otherwise the value is released and a new cell made.
 */
inline bool cell_reusable(const Node *v)
{
	return v->refcount == 1 && v->type == Node_val && (v->flags & FIELD) == 0;
}

inline void drop_text(Node *v)
{
	if ((v->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		free_text(v->stptr);
	else if ((v->flags & VIEW) != 0)
		unref(v->text_owner);
	if ((v->flags & WSTRCUR) != 0)
		efree(v->wstptr);
	v->stfmt = -1;
	v->wstptr = nullptr;
	v->wstlen = 0;
}

/* The number d, in v's cell when it may be taken. */
inline Node *number_in_cell(Node *v, double d)
{
	if (!cell_reusable(v) || make_number != r_make_number) {
		DEREF(v);
		return make_number(d);
	}
	drop_text(v);
	v->flags = MALLOC | NUMCUR | NUMBER;
	v->numval = d;
	v->stptr = nullptr;
	v->stlen = 0;
	return v;
}

/* A string adopting text, of len bytes and a NUL after them, in v's cell when it may be taken. */
inline Node *text_in_cell(Node *v, char *text, size_t len)
{
	if (!cell_reusable(v)) {
		DEREF(v);
		return make_str_node(text, len, STR_ADOPT);
	}
	drop_text(v);
	v->flags = MALLOC | STRING | STRCUR;
	v->numval = 0;
	v->stptr = text;
	v->stlen = len;
	return v;
}

/* ------------------------------------------------------ builtin state */

/* printf's text being built; two bytes beyond room stay free for the value's NUL. */
struct PrintfOut {
	char *buf;
	size_t len;
	size_t room;
};

struct PrintfPlanStep;

/* A format printf has seen, planned the second time it is seen (printf.cpp). */
struct PrintfPlan {
	const char *key;	/* the format text's address and length when seen */
	size_t len;
	char *text;		/* its bytes then */
	enum State { EMPTY, SEEN, READY, SCANNED } state;
	PrintfPlanStep *steps;
	size_t nsteps, room;
};

inline constexpr int PRINTF_PLAN_SLOTS = 16;

/*
 * The built-ins' mutable state, one record reached through builtin_state:
 * what printf keeps from one call to the next (printf.cpp) and the random
 * generator behind rand and srand (random.cpp).
 */
struct BuiltinState {
	/* Plans of recent formats, by the text's address and length; first, so
	 * that printf finds a slot with the code of a global array's. */
	PrintfPlan plans[PRINTF_PLAN_SLOTS] = {};
	/* Set while a %s makes a number's text, which may come back to printf through CONVFMT. */
	bool converting_number = false;
	/* The lint warnings on length modifiers are given once per run. */
	bool warned_l = false, warned_L = false, warned_h = false;
	/* The printf statement's output buffer, kept from one statement to the next. */
	PrintfOut statement_out = {};

	/* The type-3 table in use until a table is installed; its word 0 records type 3. */
	uint32_t randtbl[32] = {3};
	uint32_t *state = &randtbl[1];	/* the table in use, after its type word */
	int rand_type = 3;
	int rand_deg = 31;
	int rand_sep = 3;
	uint32_t *fptr = &randtbl[4];	/* the front and rear taps */
	uint32_t *rptr = &randtbl[1];
	uint32_t *end_ptr = &randtbl[32];
	/* The built-ins' own table (64 words), installed at the first rand or srand. */
	uint32_t istate[64] = {};
	bool firstrand = true;
	int32_t save_seed = 1;		/* the seed srand answers next */
};

extern BuiltinState builtin_state;

/* The printf engine, and the conversion it shares. */
Node *format_tree(const char *fmt_string, size_t n0, Node **the_args, long num_args);
uint32_t double_to_uint32(double d);

/* The printf statement's and sprintf's common part: pops nargs values
 * (the format deepest) and formats them. */
Node *printf_common(int nargs);

/* Characters in the first numbytes bytes of a text, and the bytes of
 * its first numchars characters (within numbytes); a byte that starts
 * no character counts as one. */
size_t mbc_char_count(const char *ptr, size_t numbytes);
size_t mbc_byte_count(const char *ptr, size_t numbytes, size_t numchars);

/* The random-number generator behind rand and srand; a table is a
 * buffer of 32-bit words whose first word records its type and position. */
int32_t good_rand(int32_t x);
void tesk_srandom(uint32_t seed);
uint32_t *tesk_initstate(uint32_t seed, uint32_t *arg_state, long n);
uint32_t *tesk_setstate(uint32_t *arg_state);
uint32_t tesk_random();

/* print and printf: count expressions on the stack, a target below them
 * for a non-zero redirection kind. */
void do_print(int nargs, int redirtype);
void do_print_rec(int nargs, int redirtype);
void do_printf(int nargs, int redirtype);
void efwrite(const void *ptr, size_t size, size_t count, FILE *fp, const char *from, Redirection *rp, bool flush);

/* The stream "/dev/stdout" or "/dev/stderr" names, or null. */
FILE *stdfile(const char *name, size_t len);

/* The locale category a dcgettext category name gives; null: LC_MESSAGES. */
int localecategory_from_argument(Node *t);

/* sub, gsub and gensub, told apart by flags (GSUB, GENSUB, LITERAL). */
Node *do_sub(int nargs, unsigned int flags);
/* Per byte of the text: 1 where a character starts (or a byte does not
 * convert), k at the k-th byte of a multibyte character. */
void index_multibyte_buffer(const char *text, char *map, size_t length);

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
/* length() of a field's value, counted in the field's own cell instead of
 * a copy of it; none when the call itself is to run. */
Node *field_length(Node *f);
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
