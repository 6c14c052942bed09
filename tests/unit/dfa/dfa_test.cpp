/*
 * dfa_test.cpp: the DFA pre-matcher against the engine. Every pattern of
 * a table is searched over every subject of a table, in the C and the
 * C.UTF-8 locales, with and without case folding: whenever the DFA
 * decides, its answer must be the engine's. Also: the DFA does decide
 * the plain cases, hostile patterns stay bounded, a changing dynamic
 * regexp stops getting a DFA, and TESK_NO_DFA turns it off.
 */
#include "regex/dfa.h"
#include "regex/re.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct StartUp : ::testing::Environment {
	void SetUp() override
	{
		core_state.output_fp = stdout;
		run_modes.do_flags = 0;
		resetup();
	}
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);

struct Locale {
	explicit Locale(const char *name)
	{
		setlocale(LC_ALL, name);
		core_state.tesk_mb_cur_max = (int) MB_CUR_MAX;
	}
	~Locale()
	{
		setlocale(LC_ALL, "C");
		core_state.tesk_mb_cur_max = 1;
	}
};

struct Modes {
	RunModes saved = run_modes;
	explicit Modes(uint32_t flags)
	{
		run_modes.do_flags = flags;
		resetup();
	}
	~Modes()
	{
		run_modes = saved;
		resetup();
	}
};

CompiledRegex *compile(const std::string &pattern, bool icase)
{
	std::vector<char> p(pattern.begin(), pattern.end());
	p.push_back('\0');
	return make_regexp(p.data(), pattern.size(), icase, true, false);
}

enum Verdict { NO_MATCH, MATCH, UNDECIDED };

/* The DFA alone on subject, with a sentinel byte after it that must survive. */
Verdict dfa_verdict(CompiledRegex *rp, const std::string &subject)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('#');
	int giveup = 0;
	char *end = s.data() + subject.size();
	char *r = dfaexec(rp->dfa_matcher, s.data(), end, 1, nullptr, &giveup);
	EXPECT_EQ(*end, '#');
	if (r == nullptr)
		return NO_MATCH;
	return giveup ? UNDECIDED : MATCH;
}

/* "start-end" of the first count pairs ("-" for an unset one), or "none". */
std::string spans(int found, const MatchRegisters &regs, uint32_t count)
{
	if (found < 0)
		return "none";
	std::string out;
	for (uint32_t i = 0; i < count; i++)
		out += regs.start[i] < 0 ? " -" : " " + std::to_string(regs.start[i]) + "-" + std::to_string(regs.end[i]);
	return out;
}

/* The engine alone, past every fast way of the front end, from start. */
std::string engine_answer(CompiledRegex *rp, const std::string &subject, int start = 0, bool not_bol = false)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('\0');
	MatchRegisters regs{};
	int32_t size = (int32_t) subject.size();
	rp->pat.not_at_line_start = not_bol;
	int found = re_search(&rp->pat, s.data(), size, start, size - start, &regs);
	rp->pat.not_at_line_start = 0;
	std::string out = spans(found, regs, rp->pat.group_count + 1);
	std::free(regs.start);
	std::free(regs.end);
	return out;
}

/* The front end's search from start with the given flags. */
std::string front_end_answer(CompiledRegex *rp, const std::string &subject, int start, int flags)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('#');
	int found = research(rp, s.data(), start, subject.size() - start, flags | SEARCH_WANT_POSITION);
	EXPECT_EQ(s.back(), '#');
	if (found >= 0) {
		EXPECT_EQ(found, rp->registers.start[0]);
	}
	return spans(found, rp->registers, (flags & SEARCH_GROUPS) != 0 ? rp->pat.group_count + 1 : 1);
}

bool engine_matches(CompiledRegex *rp, const std::string &subject)
{
	return engine_answer(rp, subject) != "none";
}

bool front_end_matches(CompiledRegex *rp, const std::string &subject, int start = 0, int flags = 0)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('\0');
	return research(rp, s.data(), start, subject.size() - start, flags) >= 0;
}

/* The whole match of an answer with groups. */
std::string whole_of(const std::string &answer)
{
	return answer == "none" ? answer : answer.substr(0, answer.find(' ', 1));
}

/*
 * Positions from the first, second and last place, at a line start or
 * not, with groups and without, both with the searching DFA's pass first
 * (as after searches that found nothing) and without it.
 */
