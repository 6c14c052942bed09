/*
 * format_test.cpp: the printf engine's contract, format and argument
 * values to text: each conversion with its flags, widths, precisions and
 * '*', positional arguments, the 32-bit rules of the unsigned and %c
 * conversions, %d of huge values, infinities and NaN, invalid and
 * unfinished specifications, missing and surplus arguments, digit
 * grouping, multibyte %c and %s, floating conversions beside the
 * platform's printf, formats used again, and the format errors that end
 * the run.
 */
#include "builtin/builtin.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* An argument: a number, a string constant, or input text that may look numeric. */
struct Arg {
	// INPUT text is the kind that may count as a number: for %c, input 65 gives A while the
	// constant 65 gives 6.
	enum Kind { NUM, STR, INPUT } kind;
	double num;
	const char *str;
};

Arg N(double d) { return {Arg::NUM, d, nullptr}; }
Arg S(const char *s) { return {Arg::STR, 0, s}; }
Arg I(const char *s) { return {Arg::INPUT, 0, s}; }

struct Case {
	const char *fmt;
	std::vector<Arg> args;
	std::string expect;
};

Node *formats[1];

class Format : public ::testing::Test {
protected:
	// Saves core_state first, then installs %.6g as the only entry of the format list. CONVFMT
	// points into that node's text, so a test that replaces formats[0] must set CONVFMT again.
	void SetUp() override
	{
		saved = core_state;
		run_modes.do_flags = 0;
		format_hook = format_tree;	/* as start-up connects it */
		formats[0] = make_string("%.6g", 4);
		core_state.fmt_list = formats;
		core_state.CONVFMTidx = 0;
		core_state.CONVFMT = formats[0]->stptr;
	}
	void TearDown() override
	{
		unref(formats[0]);
		core_state.fmt_list = nullptr;
		core_state = saved;
	}
	CoreState saved;
};

Node *make_arg(const Arg &a)
{
	if (a.kind == Arg::NUM)
		return make_number(a.num);
	Node *n = make_string(a.str, std::strlen(a.str));
	if (a.kind == Arg::INPUT)
		n->flags = MALLOC | STRCUR | MAYBE_NUM;
	return n;
}

// nodes[0] is the format itself and the arguments start at nodes[1], so the count given to
// format_tree is one more than args.size(). The text is copied by length to keep NUL bytes.
std::string format(const char *fmt, const std::vector<Arg> &args)
{
	std::vector<Node *> nodes;
	nodes.push_back(make_string(fmt, std::strlen(fmt)));
	for (const Arg &a : args)
		nodes.push_back(make_arg(a));
	Node *r = format_tree(fmt, std::strlen(fmt), nodes.data(), (long) nodes.size());
	std::string text(r->stptr, r->stlen);
	unref(r);
	for (Node *n : nodes)
		unref(n);
	return text;
}

void check_table(const std::vector<Case> &cases)
{
	for (const Case &c : cases)
		EXPECT_EQ(format(c.fmt, c.args), c.expect) << "format " << c.fmt;
}

// Values are truncated toward zero, so -3.9 gives -3 and -0.5 a 0 without sign. A precision turns
// off zero padding: %06.2d of 3 is 03 after four spaces. Precision 0 with value 0 leaves only the
// padding.
TEST_F(Format, SignedIntegers)
{
	check_table({
		{"%5.2f|%-5d|%05d", {N(3.14159), N(42), N(-42)}, " 3.14|42   |-0042"},
		{"%d %i", {N(-3.9), N(3.9)}, "-3 3"},
		{"%d", {N(-0.5)}, "0"},
		{"%+d % d %+ d % +d", {N(5), N(5), N(5), N(-5)}, "+5  5 +5 -5"},
		{"%.3d|%.3d|%6.3d|%-6.3d|", {N(7), N(-7), N(7), N(-7)}, "007|-007|   007|-007  |"},
		{"%06d|%+06d|%-06d|%06.2d", {N(-12), N(12), N(12), N(3)}, "-00012|+00012|12    |    03"},
		{"%.0d|%5.0d|%.0i", {N(0), N(0), N(1)}, "|     |1"},
		{"%d", {N(9007199254740992.0)}, "9007199254740992"},
		{"%i", {N(1e30)}, "1000000000000000019884624838656"},
		{"%d", {N(-1e20)}, "-100000000000000000000"},
		{"%d", {S("12abc")}, "12"},
	});
}

