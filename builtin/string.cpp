/*
 * string.cpp: the string built-ins index, length, substr, match, tolower,
 * toupper and isarray (the case-insensitive comparison of multibyte text
 * strncasecmpmbs, which sorting shares, is core's). In a multibyte locale positions and lengths count characters, a byte that
 * starts no character being one of its own (the character walks are
 * core's); the texts are searched and cut as bytes. Substitution is in
 * sub.cpp.
 */
#include "builtin/builtin.h"
#include "array/array.h"
#include "regex/re.h"

#include <cctype>
#include <cstring>
#include <cwctype>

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
	if (!core_state.IGNORECASE) {
		const void *hit = l2 == 1 ? std::memchr(sp, tp[0], l1) : memmem(sp, l1, tp, l2);
		return hit == nullptr ? 0 : (double) (static_cast<const char *>(hit) - sp + 1);
	}
	for (size_t i = 0; i + l2 <= l1; i++)
		if (casetable[(unsigned char) sp[i]] == casetable[(unsigned char) tp[0]] &&
		    (l2 == 1 || bytes_equal_folded(sp + i, tp, l2)))
			return (double) (i + 1);
	return 0;
}

/*
 * The 1-based character position of t in s: the first byte match that
 * starts and ends on character boundaries of s, which then holds t's
 * characters exactly. The walk over s only moves forward.
 */
static double char_position(const Node *s, const Node *t)
{
	const char *sp = s->stptr, *tp = t->stptr;
	size_t l1 = s->stlen, l2 = t->stlen;
	/* In UTF-8 a match that ends in an ASCII byte ends a character. */
	bool ends_alone = core_state.text_utf8 && (unsigned char) tp[l2 - 1] < 0x80;
	if (l2 == 1 && ends_alone) {	/* an ASCII byte is a character wherever it lies */
		const char *hit = static_cast<const char *>(std::memchr(sp, tp[0], l1));
		return hit == nullptr ? 0 : (double) (count_chars(sp, hit - sp) + 1);
	}
	size_t walked = 0, chars = 0;	/* sp[0 .. walked) holds chars characters */
	for (size_t from = 0; from + l2 <= l1;) {
		const void *found = l2 == 1 ? std::memchr(sp + from, tp[0], l1 - from) : memmem(sp + from, l1 - from, tp, l2);
		if (found == nullptr)
			return 0;
		size_t hit = static_cast<const char *>(found) - sp;
		size_t start;
		chars += char_index(sp + walked, l1 - walked, hit - walked, &start);
		walked += start;
		if (walked == hit) {
			size_t end = l2;
			if (hit + l2 < l1 && !ends_alone)
				char_index(sp + hit, l1 - hit, l2, &end);
			if (end == l2)
				return (double) (chars + 1);
		}
		from = hit + 1;
	}
	return 0;
}

/* Every character of the text is one byte, so bytes and characters count alike. */
static bool one_byte_chars(Node *s)
{
	return value_chars(s) == s->stlen;
}

/* The same, known without counting. */
static bool counted_one_byte_chars(const Node *s)
{
	return (s->flags & CHARCNT) != 0 && s->wstlen == s->stlen;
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
	else if (core_state.tesk_mb_cur_max == 1)
		ret = byte_index(s, t);
	else if (!core_state.IGNORECASE)
		ret = t->stlen > s->stlen || counted_one_byte_chars(s) ? byte_index(s, t) : char_position(s, t);
	else if (one_byte_chars(s) && one_byte_chars(t))
		ret = byte_index(s, t);
	else {
		force_wstring(s);
		force_wstring(t);
		const wchar_t *pos = wcasestrstr(s->wstptr, s->wstlen, t->wstptr, t->wstlen);
		ret = pos == nullptr ? 0 : (double) (pos - s->wstptr + 1);
	}
	DEREF(t);
	return number_in_cell(s, ret);
}

/* --------------------------------------------------- length, isarray */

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
	return number_in_cell(tmp, (double) value_chars(tmp));
}

/*
 * The answer of length($n), record after record: one cell that this
 * keeps a reference to, taken again while nobody else holds it and it
 * is still the plain number it was made as.
 */
static Node *length_answer(double d)
{
	static Node *kept;
	if (kept != nullptr && kept->refcount == 1 && (kept->flags & ~NUMINT) == (MALLOC | NUMCUR | NUMBER) &&
	    make_number == r_make_number) {
		kept->numval = d;
		kept->refcount = 2;
		return kept;
	}
	unref(kept);
	kept = make_number(d);
	kept->refcount++;
	return kept;
}

