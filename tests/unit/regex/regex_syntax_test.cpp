/*
 * regex_syntax_test.cpp: what each syntax word and syntax bit changes in
 * the pattern language, and the compile errors with their texts.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

namespace {

struct SyntaxCase {
	RegexSyntax syntax;
	const char *pattern;
	const char *subject;
	const char *expected;	/* the matched text, "nomatch", or "error: <text>" */
};

// Folds compile error, failed search and match into one string, so a single comparison checks a
// row. After a compile error the subject is never searched, which is why the error rows leave it
// empty.
std::string outcome(const SyntaxCase &c)
{
	Pattern p(c.pattern, c.syntax);
	if (!p.ok())
		return "error: " + p.error();
	return p.match(c.subject);
}

// Rows use these words as they are or change single bits. TRAD takes a{2} as text, while TRAD |
// RE_SYNTAX_INTERVALS_ON finds "aa" in "aaa".
constexpr RegexSyntax AWK = RE_SYNTAX_AWK;
constexpr RegexSyntax TRAD = RE_SYNTAX_TRADITIONAL_AWK;
constexpr RegexSyntax POSIX = RE_SYNTAX_POSIX_AWK;
constexpr RegexSyntax ERE = RE_SYNTAX_POSIX_EXTENDED;
constexpr RegexSyntax BRE = RE_SYNTAX_POSIX_BASIC;