// Negative values down to -2147483648 wrap to 32 bits, so -1 gives 4294967295. Past either end of
// the range the text is that of %g with the same width and precision: 4294967296 gives
// 4.29497e+09, and %08.3x of 1e10 gives 0001e+10.
TEST_F(Format, UnsignedIntegersAre32Bits)
{
	check_table({
		{"%x %X %o %u", {N(255), N(255), N(8), N(42)}, "ff FF 10 42"},
		{"%x %u %o", {N(-1), N(-1), N(-1)}, "ffffffff 4294967295 37777777777"},
		{"%x", {N(-2147483648.0)}, "80000000"},
		{"%x", {N(4294967295.0)}, "ffffffff"},
		{"%x", {N(4294967296.0)}, "4.29497e+09"},
		{"%u", {N(-2147483649.0)}, "-2.14748e+09"},
		{"%x", {N(1e30)}, "1e+30"},
		{"%08.3x|%-8X|", {N(1e10), N(1e10)}, "0001e+10|1e+10   |"},
		{"%x", {N(3.99)}, "3"},
		{"%.0x|%.0o|%#.0x|%#.0o", {N(0), N(0), N(0), N(0)}, "||0|0"},
		{"%#o|%#x|%#X|%#08x|%#8x|%#-8x|", {N(8), N(255), N(255), N(255), N(255), N(255)},
		 "010|0xff|0XFF|0x0000ff|    0xff|0xff    |"},
		{"%#x|%#o", {N(0), N(0)}, "0|0"},
		{"%#.5x|%.5o|%5.3u", {N(255), N(8), N(7)}, "0x000ff|00010|  007"},
		{"%+u % x", {N(5), N(5)}, "5 5"},
	});
}

// Integer conversions of an infinity or NaN give the same words as the floating ones, with the
// width kept. %.0e of 15 lies halfway between 1e+01 and 2e+01 and goes to the even digit, 2.
TEST_F(Format, FloatingConversions)
{
	check_table({
		{"%e|%E|%f|%F|%g|%G", {N(1234.5), N(1234.5), N(1.5), N(1.5), N(1e-5), N(1e20)},
		 "1.234500e+03|1.234500E+03|1.500000|1.500000|1e-05|1E+20"},
		{"%.2e|%10.3f|%-10.1f|%010.2f|%+.1f|% .1f", {N(12345), N(3.14159), N(2.5), N(-2.5), N(1), N(1)},
		 "1.23e+04|     3.142|2.5       |-000002.50|+1.0| 1.0"},
		{"%#.0f|%#g|%.0e", {N(3), N(1), N(15)}, "3.|1.00000|2e+01"},
		{"%f %e %g", {N(INFINITY), N(-INFINITY), N(INFINITY)}, "inf -inf inf"},
		{"%5.1f|%-6e|", {N(INFINITY), N(-INFINITY)}, "  inf|-inf  |"},
		{"%g %G", {N(NAN), N(NAN)}, "nan NAN"},
		{"%d|%i|%5d|%x", {N(INFINITY), N(-INFINITY), N(INFINITY), N(INFINITY)}, "inf|-inf|  inf|inf"},
		{"%d", {N(NAN)}, "nan"},
		{"%f", {S("2.5x")}, "2.500000"},
	});
}