void compare_positions(CompiledRegex *rp, const std::string &subject, const std::string &what)
{
	int last = (int) subject.size();
	for (int start : {0, 1, last}) {
		if (start > last || (start == last && start <= 1))
			continue;
		for (int mode = 0; mode < 4; mode++) {
			bool not_bol = mode & 1;
			rp->misses = (mode & 2) ? 8 : -8;
			std::string engine = engine_answer(rp, subject, start, not_bol);
			std::string whole = whole_of(engine);
			int flags = not_bol ? SEARCH_NOT_BOL : 0;
			std::string where = what + " from " + std::to_string(start) + (not_bol ? " not at a line start" : "");
			EXPECT_EQ(front_end_answer(rp, subject, start, flags | SEARCH_GROUPS), engine) << where;
			EXPECT_EQ(front_end_answer(rp, subject, start, flags), whole) << where;
			EXPECT_EQ(front_end_matches(rp, subject, start, flags), engine != "none") << where;
		}
	}
}

/* Patterns as the front end receives them (AWK escapes still in place). */
const char *const patterns[] = {
	"", "a", "abc", "a*", "ab*c", "a+b", "a?b", "(ab)+", "a|bc|", "()", "x(a|b)*y",
	"^a", "a$", "^$", "^a$", "^(a|b)$", "a^b", "a$b", "(^|x)a", "a($|x)", "\\`a", "a\\'",
	"\\<a", "a\\>", "\\ya", "a\\y", "\\Bb", "\\yb\\B",
	"a{2}", "a{2,}", "a{,2}", "a{1,3}b", "(ab){2}", "a{0}b", "a{0}", "a{1", "a{2,1}", "x{,}",
	"[abc]", "[^abc]", "[a-c]+", "[]a]", "[^]a]", "[a-]", "[-a]", "[[:alpha:]]+", "[[:upper:]]",
	"[[:digit:][:space:]]", "[^[:alnum:]]", "[[.a.]]", "[[=a=]]", "[:alpha:]",
	"\\w+", "\\W", "\\s", "\\S+", "\\.", "a.c", ".", "..", "^.$", "^..$", "^...$", "[^x]",
	"\\056", "\\8", "\\/", "a\\nb", "\\0", "a\\0b",
	"S", "s", "K", "I", "\xc3\xa9", "\xc3\x89", "[\xc3\xa9x]", "[^\xc3\xa9]", "\xc3\xa9|x",
	"\xc5\xbf", "\xe2\x82\xac+", "[\xc3\xa0-\xc3\xbf]", "\xc0", "[\xc0-\xc8]", "\xe0",
	"\xff", "a\xa9", "\xa9", "\\W\\w",
	/* letters whose upper case is longer (ɐ ɑ ɫ) or shorter (ı ſ) */
	"ab", "(a)(b)", "b$", "^a", "\xc9\x90", "\xe2\xb1\xaf", "\xc9\x90" "b", "[\xc9\x90\xc9\x91]", "\xc9\xab+",
	"\xc4\xb1", "i$", "s.", ".b", "x.*b", "^.b$",
	/* ranges, classes and non-matching lists, whose one-byte members the DFA keeps */
	"[0-9]+", "[a-\xc3\xa9]", "[^0-9]", "x[^a]y", "[[:digit:]]", "[[:space:]x]", "[^[:space:]]+", "[A-z]",
	"[a-z]+o[a-z]+", "ab[cd]|[0-9][0-9]\\.99", "[S-s]", "[r-t]", "[\xc5\xbf]", "[^\xc5\xbf]", "[[:upper:]b]",
	"[^a-z]$", "^[^b]*$", "[[.-.]a]", "[[=s=]]", "[\xc3\xa9-\xe2\x82\xac]", "[[:alpha:]-]", "[^]]",
	/* leftmost, then longest */
	"a|ab", "(a|ab)(c|bcd)", "abcd|c", "b*", "(a*)(b*)", "[0-9]+x[a-c]", "a.*b", "(ab|a)(bc|c)?", "x*$",
	"\\`a", "b\\'", "(^a|b)+", "[a-z]+o[a-z]+",
	/* strings every match holds, which a text without them answers at once */
	"fo+ba[rz]", "(foo|bar)baz", "abc|abd", "x(ab)+y", "a(bc)*d", "(ab|cd)ef(gh)?", "ab\\>cd", "a{3}b",
	"(ab)+c|xab", "b(a\\b)*c", "^ab$", "[0-9]ab.c", "\xc3\xa9\xc3\xa9+", "a\\nb",
};

