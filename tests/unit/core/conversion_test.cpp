/*
 * conversion_test.cpp: text to number (acceptance rules, flags, the
 * non-decimal and IEEE special texts, texts that are not NUL-terminated,
 * short decimals exactly as strtod reads them),
 * number to text (integer path, "%.0f" path, CONVFMT and OFMT with their
 * caching by index), the non-decimal base test, number comparison and
 * backslash escapes.
 */
#include "core/awk.h"
#include "builtin/builtin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

/* Formats 0 and 1 stand in for the list the CONVFMT and OFMT hooks keep. */
Node *formats[2];

// Gives each test the same start: no modes, "%.6g" at index 0 as CONVFMT and "%.2f" at index 1 for
// tests that switch. TearDown clears the modes, so a test may change them freely.
class Conversion : public ::testing::Test {
protected:
	void SetUp() override
	{
		run_modes.do_flags = 0;
		init_btowc_cache();
		format_hook = format_tree;	/* as start-up connects it */
		formats[0] = make_string("%.6g", 4);
		formats[1] = make_string("%.2f", 4);
		core_state.fmt_list = formats;
		set_convfmt(0);
	}
	void TearDown() override
	{
		run_modes.do_flags = 0;
		unref(formats[0]);
		unref(formats[1]);
		core_state.fmt_list = nullptr;
	}
	static void set_convfmt(int idx)
	{
		// The index and the text must change together: the index is compared with a value's stfmt
		// to decide whether its text is still current, and the text is what a new conversion uses.
		core_state.CONVFMTidx = idx;
		core_state.CONVFMT = formats[idx]->stptr;
	}
};

/* An input text (field, getline variable) that counts as a number when it looks like one. */
Node *input_text(const char *text)
{
	Node *n = make_string(text, std::strlen(text));
	// Assigned rather than added, so no other flag from make_string can affect how the text is
	// judged.
	n->flags = MALLOC | STRCUR | MAYBE_NUM;
	return n;
}

// A flag named in neither set nor clear is left unchecked, so a case pins just the flags it is
// about.
struct ToNumber {
	const char *text;
	uint32_t modes;
	double value;
	uint32_t set;	/* flags expected set */
	uint32_t clear;	/* flags expected clear */
};

