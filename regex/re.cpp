/*
 * re.cpp: the AWK front end of the regular expressions. It rewrites AWK
 * escapes into the engine's form, chooses how case is folded, compiles
 * with the engine (regex/regex.h), searches, keeps a regex node's
 * compiled form current (through a small cache of compiled texts),
 * chooses the syntax from the run modes and warns about doubtful bracket
 * expressions. Searches take the fast ways first, each with the engine's
 * answers: a plain string is found as such, a run of one byte set by its
 * bytes, anything else through the DFA pre-matcher (regex/dfa.h); the
 * engine answers what they cannot, and fills in the groups.
 */
#include "regex/re.h"

#include "regex/dfa.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

RegexState regex_state;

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
	if (regex_state.buf == nullptr)
		emalloc(regex_state.buf, char *, need, "make_regexp");
	else if (need > regex_state.bufsize)
		erealloc(regex_state.buf, char *, need, "make_regexp");
	if (need > regex_state.bufsize)
		regex_state.bufsize = need;
}

/* Bytes of the character at s: 1 in a single-byte locale and for bad or NUL bytes. */
static size_t char_length(const char *s, const char *end, mbstate_t *state)
{
	if (core_state.tesk_mb_cur_max == 1)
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

/* What the rewriting notes about a text. */
struct RewriteNotes {
	bool line_anchor;	/* ^ or $ outside an escape */
	bool buffer_anchor;	/* \` or \' */
};

/* Rewrites the escape whose backslash ends just before s; the text after it. */
static const char *rewrite_escape(const char *s, const char *end, char **dest, RewriteNotes *notes)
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
		notes->buffer_anchor |= *s == '`' || *s == '\'';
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
static size_t rewrite_text(const char *text, size_t length, RewriteNotes *notes)
{
	char *tail = const_cast<char *>(text) + length;
	char saved = *tail;
	if (saved != '\0')
		*tail = '\0';
	const char *s = text;
	char *d = regex_state.buf;
	mbstate_t state = mbstate_t();
	*notes = RewriteNotes();
	while (s < tail) {
		size_t n = char_length(s, tail, &state);
		if (n == 1 && *s == '\\') {
			s = rewrite_escape(s + 1, tail, &d, notes);
			continue;
		}
		for (; n > 0; n--, s++) {
			notes->line_anchor |= *s == '^' || *s == '$';
			*d++ = *s;
		}
	}
	*d = '\0';
	if (saved != '\0')
		*tail = saved;
	return d - regex_state.buf;
}

static bool has_byte_of(const char *s, size_t length, const char *set)
{
	size_t setlen = std::strlen(set);
	for (size_t i = 0; i < length; i++)
		if (std::memchr(set, s[i], setlen) != nullptr)
			return true;
	return false;
}

/*
 * A plain string matches where its bytes occur when every occurrence
 * begins a character: always in a single-byte locale; in UTF-8 when the
 * string is valid UTF-8, since no valid character begins inside another.
 */
static bool characters_are_bytes_or_valid_utf8(const char *s, size_t length)
{
	if (core_state.tesk_mb_cur_max == 1)
		return true;
	if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
		return false;
	const unsigned char *p = reinterpret_cast<const unsigned char *>(s), *end = p + length;
	while (p < end) {
		unsigned char c = *p;
		/* The continuation bytes that the lead byte c announces; -1 for a byte that leads none. */
		int more = c < 0x80 ? 0 : c < 0xc2 ? -1 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : c < 0xf5 ? 3 : -1;
		if (more < 0 || end - p <= more)
			return false;
		unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
		unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
		if (more > 0 && (p[1] < low || p[1] > high))
			return false;
		for (int i = 2; i <= more; i++)
			if ((p[i] & 0xc0) != 0x80)
				return false;
		p += more + 1;
	}
	return true;
}

/* ------------------------------------------------------- compilation */

/* A pattern that is one byte set, alone or repeated, is searched as a run of its bytes. */
static void note_byte_run(CompiledRegex *rp)
{
	uint8_t member[256];
	DfaRepeat repeat;
	if (!dfa_byte_run(rp->dfa_matcher, member, &repeat))
		return;
	emalloc(rp->run_bytes, ByteFinder *, sizeof(ByteFinder), "make_regexp");
	byte_finder_init(rp->run_bytes, member);
	rp->run_repeat = (int16_t) repeat;
}

/* Multibyte locales fold by characters in the engine, single-byte ones through casetable. */
static void set_case_folding(CompiledRegex *rp, bool ignorecase)
{
	if (ignorecase && core_state.tesk_mb_cur_max > 1) {
		regex_state.syn |= RE_ICASE;
		rp->pat.translate = nullptr;
	} else {
		regex_state.syn &= ~RE_ICASE;
		rp->pat.translate = ignorecase ? reinterpret_cast<const unsigned char *>(casetable) : nullptr;
	}
}

static const char *compile_buf(CompiledRegex *rp, size_t length)
{
	/* The engine's offsets are 32-bit. */
	if (length > INT32_MAX)
		return _("Regular expression too big");
	re_set_syntax(regex_state.syn);
	return re_compile_pattern(regex_state.buf, (int32_t) length, &rp->pat);
}

CompiledRegex *make_regexp(const char *text, size_t length, bool ignorecase, bool want_dfa, bool errors_fatal)
{
	if (!regex_state.no_dfa_decided) {
		regex_state.no_dfa_decided = true;
		regex_state.no_dfa = std::getenv("TESK_NO_DFA") != nullptr;
	}
	check_bracket_exp(text, length);
	/* A rewrite is at most one byte longer than its text, then a NUL. */
	reserve_buf(length + 2);
	RewriteNotes notes;
	size_t len = rewrite_text(text, length, &notes);

	CompiledRegex *rp;
	ezalloc(rp, CompiledRegex *, sizeof(CompiledRegex), "make_regexp");
	rp->users = 1;
	emalloc(rp->pat.fastmap, unsigned char *, 256, "make_regexp");
	set_case_folding(rp, ignorecase);
	rp->dfa_syntax = regex_state.syn | (ignorecase ? RE_ICASE : 0);
	rp->dfa_fold = ignorecase;
	dfasyntax(rp->dfa_syntax, ignorecase, '\n');
	dfasettranslate(rp->pat.translate);

	const char *rerr = compile_buf(rp, len);
	if (rerr != nullptr) {
		refree(rp);
		if (!errors_fatal) {
			error("%s: /%s/", rerr, regex_state.buf);
			return nullptr;
		}
		fatal("%s: /%s/", rerr, regex_state.buf);
	}
	rp->pat.anchors_at_newline = 0;
	if (want_dfa && !regex_state.no_dfa) {
		rp->use_dfa = 1;
		rp->dfa_matcher = dfaalloc();
		dfacomp(regex_state.buf, len, rp->dfa_matcher, 1);
		note_byte_run(rp);
	}
	rp->has_line_anchor = notes.line_anchor;
	rp->has_buffer_anchor = notes.buffer_anchor;
	rp->has_metachar = has_byte_of(regex_state.buf, len, ".*+(){}[]|?^$\\");
	rp->may_match_long = has_byte_of(regex_state.buf, len, "*+|?");
	emalloc(rp->text, char *, len + 1, "make_regexp");
	std::memcpy(rp->text, regex_state.buf, len + 1);
	rp->text_length = len;
	rp->literal = !rp->has_metachar && !ignorecase && characters_are_bytes_or_valid_utf8(regex_state.buf, len);
	return rp;
}

void refree(CompiledRegex *rp)
{
	if (rp == nullptr || --rp->users > 0)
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
	if (rp->position_matcher != nullptr) {
		dfafree(rp->position_matcher);
		efree(rp->position_matcher);
	}
	efree(rp->text);
	efree(rp->run_bytes);
	efree(rp);
}

void resetup()
{
	if (do_posix())
		regex_state.syn = RE_SYNTAX_POSIX_AWK;
	else if (do_traditional())
		regex_state.syn = RE_SYNTAX_TRADITIONAL_AWK;
	else
		regex_state.syn = RE_SYNTAX_AWK;
	if (do_re_interval())
		regex_state.syn |= RE_SYNTAX_INTERVALS_ON;
	re_set_syntax(regex_state.syn);
	dfasyntax(regex_state.syn, false, '\n');
}

/* ----------------------------------------------------------- searching */

/* A search the fast ways cannot answer; the engine answers it. */
static constexpr int UNDECIDED = -3;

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

/* The registers of a match without groups; -2 when they cannot be allocated. */
static int set_match(CompiledRegex *rp, int32_t start, int32_t end)
{
	MatchRegisters &regs = rp->registers;
	if (regs.count <= rp->pat.group_count)
		return re_set_whole_match(&rp->pat, &regs, start, end) == 0 ? start : -2;
	regs.start[0] = start;
	regs.end[0] = end;
	for (uint32_t i = 1; i <= rp->pat.group_count; i++)
		regs.start[i] = regs.end[i] = -1;
	return start;
}

/*
 * The first place of a string of two or more bytes in a text, or none.
 * Sixteen places at a time are tested for the string's first and last
 * bytes together, and only where both are there are the bytes between
 * compared. Should those comparisons come to cost more than a few passes
 * over the text (a string of one repeated byte in a run of it), memmem,
 * which is linear, takes over.
 */
static const char *find_string(const char *text, size_t length, const char *string, size_t n)
{
	if (n > length)
		return nullptr;
	size_t last_start = length - n;
	size_t i = 0;
#if defined(__SSE2__)
	size_t compared = 0;
	__m128i first = _mm_set1_epi8(string[0]), last = _mm_set1_epi8(string[n - 1]);
	auto candidates = [&](size_t at) {
		__m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
		__m128i at_last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + n - 1));
		return (unsigned) _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_last, last)));
	};
	for (; i + 16 <= last_start + 1; i += 16) {
		for (unsigned mask = candidates(i); mask != 0; mask &= mask - 1) {
			size_t at = i + __builtin_ctz(mask);
			if (std::memcmp(text + at + 1, string + 1, n - 2) == 0)
				return text + at;
			compared += n;
		}
		if (compared > 4 * i + 256)
			return static_cast<const char *>(memmem(text + i + 16, length - i - 16, string, n));
	}
	if (i > 0 && i <= last_start) {	/* the last 16 starts once, those before i left out */
		size_t block = last_start - 15;
		for (unsigned mask = candidates(block) >> (i - block) << (i - block); mask != 0; mask &= mask - 1) {
			size_t at = block + __builtin_ctz(mask);
			if (std::memcmp(text + at + 1, string + 1, n - 2) == 0)
				return text + at;
		}
		return nullptr;
	}
