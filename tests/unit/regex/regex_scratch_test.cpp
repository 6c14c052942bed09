/*
 * regex_scratch_test.cpp: searches that reuse one pattern's work arrays:
 * answers that do not depend on what was searched before, arrays kept
 * (not reallocated) once warm, the skipping of impossible starts, the
 * yes-or-no search that stops at the first accepting position, and
 * ASCII-only brackets that keep a UTF-8 pattern byte-wise.
 */
#include "tests/unit/regex/regex_support.h"

#include "regex/regex_internal.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

/* ------------------------------------------------ reuse across subjects */

struct ReuseCase {
	const char *locale;
	RegexSyntax syntax;
	const char *pattern;
};

const ReuseCase reuse_cases[] = {
	{"C", RE_SYNTAX_AWK, "fo+ba[rz]"},
	{"C", RE_SYNTAX_AWK, "(ab|cd)([0-9]+)$"},
	{"C", RE_SYNTAX_AWK | RE_ICASE, "(x+)(Y*)"},
	{"C", RE_SYNTAX_AWK, "^a|b$"},
	{"C.UTF-8", RE_SYNTAX_AWK, "(.)(\xc3\xa9+)"},
	{"C.UTF-8", RE_SYNTAX_AWK, "([a-z]+)([0-9]*)"},
	{"C.UTF-8", RE_SYNTAX_AWK | RE_ICASE, "(\xc3\xa9|x)(.)"},
	{"C.UTF-8", RE_SYNTAX_AWK | RE_ICASE, "(i+)(.)"},
};

/* Long and short subjects in turn, so that later searches meet arrays grown by earlier ones. */
const char *const reuse_subjects[] = {
	"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz fooobaz ab12",
	"ab7",
	"",
	"x\xc3\xa9\xc3\xa9\xc3\xa9 XXyy foobar cd99",
	"\xc4\xb1\xc4\xb1I!",
	"b",
	"a",
	"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq x",
};

class Reuse : public ::testing::TestWithParam<ReuseCase> {};

// Compares one long-lived pattern with a pattern compiled anew for each subject. A difference
// means that something left by an earlier search leaked into a later one.
TEST_P(Reuse, AnswersDoNotDependOnEarlierSearches)
{
	const ReuseCase &c = GetParam();
	// The locale is set before any pattern is compiled, and being declared first it is restored
	// only after the patterns are destroyed.
	LocaleScope locale(c.locale);
	if (!locale.ok())
		GTEST_SKIP() << "no " << c.locale << " locale";
	Pattern warm(c.pattern, c.syntax);
	ASSERT_TRUE(warm.ok()) << warm.error();
	// In the second round even the first subject meets arrays already used by all the others.
	for (int round = 0; round < 2; round++)
		for (const char *subject : reuse_subjects) {
			Pattern fresh(c.pattern, c.syntax);
			EXPECT_EQ(warm.pairs(subject, 3), fresh.pairs(subject, 3))
				<< c.pattern << " on " << subject;
			// The search without registers is checked as well, since it needs only the start and
			// not the pairs. INT32_MIN makes the helper search to the end of the subject.
			EXPECT_EQ(warm.search(subject, 0, INT32_MIN, false),
				  fresh.search(subject, 0, INT32_MIN, false))
				<< c.pattern << " on " << subject;
		}
}

INSTANTIATE_TEST_SUITE_P(Subjects, Reuse, ::testing::ValuesIn(reuse_cases));

/* ------------------------------------------------- no allocation when warm */

/* The arrays a pattern's searches keep; the log and the sifted log trade places, so they are a pair. */
struct ScratchView {
	// Address and capacity are both kept, so a moved array and a resized one each make two views
	// unequal.
	std::vector<std::pair<void *, int32_t>> arrays;
	void *table_work;
	bool operator==(const ScratchView &) const = default;
};

// Takes a snapshot of addresses and capacities without owning any array. It is valid for
// comparison only while the pattern lives.
ScratchView view(Pattern &p)
{
	const SearchScratch &s = p.buffer().engine->scratch;
	std::pair<void *, int32_t> logs[] = {{s.state_log, s.state_log_capacity},
					     {s.sifted, s.sifted_capacity}};
	// The two logs are put in a fixed order, lower address first. Without this a mere exchange of
	// the two between searches would look like a new allocation.
	if (logs[1] < logs[0])
		std::swap(logs[0], logs[1]);
	return {{logs[0], logs[1], {s.wide, s.wide_capacity}, {s.buffer, s.buffer_capacity}},
		s.table_work};
}

