/*
 * printf.cpp: the printf engine format_tree (conversions, flags, widths,
 * precisions, '*', positional n$ arguments, digit grouping, and the %g
 * fallback for values an integer conversion cannot show), the built-in
 * sprintf and the printf statement, and the multibyte counting routines
 * behind %s. Writing the text is efwrite's (print.cpp); a redirection is
 * opened by the redirection table.
 */
#include "builtin/builtin.h"

#include "interp/interp.h"
#include "io/io.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

enum { EXIT_FORMAT = 2, SCRATCH_SIZE = 30, OUT_SIZE = 512, DEFAULT_PREC = 6 };

/* The text being built; two bytes beyond room stay free for the value's NUL. */
struct OutBuf {
	char *buf;
	size_t len;
	size_t room;
};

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
	OutBuf out;
	Digits digits;
	Scratch decimal;	/* "%.0f" text of a %d or %i value */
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
	ENDED		/* the format ended inside it */
};

/* Set while a %s makes a number's text, which may come back here through CONVFMT. */
bool converting_number;

/* The lint warnings on length modifiers are given once per run. */
bool warned_l, warned_L, warned_h;

void scratch_init(Scratch *s)
{
	s->buf = s->local;
	s->size = SCRATCH_SIZE;
}

void scratch_free(Scratch *s)
{
	if (s->buf != s->local)
		efree(s->buf);
}