#endif
	for (; i <= last_start; i++)
		if (text[i] == string[0] && text[i + n - 1] == string[n - 1] &&
		    std::memcmp(text + i + 1, string + 1, n - 2) == 0)
			return text + i;
	return nullptr;
}

/* A plain string: found where its bytes are. */
static int research_literal(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	const char *from = text + start;
	const void *hit = rp->text_length == 0 ? from
			  : rp->text_length == 1 ? std::memchr(from, rp->text[0], length)
						 : find_string(from, length, rp->text, rp->text_length);
	if (hit == nullptr)
		return -1;
	if ((flags & SEARCH_WANT_POSITION) == 0)
		return 1;
	int32_t at = (int32_t) (static_cast<const char *>(hit) - text);
	return set_match(rp, at, at + (int32_t) rp->text_length);
}

/* Past this many more texts with the must string than twice those without, it is no longer looked for. */
static constexpr int16_t MUST_FOUND_LIMIT = 64;

/*
 * True when the text lacks the string every match holds, which answers
 * "no match" without the DFA's run. Where most texts hold it, the look
 * only adds to the run, and stops.
 */
static inline bool lacks_must(CompiledRegex *rp, const char *text, size_t length)
{
	const DfaMust *must = rp->dfa_matcher->musts;
	if (must == nullptr || rp->must_found > MUST_FOUND_LIMIT)
		return false;
	if (find_string(text, length, must->text, must->length) != nullptr) {
		rp->must_found++;
		return false;
	}
	rp->must_found = rp->must_found > 2 ? (int16_t) (rp->must_found - 2) : 0;
	return true;
}

