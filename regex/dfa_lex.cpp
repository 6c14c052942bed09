/*
 * dfa_lex.cpp: the DFA pre-matcher's lexer: reading characters, the token
 * of each, intervals, bracket expressions and the named classes, with the
 * byte-set helpers and the case variants of a wide character. The parser
 * that consumes the tokens is dfa_parse.cpp.
 */
#include "regex/dfa_internal.h"
#include "regex/byte_class.h"
#include "regex/re.h"

#include "core/awk.h"

#include <cctype>
#include <clocale>
#include <langinfo.h>

/* ------------------------------------------------------- byte sets */

void setbit_range(int lo, int hi, Charclass &c)
{
	for (int b = lo; b <= hi; b++)
		setbit(b, c);
}

int32_t charclass_index(DfaMatcher *d, const Charclass &c, bool partial)
{
	for (int32_t i = 0; i < d->set_count; i++)
		if (equal_sets(d->sets[i], c) && d->partial_sets[i] == partial)
			return i;
	int32_t capacity = d->set_capacity;
	DFA_GROW(d->sets, d->set_capacity, d->set_count + 1);
	if (d->set_capacity != capacity)
		d->partial_sets = static_cast<uint8_t *>(xnrealloc(d->partial_sets, d->set_capacity, 1));
	d->sets[d->set_count] = c;
	d->partial_sets[d->set_count] = partial;
	return d->set_count++;
}

