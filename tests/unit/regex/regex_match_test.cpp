/*
 * regex_match_test.cpp: leftmost-longest matching and the sub-match
 * registers, in the default AWK syntax and in POSIX extended syntax.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

namespace {

struct RegisterCase {
	const char *pattern;
	const char *subject;
	size_t pairs;
	const char *expected;
};

const RegisterCase register_cases[] = {
	/* leftmost, then longest */
	{"(a|ab)(c|bcd)(d*)", "abcd", 4, "0-4 0-1 1-4 4-4"},
	{"a|ab", "ab", 1, "0-2"},
	{"x*", "aaa", 1, "0-0"},
	{"a*", "baaa", 1, "0-0"},
	{"(wee|week)(knights|night)", "weeknights", 3, "0-10 0-3 3-10"},
	{"(a*)(b|abc)", "abc", 3, "0-3 0-0 0-3"},
	{"(a|b)*c", "xxabac", 2, "2-6 4-5"},
	/* groups that take no part, repeated groups, nesting */
	{"(a)|b", "b", 2, "0-1 -"},
	{"(a)|(b)", "b", 3, "0-1 - 0-1"},
	{"(a*)*", "b", 2, "0-0 0-0"},
	{"(a*)+", "b", 2, "0-0 0-0"},
	{"(a?)*", "aa", 2, "0-2 1-2"},
	{"((a)|b)*", "ab", 3, "0-2 1-2 0-1"},
	/* nested loops that can go round empty end at the first path that passes no node twice */
	{"(a*|.)**", "x", 2, "0-1 0-1"},
	{"((a*|.)*)*", "x", 3, "0-1 0-1 0-1"},
	{"((a*|.)*)*", "xa", 3, "0-2 0-2 1-2"},
	{"((a*|.)*)*b", "xab", 3, "0-3 0-2 1-2"},
	{"((a*|.)*)*", "", 3, "0-0 0-0 0-0"},
	/* anchors in such loops: one constraint copy per node and constraint, and a way that ends
	 * in a node its constraint dropped turns to the first way that does not */
	{"(( |\\b)**|(())|((\\B)?|b|^){2})*", "x", 2, "0-0 0-0"},
	{"(^|[ab]|\\>|$\\>)*", "a a", 2, "0-1 0-1"},
	{"(\\B|\\<|b|.|  |\\B(^)| \\>)*", "aba a", 3, "0-5 4-5 -"},
	/* stacked operators without groups are one repetition; a{2,}* still needs two */
	{"a++++++++++++++++++++++++++++++", "aaa", 1, "0-3"},
	{"xa+?*y", "xaay", 1, "0-4"},
	{"^a{2,}*$", "a", 1, "nomatch"},
	/* an empty optional turn keeps the inner groups' earlier match, not the outer group's */
	{"(b(a?)*)*", "bab", 3, "0-3 2-3 1-2"},
	{"(a|)*", "aa", 2, "0-2 1-2"},
	{"((a))", "a", 3, "0-1 0-1 0-1"},
	{"()", "x", 2, "0-0 0-0"},
	{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", 12,
	 "0-11 0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11"},
	{"(.)(.)?", "x", 3, "0-1 0-1 -"},
	{"(ab)+", "xababab", 2, "1-7 5-7"},
	/* alternatives are tried in pattern order once the whole match is fixed */
	{"(a|ab)(bc|c)", "abc", 3, "0-3 0-1 1-3"},
	/* intervals */
	{"a{2}", "aaaa", 1, "0-2"},
	{"a{2,}", "aaaa", 1, "0-4"},
	{"a{,2}", "aaaa", 1, "0-2"},
	{"a{1,3}b", "aaaab", 1, "1-5"},
	{"x(a{0})y", "xy", 2, "0-2 1-1"},
	{"(a{0,0})", "b", 2, "0-0 0-0"},
	{"(ab){2}", "abababab", 2, "0-4 2-4"},
	{"(a){0,3}", "aaaa", 2, "0-3 2-3"},
	/* anchors in the copies that repetitions make of their operand */
	{"(^a|b)+", "ba", 2, "0-1 0-1"},
	{"(^a|b)+", "aab", 2, "0-1 0-1"},
	{"x*(b|^a)+", "bab", 2, "0-1 0-1"},
	{"(b|a$)+", "ba", 2, "0-2 1-2"},
	{"(b|a$)+", "baab", 2, "0-1 0-1"},
	{"(^a|b){2}", "ab", 2, "0-2 1-2"},
	{"(^a|b){2}", "ba", 1, "nomatch"},
	{"(\\<a|b){1,3}", "bbab", 2, "0-2 1-2"},
};

