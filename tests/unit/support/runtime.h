/*
 * runtime.h: brings up the runtime the unit tests run on, once, in the
 * order start-up uses: the C locale, values, the array variants, symbol
 * tables, a main context, the regex syntax, the special variables, the
 * fields, the interpreter and the scratch argument array.
 */
#ifndef TESK_TESTS_SUPPORT_RUNTIME_H
#define TESK_TESTS_SUPPORT_RUNTIME_H

#include "array/array.h"
#include "core/awk.h"
#include "interp/interp.h"
#include "io/io.h"
#include "regex/re.h"

#include <clocale>

inline void start_test_runtime()
{
	static bool done;
	if (done)
		return;
	done = true;
	setlocale(LC_ALL, "C");
	tesk_mb_cur_max = 1;
	init_btowc_cache();
	myname = "tesk";
	Nnull_string = make_str_node("", 0, 0);
	output_fp = stdout;
	array_init();
	init_symbol_table();
	push_context(new_context());
	Nnull_string->numval = 0.0;
	Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
	resetup();
	init_vars();
	init_fields();
	init_interpret();
	if (args_array == nullptr)
		emalloc(args_array, Node **, 16 * sizeof(Node *), "start_test_runtime");
}

#endif