/* Every floating conversion gives the platform printf's text, whichever way it is made. */
TEST_F(Format, FloatingConversionsAgreeWithThePlatform)
{
	static const char *const flag_sets[] = {"", "-", "+", " ", "0", "-+", "+0", " 0", "#", "-#", "#0"};
	static const char letters[] = "eEfFgG";
	uint64_t seed = 88172645463325252ull;
	// A xorshift generator with a fixed seed: each run tries the same formats and values, so a
	// failure can be repeated. The state must not start at 0, which it would never leave.
	auto next = [&seed] {
		seed ^= seed << 13;
		seed ^= seed >> 7;
		seed ^= seed << 17;
		return seed;
	};
	for (int i = 0; i < 20000; i++) {
		double v;
		switch (i % 4) {
		case 0: {
			uint64_t bits = next();
			std::memcpy(&v, &bits, sizeof(v));
			break;
		}
		// The subtraction wraps in uint64_t and the cast makes it negative: remainder 0 becomes
		// -1000000, so v is -1000. The values run from -1000 to 1000 in thousandths.
		case 1: v = (double) (int64_t) (next() % 2000001 - 1000000) / 1000.0; break;
		// Eighths are exact in binary, so short precisions meet true ties, such as 0.125 with two
		// decimals.
		case 2: v = (double) (int64_t) (next() % 20001 - 10000) / 8.0; break;
		default: v = std::ldexp((double) (next() >> 11), (int) (next() % 120) - 80); break;
		}
		const char *flags = flag_sets[next() % (sizeof(flag_sets) / sizeof(flag_sets[0]))];
		char letter = letters[next() % 6];
		int width = (int) (next() % 30), prec = (int) (next() % 25);
		char fmt[32], expect[1024];
		if (next() % 4 == 0)
			std::snprintf(fmt, sizeof(fmt), "%%%s%d%c", flags, width, letter);
		else
			std::snprintf(fmt, sizeof(fmt), "%%%s%d.%d%c", flags, width, prec, letter);
		std::string platform = fmt;	/* F is f here, which shows for inf and nan */
		if (letter == 'F')
			platform.back() = 'f';
		std::snprintf(expect, sizeof(expect), platform.c_str(), v);
		ASSERT_EQ(format(fmt, {N(v)}), expect) << "format " << fmt << " value " << v;
	}
}

/* A format seen again is parsed once; its text is checked each time, so a change at the same address shows. */
TEST_F(Format, AFormatSeenAgainGivesTheSameText)
{
	char fmt[] = "%5.2f|%-3d|%s|%%|%z|%'d|%c";
	const std::vector<Arg> args = {N(3.14159), N(42), S("x"), N(1234), N(65)};
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(format(fmt, args), " 3.14|42 |x|%|%z|1234|A") << "call " << i;
	// Turns %5.2f into %5.3f in the same array: address and length stay, only the text differs, so
	// a parse kept by address alone would still give 3.14.
	fmt[3] = '3';
	EXPECT_EQ(format(fmt, args), "3.142|42 |x|%|%z|1234|A");
	EXPECT_EQ(format(fmt, args), "3.142|42 |x|%|%z|1234|A");
}

// A number or numeric-looking input gives the character with that code, a string its first
// character. Here codes keep their low byte: 321 is 256 + 65 and -191 is -256 + 65, so both give
// A.
TEST_F(Format, CharacterConversion)
{
	check_table({
		{"%c%c%c", {N(65), S("hello"), N(97.9)}, "Aha"},
		{"%c", {S("65")}, "6"},
		{"%c", {I("65")}, "A"},
		{"%c", {I("6x")}, "6"},
		{"%3c|%-3c|%03c|%.0c", {N(66), S("x"), S("y"), S("z")}, "  B|x  |  y|z"},
		{"%c|", {N(256)}, std::string("\0|", 2)},
		{"%c|", {S("")}, std::string("\0|", 2)},
		{"%c", {N(321)}, "A"},
		{"%c", {N(-191)}, "A"},
	});
}

