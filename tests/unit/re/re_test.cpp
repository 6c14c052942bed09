/*
 * re_test.cpp: the AWK regular-expression front end called directly:
 * escape rewriting in each mode, case folding, registers and anchors of
 * positional searches, the reuse of a regex node's compiled form, the
 * bracket warnings, error texts, and texts that must not be read past
 * their end.
 */
#include "regex/re.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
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

/* Runs the body under the given run modes, with the syntax they choose. */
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

/* A copy of text with one writable byte after it. */
std::vector<char> writable(const std::string &text)
{
	std::vector<char> v(text.begin(), text.end());
	v.push_back('\0');
	return v;
}

CompiledRegex *compile(const std::string &pattern, bool icase = false)
{
	std::vector<char> p = writable(pattern);
	return make_regexp(p.data(), pattern.size(), icase, true, false);
}

struct Span {
	int start, end;
	bool operator==(const Span &o) const { return start == o.start && end == o.end; }
};

std::ostream &operator<<(std::ostream &os, const Span &s)
{
	return os << "[" << s.start << ", " << s.end << ")";
}

const Span none{-1, -1};

/* The whole match of a positional search of subject[from .. from + length). */
Span find(CompiledRegex *rp, const std::string &subject, int from = 0, int flags = 0, int length = -1)
{
	std::vector<char> s = writable(subject);
	size_t len = length < 0 ? subject.size() - from : (size_t) length;
	int r = research(rp, s.data(), from, len, flags | SEARCH_WANT_POSITION);
	if (r < 0)
		return none;
	EXPECT_EQ(r, rp->registers.start[0]);
	return {rp->registers.start[0], rp->registers.end[0]};
}

struct Case {
	const char *pattern;
	std::string subject;
	Span match;
};

void check_cases(const std::vector<Case> &cases)
{
	for (const Case &c : cases) {
		CompiledRegex *rp = compile(c.pattern);
		ASSERT_NE(rp, nullptr) << c.pattern;
		EXPECT_EQ(find(rp, c.subject), c.match) << "/" << c.pattern << "/ on \"" << c.subject << "\"";
		refree(rp);
	}
}

/* ------------------------------------------------------- escapes */

TEST(Escapes, DefaultMode)
{
	check_cases({
		{"\\/", "a/b", {1, 2}},
		{"a\\y", "ab a", {3, 4}},	// \y is the word boundary
		{"\\yb", "ab b", {3, 4}},
		{"\\.", "abc", none},
		{"\\.", "a.c", {1, 2}},
		{"\\056", "abc", {0, 1}},	// the decoded dot is any character
		{"\\8", "x8", {1, 2}},
		{"\\1", "a\x01", {1, 2}},	// never a back-reference
		{"\\1", "a1", none},
		{"\\b", "a\bc", {1, 2}},	// a backspace, not a word boundary
		{"\\t", "a\tb", {1, 2}},
		{"\\x41", "zA", {1, 2}},
		{"\\101", "zA", {1, 2}},
		{"\\1019", "A9", {0, 2}},	// octal escapes stop at three digits
		{"\\\\", "a\\b", {1, 2}},
		{"\\<b", "ab b", {3, 4}},
		{"\\w+", " ab ", {1, 3}},
		{"\\(", "a(", {1, 2}},
		{"a{2}", "baa", {1, 3}},
		{"*a", "x*a", {1, 3}},	// a leading star is an ordinary star
		{"", "abc", {0, 0}},
	});
}

TEST(Escapes, TraditionalMode)
{
	Modes m(DF_TRADITIONAL);
	check_cases({
		{"a\\yb", "ayb", {0, 3}},
		{"\\056", "abc", none},	// decoded metacharacters stay literal
		{"\\056", "a.c", {1, 2}},
		{"\\050", "a(", {1, 2}},
		{"\\134", "a\\", {1, 2}},
		{"\\w", "aw", {1, 2}},	// no word operators
		{"a{2}", "a{2}", {0, 4}},	// no intervals
		{"a{2}", "aa", none},
	});
}

TEST(Escapes, TraditionalModeWithIntervals)
{
	Modes m(DF_TRADITIONAL | DF_RE_INTERVAL);
	check_cases({{"a{2}", "baa", {1, 3}}});
}