class Registers : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(Registers, MatchAndGroupOffsets)
{
	const RegisterCase &c = GetParam();
	Pattern p(c.pattern);
	ASSERT_TRUE(p.ok()) << p.error();
	EXPECT_EQ(p.pairs(c.subject, c.pairs), c.expected) << c.pattern << " on " << c.subject;
}

INSTANTIATE_TEST_SUITE_P(Engine, Registers, ::testing::ValuesIn(register_cases));

TEST(RegistersLayout, PairsBeyondTheGroupsAreUnset)
{
	Pattern p("(a)(b)?");
	ASSERT_EQ(p.search("xa"), 1);
	MatchRegisters &r = p.registers();
	ASSERT_GE(r.count, 4u);
	EXPECT_EQ(r.start[0], 1);
	EXPECT_EQ(r.end[0], 2);
	EXPECT_EQ(r.start[2], -1);
	EXPECT_EQ(r.end[2], -1);
	EXPECT_EQ(r.start[r.count - 1], -1);
	EXPECT_EQ(r.end[r.count - 1], -1);
}

TEST(RegistersLayout, GrownArraysAreReusedAndGrown)
{
	Pattern small("(a)");
	ASSERT_EQ(small.search("a"), 0);
	Pattern big("(a)(b)(c)(d)");
	ASSERT_EQ(big.search("abcd"), 0);
	EXPECT_GE(big.registers().count, 6u);
	EXPECT_EQ(big.registers().start[4], 3);
	/* A second search on the same record keeps the arrays and refills them. */
	ASSERT_EQ(big.search("xabcd"), 1);
	EXPECT_EQ(big.registers().start[4], 4);
}

TEST(RegistersLayout, NoSubFillsNoRegisters)
{
	Pattern p("(a)b", RE_SYNTAX_AWK | RE_NO_SUB);
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.search("xab"), 1);
	EXPECT_EQ(p.registers().count, 0u);
	EXPECT_EQ(p.registers().start, nullptr);
}

TEST(RegistersLayout, SearchWithoutRegistersStillFindsTheStart)
{
	Pattern p("b+c");
	EXPECT_EQ(p.search("abbbc", 0, 5, false), 1);
	EXPECT_EQ(p.registers().count, 0u);
}

TEST(Matching, EmptyPatternMatchesAtTheFirstStart)
{
	Pattern p("");
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.pairs("abc", 1), "0-0");
	EXPECT_EQ(p.search("abc", 2), 2);
	EXPECT_EQ(p.search("abc", 3), 3);
}

TEST(Matching, AnchorsOnlyAtTheEndsOfTheText)
{
	Pattern caret("^b");
	EXPECT_EQ(caret.search("b"), 0);
	EXPECT_EQ(caret.search("ab"), -1);
	caret.buffer().anchors_at_newline = 0;
	EXPECT_EQ(caret.search("a\nb"), -1);
	caret.buffer().anchors_at_newline = 1;
	EXPECT_EQ(caret.search("a\nb"), 2);
	Pattern dollar("a$");
	dollar.buffer().anchors_at_newline = 0;
	EXPECT_EQ(dollar.search("a\nb"), -1);
	EXPECT_EQ(dollar.search("ba"), 1);
}

TEST(Matching, NotAtLineStartAndEnd)
{
	Pattern caret("^a");
	caret.buffer().not_at_line_start = 1;
	EXPECT_EQ(caret.search("a"), -1);
	Pattern buffer_start("\\`a");
	buffer_start.buffer().not_at_line_start = 1;
	EXPECT_EQ(buffer_start.search("a"), 0);
	Pattern dollar("a$");
	dollar.buffer().not_at_line_end = 1;
	EXPECT_EQ(dollar.search("a"), -1);
}

/* A newline the pattern consumes is a line boundary just where the subject's newlines are. */
TEST(Matching, NewlineConsumedByThePatternAnchorsOnlyWhereNewlinesDo)
{
	Pattern caret("a.^b");
	Pattern dollar("a$.b");
	Pattern group("(a|\n^)+");
	for (Pattern *p : {&caret, &dollar}) {
		p->buffer().anchors_at_newline = 0;
		EXPECT_EQ(p->match("xa\nb"), "nomatch");
		p->buffer().anchors_at_newline = 1;
		EXPECT_EQ(p->match("xa\nb"), "a\nb");
		EXPECT_EQ(p->search("xaxb"), -1);
		p->buffer().anchors_at_newline = 0;
		EXPECT_EQ(p->match("xa\nb"), "nomatch");
	}
	group.buffer().anchors_at_newline = 0;
	EXPECT_EQ(group.pairs("a\n", 2), "0-1 0-1");
	group.buffer().anchors_at_newline = 1;
	EXPECT_EQ(group.pairs("a\n", 2), "0-2 1-2");
}