// Numbers with an integer value skip the conversion format: %.6g would make 1e6 into 1e+06, but
// 1000000 is expected.
TEST_F(Format, StringConversion)
{
	check_table({
		{"%s|%5s|%-5s|%.2s|%5.2s|%-5.2s|", {S("abc"), S("abc"), S("abc"), S("abc"), S("abc"), S("abc")},
		 "abc|  abc|abc  |ab|   ab|ab   |"},
		{"%.0s|%.9s|%2s|%05s", {S("abc"), S("abc"), S("abc"), S("ab")}, "|abc|abc|   ab"},
		{"%s %s %s", {N(3.25), N(1e6), N(-7)}, "3.25 1000000 -7"},
		{"%s", {N(0.1)}, "0.1"},
	});
}

// A negative width from an argument means left alignment; a negative precision counts as none
// given, so 1.5 under %.*f with -2 prints six decimals. Fractions are cut: precision 2.9 is 2.
TEST_F(Format, WidthAndPrecisionFromArguments)
{
	check_table({
		{"%*d|", {N(5), N(1)}, "    1|"},
		{"%*d|", {N(-5), N(1)}, "1    |"},
		{"%-*d|", {N(4), N(7)}, "7   |"},
		{"%.*d|%.*d|", {N(-1), N(7), N(3), N(7)}, "7|007|"},
		{"%*.*f|", {N(8), N(2), N(3.14159)}, "    3.14|"},
		{"%.*s|", {N(2.9), S("abcdef")}, "ab|"},
		{"%.*f|", {N(-2), N(1.5)}, "1.500000|"},
		{"%*s|", {S("3"), S("x")}, "  x|"},
	});
}

// The number before $ picks the argument, in any order and more than once; in %2$*1$d argument 1
// is the width 4 and argument 2 the value 7.
TEST_F(Format, PositionalArguments)
{
	check_table({
		{"%2$s %1$s", {S("a"), S("b")}, "b a"},
		{"%1$s%1$s", {S("ab")}, "abab"},
		{"%2$*1$d|", {N(4), N(7)}, "   7|"},
		{"%1$.*2$f|", {N(3.14159), N(2)}, "3.14|"},
		{"%1$-4d|", {N(7)}, "7   |"},
	});
}

// An invalid specification is copied as it stands and takes no argument: after %.2-d, the next
// conversion still prints argument 1. A single l, L or h is skipped, but ll and hh make the
// specification invalid.
TEST_F(Format, LiteralTextAndInvalidSpecifications)
{
	check_table({
		{"100%% sure %5%|%-.2%", {}, "100% sure %|%"},
		{"%z %q", {N(1)}, "%z %q"},
		{"abc%", {}, "abc%"},
		{"abc%5", {N(1)}, "abc%5"},
		{"abc%-", {N(1)}, "abc%-"},
		{"%.5.d|", {N(1)}, "%.5.d|"},
		{"%.2-d|%5 d|", {N(1), N(2)}, "%.2-d|    1|"},
		{"%lld|%hhd", {N(1), N(2)}, "%lld|%hhd"},
		{"%ld|%Lf|%hd", {N(1), N(2), N(3)}, "1|2.000000|3"},
		{"%.-3d|", {N(12)}, "12|"},
		{"%5*d|", {N(3), N(4)}, "  4|"},
		{"no conversion", {N(1), N(2)}, "no conversion"},
		{"%d %d", {N(1), N(2), N(3)}, "1 2"},
		{"%s\n\t%s", {S("a"), S("b")}, "a\n\tb"},
	});
}

TEST_F(Format, NulBytesInTheFormatAreLiteral)
{
	const char fmt[] = "a\0%d";
	Node *args[2] = {make_string(fmt, 4), make_number(5)};
	Node *r = format_tree(fmt, 4, args, 2);
	// The literal is split because \05 would be read as one octal escape.
	EXPECT_EQ(std::string(r->stptr, r->stlen), std::string("a\0" "5", 3));
	unref(r);
	unref(args[0]);
	unref(args[1]);
}