/* Locales can change between compilations (the tests do), so each use asks again. */
bool using_utf8()
{
	return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool multibyte_locale()
{
	return MB_CUR_MAX > 1;
}

/* A byte that stands for a character of its own in the current locale. */
static bool one_byte_char(int b)
{
	return !multibyte_locale() || btowc(b) != WEOF;
}

/* ----------------------------------------------------- case variants */

/* Characters that are not the lower case of their upper case (long s, dotless i, ...). */
static void find_irregulars()
{
	static bool done;
	if (done)
		return;
	done = true;
	int capacity = 0;
	for (wint_t w = 0; w < 0x110000; w++) {
		if (w >= 0xD800 && w < 0xE000)
			continue;
		wint_t up = towupper(w);
		if (up != w && towlower(up) != w) {
			DFA_GROW(dfa_shared.irregulars, capacity, dfa_shared.irregular_count + 1);
			dfa_shared.irregulars[dfa_shared.irregular_count++] = {w, up};
		}
	}
}

static void add_variant(wint_t w, wint_t up, wint_t *out, int *n, int room)
{
	if (*n >= room || towupper(w) != up)
		return;
	for (int i = 0; i < *n; i++)
		if (out[i] == w)
			return;
	out[(*n)++] = w;
}

/* The engine folds both sides to upper case, so the variants are the upper case's preimages. */
int fold_variants(wint_t c, wint_t *out, int room)
{
	find_irregulars();
	wint_t up = towupper(c);
	int n = 0;
	add_variant(c, up, out, &n, room);
	add_variant(up, up, out, &n, room);
	add_variant(towlower(up), up, out, &n, room);
	add_variant(towlower(c), up, out, &n, room);
	for (int i = 0; i < dfa_shared.irregular_count; i++)
		if (dfa_shared.irregulars[i].upper == up)
			add_variant(dfa_shared.irregulars[i].wide, up, out, &n, room);
	return n;
}

/* Adds byte b, and under case folding its other case. */
static void setbit_case_fold_c(int b, Charclass &c)
{
	if (!multibyte_locale()) {
		setbit(b, c);
		if (dfa_shared.case_fold && isalpha(b))
			setbit(isupper(b) ? tolower(b) : toupper(b), c);
		return;
	}
	wint_t w = btowc(b);
	if (w == WEOF)
		return;
	setbit(b, c);
	if (!dfa_shared.case_fold || !iswalpha(w))
		return;
	wint_t v[8];
	int n = fold_variants(w, v, 8);
	for (int i = 0; i < n; i++) {
		int other = wctob(v[i]);
		if (other != EOF)
			setbit((unsigned char) other, c);
	}
}

/* ---------------------------------------------------- named classes */

struct Pred {
	const char *name;
	int (*test)(int);
	bool single_byte_only;
};

static const Pred prednames[] = {
	{"alpha", re_isalpha, false}, {"upper", re_isupper, false}, {"lower", re_islower, false},
	{"digit", re_isdigit, true},  {"xdigit", re_isxdigit, true}, {"space", re_isspace, false},
	{"punct", re_ispunct, false}, {"alnum", re_isalnum, false},  {"print", re_isprint, false},
	{"graph", re_isgraph, false}, {"cntrl", re_iscntrl, false},  {"blank", re_isblank, false},
};

static const Pred *find_pred(const char *name)
{
	for (const Pred &p : prednames)
		if (std::strcmp(p.name, name) == 0)
			return &p;
	return nullptr;
}

/* ------------------------------------------------- reading characters */

/* One character of the pattern: its one-byte value (-1 when none) and wide value. */
struct LexChar {
	int c;
	wint_t wc;
};

/*
 * Reads the next character; false at the end of the text. An invalid
 * byte of a multibyte locale is taken as itself, and the record then
 * never decides, since the engine treats such bytes in its own way.
 */
static bool fetch(LexChar *ch)
{
	if (dfa_shared.dps.lexleft == 0)
		return false;
	unsigned char byte = (unsigned char) *dfa_shared.dps.lexptr;
	dfa_shared.dps.cur_mb_len = 1;
	ch->c = byte;
	ch->wc = byte;
	if (multibyte_locale()) {
		wchar_t w;
		size_t n = mbrtowc(&w, dfa_shared.dps.lexptr, dfa_shared.dps.lexleft, &dfa_shared.dps.mbs);
		if (n == (size_t) -1 || n == (size_t) -2) {
			dfa_shared.dps.mbs = mbstate_t();
			dfa_shared.dps.dfa->cannot_decide = true;
		} else if (n > 0) {
			dfa_shared.dps.cur_mb_len = (int) n;
			ch->wc = (wint_t) w;
			ch->c = wctob(ch->wc);
		}
	}
	dfa_shared.dps.lexptr += dfa_shared.dps.cur_mb_len;
	dfa_shared.dps.lexleft -= dfa_shared.dps.cur_mb_len;
	return true;
}

static void fetch_in_bracket(LexChar *ch)
{
	if (!fetch(ch))
		dfaerror(_("unbalanced ["));
}

/* ---------------------------------------------------- bracket expressions */

static MbBracketSet *new_mb_set(DfaMatcher *d)
{
	DFA_GROW(d->mb_sets, d->mb_set_capacity, d->mb_set_count + 1);
	MbBracketSet *work = &d->mb_sets[d->mb_set_count++];
	std::memset(work, 0, sizeof *work);
	return work;
}

static void add_mb_char(MbBracketSet *work, wint_t w, Charclass &ccl)
{
	int b = wctob(w);
	if (b != EOF) {
		setbit((unsigned char) b, ccl);
		return;
	}
	DFA_GROW(work->chars, work->char_capacity, work->char_count + 1);
	work->chars[work->char_count++] = (wchar_t) w;
}

/* One member of a multibyte bracket, with its case variants under folding. */
static void add_mb_member(MbBracketSet *work, wint_t w, Charclass &ccl)
{
	if (!dfa_shared.case_fold || !iswalpha(w)) {
		add_mb_char(work, w, ccl);
		return;
	}
	wint_t v[8];
	int n = fold_variants(w, v, 8);
	for (int i = 0; i < n; i++)
		add_mb_char(work, v[i], ccl);
}

/* Reads the name of [:name:], [.name.] or [=name=] after its opening; c1 is the delimiter. */
static void read_bracket_name(int c1, char *name, size_t room)
{
	size_t len = 0;
	bool overflow = false;
	for (;;) {
		LexChar ch;
		size_t before = dfa_shared.dps.lexleft;
		const char *start = dfa_shared.dps.lexptr;
		fetch_in_bracket(&ch);
		if (ch.c == c1 && dfa_shared.dps.lexleft > 0 && *dfa_shared.dps.lexptr == ']')
			break;
		size_t n = before - dfa_shared.dps.lexleft;
		if (len + n < room)
			std::memcpy(name + len, start, n), len += n;
		else
			overflow = true;
	}
	name[overflow ? 0 : len] = '\0';
	LexChar close;
	fetch_in_bracket(&close);
}

static void add_class(const char *name, MbBracketSet *work, Charclass &ccl)
{
	if (dfa_shared.case_fold && (std::strcmp(name, "upper") == 0 || std::strcmp(name, "lower") == 0))
		name = "alpha";
	const Pred *pred = find_pred(name);
	if (pred == nullptr)
		dfaerror(_("invalid character class"));
	if (work != nullptr && !pred->single_byte_only)
		work->class_count++;
	for (int b = 0; b < 256; b++)
		if (one_byte_char(b) && pred->test(b))
			setbit_case_fold_c(b, ccl);
}

static void add_byte_range(int lo, int hi, Charclass &ccl)
{
	if (dfa_shared.case_fold) {
		lo = tolower(lo);
		hi = tolower(hi);
	}
	for (int b = lo; b <= hi; b++)
		setbit_case_fold_c(b, ccl);
}

/*
 * A range of a multibyte bracket: its one-byte members as bytes, the rest
 * left to the engine. Ranges compare code values; under folding the
 * engine compares upper cases, since it folds pattern and text to upper.
 */
static void add_mb_range(MbBracketSet *work, wint_t lo, wint_t hi, Charclass &ccl)
{
	if (dfa_shared.case_fold) {
		lo = towupper(lo);
		hi = towupper(hi);
	}
	for (int b = 0; b < 256; b++) {
		if (!one_byte_char(b))
			continue;
		wint_t w = btowc(b);
		wint_t key = dfa_shared.case_fold ? towupper(w) : w;
		if (lo <= key && key <= hi)
			add_mb_member(work, w, ccl);
	}
	if (hi > 0x7f && lo <= hi)
		work->range_count++;
}

/* [.c.] and [=c=] name one byte (the engine rejects longer names): that byte. */
static void add_named_member(const char *name, MbBracketSet *work, Charclass &ccl)
{
	wint_t w = name[0] != '\0' && name[1] == '\0' ? btowc((unsigned char) name[0]) : WEOF;
	if (w == WEOF)
		dfa_shared.dps.dfa->cannot_decide = true;
	else if (work != nullptr)
		add_mb_member(work, w, ccl);
	else
		setbit_case_fold_c((unsigned char) name[0], ccl);
}

static int32_t parse_bracket_exp()
{
	DfaMatcher *d = dfa_shared.dps.dfa;
	MbBracketSet *work = multibyte_locale() ? new_mb_set(d) : nullptr;
	Charclass ccl;
	zeroset(ccl);
	LexChar c, c1, c2;
	fetch_in_bracket(&c);
	bool invert = false;
	if (c.c == '^') {
		invert = true;
		fetch_in_bracket(&c);
	}
	int colon_warning_state = c.c == ':';
	do {
		bool have_c1 = false;
		colon_warning_state &= ~2;
		if (c.c == '[' && (dfa_shared.syntax_bits & RE_CHAR_CLASSES) != 0) {
			fetch_in_bracket(&c1);
			have_c1 = true;
			if (c1.c == ':' || c1.c == '.' || c1.c == '=') {
				char name[128];
				read_bracket_name(c1.c, name, sizeof name);
				if (c1.c == ':')
					add_class(name, work, ccl);
				else
					add_named_member(name, work, ccl);
				colon_warning_state |= 8;
				fetch_in_bracket(&c1);
				c = c1;
				continue;
			}
		}
		if (c.c == '\\' && (dfa_shared.syntax_bits & RE_BACKSLASH_ESCAPE_IN_LISTS) != 0)
			fetch_in_bracket(&c);
		if (!have_c1)
			fetch_in_bracket(&c1);
		if (c1.c == '-') {
			fetch_in_bracket(&c2);
			if (c2.c == ']') {
				/* A - before the closing ] is a member: put the ] back. */
				dfa_shared.dps.lexptr -= dfa_shared.dps.cur_mb_len;
				dfa_shared.dps.lexleft += dfa_shared.dps.cur_mb_len;
			} else {
				if (c2.c == '\\' && (dfa_shared.syntax_bits & RE_BACKSLASH_ESCAPE_IN_LISTS) != 0)
					fetch_in_bracket(&c2);
				if (work != nullptr)
					add_mb_range(work, c.wc, c2.wc, ccl);
				else
					add_byte_range(c.c, c2.c, ccl);
				colon_warning_state |= 8;
				fetch_in_bracket(&c1);
				c = c1;
				continue;
			}
		}
		colon_warning_state |= c.c == ':' ? 2 : 4;
		if (work == nullptr)
			setbit_case_fold_c(c.c, ccl);
		else
			add_mb_member(work, c.wc, ccl);
		c = c1;
	} while (c.c != ']');
	if (colon_warning_state == 7)
		dfawarn(_("character class syntax is [[:space:]], not [:space:]"));
	if (work != nullptr) {
		work->inverted = invert;
		work->set_index = empty_set(ccl) ? -1 : charclass_index(d, ccl);
		return DFA_MB_SET;
	}
	if (invert) {
		notset(ccl);
		if ((dfa_shared.syntax_bits & RE_HAT_LISTS_NOT_NEWLINE) != 0)
			clrbit(dfa_shared.eolbyte, ccl);
	}
	return DFA_SET + charclass_index(d, ccl);
}

/* ------------------------------------------------------- intervals */

static bool read_count(const char **p, size_t *left, int32_t *value)
{
	bool any = false;
	while (*left > 0 && **p >= '0' && **p <= '9') {
		int32_t v = (*value < 0 ? 0 : *value) * 10 + (**p - '0');
		*value = v > 32768 ? 32768 : v;
		any = true;
		(*p)++;
		(*left)--;
	}
	return any;
}

/* The bytes of the comma between the counts: the engine reads an escaped comma as one. */
static size_t comma_length(const char *p, size_t left)
{
	if (left > 0 && p[0] == ',')
		return 1;
	return left > 1 && p[0] == '\\' && p[1] == ',' ? 2 : 0;
}

/* After the opening brace: DFA_REPEAT, or -1 when the brace is an ordinary character. */
static int32_t lex_interval(bool backslash)
{
	const char *p = dfa_shared.dps.lexptr;
	size_t left = dfa_shared.dps.lexleft;
	dfa_shared.dps.minrep = dfa_shared.dps.maxrep = -1;
	read_count(&p, &left, &dfa_shared.dps.minrep);
	if (size_t comma = comma_length(p, left); comma > 0) {
		p += comma;
		left -= comma;
		if (dfa_shared.dps.minrep < 0)
			dfa_shared.dps.minrep = 0;
		read_count(&p, &left, &dfa_shared.dps.maxrep);
	} else {
		dfa_shared.dps.maxrep = dfa_shared.dps.minrep;
	}
	bool closed = true;
	if (backslash) {
		closed = left > 0 && *p == '\\';
		if (closed)
			p++, left--;
	}
	closed = closed && left > 0 && *p == '}';
	if (!closed || dfa_shared.dps.minrep < 0 ||
	    (dfa_shared.dps.maxrep >= 0 && dfa_shared.dps.maxrep < dfa_shared.dps.minrep)) {
		if ((dfa_shared.syntax_bits & RE_INVALID_INTERVAL_ORD) != 0)
			return -1;
		dfaerror(_("Invalid content of \\{\\}"));
	}
	if (dfa_shared.dps.maxrep > 32767)
		dfaerror(_("Regular expression too big"));
	dfa_shared.dps.lexptr = p + 1;
	dfa_shared.dps.lexleft = left - 1;
	dfa_shared.dps.laststart = false;
	return DFA_REPEAT;
}

/* ------------------------------------------------------- the lexer */

static bool has(RegexSyntax bit)
{
	return (dfa_shared.syntax_bits & bit) != 0;
}

static bool next_is(const char *s)
{
	size_t n = std::strlen(s);
	return dfa_shared.dps.lexleft >= n && std::memcmp(dfa_shared.dps.lexptr, s, n) == 0;
}

static bool dollar_is_anchor()
{
	if (has(RE_CONTEXT_INDEP_ANCHORS) || dfa_shared.dps.lexleft == 0)
		return true;
	if (has(RE_NO_BK_PARENS) ? next_is(")") : next_is("\\)"))
		return true;
	if (has(RE_NO_BK_VBAR) ? next_is("|") : next_is("\\|"))
		return true;
	return has(RE_NEWLINE_ALT) && next_is("\n");
}

static int32_t byte_class_set(int (*test)(int), bool word, bool complement)
{
	Charclass ccl;
	zeroset(ccl);
	for (int b = 0; b < 256; b++)
		if (one_byte_char(b) && (test(b) || (word && b == '_')))
			setbit(b, ccl);
	if (complement)
		notset(ccl);
	return DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl);
}

