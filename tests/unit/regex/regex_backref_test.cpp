/*
 * regex_backref_test.cpp: back-references, reachable only through the
 * engine's interface (AWK text never yields one): the text a group
 * matched, repeated, choosing a shorter match when the longest cannot be
 * repeated, and patterns that must not loop.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

namespace {

// Each row of the table is compiled under its own syntax and searched once, and the resulting
// offsets are compared as one string of "start-end" pairs, the whole match first. Two separate
// tests cover what the table does not: characters of several bytes, which need a locale set before
// compiling, and the POSIX calls, which report through an array of pairs.
struct BackrefCase {
	RegexSyntax syntax;
	const char *pattern;
	const char *subject;
	size_t pairs;
	const char *expected;
};

constexpr RegexSyntax ERE_REFS = RE_SYNTAX_POSIX_EXTENDED;
constexpr RegexSyntax BRE = RE_SYNTAX_POSIX_BASIC;

// In "(a+)b\\1" on "aaabaa" a start at 0 forces the group to take three a's, but only two follow
// the b, so the match begins at 1. A group that took no part, as in "(x)?y\\1" on "yx", makes its
// reference fail rather than match empty.
const BackrefCase backref_cases[] = {
	{ERE_REFS, "(a*)\\1", "aaaa", 2, "0-4 0-2"},
	{ERE_REFS, "(a|ab)\\1", "abab", 2, "0-4 0-2"},
	{ERE_REFS, "(a)|\\1", "b", 2, "nomatch"},
	{ERE_REFS, "(a)|\\1", "xa", 2, "1-2 1-2"},
	{ERE_REFS, "()\\1*", "b", 2, "0-0 0-0"},
	{ERE_REFS, "()\\1+", "b", 2, "0-0 0-0"},
	{ERE_REFS, "(.)\\1", "abcdde", 2, "3-5 3-4"},
	{ERE_REFS, "^(.*)\\1$", "abcabc", 2, "0-6 0-3"},
	{ERE_REFS, "^(.*)\\1$", "abcab", 2, "nomatch"},
	{ERE_REFS, "(a+)b\\1", "aaabaa", 2, "1-6 1-3"},
	{ERE_REFS, "(a)(b)\\2\\1", "xabba", 3, "1-5 1-2 2-3"},
	{ERE_REFS, "([a-c]*)x\\1", "abxab", 2, "0-5 0-2"},
	{ERE_REFS, "(x)?y\\1", "yx", 2, "nomatch"},
	{ERE_REFS, "((a)|b)\\2", "aa", 3, "0-2 0-1 0-1"},
	{BRE, "\\(ab*\\)c\\1", "abbcabb", 2, "0-7 0-3"},
	{BRE, "\\(.\\)\\(.\\)\\2\\1", "xyzzyw", 3, "1-5 1-2 2-3"},
	{ERE_REFS, "()\\1*\\1*", "x", 2, "0-0 0-0"},
};

class Backrefs : public ::testing::TestWithParam<BackrefCase> {};

TEST_P(Backrefs, RepeatTheGroupText)
{
	const BackrefCase &c = GetParam();
	Pattern p(c.pattern, c.syntax);
	ASSERT_TRUE(p.ok()) << p.error();
	EXPECT_EQ(p.pairs(c.subject, c.pairs), c.expected) << c.pattern << " on " << c.subject;
}

INSTANTIATE_TEST_SUITE_P(Engine, Backrefs, ::testing::ValuesIn(backref_cases));

TEST(BackrefsUtf8, RepeatWholeCharacters)
{
	LocaleScope locale("C.UTF-8");
	if (!locale.ok())
		GTEST_SKIP() << "no C.UTF-8 locale";
	Pattern p("(.)\\1", RE_SYNTAX_POSIX_EXTENDED);
	ASSERT_TRUE(p.ok());
	// Offsets count bytes: each é takes two, so the pair spans 1-5.
	EXPECT_EQ(p.pairs("a\xc3\xa9\xc3\xa9", 2), "1-5 1-3");
	// These two characters share their first byte and differ in the second, so a partial
	// comparison would wrongly match.
	EXPECT_EQ(p.pairs("\xc3\xa9\xc3\xa8", 2), "nomatch");
}

TEST(BackrefsPosix, RegcompAndRegexec)
{
	PatternBuffer buffer;
	ASSERT_EQ(regcomp(&buffer, "\\(a*\\)b\\1", 0), REG_SUCCESS);
	RegisterPair pairs[3];
	EXPECT_EQ(regexec(&buffer, "xaabaa", 3, pairs, 0), 0);
	EXPECT_EQ(pairs[0].start, 1);
	EXPECT_EQ(pairs[0].end, 6);
	EXPECT_EQ(pairs[1].start, 1);
	EXPECT_EQ(pairs[1].end, 3);
	EXPECT_EQ(pairs[2].start, -1);
	// With a count of zero the pair array may be null, and the result still tells that "aba"
	// matched.
	EXPECT_EQ(regexec(&buffer, "xaaba", 0, nullptr, 0), 0);
	regfree(&buffer);
}

}
