/*
 * node.cpp: the value cell and its block allocator (nextfree, more_blocks),
 * making, sharing and releasing values, the number back end, and the
 * conversions between text and numbers (r_force_number, r_format_val),
 * backslash escapes, the non-decimal base test and conversion, the IEEE
 * special texts, number comparison, the case-folding table, the
 * characters of a text in a multibyte locale (counts, prefixes,
 * positions, the count a value keeps), and the wide-character form of a
 * value with its searches and caseless comparison. The printf engine
 * behind r_format_val is the built-ins', reached through format_hook.
 */
#include "core/awk.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <langinfo.h>
#include <malloc.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/* ------------------------------------------------------------ text buffers */

/*
 * Texts of up to 248 bytes are kept on shelves by size when their value
 * is freed and handed out again, which spares the allocator's own
 * bookkeeping on the commonest path. The shelves step by 16 bytes from
 * 24, the room the allocator gives a block of that size anyway, so that
 * a text asks for no more memory than it would from the allocator. Every
 * buffer stays a block of the standard allocator, so code that frees or
 * grows a text the usual way still may. A sanitizer build shelves
 * nothing, so that it sees every use after free.
 */
namespace {

enum { SHELVES = 15, SHELF_ROOM = 32, LEAST_SHELF = 24, SHELF_STEP = 16 };

struct Shelf {
	void *head;	/* chained through each buffer's first word */
	uint32_t count;
};

Shelf shelves[SHELVES];	/* buffers of at least 24, 40, 56, ... 248 bytes */

/* Frees left to go before the shelves are tried again, after a full one refused a buffer. */
uint32_t frees_unshelved;

size_t shelf_size(size_t k) { return LEAST_SHELF + SHELF_STEP * k; }

#ifdef __SANITIZE_ADDRESS__
constexpr bool shelving = false;
#else
constexpr bool shelving = true;
#endif

}

char *new_text(size_t size, const char *where)
{
	if (shelving && size <= shelf_size(SHELVES - 1)) {
		size_t k = size <= LEAST_SHELF ? 0 : (size - LEAST_SHELF + SHELF_STEP - 1) / SHELF_STEP;	/* the least that fits */
		Shelf &sh = shelves[k];
		if (sh.head != nullptr) {
			void *p = sh.head;
			std::memcpy(&sh.head, p, sizeof(void *));
			sh.count--;
			frees_unshelved = 0;
			return static_cast<char *>(p);
		}
		size = shelf_size(k);
	}
	void *p = std::malloc(size);
	if (p == nullptr)	/* asked again, to report the failure */
		p = emalloc_real(size, where, "text", __FILE__, __LINE__);
	return static_cast<char *>(p);
}