const char *const subjects[] = {
	"", "a", "b", "ab", "ba", "abc", "aab", "xaby", "abab", "aaa", "a b", "b a", "a-b", "a_b",
	"a\nb", "b\na", "\na", "a\n", "a\0b", "\0a", "a\0",
	"A", "ABC", "Ab", "xABy", "x{,}", "a{1", "a{2,1}", "]", "-", ":alpha:", "a.c", "axc", "a/c",
	"8", "\x01", "12 34", "\t",
	"s", "S", "k", "K", "i", "I",
	"\xc3\xa9", "\xc3\x89", "x\xc3\xa9y", "\xc5\xbf", "\xe2\x84\xaa", "\xc4\xb1", "\xc4\xb0",
	"\xe2\x82\xac\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc3\xa0", "\xc3\x80",
	"\xff", "a\xff" "b", "\xc3", "a\xc3", "\xc3x", "\xe0\x80\x80", "\xed\xa0\x80", "\xa9", "a\xa9",
	"\xc0", "\xe0", "\xc8", "x\xe0y",
	/* stray bytes: continuation, lead without continuation, overlong, beyond U+10FFFF, five bytes */
	"\x80", "\xc3\xc3\xa9", "\xc0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "a\xe2\x82",
	"\xe2\x82" "b", "\xc3\xa9\xff", "\xff\xc3\xa9", "x\xff" "b", "\xf4\x8f\xbf\xbf",
	/* folds that grow or shrink, at every place */
	"\xc9\x90" "ab", "\xc9\x90\xc9\x90" "ab", "\xc9\x90x" "ab", "x\xc9\x90" "ab", "\xc9\x90" "b\xc9\x90" "B",
	"\xe2\xb1\xaf", "\xc9\x91" "b", "\xe2\xb1\xad", "\xc9\xab", "\xe2\xb1\xa2", "\xc4\xb1" "ab", "a\xc4\xb1",
	"\xc5\xbf" "ab", "a\xc5\xbf", "\xc9\x90\xc4\xb1\xc9\x90" "b", "\xc4\xb1\xc9\x90",
	"12.99", "x12.99", "1.99", "abd", "fooba", "xzy", "x y", "[", "_", "`", "z\xc3\xa9", "\xc5\xbf" "t",
	"abcd", "xabcd", "ababab", "aabbb", "12x 345xb", "foo boa", "a b a b", "ba\nab",
	"foobaz", "xfooobarzy", "fobarbaz", "xababy", "ad", "abcbcd", "cdefgh", "ab cd", "aaab", "abababc",
	"1abxc", "\xc3\xa9\xc3\xa9\xc3\xa9", "a\\nb", "ba\\c", "babc", "a long text without the string at all",
};

const std::vector<std::string> &subject_list()
{
	static std::vector<std::string> list;
	if (list.empty()) {
		for (const char *s : subjects)
			list.emplace_back(s);
		list.push_back(std::string("a\0b", 3));
		list.push_back(std::string("\0a", 2));
		list.push_back(std::string("a\0", 2));
		list.push_back(std::string("\0", 1));
	}
	return list;
}

/*
 * Compares every decided DFA answer, and every answer of the front end
 * (yes or no, the whole match, the groups), with the engine's.
 */
int compare_all(const char *where, bool icase)
{
	int decided = 0;
	for (const char *pattern : patterns) {
		CompiledRegex *rp = compile(pattern, icase);
		if (rp == nullptr)
			continue;
		EXPECT_EQ(rp->use_dfa, 1) << pattern;
		for (const std::string &subject : subject_list()) {
			bool engine = engine_matches(rp, subject);
			Verdict v = dfa_verdict(rp, subject);
			if (v != UNDECIDED) {
				decided++;
				EXPECT_EQ(v == MATCH, engine) << where << (icase ? " icase" : "") << " /" << pattern
							      << "/ on \"" << subject << "\"";
			}
			compare_positions(rp, subject, std::string(where) + (icase ? " icase" : "") + " /" + pattern +
							       "/ on \"" + subject + "\"");
		}
		refree(rp);
	}
	return decided;
}

TEST(DfaAgreesWithEngine, InTheCLocale)
{
	EXPECT_GT(compare_all("C", false), 1000);
	EXPECT_GT(compare_all("C", true), 1000);
}

TEST(DfaAgreesWithEngine, InUtf8)
{
	Locale utf8("C.UTF-8");
	EXPECT_GT(compare_all("C.UTF-8", false), 1000);
	EXPECT_GT(compare_all("C.UTF-8", true), 1000);
}