/* A number whose text is still to be made, or lint, which may have a word to say, leave it to the call. */
Node *field_length(Node *f)
{
	if ((f->flags & STRCUR) == 0 || (f->stfmt != -1 && f->stfmt != core_state.CONVFMTidx) || do_lint())
		return nullptr;
	return length_answer((double) value_chars(f));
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
	char *buf = new_text(length * core_state.tesk_mb_cur_max + 2, "do_substr");
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	char *cp = buf;
	for (size_t i = indx; i < indx + length; i++) {
		size_t n = wide_to_bytes(s->wstptr[i], cp, &mbs);
		if (n == 0)
			break;
		cp += n;
	}
	*cp = '\0';
	return make_str_node(buf, cp - buf, STR_ADOPT);
}

/*
 * Past this many bytes a walk to the start character marks the text; a
 * marked text gets its wide form, so that taking its characters one by
 * one stays linear.
 */
enum { LONG_WALK = 1024 };

/*
 * Bytes from .. from + len of t1's text as a new string, t1 released. A
 * view of the record's text (a field's value, or a piece of one) gives a
 * view of the same text, in t1's own cell when the stack held it alone:
 * the piece is read where it lies, and copied only where it is kept.
 */
static Node *text_piece(Node *t1, size_t from, size_t len)
{
	if ((t1->flags & VIEW) == 0) {
		Node *r = make_string(t1->stptr + from, len);
		DEREF(t1);
		return r;
	}
	Node *r = t1;
	if (t1->refcount != 1) {
		r = getnode();
		*r = *t1;
		r->refcount = 1;
		r->text_owner->refcount++;
		DEREF(t1);
	} else if ((t1->flags & WSTRCUR) != 0)
		efree(t1->wstptr);
	r->stptr += from;
	r->stlen = len;
	r->flags = STRING | STRCUR | VIEW;
	r->stfmt = -1;
	r->wstptr = nullptr;
	r->wstlen = 0;
	return r;
}

/* Characters indx .. indx + length of a text of multibyte characters, which has chars of them. */
static Node *char_substr(Node *s, size_t indx, size_t length, size_t chars)
{
	if ((s->flags & (WSTRCUR | WALKED)) != 0) {
		force_wstring(s);
		Node *r = wide_substr(s, indx, length);
		DEREF(s);
		return r;
	}
	size_t n = indx;
	size_t from = prefix_bytes(s->stptr, s->stlen, &n);
	if (from > LONG_WALK)
		s->flags |= WALKED;
	size_t bytes = s->stlen - from;	/* to the end */
	if (indx + length < chars) {
		n = length;
		bytes = prefix_bytes(s->stptr + from, bytes, &n);
	}
	return text_piece(s, from, bytes);
}

static Node *substr_past_end(Node *t1, double d_index)
{
	if (do_lint())
		lintwarn(_("substr: start index %g is past end of string"), d_index);
	DEREF(t1);
	return make_string("", 0);
}

static void lint_substr_beyond(double d_length, double d_index, size_t src_len)
{
	if (do_lint())
		lintwarn(_("substr: length %g at start index %g exceeds length of first argument (%lu)"),
			 d_length, d_index, (unsigned long) src_len);
}

/* The bytes of the first *nchars characters, as prefix_bytes finds them, with an ASCII start taken at once. */
static size_t chars_to_bytes(const char *text, size_t len, size_t *nchars)
{
	size_t want = *nchars, limit = want < len ? want : len;
	size_t ascii = 0;
	if (limit > 16)
		ascii = ascii_prefix(text, limit);
	else	/* a start near the text's start is found in place */
		while (ascii < limit && (unsigned char) text[ascii] < 0x80)
			ascii++;
	if (ascii == want || ascii == len) {
		*nchars = ascii;
		return ascii;
	}
	size_t rest = want - ascii;
	size_t bytes = ascii + prefix_bytes(text + ascii, len - ascii, &rest);
	*nchars = ascii + rest;
	return bytes;
}

/*
 * Characters indx .. indx + length (to the end without a length) of a
 * multibyte text whose characters are not counted: the piece's start and
 * end are found by walking, which stops where the piece does; *length
 * becomes the characters taken. t1 is released.
 */