// Backslashes are doubled for C, so "a\\{2\\}" reaches the compiler as a\{2\}, while "\n" is a
// real newline. The largest count is 32767: ERE rejects 32768, and AWK takes it as text. AWK still
// rejects {2,1} and {1,2,3}, so not every bad interval becomes text. Where an operator is off, its
// letter stands for itself: \w+ under POSIX finds "ww" in "--ab-ww-".
const SyntaxCase syntax_cases[] = {
	/* intervals: on in the default and POSIX words, off in traditional mode */
	{AWK, "a{2}", "aaa", "aa"},
	{POSIX, "a{2}", "aaa", "aa"},
	{TRAD, "a{2}", "a{2}", "a{2}"},
	{TRAD | RE_SYNTAX_INTERVALS_ON, "a{2}", "aaa", "aa"},
	{BRE, "a\\{2\\}", "aaa", "aa"},
	{BRE, "a{2}", "a{2}", "a{2}"},
	/* an invalid interval is text under RE_INVALID_INTERVAL_ORD */
	{AWK, "a{1", "a{1", "a{1"},
	{AWK, "a{,", "a{,", "a{,"},
	{AWK, "a{x}", "a{x}", "a{x}"},
	{AWK, "a{32768}", "a{32768}", "a{32768}"},
	{AWK, "a{2,1}", "", "error: Invalid content of \\{\\}"},
	{AWK, "a{1,2,3}", "", "error: Invalid content of \\{\\}"},
	{ERE, "a{1", "", "error: Unmatched \\{"},
	{ERE, "a{x}", "", "error: Invalid content of \\{\\}"},
	{ERE, "a{32768}", "", "error: Invalid content of \\{\\}"},
	{ERE, "a{32767}", "aa", "nomatch"},
	{ERE, "a{}", "", "error: Invalid content of \\{\\}"},
	/* the word and class operators: on by default, letters elsewhere */
	{AWK, "\\w+", "--ab--", "ab"},
	{POSIX, "\\w+", "--ab-ww-", "ww"},
	{TRAD, "\\<a", "x<a", "<a"},
	{TRAD, "\\ya", "xya", "ya"},
	{AWK, "\\y", "y", "y"},
	{AWK, "a\\bb", "ab", "nomatch"},
	{AWK, "a\\b b", "a b", "a b"},
	/* backslash inside brackets escapes in the AWK words, not in ERE */
	{AWK, "[\\]]+", "a]]b", "]]"},
	{AWK, "[a\\-z]+", "b-az", "-az"},
	{ERE, "[\\n]+", "a\\nb", "\\n"},
	/* dot and non-matching lists against newline and NUL */
	{AWK, "a.b", "a\nb", "a\nb"},
	{POSIX, "a.b", "a\nb", "a\nb"},
	{RE_SYNTAX_AWK & ~RE_DOT_NEWLINE, "a.b", "a\nb", "nomatch"},
	{RE_SYNTAX_AWK | RE_HAT_LISTS_NOT_NEWLINE, "a[^x]b", "a\nb", "nomatch"},
	{AWK, "a[^x]b", "a\nb", "a\nb"},
	/* anchors in the middle: always anchors in the AWK words */
	{AWK, "a^b", "a^b", "nomatch"},
	{BRE, "a^b", "a^b", "a^b"},
	{BRE, "a$b", "a$b", "a$b"},
	{BRE, "\\(a$\\)", "a", "a"},
	{BRE, "^*a", "*a", "*a"},
	{RE_SYNTAX_POSIX_BASIC | RE_NEWLINE_ALT, "a\n^b", "b", "b"},
	/* repetition operators with nothing before them */
	{AWK, "*a", "*a", "*a"},
	{ERE, "*a", "", "error: Invalid preceding regular expression"},
	{RE_CONTEXT_INDEP_OPS | RE_NO_BK_PARENS | RE_NO_BK_VBAR, "*a", "xa", "a"},
	{RE_CONTEXT_INDEP_OPS | RE_CONTEXT_INVALID_OPS, "*a", "", "error: Invalid preceding regular expression"},
	{AWK, "(+a)", "+a", "+a"},
	{BRE, "a**", "", "error: Invalid preceding regular expression"},
	{ERE, "a**", "aa", "aa"},
	{BRE, "\\{1\\}a", "", "error: Invalid preceding regular expression"},
	{BRE, "a*\\{2\\}", "", "error: Invalid preceding regular expression"},
	/* groups, alternation and their backslash forms */
	{BRE, "\\(a\\|b\\)c", "bc", "bc"},
	{BRE, "(a)", "(a)", "(a)"},
	{BRE, "a+", "a+", "a+"},
	{BRE, "a\\+", "aa", "aa"},
	{BRE, "ab\\?c", "ac", "ac"},
	{RE_SYNTAX_AWK | RE_LIMITED_OPS, "a|b", "a|b", "a|b"},
	{RE_SYNTAX_AWK | RE_LIMITED_OPS, "a+", "a+", "a+"},
	{AWK, "a||b", "b", "b"},
	{AWK, "(|a)x", "ax", "ax"},
	{RE_SYNTAX_AWK | RE_NEWLINE_ALT, "a\nb", "b", "b"},
	{AWK, "a)", "a)", "a)"},
	{ERE & ~RE_UNMATCHED_RIGHT_PAREN_ORD, "a)", "", "error: Unmatched ) or \\)"},
	{AWK, "(a", "", "error: Unmatched ( or \\("},
	{AWK, "a\\", "", "error: Trailing backslash"},
	/* back-references exist only where the syntax has them */
	{BRE, "\\(a\\)\\1", "aa", "aa"},
	{TRAD, "(a)\\1", "a1", "a1"},
	{BRE, "\\(a\\1\\)", "", "error: Invalid back reference"},
	{BRE, "a\\2", "", "error: Invalid back reference"},
};

class Syntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, PatternMeansWhatTheSyntaxSays)
{
	const SyntaxCase &c = GetParam();
	// std::hex affects only the syntax word printed on failure, after the 0x.
	EXPECT_EQ(outcome(c), c.expected) << "pattern " << c.pattern << " syntax 0x" << std::hex << c.syntax;
}

INSTANTIATE_TEST_SUITE_P(Words, Syntax, ::testing::ValuesIn(syntax_cases));