struct WarmCase {
	const char *locale;
	RegexSyntax syntax;
	const char *pattern;
	const char *subject;
	bool wide;		/* the subject is converted to wide characters */
	bool owned;		/* the subject is copied into a buffer of its own */
};

// The rows cover the four combinations of wide and owned. Here RE_ICASE goes with a subject buffer
// of its own, and the UTF-8 rows go with wide characters.
const WarmCase warm_cases[] = {
	{"C", RE_SYNTAX_AWK, "(a|b)+c", "xxabababcxx", false, false},
	{"C", RE_SYNTAX_AWK | RE_ICASE, "(a|b)+c", "xxABabaBCxx", false, true},
	{"C.UTF-8", RE_SYNTAX_AWK, "([^a])\xc3\xa9", "xx\xe2\x82\xac\xc3\xa9xx", true, false},
	{"C.UTF-8", RE_SYNTAX_AWK | RE_ICASE, "(\xc3\xa9)+", "xx\xc3\x89\xc3\xa9xx", true, true},
};

class Warm : public ::testing::TestWithParam<WarmCase> {};

TEST_P(Warm, SearchesKeepTheirArrays)
{
	const WarmCase &c = GetParam();
	LocaleScope locale(c.locale);
	if (!locale.ok())
		GTEST_SKIP() << "no " << c.locale << " locale";
	Pattern p(c.pattern, c.syntax);
	ASSERT_TRUE(p.ok()) << p.error();
	std::string subject = c.subject;
	// This first search warms the arrays, and its answer is the reference for all later searches
	// of the same subject.
	std::string expected = p.pairs(subject, 2);
	ASSERT_NE(expected, "nomatch");
	// A reference into the engine, so the checks below read the fields as the search left them.
	const SearchScratch &kept = p.buffer().engine->scratch;
	EXPECT_NE(kept.state_log, nullptr);
	EXPECT_NE(kept.table_work, nullptr);
	// An array the pattern does not need must stay null, so the check runs in both directions.
	EXPECT_EQ(kept.wide != nullptr, c.wide);
	EXPECT_EQ(kept.buffer != nullptr, c.owned);
	ScratchView after_first = view(p);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(p.pairs(subject, 2), expected);
		EXPECT_GE(p.search(subject, 0, INT32_MIN, false), 0);
		// Dropping the two leading x bytes gives a shorter subject that still matches. It must
		// neither shrink nor replace the arrays.
		EXPECT_GE(p.search(subject.substr(2), 0, INT32_MIN, false), 0);
	}
	EXPECT_TRUE(view(p) == after_first) << c.pattern;
	// 4000 more bytes in front force growth where an array depends on the subject length. Going
	// back to the short subject must then keep the grown arrays.
	std::string longer(4000, 'z');
	longer += subject;
	EXPECT_NE(p.pairs(longer, 2), "nomatch");
	ScratchView grown = view(p);
	EXPECT_EQ(p.pairs(subject, 2), expected);
	EXPECT_TRUE(view(p) == grown) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Patterns, Warm, ::testing::ValuesIn(warm_cases));

/* ------------------------------------------------ skipping impossible starts */

struct SkipCase {
	const char *pattern;
	const char *subject;
	int32_t start;
	// Counts steps after the first start, so start + range is itself tried: start 0 with range 3
	// tries 0, 1, 2 and 3.
	int32_t range;
	int32_t expected;
};

const SkipCase skip_cases[] = {
	{"z", "aaaz", 0, 3, 3},		/* the last start is the last byte */
	{"z", "abcz", 0, 2, -1},	/* a z past the last start is not found */
	{"z", "zabc", 1, 3, -1},
	{"z", "zzz", 1, 2, 1},
	{"zq", "aaaz", 0, 4, -1},
	{"zq", "azqzq", 2, 3, 3},
	{"ab|cd", "xxxxcd", 0, 6, 4},
	{"ab|cd", "xxxxc", 0, 5, -1},
	{"[0-9]x", "a1b2x", 0, 5, 3},
	{"x$", "aax", 0, 3, 2},
};

class Skip : public ::testing::TestWithParam<SkipCase> {};