static Node *walked_substr(Node *t1, size_t indx, size_t *length, bool has_length, double d_length, double d_index)
{
	size_t n = indx;
	size_t from = chars_to_bytes(t1->stptr, t1->stlen, &n);
	if (from == t1->stlen)	/* indx is at or past the last character */
		return substr_past_end(t1, d_index);
	if (from > LONG_WALK)
		t1->flags |= WALKED;
	size_t bytes = t1->stlen - from;
	if (has_length) {
		size_t m = *length;
		bytes = chars_to_bytes(t1->stptr + from, bytes, &m);
		if (m < *length) {
			lint_substr_beyond(d_length, d_index, indx + m);
			*length = m;
		}
	}
	Node *r = text_piece(t1, from, bytes);
	if (has_length) {
		r->wstlen = *length;
		r->flags |= CHARCNT;
	}
	return r;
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

	if (t1->stlen == 0) {
		if (do_lint() && (do_lint_extensions() || indx != 0 || length != 0))
			lintwarn(_("substr: source string is zero length"));
		DEREF(t1);
		return make_string("", 0);
	}
	/* Counting every character of a long text is not needed to cut a piece of it. */
	if (core_state.tesk_mb_cur_max > 1 && (t1->flags & (CHARCNT | WALKED)) == 0)
		return walked_substr(t1, indx, &length, has_length, d_length, d_index);

	size_t src_len = value_chars(t1);
	if (!has_length)
		length = indx < src_len ? src_len - indx : 0;
	if (indx >= src_len)
		return substr_past_end(t1, d_index);
	if (length > src_len - indx) {
		lint_substr_beyond(d_length, d_index, src_len);
		length = src_len - indx;
	}
	Node *r = src_len == t1->stlen ? text_piece(t1, indx, length) : char_substr(t1, indx, length, src_len);
	if (core_state.tesk_mb_cur_max > 1) {
		r->wstlen = length;
		r->flags |= CHARCNT;
	}
	return r;
}

/* ------------------------------------------------------------ match */

/* Character terms of a byte span of the text (positions from 0). */
static void span_to_chars(const Node *s, size_t *start, size_t *len)
{
	size_t b = *start;
	*start = char_index(s->stptr, s->stlen, b);
	if (*len > 0)
		*len = char_index(s->stptr, s->stlen, b + *len - 1) - *start + 1;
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
	size_t len = nlen + core_state.SUBSEPlen + wlen;
	char *buf;
	emalloc(buf, char *, len + 2, "do_match");
	std::memcpy(buf, num, nlen);
	std::memcpy(buf + nlen, core_state.SUBSEP, core_state.SUBSEPlen);
	std::memcpy(buf + nlen + core_state.SUBSEPlen, word, wlen);
	return make_str_node(buf, len, STR_ADOPT);
}

