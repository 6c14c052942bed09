/*
 * printf.cpp: the printf engine format_tree (conversions, flags, widths,
 * precisions, '*', positional n$ arguments, digit grouping, and the %g
 * fallback for values an integer conversion cannot show), the plans of
 * formats used again, the built-in sprintf and the printf statement, and
 * the multibyte counting routines behind %s. Writing the text is
 * efwrite's (print.cpp); a redirection is opened by the redirection
 * table.
 */
#include "builtin/builtin.h"

#include "array/array.h"
#include "io/io.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

enum { EXIT_FORMAT = 2, SCRATCH_SIZE = 30, OUT_SIZE = 512, DEFAULT_PREC = 6, STATEMENT_KEEP = 1 << 16 };

/* A scratch buffer that starts inside its record and moves to the heap to grow. */
struct Scratch {
	char local[SCRATCH_SIZE];
	char *buf;
	size_t size;
};

/* Integer text built backwards: the digits are buf[start .. size). */
struct Digits {
	Scratch s;
	size_t start;
};

/* One call of format_tree. */
struct Call {
	const char *fmt;
	size_t n0;
	Node **args;		/* [0] the format, [1 ..] the values */
	long count;		/* with the format */
	long cur_arg;		/* the next sequential argument */
	long max_pos;		/* the highest n$ argument used */
	bool used_dollar;
	bool need_format;	/* a '%' still waits for its conversion letter */
	bool toofew;
	size_t at;		/* offset of the character being processed */
	PrintfOut out;
	char *local_out;	/* the caller's own first buffer, which is not freed, or null */
	Digits digits;
	Scratch decimal;	/* "%.0f" text of a %d or %i value */
	PrintfPlan *planning;	/* set while a format is parsed once for later calls */
};

/* One conversion specification. */
struct Spec {
	int32_t fw;
	int32_t prec;
	int32_t *cur;		/* the number being read: &fw, &prec, or none */
	bool have_prec;
	long pos_arg;
	bool lj, alt, zero_flag, quote_flag;
	bool seen_l, seen_L, seen_h;
	char signchar;		/* 0, ' ' or '+' */
	char fill;
};

enum Step {
	MORE,		/* the conversion goes on */
	DONE,		/* converted: the literal text restarts after it */
	INVALID,	/* its text stays literal */
	ENDED,		/* the format ended inside it */
	STEERED		/* planning: the arguments steer the parse ('*', '$') */
};

struct Conversion;

}

/*
 * A format parsed once: literal pieces of the format text, single '%'
 * signs, and conversions with their specification as read. Formats
 * whose parse depends on argument values ('*', n$) are not planned.
 * Outside the anonymous namespace: builtin_state's plans point to it.
 */
struct PrintfPlanStep {
	enum Kind { LITERAL, PERCENT, CONVERT } kind;
	size_t start, len;	/* LITERAL: the piece of the format */
	size_t at;		/* CONVERT: offset of the conversion letter */
	char letter;
	const Conversion *cv;
	Spec spec;
};

