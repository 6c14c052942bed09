/*
 * dfa_parse.cpp: the DFA pre-matcher's recursive-descent parser, which
 * writes the postfix token array: intervals become copies of their
 * operand, wide characters their byte sequences, and in UTF-8 the
 * any-character token and plain bracket expressions byte-set sequences.
 * The tokens come from dfa_lex.cpp; dfa_state.cpp analyses the array.
 */
#include "regex/dfa_internal.h"
#include "regex/re.h"

#include "core/awk.h"

#include <climits>

/* ------------------------------------------------------- emitting */

static void addtok_mb(int32_t t)
{
	DfaMatcher *d = dfa_shared.dps.dfa;
	DFA_GROW(d->tokens, d->token_capacity, d->token_count + 1);
	d->tokens[d->token_count++] = t;
	switch (t) {
	case DFA_OPTIONAL:
	case DFA_STAR:
	case DFA_PLUS:
		break;
	case DFA_CAT:
	case DFA_OR:
		dfa_shared.dps.depth--;
		break;
	case DFA_EMPTY:
		dfa_shared.dps.depth++;
		break;
	default:
		dfa_shared.dps.depth++;
		d->leaf_count++;
		break;
	}
	if (dfa_shared.dps.depth > d->max_depth)
		d->max_depth = dfa_shared.dps.depth;
}

static void addtok_wc(wint_t wc)
{
	char bytes[MB_LEN_MAX];
	mbstate_t state = mbstate_t();
	size_t n = wcrtomb(bytes, (wchar_t) wc, &state);
	if (n == (size_t) -1) {
		n = 1;
		bytes[0] = '\0';
	}
	addtok_mb((unsigned char) bytes[0]);
	for (size_t i = 1; i < n; i++) {
		addtok_mb((unsigned char) bytes[i]);
		addtok_mb(DFA_CAT);
	}
}

/* A set whose members beyond single bytes only the engine can test: lead bytes give up. */
static void addtok_partial(const Charclass &ccl)
{
	addtok_mb(DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl, true));
}

/*
 * A bracket of a non-matching list in UTF-8: the one-byte characters it
 * leaves out and the bytes that begin no character, each a character of
 * its own; every other character is the engine's to test.
 */
static void addtok_inverted(const MbBracketSet *work)
{
	Charclass ccl;
	zeroset(ccl);
	for (int b = 0; b < 256; b++)
		if (btowc(b) != WEOF &&
		    !(work->set_index != -1 && tstbit(b, dfa_shared.dps.dfa->sets[work->set_index])))
			setbit(b, ccl);
	if ((dfa_shared.syntax_bits & RE_HAT_LISTS_NOT_NEWLINE) != 0)
		clrbit(dfa_shared.eolbyte, ccl);
	for (int i = 0; i < 8; i++)
		ccl.w[i] |= dfa_shared.stray_bytes.w[i];
	addtok_partial(ccl);
}

/*
 * A bracket of a multibyte locale. In UTF-8 its characters become
 * alternatives of byte sequences and its one-byte members a byte set;
 * classes and ranges beyond single bytes make the set partial. Elsewhere
 * the record never decides, and the set token only holds the place.
 */
static void addtok_mb_set()
{
	DfaMatcher *d = dfa_shared.dps.dfa;
	MbBracketSet *work = &d->mb_sets[d->mb_set_count - 1];
	if (!using_utf8()) {
		addtok_mb(DFA_MB_SET);
		return;
	}
	if (work->inverted) {
		addtok_inverted(work);
		return;
	}
	bool emitted = false;
	for (int32_t i = 0; i < work->char_count; i++) {
		addtok_wc((wint_t) work->chars[i]);
		if (emitted)
			addtok_mb(DFA_OR);
		emitted = true;
	}
	Charclass ccl;
	zeroset(ccl);
	if (work->set_index != -1)
		ccl = d->sets[work->set_index];
	if (work->class_count > 0 || work->range_count > 0)
		addtok_partial(ccl);
	else if (work->set_index != -1 || !emitted)
		addtok_mb(DFA_SET + charclass_index(d, ccl));
	else
		return;
	if (emitted)
		addtok_mb(DFA_OR);
}