void free_text(char *text)
{
	if (frees_unshelved > 0) {	/* texts come from elsewhere than the shelves: asking their size is wasted */
		frees_unshelved--;
		std::free(text);
		return;
	}
	size_t usable = shelving ? malloc_usable_size(text) : 0;
	if (usable >= LEAST_SHELF) {
		size_t k = (usable - LEAST_SHELF) / SHELF_STEP;	/* the largest it fills */
		if (k < SHELVES) {
			if (shelves[k].count < SHELF_ROOM) {
				std::memcpy(text, &shelves[k].head, sizeof(void *));
				shelves[k].head = text;
				shelves[k].count++;
				return;
			}
			frees_unshelved = SHELF_ROOM;
		}
	}
	std::free(text);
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
		if (core_state.tesk_mb_cur_max > 1) {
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
		r->stptr = new_text(length + 2, "make_str_node");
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
	r->flags &= ~(FIELD | WSTRCUR | WALKED | VIEW);
	r->flags |= MALLOC;
	r->refcount = 1;
	r->wstptr = nullptr;
	if ((v->flags & CHARCNT) == 0)	/* the copy keeps a character count */
		r->wstlen = 0;

	if ((v->flags & STRCUR) != 0) {
		r->stptr = new_text(v->stlen + 2, "r_dupnode");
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
		free_text(v->stptr);
	else if ((v->flags & VIEW) != 0)
		unref(v->text_owner);
	mpfr_unset(v);
	if ((v->flags & WSTRCUR) != 0)	/* the cell is freed: the rest of what is cached goes with it */
		efree(v->wstptr);
	freenode(v);
}

/* The variable's value as a string stored back, NUL-terminated. */
static Node *string_value(Node *var)
{
	Node *v = force_string(var->var_value);
	var->var_value = v;
	v->stptr[v->stlen] = '\0';
	return v;
}

Node *hold_text(Node *var, Node **held)
{
	Node *v = string_value(var);
	unref(*held);
	*held = make_string(v->stptr, v->stlen);
	return *held;
}

/* ------------------------------------------------------- text to number */

static bool is_hex_start(const char *cp, const char *cpend)
{
	return cpend - cp >= 2 && cp[0] == '0' && (cp[1] == 'x' || cp[1] == 'X');
}

/*
 * A text of at most 15 decimal digits with an optional sign and point,
 * then only white space: its number, the one strtod makes (the digits
 * fit a double exactly, and one division by an exact power of ten rounds
 * once, correctly). Answers false for anything else.
 */
static bool short_decimal(const char *cp, const char *end, double *out)
{
	static const double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
					       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
	bool negative = *cp == '-';
	if (*cp == '-' || *cp == '+')
		cp++;
	uint64_t digits = 0;
	size_t count = 0, fraction = 0;
	for (; cp < end && (unsigned) (*cp - '0') <= 9; cp++, count++) {
		if (count == 15)	/* a 16th digit: past what a double holds exactly */
			return false;
		digits = digits * 10 + (unsigned) (*cp - '0');
	}
	if (cp < end && *cp == '.' && !run_modes.use_lc_numeric) {
		const char *point = ++cp;
		for (; cp < end && (unsigned) (*cp - '0') <= 9; cp++, count++) {
			if (count == 15)
				return false;
			digits = digits * 10 + (unsigned) (*cp - '0');
		}
		fraction = (size_t) (cp - point);
	}
	if (count == 0)
		return false;
	while (cp < end && std::isspace((unsigned char) *cp))
		cp++;
	if (cp != end)
		return false;
	double v = fraction == 0 ? (double) digits : (double) digits / powers_of_ten[fraction];
	*out = negative ? -v : v;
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

	double quick;
	if (!(do_non_decimal_data() && !do_traditional()) && short_decimal(cp, cpend, &quick)) {
		n->numval = quick;
		n->flags |= NUMCUR | newflags;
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
	if (use_locale && core_state.loc.decimal_point != nullptr && core_state.loc.decimal_point[0] != '\0')
		dec_point = (unsigned char) core_state.loc.decimal_point[0];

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

/* Hexadecimal ("0x"), octal (leading '0') or decimal text of len bytes; str[len] must be writable. */
double nondec2awknum(char *str, size_t len)
{
	double retval = 0;
	if (len >= 2 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X')) {
		for (size_t i = 2; i < len && std::isxdigit((unsigned char) str[i]); i++) {
			int c = (unsigned char) str[i];
			int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
			retval = retval * 16 + digit;
		}
		return retval;
	}
	if (len >= 1 && str[0] == '0') {
		size_t i = 0;
		for (; i < len && std::isdigit((unsigned char) str[i]); i++) {
			if (str[i] == '8' || str[i] == '9')
				break;
			retval = retval * 8 + (str[i] - '0');
		}
		if (i >= len || (str[i] != '8' && str[i] != '9'))
			return retval;
	}
	char save = str[len];
	str[len] = '\0';
	retval = std::strtod(str, nullptr);
	str[len] = save;
	return retval;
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

Node *(*format_hook)(const char *format, size_t format_len, Node **args, long nargs);

static void adopt_text(Node *s, char *text, size_t len)
{
	if ((s->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		free_text(s->stptr);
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
		char *copy = new_text(len + 2, "format_val");
		std::memcpy(copy, text, len + 1);
		adopt_text(s, copy, len);
	} else {
		uint32_t oflags = s->flags;
		Node *dummy[2] = {nullptr, s};
		Node *r;
		if (t == val) {
			r = format_hook("%.0f", 4, dummy, 2);
			s->stfmt = -1;
		} else {
			r = format_hook(format, core_state.fmt_list[index]->stlen, dummy, 2);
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
	return number_order(t1->numval, t2->numval);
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

/* ------------------------------------------------------ case folding */

struct CaseTable {
	char map[256];
	CaseTable()
	{
		for (int c = 0; c < 256; c++)
			map[c] = (char) c;
		for (int c = 'A'; c <= 'Z'; c++)
			map[c] = (char) (c - 'A' + 'a');
		for (int c = 0xC0; c <= 0xDE; c++)
			if (c != 0xD7)
				map[c] = (char) (c + 0x20);
	}
};
static CaseTable case_data;
const char *casetable = case_data.map;

void load_casetable()
{
	static bool loaded;
	if (loaded || do_traditional())
		return;
	loaded = true;
	const char *cp = setlocale(LC_CTYPE, nullptr);
	if (cp == nullptr || std::strcmp(cp, "C") == 0 || std::strcmp(cp, "POSIX") == 0)
		return;
	for (int c = 128; c < 256; c++)
		if (isalpha(c) && islower(c) && toupper(c) != c)
			case_data.map[c] = (char) toupper(c);
}

/* ------------------------------------------------- characters of a text */

namespace {

/*
 * One UTF-8 character as the C library reads it: a lead byte and its
 * continuation bytes, up to six, neither overlong nor a surrogate.
 * Anything else starts no character: one byte of its own.
 */
size_t utf8_length(const unsigned char *p, size_t left)
{
	unsigned c = p[0];
	if (c < 0x80)
		return 1;
	size_t need;
	uint32_t v, least;
	if (c < 0xC2)
		return 1;
	if (c < 0xE0)
		need = 2, v = c & 0x1F, least = 0x80;
	else if (c < 0xF0)
		need = 3, v = c & 0x0F, least = 0x800;
	else if (c < 0xF8)
		need = 4, v = c & 0x07, least = 0x10000;
	else if (c < 0xFC)
		need = 5, v = c & 0x03, least = 0x200000;
	else if (c < 0xFE)
		need = 6, v = c & 0x01, least = 0x4000000;
	else
		return 1;
	if (left < need)
		return 1;
	for (size_t i = 1; i < need; i++) {
		unsigned b = p[i];
		if ((b & 0xC0) != 0x80)
			return 1;
		v = (v << 6) | (b & 0x3F);
	}
	if (v < least || (v >= 0xD800 && v <= 0xDFFF))
		return 1;
	return need;
}

/* The code of a UTF-8 character of len bytes (as utf8_length measured it). */
wchar_t utf8_decode(const unsigned char *p, size_t len)
{
	static const unsigned char lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
	uint32_t v = p[0] & lead_mask[len];
	for (size_t i = 1; i < len; i++)
		v = (v << 6) | (p[i] & 0x3F);
	return (wchar_t) v;
}

/* Bytes of a multibyte character through the C library; 1 for a NUL or a byte that starts none. */
size_t locale_length(const char *text, size_t left)
{
	if (core_state.btowc_cache[(unsigned char) text[0]] != WEOF)
		return 1;
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	size_t n = std::mbrlen(text, left, &mbs);
	return n == 0 || n == (size_t) -1 || n == (size_t) -2 ? 1 : n;
}

const uint64_t HIGH_BITS = 0x8080808080808080ull;

}

/* The index of the first byte with its high bit set in a word read from memory (high != 0). */
static inline size_t first_high_byte(uint64_t high)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	return (size_t) __builtin_ctzll(high) >> 3;
#else
	return (size_t) __builtin_clzll(high) >> 3;
#endif
}

size_t ascii_prefix(const char *text, size_t len)
{
	size_t i = 0;
#if defined(__SSE2__)
	/* The high bits of 16 bytes at a time; a text of 16 bytes or more ends with its last 16. */
	if (len >= 16) {
		for (; i + 16 <= len; i += 16) {
			unsigned high = (unsigned) _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i)));
			if (high != 0)
				return i + (size_t) __builtin_ctz(high);
		}
		if (i == len)
			return len;
		unsigned high = (unsigned) _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + len - 16)));
		return high == 0 ? len : len - 16 + (size_t) __builtin_ctz(high);
	}
#endif
	for (; i + 16 <= len; i += 16) {
		uint64_t w[2];
		std::memcpy(w, text + i, 16);
		if (((w[0] | w[1]) & HIGH_BITS) != 0)
			break;
	}
	for (; i + 8 <= len; i += 8) {
		uint64_t w;
		std::memcpy(&w, text + i, 8);
		if ((w & HIGH_BITS) != 0)
			return i + first_high_byte(w & HIGH_BITS);
	}
	if (i == len)
		return len;
	if (len >= 8) {	/* the last eight bytes, whose first ones are known to be ASCII */
		uint64_t w;
		std::memcpy(&w, text + len - 8, 8);
		return (w & HIGH_BITS) == 0 ? len : len - 8 + first_high_byte(w & HIGH_BITS);
	}
	while (i < len && (unsigned char) text[i] < 0x80)
		i++;
	return i;
}

namespace {

inline size_t char_length_at(const char *text, size_t left)
{
	if ((unsigned char) text[0] < 0x80)
		return 1;
	return core_state.text_utf8 ? utf8_length(reinterpret_cast<const unsigned char *>(text), left) : locale_length(text, left);
}

/*
 * Walks at most nchars characters from the start; answers the bytes
 * walked and leaves in *nchars the characters found.
 */
size_t walk_chars(const char *text, size_t len, size_t *nchars)
{
	size_t want = *nchars, got = 0, i = 0;
	while (got < want && i < len) {
		if ((unsigned char) text[i] >= 0x80) {
			i += char_length_at(text + i, len - i);
			got++;
			continue;
		}
		uint64_t w;
		if (i + 8 <= len && want - got >= 8 && (std::memcpy(&w, text + i, 8), (w & HIGH_BITS) == 0)) {
			i += 8;
			got += 8;
		} else {
			i++;
			got++;
		}
	}
	*nchars = got;
	return i;
}

/* Whether bytes appended to the text may join its last bytes into one character. */
bool open_ended(const char *text, size_t len)
{
	if (len == 0 || (unsigned char) text[len - 1] < 0x80)
		return false;
	if (!core_state.text_utf8)
		return true;
	size_t stop = len > 6 ? len - 6 : 0;
	for (size_t q = len; q-- > stop;) {
		unsigned c = (unsigned char) text[q];
		if (c < 0x80)
			return false;
		if (c >= 0xC0)	/* the last lead byte: open when its character needs more bytes */
			return utf8_length(reinterpret_cast<const unsigned char *>(text + q), 6) > len - q;
	}
	return false;
}

}

size_t char_byte_length(const char *text, size_t left)
{
	return char_length_at(text, left);
}

#if defined(__SSE2__)
/* The bytes with their high bit set among the 16 at text, as bits. */
static inline unsigned high_bytes16(const char *text)
{
	return (unsigned) _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text)));
}

