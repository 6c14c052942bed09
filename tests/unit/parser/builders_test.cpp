/*
 * builders_test.cpp: the instruction sequence every construct becomes,
 * shown as the listing of a BEGIN rule's code: fused stores, constant
 * operands, hook steps of special variables, and/or chains, control
 * flow with its jump targets, switch, getline, print, delete, calls and
 * the built-in call rewrites.
 */
#include "tests/unit/parser/helpers.h"

// Checks the exact instructions the parser emits for small statements. Each table pairs a
// statement body with its expected listing; check_cases has begin_code compile the body inside a
// BEGIN rule and compares the two texts whole. There is one table and one test per family of
// constructs, and only the pretty-print table is compiled with a run-mode flag. Jump targets are
// printed as instruction numbers, so adding or dropping one instruction changes the lines after it
// and the targets that point past it.
struct CodeCase {
	// Statements without the enclosing braces, which begin_code supplies. Several statements in
	// one body share one numbering, so the second starts where the first ended.
	const char *body;
	// Numbering starts at 1 because number 0 is the Op_rule marker that begin_code leaves out. A
	// target such as "-> 6" uses the same numbering, and every line, the last included, ends in a
	// newline.
	const char *code;
};

// n must be the element count, since the pointer carries no length; callers take it from
// std::size. The flags apply to the whole table, so rows that need another run mode belong in a
// table of their own. A mismatch does not stop the loop, and the body is printed with it because
// all rows fail at the same source line.
static void check_cases(const CodeCase *cases, size_t n, uint32_t flags = 0)
{
	for (size_t i = 0; i < n; i++)
		EXPECT_EQ(begin_code(cases[i].body, flags), cases[i].code) << cases[i].body;
}

// A constant store is fused into one step: "x = 5" is a single Op_store_var, while "x = y" needs a
// push first. The right side is pushed before the target, as in $3 = "z", where "z" precedes the
// index 3. Special variables are not fused, because the hooks must run around the store: NR = 5
// has Op_var_update before the address is pushed and Op_var_assign after Op_assign. Appending to x
// itself becomes Op_assign_concat, but with f() on the right x is pushed first and the full
// concatenation stays, since f could assign x.
static const CodeCase assignment_cases[] = {
	{"x = 5", "1 Op_store_var x = 5\n"},
	{"x = y", "1 Op_push y\n2 Op_store_var x\n"},
	{"a[i] = 1", "1 Op_push_i 1\n2 Op_push_array a\n3 Op_push i\n4 Op_subscript_lhs 1\n5 Op_assign\n"
		     "6 Op_subscript_assign\n7 Op_pop\n"},
	{"$3 = \"z\"", "1 Op_push_i \"z\"\n2 Op_push_i 3\n3 Op_store_field\n"},
	{"x = x \"a\"", "1 Op_push_i \"a\"\n2 Op_no_op\n3 Op_assign_concat x\n"},
	{"x = x f() \"a\"", "1 Op_push x\n2 Op_func_call f 0\n3 Op_no_op\n4 Op_push_i \"a\"\n"
			    "5 Op_concat 3 leadvar\n6 Op_push_lhs x\n7 Op_assign\n8 Op_pop\n"},
	/* a store of the same variable on the right keeps the concatenation */
	{"x = x (x = 1)", "1 Op_push x\n2 Op_push_i 1\n3 Op_push_lhs x\n4 Op_assign\n5 Op_concat 2 leadvar\n"
			  "6 Op_push_lhs x\n7 Op_assign\n8 Op_pop\n"},
	{"NR = 5", "1 Op_push_i 5\n2 Op_var_update hook NR\n3 Op_push_lhs NR\n4 Op_assign\n"
		   "5 Op_var_assign hook NR\n6 Op_pop\n"},
	{"s += i", "1 Op_push i\n2 Op_push_lhs s ref\n3 Op_assign_plus\n4 Op_pop\n"},
	{"x /= 2", "1 Op_push_i 2\n2 Op_push_lhs x ref\n3 Op_assign_quotient\n4 Op_pop\n"},
	{"$1++; ++x; NF--", "1 Op_push_i 1\n2 Op_field_spec_lhs ref\n3 Op_postincrement\n4 Op_field_assign\n"
			    "5 Op_pop\n6 Op_push_lhs x ref\n7 Op_preincrement\n8 Op_pop\n9 Op_var_update hook NF\n"
			    "10 Op_push_lhs NF\n11 Op_postdecrement\n12 Op_var_assign hook NF\n13 Op_pop\n"},
};