/* The engine's registers of the groups, for a match that a fast way found at match_start. */
static int groups_at(CompiledRegex *rp, char *text, int32_t match_start, int32_t end, bool not_bol)
{
	rp->pat.not_at_line_start = not_bol;
	int res = re_search(&rp->pat, text, end, match_start, 0, &rp->registers);
	rp->pat.not_at_line_start = 0;
	return res;
}

/* One byte set, alone or repeated: the leftmost match begins at the first of its bytes, the longest ends with them. */
static int research_byte_run(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	const ByteFinder *run = rp->run_bytes;
	const unsigned char *from = reinterpret_cast<unsigned char *>(text) + start, *end = from + length;
	const unsigned char *first = rp->run_repeat == DFA_ANY_NUMBER ? from : byte_finder_next(run, from, end);
	if (first == end && rp->run_repeat != DFA_ANY_NUMBER)
		return -1;
	if ((flags & SEARCH_WANT_POSITION) == 0)
		return 1;
	const unsigned char *last = first;
	if (rp->run_repeat == DFA_ONCE)
		last++;
	else
		while (last < end && run->member[*last])
			last++;
	int32_t match_start = (int32_t) (first - reinterpret_cast<unsigned char *>(text));
	if ((flags & SEARCH_GROUPS) != 0 && rp->pat.group_count > 0)
		return groups_at(rp, text, match_start, start + (int32_t) length, (flags & SEARCH_NOT_BOL) != 0);
	return set_match(rp, match_start, match_start + (int32_t) (last - first));
}

