/*
 * setup.cpp: brings up what the input tests run on, once, in the order
 * start-up uses. Every input buffer reads two bytes at a time, so record
 * ends fall on read boundaries everywhere.
 */
#include "io_helpers.h"
#include "regex/re.h"

#include <cstdlib>

namespace {
struct StartUp : ::testing::Environment {
	void SetUp() override
	{
		setenv("AWKBUFSIZE", "2", 1);
		Nnull_string = make_str_node("", 0, 0);
		output_fp = stdout;
		array_init();
		init_symbol_table();
		push_context(new_context());
		Nnull_string->numval = 0.0;
		Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
		init_interpret();
		resetup();
		init_vars();
		init_fields();
		init_io();
	}
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);
}
