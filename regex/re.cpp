/*
 * re.cpp: the AWK front end of the regular expressions. It rewrites AWK
 * escapes into the engine's form, chooses how case is folded, compiles
 * with the engine (regex/regex.h), searches, keeps a regex node's
 * compiled form current, chooses the syntax from the run modes and warns
 * about doubtful bracket expressions. Yes-or-no searches try the DFA
 * pre-matcher (regex/dfa.h) first when the record has one.
 */
#include "regex/re.h"

#include "regex/dfa.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

/* The syntax chosen by resetup; RE_ICASE follows each compilation. */
static RegexSyntax syn;

/* The rewrite buffer, reused by every compilation and never freed. */
static char *buf;
static size_t bufsize;

/* Decided at the first compilation: TESK_NO_DFA present, whatever its value. */
static bool no_dfa;
static bool no_dfa_decided;

/* ------------------------------------------------------ bracket check */

struct ClassText {
	const char *text;
	size_t length;
	bool warned;
};

/* Class names written without their enclosing brackets; each told once a run. */
static ClassText class_texts[] = {
	{"[:alpha:]", 9, false},  {"[:digit:]", 9, false},  {"[:alnum:]", 9, false},
	{"[:upper:]", 9, false},  {"[:lower:]", 9, false},  {"[:space:]", 9, false},
	{"[:xdigit:]", 10, false}, {"[:punct:]", 9, false}, {"[:print:]", 9, false},
	{"[:graph:]", 9, false},  {"[:cntrl:]", 9, false},  {"[:blank:]", 9, false},
};

static bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

/* A - at p (depth 1, inside [ ... ]) that makes a letter range worth a lint warning. */
static bool locale_range(const char *text, const char *p, const char *end)
{
	if (p + 1 >= end || p[-1] == '[' || p[1] == ']' || is_digit(p[-1]) || is_digit(p[1]))
		return false;
	return !(p - 2 >= text && p[-2] == '[' && p[-1] == '^');
}

/* A ] that stands for itself: right after [ or [^, or escaped. */
static bool literal_close(const char *text, const char *p)
{
	return p[-1] == '[' || p[-1] == '\\' || (p - 2 >= text && p[-2] == '[' && p[-1] == '^');
}

/* Scans one bracket expression from its [; the end of it, or null when unclosed. */
static const char *scan_bracket(const char *text, const char *open, const char *end)
{
	static bool range_warned = false;
	int depth = 1;
	for (const char *p = open + 1; p < end && *p != '\0'; p++) {
		if (*p == '[') {
			depth++;
		} else if (*p == ']') {
			if (!literal_close(text, p) && --depth == 0)
				return p + 1;
		} else if (*p == '-' && do_lint() && !range_warned && depth == 1 && locale_range(text, p, end)) {
			range_warned = true;
			warning(_("range of the form `[%c-%c]' is locale dependent"), p[-1], p[1]);
		}
	}
	return nullptr;
}

static void check_class_text(const char *open, size_t length)
{
	for (ClassText &ct : class_texts) {
		if (!ct.warned && ct.length == length && std::memcmp(ct.text, open, length) == 0) {
			ct.warned = true;
			warning(_("regexp component `%.*s' should probably be `[%.*s]'"), (int) length, open,
				(int) length, open);
			return;
		}
	}
}

static void check_bracket_exp(const char *text, size_t length)
{
	const char *end = text + length;
	const char *p = text;
	while (p < end) {
		const char *open = static_cast<const char *>(std::memchr(p, '[', end - p));
		if (open == nullptr)
			return;
		p = scan_bracket(text, open, end);
		if (p == nullptr)
			return;
		check_class_text(open, p - open);
	}
}

/* ---------------------------------------------------------- rewriting */

static void reserve_buf(size_t need)
{
	if (buf == nullptr)
		emalloc(buf, char *, need, "make_regexp");
	else if (need > bufsize)
		erealloc(buf, char *, need, "make_regexp");
	if (need > bufsize)
		bufsize = need;
}

/* Bytes of the character at s: 1 in a single-byte locale and for bad or NUL bytes. */
static size_t char_length(const char *s, const char *end, mbstate_t *state)
{
	if (tesk_mb_cur_max == 1)
		return 1;
	size_t n = std::mbrlen(s, end - s, state);
	if (n == (size_t) -1 || n == (size_t) -2) {
		*state = mbstate_t();
		return 1;
	}
	return n == 0 ? 1 : n;
}

/* Bytes that an octal or hex escape must not yield bare in traditional mode. */
static bool traditional_meta(int c)
{
	return c != '\0' && std::strchr("()|*+?.^$\\[]", c) != nullptr;
}