/* Counts a position search that found a match or none, up to a bound either way. */
static void note_search(CompiledRegex *rp, bool position, bool found)
{
	if (!position)
		return;
	if (found && rp->misses > -8)
		rp->misses--;
	else if (!found && rp->misses < 8)
		rp->misses++;
}

static DfaMatcher *position_matcher(CompiledRegex *rp)
{
	if (rp->position_matcher == nullptr) {
		dfasyntax(rp->dfa_syntax, rp->dfa_fold, '\n');
		dfasettranslate(rp->pat.translate);
		rp->position_matcher = dfaalloc();
		dfacomp(rp->text, rp->text_length, rp->position_matcher, 0);
	}
	return rp->position_matcher;
}

/*
 * The DFA's answer. For a position, the non-searching DFA tries the starts
 * in turn and takes the longest match of the first that matches. The
 * searching DFA finds whether a match ends anywhere and where the first
 * one ends, and since the leftmost match begins at or before that end,
 * the tries stop there. That pass comes first where searches mostly find
 * nothing, or when the tries cost too much; where they mostly find a
 * match, the tries come alone. The engine then only fills the registers
 * of the groups, when they are wanted.
 */
static int research_dfa(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	bool not_bol = (flags & SEARCH_NOT_BOL) != 0;
	/* The DFA takes \` and \' for ^ and $, which differ only at a text start that is no line start. */
	if (not_bol && start == 0 && rp->has_buffer_anchor)
		return UNDECIDED;
	int32_t end = start + (int32_t) length;
	int32_t match_start, match_end;
	int found = 2;
	bool want_position = (flags & SEARCH_WANT_POSITION) != 0;
	if (lacks_must(rp, text + start, length)) {
		note_search(rp, want_position, false);
		return -1;
	}
	if (want_position && rp->misses <= 0)
		found = dfa_leftmost_longest(position_matcher(rp), text, start, end, end, not_bol, true, &match_start,
					     &match_end);
	if (found == 2) {
		int before = start > 0 ? (unsigned char) text[start - 1]
				       : not_bol ? DFA_BEFORE_TEXT_START : DFA_BEFORE_LINE_START;
		int giveup = 0;
		char *first_end =
			dfaexec_after(rp->dfa_matcher, text + start, text + end, before, 1, nullptr, &giveup);
		if (first_end == nullptr) {
			note_search(rp, want_position, false);
			return -1;
		}
		if (giveup)
			return UNDECIDED;
		if (!want_position)
			return 1;
		/* A match begins by first_end: finding none there leaves the answer to the engine. */
		if (dfa_leftmost_longest(position_matcher(rp), text, start, end, (int32_t) (first_end - text), not_bol,
					 false, &match_start, &match_end) != 1)
			return UNDECIDED;
	} else if (found == 0) {
		note_search(rp, want_position, false);
		return -1;
	} else if (found != 1) {
		return UNDECIDED;
	}
	note_search(rp, want_position, true);
	if ((flags & SEARCH_GROUPS) != 0 && rp->pat.group_count > 0)
		return groups_at(rp, text, match_start, end, not_bol);
	return set_match(rp, match_start, match_end);
}