TEST(Escapes, PosixMode)
{
	Modes m(DF_POSIX | DF_TRADITIONAL);
	check_cases({
		{"\\x41", "x41", {0, 3}},	// no hexadecimal escapes
		{"\\056", "abc", {0, 1}},
		{"a{2}", "baa", {1, 3}},
		{"a\\y", "ay", {0, 2}},
	});
}

/* Escapes are decoded from the given bytes only, whatever follows them. */
TEST(Escapes, NeverReadPastTheText)
{
	char backslash[] = "a\\nXYZ";
	CompiledRegex *rp = make_regexp(backslash, 2, false, true, false);
	ASSERT_NE(rp, nullptr);
	EXPECT_EQ(find(rp, "xa\\"), (Span{1, 3}));	// a trailing backslash is literal
	EXPECT_EQ(find(rp, "a\n"), none);
	EXPECT_STREQ(backslash, "a\\nXYZ");	// the byte after the text is put back
	refree(rp);

	char octal[] = "\\123";
	rp = make_regexp(octal, 3, false, true, false);
	EXPECT_EQ(find(rp, "S\n"), (Span{1, 2}));
	EXPECT_STREQ(octal, "\\123");
	refree(rp);

	char hex[] = "\\x4142";
	rp = make_regexp(hex, 4, false, true, false);
	EXPECT_EQ(find(rp, "BA"), (Span{1, 2}));
	refree(rp);
}

/*
 * The rewrite of a text ending in a backslash is one byte longer than the
 * text; the bracket makes both texts fail fast, so the message shows the rewrite.
 */
TEST(Escapes, RewriteBufferGrowsForTheLongerRewrite)
{
	const size_t big = 1 << 18;
	std::string first = "[" + std::string(big - 1, 'a');
	::testing::internal::CaptureStderr();
	EXPECT_EQ(compile(first), nullptr);
	EXPECT_EQ(compile(first + "\\"), nullptr);
	std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_THAT(err, ::testing::EndsWith("a\\\\/\n"));
}

/* ---------------------------------------------------- record hints */

TEST(Hints, MetacharactersAndAnchors)
{
	struct Hint {
		const char *pattern;
		int metachar, long_match, line_anchor;
	} hints[] = {
		{"abc", 0, 0, 0},	{"a.c", 1, 0, 0},  {"a+", 1, 1, 0},	 {"a|b", 1, 1, 0},
		{"\\.", 1, 0, 0},	{"\\t", 0, 0, 0},  {"\\y", 1, 0, 0},	 {"^a", 1, 0, 1},
		{"[$]", 1, 0, 1},	{"\\$", 1, 0, 0},  {"\\136", 1, 0, 0},
	};
	for (const Hint &h : hints) {
		CompiledRegex *rp = compile(h.pattern);
		ASSERT_NE(rp, nullptr) << h.pattern;
		EXPECT_EQ(rp->has_metachar, h.metachar) << h.pattern;
		EXPECT_EQ(rp->may_match_long, h.long_match) << h.pattern;
		EXPECT_EQ(rp->has_line_anchor, h.line_anchor) << h.pattern;
		EXPECT_EQ(rp->use_dfa, 1);
		refree(rp);
	}
}

Node *constant_regex(const char *text)
{
	Node *n = getnode();
	std::memset(n, 0, sizeof(Node));
	n->type = Node_regex;
	regex_compile_count(n) = 1;
	n->regex_text = make_string(text, std::strlen(text));
	n->regex_compiled = make_regexp(n->regex_text->stptr, n->regex_text->stlen, false, true, false);
	n->regex_flags = REGEX_CONSTANT;
	return n;
}

void free_regex(Node *n)
{
	refree(n->regex_compiled);
	refree(n->regex_prev_compiled);
	unref(n->regex_text);
	unref(n->regex_prev_text);
	unref(n->regex_expr);
	freenode(n);
}

