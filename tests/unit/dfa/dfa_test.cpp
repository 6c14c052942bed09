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
		output_fp = stdout;
		run_modes.do_flags = 0;
		resetup();
	}
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);

struct Locale {
	explicit Locale(const char *name)
	{
		setlocale(LC_ALL, name);
		tesk_mb_cur_max = (int) MB_CUR_MAX;
	}
	~Locale()
	{
		setlocale(LC_ALL, "C");
		tesk_mb_cur_max = 1;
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

bool engine_matches(CompiledRegex *rp, const std::string &subject)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('\0');
	return research(rp, s.data(), 0, subject.size(), SEARCH_WANT_POSITION) >= 0;
}

bool front_end_matches(CompiledRegex *rp, const std::string &subject)
{
	std::vector<char> s(subject.begin(), subject.end());
	s.push_back('\0');
	return research(rp, s.data(), 0, subject.size(), 0) >= 0;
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

/* Compares every decided DFA answer and every yes-or-no answer with the engine's. */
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
			EXPECT_EQ(front_end_matches(rp, subject), engine) << where << " /" << pattern << "/";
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
		/* Character-level sets, invalid text and Latin-1 folding go to the engine. */
		{"C.UTF-8", "x[[:alpha:]]", "xy", false, UNDECIDED},
		{"C.UTF-8", "x[^a]", "xy", false, UNDECIDED},
		{"C.UTF-8", "a.b", "a\xff" "b", false, UNDECIDED},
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

/* A search with a position wanted or not at a line start leaves the DFA out. */
TEST(DfaDecides, OnlyYesOrNoSearchesFromTheStart)
{
	CompiledRegex *rp = compile("^b", false);
	std::string text = "ab";
	std::vector<char> s(text.begin(), text.end());
	s.push_back('\0');
	EXPECT_EQ(research(rp, s.data(), 1, 1, 0), -1);
	EXPECT_EQ(research(rp, s.data(), 1, 1, SEARCH_NOT_BOL), -1);
	EXPECT_EQ(research(rp, s.data(), 0, 2, 0), -1);
	refree(rp);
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
