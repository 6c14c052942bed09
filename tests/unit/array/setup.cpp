/*
 * setup.cpp: brings up what the array tests run on, once, in the order
 * start-up uses.
 */
#include "helpers.h"
#include "io/io.h"

void test_startup()
{
	static bool done;
	if (done)
		return;
	done = true;
	Nnull_string = make_str_node("", 0, 0);
	output_fp = stdout;
	array_init();
	init_symbol_table();
	push_context(new_context());
	Nnull_string->numval = 0.0;
	Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
	init_interpret();
	init_vars();
	init_fields();
	emalloc(args_array, Node **, 16 * sizeof(Node *), "test_startup");
}

namespace {
struct StartUp : ::testing::Environment {
	void SetUp() override { test_startup(); }
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);
}