/* Whether a text of 16 bytes or more is ASCII only: its blocks' high bits gathered, then tested once. */
static inline bool all_ascii(const char *text, size_t len)
{
	__m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + len - 16));
	for (size_t i = 0; i + 16 < len; i += 16)
		high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i)));
	return _mm_movemask_epi8(high) == 0;
}

/*
 * The characters of a UTF-8 text of 16 bytes or more: 16 bytes at a time,
 * the ASCII bytes before the first high one counted at once and the
 * character there measured; the last block is the text's last 16 bytes,
 * its bits before the position dropped.
 */
static size_t count_utf8_blocks(const char *text, size_t len)
{
	const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
	size_t i = 0, count = 0;
	while (i < len) {
		unsigned high;
		size_t seen;
		if (i + 16 <= len) {
			high = high_bytes16(text + i);
			seen = 16;
		} else {
			high = high_bytes16(text + len - 16) >> (i + 16 - len);
			seen = len - i;
		}
		if (high == 0) {
			count += seen;
			i += seen;
			continue;
		}
		size_t ascii = (size_t) __builtin_ctz(high);
		count += ascii + 1;
		i += ascii;
		i += utf8_length(p + i, len - i);
	}
	return count;
}
#endif

#if defined(__SSE2__)
/*
 * The characters of a UTF-8 text of 16 bytes or more whose characters
 * all have one to three bytes, none led by C0 or C1 (always overlong)
 * nor by E0 or ED (whose second bytes are limited): there a byte is a
 * continuation byte exactly when the byte before it is a lead byte or
 * the byte two before leads three, and the characters are the bytes
 * that are no continuation byte. Each block is read with the bytes one
 * and two before it, so no lane waits for another, and the blocks are
 * tested without a branch. False for any other text, which is to be
 * walked.
 */
