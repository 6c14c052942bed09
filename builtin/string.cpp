/*
 * string.cpp: the string built-ins index, length, substr, match, tolower,
 * toupper and isarray, the wide-character case routines, and the
 * case-insensitive comparison of multibyte text strncasecmpmbs that
 * sorting and value comparison share. In a multibyte locale a text is
 * counted by the characters of its cached wide form; a text holding a
 * byte that does not convert is counted by bytes, so that no byte is
 * ever dropped. Substitution is in sub.cpp.
 */
#include "builtin/builtin.h"
#include "array/array.h"
#include "interp/interp.h"
#include "regex/re.h"

#include <cctype>
#include <cstring>
#include <cwctype>
#include <langinfo.h>

/* ------------------------------------------------------- characters */

size_t char_byte_length(const char *text, size_t left)
{
	if (btowc_cached((unsigned char) text[0]) != WEOF)
		return 1;
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	size_t n = std::mbrlen(text, left, &mbs);
	return n == 0 || n == (size_t) -1 || n == (size_t) -2 ? 1 : n;
}

/* Whether every byte of the text belongs to a character that converts. */
static bool converts_whole(const char *text, size_t len)
{
	mbstate_t mbs;
	for (size_t i = 0; i < len;) {
		if (btowc_cached((unsigned char) text[i]) != WEOF) {
			i++;
			continue;
		}
		std::memset(&mbs, 0, sizeof(mbs));
		size_t n = std::mbrlen(text + i, len - i, &mbs);
		if (n == (size_t) -1 || n == (size_t) -2)
			return false;
		i += n == 0 ? 1 : n;
	}
	return true;
}

static bool utf8_locale()
{
	static int utf8 = -1;
	if (utf8 < 0)
		utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
	return utf8 != 0;
}

/*
 * Whether the wide form accounts for every byte of the text. In UTF-8
 * the encoded lengths of the wide characters add up to the byte length
 * exactly when no byte was skipped; elsewhere the text is walked.
 */
static bool wide_covers_text(const Node *s)
{
	if (!utf8_locale())
		return converts_whole(s->stptr, s->stlen);
	size_t bytes = 0;
	for (size_t i = 0; i < s->wstlen; i++) {
		wchar_t c = s->wstptr[i];
		bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
	}
	return bytes == s->stlen;
}

/* Multibyte locale: the text's wide form is built and every byte converts. */
static bool text_converts(Node *s)
{
	force_wstring(s);
	if (s->wstlen == s->stlen)
		return true;
	return s->wstlen != 0 && wide_covers_text(s);
}

/*
 * Whether positions in the text count characters of its wide form: a
 * multibyte locale, a character of more than one byte, and no byte that
 * fails to convert. Otherwise byte positions are the answer.
 */
static bool by_chars(Node *s)
{
	if (tesk_mb_cur_max == 1 || s->stlen == 0)
		return false;
	force_wstring(s);
	return s->wstlen != s->stlen && text_converts(s);
}

/* ----------------------------------------------------------- index */

static bool bytes_equal_folded(const char *a, const char *b, size_t n)
{
	for (size_t i = 0; i < n; i++)
		if (casetable[(unsigned char) a[i]] != casetable[(unsigned char) b[i]])
			return false;
	return true;
}

/* The 1-based byte position of t in s, 0 when absent. */
static double byte_index(const Node *s, const Node *t)
{
	const char *sp = s->stptr, *tp = t->stptr;
	size_t l1 = s->stlen, l2 = t->stlen;
	for (size_t i = 0; i + l2 <= l1; i++) {
		bool hit = IGNORECASE
			? casetable[(unsigned char) sp[i]] == casetable[(unsigned char) tp[0]] &&
				  (l2 == 1 || bytes_equal_folded(sp + i, tp, l2))
			: sp[i] == tp[0] && (l2 == 1 || std::memcmp(sp + i, tp, l2) == 0);
		if (hit)
			return (double) (i + 1);
	}
	return 0;
}