static void addtok(int32_t t)
{
	if (t == DFA_MB_SET && multibyte_locale())
		addtok_mb_set();
	else
		addtok_mb(t);
}

static void addtok_set(int lo, int hi)
{
	Charclass ccl;
	zeroset(ccl);
	setbit_range(lo, hi, ccl);
	addtok_mb(DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl));
}

/* One byte range, then continuation bytes, concatenated. */
static void add_utf8_sequence(int lo, int hi, int second_lo, int second_hi, int tail)
{
	addtok_set(lo, hi);
	if (second_lo >= 0) {
		addtok_set(second_lo, second_hi);
		addtok_mb(DFA_CAT);
	}
	for (int i = 0; i < tail; i++) {
		addtok_set(0x80, 0xBF);
		addtok_mb(DFA_CAT);
	}
	addtok_mb(DFA_OR);
}

/*
 * Any one character in UTF-8, spelled out as the exactly valid byte
 * sequences, so that no stray byte is taken, as in the engine.
 */
static void add_utf8_anychar()
{
	Charclass ccl;
	zeroset(ccl);
	setbit_range(0, 0x7F, ccl);
	if ((dfa_shared.syntax_bits & RE_DOT_NEWLINE) == 0)
		clrbit(dfa_shared.eolbyte, ccl);
	if ((dfa_shared.syntax_bits & RE_DOT_NOT_NULL) != 0)
		clrbit(0, ccl);
	addtok_mb(DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl));
	add_utf8_sequence(0xC2, 0xDF, -1, -1, 1);
	add_utf8_sequence(0xE0, 0xE0, 0xA0, 0xBF, 1);
	add_utf8_sequence(0xE1, 0xEC, -1, -1, 2);
	add_utf8_sequence(0xED, 0xED, 0x80, 0x9F, 1);
	add_utf8_sequence(0xEE, 0xEF, -1, -1, 2);
	add_utf8_sequence(0xF0, 0xF0, 0x90, 0xBF, 2);
	add_utf8_sequence(0xF1, 0xF3, -1, -1, 3);
	add_utf8_sequence(0xF4, 0xF4, 0x80, 0x8F, 2);
}

/* Tokens of the subexpression that ends just before index end. */
static int32_t nsubtoks(int32_t end)
{
	const int32_t *tokens = dfa_shared.dps.dfa->tokens;
	int32_t need = 1;
	int32_t i = end;
	while (need > 0) {
		int32_t t = tokens[--i];
		need--;
		if (t == DFA_OPTIONAL || t == DFA_STAR || t == DFA_PLUS)
			need += 1;
		else if (t == DFA_CAT || t == DFA_OR)
			need += 2;
	}
	return end - i;
}

static void copytoks(int32_t start, int32_t count)
{
	for (int32_t i = 0; i < count; i++)
		addtok_mb(dfa_shared.dps.dfa->tokens[start + i]);
}

/* ------------------------------------------------------- the grammar */

static void regexp();

static bool is_operand_token(int32_t t)
{
	return (t >= 0 && t < DFA_EMPTY) || t >= DFA_SET || t == DFA_BACKREF ||
	       (t >= DFA_LINE_START && t <= DFA_NOT_WORD_EDGE) || t == DFA_ANY_CHAR || t == DFA_MB_SET;
}

static void add_wide_char(wint_t wc)
{
	if (!dfa_shared.case_fold || !iswalpha(wc)) {
		addtok_wc(wc);
		return;
	}
	wint_t v[8];
	int n = fold_variants(wc, v, 8);
	for (int i = 0; i < n; i++) {
		addtok_wc(v[i]);
		if (i > 0)
			addtok_mb(DFA_OR);
	}
}

