/*
 * diagnostics_test.cpp: what malformed programs report on standard
 * error, with the caret line and the line-tagged messages, and that the
 * parse then fails. Each program is compiled as at the start of a run.
 */
#include "tests/unit/parser/helpers.h"

// Compiles faulty or questionable programs and compares the parse status and the complete standard
// error text with a table. Each row holds the program, its run modes and both expected results;
// the test passes the first two to compile and checks the Compiled it returns. Messages come in
// two forms: some repeat the source line and put a caret under the place concerned, others give
// only the message, usually with the line number. Rows with status 0 are accepted programs, whose
// text holds warnings or nothing.
struct DiagCase {
	const char *program;
	// Modes for this row alone. DF_TRADITIONAL turns extensions such as @ind() into errors, and
	// the lint modes add warnings. Some warnings need no mode, such as the one for a regexp
	// constant passed to a user function.
	uint32_t flags;
	// 1 when an error was reported, 0 when there were only warnings or no output.
	int status;
	// Messages in the order they are given, which need not follow the source: the duplicate
	// default is reported before the duplicate case value, though it stands later. One program can
	// give several, since parsing goes on after many errors; the parameter list of f gives three.
	const char *diagnostics;
};

// The caret line repeats the prefix and pads up to the token at fault. In "BEGIN { x = 1 +* 2 }"
// that is the * at offset 15, because the + before it could still start an operand. When input
// ends too early the caret stands just past the text: "BEGIN {" is 7 characters long and the caret
// is at offset 7. An unterminated string gives two messages at its opening quote, its own and then
// a syntax error.
static const DiagCase diag_cases[] = {
	/* the source line is data, never a format */
	{"BEGIN { x = \"%s%n%d\" +* 2 }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = \"%s%n%d\" +* 2 }\n"
	 "tesk: cmd. line:1:                       ^ syntax error\n"},
	{"BEGIN { x = 1 +* 2 }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = 1 +* 2 }\n"
	 "tesk: cmd. line:1:                ^ syntax error\n"},
	/* a tab before the token stays a tab on the caret line */
	{"\tBEGIN\tx", 0, 1,
	 "tesk: cmd. line:1: \tBEGIN\tx\n"
	 "tesk: cmd. line:1: \t     \t^ syntax error\n"},
	{"BEGIN {", 0, 1,
	 "tesk: cmd. line:1: BEGIN {\n"
	 "tesk: cmd. line:1:        ^ unexpected newline or end of string\n"},
	{"BEGIN { x = \"abc", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = \"abc\n"
	 "tesk: cmd. line:1:             ^ unterminated string\n"
	 "tesk: cmd. line:1: BEGIN { x = \"abc\n"
	 "tesk: cmd. line:1:             ^ syntax error\n"},
	{"BEGIN { x = \"ab\ncd\" }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = \"ab\n"
	 "tesk: cmd. line:1:             ^ unterminated string\n"
	 "tesk: cmd. line:1: BEGIN { x = \"ab\n"
	 "tesk: cmd. line:1:             ^ syntax error\n"},
	{"BEGIN { x = /abc", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = /abc\n"
	 "tesk: cmd. line:1:              ^ unterminated regexp\n"
	 "tesk: cmd. line:1: BEGIN { x = /abc\n"
	 "tesk: cmd. line:1:                 ^ unexpected newline or end of string\n"},
	{"BEGIN { x = 1 } \\ y", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = 1 } \\ y\n"
	 "tesk: cmd. line:1:                 ^ backslash not last character on line\n"},
	/* the caret stays at the last token read before the end */
	{"BEGIN { x = 1 # }\n", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = 1 # }\n"
	 "tesk: cmd. line:1:               ^ syntax error\n"},
	{"BEGIN { x = 1 ` }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { x = 1 ` }\n"
	 "tesk: cmd. line:1:               ^ invalid char '`' in expression\n"
	 "tesk: cmd. line:1: BEGIN { x = 1 ` }\n"
	 "tesk: cmd. line:1:               ^ syntax error\n"},
	{"a == b == c", 0, 1,
	 "tesk: cmd. line:1: a == b == c\n"
	 "tesk: cmd. line:1:        ^ syntax error\n"},
	{"BEGIN", 0, 1, "tesk: cmd. line:1: BEGIN blocks must have an action part\n"},
	{"BEGIN { break }", 0, 1, "tesk: cmd. line:1: error: `break' is not allowed outside a loop or switch\n"},
	{"BEGIN { continue }", 0, 1, "tesk: cmd. line:1: error: `continue' is not allowed outside a loop\n"},
	/* a do-while lowers the counters of both its keywords */
	{"BEGIN { do x++; while (x < 3); break }", 0, 1,
	 "tesk: cmd. line:1: error: `break' is not allowed outside a loop or switch\n"},
	{"BEGIN { switch (x) { case 1: continue } }", 0, 1,
	 "tesk: cmd. line:1: error: `continue' is not allowed outside a loop\n"},
	{"END { next }", 0, 1, "tesk: cmd. line:1: error: `next' used in END action\n"},
	{"BEGIN { nextfile }", 0, 1, "tesk: cmd. line:1: error: `nextfile' used in BEGIN action\n"},
	{"BEGINFILE { nextfile; getline; getline x; getline < \"f\" }", 0, 1,
	 "tesk: cmd. line:1: error: `getline' invalid inside `BEGINFILE' rule\n"
	 "tesk: cmd. line:1: error: `getline var' invalid inside `BEGINFILE' rule\n"},
	{"BEGIN { return }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { return }\n"
	 "tesk: cmd. line:1:         ^ `return' used outside function context\n"},
	{"function length() { }", 0, 1,
	 "tesk: cmd. line:1: function length() { }\n"
	 "tesk: cmd. line:1:          ^ `length' is a built-in function, it cannot be redefined\n"},
	{"function f(f, NR, a, b, a) { }", 0, 1,
	 "tesk: cmd. line:1: error: function `f': can't use function name as parameter name\n"
	 "tesk: cmd. line:1: error: function `f': can't use special variable `NR' as a function parameter\n"
	 "tesk: cmd. line:1: error: function `f': parameter #5, `a', duplicates parameter #3\n"},
	{"function gdup(a) { }\nfunction gdup(b) { }", 0, 1,
	 "tesk: cmd. line:2: error: function name `gdup' previously defined\n"},
	{"function h(a) { }\nBEGIN { h (1) }", 0, 1,
	 "tesk: cmd. line:2: error: function `h' called with space between name and `(',\n"
	 "or used as a variable or an array\n"},
	{"BEGIN { substr(s) }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { substr(s) }\n"
	 "tesk: cmd. line:1:                 ^ 1 is invalid as number of arguments for substr\n"},
	{"BEGIN { print \"a\" |& \"cmd\" |& getline }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { print \"a\" |& \"cmd\" |& getline }\n"
	 "tesk: cmd. line:1:                                       ^ multistage two-way pipelines don't work\n"},
	{"BEGIN { switch (x) { case 1: case 1: default: default: } }", 0, 1,
	 "tesk: cmd. line:1: error: duplicate `default' detected in switch body\n"
	 "tesk: cmd. line:1: error: duplicate case values in switch body: 1\n"},
	{"BEGIN { a[] = 1 }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { a[] = 1 }\n"
	 "tesk: cmd. line:1:           ^ syntax error\n"
	 "tesk: cmd. line:1: error: invalid subscript expression\n"},
	{"BEGIN { $1++ = 2 }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { $1++ = 2 }\n"
	 "tesk: cmd. line:1:                  ^ invalid target of assignment\n"},
	{"BEGIN { ++$1++ }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { ++$1++ }\n"
	 "tesk: cmd. line:1:             ^ invalid target of assignment\n"},
	{"BEGIN { sub(/a/, \"b\", f()) }", 0, 1,
	 "tesk: cmd. line:1: BEGIN { sub(/a/, \"b\", f()) }\n"
	 "tesk: cmd. line:1:                          ^ sub third parameter is not a changeable object\n"},
	{"BEGIN { x = 1 }", DF_TRADITIONAL, 0, ""},
	{"BEGIN { @ind() }", DF_TRADITIONAL, 1,
	 "tesk: cmd. line:1: BEGIN { @ind() }\n"
	 "tesk: cmd. line:1:              ^ indirect function calls are a tesk extension\n"},
	{"BEGIN { match(s, /a/, m) }", DF_TRADITIONAL, 1,
	 "tesk: cmd. line:1: BEGIN { match(s, /a/, m) }\n"
	 "tesk: cmd. line:1:                        ^ match: third argument is a tesk extension\n"},
	{"BEGIN { delete(a) }", DF_TRADITIONAL, 1,
	 "tesk: cmd. line:1: error: `delete(array)' is a non-portable tawk extension\n"},
	{"@include \"x\"", DF_TRADITIONAL, 1,
	 "tesk: cmd. line:1: @include \"x\"\n"
	 "tesk: cmd. line:1:  ^ syntax error\n"},
	/* lint */
	{"BEGIN { 1 + 2; print; x = length; y = 011 }", DF_LINT_ALL, 0,
	 "tesk: cmd. line:1: warning: statement may have no effect\n"
	 "tesk: cmd. line:1: warning: plain `print' in BEGIN or END rule should probably be `print \"\"'\n"
	 "tesk: cmd. line:1: warning: call of `length' without parentheses is not portable\n"
	 "tesk: cmd. line:1: warning: numeric constant `011' treated as octal\n"},
	{"BEGIN { x = 0x1f }", DF_LINT_ALL, 0,
	 "tesk: cmd. line:1: warning: numeric constant `0x1f' treated as hexadecimal\n"},
	{"function fdef(a) { }\nBEGIN { gcall() }", DF_LINT_ALL, 0,
	 "tesk: warning: function `fdef' defined but never called directly\n"
	 "tesk: warning: function `gcall' called but never defined\n"},
	{"BEGIN { fre(/x/) } function fre(a) { }", 0, 0,
	 "tesk: cmd. line:1: warning: regexp constant for parameter #1 yields boolean value\n"},
	{"BEGIN { if (/x/ ~ y) z }", 0, 0,
	 "tesk: cmd. line:1: warning: regular expression on left of `~' or `!~' operator\n"},
	{"BEGIN { x = // }", DF_LINT_ALL, 0,
	 "tesk: cmd. line:1: warning: regexp constant `//' looks like a C++ comment, but is not\n"
	 "tesk: cmd. line:1: warning: regular expression on right of assignment\n"},
	{"BEGINFILE { } BEGINFILE { }", DF_LINT_ALL, 0,
	 "tesk: cmd. line:1: warning: `BEGINFILE' is a tesk extension\n"},
	/* once-per-run warnings: each given once, BEGIN and END counted apart */
	{"BEGIN { x **= 2; x **= 3; y = x ** 2 ** 3; goto = 1; GOTO = 2 }", DF_LINT_ALL, 0,
	 "tesk: cmd. line:1: warning: POSIX does not allow operator `**='\n"
	 "tesk: cmd. line:1: warning: POSIX does not allow operator `**'\n"
	 "tesk: cmd. line:1: warning: `goto' considered harmful!\n\n"},
	{"BEGIN { } END { } BEGIN { } END { } BEGIN { }", DF_LINT_OLD, 0,
	 "tesk: cmd. line:1: warning: old awk does not support multiple `BEGIN' or `END' rules\n"
	 "tesk: cmd. line:1: warning: old awk does not support multiple `BEGIN' or `END' rules\n"},
};

// Some warnings are given once per run, so a row's result would depend on the rows before it if
// compile did not start each program afresh.
TEST(Diagnostics, Messages)
{
	for (const auto &c : diag_cases) {
		Compiled r = compile(c.program, c.flags);
		// Checked apart from the text, since warnings and errors both go to standard error and the
		// text alone does not show whether the parse failed.
		EXPECT_EQ(r.status, c.status) << c.program;
		// The whole text must match, so an extra message, a caret one column off or a tab turned
		// into spaces fails the row.
		EXPECT_EQ(r.diagnostics, c.diagnostics) << c.program;
	}
}