/* The 1-based character position of t in s through the wide forms. */
static double wide_index(const Node *s, const Node *t)
{
	if (!IGNORECASE && s->stlen >= t->stlen && std::memcmp(s->stptr, t->stptr, t->stlen) == 0)
		return 1;
	const wchar_t *pos = IGNORECASE ? wcasestrstr(s->wstptr, s->wstlen, t->wstptr, t->wstlen)
					: wstrstr(s->wstptr, s->wstlen, t->wstptr, t->wstlen);
	return pos == nullptr ? 0 : (double) (pos - s->wstptr + 1);
}

Node *do_index(int)
{
	Node *t = POP_SCALAR();
	Node *s = POP();
	if (s->type == Node_var_array) {
		DEREF(t);
		scalar_context_fatal(s);
	}
	if (do_lint()) {
		if ((s->flags & (STRING | STRCUR)) == 0)
			lintwarn(_("index: received non-string first argument"));
		if ((t->flags & (STRING | STRCUR)) == 0)
			lintwarn(_("index: received non-string second argument"));
	}
	force_string(s);
	force_string(t);
	double ret;
	if (t->stlen == 0)
		ret = 1;
	else if (by_chars(s) && text_converts(t))
		ret = wide_index(s, t);
	else
		ret = byte_index(s, t);
	DEREF(s);
	DEREF(t);
	return make_number(ret);
}

/* --------------------------------------------------- length, isarray */

/* Characters of a string value (bytes where it is counted by bytes). */
static size_t char_length(Node *s)
{
	return by_chars(s) ? s->wstlen : s->stlen;
}

Node *do_length(int)
{
	static bool warned = false;
	Node *tmp = POP();
	if (tmp->type == Node_var_array) {
		if (do_posix())
			fatal(_("length: received array argument"));
		if (do_lint() && !warned) {
			warned = true;
			lintwarn(_("`length(array)' is a tesk extension"));
		}
		return make_number((double) assoc_length(tmp));
	}
	if (do_lint() && (tmp->flags & (STRING | STRCUR)) == 0)
		lintwarn(_("length: received non-string argument"));
	force_string(tmp);
	size_t len = char_length(tmp);
	DEREF(tmp);
	return make_number((double) len);
}

Node *do_isarray(int)
{
	Node *tmp = POP();
	if (tmp->type == Node_var_array)
		return make_number(1);
	DEREF(tmp);
	return make_number(0);
}

/* ----------------------------------------------------------- substr */

static const double UINT32_LIMIT = 4294967295.0;

/* The length argument as a count; false when it asks for nothing. */
static bool substr_length(double d_length, size_t *length)
{
	uint32_t lint = run_modes.do_flags & (DF_LINT_INVALID | DF_LINT_ALL);
	if (!(d_length >= 1)) {
		if (lint == DF_LINT_ALL)
			lintwarn(_("substr: length %g is not >= 1"), d_length);
		else if (lint == DF_LINT_INVALID && !(d_length >= 0))
			lintwarn(_("substr: length %g is not >= 0"), d_length);
		return false;
	}
	if (do_lint()) {
		if (double_to_int(d_length) != d_length)
			lintwarn(_("substr: non-integer length %g will be truncated"), d_length);
		if (d_length > UINT32_LIMIT)
			lintwarn(_("substr: length %g too big for string indexing, truncating to %g"), d_length,
				 UINT32_LIMIT);
	}
	*length = d_length < UINT32_LIMIT ? (size_t) (uint32_t) d_length : (size_t) UINT32_LIMIT;
	return true;
}

/* Characters from a wide form converted back into a new text. */
static Node *wide_substr(const Node *s, size_t indx, size_t length)
{
	char *buf;
	emalloc(buf, char *, length * tesk_mb_cur_max + 2, "do_substr");
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	char *cp = buf;
	for (size_t i = indx; i < indx + length; i++) {
		size_t n = std::wcrtomb(cp, s->wstptr[i], &mbs);
		if (n == (size_t) -1)
			break;
		cp += n;
	}
	*cp = '\0';
	return make_str_node(buf, cp - buf, STR_ADOPT);
}