TEST(DfaAgreesWithEngine, InTraditionalAndPosixModes)
{
	{
		Modes traditional(DF_TRADITIONAL);
		compare_all("traditional", false);
	}
	Modes posix(DF_POSIX | DF_TRADITIONAL);
	compare_all("posix", false);
}

/* The plain cases are the DFA's to decide, not the engine's. */
TEST(DfaDecides, PlainCases)
{
	struct Case {
		const char *locale, *pattern, *subject;
		bool icase;
		Verdict verdict;
	} cases[] = {
		{"C", "abc", "xxabcxx", false, MATCH},
		{"C", "^abc$", "abc", false, MATCH},
		{"C", "^b", "a\nb", false, NO_MATCH},
		{"C", "a$", "a\nb", false, NO_MATCH},
		{"C", "[a-c]x{2,3}", "bxx", false, MATCH},
		{"C", "ABC", "xabc", true, MATCH},
		{"C", "\\<b", "a b", false, MATCH},
		{"C", "\\<b", "ab", false, NO_MATCH},
		{"C", "a.b", "a\nb", false, MATCH},
		{"C.UTF-8", "\xc3\xa9+", "x\xc3\xa9\xc3\xa9", false, MATCH},
		{"C.UTF-8", "^.$", "\xf0\x9f\x98\x80", false, MATCH},
		{"C.UTF-8", "^..$", "\xc3\xa9", false, NO_MATCH},
		{"C.UTF-8", "[\xc3\xa9x]y", "\xc3\xa9y", false, MATCH},
		{"C.UTF-8", "\xc3\xa9", "\xc3\x89", true, MATCH},
		/* '.' takes no stray byte, in the DFA as in the engine. */
		{"C.UTF-8", "a.b", "a\xff" "b", false, NO_MATCH},
		{"C.UTF-8", "^.$", "\xc3", false, NO_MATCH},
		{"C.UTF-8", "^.$", "\xc0\x80", false, NO_MATCH},
		/* Sets keep their one-byte members; a lead byte goes to the engine. */
		{"C.UTF-8", "x[[:alpha:]]", "xy", false, MATCH},
		{"C.UTF-8", "x[[:alpha:]]", "x1", false, NO_MATCH},
		{"C.UTF-8", "x[[:alpha:]]", "x\xc3\xa9", false, UNDECIDED},
		{"C.UTF-8", "x[[:alpha:]]", "x\xff", false, NO_MATCH},
		{"C.UTF-8", "x[^a]", "xy", false, MATCH},
		{"C.UTF-8", "x[^a]", "xa", false, NO_MATCH},
		{"C.UTF-8", "x[^a]", "x\xff", false, MATCH},
		{"C.UTF-8", "x[^a]", "x\xc3\xa9", false, UNDECIDED},
		{"C.UTF-8", "ab[cd]|[0-9][0-9]\\.99", "x 12.99 y", false, MATCH},
		{"C.UTF-8", "[a-\xc3\xa9]", "q", false, MATCH},
		{"C.UTF-8", "[a-\xc3\xa9]x", "\xc3\xa9x", false, UNDECIDED},
		{"C.UTF-8", "[0-9]+", "\xc3\xa9\xc3\xa9", false, NO_MATCH},
		/* Latin-1 folding goes to the engine. */
		{"C.UTF-8", "\\<a", "a", false, UNDECIDED},
		{"C", "x\xc0", "x\xe0", true, UNDECIDED},
	};
	for (const Case &c : cases) {
		Locale locale(c.locale);
		CompiledRegex *rp = compile(c.pattern, c.icase);
		ASSERT_NE(rp, nullptr) << c.pattern;
		EXPECT_EQ(dfa_verdict(rp, c.subject), c.verdict) << c.locale << " /" << c.pattern << "/ on " << c.subject;
		refree(rp);
	}
}

/* Searches from a later start take the context of the byte before it. */
TEST(DfaDecides, SearchesFromALaterStart)
{
	CompiledRegex *rp = compile("^b", false);
	std::string text = "ab";
	std::vector<char> s(text.begin(), text.end());
	s.push_back('\0');
	EXPECT_EQ(research(rp, s.data(), 1, 1, 0), -1);
	EXPECT_EQ(research(rp, s.data(), 1, 1, SEARCH_NOT_BOL), -1);
	EXPECT_EQ(research(rp, s.data(), 0, 2, 0), -1);
	EXPECT_EQ(research(rp, s.data() + 1, 0, 1, 0), 1);
	EXPECT_EQ(research(rp, s.data() + 1, 0, 1, SEARCH_NOT_BOL), -1);
	refree(rp);
}

