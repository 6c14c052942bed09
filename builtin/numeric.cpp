/*
 * numeric.cpp: the arithmetic built-ins (int, sqrt, exp, log, sin, cos,
 * atan2), the bit built-ins on unsigned 32-bit operands (and, or, xor,
 * compl, lshift, rshift), strtonum, and double_to_uint32, which the
 * printf engine shares. double_to_int and nondec2awknum are core's.
 */
#include "builtin/builtin.h"

#include "array/array.h"

#include <cctype>
#include <cerrno>
#include <cmath>

/* Truncation, then reduction modulo 2^32 (so -1 is 4294967295); NaN and infinities give 0. */
uint32_t double_to_uint32(double d)
{
	if (!std::isfinite(d))
		return 0;
	d = std::trunc(d);
	if (std::fabs(d) < 9.0e18)
		return (uint32_t) (int64_t) d;
	double m = std::fmod(d, 4294967296.0);
	return (uint32_t) (m < 0 ? m + 4294967296.0 : m);
}

/* A new number of n taken as an unsigned 32-bit integer. */
static Node *make_integer(uint32_t n)
{
	return make_number((double) adjust_uint(n));
}

static bool lacks_number(const Node *n)
{
	return (n->flags & (NUMBER | NUMCUR)) == 0;
}

/* Forces a popped value, warning first (with lint) when it is not a number yet. */
static double checked_number(Node *t, const char *lint_text)
{
	if (do_lint() && lacks_number(t))
		lintwarn("%s", lint_text);
	double d = force_number(t)->numval;
	DEREF(t);
	return d;
}

static double pop_checked_number(const char *lint_text)
{
	return checked_number(POP_SCALAR(), lint_text);
}

/* The two operands of a two-argument built-in: the second is on top. */
static void pop_two_numbers(const char *first_lint, const char *second_lint, double *first, double *second)
{
	Node *t2 = POP_SCALAR();
	Node *t1 = POP();
	if (t1->type == Node_var_array) {
		DEREF(t2);
		scalar_context_fatal(t1);
	}
	*first = checked_number(t1, first_lint);
	*second = checked_number(t2, second_lint);
}

/* ---------------------------------------------------------- arithmetic */

Node *do_int(int)
{
	return make_number(double_to_int(pop_checked_number(_("int: received non-numeric argument"))));
}

Node *do_sin(int)
{
	return make_number(std::sin(pop_checked_number(_("sin: received non-numeric argument"))));
}

Node *do_cos(int)
{
	return make_number(std::cos(pop_checked_number(_("cos: received non-numeric argument"))));
}

Node *do_exp(int)
{
	double d = pop_checked_number(_("exp: received non-numeric argument"));
	errno = 0;
	double res = std::exp(d);
	if (errno == ERANGE)
		warning(_("exp: argument %g is out of range"), d);
	return make_number(res);
}

Node *do_log(int)
{
	double d = pop_checked_number(_("log: received non-numeric argument"));
	if (d < 0.0)
		warning(_("log: received negative argument %g"), d);
	return make_number(std::log(d));
}

Node *do_sqrt(int)
{
	double d = pop_checked_number(_("sqrt: received non-numeric argument"));
	if (d < 0.0)
		warning(_("sqrt: called with negative argument %g"), d);
	return make_number(std::sqrt(d));
}

Node *do_atan2(int)
{
	double y, x;
	pop_two_numbers(_("atan2: received non-numeric first argument"),
			_("atan2: received non-numeric second argument"), &y, &x);
	return make_number(std::atan2(y, x));
}

/* ---------------------------------------------------------------- bits */

/* The lint texts of one shift built-in. */
struct ShiftTexts {
	const char *first;	/* non-numeric first argument */
	const char *second;	/* non-numeric second argument */
	const char *negative;	/* "(%f, %f)" texts: value and shift */
	const char *fraction;
	const char *too_large;
};

static const ShiftTexts lshift_texts = {
	N_("lshift: received non-numeric first argument"),
	N_("lshift: received non-numeric second argument"),
	N_("lshift(%f, %f): negative values will give strange results"),
	N_("lshift(%f, %f): fractional values will be truncated"),
	N_("lshift(%f, %f): too large shift value will give strange results"),
};

static const ShiftTexts rshift_texts = {
	N_("rshift: received non-numeric first argument"),
	N_("rshift: received non-numeric second argument"),
	N_("rshift(%f, %f): negative values will give strange results"),
	N_("rshift(%f, %f): fractional values will be truncated"),
	N_("rshift(%f, %f): too large shift value will give strange results"),
};