Node *do_substr(int nargs)
{
	double d_length = 0;
	size_t length = 0;
	bool has_length = nargs == 3;
	if (has_length)
		d_length = POP_NUMBER();
	double d_index = POP_NUMBER();
	Node *t1 = POP_STRING();

	if (has_length && !substr_length(d_length, &length)) {
		DEREF(t1);
		return make_string("", 0);
	}
	if (!(d_index >= 1)) {
		if (do_lint())
			lintwarn(_("substr: start index %g is invalid, using 1"), d_index);
		d_index = 1;
	}
	if (do_lint() && double_to_int(d_index) != d_index)
		lintwarn(_("substr: non-integer start index %g will be truncated"), d_index);
	size_t indx = d_index > UINT32_LIMIT ? (size_t) UINT32_LIMIT : (size_t) (d_index - 1);

	bool chars = by_chars(t1);
	size_t src_len = chars ? t1->wstlen : t1->stlen;
	if (!has_length)
		length = indx < src_len ? src_len - indx : 0;

	if (t1->stlen == 0) {
		if (do_lint() && (do_lint_extensions() || indx != 0 || length != 0))
			lintwarn(_("substr: source string is zero length"));
		DEREF(t1);
		return make_string("", 0);
	}
	if (indx >= src_len) {
		if (do_lint())
			lintwarn(_("substr: start index %g is past end of string"), d_index);
		DEREF(t1);
		return make_string("", 0);
	}
	if (length > src_len - indx) {
		if (do_lint())
			lintwarn(_("substr: length %g at start index %g exceeds length of first argument (%lu)"),
				 d_length, d_index, (unsigned long) src_len);
		length = src_len - indx;
	}
	Node *r = chars ? wide_substr(t1, indx, length) : make_string(t1->stptr + indx, length);
	DEREF(t1);
	return r;
}

/* ------------------------------------------------------------ match */

/* Character terms of a byte span of a text counted by characters. */
static void span_to_chars(const Node *s, const size_t *map, size_t *start, size_t *len)
{
	size_t b = *start;
	if (*len > 0) {
		*len = map[b + *len - 1] - map[b] + 1;
		*start = map[b];
	} else {
		/* An empty span sits before the character at b, or at the end. */
		*start = b < s->stlen ? map[b] : s->wstlen;
	}
}

static void store_element(Node *array, Node *sub, Node *value)
{
	Node **lhs = assoc_lookup(array, sub);
	unref(*lhs);
	*lhs = value;
	if (array->array_func->store != nullptr)
		(*array->array_func->store)(array, sub);
	unref(sub);
}

/* The subscript made of group i, SUBSEP and the word. */
static Node *group_subscript(uint32_t i, const char *word)
{
	char num[16];
	int nlen = std::snprintf(num, sizeof(num), "%u", i);
	size_t wlen = std::strlen(word);
	size_t len = nlen + SUBSEPlen + wlen;
	char *buf;
	emalloc(buf, char *, len + 2, "do_match");
	std::memcpy(buf, num, nlen);
	std::memcpy(buf + nlen, SUBSEP, SUBSEPlen);
	std::memcpy(buf + nlen + SUBSEPlen, word, wlen);
	return make_str_node(buf, len, STR_ADOPT);
}

/* The text, start and length of every group that took part in the match. */
static void store_groups(Node *dest, const Node *s, const MatchRegisters &regs, const size_t *map)
{
	for (uint32_t i = 0; i < regs.count; i++) {
		if (regs.start[i] == -1)
			continue;
		size_t start = (size_t) regs.start[i];
		size_t len = (size_t) (regs.end[i] - regs.start[i]);
		Node *text = make_string(s->stptr + start, len);
		text->flags |= MAYBE_NUM;
		store_element(dest, make_number((double) i), text);
		if (map != nullptr)
			span_to_chars(s, map, &start, &len);
		store_element(dest, group_subscript(i, "start"), make_number((double) (start + 1)));
		store_element(dest, group_subscript(i, "length"), make_number((double) len));
	}
}