/* Decodes the escape at s (just after the backslash) with parse_escape. */
static const char *decode_escape(const char *s, char **dest)
{
	bool numeric = *s == 'x' || (*s >= '0' && *s <= '7');
	int c = parse_escape(&s);
	if (c < 0)
		cant_happen();
	if (numeric && do_traditional() && !do_posix() && traditional_meta(c & 0xff))
		*(*dest)++ = '\\';
	*(*dest)++ = (char) c;
	return s;
}

/* Rewrites the escape whose backslash ends just before s; the text after it. */
static const char *rewrite_escape(const char *s, const char *end, char **dest)
{
	char *d = *dest;
	if (s == end) {
		/* A trailing lone backslash stands for itself. */
		*d++ = '\\';
		*d++ = '\\';
	} else if (*s != '\0' && std::strchr("abfnrtv01234567x", *s) != nullptr) {
		s = decode_escape(s, &d);
	} else if (*s == '8' || *s == '9') {
		*d++ = *s++;
	} else if (*s == 'y' && !do_traditional()) {
		*d++ = '\\';
		*d++ = 'b';
		s++;
	} else {
		*d++ = '\\';
		*d++ = *s++;
	}
	*dest = d;
	return s;
}

/*
 * Rewrites text into buf and NUL-terminates it; the rewritten length.
 * parse_escape reads up to a NUL, so the byte after the text is a NUL
 * while rewriting and is put back after.
 */
static size_t rewrite_text(const char *text, size_t length, bool *line_anchor)
{
	char *tail = const_cast<char *>(text) + length;
	char saved = *tail;
	if (saved != '\0')
		*tail = '\0';
	const char *s = text;
	char *d = buf;
	mbstate_t state = mbstate_t();
	bool anchor = false;
	while (s < tail) {
		size_t n = char_length(s, tail, &state);
		if (n == 1 && *s == '\\') {
			s = rewrite_escape(s + 1, tail, &d);
			continue;
		}
		for (; n > 0; n--, s++) {
			anchor |= *s == '^' || *s == '$';
			*d++ = *s;
		}
	}
	*d = '\0';
	if (saved != '\0')
		*tail = saved;
	*line_anchor = anchor;
	return d - buf;
}

static bool has_byte_of(const char *s, size_t length, const char *set)
{
	size_t setlen = std::strlen(set);
	for (size_t i = 0; i < length; i++)
		if (std::memchr(set, s[i], setlen) != nullptr)
			return true;
	return false;
}

/* ------------------------------------------------------- compilation */

/* Multibyte locales fold by characters in the engine, single-byte ones through casetable. */
static void set_case_folding(CompiledRegex *rp, bool ignorecase)
{
	if (ignorecase && tesk_mb_cur_max > 1) {
		syn |= RE_ICASE;
		rp->pat.translate = nullptr;
	} else {
		syn &= ~RE_ICASE;
		rp->pat.translate = ignorecase ? reinterpret_cast<const unsigned char *>(casetable) : nullptr;
	}
}

static const char *compile_buf(CompiledRegex *rp, size_t length)
{
	/* The engine's offsets are 32-bit. */
	if (length > INT32_MAX)
		return _("Regular expression too big");
	re_set_syntax(syn);
	return re_compile_pattern(buf, (int32_t) length, &rp->pat);
}

CompiledRegex *make_regexp(const char *text, size_t length, bool ignorecase, bool want_dfa, bool errors_fatal)
{
	if (!no_dfa_decided) {
		no_dfa_decided = true;
		no_dfa = std::getenv("TESK_NO_DFA") != nullptr;
	}
	check_bracket_exp(text, length);
	/* A rewrite is at most one byte longer than its text, then a NUL. */
	reserve_buf(length + 2);
	bool line_anchor;
	size_t len = rewrite_text(text, length, &line_anchor);

	CompiledRegex *rp;
	ezalloc(rp, CompiledRegex *, sizeof(CompiledRegex), "make_regexp");
	emalloc(rp->pat.fastmap, unsigned char *, 256, "make_regexp");
	set_case_folding(rp, ignorecase);
	dfasyntax(syn | (ignorecase ? RE_ICASE : 0), ignorecase, '\n');
	dfasettranslate(rp->pat.translate);

	const char *rerr = compile_buf(rp, len);
	if (rerr != nullptr) {
		refree(rp);
		if (!errors_fatal) {
			error("%s: /%s/", rerr, buf);
			return nullptr;
		}
		fatal("%s: /%s/", rerr, buf);
	}
	rp->pat.anchors_at_newline = 0;
	if (want_dfa && !no_dfa) {
		rp->use_dfa = 1;
		rp->dfa_matcher = dfaalloc();
		dfacomp(buf, len, rp->dfa_matcher, 1);
	}
	rp->has_line_anchor = line_anchor;
	rp->has_metachar = has_byte_of(buf, len, ".*+(){}[]|?^$\\");
	rp->may_match_long = has_byte_of(buf, len, "*+|?");
	return rp;
}