struct ErrorCase {
	RegexSyntax syntax;
	const char *pattern;
	int code;
};

// Similar patterns can fail with different codes. "[" and "[^" end before any member and give
// REG_BADPAT, while "[a" has a member and gives REG_EBRACK. An unknown short class name gives
// REG_ECTYPE, but the name of 33 letters is not read as a class name at all and ends as
// REG_EBRACK. In "[a-c-e]" the end of one range cannot begin another.
const ErrorCase error_cases[] = {
	{AWK, "[", REG_BADPAT},
	{AWK, "[^", REG_BADPAT},
	{AWK, "[[.ab.]]", REG_ECOLLATE},
	{AWK, "[[=ab=]]", REG_ECOLLATE},
	{AWK, "[[.ab.]-z]", REG_ECOLLATE},
	{AWK, "[[:foo:]]", REG_ECTYPE},
	{AWK, "x\\", REG_EESCAPE},
	{BRE, "\\(a\\)\\2", REG_ESUBREG},
	{AWK, "[a", REG_EBRACK},
	{AWK, "[[:alpha:]", REG_EBRACK},
	{AWK, "[[:alpha:", REG_EBRACK},
	{AWK, "[[:abcdefghijklmnopqrstuvwxyzabcdefg:]]", REG_EBRACK},
	{AWK, "((a)", REG_EPAREN},
	{ERE, "a{1,", REG_EBRACE},
	{ERE, "a{1a}", REG_BADBR},
	{AWK, "[[:alpha:]-z]", REG_ERANGE},
	{AWK, "[z-a]", REG_ERANGE},
	{AWK, "[a-c-e]", REG_ERANGE},
	{AWK, "[[=a=]-z]", REG_ERANGE},
	{ERE, "(*a)", REG_BADRPT},
	{ERE & ~RE_UNMATCHED_RIGHT_PAREN_ORD, ")", REG_UNMATCHED_RPAREN},
};

class ErrorCodes : public ::testing::TestWithParam<ErrorCase> {};

// Pattern keeps only the message, so the expected code is turned into text by regerror and the
// texts are compared. This tells codes apart because their texts differ.
TEST_P(ErrorCodes, CompileReportsTheTextOfTheCode)
{
	const ErrorCase &c = GetParam();
	Pattern p(c.pattern, c.syntax);
	char text[64];
	regerror(c.code, nullptr, text, sizeof text);
	EXPECT_EQ(p.error(), text) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ErrorCodes, ::testing::ValuesIn(error_cases));

TEST(ErrorTexts, EveryCodeHasItsText)
{
	// The index is the error code, so the order must follow the numbering. The loop runs up to and
	// including REG_UNMATCHED_RPAREN, and a code without an entry here would read past the array.
	const char *texts[] = {"Success", "No match", "Invalid regular expression",
			       "Invalid collation character", "Invalid character class name",
			       "Trailing backslash", "Invalid back reference", "Unmatched [ or [^",
			       "Unmatched ( or \\(", "Unmatched \\{", "Invalid content of \\{\\}",
			       "Invalid range end", "Memory exhausted",
			       "Invalid preceding regular expression",
			       "Premature end of regular expression", "Regular expression too big",
			       "Unmatched ) or \\)"};
	for (int code = 0; code <= REG_UNMATCHED_RPAREN; code++) {
		char text[64];
		size_t size = regerror(code, nullptr, text, sizeof text);
		EXPECT_STREQ(text, texts[code]);
		// The returned size counts the terminating NUL: "Success" gives 8.
		EXPECT_EQ(size, std::strlen(texts[code]) + 1);
	}
	// Room for four characters and the NUL. The text is cut to "Memo", but the result is still the
	// full size, 16 characters plus one.
	char small[5];
	EXPECT_EQ(regerror(REG_ESPACE, nullptr, small, sizeof small), 17u);
	EXPECT_STREQ(small, "Memo");
	// With no buffer and size 0 the call only reports how much room the text needs.
	EXPECT_EQ(regerror(REG_ESPACE, nullptr, nullptr, 0), 17u);
}