static void atom()
{
	DfaMatcher *d = dfa_shared.dps.dfa;
	int32_t t = dfa_shared.dps.tok;
	if (t == DFA_WIDE_CHAR) {
		add_wide_char(dfa_shared.dps.wctok);
	} else if (t == DFA_ANY_CHAR && using_utf8()) {
		add_utf8_anychar();
	} else if (is_operand_token(t)) {
		addtok(t);
	} else if (t == DFA_LPAREN) {
		if (dfa_shared.dps.parens > DFA_MAX_PARENS) {
			/* Too deep to follow: stop reading; the record never decides. */
			d->too_big = true;
			dfa_shared.dps.lexleft = 0;
			dfa_shared.dps.tok = DFA_END;
			addtok(DFA_EMPTY);
			return;
		}
		dfa_shared.dps.tok = lex();
		regexp();
		if (dfa_shared.dps.tok != DFA_RPAREN) {
			if (d->too_big)
				return;
			dfaerror(_("unbalanced ("));
		}
	} else {
		addtok(DFA_EMPTY);
		return;
	}
	dfa_shared.dps.tok = lex();
}

/* Expands the interval just read over the operand that ends the token array. */
static void repeat()
{
	DfaMatcher *d = dfa_shared.dps.dfa;
	int32_t ntokens = nsubtoks(d->token_count);
	int32_t tindex = d->token_count - ntokens;
	if (dfa_shared.dps.minrep == 0 && dfa_shared.dps.maxrep == 0) {
		/* x{0} is nothing: the next closure takes the operand's place. */
		d->token_count = tindex;
		dfa_shared.dps.depth--;
		dfa_shared.dps.tok = lex();
		atom();
		return;
	}
	int64_t copies = dfa_shared.dps.maxrep < 0 ? dfa_shared.dps.minrep : dfa_shared.dps.maxrep;
	if ((int64_t) ntokens * (copies + 1) + d->token_count > DFA_MAX_TOKENS) {
		d->too_big = true;
		dfa_shared.dps.tok = lex();
		return;
	}
	if (dfa_shared.dps.maxrep < 0)
		addtok(DFA_PLUS);
	if (dfa_shared.dps.minrep == 0)
		addtok(DFA_OPTIONAL);
	int32_t i = 1;
	for (; i < dfa_shared.dps.minrep; i++) {
		copytoks(tindex, ntokens);
		addtok(DFA_CAT);
	}
	for (; i < dfa_shared.dps.maxrep; i++) {
		copytoks(tindex, ntokens);
		addtok(DFA_OPTIONAL);
		addtok(DFA_CAT);
	}
	dfa_shared.dps.tok = lex();
}

static void closure()
{
	atom();
	for (;;) {
		int32_t t = dfa_shared.dps.tok;
		if (t == DFA_REPEAT) {
			repeat();
		} else if (t == DFA_OPTIONAL || t == DFA_STAR || t == DFA_PLUS) {
			addtok(t);
			dfa_shared.dps.tok = lex();
		} else {
			return;
		}
	}
}

static void branch()
{
	closure();
	while (dfa_shared.dps.tok != DFA_RPAREN && dfa_shared.dps.tok != DFA_OR && dfa_shared.dps.tok >= 0) {
		closure();
		addtok(DFA_CAT);
	}
}

static void regexp()
{
	branch();
	while (dfa_shared.dps.tok == DFA_OR) {
		dfa_shared.dps.tok = lex();
		branch();
		addtok(DFA_OR);
	}
}

void dfaparse(const char *text, size_t length, DfaMatcher *d)
{
	dfa_shared.dps.dfa = d;
	dfa_shared.dps.lexptr = text;
	dfa_shared.dps.lexleft = length;
	dfa_shared.dps.lasttok = DFA_END;
	dfa_shared.dps.laststart = true;
	dfa_shared.dps.parens = 0;
	dfa_shared.dps.cur_mb_len = 0;
	dfa_shared.dps.mbs = mbstate_t();
	if (!dfa_shared.syntax_bits_set)
		dfaerror(_("no syntax specified"));
	dfa_shared.dps.tok = lex();
	dfa_shared.dps.depth = d->max_depth;
	regexp();
	if (dfa_shared.dps.tok != DFA_END && !d->too_big)
		dfaerror(_("unbalanced )"));
	addtok(DFA_END - d->pattern_count);
	addtok(DFA_CAT);
	if (d->pattern_count > 0)
		addtok(DFA_OR);
	d->pattern_count++;
}