[[gnu::noinline]] static int research_any(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	int answer = UNDECIDED;
	/* A start on a continuation byte may lie inside a character, where the engine starts no match. */
	bool inside_char = core_state.tesk_mb_cur_max > 1 && start > 0 && (text[start] & 0xc0) == 0x80;
	if (rp->literal)
		answer = research_literal(rp, text, start, length, flags);
	else if (rp->run_bytes != nullptr && !inside_char)
		answer = research_byte_run(rp, text, start, length, flags);
	else if (rp->use_dfa && !inside_char)
		answer = research_dfa(rp, text, start, length, flags);
	if (answer != UNDECIDED)
		return answer;
	if ((flags & SEARCH_WANT_POSITION) == 0)
		return research_yes_no(rp, text, start, length, flags);
	if ((flags & SEARCH_NOT_BOL) != 0)
		rp->pat.not_at_line_start = 1;
	int32_t size = start + (int32_t) length;
	auto search = (flags & SEARCH_GROUPS) != 0 ? re_search : re_search_whole;
	int res = search(&rp->pat, text, size, start, (int32_t) length, &rp->registers);
	rp->pat.not_at_line_start = 0;
	return res;
}

/* Whether a whole text holds a match, the common question, is put to the DFA without the detours of the others. */
int research(CompiledRegex *rp, char *text, int start, size_t length, int flags)
{
	if (flags != 0 || start != 0 || !rp->use_dfa || rp->literal || rp->run_bytes != nullptr)
		return research_any(rp, text, start, length, flags);
	if (lacks_must(rp, text, length))
		return -1;
	int giveup = 0;
	if (dfaexec_after(rp->dfa_matcher, text, text + length, DFA_BEFORE_LINE_START, 1, nullptr, &giveup) == nullptr)
		return -1;
	return giveup == 0 ? 1 : research_yes_no(rp, text, start, length, flags);
}

/*
 * The lines of a filter: each line of the text searched as a record is,
 * all at once, with the fast way research would take. A DFA pass that
 * starts over at each newline sees every line as a search of it alone,
 * but for the end of a line, which to the DFA is no end of its text, and
 * for empty lines, which its start state passes over: a pattern that may
 * hold $ (or \'), or may match the empty text, has its lines searched one
 * by one.
 */
