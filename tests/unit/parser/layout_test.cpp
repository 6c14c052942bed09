/*
 * layout_test.cpp: the layout of whole programs: BEGIN rules, the input
 * steps, BEGINFILE, main rules, ENDFILE, END, at-exit and stop, with the
 * rule markers and the pretty-print counters.
 */
#include "tests/unit/parser/helpers.h"
#include "parser/parse_int.h"

struct LayoutCase {
	const char *program;
	uint32_t flags;
	const char *listing;
};

static const LayoutCase layout_cases[] = {
	/* only BEGIN: no input steps; the file parts trail for a plain getline */
	{"BEGIN { x = 1 }", 0,
	 "0 Op_rule BEGIN\n1 Op_store_var x = 1\n2 Op_no_op\n3 Op_atexit\n4 Op_stop\n"
	 "5 Op_no_op\n6 Op_after_beginfile\n7 Op_no_op\n8 Op_after_endfile\n"},
	/* only END: a main part of one no-op, so all input is read */
	{"END { }", 0,
	 "0 Op_newfile\n1 Op_no_op\n2 Op_after_beginfile\n3 Op_get_record\n4 Op_no_op\n5 Op_jmp -> 3\n"
	 "6 Op_no_op\n7 Op_after_endfile\n8 Op_no_op\n9 Op_rule END\n10 Op_no_op\n11 Op_atexit\n12 Op_stop\n"},
	/* a pattern without action prints the record */
	{"NR > 1", 0,
	 "0 Op_newfile\n1 Op_no_op\n2 Op_after_beginfile\n3 Op_get_record\n4 Op_rule Rule\n"
	 "5 Op_var_update hook NR\n6 Op_push NR\n7 Op_push_i 1\n8 Op_greater\n9 Op_jmp_false -> 11\n"
	 "10 Op_K_print_rec 0\n11 Op_no_op\n12 Op_jmp -> 3\n13 Op_no_op\n14 Op_after_endfile\n"
	 "15 Op_no_op\n16 Op_atexit\n17 Op_stop\n"},
	{"BEGINFILE { } ENDFILE { }", 0,
	 "0 Op_newfile\n1 Op_no_op\n2 Op_rule BEGINFILE\n3 Op_no_op\n4 Op_after_beginfile\n"
	 "5 Op_get_record\n6 Op_no_op\n7 Op_jmp -> 5\n8 Op_no_op\n9 Op_rule ENDFILE\n10 Op_no_op\n"
	 "11 Op_after_endfile\n12 Op_no_op\n13 Op_atexit\n14 Op_stop\n"},
	/* rules of one kind keep their source order; kinds go in execution order */
	{"END { a = 1 } { b = 2 } BEGIN { c = 3 } BEGIN { d = 4 }", 0,
	 "0 Op_rule BEGIN\n1 Op_store_var c = 3\n2 Op_rule BEGIN\n3 Op_store_var d = 4\n4 Op_newfile\n"
	 "5 Op_no_op\n6 Op_after_beginfile\n7 Op_get_record\n8 Op_rule Rule\n9 Op_store_var b = 2\n"
	 "10 Op_no_op\n11 Op_jmp -> 7\n12 Op_no_op\n13 Op_after_endfile\n14 Op_no_op\n15 Op_rule END\n"
	 "16 Op_store_var a = 1\n17 Op_atexit\n18 Op_stop\n"},
	{"/x/, /y/", 0,
	 "0 Op_newfile\n1 Op_no_op\n2 Op_after_beginfile\n3 Op_get_record\n4 Op_rule Rule\n"
	 "5 Op_line_range -> 8\n6 Op_match_rec /x/\n7 Op_cond_pair -> 10\n8 Op_match_rec /y/\n"
	 "9 Op_cond_pair -> 10\n10 Op_no_op\n11 Op_jmp_false -> 13\n12 Op_K_print_rec 0\n13 Op_no_op\n"
	 "14 Op_jmp -> 3\n15 Op_no_op\n16 Op_after_endfile\n17 Op_no_op\n18 Op_atexit\n19 Op_stop\n"},
	/* pretty-print: counters before pattern and action, two before a default action */
	{"NR == 1", DF_PRETTY_PRINT,
	 "0 Op_newfile\n1 Op_no_op\n2 Op_after_beginfile\n3 Op_get_record\n4 Op_rule Rule\n"
	 "5 Op_exec_count\n6 Op_var_update hook NR\n7 Op_push NR\n8 Op_push_i 1\n9 Op_equal\n"
	 "10 Op_jmp_false -> 14\n11 Op_exec_count\n12 Op_exec_count\n13 Op_K_print_rec 0\n14 Op_no_op\n"
	 "15 Op_jmp -> 3\n16 Op_no_op\n17 Op_after_endfile\n18 Op_no_op\n19 Op_atexit\n20 Op_stop\n"},
	/* a user function follows the main program in the listing */
	{"function f(a, b) { return a + b } BEGIN { f(1, x) }", 0,
	 "0 Op_rule BEGIN\n1 Op_push_i 1\n2 Op_push_param x\n3 Op_func_call f 2\n4 Op_pop\n5 Op_no_op\n"
	 "6 Op_atexit\n7 Op_stop\n8 Op_no_op\n9 Op_after_beginfile\n10 Op_no_op\n11 Op_after_endfile\n"
	 "12 Op_func f\n13 Op_push a\n14 Op_push b\n15 Op_plus\n16 Op_K_return\n17 Op_push_i \"\"\n"
	 "18 Op_K_return\n"},
};

TEST(Layout, Programs)
{
	for (const auto &c : layout_cases) {
		Compiled r = compile(c.program, c.flags);
		EXPECT_EQ(r.status, 0) << c.program << "\n" << r.diagnostics;
		EXPECT_EQ(r.listing, c.listing) << c.program;
	}
}

TEST(Layout, EmptyProgramIsOnlyTheEndMarker)
{
	Compiled r = compile("");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.listing,
		  "0 Op_no_op\n1 Op_atexit\n2 Op_stop\n3 Op_no_op\n4 Op_after_beginfile\n5 Op_no_op\n"
		  "6 Op_after_endfile\n");
}

/* Code compiled in another context (the debugger's) has no input steps. */
TEST(Layout, OtherContextHasNoInputSteps)
{
	compile("");
	Context *ctxt = new_context();
	push_context(ctxt);
	Compiled r = compile("BEGIN { x = 1 } { exit } END { z = 3 }");
	forget_program();
	pop_context();
	free_context(ctxt, false);
	EXPECT_EQ(r.status, 0) << r.diagnostics;
	EXPECT_EQ(r.listing,
		  "0 Op_rule BEGIN\n1 Op_store_var x = 1\n2 Op_rule Rule\n3 Op_push_i \"\"\n4 Op_K_exit\n"
		  "5 Op_no_op\n6 Op_no_op\n7 Op_rule END\n8 Op_store_var z = 3\n9 Op_stop\n");
	EXPECT_EQ(parse_state.ip_atexit, nullptr);
	EXPECT_EQ(parse_state.ip_rec, nullptr);
}
