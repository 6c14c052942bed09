/*
 * setup.cpp: brings up what the array tests run on, once, in the order
 * start-up uses: the runtime core and the array variants alone, without
 * the layers above them. In their place stand the default CONVFMT and
 * SUBSEP that the special-variable hooks would set, and, for number to
 * text, the C library's formatting instead of the printf engine.
 */
#include "helpers.h"

#include <clocale>
#include <cstdio>

static Node *format_with_library(const char *format, size_t, Node **args, long)
{
	char text[64];
	int len = snprintf(text, sizeof(text), format, args[1]->numval);
	return make_string(text, len);
}

enum { SCRATCH_ARGS = 16 };

void test_startup()
{
	static bool done;
	if (done)
		return;
	done = true;
	setlocale(LC_ALL, "C");
	init_btowc_cache();
	format_hook = format_with_library;

	Nnull_string = make_str_node("", 0, 0);
	Nnull_string->numval = 0.0;
	Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
	array_init();
	init_symbol_table();
	core_state.output_fp = stdout;
	push_context(new_context());

	static Node *convfmt = make_string("%.6g", 4);
	core_state.fmt_list = &convfmt;
	core_state.CONVFMT = convfmt->stptr;
	core_state.CONVFMTidx = 0;
	core_state.SUBSEP = const_cast<char *>("\034");
	core_state.SUBSEPlen = 1;

	init_stack();
	eval_state.frame_ptr = getnode();
	memset(eval_state.frame_ptr, 0, sizeof(Node));
	eval_state.frame_ptr->type = Node_frame;
	emalloc(eval_state.args_array, Node **, SCRATCH_ARGS * sizeof(Node *), "test_startup");
}

namespace {
struct StartUp : ::testing::Environment {
	void SetUp() override { test_startup(); }
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);
}