static bool count_utf8_plain(const char *text, size_t len, size_t *count)
{
	static const unsigned char lanes_from[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	const __m128i zero = _mm_setzero_si128();
	__m128i bad = zero;	/* a lane not 0 marks a byte that breaks the rule */
	__m128i tally = zero;	/* continuation bytes per lane, of at most 255 blocks */
	size_t conts = 0;
	auto test = [&](__m128i b, __m128i before1, __m128i before2) {
		__m128i cont = _mm_cmplt_epi8(b, _mm_set1_epi8((char) 0xC0));
		__m128i asked = _mm_or_si128(_mm_subs_epu8(before1, _mm_set1_epi8((char) 0xBF)),
					     _mm_subs_epu8(before2, _mm_set1_epi8((char) 0xDF)));
		__m128i odd = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8((char) 0xFE)), _mm_set1_epi8((char) 0xC0)),
					   _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8((char) 0xE0)), _mm_cmpeq_epi8(b, _mm_set1_epi8((char) 0xED))));
		bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(_mm_cmpeq_epi8(asked, zero), cont), odd));
		bad = _mm_or_si128(bad, _mm_subs_epu8(b, _mm_set1_epi8((char) 0xEF)));	/* four bytes or more */
		return cont;
	};
	auto flush = [&]() {
		__m128i sums = _mm_sad_epu8(tally, zero);
		conts += (size_t) _mm_cvtsi128_si32(sums) + (size_t) _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
		tally = zero;
	};
	__m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
	tally = _mm_sub_epi8(tally, test(first, _mm_slli_si128(first, 1), _mm_slli_si128(first, 2)));
	size_t i = 16;
	for (size_t blocks = 1; i + 16 <= len; i += 16) {
		const char *p = text + i;
		__m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
		__m128i cont = test(b, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 1)),
				    _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 2)));
		tally = _mm_sub_epi8(tally, cont);
		if (++blocks == 255) {
			flush();
			blocks = 0;
		}
	}
	if (i < len) {	/* the last 16 bytes, those before i tested again but not counted again */
		const char *p = text + len - 16;
		__m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
		__m128i before1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 1));
		__m128i before2 = len >= 18 ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 2)) : _mm_slli_si128(before1, 1);
		__m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes_from + (len - i)));
		tally = _mm_sub_epi8(tally, _mm_and_si128(keep, test(b, before1, before2)));
	}
	flush();
	*count = len - conts;
	/* no character left open at the end */
	bool open = (unsigned char) text[len - 1] >= 0xC0 || (unsigned char) text[len - 2] >= 0xE0;
	return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, zero)) == 0xFFFF && !open;
}
#endif