static void set_special_number(Node *var, double d)
{
	unref(var->var_value);
	var->var_value = make_number(d);
}

Node *do_match(int nargs)
{
	Node *dest = nullptr;
	if (nargs == 3) {
		dest = POP_PARAM();
		if (dest->type != Node_var_array)
			fatal(_("match: third argument is not an array"));
		assoc_clear(dest);
	}
	CompiledRegex *rp = re_update(POP());
	Node *t1 = POP_STRING();
	int res = research(rp, t1->stptr, 0, t1->stlen, SEARCH_WANT_POSITION | (dest != nullptr ? SEARCH_GROUPS : 0));
	double rstart = 0, rlength = -1;
	if (res >= 0) {
		size_t *map = nullptr;
		if (by_chars(t1))
			str2wstr(t1, &map);
		size_t start = (size_t) rp->registers.start[0];
		size_t len = (size_t) (rp->registers.end[0] - rp->registers.start[0]);
		if (map != nullptr)
			span_to_chars(t1, map, &start, &len);
		rstart = (double) (start + 1);
		rlength = (double) len;
		if (dest != nullptr)
			store_groups(dest, t1, rp->registers, map);
		efree(map);
	}
	DEREF(t1);
	set_special_number(RSTART_node, rstart);
	set_special_number(RLENGTH_node, rlength);
	return make_number(rstart);
}

/* ---------------------------------------------------- case changes */

static int is_wupper(wint_t c) { return std::iswupper(c); }
static int is_wlower(wint_t c) { return std::iswlower(c); }
static wint_t to_wlower(wint_t c) { return std::towlower(c); }
static wint_t to_wupper(wint_t c) { return std::towupper(c); }

void wide_change_case(wchar_t *wstr, size_t wlen, int (*is_x)(wint_t), wint_t (*to_y)(wint_t))
{
	for (size_t i = 0; i < wlen; i++)
		if (is_x((wint_t) wstr[i]))
			wstr[i] = (wchar_t) to_y((wint_t) wstr[i]);
}

void wide_toupper(wchar_t *wstr, size_t wlen)
{
	wide_change_case(wstr, wlen, is_wlower, to_wupper);
}

void wide_tolower(wchar_t *wstr, size_t wlen)
{
	wide_change_case(wstr, wlen, is_wupper, to_wlower);
}

/* One row per direction: the byte test and change, and the wide change. */
struct CaseChange {
	const char *lint_text;
	int (*byte_test)(int);
	int (*byte_change)(int);
	void (*wide_change)(wchar_t *, size_t);
};

static int byte_isupper(int c) { return std::isupper(c); }
static int byte_islower(int c) { return std::islower(c); }
static int byte_tolower(int c) { return std::tolower(c); }
static int byte_toupper(int c) { return std::toupper(c); }

static const CaseChange to_lower_row = { N_("tolower: received non-string argument"), byte_isupper, byte_tolower, wide_tolower };
static const CaseChange to_upper_row = { N_("toupper: received non-string argument"), byte_islower, byte_toupper, wide_toupper };

static Node *change_case(const CaseChange &row)
{
	Node *t1 = POP_SCALAR();
	if (do_lint() && (t1->flags & (STRING | STRCUR)) == 0)
		lintwarn("%s", _(row.lint_text));
	force_string(t1);
	Node *t2 = make_string(t1->stptr, t1->stlen);
	if (by_chars(t1)) {
		force_wstring(t2);
		row.wide_change(t2->wstptr, t2->wstlen);
		wstr2str(t2);
	} else {
		for (size_t i = 0; i < t2->stlen; i++) {
			int c = (unsigned char) t2->stptr[i];
			if (row.byte_test(c))
				t2->stptr[i] = (char) row.byte_change(c);
		}
	}
	DEREF(t1);
	return t2;
}

Node *do_tolower(int)
{
	return change_case(to_lower_row);
}

Node *do_toupper(int)
{
	return change_case(to_upper_row);
}

/* ---------------------------------------------- caseless comparison */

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