TEST(Matching, WordOperators)
{
	struct {
		const char *pattern, *subject, *expected;
	} cases[] = {
		{"\\<b", "ab b", "b"},	  {"\\<ab", "xab ab", "ab"}, {"a\\>", "ab a", "a"},
		{"\\bfoo\\b", "afoo foo", "foo"}, {"o\\B.", "foo", "oo"}, {"\\w+", "  ab_1-", "ab_1"},
		{"\\W+", "ab -+c", " -+"}, {"\\s+", "a \t b", " \t "},	 {"\\S+", "  xy ", "xy"},
		{"\\`a", "ab", "a"},	  {"a\\'", "aba", "a"},	 {"b\\'", "ba", "nomatch"},
	};
	for (const auto &c : cases) {
		Pattern p(c.pattern);
		ASSERT_TRUE(p.ok()) << c.pattern;
		EXPECT_EQ(p.match(c.subject), c.expected) << c.pattern << " on " << c.subject;
	}
	Pattern start("\\<b");
	EXPECT_EQ(start.search("ab b"), 3);
}

TEST(Matching, RangesOfStartPositions)
{
	Pattern p("b");
	EXPECT_EQ(p.search("abab", 0, 0), -1);
	EXPECT_EQ(p.search("abab", 1, 0), 1);
	EXPECT_EQ(p.search("abab", 3, -3), 3);
	EXPECT_EQ(p.search("abab", 2, -2), 1);
	EXPECT_EQ(p.search("abab", 0, 100), 1);
	EXPECT_EQ(p.search("abab", 3, -100), 3);
	EXPECT_EQ(p.search("abab", 5, 0), -1);
	EXPECT_EQ(p.search("abab", -1, 2), -1);
	Pattern anchored("^a");
	EXPECT_EQ(anchored.search("aaaa", 1), -1);
	EXPECT_EQ(anchored.search("aaaa", 3, -3), 0);
}

TEST(Matching, MatchAtAPositionGivesTheLongestLength)
{
	Pattern p("a+|b");
	p.buffer().fastmap_valid = 0;
	EXPECT_EQ(re_match(&p.buffer(), "xaaab", 5, 1, nullptr), 3);
	EXPECT_EQ(re_match(&p.buffer(), "xaaab", 5, 0, nullptr), -1);
	EXPECT_EQ(re_match(&p.buffer(), "xaaab", 5, 4, nullptr), 1);
}

TEST(Matching, TwoTextsSearchAsOne)
{
	Pattern p("cd");
	EXPECT_EQ(re_search_2(&p.buffer(), "abc", 3, "def", 3, 0, 6, nullptr, 6), 2);
	EXPECT_EQ(re_search_2(&p.buffer(), "", 0, "xcd", 3, 0, 3, nullptr, 3), 1);
	EXPECT_EQ(re_match_2(&p.buffer(), "abc", 3, "def", 3, 2, nullptr, 6), 2);
	EXPECT_EQ(re_search_2(&p.buffer(), "abc", -1, "def", 3, 0, 6, nullptr, 6), -2);
}

TEST(Matching, CaseFoldingByTranslationTable)
{
	unsigned char table[256];
	for (int i = 0; i < 256; i++)
		table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
	Pattern p("AbC[X-Z]+", RE_SYNTAX_AWK, table);
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.match("xxaBcyXz!"), "aBcyXz");
	EXPECT_EQ(p.search("abd"), -1);
}

TEST(Matching, CaseFoldingByIcase)
{
	Pattern p("ab[[:upper:]]c", RE_SYNTAX_AWK | RE_ICASE);
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.match("xABxC"), "ABxC");
	EXPECT_EQ(p.match("abyc"), "abyc");
	Pattern word("\\w+", RE_SYNTAX_AWK | RE_ICASE);
	EXPECT_EQ(word.match("--Ab9--"), "Ab9");
}

TEST(Matching, SearchOnAFailedCompilationFindsNothing)
{
	Pattern p("a(");
	EXPECT_FALSE(p.ok());
	EXPECT_EQ(p.buffer().engine, nullptr);
	EXPECT_EQ(p.search("a("), -1);
}

TEST(Matching, RecompilingInPlaceReplacesThePattern)
{
	Pattern p("a");
	ASSERT_EQ(p.search("xa"), 1);
	/* a new compilation forgets the arrays, so their owner releases them first */
	std::free(p.registers().start);
	std::free(p.registers().end);
	p.registers() = MatchRegisters{};
	re_set_syntax(RE_SYNTAX_AWK);
	ASSERT_EQ(re_compile_pattern("b+", 2, &p.buffer()), nullptr);
	EXPECT_EQ(p.match("abbc"), "bb");
}

}
