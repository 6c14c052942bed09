/*
 * reset_test.cpp: what the parser's reset keeps: the variables made only
 * when named, which start-up registers once for the run, stay known to
 * every later parse.
 */
#include "tests/unit/parser/helpers.h"

TEST(Reset, DeferredVariablesOutliveTheReset)
{
	for (int parse = 0; parse < 2; parse++) {
		Compiled r = compile("BEGIN { x = 1 }");
		forget_program();
		EXPECT_EQ(r.status, 0) << r.diagnostics;
		EXPECT_TRUE(is_deferred_variable("ENVIRON"));
		EXPECT_TRUE(is_deferred_variable("PROCINFO"));
		EXPECT_FALSE(is_deferred_variable("x"));
	}
}