// There are three outcomes. An accepted text gets NUMCUR and NUMBER. A text with a numeric start
// and a bad tail, such as "12abc", gives 12 with no number flags. A text refused at sight gives 0
// and keeps MAYBE_NUM. With non-decimal data "017" is 1 * 8 + 7 = 15, but "018" is 18 because 8 is
// no octal digit. NUMINT needs a bare "7", not " 7". 9007199254740993 is 2^53 + 1, which a double
// rounds to 2^53.
const ToNumber to_number_cases[] = {
	{" 12 ", 0, 12, NUMCUR | NUMBER, MAYBE_NUM | NUMINT},
	{"12abc", 0, 12, 0, NUMCUR | NUMBER | MAYBE_NUM},
	{"abc", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{"", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{"   ", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{"0x1A", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{"0x1A", DF_NON_DECIMAL_DATA, 26, NUMCUR | NUMBER, MAYBE_NUM},
	{"-0x10", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{" +0x1A", 0, 0, MAYBE_NUM, NUMCUR | NUMBER},
	{"017", DF_NON_DECIMAL_DATA, 15, NUMCUR | NUMBER, 0},
	{"018", DF_NON_DECIMAL_DATA, 18, NUMCUR | NUMBER, 0},
	{"017", 0, 17, NUMCUR | NUMBER, 0},
	{"0x", DF_NON_DECIMAL_DATA, 0, NUMCUR | NUMBER, 0},
	{"0x1A", DF_POSIX, 26, NUMCUR | NUMBER, 0},
	{"7", 0, 7, NUMCUR | NUMBER | NUMINT, MAYBE_NUM},
	{" 7", 0, 7, NUMCUR | NUMBER, NUMINT},
	{"x", 0, 0, MAYBE_NUM, NUMCUR},
	{" .", 0, 0, 0, NUMCUR | NUMBER | MAYBE_NUM},
	{"-3.5e2 ", 0, -350, NUMCUR | NUMBER, 0},
	{"1e400", 0, HUGE_VAL, 0, NUMCUR | NUMBER},
	{"+inf", 0, HUGE_VAL, NUMCUR | NUMBER, MAYBE_NUM},
	{"-INF", 0, -HUGE_VAL, NUMCUR | NUMBER, 0},
	{"inf", 0, 0, MAYBE_NUM, NUMCUR},
	{"inf", DF_POSIX, HUGE_VAL, NUMCUR | NUMBER, 0},
	{"+infinity", 0, HUGE_VAL, NUMCUR | NUMBER, 0},
	/* digit texts, converted without strtod while they have at most 15 digits */
	{"-12\t", 0, -12, NUMCUR | NUMBER, MAYBE_NUM | NUMINT},
	{"+42", 0, 42, NUMCUR | NUMBER, NUMINT},
	{"00012", 0, 12, NUMCUR | NUMBER, 0},
	{"999999999999999", 0, 999999999999999.0, NUMCUR | NUMBER, 0},
	{"9007199254740993", 0, 9007199254740992.0, NUMCUR | NUMBER, 0},
	{"12 3", 0, 12, 0, NUMCUR | NUMBER | MAYBE_NUM},
	{"- 1", 0, 0, 0, NUMCUR | NUMBER | MAYBE_NUM},
	{"+-1", 0, 0, 0, NUMCUR | NUMBER | MAYBE_NUM},
};

TEST_F(Conversion, TextToNumber)
{
	for (const ToNumber &c : to_number_cases) {
		SCOPED_TRACE(std::string("text \"") + c.text + "\" modes " + std::to_string(c.modes));
		// The modes are read during the conversion, so they are set before force_number runs.
		run_modes.do_flags = c.modes;
		Node *n = input_text(c.text);
		force_number(n);
		EXPECT_EQ(n->numval, c.value);
		// Comparing with the whole mask demands that all the listed flags are set; a plain test
		// for non-zero would pass with one of them.
		EXPECT_EQ(n->flags & c.set, c.set);
		EXPECT_EQ(n->flags & c.clear, 0u);
		unref(n);
	}
}

/* Short decimal texts (read without strtod) give strtod's number bit for bit. */
TEST_F(Conversion, ShortDecimalsReadExactly)
{
	// Edge shapes that random texts may miss: signed zero, a point at either end, fifteen nines,
	// surrounding blanks and a long run of leading zeros.
	static const char *const fixed[] = {"-0", "+0.", ".5", "5.", "999999999999999", "0.000000000000001",
					    "123456789.012345", "-2.675", " 0.1 ", "1.1\t", "00000000000000001"};
	// The seed is fixed, so a failing text turns up again on the next run.
	uint64_t seed = 0x9E3779B97F4A7C15ull;
	for (int i = 0; i < 200000 + (int) (sizeof(fixed) / sizeof(fixed[0])); i++) {
		char text[40];
		if (i < (int) (sizeof(fixed) / sizeof(fixed[0]))) {
			std::strcpy(text, fixed[i]);
		} else {
			seed = seed * 6364136223846793005ull + 1442695040888963407ull;
			// Takes 1 to 15 digits, with point from 0 to digits + 1. The two highest values are
			// not reached by the digit loop and give a text without a point: with 3 digits, 0 to 2
			// place one and 3 or 4 do not.
			int digits = 1 + (int) ((seed >> 33) % 15), point = (int) ((seed >> 20) % (digits + 2));
			char *p = text;
			if ((seed >> 10) % 3 == 0)
				*p++ = (seed >> 12) % 2 ? '-' : '+';
			for (int d = 0; d < digits; d++) {
				if (d == point)
					*p++ = '.';
				seed = seed * 6364136223846793005ull + 1442695040888963407ull;
				*p++ = (char) ('0' + (seed >> 40) % 10);
			}
			*p = '\0';
		}
		SCOPED_TRACE(text);
		Node *n = input_text(text);
		force_number(n);
		double expect = std::strtod(text, nullptr);
		// Compares the bytes because == holds -0 and 0 equal, which would hide a lost sign in
		// "-0".
		EXPECT_EQ(std::memcmp(&n->numval, &expect, sizeof(expect)), 0) << n->numval << " " << expect;
		// The flags must be right too, since the value could match although the text had been
		// refused.
		EXPECT_EQ(n->flags & (NUMCUR | NUMBER), uint32_t(NUMCUR | NUMBER));
		unref(n);
	}
}

TEST_F(Conversion, MinusZeroKeepsItsSign)
{
	Node *n = input_text("-0 ");
	EXPECT_EQ(force_number(n)->numval, 0.0);
	// The comparison with 0.0 above also accepts -0, so the sign bit is what shows that the minus
	// was kept.
	EXPECT_TRUE(std::signbit(n->numval));
	EXPECT_NE(n->flags & NUMBER, 0u);
	unref(n);
}

TEST_F(Conversion, NanTextsKeepTheirSign)
{
	Node *plus = input_text("+nan");
	Node *minus = input_text("-NaN");
	// A NaN equals nothing, itself included, so these values are tested with isnan and signbit.
	EXPECT_TRUE(std::isnan(force_number(plus)->numval));
	EXPECT_TRUE(std::isnan(force_number(minus)->numval));
	EXPECT_FALSE(std::signbit(plus->numval));
	EXPECT_TRUE(std::signbit(minus->numval));
	EXPECT_NE(minus->flags & NUMBER, 0u);
	unref(plus);
	unref(minus);
}

TEST_F(Conversion, EmptyTextConvertsAgainEachTime)
{
	Node *n = input_text("");
	force_number(n);
	EXPECT_EQ(n->flags & NUMCUR, 0u);
	// Plants a wrong value. As an empty text does not get NUMCUR, the next call converts again and
	// puts 0 back; a cached result would leave the 5.
	n->numval = 5;
	force_number(n);
	EXPECT_EQ(n->numval, 0);
	unref(n);
}

/* A field lies inside the record: the byte after its text belongs to the next field. */
struct FieldText {
	// length is shorter than the record, and the bytes after it are chosen so that reading on
	// would change the answer.
	const char *record;
	size_t length;
	uint32_t modes;
	double value;
	bool numeric;
};

// "0x5" cut to one byte is 0, where reading on would meet a hex number. "1e5" cut to two is "1e":
// the value is 1, but the left-over e makes it no number. "010" is octal 8 under non-decimal data,
// although ".5" follows it.
const FieldText field_cases[] = {
	{"0x5", 1, 0, 0, true},
	{"123", 2, 0, 12, true},
	{"7 x", 1, 0, 7, true},
	{"1e5", 2, 0, 1, false},
	{"010.5", 3, DF_NON_DECIMAL_DATA, 8, true},
	{"0x1fg", 4, DF_NON_DECIMAL_DATA, 31, true},
};

TEST_F(Conversion, FieldTextEndsAtItsLength)
{
	for (const FieldText &c : field_cases) {
		SCOPED_TRACE(c.record);
		run_modes.do_flags = c.modes;
		// A writable copy, because a conversion may end the field for a moment by changing the
		// byte after it. The last check shows that the record comes out as it went in.
		char record[16];
		std::strcpy(record, c.record);
		// Built by hand so that stptr points into the record. MALLOC is not set, as the text is
		// not the node's own, and the node alone is given back with freenode.
		Node *field = getnode();
		field->type = Node_val;
		field->flags = STRCUR | MAYBE_NUM | FIELD;
		field->stptr = record;
		field->stlen = c.length;
		field->stfmt = -1;
		field->wstptr = nullptr;
		field->wstlen = 0;
		force_number(field);
		EXPECT_EQ(field->numval, c.value);
		EXPECT_EQ((field->flags & NUMCUR) != 0, c.numeric);
		EXPECT_STREQ(record, c.record);
		freenode(field);
	}
}

struct ToText {
	double value;
	const char *text;
	bool uses_format;	/* stfmt is the format index rather than -1 */
};

// Integral values print all their digits whatever CONVFMT says, so 1e15 is not shortened, while
// 123456789.5 goes through "%.6g" and becomes 1.23457e+08. The cases near 2147483647 sit at the
// edges of a 32-bit integer.
const ToText to_text_cases[] = {
	{0, "0", false},
	{9, "9", false},
	{-7, "-7", false},
	{10, "10", false},
	{2147483646, "2147483646", false},
	{2147483647, "2147483647", false},
	{-2147483647, "-2147483647", false},
	{-2147483648.0, "-2147483648", false},
	{1e15, "1000000000000000", false},
	{0.1, "0.1", true},
	{-2.5, "-2.5", true},
	{123456789.5, "1.23457e+08", true},
	{HUGE_VAL, "inf", false},
	{-HUGE_VAL, "-inf", false},
};

TEST_F(Conversion, NumberToText)
{
	for (const ToText &c : to_text_cases) {
		SCOPED_TRACE(c.text);
		Node *n = make_number(c.value);
		force_string(n);
		EXPECT_EQ(std::string(n->stptr, n->stlen), c.text);
		EXPECT_EQ(n->stptr[n->stlen], '\0');
		// -1 marks a text that does not depend on a format and so stays good when CONVFMT changes.
		EXPECT_EQ(n->stfmt, c.uses_format ? core_state.CONVFMTidx : -1);
		EXPECT_NE(n->flags & STRCUR, 0u);
		unref(n);
	}
}

TEST_F(Conversion, LargeIntegralValuePrintsAllDigits)
{
	Node *n = force_string(make_number(1e300));
	// 1e300 has 301 digits. Just the first is checked, because the nearest double is not exactly a
	// power of ten and the later digits are not all zeros.
	EXPECT_EQ(n->stlen, 301u);
	EXPECT_EQ(n->stptr[0], '1');
	EXPECT_EQ(n->stfmt, -1);
	unref(n);
}

TEST_F(Conversion, NanGoesThroughTheFormat)
{
	Node *n = format_val(core_state.OFMT = formats[1]->stptr, 1, make_number(std::nan("")));
	EXPECT_EQ(n->stfmt, 1);
	// Searches for the letters instead of comparing the whole text, as a NaN may be printed with a
	// sign.
	EXPECT_NE(std::string(n->stptr, n->stlen).find("nan"), std::string::npos);
	unref(n);
}

TEST_F(Conversion, TextIsRemadeWhenConvfmtChanges)
{
	Node *frac = force_string(make_number(0.1));
	Node *whole = force_string(make_number(3));
	// The address is kept to show later that the text was not made again; equal text alone would
	// not prove it.
	const char *whole_text = whole->stptr;
	set_convfmt(1);
	// 0.1 was formatted under index 0, so index 1 makes it anew as "0.10". The text of 3 carries
	// -1 and is left alone.
	force_string(frac);
	force_string(whole);
	EXPECT_STREQ(frac->stptr, "0.10");
	EXPECT_EQ(frac->stfmt, 1);
	EXPECT_EQ(whole->stptr, whole_text);
	set_convfmt(1);
	const char *frac_text = frac->stptr;
	// With the index unchanged a further call must hand back the same buffer.
	EXPECT_EQ(force_string(frac)->stptr, frac_text);
	unref(frac);
	unref(whole);
}

TEST_F(Conversion, OfmtTextIsNotReusedAsConvfmtText)
{
	Node *n = make_number(0.1);
	// Leaves a text marked with index 1 while CONVFMT is index 0. The mismatch makes force_string
	// format again, so print output cannot leak into a string conversion.
	format_val(formats[1]->stptr, 1, n);
	EXPECT_STREQ(n->stptr, "0.10");
	EXPECT_STREQ(force_string(n)->stptr, "0.1");
	EXPECT_EQ(n->stfmt, 0);
	unref(n);
}

TEST_F(Conversion, IntegerIndexBecomesString)
{
	Node *n = make_number(42);
	// Marks the number as an integer array subscript. Subscripts are strings to the program, so
	// making the text also turns the value from NUMBER into STRING.
	n->flags |= INTIND;
	force_string(n);
	EXPECT_STREQ(n->stptr, "42");
	EXPECT_EQ(n->flags & (INTIND | NUMBER), 0u);
	EXPECT_NE(n->flags & STRING, 0u);
	unref(n);
}

TEST_F(Conversion, FormattingDropsTheWideForm)
{
	Node *n = force_string(make_number(1.5));
	force_wstring(n);
	ASSERT_NE(n->flags & WSTRCUR, 0u);
	// The text goes from "1.5" to "1.50", so a wide form kept from before would no longer match it
	// and has to be released.
	set_convfmt(1);
	force_string(n);
	EXPECT_EQ(n->flags & WSTRCUR, 0u);
	EXPECT_EQ(n->wstptr, nullptr);
	unref(n);
}

TEST(NumBase, Table)
{
	// A leading 0 means octal unless the digit right after it is 8 or 9, or a point or exponent
	// follows: "08" and "017e1" are decimal, yet "018" still answers 8 because its 8 comes later.
	const struct {
		const char *text;
		int base;
	} cases[] = {
		{"0x1f", 16}, {"0X1F", 16}, {"017", 8}, {"018", 8}, {"08", 10}, {"0.5", 10},
		{"017e1", 10}, {"017E1", 10}, {"12", 10}, {"0", 10}, {"", 10},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(get_numbase(c.text, false), c.base);
	}
}

TEST(IeeeMagic, RecognisesSignedTextsOnly)
{
	// A sign and three letters in either case are required. The refused texts fail by one thing
	// each: no sign, a wrong first character, a wrong last letter.
	EXPECT_TRUE(is_ieee_magic_val("+inf"));
	EXPECT_TRUE(is_ieee_magic_val("-iNf"));
	EXPECT_TRUE(is_ieee_magic_val("+NAN"));
	EXPECT_FALSE(is_ieee_magic_val("inf "));
	EXPECT_FALSE(is_ieee_magic_val("*inf"));
	EXPECT_FALSE(is_ieee_magic_val("+ink"));
}

TEST(CompareNumbers, NanIsGreatestAndEqualToItself)
{
	// C++ finds a NaN neither less than, equal to nor greater than a number, which gives sorting
	// no usable order. cmp_numbers therefore ranks it above infinity and equal to itself.
	const double nan = std::nan("");
	const struct {
		double a, b;
		int result;
	} cases[] = {
		{nan, nan, 0}, {nan, 1, 1}, {1, nan, -1}, {nan, HUGE_VAL, 1},
		{1, 1, 0}, {1, 2, -1}, {2, 1, 1}, {-0.0, 0.0, 0},
	};
	for (const auto &c : cases) {
		Node *a = make_number(c.a);
		Node *b = make_number(c.b);
		EXPECT_EQ(cmp_numbers(a, b), c.result) << c.a << " vs " << c.b;
		unref(a);
		unref(b);
	}
}

// Negative values are signals, not characters: -1 when the text ends after the backslash, -2 when
// a newline follows it.
struct Escape {
	const char *after_backslash;
	int value;
	const char *rest;	/* where the cursor is left */
};

// Octal takes at most three digits, so "1019" is 101 octal, 'A', with the 9 left over, and "08"
// stops before the 8. 777 octal comes back whole as 511, not cut to a byte.
const Escape escape_cases[] = {
	{"101", 'A', ""},
	{"1019", 'A', "9"},
	{"7", 7, ""},
	{"08", 0, "8"},
	{"777", 0777, ""},
	{"x41", 'A', ""},
	{"x4g", 4, "g"},
	{"n", '\n', ""},
	{"t", '\t', ""},
	{"a", '\a', ""},
	{"b", '\b', ""},
	{"f", '\f', ""},
	{"r", '\r', ""},
	{"v", '\v', ""},
	{"\"", '"', ""},
	{"\\", '\\', ""},
	{"/", '/', ""},
	{"", -1, ""},
	{"\nz", -2, "z"},
};

TEST(ParseEscape, Table)
{
	run_modes.do_flags = 0;
	for (const Escape &c : escape_cases) {
		SCOPED_TRACE(c.after_backslash);
		const char *cursor = c.after_backslash;
		// Keeps warnings out of the test output; their wording is checked in the tests below.
		testing::internal::CaptureStderr();
		EXPECT_EQ(parse_escape(&cursor), c.value);
		testing::internal::GetCapturedStderr();
		EXPECT_STREQ(cursor, c.rest);
	}
}

TEST(ParseEscape, UnknownEscapeWarnsOncePerCharacter)
{
	run_modes.do_flags = 0;
	const char *first = "q";
	const char *second = "q";
	testing::internal::CaptureStderr();
	EXPECT_EQ(parse_escape(&first), 'q');
	// parse_escape remembers across calls which characters it has warned of, so the second q is
	// silent. No other test may use this escape first, or the one expected warning would be
	// missing.
	EXPECT_EQ(parse_escape(&second), 'q');
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "tesk: warning: escape sequence `\\q' treated as plain `q'\n");
}

TEST(ParseEscape, LongHexEscapeKeepsItsLowByte)
{
	const char *cursor = "x123456789abcdef41z";
	int c = parse_escape(&cursor);
	// The digits overflow an int, so just the low byte is pinned. The result must still not be
	// negative, or it would be taken for one of the signals.
	EXPECT_GE(c, 0);
	EXPECT_EQ(c & 0xff, 0x41);
	EXPECT_STREQ(cursor, "z");
}

TEST(ParseEscape, HexEscapeWithoutDigits)
{
	const char *cursor = "xyz";
	testing::internal::CaptureStderr();
	// y is no hex digit, so the x stands for itself and the cursor stops right after it.
	EXPECT_EQ(parse_escape(&cursor), 'x');
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "tesk: warning: no hex digits in `\\x' escape sequence\n");
	EXPECT_STREQ(cursor, "yz");
}

TEST(ParseEscape, PosixModeTakesBackslashXLiterally)
{
	run_modes.do_flags = DF_POSIX;
	const char *cursor = "x41";
	EXPECT_EQ(parse_escape(&cursor), 'x');
	EXPECT_STREQ(cursor, "41");
	// These tests have no fixture to reset the modes, so each one that sets them puts 0 back
	// itself.
	run_modes.do_flags = 0;
}

TEST(ParseEscape, LintWarnsOfLongHexEscape)
{
	run_modes.do_flags = DF_LINT_ALL;
	const char *cursor = "x4142";
	testing::internal::CaptureStderr();
	EXPECT_EQ(parse_escape(&cursor) & 0xff, 0x42);
	std::string err = testing::internal::GetCapturedStderr();
	// The modes are restored before the last check, and the message is searched for within the
	// output because lint may print more around it.
	run_modes.do_flags = 0;
	EXPECT_NE(err.find("hex escape \\x4142 of 4 characters probably not interpreted the way you expect"),
		  std::string::npos);
}

} // namespace