/* Each character that is not ASCII is measured, and the ASCII run after it skipped at once. */
[[gnu::noinline]] static size_t count_walked(const char *text, size_t len)
{
#if defined(__SSE2__)
	size_t plain;
	if (core_state.text_utf8 && len >= 16)
		return count_utf8_plain(text, len, &plain) ? plain : count_utf8_blocks(text, len);
#endif
	size_t i = ascii_prefix(text, len);
	size_t count = i;
	while (i < len) {
		i += char_length_at(text + i, len - i);
		size_t run = ascii_prefix(text + i, len - i);
		i += run;
		count += run + 1;
	}
	return count;
}

/* Whether a text is ASCII only, in one pass without stopping. */
static bool ascii_only(const char *text, size_t len)
{
#if defined(__SSE2__)
	if (len >= 16)
		return all_ascii(text, len);
#endif
	if (len >= 8) {	/* the first eight bytes and the last eight, which may overlap */
		uint64_t a, b;
		std::memcpy(&a, text, 8);
		std::memcpy(&b, text + len - 8, 8);
		return ((a | b) & HIGH_BITS) == 0;
	}
	unsigned char high = 0;
	for (size_t i = 0; i < len; i++)
		high |= (unsigned char) text[i];
	return high < 0x80;
}

/* A UTF-8 text of ASCII only, the common one, is known without the walk and its registers. */
size_t count_chars(const char *text, size_t len)
{
	if (core_state.text_utf8 && ascii_only(text, len))
		return len;
	return count_walked(text, len);
}