void call_free(Call *c)
{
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

/* ------------------------------------------------------------ output */

void out_need(Call *c, size_t n)
{
	OutBuf *o = &c->out;
	if (o->len + n <= o->room)
		return;
	size_t size = o->room + 2;
	while (o->len + n + 2 > size)
		size *= 2;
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

/* Zeros in front until the text is at least n long. */
void digits_pad(Digits *d, size_t n)
{
	size_t used = d->s.size - d->start;
	if (used >= n)
		return;
	digits_room(d, n - used);
	d->start -= n - used;
	std::memset(d->s.buf + d->start, '0', n - used);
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
	g->on = wanted && loc.grouping != nullptr && loc.grouping[0] > 0;
	g->size = g->on ? loc.grouping[0] : 0;
	g->next = g->on ? loc.grouping + 1 : nullptr;
	g->count = 0;
	g->sep = g->on ? loc.thousands_sep[0] : '\0';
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
	return loc.thousands_sep != nullptr && loc.thousands_sep[0] != '\0';
}

/* ------------------------------------------------------------ conversions */

/* The platform's conversion of a floating value, written straight into the output. */
void format_float(Call *c, const Spec *sp, double val, char letter)
{
	int prec = sp->have_prec ? sp->prec : DEFAULT_PREC;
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

	out_need(c, (size_t) sp->fw + (size_t) prec + 11);
	bool local_numeric = sp->quote_flag && !run_modes.use_lc_numeric;
	if (local_numeric)
		std::setlocale(LC_NUMERIC, "");
	for (;;) {
		size_t avail = c->out.room - c->out.len + 1;
		int n = std::snprintf(c->out.buf + c->out.len, avail, f, (int) sp->fw, prec, val);
		if (n < 0)
			break;
		if ((size_t) n < avail) {
			c->out.len += (size_t) n;
			break;
		}
		out_need(c, (size_t) n);
	}
	if (local_numeric)
		std::setlocale(LC_NUMERIC, "C");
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

/* Outputs the integer text in digits, a sign (or "0x") first when zero padding follows it. */
void integer_out(Call *c, Spec *sp, size_t lead)
{
	if (sp->prec > sp->fw)
		sp->fw = sp->prec;
	const char *text = digits_text(&c->digits);
	long len = digits_len(&c->digits);
	if (lead > 0 && sp->fw > len && sp->fill == '0') {
		out_bytes(c, text, lead);
		text += lead;
		len -= (long) lead;
		sp->fw -= (int32_t) lead;
	}
	pad_out(c, sp, text, (size_t) len, len);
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

void conv_signed(Call *c, Spec *sp, Node *arg, char letter)
{
	double val = force_number(arg)->numval;
	if (!std::isfinite(val)) {
		out_of_range(c, sp, val, letter);
		return;
	}
	double tmpval = double_to_int(val);
	if (sp->have_prec && sp->prec == 0 && tmpval == 0) {
		pad_out(c, sp, "", 0, 0);
		return;
	}
	bool negative = tmpval < 0;	/* -0 counts as 0 */
	double mag = std::fabs(tmpval);
	Grouping g;
	group_start(&g, sp->quote_flag);
	digits_reset(&c->digits);
	if (mag < 9.0e18) {	/* exact in 64 bits: the same digits as "%.0f", made faster */
		uint64_t v = (uint64_t) mag;
		do {
			group_step(&g, &c->digits);
			digit_prepend(&c->digits, (char) ('0' + v % 10));
			v /= 10;
		} while (v != 0);
	} else {
		size_t n = decimal_text(c, mag);
		if (n == 0) {
			out_of_range(c, sp, val, letter);
			return;
		}
		for (size_t k = n; k > 0; k--) {
			group_step(&g, &c->digits);
			digit_prepend(&c->digits, c->decimal.buf[k - 1]);
		}
	}
	if (sp->have_prec && sp->prec > 0)	/* "%.-d" leaves a precision of -1: no zeros */
		digits_pad(&c->digits, (size_t) sp->prec);
	char sign = negative ? '-' : sp->signchar;
	if (sign != 0)
		digit_prepend(&c->digits, sign);
	choose_fill(sp);
	integer_out(c, sp, sign != 0 ? 1 : 0);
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
	if (sp->have_prec && sp->prec > 0)	/* "%.-d" leaves a precision of -1: no zeros */
		digits_pad(&c->digits, (size_t) sp->prec);
	choose_fill(sp);
	if (sp->alt && uval != 0) {
		if (base == 16) {
			digit_prepend(&c->digits, letter);
			digit_prepend(&c->digits, '0');
			if (sp->fill == '0') {
				out_bytes(c, digits_text(&c->digits), 2);
				c->digits.start += 2;
				sp->fw -= 2;
			}
		} else if (base == 8)
			digit_prepend(&c->digits, '0');
	}
	integer_out(c, sp, 0);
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
		if (tesk_mb_cur_max > 1) {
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
	size_t n = 1;
	if (tesk_mb_cur_max > 1) {
		mbstate_t st;
		std::memset(&st, 0, sizeof(st));
		size_t m = std::mbrlen(arg->stptr, arg->stlen, &st);
		if (m != (size_t) -1 && m != (size_t) -2 && m > 0)
			n = m;
	}
	pad_out(c, sp, arg->stptr, n, (long) n);
}

void string_out(Call *c, const Spec *sp, const Node *arg)
{
	const char *text = arg->stptr;
	size_t len = arg->stlen;
	if (sp->fw == 0 && !sp->have_prec) {
		out_bytes(c, text, len);
		return;
	}
	long chars = mbc_char_count(text, len);
	if (sp->have_prec && sp->prec >= 0 && sp->prec < chars)
		chars = sp->prec;
	size_t nbytes = tesk_mb_cur_max > 1 ? mbc_byte_count(text, len, (size_t) chars) : (size_t) chars;
	pad_out(c, sp, text, nbytes, chars);
}

/*
 * A number whose text is not current becomes text on a copy: the value
 * itself may be in the middle of its own conversion through CONVFMT or
 * OFMT (which adopts the text a conversion makes), so it is left alone.
 */
void conv_string(Call *c, Spec *sp, Node *arg, char)
{
	bool current = (arg->flags & STRCUR) != 0 && (arg->stfmt == -1 || arg->stfmt == CONVFMTidx);
	if (current || (arg->flags & NUMCUR) == 0) {
		string_out(c, sp, force_string(arg));
		return;
	}
	if (converting_number) {	/* CONVFMT itself asks for %s of a number */
		format_float(c, sp, arg->numval, 'g');
		return;
	}
	Node *copy = make_number(arg->numval);
	converting_number = true;
	copy = force_string(copy);
	converting_number = false;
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

int32_t add_digit(int32_t v, char ch)
{
	int d = ch - '0';
	return v > (INT32_MAX - d) / 10 ? INT32_MAX : v * 10 + d;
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
			*sp->cur = add_digit(*sp->cur, c->fmt[*pos]);
	if (sp->prec < 0)
		sp->have_prec = false;
	if (sp->cur == &sp->prec)
		sp->cur = nullptr;
	return *pos >= c->n0 ? ENDED : MORE;
}

Step spec_dollar(Call *c, Spec *sp)
{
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

	double d = double_to_int(force_number(arg)->numval);
	int32_t v = std::isnan(d) ? 0 : d > INT32_MAX ? INT32_MAX : d < -INT32_MAX ? -INT32_MAX : (int32_t) d;
	if (sp->cur == &sp->fw) {
		if (v < 0) {
			v = -v;
			sp->lj = true;
		}
		sp->fw = v;
	} else {
		sp->prec = v;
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
		return spec_modifier(c, &sp->seen_l, &warned_l, _("`l' is meaningless in awk formats; ignored"),
				     _("fatal: `l' is not permitted in POSIX awk formats"));
	case 'L':
		return spec_modifier(c, &sp->seen_L, &warned_L, _("`L' is meaningless in awk formats; ignored"),
				     _("fatal: `L' is not permitted in POSIX awk formats"));
	case 'h':
		return spec_modifier(c, &sp->seen_h, &warned_h, _("`h' is meaningless in awk formats; ignored"),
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

}

Node *format_tree(const char *fmt_string, size_t n0, Node **the_args, long num_args)
{
	Call c;
	c.fmt = fmt_string;
	c.n0 = n0;
	c.args = the_args;
	c.count = num_args;
	c.cur_arg = 1;
	c.max_pos = 0;
	c.used_dollar = false;
	c.need_format = false;
	c.toofew = false;
	c.at = 0;
	emalloc(c.out.buf, char *, OUT_SIZE, "format_tree");
	c.out.len = 0;
	c.out.room = OUT_SIZE - 2;
	scratch_init(&c.digits.s);
	scratch_init(&c.decimal);

	size_t lit = 0;	/* start of the literal text not yet output */
	size_t pos = 0;
	while (pos < n0) {
		if (fmt_string[pos] != '%') {
			pos++;
			continue;
		}
		out_bytes(&c, fmt_string + lit, pos - lit);
		lit = pos;
		Step s;
		pos = read_spec(&c, pos + 1, &s);
		if (s == DONE)
			lit = pos;
		else if (s == ENDED)
			break;
	}
	if (do_lint())
		end_lint(&c);
	out_bytes(&c, fmt_string + lit, n0 - lit);
	scratch_free(&c.digits.s);
	scratch_free(&c.decimal);
	return make_str_node(c.out.buf, c.out.len, STR_ADOPT);
}

/* ---------------------------------------------------- multibyte counts */

size_t mbc_char_count(const char *ptr, size_t numbytes)
{
	if (tesk_mb_cur_max == 1)
		return numbytes;
	mbstate_t st;
	std::memset(&st, 0, sizeof(st));
	size_t n = std::mbrlen(ptr, numbytes, &st);
	if (n == (size_t) -1 || n == (size_t) -2)
		return numbytes;
	size_t count = 0;
	std::memset(&st, 0, sizeof(st));
	while (numbytes > 0) {
		n = std::mbrlen(ptr, numbytes, &st);
		if (n == 0 || n == (size_t) -1 || n == (size_t) -2)
			break;
		count++;
		ptr += n;
		numbytes -= n;
	}
	return count;
}

size_t mbc_byte_count(const char *ptr, size_t numbytes, size_t numchars)
{
	mbstate_t st;
	std::memset(&st, 0, sizeof(st));
	size_t n = std::mbrlen(ptr, numbytes, &st);
	if (n == (size_t) -1 || n == (size_t) -2)
		return numchars < numbytes ? numchars : numbytes;
	size_t sum = 0;
	std::memset(&st, 0, sizeof(st));
	for (; numchars > 0; numchars--) {
		n = std::mbrlen(ptr + sum, numbytes - sum, &st);
		if (n == 0 || n == (size_t) -1 || n == (size_t) -2)
			break;
		sum += n;
	}
	return sum;
}

/* ------------------------------------------------------ sprintf, printf */

Node *printf_common(int nargs)
{
	for (int i = nargs - 1; i >= 0; i--) {
		Node *t = POP();
		if (t->type == Node_var_array) {
			for (int j = i + 1; j < nargs; j++)
				DEREF(args_array[j]);
			scalar_context_fatal(t);
		}
		args_array[i] = t;
	}
	args_array[0] = force_string(args_array[0]);
	Node *r = format_tree(args_array[0]->stptr, args_array[0]->stlen, args_array, nargs);
	for (int i = 0; i < nargs; i++)
		DEREF(args_array[i]);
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
		fp = do_debug() ? output_fp : stdout;

	Node *text = printf_common(nargs);
	if (redirtype != 0)
		DEREF(POP());
	if (fp != nullptr) {
		efwrite(text->stptr, 1, text->stlen, fp, "printf", rp, true);
		if (rp != nullptr && (rp->flags & RED_TWOWAY) != 0)
			rp->output.flush_func(fp, rp->output.opaque);
	}
	DEREF(text);
}