void refree(CompiledRegex *rp)
{
	if (rp == nullptr)
		return;
	/* casetable is lent, not owned. */
	rp->pat.translate = nullptr;
	regfree(&rp->pat);
	efree(rp->registers.start);
	efree(rp->registers.end);
	if (rp->use_dfa) {
		dfafree(rp->dfa_matcher);
		efree(rp->dfa_matcher);
	}
	efree(rp);
}

void resetup()
{
	if (do_posix())
		syn = RE_SYNTAX_POSIX_AWK;
	else if (do_traditional())
		syn = RE_SYNTAX_TRADITIONAL_AWK;
	else
		syn = RE_SYNTAX_AWK;
	if (do_re_interval())
		syn |= RE_SYNTAX_INTERVALS_ON;
	re_set_syntax(syn);
	dfasyntax(syn, false, '\n');
}

/* ----------------------------------------------------------- searching */

/*
 * A yes-or-no search asks the engine for no pairs at all, which lets it
 * stop at the first accepting position instead of the longest one.
 */
static int research_yes_no(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	if (!rp->pat.fastmap_valid)
		re_compile_fastmap(&rp->pat);
	return re_search_exists(&rp->pat, text, start, start + (int32_t) length,
				(flags & SEARCH_NOT_BOL) != 0) ? 1 : -1;
}

/*
 * The DFA's answer: -1 for no match, 1 for a match, 0 when it cannot
 * decide. It runs only from the text's first byte, since the engine's ^
 * and word tests look at the bytes before a later start.
 */
static int research_dfa(CompiledRegex *rp, char *text, int start, size_t length)
{
	if (start != 0)
		return 0;
	char *end = text + length;
	char saved = *end;
	int newlines = 0;
	int giveup = 0;
	char *found = dfaexec(rp->dfa_matcher, text, end, 1, &newlines, &giveup);
	*end = saved;
	if (found == nullptr)
		return -1;
	return giveup ? 0 : 1;
}

int research(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	if (rp->use_dfa && flags == 0) {
		int answer = research_dfa(rp, text, start, length);
		if (answer != 0)
			return answer;
	}
	if ((flags & SEARCH_WANT_POSITION) == 0)
		return research_yes_no(rp, text, start, length, flags);
	if ((flags & SEARCH_NOT_BOL) != 0)
		rp->pat.not_at_line_start = 1;
	int res = re_search(&rp->pat, text, start + (int32_t) length, start, (int32_t) length, &rp->registers);
	rp->pat.not_at_line_start = 0;
	return res;
}

bool avoid_dfa(Node *re, char *text, size_t length)
{
	return re->regex_compiled->has_line_anchor && length > 0 && std::memchr(text, '\n', length) != nullptr;
}

bool reisstring(const char *text, size_t length, CompiledRegex *re, const char *buf)
{
	if (re->has_metachar || re->registers.start == nullptr || re->registers.start[0] < 0)
		return false;
	return std::memcmp(buf + re->registers.start[0], text, length) == 0;
}

/* ------------------------------------------------- regex nodes */

static bool same_text(const Node *a, const Node *b)
{
	return a->stlen == b->stlen && std::memcmp(a->stptr, b->stptr, a->stlen) == 0;
}

/*
 * Compiles the node afresh. The text compiled is a private copy, so that
 * a shared value reformatted in place can never pass for the old text.
 */
static CompiledRegex *recompile(Node *t, bool text_current)
{
	refree(t->regex_compiled);
	t->regex_compiled = nullptr;
	/* After ten compilations a node stops asking for a DFA. */
	uint32_t &count = regex_compile_count(t);
	if (count > 0 && ++count > 10)
		count = 0;
	if (!text_current) {
		unref(t->regex_text);
		Node *expr = force_string(t->regex_expr);
		t->regex_text = make_string(expr->stptr, expr->stlen);
	}
	t->regex_compiled = make_regexp(t->regex_text->stptr, t->regex_text->stlen, IGNORECASE, count != 0, true);
	if (IGNORECASE)
		t->regex_flags |= REGEX_CASE_FOLDED;
	else
		t->regex_flags &= ~REGEX_CASE_FOLDED;
	return t->regex_compiled;
}

CompiledRegex *re_update(Node *t)
{
	bool folded = (t->regex_flags & REGEX_CASE_FOLDED) != 0;
	/* Texts are compared byte for byte: "1" and "1.0" are different patterns. */
	bool text_current = t->regex_text != nullptr &&
			    ((t->regex_flags & REGEX_CONSTANT) != 0 || same_text(t->regex_text, force_string(t->regex_expr)));
	if (folded == IGNORECASE && text_current && t->regex_compiled != nullptr)
		return t->regex_compiled;
	return recompile(t, text_current);
}

/* ------------------------------------------------- DFA diagnostics */

void dfaerror(const char *message)
{
	fatal("%s", message);
}

void dfawarn(const char *message)
{
}