TEST(Hints, AnchorsHoldOnlyAtTheEndsOverNewlines)
{
	char two_lines[] = "b\na";
	Node *start = constant_regex("^a");
	Node *end = constant_regex("b$");
	Node *both = constant_regex("^b\na$");
	EXPECT_EQ(research(start->regex_compiled, two_lines, 0, 3, 0), -1);
	EXPECT_EQ(research(end->regex_compiled, two_lines, 0, 3, 0), -1);
	EXPECT_EQ(research(both->regex_compiled, two_lines, 0, 3, 0), 1);
	free_regex(start);
	free_regex(end);
	free_regex(both);
}

TEST(Hints, PlainStringPatterns)
{
	CompiledRegex *rp = compile("abc");
	EXPECT_FALSE(reisstring("abc", 3, rp, "xxabc"));	// no match recorded yet
	EXPECT_EQ(find(rp, "xxabc"), (Span{2, 5}));
	EXPECT_TRUE(reisstring("abc", 3, rp, "xxabc"));
	EXPECT_FALSE(reisstring("abd", 3, rp, "xxabc"));
	refree(rp);

	rp = compile("a.c");
	EXPECT_EQ(find(rp, "xxabc"), (Span{2, 5}));
	EXPECT_FALSE(reisstring("abc", 3, rp, "xxabc"));
	refree(rp);
}

/* ------------------------------------------------------- case folding */

TEST(CaseFolding, SingleByteThroughCasetable)
{
	CompiledRegex *rp = compile("ABC", true);
	EXPECT_EQ(find(rp, "xabc"), (Span{1, 4}));
	refree(rp);
	rp = compile("[A-C]+", true);
	EXPECT_EQ(find(rp, "xAbc"), (Span{1, 4}));
	refree(rp);
	rp = compile("\xC9", true);	// Latin-1 capital E acute
	EXPECT_EQ(find(rp, "x\xE9"), (Span{1, 2}));
	refree(rp);
	rp = compile("\xC9");
	EXPECT_EQ(find(rp, "x\xE9"), none);
	refree(rp);
	rp = compile("ABC");
	EXPECT_EQ(find(rp, "xabc"), none);
	refree(rp);
}

TEST(CaseFolding, MultibyteByCharacters)
{
	ASSERT_NE(setlocale(LC_ALL, "C.utf8"), nullptr);
	core_state.tesk_mb_cur_max = MB_CUR_MAX;
	CompiledRegex *rp = compile("\xC3\x89", true);	// E acute in UTF-8
	ASSERT_NE(rp, nullptr);
	EXPECT_EQ(find(rp, "x\xC3\xA9"), (Span{1, 3}));
	refree(rp);
	rp = compile("\xC3\x89");
	EXPECT_EQ(find(rp, "x\xC3\xA9"), none);
	refree(rp);
	setlocale(LC_ALL, "C");
	core_state.tesk_mb_cur_max = 1;
}

/* -------------------------------------------------------- searching */

TEST(Search, RegistersOfAPositionalSearch)
{
	CompiledRegex *rp = compile("(a+)(b)?c");
	EXPECT_EQ(find(rp, "xaac", 0, SEARCH_GROUPS), (Span{1, 4}));
	ASSERT_GE(rp->registers.count, 3u);
	EXPECT_EQ(rp->registers.start[1], 1);
	EXPECT_EQ(rp->registers.end[1], 3);
	EXPECT_EQ(rp->registers.start[2], -1);	// the group took no part
	EXPECT_EQ(rp->registers.end[2], -1);
	// Offsets count from the text's first byte, not from the start position.
	EXPECT_EQ(find(rp, "aac aabc", 3, SEARCH_GROUPS), (Span{4, 8}));
	EXPECT_EQ(rp->registers.start[2], 6);
	// Without SEARCH_GROUPS only the whole match is filled in.
	EXPECT_EQ(find(rp, "aac aabc", 3), (Span{4, 8}));
	EXPECT_EQ(rp->registers.start[1], -1);
	EXPECT_EQ(rp->registers.start[2], -1);
	refree(rp);
}