// Both forms of the search must skip to the same start. For "zq" in "azqzq" from 2, the z at 1
// lies before the first start, so the answer is 3.
TEST_P(Skip, OnlyPossibleStartsAreTried)
{
	const SkipCase &c = GetParam();
	Pattern p(c.pattern);
	ASSERT_TRUE(p.ok()) << p.error();
	EXPECT_EQ(p.search(c.subject, c.start, c.range, false), c.expected) << c.pattern;
	EXPECT_EQ(p.search(c.subject, c.start, c.range, true), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Starts, Skip, ::testing::ValuesIn(skip_cases));

/* ------------------------------------------------------ yes-or-no searches */

struct YesNoCase {
	const char *pattern;
	const char *subject;
	int flags;
	bool matches;
};

// Stopping early must not ignore what follows. In "zzcd12ab" the digits of cd12 are not at the end
// and the last ab has no digit, so $ fails; with a 3 added, ab3 reaches the end and matches.
const YesNoCase yes_no_cases[] = {
	{"a|ab", "ab", 0, true},
	{"b+$", "abbb", 0, true},
	{"b+$", "abbba", 0, false},
	{"^a", "a", 0, true},
	{"^a", "a", EXEC_NOT_BOL, false},
	{"a$", "a", EXEC_NOT_EOL, false},
	{"x*", "", 0, true},
	{"(ab|cd)[0-9]+$", "zzcd12ab", 0, false},
	{"(ab|cd)[0-9]+$", "zzcd12ab3", 0, true},
};

class YesNo : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(YesNo, NoPairsGiveTheSameAnswer)
{
	const YesNoCase &c = GetParam();
	Pattern p(c.pattern);
	ASSERT_TRUE(p.ok()) << p.error();
	// regexec is called directly here, so the fastmap is filled by hand before it.
	re_compile_fastmap(&p.buffer());
	// With EXEC_START_END this pair carries the bounds of the subject into the call. The pair
	// count stays 0, so only yes or no is asked for.
	RegisterPair range = {0, int32_t(std::strlen(c.subject))};
	EXPECT_EQ(regexec(&p.buffer(), c.subject, 0, &range, c.flags | EXEC_START_END) == 0, c.matches)
		<< c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Flags, YesNo, ::testing::ValuesIn(yes_no_cases));

/* ------------------------------------------------- ASCII brackets in UTF-8 */

struct AsciiBracketCase {
	const char *pattern;
	bool byte_wise;		/* searched byte by byte after compilation */
	const char *subject;
	const char *expected;	/* pairs 0 and 1 */
};

// Single ASCII characters and ASCII ranges leave the pattern byte-wise. A multibyte member, a
// range that ends in one, a non-matching list or a named class does not. In the range up to C3 A9
// (U+00E9), z is a member too, so the match starts at 0.
const AsciiBracketCase ascii_bracket_cases[] = {
	{"([a-z]+)", true, "\xc3\xa9" "abc\xc3\xa9", "2-5 2-5"},
	{"([0-9]+)x", true, "\xe2\x82\xac" "12x", "3-6 3-5"},
	{"[a-c]", true, "\xc3\xa9\xc3\xa9", "nomatch"},
	{"([a-c\xc3\xa9]+)", false, "z\xc3\xa9" "a", "1-4 1-4"},
	{"([a-\xc3\xa9]+)", false, "z\xc3\xa9", "0-3 0-3"},
	{"([^a-z]+)", false, "ab\xc3\xa9\x01z", "2-5 2-5"},
	{"([[:digit:]]+)", false, "a12", "1-3 1-3"},
};

class AsciiBracket : public ::testing::TestWithParam<AsciiBracketCase> {
protected:
	void SetUp() override
	{
		if (!locale_.ok())
			GTEST_SKIP() << "no C.UTF-8 locale";
	}
	// Constructed before SetUp and the test body, so the pattern is compiled under this locale.
	// The destructor goes back to C even when the test is skipped.
	LocaleScope locale_{"C.UTF-8"};
};

TEST_P(AsciiBracket, MatchesCharactersAndStaysByteWise)
{
	const AsciiBracketCase &c = GetParam();
	Pattern p(c.pattern);
	ASSERT_TRUE(p.ok()) << p.error();
	// A limit of one byte per character, although the locale is UTF-8, shows that the pattern is
	// searched by bytes. Offsets count bytes in either mode: "abc" after one two-byte character is
	// 2-5.
	EXPECT_EQ(p.buffer().engine->max_char_bytes == 1, c.byte_wise) << c.pattern;
	EXPECT_EQ(p.pairs(c.subject, 2), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(CUtf8, AsciiBracket, ::testing::ValuesIn(ascii_bracket_cases));

}