size_t prefix_bytes(const char *text, size_t len, size_t *nchars)
{
	return walk_chars(text, len, nchars);
}

size_t char_index(const char *text, size_t len, size_t offset, size_t *start)
{
	size_t before = offset < len ? offset : len;
	if (ascii_only(text, before)) {	/* no character lies across the offset */
		if (start != nullptr)
			*start = before;
		return before;
	}
	size_t index = 0, i = 0;
	while (i < offset && i < len) {
		size_t run = ascii_prefix(text + i, (offset < len ? offset : len) - i);
		i += run;
		index += run;
		if (i >= offset)
			break;
		size_t n = char_length_at(text + i, len - i);
		if (i + n > offset)	/* the offset lies inside this character */
			break;
		i += n;
		index++;
	}
	if (start != nullptr)
		*start = i;
	return index;
}

size_t count_value_chars(Node *n)
{
	size_t count = count_chars(n->stptr, n->stlen);
	if (n != Nnull_string && n != Null_field && (n->flags & FIELD) == 0) {	/* a field's reads copy its cell */
		n->wstlen = count;
		n->flags |= CHARCNT;
	}
	return count;
}

void keep_text_forms(Node *t1, const Node *t2)
{
	size_t old_len = t1->stlen - t2->stlen;
	if (open_ended(t1->stptr, old_len)) {
		r_free_wstr(t1);
		return;
	}
	size_t count = t1->wstlen + value_chars(const_cast<Node *>(t2));
	if ((t1->flags & WSTRCUR) != 0) {
		if ((t2->flags & WSTRCUR) != 0) {
			erealloc(t1->wstptr, wchar_t *, (count + 2) * sizeof(wchar_t), "append_text_forms");
			std::memcpy(t1->wstptr + t1->wstlen, t2->wstptr, t2->wstlen * sizeof(wchar_t));
			t1->wstptr[count] = L'\0';
		} else {
			r_free_wstr(t1);
			t1->flags |= CHARCNT;
		}
	}
	t1->wstlen = count;
}

/* ----------------------------------------------------- wide-character form */

/*
 * In UTF-8, and in the plain ASCII of the "C" locale, the bytes below
 * 0x80 are the characters of the same value and no other byte is one;
 * only another codeset is asked byte by byte.
 */
void init_btowc_cache()
{
	const char *codeset = nl_langinfo(CODESET);
	core_state.text_utf8 = core_state.tesk_mb_cur_max > 1 && std::strcmp(codeset, "UTF-8") == 0;
	bool ascii = core_state.text_utf8 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
	core_state.bytes_ascii = ascii;
	for (int i = 0; i < 256; i++)
		core_state.btowc_cache[i] = ascii ? (i < 0x80 ? (wint_t) i : WEOF) : std::btowc(i);
}

wchar_t wide_char_at(const char *text, size_t left, size_t *len)
{
	unsigned char b = (unsigned char) text[0];
	wint_t cached = core_state.btowc_cache[b];
	if (cached != WEOF) {
		*len = 1;
		return (wchar_t) cached;
	}
	if (core_state.text_utf8) {
		*len = utf8_length(reinterpret_cast<const unsigned char *>(text), left);
		if (*len > 1)
			return utf8_decode(reinterpret_cast<const unsigned char *>(text), *len);
	} else {
		mbstate_t mbs;
		std::memset(&mbs, 0, sizeof(mbs));
		wchar_t wc;
		size_t n = std::mbrtowc(&wc, text, left, &mbs);
		if (n != (size_t) -1 && n != (size_t) -2) {
			*len = n == 0 ? 1 : n;
			return wc;
		}
	}
	*len = 1;
	return (wchar_t) (0xDC00 + b);
}