/* A plain string is found at every place of texts long and short, also among near misses. */
TEST(Search, PlainStringsAtEveryPlace)
{
	for (const char *needle : {"ab", "aba", "abcab", "0123456789abcdefgh"}) {
		CompiledRegex *rp = compile(needle);
		ASSERT_EQ(rp->literal, 1) << needle;
		std::string n = needle;
		/* A near miss: the string with one byte changed, its first and last kept where it is long enough. */
		std::string miss = n;
		miss[n.size() > 2 ? n.size() / 2 : 1] = 'q';
		for (size_t length = 0; length < 70; length++) {
			for (size_t at = 0; at + n.size() <= length + n.size(); at++) {
				std::string text(length, 'b');
				for (size_t i = 0; i + n.size() <= at; i += n.size() + 1)
					text.replace(i, n.size(), miss);
				if (at + n.size() <= length)
					text.replace(at, n.size(), n);
				size_t expected = text.find(n);
				Span want = expected == std::string::npos ? none : Span{(int) expected, (int) (expected + n.size())};
				ASSERT_EQ(find(rp, text), want) << needle << " in " << text;
			}
		}
		refree(rp);
	}
	/* Where its first and last bytes are everywhere, the string is still found, and late. */
	std::string needle = std::string(30, 'a') + "b" + std::string(29, 'a');
	CompiledRegex *rp = compile(needle.c_str());
	std::string text = std::string(5000, 'a') + "b" + std::string(29, 'a');
	EXPECT_EQ(find(rp, text), (Span{4970, 5030}));
	EXPECT_EQ(find(rp, std::string(5000, 'a')), none);
	refree(rp);
}

TEST(Search, AnswerWithoutPosition)
{
	CompiledRegex *rp = compile("b");
	char text[] = "abc";
	EXPECT_GE(research(rp, text, 0, 3, 0), 0);
	EXPECT_EQ(research(rp, text, 2, 1, 0), -1);
	refree(rp);
}

TEST(Search, AnchorsAtTheEndsOfTheSearchedText)
{
	struct Anchor {
		const char *pattern;
		const char *subject;
		int from, flags, length;
		Span match;
	} cases[] = {
		{"^a", "abc", 0, 0, -1, {0, 1}},
		{"^a", "abc", 0, SEARCH_NOT_BOL, -1, none},
		{"^a", "bab", 1, 0, -1, none},
		{"^b", "a\nb", 0, 0, -1, none},	// no line anchors at embedded newlines
		{"a$", "a\nb", 0, 0, -1, none},
		{"b$", "a\nb", 0, 0, -1, {2, 3}},
		{"a$", "ab", 0, 0, 1, {0, 1}},	// the search ends where the length says
		{"b", "ab", 0, 0, 1, none},
	};
	for (const Anchor &c : cases) {
		CompiledRegex *rp = compile(c.pattern);
		EXPECT_EQ(find(rp, c.subject, c.from, c.flags, c.length), c.match) << c.pattern << " on " << c.subject;
		// The flag lasts one search only.
		EXPECT_EQ(rp->pat.not_at_line_start, 0u);
		// A yes-or-no search, which takes another way through the engine, agrees.
		std::vector<char> s = writable(c.subject);
		size_t len = c.length < 0 ? std::strlen(c.subject) - c.from : (size_t) c.length;
		EXPECT_EQ(research(rp, s.data(), c.from, len, c.flags) >= 0, !(c.match == none))
			<< c.pattern << " on " << c.subject;
		refree(rp);
	}
}

/* ------------------------------------------------- regex nodes */

struct DynRegex {
	Node *n;
	DynRegex()
	{
		n = getnode();
		std::memset(n, 0, sizeof(Node));
		n->type = Node_dynregex;
		regex_compile_count(n) = 1;
	}
	~DynRegex()
	{
		core_state.IGNORECASE = false;
		free_regex(n);
	}
	/* What the interpreter does before each use: the value becomes regex_expr. */
	CompiledRegex *use(Node *value)
	{
		unref(n->regex_expr);
		n->regex_expr = value;
		return re_update(n);
	}
	CompiledRegex *use(const char *text) { return use(make_string(text, std::strlen(text))); }
	uint32_t compilations() { return regex_compile_count(n) - 1; }
};

Node *strnum(const char *text)
{
	Node *v = make_string(text, std::strlen(text));
	v->flags |= MAYBE_NUM;
	return v;
}

