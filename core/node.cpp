/*
 * node.cpp: the value cell and its block allocator (nextfree, more_blocks),
 * making, sharing and releasing values, the number back end, and the
 * conversions between text and numbers (r_force_number, r_format_val),
 * backslash escapes, the non-decimal base test, the IEEE special texts,
 * number comparison, and the wide-character form of a value with its
 * searches. The printf engine behind r_format_val is the built-ins'.
 */
#include "core/awk.h"

#include "builtin/builtin.h"
#include "interp/interp.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstring>
#include <cwctype>

/* ------------------------------------------------------ block allocator */

FreeList nextfree[BLOCK_MAX] = {
	{0, nullptr},
	{sizeof(Node), nullptr},
	{sizeof(Bucket), nullptr},
};

/* A free block is chained through its second word, as Node::link. */
static void *&block_link(char *block) { return reinterpret_cast<void **>(block)[1]; }

void *more_blocks(int id)
{
	enum { BLOCKCHUNK = 100 };
	size_t size = nextfree[id].block_size;
	char *freep = static_cast<char *>(emalloc_real(size * BLOCKCHUNK, "more_blocks", "freep", __FILE__, __LINE__));
	char *last = freep + size * (BLOCKCHUNK - 1);
	for (char *p = freep + size; p < last; p += size)
		block_link(p) = p + size;
	block_link(last) = nullptr;
	nextfree[id].free_head = freep + size;
	return freep;
}

/* ---------------------------------------------------------- the values */

Node *(*str2number)(Node *) = r_force_number;
Node *(*format_val)(const char *, int, Node *) = r_format_val;
Node *(*make_number)(double) = r_make_number;
int (*cmp_numbers)(const Node *, const Node *) = cmp_awknums;