/* Match positions come from the DFA, and a plain string needs none. */
TEST(DfaDecides, PositionsWithoutTheEngine)
{
	CompiledRegex *rp = compile("[0-9]+x", false);
	std::vector<char> s = {'a', '1', '2', 'x', '3', 'x', '\0'};
	EXPECT_EQ(research(rp, s.data(), 0, 6, SEARCH_WANT_POSITION), 1);
	EXPECT_EQ(rp->registers.end[0], 4);
	EXPECT_NE(rp->position_matcher, nullptr);
	refree(rp);
	rp = compile("2x", false);
	EXPECT_EQ(rp->literal, 1);
	EXPECT_EQ(research(rp, s.data(), 0, 6, SEARCH_WANT_POSITION), 2);
	EXPECT_EQ(rp->registers.end[0], 4);
	EXPECT_EQ(rp->position_matcher, nullptr);
	refree(rp);
}

/* The string every match holds: found where it is sure, none where it is not worth one or not sure. */
TEST(DfaMust, StringsEveryMatchHolds)
{
	struct Case {
		const char *locale, *pattern;
		bool icase;
		const char *must;	/* nullptr: none */
		bool exact;
	} cases[] = {
		{"C", "abc", false, "abc", true},
		{"C", "fo+ba[rz]", false, "oba", false},
		{"C", "(foo|bar)baz", false, "baz", false},
		{"C", "abc|abd", false, "ab", false},
		{"C", "x(ab)+y", false, "xab", false},
		{"C", "a{3}b", false, "aaab", true},
		{"C", "^ab$", false, "ab", true},
		{"C", "ab\\>cd", false, "abcd", true},
		{"C", "a(bc)*d", false, nullptr, false},
		{"C", "ab?", false, nullptr, false},
		{"C", "(ab|cd)ef(gh)?", false, "ef", false},
		{"C", "[0-9]+", false, nullptr, false},
		{"C", "abc", true, nullptr, false},
		{"C.UTF-8", "x\xc3\xa9+", false, "x\xc3\xa9", false},
		{"C.UTF-8", "[\xc3\xa9\xc3\xa8]z", false, nullptr, false},
	};
	for (const Case &c : cases) {
		Locale locale(c.locale);
		CompiledRegex *rp = compile(c.pattern, c.icase);
		ASSERT_NE(rp, nullptr) << c.pattern;
		const DfaMust *must = rp->dfa_matcher->musts;
		if (c.must == nullptr) {
			EXPECT_EQ(must, nullptr) << c.locale << " /" << c.pattern << "/";
		} else if (must == nullptr) {
			ADD_FAILURE() << c.locale << " /" << c.pattern << "/ has no must";
		} else {
			EXPECT_EQ(std::string(must->text, must->length), c.must) << c.locale << " /" << c.pattern << "/";
			EXPECT_EQ(must->exact, c.exact) << c.locale << " /" << c.pattern << "/";
		}
		refree(rp);
	}
}

/* A plain string is found at every place of texts of every length, as std::string finds it. */
TEST(DfaMust, StringsFoundAtEveryPlace)
{
	for (const char *needle : {"ab", "abc", "aab", "abcdefghijklmnopq"}) {
		CompiledRegex *rp = compile(needle, false);
		ASSERT_EQ(rp->literal, 1) << needle;
		size_t n = std::strlen(needle);
		for (size_t len = 0; len <= 70; len++) {
			for (size_t at = 0; at <= len; at++) {
				std::string text(len, 'a');
				if (at + n <= len)
					text.replace(at, n, needle);
				std::vector<char> s(text.begin(), text.end());
				s.push_back('\0');
				size_t expected = text.find(needle);
				int found = research(rp, s.data(), 0, len, SEARCH_WANT_POSITION);
				EXPECT_EQ(found, expected == std::string::npos ? -1 : (int) expected)
					<< needle << " in " << len << " bytes at " << at;
			}
		}
		refree(rp);
	}
}

/* ------------------------------------------------- hostile patterns */

std::string pseudo_random_ab(size_t n)
{
	std::string s;
	uint32_t x = 12345;
	for (size_t i = 0; i < n; i++) {
		x = x * 1103515245 + 12345;
		s += (x >> 16) & 1 ? 'a' : 'b';
	}
	return s;
}