/* The value and the shift (modulo 32) of lshift or rshift, with their lint checks. */
static void pop_shift(const ShiftTexts *t, uint32_t *val, uint32_t *shift)
{
	double v, s;
	pop_two_numbers(_(t->first), _(t->second), &v, &s);
	if (do_lint()) {
		if (v < 0 || s < 0)
			lintwarn(_(t->negative), v, s);
		if (double_to_int(v) != v || double_to_int(s) != s)
			lintwarn(_(t->fraction), v, s);
		if (s >= 32)
			lintwarn(_(t->too_large), v, s);
	}
	*val = double_to_uint32(v);
	*shift = double_to_uint32(s) % 32;
}

Node *do_lshift(int)
{
	uint32_t val, shift;
	pop_shift(&lshift_texts, &val, &shift);
	return make_integer(val << shift);
}

Node *do_rshift(int)
{
	uint32_t val, shift;
	pop_shift(&rshift_texts, &val, &shift);
	return make_integer(val >> shift);
}

/* The texts and the step of one of and, or, xor. */
struct BitOp {
	const char *too_few;
	const char *non_numeric;	/* "%d": the argument's number */
	const char *negative;		/* "%d", "%g": number and value */
	uint32_t (*combine)(uint32_t acc, uint32_t operand);
};

static uint32_t bit_and(uint32_t a, uint32_t b) { return a & b; }
static uint32_t bit_or(uint32_t a, uint32_t b) { return a | b; }
static uint32_t bit_xor(uint32_t a, uint32_t b) { return a ^ b; }

static const BitOp and_op = {
	N_("and: called with less than two arguments"),
	N_("and: argument %d is non-numeric"),
	N_("and: argument %d negative value %g will give strange results"),
	bit_and,
};

static const BitOp or_op = {
	N_("or: called with less than two arguments"),
	N_("or: argument %d is non-numeric"),
	N_("or: argument %d negative value %g will give strange results"),
	bit_or,
};

static const BitOp xor_op = {
	N_("xor: called with less than two arguments"),
	N_("xor: argument %d is non-numeric"),
	N_("xor: argument %d negative value %g will give strange results"),
	bit_xor,
};

/*
 * Pops the nargs operands, the last written first, and combines them.
 * and, or and xor are commutative and associative, so combining in
 * popping order gives the written order's result; and starts from all
 * bits set, or and xor from 0 (xor's first operand XORed into 0 is itself).
 */
static Node *combine_bits(const BitOp *op, uint32_t start, int nargs)
{
	if (nargs < 2)
		fatal("%s", _(op->too_few));
	uint32_t res = start;
	for (int i = nargs; i > 0; i--) {
		Node *t = POP_SCALAR();
		if (do_lint() && lacks_number(t))
			lintwarn(_(op->non_numeric), i);
		double d = force_number(t)->numval;
		DEREF(t);
		if (do_lint() && d < 0)
			lintwarn(_(op->negative), i, d);
		res = op->combine(res, double_to_uint32(d));
	}
	return make_integer(res);
}

Node *do_and(int nargs)
{
	return combine_bits(&and_op, 0xFFFFFFFFu, nargs);
}

Node *do_or(int nargs)
{
	return combine_bits(&or_op, 0, nargs);
}

Node *do_xor(int nargs)
{
	return combine_bits(&xor_op, 0, nargs);
}

Node *do_compl(int)
{
	double d = pop_checked_number(_("compl: received non-numeric argument"));
	if (do_lint()) {
		if (d < 0)
			lintwarn(_("compl(%f): negative value will give strange results"), d);
		if (double_to_int(d) != d)
			lintwarn(_("compl(%f): fractional value will be truncated"), d);
	}
	return make_integer(~double_to_uint32(d));
}

/* ------------------------------------------------------------ strtonum */

/* The base of a value's text; the text is ended for the look, as a field's need not be. */
static int text_numbase(Node *t)
{
	char save = t->stptr[t->stlen];
	t->stptr[t->stlen] = '\0';
	int base = get_numbase(t->stptr, run_modes.use_lc_numeric);
	t->stptr[t->stlen] = save;
	return base;
}

Node *do_strtonum(int)
{
	Node *t = POP_SCALAR();
	double d;
	if ((t->flags & (NUMBER | NUMCUR)) != 0 || text_numbase(t) == 10)
		d = force_number(t)->numval;
	else
		d = nondec2awknum(t->stptr, t->stlen);
	DEREF(t);
	return make_number(d);
}