TEST(Builders, Assignments)
{
	check_cases(assignment_cases, std::size(assignment_cases));
}

// Only a constant on the right is folded into the operator: a * 2 becomes Op_times_i 2, while 2 *
// a pushes both. In a && b && c both Op_and steps jump to the one Op_and_final at 6, so a false a
// skips b and c. In a || b && c the Op_or jumps to 7, past the Op_and_final at 6 that belongs to
// the inner chain. a[1, 2] is one subscript made of two values, a[1][2] a subarray step and then a
// subscript. 011 is octal, 1 * 8 + 1 = 9.
static const CodeCase expression_cases[] = {
	{"y = a * 2; y = 2 * a", "1 Op_push a\n2 Op_times_i 2\n3 Op_store_var y\n4 Op_push_i 2\n5 Op_push a\n"
				 "6 Op_times\n7 Op_store_var y\n"},
	{"y = -5; z = - \"5\"; w = +q; v = !r",
	 "1 Op_store_var y = -5\n2 Op_push_i \"5\"\n3 Op_unary_minus\n4 Op_store_var z\n5 Op_push q\n"
	 "6 Op_plus_i 0\n7 Op_store_var w\n8 Op_push r\n9 Op_not\n10 Op_store_var v\n"},
	{"x = a && b && c", "1 Op_push a\n2 Op_and -> 6\n3 Op_push b\n4 Op_and -> 6\n5 Op_push c\n"
			    "6 Op_and_final\n7 Op_store_var x\n"},
	{"x = a || b && c", "1 Op_push a\n2 Op_or -> 7\n3 Op_push b\n4 Op_and -> 6\n5 Op_push c\n"
			    "6 Op_and_final\n7 Op_or_final\n8 Op_store_var x\n"},
	{"x = a ? b : c", "1 Op_push a\n2 Op_jmp_false -> 5\n3 Op_push b\n4 Op_jmp -> 6\n5 Op_push c\n"
			  "6 Op_no_op\n7 Op_store_var x\n"},
	{"n = (1, 2) in a; m = 1 in a", "1 Op_push_i 1\n2 Op_push_i 2\n3 Op_push_array a\n4 Op_in_array 2\n"
					"5 Op_store_var n\n6 Op_push_i 1\n7 Op_push_array a\n8 Op_in_array 1\n"
					"9 Op_store_var m\n"},
	{"p = a ~ /x/; q = a ~ b", "1 Op_push a\n2 Op_match /x/\n3 Op_store_var p\n4 Op_push a\n5 Op_push b\n"
				   "6 Op_match dynamic\n7 Op_store_var q\n"},
	{"x = a b c", "1 Op_push a\n2 Op_push b\n3 Op_no_op\n4 Op_push c\n5 Op_concat 3 leadvar\n"
		      "6 Op_store_var x\n"},
	{"x = a[1][2]; y = a[1, 2]", "1 Op_push_array a\n2 Op_push_i 1\n3 Op_sub_array 1\n4 Op_push_i 2\n"
				     "5 Op_subscript 1\n6 Op_store_var x\n7 Op_push_array a\n8 Op_push_i 1\n"
				     "9 Op_push_i 2\n10 Op_subscript 2\n11 Op_store_var y\n"},
	{"x = 0x1F; y = 011; z = 1e3", "1 Op_store_var x = 31\n2 Op_store_var y = 9\n3 Op_store_var z = 1000\n"},
	/* 1e+x is 1 concatenated with e + x */
	{"z = 1e+x", "1 Op_push_i 1\n2 Op_push e\n3 Op_push x\n4 Op_plus\n5 Op_concat 2\n6 Op_store_var z\n"},
	/* a translatable constant is stored but not folded into the store */
	{"x = _\"hi\"", "1 Op_push_i \"hi\" intl\n2 Op_store_var x\n"},
};

TEST(Builders, Expressions)
{
	check_cases(expression_cases, std::size(expression_cases));
}

