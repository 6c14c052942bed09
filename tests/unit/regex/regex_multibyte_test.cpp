/*
 * regex_multibyte_test.cpp: matching by characters in the C.UTF-8 locale:
 * multibyte characters in brackets, '.', ranges and classes, invalid and
 * truncated bytes, case folding of multibyte text, word contexts.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

namespace {

class Utf8 : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!locale_.ok())
			GTEST_SKIP() << "no C.UTF-8 locale";
	}
	LocaleScope locale_{"C.UTF-8"};
};

struct Utf8Case {
	RegexSyntax syntax;
	const char *pattern;
	const char *subject;
	const char *expected;	/* "start-end" of pairs 0 and 1, or "nomatch" */
};

/* é is C3 A9, € is E2 82 AC, 😀 is F0 9F 98 80 */
const Utf8Case utf8_cases[] = {
	{RE_SYNTAX_AWK, "\xc3\xa9+", "x\xc3\xa9\xc3\xa9y", "1-5 -"},
	{RE_SYNTAX_AWK, "(.)", "\xe2\x82\xac", "0-3 0-3"},
	{RE_SYNTAX_AWK, "a(.)b", "a\xf0\x9f\x98\x80" "b", "0-6 1-5"},
	{RE_SYNTAX_AWK, "(...)", "a\xc3\xa9\xe2\x82\xac!", "0-6 0-6"},
	{RE_SYNTAX_AWK, "([\xc3\xa9\xe2\x82\xac]+)", "ab\xe2\x82\xac\xc3\xa9z", "2-7 2-7"},
	{RE_SYNTAX_AWK, "([^a]+)", "a\xc3\xa9" "b", "1-4 1-4"},
	{RE_SYNTAX_AWK, "([\xc3\xa0-\xc3\xbf]+)", "z\xc3\xa9\xc3\xbf\xc4\x80", "1-5 1-5"},
	{RE_SYNTAX_AWK, "([[:alpha:]]+)", "1\xc3\xa9t\xc3\xa9!", "1-6 1-6"},
	{RE_SYNTAX_AWK, "(\\w+)", "--\xc3\xa9t\xc3\xa9--", "2-7 2-7"},
	{RE_SYNTAX_AWK, "(\\W)", "\xc3\xa9\xe2\x82\xac", "2-5 2-5"},
	{RE_SYNTAX_AWK, "\\<(t)", "\xc3\xa9t t", "4-5 4-5"},
	{RE_SYNTAX_AWK, "^(.)$", "\xc3\xa9", "0-2 0-2"},
	{RE_SYNTAX_AWK, "^(.)$", "\xc3\xa9\xc3\xa9", "nomatch"},
	/* a byte that is no character is taken by a non-matching list, never by '.' */
	{RE_SYNTAX_AWK, "([^a])", "a\xff" "b", "1-2 1-2"},
	{RE_SYNTAX_AWK, "a(.)b", "a\xff" "b", "nomatch"},
	{RE_SYNTAX_AWK, "a(.)b", "a\xc3" "b", "nomatch"},
	{RE_SYNTAX_AWK, "(.)", "\xff\xc3" "a", "2-3 2-3"},
	{RE_SYNTAX_AWK, "a(.)", "a\xc3\xa9", "0-3 1-3"},
	{RE_SYNTAX_AWK, "(\xc3\xa9|x)", "\xc3\xa9", "0-2 0-2"},
	{RE_SYNTAX_AWK, "([\xc3\xa9])", "\xe9", "nomatch"},
	{RE_SYNTAX_AWK, "([[:alpha:]])", "\xe9", "nomatch"},
	{RE_SYNTAX_AWK, "(.)$", "ab\xc3", "nomatch"},
	{RE_SYNTAX_AWK, "(.)$", "ab\xc3\xa9", "2-4 2-4"},
	/* a stray byte is no word character, in the pattern as in the subject */
	{RE_SYNTAX_AWK, "\\b()\xc1", "\xc1", "nomatch"},
	{RE_SYNTAX_AWK, "\\B()\xc1", "\xc1", "0-1 0-0"},
	{RE_SYNTAX_AWK, "a\\b()\xc1", "a\xc1", "0-2 1-1"},
	{RE_SYNTAX_AWK, "\\<()\xc1", "\xc1", "nomatch"},
	/* the byte-wise form of '.' after the UTF-8 optimisation */
	{RE_SYNTAX_AWK, "\xc3\xa9.", "\xc3\xa9\xe2\x82\xac", "0-5 -"},
	{RE_SYNTAX_AWK, "x.y", "x\xc0\x80y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xc3y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xed\xa0\x80y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xf4\x90\x80\x80y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xf8\x88\x80\x80\x80y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xf4\x8f\xbf\xbfy", "0-6 -"},
	{RE_SYNTAX_AWK, "x.y", "x\xe2\x82y", "nomatch"},
	{RE_SYNTAX_AWK, "x.y", "x\xc3\xa9y", "0-4 -"},
};