const char *research_lines(CompiledRegex *rp, char *text, size_t length, bool *undecided)
{
	*undecided = false;
	const char *end = text + length;
	const char *hit;
	if (rp->literal) {
		hit = rp->text_length == 0 ? text
		      : rp->text_length == 1 ? static_cast<const char *>(std::memchr(text, rp->text[0], length))
					     : find_string(text, length, rp->text, rp->text_length);
	} else if (rp->run_bytes != nullptr) {
		const unsigned char *from = reinterpret_cast<unsigned char *>(text);
		hit = rp->run_repeat == DFA_ANY_NUMBER
			      ? text
			      : reinterpret_cast<const char *>(byte_finder_next(rp->run_bytes, from, from + length));
	} else if (rp->use_dfa && !rp->has_buffer_anchor && std::memchr(rp->text, '$', rp->text_length) == nullptr &&
		   !dfa_start_accepts(rp->dfa_matcher)) {
		int giveup = 0;
		hit = dfaexec_after(rp->dfa_matcher, text, text + length, DFA_BEFORE_LINE_START, 0, nullptr, &giveup);
		*undecided = giveup != 0;
	} else {
		*undecided = true;
		hit = text;
	}
	/* Past the last newline there is no line. */
	return hit != nullptr && hit < end ? hit : nullptr;
}

bool reisstring(const char *text, size_t length, CompiledRegex *re, const char *subject)
{
	if (re->has_metachar || re->registers.start == nullptr || re->registers.start[0] < 0)
		return false;
	return std::memcmp(subject + re->registers.start[0], text, length) == 0;
}

/* ------------------------------------------------- regex nodes */

static CachedRegex *cache_lookup(const Node *text, bool ignorecase)
{
	for (CachedRegex &c : regex_state.regex_cache) {
		if (c.rp != nullptr && same_text(c.text, text) && c.ignorecase == ignorecase &&
		    c.syntax == regex_state.syn && c.char_bytes == core_state.tesk_mb_cur_max) {
			c.used = ++regex_state.regex_cache_clock;
			return &c;
		}
	}
	return nullptr;
}

/* Keeps rp and its text in the slot used longest ago. */
static void cache_store(CompiledRegex *rp, Node *text, bool ignorecase)
{
	CachedRegex *victim = &regex_state.regex_cache[0];
	for (CachedRegex &c : regex_state.regex_cache)
		if (c.rp == nullptr || c.used < victim->used)
			victim = &c;
	refree(victim->rp);
	unref(victim->text);
	*victim = {rp, dupnode(text), ignorecase, regex_state.syn, core_state.tesk_mb_cur_max,
		   ++regex_state.regex_cache_clock};
	rp->users++;
}

/* The node's current form, with the text it was compiled from, becomes its previous one. */
static void keep_as_previous(Node *t, Node *old_text)
{
	refree(t->regex_prev_compiled);
	unref(t->regex_prev_text);
	t->regex_prev_compiled = t->regex_compiled;
	t->regex_prev_text = old_text;
	if ((t->regex_flags & REGEX_CASE_FOLDED) != 0)
		t->regex_flags |= REGEX_PREV_FOLDED;
	else
		t->regex_flags &= ~REGEX_PREV_FOLDED;
}

/*
 * Gives the node the compiled form of its current text. The text compiled
 * is a private copy, so that a shared value reformatted in place can never
 * pass for the old text.
 */
[[gnu::noinline]] static CompiledRegex *recompile(Node *t, bool text_current)
{
	Node *text = text_current ? t->regex_text : force_string(t->regex_expr);
	CachedRegex *hit = cache_lookup(text, core_state.IGNORECASE);
	/* The text's reference goes with the form compiled from it; one that stays is shared. */
	Node *old_text = t->regex_text;
	if (text_current)
		old_text = dupnode(old_text);
	else
		t->regex_text = hit != nullptr ? dupnode(hit->text) : make_string(text->stptr, text->stlen);
	CompiledRegex *rp = hit != nullptr ? hit->rp : nullptr;
	if (rp != nullptr) {
		rp->users++;
	} else {
		/* After ten compilations a node stops asking for a DFA. */
		uint32_t &count = regex_compile_count(t);
		if (count > 0 && ++count > 10)
			count = 0;
		rp = make_regexp(t->regex_text->stptr, t->regex_text->stlen, core_state.IGNORECASE, count != 0, true);
		cache_store(rp, t->regex_text, core_state.IGNORECASE);
	}
	/* The old record becomes the previous one only now: it may be the one found again. */
	keep_as_previous(t, old_text);
	t->regex_compiled = rp;
	if (core_state.IGNORECASE)
		t->regex_flags |= REGEX_CASE_FOLDED;
	else
		t->regex_flags &= ~REGEX_CASE_FOLDED;
	return t->regex_compiled;
}