TEST(ReUpdate, ReusesWhileTextAndCaseAreUnchanged)
{
	DynRegex re;
	CompiledRegex *rp = re.use("a+");
	EXPECT_EQ(re.compilations(), 1u);
	EXPECT_EQ(find(rp, "baa"), (Span{1, 3}));
	EXPECT_EQ(re.use("a+"), rp);	// another value with the same text
	EXPECT_EQ(re.compilations(), 1u);
	rp = re.use("b+");
	EXPECT_EQ(re.compilations(), 2u);
	EXPECT_EQ(find(rp, "abb"), (Span{1, 3}));
}

TEST(ReUpdate, ComparesTextsByteForByte)
{
	DynRegex re;
	re.use(strnum("1e1"));
	CompiledRegex *rp = re.use(strnum("10"));	// numerically equal, another pattern
	EXPECT_EQ(re.compilations(), 2u);
	EXPECT_EQ(find(rp, "1e1 10"), (Span{4, 6}));

	core_state.IGNORECASE = true;
	re.use("\\w");
	rp = re.use("\\W");	// equal when case is ignored, another pattern
	EXPECT_EQ(find(rp, "a "), (Span{1, 2}));
}

TEST(ReUpdate, SeesAValueChangedInPlace)
{
	DynRegex re;
	Node *v = make_string("abc", 3);
	re.use(dupnode(v));
	v->stptr[2] = 'd';	// as when a number is formatted again under a new CONVFMT
	CompiledRegex *rp = re.use(dupnode(v));
	EXPECT_EQ(find(rp, "abc abd"), (Span{4, 7}));
	unref(v);
}

TEST(ReUpdate, RecompilesWhenIgnorecaseChanges)
{
	DynRegex re;
	CompiledRegex *exact = re.use("ab+c");
	core_state.IGNORECASE = true;
	CompiledRegex *rp = re.use("ab+c");
	EXPECT_EQ(re.compilations(), 2u);
	EXPECT_EQ(find(rp, "xABC"), (Span{1, 4}));
	EXPECT_EQ(re.use("ab+c"), rp);
	core_state.IGNORECASE = false;
	rp = re.use("ab+c");
	EXPECT_EQ(rp, exact);	// found again, not compiled again
	EXPECT_EQ(re.compilations(), 2u);
	EXPECT_EQ(find(rp, "xABC"), none);
}

TEST(ReUpdate, ConstantsKeepTheirFormUntilIgnorecaseChanges)
{
	Node *n = constant_regex("abc+d");
	CompiledRegex *rp = n->regex_compiled;
	EXPECT_EQ(re_update(n), rp);
	core_state.IGNORECASE = true;
	rp = re_update(n);
	EXPECT_EQ(regex_compile_count(n), 2u);
	EXPECT_EQ(find(rp, "ABCD"), (Span{0, 4}));
	core_state.IGNORECASE = false;
	EXPECT_EQ(find(re_update(n), "ABCD"), none);
	free_regex(n);
}

TEST(ReUpdate, PatternsUsedInTurnAreCompiledOnce)
{
	DynRegex re;
	for (int i = 0; i < 30; i++) {
		CompiledRegex *rp = re.use(i % 2 ? "x[0-9]+y" : "[a-c]+q");
		EXPECT_EQ(rp->use_dfa, 1);
		EXPECT_EQ(find(rp, i % 2 ? "ax12y" : "zabq"), i % 2 ? (Span{1, 5}) : (Span{1, 4}));
	}
	EXPECT_EQ(re.compilations(), 2u);
	/* Another node with the same text shares the record. */
	DynRegex other;
	CompiledRegex *shared = other.use("x[0-9]+y");
	EXPECT_EQ(other.compilations(), 0u);
	EXPECT_EQ(find(shared, "x1y"), (Span{0, 3}));
}

TEST(ReUpdate, ChangingTextsKeepGivingTheSameAnswers)
{
	DynRegex re;
	for (int i = 0; i < 14; i++) {
		std::string text(1, 'x');
		text += std::to_string(i);
		std::string subject(1, 'a');
		subject += text;
		CompiledRegex *rp = re.use(text.c_str());
		EXPECT_EQ(find(rp, subject), (Span{1, (int) subject.size()}));
	}
	EXPECT_EQ(regex_compile_count(re.n), 0u);	// it stopped asking for a DFA
}