class Utf8Matching : public ::testing::TestWithParam<Utf8Case> {
protected:
	void SetUp() override
	{
		if (!locale_.ok())
			GTEST_SKIP() << "no C.UTF-8 locale";
	}
	LocaleScope locale_{"C.UTF-8"};
};

TEST_P(Utf8Matching, CharactersNotBytes)
{
	const Utf8Case &c = GetParam();
	Pattern p(c.pattern, c.syntax);
	ASSERT_TRUE(p.ok()) << p.error();
	EXPECT_EQ(p.pairs(c.subject, 2), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(CUtf8, Utf8Matching, ::testing::ValuesIn(utf8_cases));

TEST_F(Utf8, NoMatchStartsInsideACharacter)
{
	Pattern dot(".");
	EXPECT_EQ(dot.search("\xc3\xa9" "a", 1), 2);
	Pattern any("[^x]");
	EXPECT_EQ(any.search("\xc3\xa9" "a", 1), 2);
}

TEST_F(Utf8, FastmapAgreesWithMatchingOnInvalidBytes)
{
	/* every non-a byte is found in turn, as a global substitution would */
	Pattern p("[^a]");
	const std::string subject = "a\xff" "b";
	int32_t start = 0;
	std::string found;
	while (start <= int32_t(subject.size())) {
		int32_t at = p.search(subject, start);
		if (at < 0)
			break;
		found += std::to_string(at) + ";";
		start = p.registers().end[0] > at ? p.registers().end[0] : at + 1;
	}
	EXPECT_EQ(found, "1;2;");
	Pattern dot(".");
	EXPECT_EQ(dot.search("\xff"), -1);
	EXPECT_EQ(dot.search("\xff" "a"), 1);
}

TEST_F(Utf8, CaseFoldingByCharacters)
{
	Pattern p("\xc3\xa9t\xc3\xa9", RE_SYNTAX_AWK | RE_ICASE);
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.pairs("x\xc3\x89T\xc3\x89", 1), "1-6");
	Pattern bracket("[\xc3\xa9]+", RE_SYNTAX_AWK | RE_ICASE);
	EXPECT_EQ(bracket.pairs("\xc3\x89\xc3\xa9", 1), "0-4");
	Pattern word("\\w", RE_SYNTAX_AWK | RE_ICASE);
	EXPECT_EQ(word.pairs("-W", 1), "1-2");
}

TEST_F(Utf8, FoldingThatChangesTheLengthReportsRawOffsets)
{
	/* ı (C4 B1) upper-cases to I, one byte shorter; ſ (C5 BF) to S */
	Pattern p("(b)", RE_SYNTAX_AWK | RE_ICASE);
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.pairs("\xc4\xb1\xc5\xbf" "b", 2), "4-5 4-5");
	Pattern q("s(.)", RE_SYNTAX_AWK | RE_ICASE);
	EXPECT_EQ(q.pairs("x\xc5\xbf" "b", 2), "1-4 3-4");
}

TEST_F(Utf8, BracketWithTheFirstByteOfAMultibyteCharacterSet)
{
	Pattern p("[\xc3\xa9-\xc3\xab]");
	ASSERT_TRUE(p.ok());
	EXPECT_EQ(p.search("\xc3\xa8\xc3\xaa"), 2);
	PatternBuffer &b = p.buffer();
	re_compile_fastmap(&b);
	EXPECT_TRUE(b.fastmap[0xc3]);
	EXPECT_FALSE(b.fastmap['a']);
}

}