static int32_t dot_token()
{
	if (multibyte_locale())
		return DFA_ANY_CHAR;
	Charclass ccl;
	zeroset(ccl);
	notset(ccl);
	if (!has(RE_DOT_NEWLINE))
		clrbit(dfa_shared.eolbyte, ccl);
	if (has(RE_DOT_NOT_NULL))
		clrbit(0, ccl);
	return DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl);
}

static int32_t ordinary(const LexChar &ch)
{
	dfa_shared.dps.laststart = false;
	if (multibyte_locale()) {
		dfa_shared.dps.wctok = ch.wc;
		return DFA_WIDE_CHAR;
	}
	if (dfa_shared.case_fold && isalpha(ch.c)) {
		Charclass ccl;
		zeroset(ccl);
		setbit_case_fold_c(ch.c, ccl);
		return DFA_SET + charclass_index(dfa_shared.dps.dfa, ccl);
	}
	return ch.c;
}

/* The word operators and \w \s look at single bytes, which a multibyte locale cannot. */
static int32_t byte_context_op(int32_t token)
{
	if (multibyte_locale())
		dfa_shared.dps.dfa->cannot_decide = true;
	return token;
}

/* The engine repeats no anchor: an operator after one starts the next expression. */
static int32_t anchor(int32_t token)
{
	dfa_shared.dps.laststart = true;
	return token;
}