TEST_F(Format, LongOutputGrowsTheBuffer)
{
	std::string big(2000, 'x');
	EXPECT_EQ(format("%s|%s", {S(big.c_str()), S(big.c_str())}), big + "|" + big);
	EXPECT_EQ(format("%1500d|", {N(1)}), std::string(1499, ' ') + "1|");
	EXPECT_EQ(format("%.40d", {N(-3)}), "-" + std::string(39, '0') + "3");
	EXPECT_EQ(format("%.1000f", {N(0.5)}).size(), 1002u);
}

/* A locale that groups by threes with a comma, then by the sizes given;
 * Format's TearDown puts the conventions back with the rest of core_state. */
class Grouped : public Format {
protected:
	void group(const char *sizes)
	{
		core_state.loc.thousands_sep = const_cast<char *>(",");
		core_state.loc.grouping = const_cast<char *>(sizes);
	}
};

// Sizes count from the right and the last one repeats: \3\2 cuts 123456789 into 12,34,56,789. The
// value \177 ends grouping, so \2\177 splits off only 89. Padding zeros get no separators, and %x
// is not grouped.
TEST_F(Grouped, DigitGroupingWithTheApostropheFlag)
{
	group("\3");
	check_table({
		{"%'d|%'d|%'d|%d", {N(1234567), N(-1234), N(999), N(1234567)}, "1,234,567|-1,234|999|1234567"},
		{"%'u|%'x|%'10d|%'010d", {N(1234567), N(1234567), N(12345), N(12345)}, "1,234,567|12d687|    12,345|000012,345"},
	});
	group("\3\2");
	EXPECT_EQ(format("%'d", {N(123456789)}), "12,34,56,789");
	group("\2\177");
	EXPECT_EQ(format("%'d", {N(123456789)}), "1234567,89");
	group("");
	EXPECT_EQ(format("%'d", {N(1234567)}), "1234567");
}

TEST_F(Format, ApostropheWithoutSeparatorIsIgnored)
{
	EXPECT_EQ(format("%'d|%'.2f", {N(1234567), N(1234.5)}), "1234567|1234.50");
}

/* Under a UTF-8 locale %c and %s work by characters. */
class Multibyte : public Format {
protected:
	// Format::SetUp comes first so that the saved core_state still has the earlier character
	// setting. The locale must be set before MB_CUR_MAX is read and init_btowc_cache runs, since
	// both depend on it.
	void SetUp() override
	{
		Format::SetUp();
		ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
		core_state.tesk_mb_cur_max = (int) MB_CUR_MAX;
		init_btowc_cache();
	}
	void TearDown() override
	{
		std::setlocale(LC_ALL, "C");
		core_state.tesk_mb_cur_max = 1;
		init_btowc_cache();
		Format::TearDown();
	}
};

// Width and precision count characters: two characters of two bytes each under %5s get three
// spaces, not one. A byte that forms no character counts as one, so \xff followed by ab already
// fills %3s.
TEST_F(Multibyte, CharactersNotBytes)
{
	check_table({
		{"%c|%c|%c", {N(228), N(0x20ac), S("\xc3\xa4x")}, "\xc3\xa4|\xe2\x82\xac|\xc3\xa4"},
		{"%.2s|%5s|%-4.1s|", {S("\xc3\xa4\xc3\xb6\xc3\xbc"), S("\xc3\xa4\xc3\xb6"), S("\xc3\xa4\xc3\xb6")},
		 "\xc3\xa4\xc3\xb6|   \xc3\xa4\xc3\xb6|\xc3\xa4   |"},
		{"%3c|", {N(228)}, " \xc3\xa4|"},
		{"%c|", {S("\xff" "a")}, "\xff|"},
		{"%3s|", {S("\xff" "ab")}, "\xff" "ab|"},
		{"%s", {S("\xc3\xa4\xff")}, "\xc3\xa4\xff"},
	});
}