// A loop's break goes to its closing Op_no_op, but continue depends on the loop: in the while row
// it returns to the condition at 1, in the for row it goes to the increment at 15, since jumping
// to the condition at 2 would skip i++. With no condition, for (;;) starts with an Op_no_op as the
// target to jump back to. The loop that deletes a[k] collapses into Op_K_delete_loop only when the
// array deleted from is the one looped over; with b[k] the full loop remains.
static const CodeCase control_cases[] = {
	{"if (x) y = 1; else y = 2", "1 Op_push x\n2 Op_jmp_false -> 5\n3 Op_store_var y = 1\n4 Op_jmp -> 6\n"
				     "5 Op_store_var y = 2\n6 Op_no_op\n"},
	{"while (x < 3) { x++; if (x) break; continue }",
	 "1 Op_push x\n2 Op_push_i 3\n3 Op_less\n4 Op_jmp_false -> 15\n5 Op_push_lhs x ref\n6 Op_postincrement\n"
	 "7 Op_pop\n8 Op_push x\n9 Op_jmp_false -> 12\n10 Op_K_break -> 15\n11 Op_jmp -> 12\n12 Op_no_op\n"
	 "13 Op_K_continue -> 1\n14 Op_jmp -> 1\n15 Op_no_op\n"},
	{"do x--; while (x)", "1 Op_push_lhs x ref\n2 Op_postdecrement\n3 Op_pop\n4 Op_push x\n5 Op_jmp_true -> 1\n"
			      "6 Op_no_op\n"},
	{"for (i = 0; i < 3; i++) { if (i) continue; s += i }",
	 "1 Op_store_var i = 0\n2 Op_push i\n3 Op_push_i 3\n4 Op_less\n5 Op_jmp_false -> 19\n6 Op_push i\n"
	 "7 Op_jmp_false -> 10\n8 Op_K_continue -> 15\n9 Op_jmp -> 10\n10 Op_no_op\n11 Op_push i\n"
	 "12 Op_push_lhs s ref\n13 Op_assign_plus\n14 Op_pop\n15 Op_push_lhs i ref\n16 Op_postincrement\n"
	 "17 Op_pop\n18 Op_jmp -> 2\n19 Op_no_op\n"},
	{"for (;;) break", "1 Op_no_op\n2 Op_K_break -> 4\n3 Op_jmp -> 1\n4 Op_no_op\n"},
	{"for (k in a) print k", "1 Op_push_array a\n2 Op_arrayfor_init -> 7\n3 Op_arrayfor_incr k -> 7\n"
				 "4 Op_push k\n5 Op_K_print 1\n6 Op_jmp -> 3\n7 Op_arrayfor_final\n"},
	{"for (k in a) delete a[k]", "1 Op_push_lhs k\n2 Op_no_op\n3 Op_push_array a\n4 Op_K_delete_loop 0\n"},
	{"for (k in a) delete b[k]", "1 Op_push_array a\n2 Op_arrayfor_init -> 9\n3 Op_arrayfor_incr k -> 9\n"
				     "4 Op_push k\n5 Op_no_op\n6 Op_push_array b\n7 Op_K_delete 1\n8 Op_jmp -> 3\n"
				     "9 Op_arrayfor_final\n"},
	{"switch (x) { case 1: y = 1; break; case \"a\": case /re/: y = 2; default: y = 3 }",
	 "1 Op_push x\n2 Op_push_i 1\n3 Op_K_case -> 10\n4 Op_push_i \"a\"\n5 Op_K_case -> 12\n"
	 "6 Op_push_re /re/\n7 Op_K_case -> 13 regex\n8 Op_pop\n9 Op_jmp -> 14\n10 Op_store_var y = 1\n"
	 "11 Op_K_break -> 15\n12 Op_no_op\n13 Op_store_var y = 2\n14 Op_store_var y = 3\n15 Op_no_op\n"},
	{"switch (x) { case -1: y }", "1 Op_push x\n2 Op_push_i -1\n3 Op_K_case -> 6\n4 Op_pop\n5 Op_jmp -> 9\n"
				      "6 Op_push y\n7 Op_pop\n8 Op_lint no-effect\n9 Op_no_op\n"},
	{"exit; exit 3", "1 Op_push_i \"\"\n2 Op_K_exit\n3 Op_push_i 3\n4 Op_K_exit\n"},
};

// The switch rows show tests first and bodies after. Each Op_K_case jumps to its body, and when
// none matches the switch value is popped and control goes to the default at 14, or to the end if
// there is none. Case "a" enters at 12 and falls through 13 into the default at 14.
TEST(Builders, ControlFlow)
{
	check_cases(control_cases, std::size(control_cases));
}