namespace {
void scratch_init(Scratch *s)
{
	s->buf = s->local;
	s->size = SCRATCH_SIZE;
}

void scratch_free(Scratch *s)
{
	if (s->buf != s->local)
		efree(s->buf);
	scratch_init(s);
}

void call_free(Call *c)
{
	if (c->out.buf != c->local_out)
		efree(c->out.buf);
	scratch_free(&c->digits.s);
	scratch_free(&c->decimal);
}

/* A format error: the message as it stands, then the run ends with status 2. */
[[noreturn]] __attribute__((format(printf, 2, 3))) void fail(Call *c, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	err(false, "", format, args);
	va_end(args);
	call_free(c);
	tesk_exit(EXIT_FORMAT);
}

[[noreturn]] void ran_out(Call *c)
{
	char *whole = estrdup(c->fmt, c->n0);
	msg("%s\n\t`%s'\n\t%*s%s", _("fatal: not enough arguments to satisfy format string"), whole,
	    (int) c->at, "", _("^ ran out for this one"));
	efree(whole);
	call_free(c);
	tesk_exit(EXIT_FORMAT);
}

/* A width or precision that cannot be honoured. */
[[noreturn]] void too_large(Call *c)
{
	fail(c, "%s", _("fatal: field width or precision is out of range"));
}

/* ------------------------------------------------------------ output */

void out_need(Call *c, size_t n)
{
	PrintfOut *o = &c->out;
	if (o->len + n <= o->room)
		return;
	size_t size = o->room + 2;
	while (o->len + n + 2 > size)
		size *= 2;
	if (o->buf == c->local_out) {
		char *heap;
		emalloc(heap, char *, size, "format_tree");
		std::memcpy(heap, o->buf, o->len);
		o->buf = heap;
	} else
		erealloc(o->buf, char *, size, "format_tree");
	o->room = size - 2;
}

void out_bytes(Call *c, const char *text, size_t n)
{
	out_need(c, n);
	std::memcpy(c->out.buf + c->out.len, text, n);
	c->out.len += n;
}

void out_fill(Call *c, char ch, size_t n)
{
	out_need(c, n);
	std::memset(c->out.buf + c->out.len, ch, n);
	c->out.len += n;
}

/* Pads text of textlen units (bytes or characters) to the width and outputs its nbytes bytes. */
void pad_out(Call *c, const Spec *sp, const char *text, size_t nbytes, long textlen)
{
	long pad = (long) sp->fw - textlen;
	if (!sp->lj && pad > 0)
		out_fill(c, sp->fill, (size_t) pad);
	out_bytes(c, text, nbytes);
	if (sp->lj && pad > 0)
		out_fill(c, ' ', (size_t) pad);
}

/* ------------------------------------------------------------ digits */

void digits_reset(Digits *d)
{
	d->start = d->s.size;
}

/* Makes room for at least n more digits in front, keeping the digits at the end. */
void digits_room(Digits *d, size_t n)
{
	size_t used = d->s.size - d->start;
	if (d->start >= n)
		return;
	size_t size = d->s.size;
	while (size - used < n)
		size *= 2;
	char *nb;
	emalloc(nb, char *, size, "format_tree");
	std::memcpy(nb + size - used, d->s.buf + d->start, used);
	scratch_free(&d->s);
	d->s.buf = nb;
	d->s.size = size;
	d->start = size - used;
}

void digit_prepend(Digits *d, char ch)
{
	digits_room(d, 1);
	d->s.buf[--d->start] = ch;
}

const char *digits_text(const Digits *d) { return d->s.buf + d->start; }
long digits_len(const Digits *d) { return (long) (d->s.size - d->start); }

/* Digit grouping of the locale: group sizes from loc.grouping, the first counted from the right. */
struct Grouping {
	bool on;
	int size;
	int count;
	const char *next;
	char sep;
};

void group_start(Grouping *g, bool wanted)
{
	g->on = wanted && core_state.loc.grouping != nullptr && core_state.loc.grouping[0] > 0;
	g->size = g->on ? core_state.loc.grouping[0] : 0;
	g->next = g->on ? core_state.loc.grouping + 1 : nullptr;
	g->count = 0;
	g->sep = g->on ? core_state.loc.thousands_sep[0] : '\0';
}

/* Called before each digit: a separator when the group is complete. */
void group_step(Grouping *g, Digits *d)
{
	if (!g->on)
		return;
	if (g->count == g->size) {
		digit_prepend(d, g->sep);
		g->count = 0;
		char nx = *g->next;
		if (nx == CHAR_MAX || nx < 0)
			g->on = false;
		else if (nx != 0) {	/* 0 keeps the size for the rest */
			g->size = nx;
			g->next++;
		}
	}
	g->count++;
}

bool locale_groups()
{
	return core_state.loc.thousands_sep != nullptr && core_state.loc.thousands_sep[0] != '\0';
}

/* ------------------------------------------------------------ conversions */

/*
 * A finite value without the '#' and apostrophe flags and with a modest
 * precision: the shortest exact digits of the standard library, which
 * gives the text printf gives, padded here. Answers false for the rest.
 */
bool quick_float(Call *c, const Spec *sp, double val, char letter, int prec)
{
	if (!std::isfinite(val) || sp->alt || sp->quote_flag || run_modes.use_lc_numeric || prec > 100)
		return false;
	char lower = (char) (letter | 0x20);
	std::chars_format form = lower == 'f' ? std::chars_format::fixed
				 : lower == 'e' ? std::chars_format::scientific : std::chars_format::general;
	char buf[400];
	char *text = buf + 1;	/* room for a sign in front */
	std::to_chars_result r = std::to_chars(text, buf + sizeof(buf), val, form, lower == 'g' && prec == 0 ? 1 : prec);
	if (r.ec != std::errc())
		return false;
	size_t len = (size_t) (r.ptr - text);
	if (letter == 'E' || letter == 'G')
		for (char *p = text; p < r.ptr; p++)
			if (*p == 'e')
				*p = 'E';
	if (*text != '-' && sp->signchar != 0) {
		*--text = sp->signchar;
		len++;
	}
	size_t pad = sp->fw > 0 && (size_t) sp->fw > len ? (size_t) sp->fw - len : 0;
	if (sp->lj) {
		out_bytes(c, text, len);
		out_fill(c, ' ', pad);
	} else if (sp->zero_flag) {
		size_t sign = *text == '-' || *text == '+' || *text == ' ' ? 1 : 0;
		out_bytes(c, text, sign);
		out_fill(c, '0', pad);
		out_bytes(c, text + sign, len - sign);
	} else {
		out_fill(c, ' ', pad);
		out_bytes(c, text, len);
	}
	return true;
}

/* The platform's conversion of a floating value, written straight into the output. */
void format_float(Call *c, const Spec *sp, double val, char letter)
{
	int prec = sp->have_prec ? sp->prec : DEFAULT_PREC;
	if (quick_float(c, sp, val, letter, prec))
		return;
	char f[16];
	char *p = f;
	*p++ = '%';
	if (sp->lj)
		*p++ = '-';
	if (sp->signchar != 0)
		*p++ = sp->signchar;
	if (sp->alt)
		*p++ = '#';
	if (sp->zero_flag)
		*p++ = '0';
	if (sp->quote_flag)
		*p++ = '\'';
	std::memcpy(p, "*.*", 3);
	p += 3;
	*p++ = letter == 'F' ? 'f' : letter;
	*p = '\0';

	/* The platform writes at most INT_MAX bytes: the digits of 1e308 with separators, the precision, the width. */
	if ((size_t) prec + 450 >= INT_MAX || sp->fw >= INT_MAX)
		too_large(c);
	out_need(c, (size_t) sp->fw + (size_t) prec + 11);
	bool local_numeric = sp->quote_flag && !run_modes.use_lc_numeric;
	if (local_numeric)
		std::setlocale(LC_NUMERIC, "");
	int n;
	for (;;) {
		size_t avail = c->out.room - c->out.len + 1;
		n = std::snprintf(c->out.buf + c->out.len, avail, f, (int) sp->fw, prec, val);
		if (n < 0 || (size_t) n < avail)
			break;
		out_need(c, (size_t) n);
	}
	if (local_numeric)
		std::setlocale(LC_NUMERIC, "C");
	if (n < 0)
		too_large(c);
	c->out.len += (size_t) n;
}

void out_of_range(Call *c, const Spec *sp, double val, char letter)
{
	if (do_lint())
		lintwarn(_("[s]printf: value %g is out of range for `%%%c' format"), val, letter);
	format_float(c, sp, val, 'g');
}

/* Zero padding for the integer conversions: "%05d" or "%.3d". */
void choose_fill(Spec *sp)
{
	if (!sp->lj && ((sp->zero_flag && !sp->have_prec) || (sp->fw == 0 && sp->have_prec)))
		sp->fill = '0';
}

/*
 * Outputs an integer: the prefix (a sign, "0x" or the octal "0"), zeros
 * up to the precision, then the digits, padded to the width. A sign or
 * "0x" goes before zero padding, the octal "0" after it.
 */
void integer_out(Call *c, Spec *sp, const char *prefix, size_t nprefix, bool prefix_first)
{
	if (sp->prec > sp->fw)
		sp->fw = sp->prec;
	const char *digits = digits_text(&c->digits);
	size_t ndigits = (size_t) digits_len(&c->digits);
	/* "%.-d" leaves a precision of -1, which asks for no zeros */
	size_t zeros = sp->have_prec && sp->prec > 0 && (size_t) sp->prec > ndigits ? (size_t) sp->prec - ndigits : 0;
	size_t len = nprefix + zeros + ndigits;
	size_t pad = (size_t) sp->fw > len ? (size_t) sp->fw - len : 0;
	if (!sp->lj && pad > 0) {
		if (prefix_first && sp->fill == '0') {
			out_bytes(c, prefix, nprefix);
			nprefix = 0;
		}
		out_fill(c, sp->fill, pad);
	}
	out_bytes(c, prefix, nprefix);
	out_fill(c, '0', zeros);
	out_bytes(c, digits, ndigits);
	if (sp->lj && pad > 0)
		out_fill(c, ' ', pad);
}

/* The "%.0f" text of a non-negative whole value; 0 when it cannot be written. */
size_t decimal_text(Call *c, double val)
{
	Scratch *s = &c->decimal;
	int n = std::snprintf(s->buf, s->size, "%.0f", val);
	if (n >= 0 && (size_t) n >= s->size) {
		scratch_free(s);
		s->size = (size_t) n + 1;
		emalloc(s->buf, char *, s->size, "format_tree");
		n = std::snprintf(s->buf, s->size, "%.0f", val);
	}
	return n > 0 ? (size_t) n : 0;
}

/* The decimal digits of v, backwards into the digit buffer, grouped when asked. */
void decimal_digits(Digits *d, Grouping *g, uint64_t v)
{
	if (!g->on) {
		digits_room(d, 20);
		char *p = d->s.buf + d->start;
		do {
			*--p = (char) ('0' + v % 10);
			v /= 10;
		} while (v != 0);
		d->start = (size_t) (p - d->s.buf);
		return;
	}
	do {
		group_step(g, d);
		digit_prepend(d, (char) ('0' + v % 10));
		v /= 10;
	} while (v != 0);
}

void conv_signed(Call *c, Spec *sp, Node *arg, char letter)
{
	double val = force_number(arg)->numval;
	Grouping g;
	group_start(&g, sp->quote_flag);
	digits_reset(&c->digits);
	bool negative;
	if (std::fabs(val) < 9.0e18) {	/* exact in 64 bits: the same digits as "%.0f", made faster */
		int64_t v = (int64_t) val;	/* truncated toward zero; -0 counts as 0 */
		if (sp->have_prec && sp->prec == 0 && v == 0) {
			pad_out(c, sp, "", 0, 0);
			return;
		}
		negative = v < 0;
		decimal_digits(&c->digits, &g, negative ? 0 - (uint64_t) v : (uint64_t) v);
	} else {
		if (!std::isfinite(val)) {
			out_of_range(c, sp, val, letter);
			return;
		}
		double tmpval = double_to_int(val);
		negative = tmpval < 0;
		size_t n = decimal_text(c, std::fabs(tmpval));
		if (n == 0) {
			out_of_range(c, sp, val, letter);
			return;
		}
		for (size_t k = n; k > 0; k--) {
			group_step(&g, &c->digits);
			digit_prepend(&c->digits, c->decimal.buf[k - 1]);
		}
	}
	char sign = negative ? '-' : sp->signchar;
	choose_fill(sp);
	integer_out(c, sp, &sign, sign != 0 ? 1 : 0, true);
}

void conv_unsigned(Call *c, Spec *sp, Node *arg, char letter)
{
	double val = force_number(arg)->numval;
	double tmpval = double_to_int(val);
	if (!sp->alt && sp->have_prec && sp->prec == 0 && tmpval == 0) {
		pad_out(c, sp, "", 0, 0);
		return;
	}
	uint32_t uval;
	double back;	/* the converted integer, to compare with the value */
	if (val < 0) {
		int32_t s = (int32_t) double_to_uint32(val);
		uval = (uint32_t) s;
		back = s;
	} else {
		uval = double_to_uint32(val);
		back = uval;
	}
	if (back != tmpval) {
		out_of_range(c, sp, val, letter);
		return;
	}
	unsigned base = letter == 'o' ? 8 : letter == 'u' ? 10 : 16;
	const char *digit_chars = letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
	Grouping g;
	group_start(&g, base == 10 && sp->quote_flag);
	digits_reset(&c->digits);
	uint32_t v = uval;
	do {
		group_step(&g, &c->digits);
		digit_prepend(&c->digits, digit_chars[v % base]);
		v /= base;
	} while (v != 0);
	choose_fill(sp);
	char prefix[2] = {'0', letter};
	size_t nprefix = !sp->alt || uval == 0 ? 0 : base == 16 ? 2 : base == 8 ? 1 : 0;
	integer_out(c, sp, prefix, nprefix, base == 16);
}

void conv_float(Call *c, Spec *sp, Node *arg, char letter)
{
	format_float(c, sp, force_number(arg)->numval, letter);
}

void conv_char(Call *c, Spec *sp, Node *arg, char)
{
	if ((arg->flags & (MAYBE_NUM | NUMBER)) == MAYBE_NUM)
		(void) force_number(arg);
	if ((arg->flags & NUMBER) != 0) {
		uint32_t uval = double_to_uint32(arg->numval);
		if (core_state.tesk_mb_cur_max > 1) {
			char mb[MB_LEN_MAX];
			mbstate_t st;
			std::memset(&st, 0, sizeof(st));
			size_t n = std::wcrtomb(mb, (wchar_t) uval, &st);
			if (n != (size_t) -1) {
				pad_out(c, sp, mb, n, (long) n);
				return;
			}
		}
		if (do_lint() && uval > 255)
			lintwarn(_("[s]printf: value %g is too big for %%c format"), arg->numval);
		char byte = (char) (uval & 0xff);
		pad_out(c, sp, &byte, 1, 1);
		return;
	}
	arg = force_string(arg);
	if (arg->stlen == 0) {	/* a field's text need not be followed by a NUL */
		pad_out(c, sp, "", 1, 1);
		return;
	}
	size_t n = core_state.tesk_mb_cur_max > 1 ? char_byte_length(arg->stptr, arg->stlen) : 1;
	pad_out(c, sp, arg->stptr, n, (long) n);
}

void string_out(Call *c, const Spec *sp, Node *arg)
{
	const char *text = arg->stptr;
	size_t len = arg->stlen;
	if (sp->fw == 0 && !sp->have_prec) {
		out_bytes(c, text, len);
		return;
	}
	size_t chars, nbytes;
	if (core_state.tesk_mb_cur_max == 1) {
		chars = nbytes = sp->have_prec && (size_t) sp->prec < len ? (size_t) sp->prec : len;
	} else if (sp->have_prec) {
		chars = (size_t) sp->prec;
		nbytes = prefix_bytes(text, len, &chars);
	} else {
		chars = value_chars(arg);
		nbytes = len;
	}
	pad_out(c, sp, text, nbytes, (long) chars);
}

/*
 * A number whose text is not current becomes text on a copy: the value
 * itself may be in the middle of its own conversion through CONVFMT or
 * OFMT (which adopts the text a conversion makes), so it is left alone.
 */
void conv_string(Call *c, Spec *sp, Node *arg, char)
{
	bool current = (arg->flags & STRCUR) != 0 && (arg->stfmt == -1 || arg->stfmt == core_state.CONVFMTidx);
	if (current || (arg->flags & NUMCUR) == 0) {
		string_out(c, sp, force_string(arg));
		return;
	}
	if (builtin_state.converting_number) {	/* CONVFMT itself asks for %s of a number */
		format_float(c, sp, arg->numval, 'g');
		return;
	}
	Node *copy = make_number(arg->numval);
	builtin_state.converting_number = true;
	copy = force_string(copy);
	builtin_state.converting_number = false;
	string_out(c, sp, copy);
	unref(copy);
}

struct Conversion {
	char letter;
	void (*convert)(Call *c, Spec *sp, Node *arg, char letter);
};

const Conversion conversions[] = {
	{'c', conv_char},
	{'s', conv_string},
	{'d', conv_signed},
	{'i', conv_signed},
	{'o', conv_unsigned},
	{'u', conv_unsigned},
	{'x', conv_unsigned},
	{'X', conv_unsigned},
	{'e', conv_float},
	{'E', conv_float},
	{'f', conv_float},
	{'F', conv_float},
	{'g', conv_float},
	{'G', conv_float},
};

const Conversion *find_conversion(char ch)
{
	for (const Conversion &cv : conversions)
		if (cv.letter == ch)
			return &cv;
	return nullptr;
}

/* ------------------------------------------------------------ scanning */

/* A new step at the end of a plan being made. */
PrintfPlanStep *plan_step(PrintfPlan *p)
{
	if (p->nsteps == p->room) {
		p->room = p->room == 0 ? 8 : p->room * 2;
		erealloc(p->steps, PrintfPlanStep *, p->room * sizeof(PrintfPlanStep), "format_tree");
	}
	return &p->steps[p->nsteps++];
}

/* Literal text of the format: output, or recorded (joined to the piece before it when they touch). */
void literal_out(Call *c, size_t start, size_t len)
{
	if (len == 0)
		return;
	if (c->planning == nullptr) {
		out_bytes(c, c->fmt + start, len);
		return;
	}
	PrintfPlan *p = c->planning;
	if (p->nsteps > 0) {
		PrintfPlanStep *last = &p->steps[p->nsteps - 1];
		if (last->kind == PrintfPlanStep::LITERAL && last->start + last->len == start) {
			last->len += len;
			return;
		}
	}
	PrintfPlanStep *st = plan_step(p);
	st->kind = PrintfPlanStep::LITERAL;
	st->start = start;
	st->len = len;
}

/* The argument of a conversion or of '*'; null (and toofew) when none is left. */
Node *take_arg(Call *c, const Spec *sp)
{
	if (sp->pos_arg > 0) {
		if (c->cur_arg > 1)
			fail(c, "%s", _("fatal: must use `count$' on all formats or none"));
		if (sp->pos_arg > c->max_pos)
			c->max_pos = sp->pos_arg;
		return c->args[sp->pos_arg];
	}
	if (c->used_dollar)
		fail(c, "%s", _("fatal: must use `count$' on all formats or none"));
	if (c->cur_arg >= c->count) {
		c->toofew = true;
		return nullptr;
	}
	return c->args[c->cur_arg++];
}

int32_t add_digit(Call *c, int32_t v, char ch)
{
	int d = ch - '0';
	if (v > (INT32_MAX - d) / 10)
		too_large(c);
	return v * 10 + d;
}

long read_count(Call *c, size_t *pos)
{
	long v = 0;
	for (; *pos < c->n0 && std::isdigit((unsigned char) c->fmt[*pos]); (*pos)++)
		v = v > (LONG_MAX - 9) / 10 ? LONG_MAX : v * 10 + (c->fmt[*pos] - '0');
	return v;
}

Step flag_checked(const Spec *sp)
{
	return sp->cur == &sp->fw ? MORE : INVALID;
}

Step spec_digits(Call *c, Spec *sp, size_t *pos, char first)
{
	if (sp->cur == nullptr)
		return INVALID;
	if (sp->prec >= 0)
		*sp->cur = first - '0';
	for (; *pos < c->n0 && std::isdigit((unsigned char) c->fmt[*pos]); (*pos)++)
		if (sp->prec >= 0)
			*sp->cur = add_digit(c, *sp->cur, c->fmt[*pos]);
	if (sp->prec < 0)
		sp->have_prec = false;
	if (sp->cur == &sp->prec)
		sp->cur = nullptr;
	return *pos >= c->n0 ? ENDED : MORE;
}

Step spec_dollar(Call *c, Spec *sp)
{
	if (c->planning != nullptr)
		return STEERED;
	if (do_traditional())
		fail(c, "%s", _("fatal: `$' is not permitted in awk formats"));
	if (sp->cur == &sp->prec)
		fail(c, "%s", _("fatal: `$' not permitted after period in format"));
	sp->pos_arg = sp->fw;
	sp->fw = 0;
	c->used_dollar = true;
	if (sp->pos_arg < 1)
		fail(c, "%s", _("fatal: arg count with `$' must be > 0"));
	if (sp->pos_arg >= c->count)
		fail(c, _("fatal: arg count %ld greater than total number of supplied arguments"), sp->pos_arg);
	return MORE;
}

/* '*': the width or precision from an argument, the next one or a positional one. */
Step spec_star(Call *c, Spec *sp, size_t *pos)
{
	if (sp->cur == nullptr)
		return INVALID;
	if (c->planning != nullptr)
		return STEERED;
	Node *arg;
	if (!do_traditional() && *pos < c->n0 && std::isdigit((unsigned char) c->fmt[*pos])) {
		long argnum = read_count(c, pos);
		if (*pos >= c->n0 || c->fmt[*pos] != '$')
			fail(c, "%s", _("fatal: no `$' supplied for positional field width or precision"));
		(*pos)++;
		if (argnum < 1)	/* argument 0 is the format itself */
			fail(c, "%s", _("fatal: arg count with `$' must be > 0"));
		if (argnum >= c->count) {
			c->toofew = true;
			return DONE;
		}
		if (argnum > c->max_pos)
			c->max_pos = argnum;
		arg = c->args[argnum];
	} else if ((arg = take_arg(c, sp)) == nullptr)
		return DONE;

	/* A width beyond 32 bits or not a number cannot be honoured; a negative precision is none. */
	double d = force_number(arg)->numval;
	bool width = sp->cur == &sp->fw;
	int64_t v;
	if (!width && std::trunc(d) < 0)
		v = -1;
	else if (!double_to_bounded_int(d, width ? -INT32_MAX : 0, INT32_MAX, &v))
		too_large(c);
	if (width) {
		if (v < 0) {
			v = -v;
			sp->lj = true;
		}
		sp->fw = (int32_t) v;
	} else {
		sp->prec = (int32_t) v;
		sp->have_prec = v >= 0;
		sp->cur = nullptr;
	}
	return MORE;
}

Step spec_percent(Call *c, const Spec *sp)
{
	c->need_format = false;
	if (do_lint()) {
		if (sp->fw != 0 && !sp->have_prec)
			lintwarn("%s", _("field width is ignored for `%%' specifier"));
		else if (sp->fw == 0 && sp->have_prec)
			lintwarn("%s", _("precision is ignored for `%%' specifier"));
		else if (sp->fw != 0 && sp->have_prec)
			lintwarn("%s", _("field width and precision are ignored for `%%' specifier"));
	}
	if (c->planning != nullptr)
		plan_step(c->planning)->kind = PrintfPlanStep::PERCENT;
	else
		out_bytes(c, "%", 1);
	return DONE;
}

/* 'l', 'L' and 'h' mean nothing here; each may appear once in a specification. */
Step spec_modifier(Call *c, bool *seen, bool *warned, const char *lint_text, const char *posix_text)
{
	if (*seen)
		return INVALID;
	*seen = true;
	if (do_lint() && !*warned) {
		*warned = true;
		lintwarn("%s", lint_text);
	}
	if (do_posix())
		fail(c, "%s", posix_text);
	return MORE;
}

Step spec_conversion(Call *c, Spec *sp, char ch)
{
	const Conversion *cv = find_conversion(ch);
	if (cv == nullptr) {
		if (do_lint() && std::isalpha((unsigned char) ch))
			lintwarn(_("ignoring unknown format specifier character `%c': no argument converted"), ch);
		return INVALID;
	}
	c->need_format = false;
	if (c->planning != nullptr) {
		PrintfPlanStep *st = plan_step(c->planning);
		st->kind = PrintfPlanStep::CONVERT;
		st->at = c->at;
		st->letter = ch;
		st->cv = cv;
		st->spec = *sp;
		return DONE;
	}
	Node *arg = take_arg(c, sp);
	if (arg != nullptr)
		cv->convert(c, sp, arg, ch);
	return DONE;
}

Step spec_char(Call *c, Spec *sp, size_t *pos)
{
	char ch = c->fmt[(*pos)++];
	switch (ch) {
	case '%':
		return spec_percent(c, sp);
	case '0':
		if (sp->cur == &sp->fw)
			sp->zero_flag = true;
		if (sp->lj)
			return MORE;
		return spec_digits(c, sp, pos, ch);
	case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
		return spec_digits(c, sp, pos, ch);
	case '$':
		return spec_dollar(c, sp);
	case '*':
		return spec_star(c, sp, pos);
	case '-':
		if (sp->prec < 0)
			return INVALID;
		if (sp->cur == &sp->prec) {
			sp->prec = -1;
			return MORE;
		}
		sp->fill = ' ';
		sp->lj = true;
		return flag_checked(sp);
	case ' ':
		if (sp->signchar == 0)
			sp->signchar = ' ';
		return flag_checked(sp);
	case '+':
		sp->signchar = '+';
		return flag_checked(sp);
	case '#':
		sp->alt = true;
		return flag_checked(sp);
	case '\'':
		if (locale_groups())
			sp->quote_flag = true;
		return flag_checked(sp);
	case '.':
		if (sp->cur != &sp->fw)
			return INVALID;
		sp->cur = &sp->prec;
		sp->have_prec = true;
		return MORE;
	case 'l':
		return spec_modifier(c, &sp->seen_l, &builtin_state.warned_l,
				     _("`l' is meaningless in awk formats; ignored"),
				     _("fatal: `l' is not permitted in POSIX awk formats"));
	case 'L':
		return spec_modifier(c, &sp->seen_L, &builtin_state.warned_L,
				     _("`L' is meaningless in awk formats; ignored"),
				     _("fatal: `L' is not permitted in POSIX awk formats"));
	case 'h':
		return spec_modifier(c, &sp->seen_h, &builtin_state.warned_h,
				     _("`h' is meaningless in awk formats; ignored"),
				     _("fatal: `h' is not permitted in POSIX awk formats"));
	default:
		return spec_conversion(c, sp, ch);
	}
}

/* Reads the conversion after the '%' at pos - 1; answers where scanning goes on. */
size_t read_spec(Call *c, size_t pos, Step *result)
{
	Spec sp;
	std::memset(&sp, 0, sizeof(sp));
	sp.cur = &sp.fw;
	sp.fill = ' ';
	c->need_format = true;
	while (pos < c->n0) {
		c->at = pos;
		Step s = spec_char(c, &sp, &pos);
		if (c->toofew)
			ran_out(c);
		if (s != MORE) {
			*result = s;
			return pos;
		}
	}
	*result = ENDED;
	return pos;
}

void end_lint(const Call *c)
{
	if (c->need_format)
		lintwarn("%s", _("[s]printf: format specifier does not have control letter"));
	long used = c->used_dollar ? c->max_pos + 1 : c->cur_arg;
	if (used < c->count)
		lintwarn("%s", _("too many arguments supplied for format string"));
}

/*
 * Walks the format: literal text and conversions, output as they come
 * or recorded in the plan being made. Answers false when planning meets
 * a '*' or an n$.
 */
bool scan(Call *c)
{
	size_t lit = 0;	/* start of the literal text not yet output */
	size_t pos = 0;
	while (pos < c->n0) {
		const void *pct = std::memchr(c->fmt + pos, '%', c->n0 - pos);
		if (pct == nullptr)
			break;
		pos = (size_t) (static_cast<const char *>(pct) - c->fmt);
		literal_out(c, lit, pos - lit);
		lit = pos;
		Step s;
		pos = read_spec(c, pos + 1, &s);
		if (s == STEERED)
			return false;
		if (s == DONE)
			lit = pos;
		else if (s == ENDED)
			break;
	}
	if (do_lint())
		end_lint(c);
	literal_out(c, lit, c->n0 - lit);
	return true;
}

/* The same output as scan, from a plan of the same format. */
void run_plan(Call *c, const PrintfPlan *p)
{
	for (size_t i = 0; i < p->nsteps; i++) {
		const PrintfPlanStep &st = p->steps[i];
		switch (st.kind) {
		case PrintfPlanStep::LITERAL:
			out_bytes(c, c->fmt + st.start, st.len);
			break;
		case PrintfPlanStep::PERCENT:
			out_bytes(c, "%", 1);
			break;
		case PrintfPlanStep::CONVERT:
			if (c->cur_arg >= c->count) {
				c->at = st.at;
				ran_out(c);
			}
			Spec sp = st.spec;
			st.cv->convert(c, &sp, c->args[c->cur_arg++], st.letter);
			break;
		}
	}
}

void call_init(Call *c, const char *fmt, size_t n0, Node **args, long count)
{
	c->fmt = fmt;
	c->n0 = n0;
	c->args = args;
	c->count = count;
	c->cur_arg = 1;
	c->max_pos = 0;
	c->used_dollar = false;
	c->need_format = false;
	c->toofew = false;
	c->at = 0;
	c->out.buf = nullptr;
	c->out.len = 0;
	c->out.room = 0;
	c->local_out = nullptr;
	scratch_init(&c->digits.s);
	scratch_init(&c->decimal);
	c->planning = nullptr;
}

/*
 * Plans of recent formats, found by the text's address and checked
 * against its bytes. A format is planned the second time it is seen, so
 * that formats made anew for each call cost one copy and no parse more.
 * With lint on every call scans, for the warnings.
 */
enum { PLAN_MAX_FORMAT = 256 };

void make_plan(PrintfPlan *p)
{
	Call c;
	call_init(&c, p->text, p->len, nullptr, 0);
	c.planning = p;
	p->nsteps = 0;
	p->state = scan(&c) ? PrintfPlan::READY : PrintfPlan::SCANNED;
}

const PrintfPlan *plan_for(const char *fmt, size_t n0)
{
	if (n0 > PLAN_MAX_FORMAT || do_lint())
		return nullptr;
	PrintfPlan *p = &builtin_state.plans[((uintptr_t) fmt >> 4 ^ n0) % PRINTF_PLAN_SLOTS];
	if (p->state != PrintfPlan::EMPTY && p->key == fmt && p->len == n0 && std::memcmp(p->text, fmt, n0) == 0) {
		if (p->state == PrintfPlan::SEEN)
			make_plan(p);
		return p->state == PrintfPlan::READY ? p : nullptr;
	}
	erealloc(p->text, char *, n0 + 1, "format_tree");
	std::memcpy(p->text, fmt, n0);
	p->key = fmt;
	p->len = n0;
	p->state = PrintfPlan::SEEN;
	return nullptr;
}

/* Formats the call's arguments into its output buffer, which must have room. */
void format_call(Call *c)
{
	const PrintfPlan *p = plan_for(c->fmt, c->n0);
	if (p != nullptr)
		run_plan(c, p);
	else
		scan(c);
	scratch_free(&c->digits.s);
	scratch_free(&c->decimal);
}

}