/* The text, start and length of every group that took part in the match. */
static void store_groups(Node *dest, const Node *s, const MatchRegisters &regs, bool by_chars)
{
	for (uint32_t i = 0; i < regs.count; i++) {
		if (regs.start[i] == -1)
			continue;
		size_t start = (size_t) regs.start[i];
		size_t len = (size_t) (regs.end[i] - regs.start[i]);
		Node *text = make_string(s->stptr + start, len);
		text->flags |= MAYBE_NUM;
		store_element(dest, make_number((double) i), text);
		if (by_chars)
			span_to_chars(s, &start, &len);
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
		size_t start = (size_t) rp->registers.start[0];
		size_t len = (size_t) (rp->registers.end[0] - rp->registers.start[0]);
		bool by_chars = core_state.tesk_mb_cur_max > 1 && !one_byte_chars(t1);
		if (by_chars)
			span_to_chars(t1, &start, &len);
		rstart = (double) (start + 1);
		rlength = (double) len;
		if (dest != nullptr)
			store_groups(dest, t1, rp->registers, by_chars);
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

/*
 * One row per direction: the tests and changes of bytes and of wide
 * characters, the ASCII letters the direction changes, and the byte
 * table made from the tests; plain when the table changes those letters
 * alone, which then change eight bytes at a time.
 */
struct CaseChange {
	const char *lint_text;
	int (*byte_test)(int);
	int (*byte_change)(int);
	int (*wide_test)(wint_t);
	wint_t (*wide_change)(wint_t);
	char first, last;
	bool table_made;
	bool plain;
	unsigned char table[256];
	uint16_t two_bytes[0x800];	/* UTF-8: a two-byte character's change, 0 not yet known, TWO_BYTES_NOT when not of two bytes */
};

static const uint16_t TWO_BYTES_NOT = 0xFFFF;

static int byte_isupper(int c) { return std::isupper(c); }
static int byte_islower(int c) { return std::islower(c); }
static int byte_tolower(int c) { return std::tolower(c); }
static int byte_toupper(int c) { return std::toupper(c); }

static CaseChange to_lower_row = { N_("tolower: received non-string argument"), byte_isupper, byte_tolower,
				   is_wupper, to_wlower, 'A', 'Z', false, false, {}, {} };
static CaseChange to_upper_row = { N_("toupper: received non-string argument"), byte_islower, byte_toupper,
				   is_wlower, to_wupper, 'a', 'z', false, false, {}, {} };

/* The byte table of a direction, made on first use once the locale is set. */
static CaseChange &case_table(CaseChange &row)
{
	if (!row.table_made) {
		row.plain = true;
		for (int c = 0; c < 256; c++) {
			row.table[c] = (unsigned char) (row.byte_test(c) ? row.byte_change(c) : c);
			bool letter = c >= row.first && c <= row.last;
			row.plain = row.plain && row.table[c] == (letter ? c ^ 0x20 : c);
		}
		row.table_made = true;
	}
	return row;
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));

/* The direction's letters of 16 bytes flipped to the other case, the other bytes kept. */
static inline void flip16(const char *src, char *dst, Bytes16 first, Bytes16 span)
{
	Bytes16 b;
	std::memcpy(&b, src, 16);
	const Bytes16 zero = {};
	Bytes16 letters = (Bytes16) ((b - first) <= span);
	b ^= letters & (zero + 0x20);
	std::memcpy(dst, &b, 16);
}

/*
 * Bytes changed through the table. When it is plain the change is the
 * flip of one bit of the direction's letters, made 16 bytes at a time.
 * dst may be src.
 */
static void change_bytes(const CaseChange &row, const char *src, char *dst, size_t len)
{
	if (!row.plain) {
		for (size_t i = 0; i < len; i++)
			dst[i] = (char) row.table[(unsigned char) src[i]];
		return;
	}
	const unsigned char first = (unsigned char) row.first;
	const unsigned char span = (unsigned char) (row.last - row.first);
	if (len < 16) {
		for (size_t i = 0; i < len; i++) {
			unsigned char b = (unsigned char) src[i];
			dst[i] = (char) (b ^ ((unsigned char) (b - first) <= span ? 0x20 : 0));
		}
		return;
	}
	const Bytes16 zero = {};
	/* The last 16 bytes, read before any changes, end a text of no whole number of blocks. */
	char last[16];
	std::memcpy(last, src + len - 16, 16);
	for (size_t i = 0; i + 16 <= len; i += 16)
		flip16(src + i, dst + i, zero + first, zero + span);
	flip16(last, dst + len - 16, zero + first, zero + span);
}

/* The bytes of character wc changed, into out; 0 when it stays as it is. */
static size_t changed_char(const CaseChange &row, wchar_t wc, char *out, mbstate_t *mbs)
{
	return row.wide_test((wint_t) wc) ? wide_to_bytes((wchar_t) row.wide_change((wint_t) wc), out, mbs) : 0;
}

/*
 * The changed copy of a multibyte text from src[i] on, character by
 * character, into buf from buf[o] on: ASCII runs through the byte table,
 * other characters through the wide change, a byte that starts no
 * character as it is. A changed character may take more bytes than
 * before, so the buffer keeps room for the rest of the text at each
 * step. Answers the bytes written; *chars counts the characters.
 */
static size_t change_rest(const CaseChange &row, const char *src, size_t len, size_t i, char **buf, size_t o,
			  size_t *chars, mbstate_t *mbs)
{
	size_t room = len + 2;
	while (i < len) {
		size_t run = ascii_prefix(src + i, len - i);
		change_bytes(row, src + i, *buf + o, run);
		i += run;
		o += run;
		*chars += run;
		if (i == len)
			break;
		size_t n;
		wchar_t wc = wide_char_at(src + i, len - i, &n);
		char out[MB_LEN_MAX];
		size_t m = changed_char(row, wc, out, mbs);
		const char *piece = m > 0 ? out : src + i;
		if (m == 0)
			m = n;
		if (o + m + (len - i - n) + 2 > room) {
			room = o + m + (len - i - n) + 2 + len / 8;
			erealloc(*buf, char *, room, "change_case");
		}
		std::memcpy(*buf + o, piece, m);
		o += m;
		i += n;
		(*chars)++;
	}
	return o;
}

/* The change of the two-byte UTF-8 character of code c (0x80 .. 0x7FF), found once: TWO_BYTES_NOT when it changes to another length. */
static uint16_t two_byte_change(CaseChange &row, uint16_t c)
{
	uint16_t &known = row.two_bytes[c];
	if (known == 0) {
		wint_t to = row.wide_test(c) ? row.wide_change(c) : c;
		known = to >= 0x80 && to < 0x800 ? (uint16_t) to : TWO_BYTES_NOT;
	}
	return known;
}

/*
 * In UTF-8 every byte below 0x80 is a character, so a plain table
 * changes the whole text at once, multibyte characters left as they
 * are; those that change then take their place in buf while they keep
 * their length. Answers where the first one that does not lies (len
 * when none), with *chars the characters before it.
 */
static size_t change_in_place(CaseChange &row, const char *src, size_t len, char *buf, size_t *chars,
			      mbstate_t *mbs)
{
	change_bytes(row, src, buf, len);
	size_t i = 0;
	while (i < len) {
		size_t run = ascii_prefix(src + i, len - i);
		i += run;
		*chars += run;
		if (i == len)
			break;
		unsigned char lead = (unsigned char) src[i];
		if (lead >= 0xC2 && lead < 0xE0 && i + 1 < len && ((unsigned char) src[i + 1] & 0xC0) == 0x80) {
			uint16_t to = two_byte_change(row, (uint16_t) ((lead & 0x1F) << 6 | (src[i + 1] & 0x3F)));
			if (to != TWO_BYTES_NOT) {
				buf[i] = (char) (0xC0 | to >> 6);
				buf[i + 1] = (char) (0x80 | (to & 0x3F));
				i += 2;
				(*chars)++;
				continue;
			}
		}
		size_t n;
		wchar_t wc = wide_char_at(src + i, len - i, &n);
		char out[MB_LEN_MAX];
		size_t m = changed_char(row, wc, out, mbs);
		if (m != 0 && m != n)
			break;
		std::memcpy(buf + i, m != 0 ? out : src + i, n);
		i += n;
		(*chars)++;
	}
	return i;
}

/* The changed copy of a multibyte text; t1 is released. */
static Node *change_chars(CaseChange &row, Node *t1)
{
	const char *src = t1->stptr;
	size_t len = t1->stlen;
	char *buf = new_text(len + 2, "change_case");
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	size_t chars = 0, i = 0;
	if (row.plain && core_state.text_utf8 && counted_one_byte_chars(t1)) {
		/* one byte a character: an ASCII byte, or one that starts none and stays */
		change_bytes(row, src, buf, len);
		chars = i = len;
	} else if (row.plain && core_state.text_utf8)
		i = change_in_place(row, src, len, buf, &chars, &mbs);
	size_t o = change_rest(row, src, len, i, &buf, i, &chars, &mbs);
	buf[o] = '\0';
	Node *r = text_in_cell(t1, buf, o);
	r->wstlen = chars;
	r->flags |= CHARCNT;
	return r;
}

/* The changed bytes of a text in a single-byte locale: in its own buffer when the stack held it alone. */
static Node *change_text_bytes(const CaseChange &row, Node *t1)
{
	size_t len = t1->stlen;
	if (cell_reusable(t1) && (t1->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR)) {
		change_bytes(row, t1->stptr, t1->stptr, len);
		free_wstr(t1);
		t1->flags = MALLOC | STRING | STRCUR;
		t1->stfmt = -1;
		return t1;
	}
	char *buf = new_text(len + 2, "change_case");
	change_bytes(row, t1->stptr, buf, len);
	buf[len] = '\0';
	return text_in_cell(t1, buf, len);
}

static Node *change_case(CaseChange &row)
{
	Node *t1 = POP_SCALAR();
	if (do_lint() && (t1->flags & (STRING | STRCUR)) == 0)
		lintwarn("%s", _(row.lint_text));
	force_string(t1);
	CaseChange &ready = case_table(row);
	return core_state.tesk_mb_cur_max > 1 ? change_chars(ready, t1) : change_text_bytes(ready, t1);
}

Node *do_tolower(int)
{
	return change_case(to_lower_row);
}

Node *do_toupper(int)
{
	return change_case(to_upper_row);
}