Node *str2wstr(Node *n, size_t **ptr)
{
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
	const char *end = sp + n->stlen;
	wchar_t *wsp = n->wstptr;
	while (sp < end) {
		size_t count;
		wchar_t wc = wide_char_at(sp, end - sp, &count);
		static bool warned = false;
		if (is_stray_wide(wc) && do_lint() && !warned) {
			warned = true;
			lintwarn(_("Invalid multibyte data detected. There may be a mismatch between your data and your locale."));
		}
		if (ptr != nullptr)
			for (size_t j = 0; j < count; j++)
				(*ptr)[sp - n->stptr + j] = wsp - n->wstptr;
		*wsp++ = wc;
		sp += count;
	}
	*wsp = L'\0';
	n->wstlen = wsp - n->wstptr;
	n->flags |= WSTRCUR | CHARCNT;
	if (n->stlen > n->wstlen + 100)
		n->wstptr = static_cast<wchar_t *>(erealloc_real(n->wstptr, sizeof(wchar_t) * (n->wstlen + 2), "str2wstr", "n->wstptr", __FILE__, __LINE__));
	return n;
}

size_t wide_to_bytes(wchar_t wc, char *out, mbstate_t *mbs)
{
	if (is_stray_wide(wc)) {
		*out = (char) (wc - 0xDC00);
		return 1;
	}
	uint32_t v = (uint32_t) wc;
	if (!core_state.text_utf8 || v > 0x7FFFFFFF) {
		size_t n = std::wcrtomb(out, wc, mbs);
		return n == (size_t) -1 ? 0 : n;
	}
	if (v < 0x80) {
		*out = (char) v;
		return 1;
	}
	size_t len = v < 0x800 ? 2 : v < 0x10000 ? 3 : v < 0x200000 ? 4 : v < 0x4000000 ? 5 : 6;
	static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
	for (size_t i = len - 1; i > 0; i--) {
		out[i] = (char) (0x80 | (v & 0x3F));
		v >>= 6;
	}
	out[0] = (char) (lead[len] | v);
	return len;
}

Node *wstr2str(Node *n)
{
	char *newval = static_cast<char *>(emalloc_real(n->wstlen * core_state.tesk_mb_cur_max + 2, "wstr2str", "newval", __FILE__, __LINE__));
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	char *cp = newval;
	for (size_t i = 0; i < n->wstlen; i++) {
		size_t result = wide_to_bytes(n->wstptr[i], cp, &mbs);
		if (result == 0)
			break;
		cp += result;
	}
	*cp = '\0';
	free_text(n->stptr);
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
	n->flags &= ~(WSTRCUR | CHARCNT | WALKED);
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

/*
 * The character at text[*pos] for a comparison; a byte that does not
 * convert stands for itself, beyond every character, so that two
 * different such bytes never compare equal.
 */
static long fold_char_at(const char *text, size_t *pos, size_t n, mbstate_t *mbs)
{
	unsigned char b = (unsigned char) text[*pos];
	wint_t cached = btowc_cached(b);
	if (cached != WEOF) {
		(*pos)++;
		return (long) std::towlower(cached);
	}
	wchar_t wc;
	size_t count = std::mbrtowc(&wc, text + *pos, n - *pos, mbs);
	if (count == 0 || count == (size_t) -1 || count == (size_t) -2) {
		std::memset(mbs, 0, sizeof(*mbs));
		(*pos)++;
		return 0x110000L + b;
	}
	*pos += count;
	return (long) std::towlower((wint_t) wc);
}

int strncasecmpmbs(const char *s1, const char *s2, size_t n)
{
	size_t i1 = 0, i2 = 0;
	mbstate_t cs1, cs2;
	std::memset(&cs1, 0, sizeof(cs1));
	std::memset(&cs2, 0, sizeof(cs2));
	while (i1 < n && i2 < n) {
		long c1 = fold_char_at(s1, &i1, n, &cs1);
		long c2 = fold_char_at(s2, &i2, n, &cs2);
		if (c1 != c2)
			return c1 < c2 ? -1 : 1;
	}
	return 0;
}