/* A short result is built on the stack and copied to a text of its own size; a long one is adopted. */
Node *format_tree(const char *fmt_string, size_t n0, Node **the_args, long num_args)
{
	Call c;
	char local[OUT_SIZE];
	call_init(&c, fmt_string, n0, the_args, num_args);
	c.out.buf = c.local_out = local;
	c.out.room = OUT_SIZE - 2;
	format_call(&c);
	if (c.out.buf == local)
		return make_string(local, c.out.len);
	return make_str_node(c.out.buf, c.out.len, STR_ADOPT);
}

/* ---------------------------------------------------- multibyte counts */

size_t mbc_char_count(const char *ptr, size_t numbytes)
{
	return core_state.tesk_mb_cur_max == 1 ? numbytes : count_chars(ptr, numbytes);
}

size_t mbc_byte_count(const char *ptr, size_t numbytes, size_t numchars)
{
	return prefix_bytes(ptr, numbytes, &numchars);
}

/* ------------------------------------------------------ sprintf, printf */

/* Pops nargs values into args_array, the format at 0, and makes the format text. */
static void pop_printf_args(int nargs)
{
	for (int i = nargs - 1; i >= 0; i--) {
		Node *t = POP();
		if (t->type == Node_var_array) {
			for (int j = i + 1; j < nargs; j++)
				DEREF(eval_state.args_array[j]);
			scalar_context_fatal(t);
		}
		eval_state.args_array[i] = t;
	}
	eval_state.args_array[0] = force_string(eval_state.args_array[0]);
}