// The redirection target is pushed before the values to print: print 1, 2 > "f" pushes "f", 1, 2.
// The count after Op_K_print leaves the target out, hence "2 redir 1". Unparenthesised, > takes
// the whole b c as its target; inside parentheses it is a comparison. A getline into NR or $1 is
// followed by the assign step of that target, tagged with the getline it serves. For delete the
// number is the count of subscripts: 0 for the whole array, 1 for a[1, 2], whose parts are joined
// first, and 2 for a[1][2].
static const CodeCase io_cases[] = {
	{"getline; getline x; getline < \"f\"; getline x < \"f\"",
	 "1 Op_K_getline\n2 Op_pop\n3 Op_push_lhs x\n4 Op_K_getline var\n5 Op_pop\n6 Op_push_i \"f\"\n"
	 "7 Op_K_getline_redir redir 5\n8 Op_pop\n9 Op_push_i \"f\"\n10 Op_push_lhs x\n"
	 "11 Op_K_getline_redir redir 5 var\n12 Op_pop\n"},
	{"\"cmd\" | getline; \"cmd\" | getline NR; \"cmd\" |& getline $1",
	 "1 Op_push_i \"cmd\"\n2 Op_K_getline_redir redir 4\n3 Op_pop\n4 Op_push_i \"cmd\"\n"
	 "5 Op_var_update hook NR\n6 Op_push_lhs NR\n7 Op_K_getline_redir redir 4 var\n"
	 "8 Op_var_assign hook NR in Op_K_getline_redir\n9 Op_pop\n10 Op_push_i \"cmd\"\n11 Op_push_i 1\n"
	 "12 Op_field_spec_lhs\n13 Op_K_getline_redir redir 6 var\n14 Op_field_assign in Op_K_getline_redir\n"
	 "15 Op_pop\n"},
	{"print 1, 2 > \"f\"; print >> \"g\"; print | \"cmd\"; printf \"%d\", 1 |& \"co\"",
	 "1 Op_push_i \"f\"\n2 Op_push_i 1\n3 Op_push_i 2\n4 Op_K_print 2 redir 1\n5 Op_push_i \"g\"\n"
	 "6 Op_K_print_rec 0 redir 2\n7 Op_push_i \"cmd\"\n8 Op_K_print_rec 0 redir 3\n9 Op_push_i \"co\"\n"
	 "10 Op_push_i \"%d\"\n11 Op_push_i 1\n12 Op_K_printf 2 redir 6\n"},
	/* only a numeric constant 0 makes the record-printing form */
	{"print $\"2\"; print $\"0\"; print $0; print $(0); print", "1 Op_push_i \"2\"\n2 Op_field_spec\n"
	 "3 Op_K_print 1\n4 Op_push_i \"0\"\n5 Op_field_spec\n6 Op_K_print 1\n7 Op_K_print_rec 0\n"
	 "8 Op_K_print_rec 0\n9 Op_K_print_rec 0\n"},
	{"print a > b c", "1 Op_push b\n2 Op_push c\n3 Op_concat 2 leadvar\n4 Op_push a\n5 Op_K_print 1 redir 1\n"},
	{"print (a > b)", "1 Op_push a\n2 Op_push b\n3 Op_greater\n4 Op_K_print 1\n"},
	{"delete a; delete a[1, 2]; delete a[1][2]; delete(a)",
	 "1 Op_push_array a\n2 Op_K_delete 0\n3 Op_push_i 1\n4 Op_push_i 2\n5 Op_concat 2 subsep\n"
	 "6 Op_push_array a\n7 Op_K_delete 1\n8 Op_push_i 1\n9 Op_no_op\n10 Op_push_i 2\n11 Op_no_op\n"
	 "12 Op_push_array a\n13 Op_K_delete 2\n14 Op_push_array a\n15 Op_K_delete 0\n"},
};

TEST(Builders, InputOutputDelete)
{
	check_cases(io_cases, std::size(io_cases));
}