TEST(DfaBounds, HostilePatternsStayBoundedAndAgree)
{
	const char *const hostile[] = {
		"(a|b)*a(a|b){20}c", "(a|b)*a(a|b){20}", "(a?){200}b", "((a|b)(a|b)?){300}c",
	};
	std::string shorter = pseudo_random_ab(300);
	std::string longer = pseudo_random_ab(30000);
	for (const char *pattern : hostile) {
		CompiledRegex *rp = compile(pattern, false);
		ASSERT_NE(rp, nullptr) << pattern;
		EXPECT_EQ(front_end_matches(rp, shorter), engine_matches(rp, shorter)) << pattern;
		/* Tries of starts that fail late make the search bound itself first. */
		for (const std::string &text : {shorter, shorter + "c", "c" + shorter}) {
			std::string engine = engine_answer(rp, text);
			EXPECT_EQ(front_end_answer(rp, text, 0, SEARCH_GROUPS), engine) << pattern;
			EXPECT_EQ(front_end_answer(rp, text, 0, 0), whole_of(engine)) << pattern;
		}
		Verdict v = dfa_verdict(rp, longer);
		DfaMatcher *d = rp->dfa_matcher;
		EXPECT_LE(d->state_count, 4096) << pattern;
		EXPECT_LE(d->positions_held, int64_t(1) << 22) << pattern;
		if (std::strchr(pattern, 'c') != nullptr) {
			EXPECT_NE(v, MATCH) << pattern;
		}
		refree(rp);
	}
	/* No c in the text: only running out of states ends the search early. */
	CompiledRegex *rp = compile(hostile[0], false);
	EXPECT_EQ(dfa_verdict(rp, longer), UNDECIDED);
	EXPECT_EQ(rp->dfa_matcher->state_count, 4096);
	refree(rp);
}

/* Nesting deeper than the engine takes, compiled straight into a record. */
TEST(DfaBounds, DeepNestingNeverDecides)
{
	std::string pattern = std::string(5000, '(') + "a" + std::string(5000, ')');
	dfasyntax(RE_SYNTAX_AWK, false, '\n');
	DfaMatcher *d = dfaalloc();
	dfacomp(pattern.data(), pattern.size(), d, 1);
	std::string text = "xa";
	int giveup = 0;
	EXPECT_NE(dfaexec(d, text.data(), text.data() + text.size(), 1, nullptr, &giveup), nullptr);
	EXPECT_EQ(giveup, 1);
	dfafree(d);
	std::free(d);
}

/* ------------------------------------------------- lifecycle */

TEST(DfaLifecycle, ChangingDynamicRegexpStopsGettingADfa)
{
	Node *n = getnode();
	std::memset(n, 0, sizeof(Node));
	n->type = Node_dynregex;
	regex_compile_count(n) = 1;
	for (int i = 1; i <= 12; i++) {
		std::string text = "a" + std::to_string(i);
		unref(n->regex_expr);
		n->regex_expr = make_string(text.data(), text.size());
		CompiledRegex *rp = re_update(n);
		EXPECT_EQ(rp->use_dfa, i < 10 ? 1 : 0) << "compilation " << i;
		EXPECT_EQ(rp->dfa_matcher != nullptr, i < 10) << "compilation " << i;
		std::string hit = "x" + text;
		std::vector<char> s(hit.begin(), hit.end());
		s.push_back('\0');
		EXPECT_EQ(research(rp, s.data(), 0, hit.size(), 0), 1) << "compilation " << i;
	}
	refree(n->regex_compiled);
	unref(n->regex_text);
	unref(n->regex_expr);
	freenode(n);
}

/* The switch is decided at the first compilation of a process, so each case runs in a new one. */
void compile_first_with(const char *value)
{
	if (value != nullptr)
		setenv("TESK_NO_DFA", value, 1);
	else
		unsetenv("TESK_NO_DFA");
	CompiledRegex *rp = compile("abc", false);
	std::exit(rp->use_dfa == 1 ? 10 : 20);
}

TEST(DfaLifecycle, TeskNoDfaTurnsItOffWhateverItsValue)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(compile_first_with(""), ::testing::ExitedWithCode(20), "");
	EXPECT_EXIT(compile_first_with("0"), ::testing::ExitedWithCode(20), "");
	EXPECT_EXIT(compile_first_with(nullptr), ::testing::ExitedWithCode(10), "");
}

} // namespace