struct BracketCase {
	RegexSyntax syntax;
	const char *pattern;
	const char *subject;
	const char *expected;
};

// A ] right after [ or [^ is a member, and so is a - at the end of the list. Without
// RE_NO_EMPTY_RANGES, z-a is a range with no members: "x[z-a]*y" matches "xy" by zero repetitions,
// while "[z-a]" alone matches nothing. Without RE_CHAR_CLASSES, "[[:a]" is a plain list of [, :
// and a. Under RE_ICASE the upper and lower classes each take both cases.
const BracketCase bracket_cases[] = {
	{AWK, "[]a]+", "x]a]y", "]a]"},
	{AWK, "[a-]+", "x-a-y", "-a-"},
	{AWK, "[^]a]+", "]a;;a", ";;"},
	{RE_SYNTAX_AWK & ~RE_NO_EMPTY_RANGES, "x[z-a]*y", "xy", "xy"},
	{RE_SYNTAX_AWK & ~RE_NO_EMPTY_RANGES, "[z-a]", "az", "nomatch"},
	{AWK, "[a-z]+", "AbcD", "bc"},
	{AWK, "[[:digit:]]+", "ab123c", "123"},
	{AWK, "[[:alpha:][:digit:]]+", "-a1b2-", "a1b2"},
	{AWK, "[[:space:]]+", "a \t\nb", " \t\n"},
	{AWK, "[[:blank:]]+", "a \t\nb", " \t"},
	{AWK, "[[:upper:]]+", "abCDe", "CD"},
	{AWK, "[[:lower:]]+", "ABcdE", "cd"},
	{AWK, "[[:punct:]]+", "ab!?c", "!?"},
	{AWK, "[[:xdigit:]]+", "xyzBEEFg", "BEEF"},
	{AWK, "[[:cntrl:]]+", "a\x01\x02" "b", "\x01\x02"},
	{AWK, "[[:print:]]+", "\x01" "a b\x02", "a b"},
	{AWK, "[[:graph:]]+", " ab c", "ab"},
	{AWK, "[[:alnum:]]+", "--x9--", "x9"},
	{AWK, "[[.a.]]+", "baab", "aa"},
	{AWK, "[[=a=]b]+", "cabac", "aba"},
	{AWK, "[[.-.]]", "a-b", "-"},
	{RE_SYNTAX_AWK & ~RE_CHAR_CLASSES, "[[:a]+", "x:[a", ":[a"},
	{AWK | RE_ICASE, "[[:upper:]]+", "aBc", "aBc"},
	{AWK | RE_ICASE, "[[:lower:]]+", "aBc", "aBc"},
};

class Brackets : public ::testing::TestWithParam<BracketCase> {};

TEST_P(Brackets, MembersOfTheList)
{
	const BracketCase &c = GetParam();
	Pattern p(c.pattern, c.syntax);
	// Every row must compile. Stopping here keeps a compile error from being reported as a wrong
	// match.
	ASSERT_TRUE(p.ok()) << c.pattern << ": " << p.error();
	EXPECT_EQ(p.match(c.subject), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Lists, Brackets, ::testing::ValuesIn(bracket_cases));

// Tries each byte value but NUL as a subject of its own and counts the members of the range. An
// order that mixes the cases would let capital letters in and raise the count above 26.
TEST(Brackets, RangesCompareCodeValuesInTheCLocale)
{
	Pattern p("[a-z]");
	ASSERT_TRUE(p.ok());
	int members = 0;
	for (int byte = 1; byte < 256; byte++) {
		std::string s(1, char(byte));
		// The subject is one byte long, so a match can only start at 0.
		if (p.search(s) == 0)
			members++;
	}
	EXPECT_EQ(members, 26);
}

}