// Omitted arguments are filled in and counted: split(s, a) gets FS and becomes "split 3", gensub
// gets $0 and becomes 4. sub and gsub need a target they can write back to, so $0, s[1] and NR are
// pushed as addresses and followed by an assign step; the constant "lit" is pushed as a value and
// has none. Op_push_param and Op_push_arg replace Op_push where a bare name may turn out to be an
// array. For @g(2) the name is pushed first and not counted, hence "g 1".
static const CodeCase builtin_cases[] = {
	{"n = length; m = length()", "1 Op_push_i 0\n2 Op_field_length\n3 Op_builtin length 1\n4 Op_store_var n\n"
				     "5 Op_push_i 0\n6 Op_field_length\n7 Op_builtin length 1\n8 Op_store_var m\n"},
	{"split(s, a)", "1 Op_push s\n2 Op_push_array a\n3 Op_push FS\n4 Op_push_re dynamic fs-default\n"
			"5 Op_builtin split 3\n6 Op_pop\n"},
	{"split(s, a, \",\", seps); patsplit(s, a)",
	 "1 Op_push s\n2 Op_push_array a\n3 Op_push_i \",\"\n4 Op_push_re dynamic\n5 Op_push_array seps\n"
	 "6 Op_builtin split 4\n7 Op_pop\n8 Op_push s\n9 Op_push_array a\n10 Op_push FPAT\n"
	 "11 Op_push_re dynamic\n12 Op_builtin patsplit 3\n13 Op_pop\n"},
	{"match(s, /r/, arr); asort(a, b); length(a); isarray(a)",
	 "1 Op_push s\n2 Op_push_re /r/\n3 Op_push_array arr\n4 Op_builtin match 3\n5 Op_pop\n"
	 "6 Op_push_array a\n7 Op_push_array b\n8 Op_builtin asort 2\n9 Op_pop\n10 Op_push_arg a\n"
	 "11 Op_builtin length 1\n12 Op_pop\n13 Op_push_arg a\n14 Op_builtin isarray 1\n15 Op_pop\n"},
	{"x = sprintf()", "1 Op_builtin sprintf 0\n2 Op_store_var x\n"},
	{"gensub(/a/, \"b\", \"g\")", "1 Op_push_re /a/\n2 Op_push_i \"b\"\n3 Op_push_i \"g\"\n4 Op_push_i 0\n"
				      "5 Op_field_spec\n6 Op_sub_builtin 4 gensub\n7 Op_pop\n"},
	{"sub(/a/, \"b\"); gsub(/a/, \"b\", s[1]); sub(/a/, \"b\", \"lit\"); sub(x, \"y\", NR)",
	 "1 Op_push_re /a/\n2 Op_push_i \"b\"\n3 Op_push_i 0\n4 Op_field_spec_lhs ref\n5 Op_sub_builtin 3\n"
	 "6 Op_field_assign in Op_sub_builtin\n7 Op_pop\n8 Op_push_re /a/\n9 Op_push_i \"b\"\n"
	 "10 Op_push_array s\n11 Op_push_i 1\n12 Op_subscript_lhs 1\n13 Op_sub_builtin 3 gsub\n"
	 "14 Op_subscript_assign in Op_sub_builtin\n15 Op_pop\n16 Op_push_re /a/\n17 Op_push_i \"b\"\n"
	 "18 Op_push_i \"lit\"\n19 Op_sub_builtin 3 literal\n20 Op_pop\n21 Op_push x\n22 Op_push_re dynamic\n"
	 "23 Op_push_i \"y\"\n24 Op_var_update hook NR\n25 Op_push_lhs NR\n26 Op_sub_builtin 3\n"
	 "27 Op_var_assign hook NR in Op_sub_builtin\n28 Op_pop\n"},
	{"f(1, x, a[1]); @g(2)", "1 Op_push_i 1\n2 Op_push_param x\n3 Op_push_array a\n4 Op_push_i 1\n"
				 "5 Op_subscript 1\n6 Op_func_call f 3\n7 Op_pop\n8 Op_push g\n9 Op_push_i 2\n"
				 "10 Op_indirect_func_call g 1\n11 Op_pop\n"},
};

TEST(Builders, Calls)
{
	check_cases(builtin_cases, std::size(builtin_cases));
}

// These rows are compiled with no lint flag, so the Op_lint steps are part of the code in every
// case shown. In if (x = 1) the value is still needed by the jump, so the store is not fused and
// the check sits between Op_assign and Op_jmp_false.
static const CodeCase lint_cases[] = {
	/* a lone variable gets a run-time no-effect check */
	{"x; y = 1", "1 Op_push x\n2 Op_pop\n3 Op_lint no-effect\n4 Op_store_var y = 1\n"},
	{"if (x = 1) y = 2", "1 Op_push_i 1\n2 Op_push_lhs x\n3 Op_assign\n4 Op_lint assign-in-cond\n"
			     "5 Op_jmp_false -> 8\n6 Op_store_var y = 2\n7 Op_jmp -> 8\n8 Op_no_op\n"},
};