static void release_printf_args(int nargs)
{
	for (int i = 0; i < nargs; i++)
		DEREF(eval_state.args_array[i]);
}

Node *printf_common(int nargs)
{
	pop_printf_args(nargs);
	Node *r = format_tree(eval_state.args_array[0]->stptr, eval_state.args_array[0]->stlen, eval_state.args_array, nargs);
	release_printf_args(nargs);
	return r;
}

Node *do_sprintf(int nargs)
{
	if (nargs == 0)
		fatal("%s", _("sprintf: no arguments"));
	return printf_common(nargs);
}

/* A redirection target on the stack top (or nargs below it) must be a scalar. */
static Redirection *open_target(Node *target, int redirtype)
{
	if (target->type == Node_var_array)
		scalar_context_fatal(target);
	int errflg = 0;
	return redirect(target, redirtype, &errflg);
}

void do_printf(int nargs, int redirtype)
{
	if (nargs == 0) {
		if (!do_traditional())
			fatal("%s", _("printf: no arguments"));
		if (do_lint())
			lintwarn("%s", _("printf: no arguments"));
		if (redirtype != 0) {
			(void) open_target(TOP(), redirtype);
			DEREF(POP());
		}
		return;
	}

	Redirection *rp = nullptr;
	FILE *fp;
	if (redirtype != 0) {
		rp = open_target(PEEK(nargs), redirtype);
		fp = rp != nullptr ? rp->output.fp : nullptr;
	} else
		fp = do_debug() ? core_state.output_fp : stdout;

	/* The text is made in the statement's own buffer, taken for the call (a
	 * failed write or format leaves it to the call) and given back after. */
	pop_printf_args(nargs);
	Call c;
	call_init(&c, eval_state.args_array[0]->stptr, eval_state.args_array[0]->stlen, eval_state.args_array, nargs);
	c.out = builtin_state.statement_out;
	builtin_state.statement_out.buf = nullptr;
	if (c.out.buf == nullptr) {
		emalloc(c.out.buf, char *, OUT_SIZE, "format_tree");
		c.out.room = OUT_SIZE - 2;
	}
	c.out.len = 0;
	format_call(&c);
	release_printf_args(nargs);
	if (redirtype != 0)
		DEREF(POP());
	if (fp != nullptr) {
		efwrite(c.out.buf, 1, c.out.len, fp, "printf", rp, true);
		if (rp != nullptr && (rp->flags & RED_TWOWAY) != 0)
			rp->output.flush_func(fp, rp->output.opaque);
	}
	if (c.out.room > STATEMENT_KEEP)	/* a huge text does not hold its memory for the rest of the run */
		efree(c.out.buf);
	else
		builtin_state.statement_out = c.out;
}