static const char *const values[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

/* Decodes the backslash escapes of r's text in place; answers the new length. */
static size_t scan_escapes(char *text, size_t length)
{
	const char *pf = text;
	const char *end = text + length;
	char *ptm = text;
	mbstate_t cur_state;
	std::memset(&cur_state, 0, sizeof(cur_state));

	while (pf < end) {
		if (tesk_mb_cur_max > 1) {
			size_t mblen = std::mbrlen(pf, end - pf, &cur_state);
			if (mblen > 1 && mblen != (size_t) -1 && mblen != (size_t) -2) {
				while (mblen-- > 0)
					*ptm++ = *pf++;
				continue;
			}
			if (mblen == (size_t) -1 || mblen == (size_t) -2)
				std::memset(&cur_state, 0, sizeof(cur_state));
		}
		int c = (unsigned char) *pf++;
		if (c == '\\') {
			c = parse_escape(&pf);
			if (c < 0) {
				if (do_lint())
					lintwarn(_("backslash at end of string"));
				c = '\\';
			}
		}
		*ptm++ = (char) c;
	}
	return ptm - text;
}

Node *make_str_node(const char *text, size_t length, int scan_flags)
{
	Node *r = new_value_cell(MALLOC | STRING | STRCUR, 0);
	if ((scan_flags & STR_ADOPT) != 0) {
		r->stptr = const_cast<char *>(text);
	} else {
		r->stptr = static_cast<char *>(emalloc_real(length + 2, "make_str_node", "r->stptr", __FILE__, __LINE__));
		if (length > 0)	/* an empty text may come without a buffer */
			std::memcpy(r->stptr, text, length);
	}
	r->stptr[length] = '\0';
	r->stlen = length;

	if ((scan_flags & STR_SCAN) != 0) {
		r->stlen = scan_escapes(r->stptr, length);
		r->stptr = static_cast<char *>(erealloc_real(r->stptr, r->stlen + 1, "make_str_node", "r->stptr", __FILE__, __LINE__));
		r->stptr[r->stlen] = '\0';
	}
	return r;
}

Node *r_make_number(double d)
{
	return new_value_cell(MALLOC | NUMCUR | NUMBER, d);
}

Node *r_dupnode(Node *v)
{
	Node *r = getnode();
	*r = *v;
	r->flags &= ~(FIELD | WSTRCUR | VIEW);
	r->flags |= MALLOC;
	r->refcount = 1;
	r->wstptr = nullptr;
	r->wstlen = 0;

	if ((v->flags & STRCUR) != 0) {
		r->stptr = static_cast<char *>(emalloc_real(v->stlen + 2, "r_dupnode", "r->stptr", __FILE__, __LINE__));
		std::memcpy(r->stptr, v->stptr, v->stlen);
		r->stptr[v->stlen] = '\0';
		if ((v->flags & WSTRCUR) != 0) {
			size_t bytes = (v->wstlen + 2) * sizeof(wchar_t);
			r->wstptr = static_cast<wchar_t *>(emalloc_real(bytes, "r_dupnode", "r->wstptr", __FILE__, __LINE__));
			std::memcpy(r->wstptr, v->wstptr, v->wstlen * sizeof(wchar_t));
			r->wstptr[v->wstlen] = L'\0';
			r->wstlen = v->wstlen;
			r->flags |= WSTRCUR;
		}
	}
	return r;
}

void r_unref(Node *v)
{
	if ((v->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		efree(v->stptr);
	else if ((v->flags & VIEW) != 0)
		unref(v->text_owner);
	mpfr_unset(v);
	free_wstr(v);
	freenode(v);
}

/* ------------------------------------------------------- text to number */

static bool is_hex_start(const char *cp, const char *cpend)
{
	return cpend - cp >= 2 && cp[0] == '0' && (cp[1] == 'x' || cp[1] == 'X');
}

/* The number of a text of at most 15 decimal digits, with a sign and
 * trailing white space allowed: what strtod gives, exactly and faster;
 * false for any other text. */
static bool small_decimal(const char *cp, const char *cpend, double *value)
{
	bool negative = *cp == '-';
	if (*cp == '-' || *cp == '+')
		cp++;
	const char *digits = cp;
	int64_t v = 0;
	for (; cp < cpend && static_cast<unsigned>(*cp - '0') <= 9; cp++) {
		if (cp - digits == 15)
			return false;	/* more digits than are exact; checked before v overflows */
		v = v * 10 + (*cp - '0');
	}
	if (cp == digits)
		return false;
	while (cp < cpend && std::isspace((unsigned char) *cp))
		cp++;
	if (cp != cpend)
		return false;
	*value = negative ? -static_cast<double>(v) : static_cast<double>(v);
	return true;
}

Node *r_force_number(Node *n)
{
	if ((n->flags & NUMCUR) != 0)
		return n;
	n->numval = 0.0;
	if (n->stlen == 0)
		return n;

	char *cp = n->stptr;
	char *cpend = cp + n->stlen;
	if (!do_posix()) {
		if (std::isalpha((unsigned char) *cp))
			return n;
		if (n->stlen == 4 && is_ieee_magic_val(cp)) {
			n->flags &= ~MAYBE_NUM;
			n->flags |= NUMCUR | NUMBER;
			n->numval = get_ieee_magic_val(cp);
			return n;
		}
	}
	while (cp < cpend && std::isspace((unsigned char) *cp))
		cp++;
	if (cp == cpend)
		return n;
	if (!do_posix()) {
		/* strtod would read hexadecimal text after a sign as well. */
		const char *digits = (*cp == '+' || *cp == '-') ? cp + 1 : cp;
		if (std::isalpha((unsigned char) *cp) || (!do_non_decimal_data() && is_hex_start(digits, cpend)))
			return n;
	}

	uint32_t newflags = 0;
	if ((n->flags & MAYBE_NUM) != 0) {
		newflags = NUMBER;
		n->flags &= ~MAYBE_NUM;
	}
	if (cpend - cp == 1) {
		if (std::isdigit((unsigned char) *cp)) {
			n->numval = *cp - '0';
			n->flags |= newflags | NUMCUR;
			if (cp == n->stptr)
				n->flags |= NUMINT;
		}
		return n;
	}

	/* A field's text lies in the record: end it here while it is read. */
	char save = *cpend;
	*cpend = '\0';
	char *ptr = cpend;
	errno = 0;
	if (do_non_decimal_data() && !do_traditional() && get_numbase(cp, true) != 10) {
		n->numval = nondec2awknum(cp, cpend - cp);
		n->flags |= NUMCUR;
	} else if (small_decimal(cp, cpend, &n->numval)) {
		n->flags |= NUMCUR;
	} else {
		n->numval = std::strtod(cp, &ptr);
		while (ptr < cpend && std::isspace((unsigned char) *ptr))
			ptr++;
		if (errno == 0 && ptr == cpend)
			n->flags |= NUMCUR;
	}
	*cpend = save;
	if (errno == 0 && ptr == cpend)
		n->flags |= newflags;
	else
		errno = 0;
	return n;
}

int get_numbase(const char *s, bool use_locale)
{
	int dec_point = '.';
	if (use_locale && loc.decimal_point != nullptr && loc.decimal_point[0] != '\0')
		dec_point = (unsigned char) loc.decimal_point[0];

	if (s[0] != '0')
		return 10;
	if (s[1] == 'x' || s[1] == 'X')
		return 16;
	const char *p = s;
	while (std::isdigit((unsigned char) *p))
		p++;
	if (*p == 'e' || *p == 'E' || (unsigned char) *p == dec_point)
		return 10;
	if (std::isdigit((unsigned char) s[1]) && s[1] != '8' && s[1] != '9')
		return 8;
	return 10;
}

bool is_ieee_magic_val(const char *val)
{
	if (val[0] != '+' && val[0] != '-')
		return false;
	char low[3];
	for (int i = 0; i < 3; i++)
		low[i] = (char) std::tolower((unsigned char) val[i + 1]);
	return std::memcmp(low, "inf", 3) == 0 || std::memcmp(low, "nan", 3) == 0;
}

double get_ieee_magic_val(char *val)
{
	static bool first = true;
	static double inf, nan;
	char save = val[4];
	val[4] = '\0';
	char *ptr;
	double v = std::strtod(val, &ptr);
	val[4] = save;
	if (ptr != val)
		return v;

	if (first) {
		first = false;
		inf = HUGE_VAL;
		nan = std::nan("");
	}
	v = std::tolower((unsigned char) val[1]) == 'i' ? inf : nan;
	return val[0] == '-' ? -v : v;
}

/* ------------------------------------------------------- number to text */

static void adopt_text(Node *s, char *text, size_t len)
{
	if ((s->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		efree(s->stptr);
	s->stptr = text;
	s->stlen = len;
}

Node *r_format_val(const char *format, int index, Node *s)
{
	double val = s->numval;
	double t = double_to_int(val);

	if (t == val && t > -2147483648.0 && t < 2147483647.0) {
		long num = (long) t;
		char sp[24];
		const char *text = sp;
		size_t len = 1;
		if (num >= 0 && num <= 9)
			text = values[num];
		else
			len = std::snprintf(sp, sizeof(sp), "%ld", num);
		s->stfmt = -1;
		if ((s->flags & INTIND) != 0) {
			s->flags &= ~(INTIND | NUMBER);
			s->flags |= STRING;
		}
		char *copy = static_cast<char *>(emalloc_real(len + 2, "format_val", "s->stptr", __FILE__, __LINE__));
		std::memcpy(copy, text, len + 1);
		adopt_text(s, copy, len);
	} else {
		uint32_t oflags = s->flags;
		Node *dummy[2] = {nullptr, s};
		Node *r;
		if (t == val) {
			r = format_tree("%.0f", 4, dummy, 2);
			s->stfmt = -1;
		} else {
			r = format_tree(format, fmt_list[index]->stlen, dummy, 2);
			s->stfmt = index;
		}
		s->flags = oflags;
		adopt_text(s, r->stptr, r->stlen);
		freenode(r);
	}
	s->flags |= STRCUR;
	free_wstr(s);
	return s;
}

int cmp_awknums(const Node *t1, const Node *t2)
{
	/* A NaN is greater than any number and equal to another NaN. */
	if (std::isnan(t1->numval))
		return !std::isnan(t2->numval);
	if (std::isnan(t2->numval))
		return -1;
	if (t1->numval == t2->numval)
		return 0;
	return t1->numval < t2->numval ? -1 : 1;
}

/* ------------------------------------------------------ backslash escapes */

static int hex_digit(int c)
{
	return std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
}

static int parse_hex_escape(const char **string_ptr)
{
	static bool warned_x = false;
	if (do_lint() && !warned_x) {
		warned_x = true;
		lintwarn(_("POSIX does not allow `\\x' escapes"));
	}
	if (do_posix())
		return 'x';
	const char *start = *string_ptr;
	if (!std::isxdigit((unsigned char) *start)) {
		warning(_("no hex digits in `\\x' escape sequence"));
		return 'x';
	}
	/* Unsigned, so that a long run of digits wraps instead of overflowing; the low byte is what counts. */
	unsigned value = 0;
	const char *p = start;
	for (; std::isxdigit((unsigned char) *p); p++)
		value = value * 16 + hex_digit((unsigned char) *p);
	int count = (int) (p - start);
	*string_ptr = p;
	if (do_lint() && count > 2)
		lintwarn(_("hex escape \\x%.*s of %d characters probably not interpreted the way you expect"),
			 count, start, count);
	return (int) (value & INT_MAX);
}

int parse_escape(const char **string_ptr)
{
	static bool warned[256];
	int c = (unsigned char) *(*string_ptr)++;

	if (do_lint_old() && std::strchr("abfr", c) != nullptr && c != '\0')
		warning(_("old awk does not support the `\\%c' escape sequence"), c);

	switch (c) {
	case '\0':
		(*string_ptr)--;
		return -1;
	case '\n':
		return -2;
	case 'a': return '\a';
	case 'b': return '\b';
	case 'f': return '\f';
	case 'n': return '\n';
	case 'r': return '\r';
	case 't': return '\t';
	case 'v': return '\v';
	case 'x': return parse_hex_escape(string_ptr);
	case '"':
	case '\\':
		return c;
	default:
		break;
	}
	if (c >= '0' && c <= '7') {
		int value = c - '0';
		for (int i = 0; i < 2 && **string_ptr >= '0' && **string_ptr <= '7'; i++)
			value = value * 8 + (*(*string_ptr)++ - '0');
		return value;
	}
	if (!warned[c]) {
		warned[c] = true;
		warning(_("escape sequence `\\%c' treated as plain `%c'"), c, c);
	}
	return c;
}

/* ----------------------------------------------------- wide-character form */

wint_t btowc_cache[256];

void init_btowc_cache()
{
	for (int i = 0; i < 256; i++)
		btowc_cache[i] = std::btowc(i);
}

Node *str2wstr(Node *n, size_t **ptr)
{
	static bool warned = false;
	if (n == Nnull_string || n == Null_field)
		return n;
	if ((n->flags & WSTRCUR) != 0) {
		if (ptr == nullptr)
			return n;
		r_free_wstr(n);
	}

	n->wstptr = static_cast<wchar_t *>(emalloc_real(sizeof(wchar_t) * (n->stlen + 2), "str2wstr", "n->wstptr", __FILE__, __LINE__));
	if (ptr != nullptr)
		*ptr = static_cast<size_t *>(ezalloc_real(sizeof(size_t) * n->stlen + 1, "str2wstr", "*ptr", __FILE__, __LINE__));

	const char *sp = n->stptr;
	size_t src_count = n->stlen;
	wchar_t *wsp = n->wstptr;
	size_t i = 0;
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	while (src_count > 0) {
		wchar_t wc;
		size_t count;
		wint_t cached = btowc_cache[(unsigned char) *sp];
		if (cached != WEOF) {
			wc = (wchar_t) cached;
			count = 1;
		} else {
			count = std::mbrtowc(&wc, sp, src_count, &mbs);
		}
		if (count == (size_t) -1 || count == (size_t) -2) {
			std::memset(&mbs, 0, sizeof(mbs));
			if (do_lint() && !warned) {
				warned = true;
				lintwarn(_("Invalid multibyte data detected. There may be a mismatch between your data and your locale."));
			}
			sp++;
			src_count--;
			i++;
			continue;
		}
		if (count == 0)
			count = 1;
		if (ptr != nullptr)
			for (size_t j = 0; j < count; j++)
				(*ptr)[sp - n->stptr + j] = i;
		*wsp++ = wc;
		sp += count;
		src_count -= count;
		i++;
	}
	*wsp = L'\0';
	n->wstlen = wsp - n->wstptr;
	n->flags |= WSTRCUR;
	if (n->stlen > n->wstlen + 100)
		n->wstptr = static_cast<wchar_t *>(erealloc_real(n->wstptr, sizeof(wchar_t) * (n->wstlen + 2), "str2wstr", "n->wstptr", __FILE__, __LINE__));
	return n;
}

Node *wstr2str(Node *n)
{
	char *newval = static_cast<char *>(emalloc_real(n->wstlen * tesk_mb_cur_max + 2, "wstr2str", "newval", __FILE__, __LINE__));
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	char *cp = newval;
	for (size_t i = 0; i < n->wstlen; i++) {
		size_t result = std::wcrtomb(cp, n->wstptr[i], &mbs);
		if (result == (size_t) -1)
			break;
		cp += result;
	}
	*cp = '\0';
	efree(n->stptr);
	n->stptr = newval;
	n->stlen = cp - newval;
	return n;
}

void r_free_wstr(Node *n)
{
	if ((n->flags & WSTRCUR) != 0)
		efree(n->wstptr);
	n->wstptr = nullptr;
	n->wstlen = 0;
	n->flags &= ~WSTRCUR;
}

static const wchar_t *search_wide(const wchar_t *haystack, size_t hs_len, const wchar_t *needle,
				  size_t needle_len, bool fold)
{
	if (haystack == nullptr || needle == nullptr || needle_len > hs_len)
		return nullptr;
	for (size_t i = 0; i + needle_len <= hs_len; i++) {
		size_t j = 0;
		while (j < needle_len
		       && (fold ? std::towlower(haystack[i + j]) == std::towlower(needle[j]) : haystack[i + j] == needle[j]))
			j++;
		if (j == needle_len)
			return haystack + i;
	}
	return nullptr;
}

const wchar_t *wstrstr(const wchar_t *haystack, size_t hs_len, const wchar_t *needle, size_t needle_len)
{
	return search_wide(haystack, hs_len, needle, needle_len, false);
}

const wchar_t *wcasestrstr(const wchar_t *haystack, size_t hs_len, const wchar_t *needle, size_t needle_len)
{
	return search_wide(haystack, hs_len, needle, needle_len, true);
}