// mbc_byte_count gives the bytes taken by the first so many characters: in a 6-byte text with
// characters of 2, 1 and 3 bytes, two take 3 bytes, and asking for nine gives all 6.
TEST_F(Multibyte, Counting)
{
	EXPECT_EQ(mbc_char_count("\xc3\xa4" "b\xe2\x82\xac", 6), 3u);
	/* A byte that starts no character, and a NUL, are one character each. */
	EXPECT_EQ(mbc_char_count("a\xff" "b", 3), 3u);
	EXPECT_EQ(mbc_char_count("\xff" "ab", 3), 3u);
	EXPECT_EQ(mbc_char_count("a\0b", 3), 3u);
	EXPECT_EQ(mbc_char_count("\xc3", 1), 1u);
	EXPECT_EQ(mbc_byte_count("\xc3\xa4" "b\xe2\x82\xac", 6, 2), 3u);
	EXPECT_EQ(mbc_byte_count("\xc3\xa4" "b\xe2\x82\xac", 6, 9), 6u);
	EXPECT_EQ(mbc_byte_count("\xff" "ab", 3, 2), 2u);
	EXPECT_EQ(mbc_byte_count("\xc3\xa4\xc3", 3, 2), 3u);
	EXPECT_EQ(mbc_byte_count("x\xc3\xa9\xff" "y", 5, 3), 4u);
	EXPECT_EQ(mbc_byte_count("\xc3", 1, 5), 1u);
}

// Turning 3.5 into text under the conversion format %s would call for that same text again without
// end; the expected 3.5 shows that the engine has to break the circle.
TEST_F(Format, ConversionFormatAskingForTextOfItself)
{
	Node *usual = formats[0];
	formats[0] = make_string("%s", 2);
	core_state.CONVFMT = formats[0]->stptr;
	EXPECT_EQ(format("%s|%d", {N(3.5), N(2.5)}), "3.5|2");
	unref(formats[0]);
	// TearDown unrefs whatever stands in formats[0], so the first node goes back, and CONVFMT must
	// leave the text of the released one.
	formats[0] = usual;
	core_state.CONVFMT = usual->stptr;
}

using FormatDeath = Format;

// Each case runs in a child process that must exit with status 2. The message is a regular
// expression, hence the escaped $, * and ^; in the first two the caret stands under the % of the
// specification that lacks an argument.
TEST_F(FormatDeath, FormatErrorsEndTheRun)
{
	struct Fatal {
		const char *fmt;
		int nargs;
		uint32_t modes;
		const char *message;
	};
	const Fatal cases[] = {
		{"%d %d", 1, 0, "not enough arguments to satisfy format string\n\t`%d %d'\n\t    \\^ ran out for this one"},
		{"%*d", 0, 0, "not enough arguments to satisfy format string\n\t`%\\*d'\n\t \\^ ran out"},
		{"%1$s %s", 1, 0, "fatal: must use `count\\$' on all formats or none"},
		{"%s %1$s", 1, 0, "fatal: must use `count\\$' on all formats or none"},
		{"%0$s", 1, 0, "fatal: arg count with `\\$' must be > 0"},
		{"%3$s", 2, 0, "fatal: arg count 3 greater than total number of supplied arguments"},
		{"%.$s", 1, 0, "fatal: `\\$' not permitted after period in format"},
		{"%.2$s", 1, 0, "fatal: arg count with `\\$' must be > 0"},
		{"%1$s", 1, DF_TRADITIONAL, "fatal: `\\$' is not permitted in awk formats"},
		{"%*1d", 1, 0, "fatal: no `\\$' supplied for positional field width or precision"},
		{"%*0$d", 1, 0, "fatal: arg count with `\\$' must be > 0"},
		{"%*5$d", 1, 0, "not enough arguments to satisfy format string"},
		{"%ld", 1, DF_POSIX, "fatal: `l' is not permitted in POSIX awk formats"},
		{"%hd", 1, DF_POSIX, "fatal: `h' is not permitted in POSIX awk formats"},
	};
	for (const Fatal &f : cases) {
		std::vector<Arg> args((size_t) f.nargs, N(1));
		run_modes.do_flags = f.modes;
		EXPECT_EXIT(format(f.fmt, args), ::testing::ExitedWithCode(2), f.message) << f.fmt;
		run_modes.do_flags = 0;
	}
}

}