TEST(Builders, LintSteps)
{
	check_cases(lint_cases, std::size(lint_cases));
}

// The keyword markers and counters shift every target. Loops jump back past their own marker:
// while (x) x-- returns to the condition at 2, not to Op_K_while at 1, so the marker is passed
// once per loop and the body counters once per round. A false condition in the if row lands on the
// counter at 9, ahead of Op_K_else, so the else part is counted only when it is taken.
static const CodeCase pretty_cases[] = {
	{"if (x) y = 1; else y = 2",
	 "1 Op_exec_count\n2 Op_K_if\n3 Op_push x\n4 Op_jmp_false -> 9\n5 Op_exec_count\n6 Op_exec_count\n"
	 "7 Op_store_var y = 1\n8 Op_jmp -> 13\n9 Op_exec_count\n10 Op_K_else\n11 Op_exec_count\n"
	 "12 Op_store_var y = 2\n13 Op_no_op\n14 Op_no_op\n"},
	{"while (x) x--", "1 Op_K_while\n2 Op_push x\n3 Op_jmp_false -> 10\n4 Op_exec_count\n5 Op_exec_count\n"
			  "6 Op_push_lhs x ref\n7 Op_postdecrement\n8 Op_pop\n9 Op_jmp -> 2\n10 Op_no_op\n11 Op_no_op\n"},
	/* the delete-all idiom holds in pretty-print mode too */
	{"for (k in a) delete a[k]", "1 Op_push_lhs k\n2 Op_no_op\n3 Op_push_array a\n4 Op_K_delete_loop 0\n"
				     "5 Op_no_op\n"},
	{"switch (x) { case 1: y; default: z }",
	 "1 Op_exec_count\n2 Op_K_switch\n3 Op_push x\n4 Op_push_i 1\n5 Op_K_case -> 9\n6 Op_K_default -> 14\n"
	 "7 Op_pop\n8 Op_jmp -> 14\n9 Op_exec_count\n10 Op_exec_count\n11 Op_push y\n12 Op_pop\n"
	 "13 Op_lint no-effect\n14 Op_exec_count\n15 Op_exec_count\n16 Op_push z\n17 Op_pop\n"
	 "18 Op_lint no-effect\n19 Op_no_op\n20 Op_no_op\n"},
	{"do x--; while (x)", "1 Op_K_do\n2 Op_exec_count\n3 Op_exec_count\n4 Op_push_lhs x ref\n"
			      "5 Op_postdecrement\n6 Op_pop\n7 Op_push x\n8 Op_jmp_true -> 2\n9 Op_no_op\n10 Op_no_op\n"},
	{"for (i = 0; i < 2; i++) y", "1 Op_K_for\n2 Op_store_var i = 0\n3 Op_push i\n4 Op_push_i 2\n5 Op_less\n"
				      "6 Op_jmp_false -> 15\n7 Op_exec_count\n8 Op_exec_count\n9 Op_push y\n10 Op_pop\n"
				      "11 Op_push_lhs i ref\n12 Op_postincrement\n13 Op_pop\n14 Op_jmp -> 3\n15 Op_no_op\n"
				      "16 Op_no_op\n"},
	{"for (k in a) y", "1 Op_push_array a\n2 Op_arrayfor_init -> 10\n3 Op_K_arrayfor\n4 Op_arrayfor_incr k -> 10\n"
			   "5 Op_exec_count\n6 Op_exec_count\n7 Op_push y\n8 Op_pop\n9 Op_jmp -> 4\n"
			   "10 Op_arrayfor_final\n11 Op_no_op\n"},
	{"x = a ? b : c", "1 Op_exec_count\n2 Op_cond_exp\n3 Op_push a\n4 Op_jmp_false -> 8\n5 Op_exec_count\n"
			  "6 Op_push b\n7 Op_jmp -> 11\n8 Op_exec_count\n9 Op_cond_exp\n10 Op_push c\n11 Op_no_op\n"
			  "12 Op_store_var x\n13 Op_no_op\n"},
};

TEST(Builders, PrettyPrintStructure)
{
	// Several bodies also appear in the earlier tables without the flag, so the listings can be
	// compared: the if/else is 6 instructions there and 14 here.
	check_cases(pretty_cases, std::size(pretty_cases), DF_PRETTY_PRINT);
}