/*
 * A place that uses two patterns in turn, or one with IGNORECASE
 * changing between uses, finds the other in the form it compiled before
 * the current one, which the node keeps beside it: the two change places.
 */
static inline void swap_with_previous(Node *t, uint32_t flags)
{
	std::swap(t->regex_text, t->regex_prev_text);
	std::swap(t->regex_compiled, t->regex_prev_compiled);
	uint32_t now_folded = core_state.IGNORECASE ? (uint32_t) REGEX_CASE_FOLDED : 0;
	uint32_t was_folded = (flags & REGEX_CASE_FOLDED) != 0 ? (uint32_t) REGEX_PREV_FOLDED : 0;
	t->regex_flags = (flags & ~(REGEX_CASE_FOLDED | REGEX_PREV_FOLDED)) | now_folded | was_folded;
}

static inline bool previous_is_current(Node *t)
{
	uint32_t flags = t->regex_flags;
	if (t->regex_prev_compiled == nullptr || ((flags & REGEX_PREV_FOLDED) != 0) != core_state.IGNORECASE)
		return false;
	if ((flags & REGEX_CONSTANT) == 0 && !same_text(t->regex_prev_text, force_string(t->regex_expr)))
		return false;
	swap_with_previous(t, flags);
	return true;
}

/* Any other case: the previous form, or a compilation. */
[[gnu::noinline]] static CompiledRegex *update_regex(Node *t)
{
	bool folded = (t->regex_flags & REGEX_CASE_FOLDED) != 0;
	/* Texts are compared byte for byte: "1" and "1.0" are different patterns. */
	bool text_current = t->regex_text != nullptr &&
			    ((t->regex_flags & REGEX_CONSTANT) != 0 || same_text(t->regex_text, force_string(t->regex_expr)));
	if (folded == core_state.IGNORECASE && text_current && t->regex_compiled != nullptr)
		return t->regex_compiled;
	if (previous_is_current(t))
		return t->regex_compiled;
	return recompile(t, text_current);
}

/* A dynamic regex whose text is still the current or the previous one, with one look at the text. */
[[gnu::noinline]] static CompiledRegex *update_dynamic(Node *t)
{
	uint32_t flags = t->regex_flags;
	if (t->regex_text != nullptr && t->regex_compiled != nullptr) {
		Node *expr = force_string(t->regex_expr);
		if (same_text(t->regex_text, expr)) {
			if (((flags & REGEX_CASE_FOLDED) != 0) == core_state.IGNORECASE)
				return t->regex_compiled;
		} else if (t->regex_prev_compiled != nullptr &&
			   ((flags & REGEX_PREV_FOLDED) != 0) == core_state.IGNORECASE && same_text(t->regex_prev_text, expr)) {
			swap_with_previous(t, flags);
			return t->regex_compiled;
		}
	}
	return update_regex(t);
}

CompiledRegex *re_update(Node *t)
{
	uint32_t flags = t->regex_flags;
	if ((flags & REGEX_CONSTANT) == 0)
		return update_dynamic(t);
	if (((flags & REGEX_CASE_FOLDED) != 0) == core_state.IGNORECASE && t->regex_text != nullptr &&
	    t->regex_compiled != nullptr)
		return t->regex_compiled;
	return update_regex(t);
}

/* ------------------------------------------------- DFA diagnostics */

void dfaerror(const char *message)
{
	fatal("%s", message);
}

void dfawarn(const char *message)
{
}