static int32_t lex_char(const LexChar &ch, bool backslash)
{
	bool tav = !has(RE_NO_TAV_OPS) && backslash;
	bool may_repeat = has(RE_CONTEXT_INDEP_OPS) || !dfa_shared.dps.laststart;
	switch (ch.c) {
	case '^':
		if (!backslash && (has(RE_CONTEXT_INDEP_ANCHORS) || dfa_shared.dps.lasttok == DFA_END ||
				   dfa_shared.dps.lasttok == DFA_LPAREN || dfa_shared.dps.lasttok == DFA_OR))
			return anchor(DFA_LINE_START);
		break;
	case '$':
		if (!backslash && dollar_is_anchor())
			return anchor(DFA_LINE_END);
		break;
	case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
		if (backslash && !has(RE_NO_BK_REFS)) {
			dfa_shared.dps.laststart = false;
			return DFA_BACKREF;
		}
		break;
	case '`':
		if (tav)
			return anchor(DFA_LINE_START);
		break;
	case '\'':
		if (tav)
			return anchor(DFA_LINE_END);
		break;
	case '<':
		if (tav)
			return anchor(byte_context_op(DFA_WORD_START));
		break;
	case '>':
		if (tav)
			return anchor(byte_context_op(DFA_WORD_END));
		break;
	case 'b':
		if (tav)
			return anchor(byte_context_op(DFA_WORD_EDGE));
		break;
	case 'B':
		if (tav)
			return anchor(byte_context_op(DFA_NOT_WORD_EDGE));
		break;
	case '?':
	case '+':
		if (!has(RE_LIMITED_OPS) && backslash == has(RE_BK_PLUS_QM) && may_repeat)
			return ch.c == '?' ? DFA_OPTIONAL : DFA_PLUS;
		break;
	case '*':
		if (!backslash && may_repeat)
			return DFA_STAR;
		break;
	case '{':
		if (has(RE_INTERVALS) && backslash == !has(RE_NO_BK_BRACES) && may_repeat) {
			int32_t t = lex_interval(backslash);
			if (t >= 0)
				return t;
		}
		break;
	case '|':
		if (!has(RE_LIMITED_OPS) && backslash == !has(RE_NO_BK_VBAR)) {
			dfa_shared.dps.laststart = true;
			return DFA_OR;
		}
		break;
	case '\n':
		if (!has(RE_LIMITED_OPS) && !backslash && has(RE_NEWLINE_ALT)) {
			dfa_shared.dps.laststart = true;
			return DFA_OR;
		}
		break;
	case '(':
		if (backslash == !has(RE_NO_BK_PARENS)) {
			dfa_shared.dps.parens++;
			dfa_shared.dps.laststart = true;
			return DFA_LPAREN;
		}
		break;
	case ')':
		if (backslash == !has(RE_NO_BK_PARENS) &&
		    !(dfa_shared.dps.parens == 0 && has(RE_UNMATCHED_RIGHT_PAREN_ORD))) {
			dfa_shared.dps.parens--;
			dfa_shared.dps.laststart = false;
			return DFA_RPAREN;
		}
		break;
	case '.':
		if (!backslash) {
			dfa_shared.dps.laststart = false;
			return dot_token();
		}
		break;
	case 's':
	case 'S':
		if (tav) {
			dfa_shared.dps.laststart = false;
			return byte_context_op(byte_class_set(re_isspace, false, ch.c == 'S'));
		}
		break;
	case 'w':
	case 'W':
		if (tav) {
			dfa_shared.dps.laststart = false;
			return byte_context_op(byte_class_set(re_isalnum, true, ch.c == 'W'));
		}
		break;
	case '[':
		if (!backslash) {
			dfa_shared.dps.laststart = false;
			return parse_bracket_exp();
		}
		break;
	default:
		break;
	}
	return ordinary(ch);
}

int32_t lex()
{
	bool backslash = false;
	for (;;) {
		LexChar ch;
		if (!fetch(&ch))
			return dfa_shared.dps.lasttok = DFA_END;
		if (ch.c == '\\' && !backslash) {
			if (dfa_shared.dps.lexleft == 0)
				dfaerror(_("unfinished \\ escape"));
			backslash = true;
			continue;
		}
		return dfa_shared.dps.lasttok = lex_char(ch, backslash);
	}
}