/* ------------------------------------------------- bracket warnings */

std::string warnings_of(const char *pattern)
{
	::testing::internal::CaptureStderr();
	refree(compile(pattern));
	return ::testing::internal::GetCapturedStderr();
}

TEST(BracketCheck, ClassWithoutBracketsWarnsOncePerClass)
{
	EXPECT_EQ(warnings_of("[:alpha:]"),
		  "tesk: warning: regexp component `[:alpha:]' should probably be `[[:alpha:]]'\n");
	EXPECT_EQ(warnings_of("x[:alpha:]"), "");
	EXPECT_EQ(warnings_of("[[:digit:]]"), "");
	EXPECT_EQ(warnings_of("a[:xdigit:]b"),
		  "tesk: warning: regexp component `[:xdigit:]' should probably be `[[:xdigit:]]'\n");
	EXPECT_EQ(warnings_of("[:digit:]"),
		  "tesk: warning: regexp component `[:digit:]' should probably be `[[:digit:]]'\n");
	EXPECT_EQ(warnings_of("[:nope:]"), "");
}

TEST(BracketCheck, LocaleDependentRangeWarnsOnceWithLint)
{
	EXPECT_EQ(warnings_of("[a-z]"), "");	// lint off
	Modes m(DF_LINT_ALL);
	for (const char *quiet : {"[0-9]", "[-a]", "[a-]", "[^-a]", "a-z"})
		EXPECT_EQ(warnings_of(quiet), "") << quiet;
	EXPECT_EQ(warnings_of("x[b-y]"), "tesk: warning: range of the form `[b-y]' is locale dependent\n");
	EXPECT_EQ(warnings_of("[a-z]"), "");
}

/* ------------------------------------------------------- errors */

TEST(Errors, ConstantsReportAndAnswerNone)
{
	struct Bad {
		uint32_t modes;
		const char *pattern;
		const char *message;
	} cases[] = {
		{0, "a[", "tesk: error: Invalid regular expression: /a[/\n"},
		{0, "[a", "tesk: error: Unmatched [ or [^: /[a/\n"},
		{0, "(a", "tesk: error: Unmatched ( or \\(: /(a/\n"},
		{0, "[b-a]", "tesk: error: Invalid range end: /[b-a]/\n"},
		{0, "[[:foo:]]", "tesk: error: Invalid character class name: /[[:foo:]]/\n"},
		{0, "\\y[a", "tesk: error: Unmatched [ or [^: /\\b[a/\n"},	// the rewritten text
		{DF_POSIX | DF_TRADITIONAL, "*a", "tesk: error: Invalid preceding regular expression: /*a/\n"},
	};
	for (const Bad &c : cases) {
		Modes m(c.modes);
		::testing::internal::CaptureStderr();
		CompiledRegex *rp = compile(c.pattern);
		EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
		EXPECT_EQ(rp, nullptr) << c.pattern;
	}
}

TEST(Errors, UntrustedPatternsAreTooBig)
{
	const int depth = 50000;
	std::string nested = std::string(depth, '(') + "a" + std::string(depth, ')');
	for (const std::string &p : {nested, std::string("((a{1000}){1000}){1000}")}) {
		::testing::internal::CaptureStderr();
		CompiledRegex *rp = compile(p);
		std::string err = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(rp, nullptr);
		EXPECT_THAT(err, ::testing::HasSubstr("error: Regular expression too big: /"));
	}
}

using ErrorsDeathTest = ::testing::Test;

TEST(ErrorsDeathTest, DynamicRegexpsAreFatal)
{
	char bad[] = "[a";
	EXPECT_EXIT(make_regexp(bad, 2, false, false, true), ::testing::ExitedWithCode(2),
		    ::testing::HasSubstr("tesk: fatal: Unmatched [ or [^: /[a/\n"));
	EXPECT_EXIT(
		{
			DynRegex re;
			re.use("(");
		},
		::testing::ExitedWithCode(2), ::testing::HasSubstr("fatal: Unmatched ( or \\(: /(/"));
	EXPECT_EXIT(dfaerror("bad DFA"), ::testing::ExitedWithCode(2), ::testing::HasSubstr("fatal: bad DFA\n"));
}

}
