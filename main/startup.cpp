/*
 * startup.cpp: the bring-up of the runtime in start-up's fixed order,
 * shared by main and the unit tests: the hooks through which the lower
 * layers reach the higher ones, the locale, the values, the array
 * variants, the symbol tables, the main context, the parser's state, the
 * regex syntax, the special variables, the fields and the interpreter.
 * Reading the command line is main.cpp's; init_runtime runs its steps at
 * their places in the order. Like main, this file sits above every
 * layer: it is built into the programs (and the unit tests that bring up
 * the whole runtime), not into a layer's library.
 */
#include "main/startup.h"

#include "array/array.h"
#include "builtin/builtin.h"
#include "debug/debug.h"
#include "extension/ext.h"
#include "interp/interp.h"
#include "io/io.h"
#include "parser/parser.h"
#include "profile/profile.h"
#include "regex/re.h"

#include <clocale>
#include <cstring>

/*
 * Keeps the locale's conventions, with every text copied; the ten copies
 * share one block, since they live as long as the run.
 */
static void init_locale(struct lconv *l)
{
	*l = *localeconv();
	char **texts[] = { &l->decimal_point, &l->thousands_sep, &l->grouping, &l->int_curr_symbol,
			   &l->currency_symbol, &l->mon_decimal_point, &l->mon_thousands_sep, &l->mon_grouping,
			   &l->positive_sign, &l->negative_sign };
	size_t room = 0;
	for (char **text : texts)
		room += std::strlen(*text) + 1;
	char *block = static_cast<char *>(emalloc_real(room, "estrdup", "s", __FILE__, __LINE__));
	for (char **text : texts) {
		size_t size = std::strlen(*text) + 1;
		std::memcpy(block, *text, size);
		*text = block;
		block += size;
	}
}

/* The conventions are saved with the numeric category of the locale, which then goes back to "C". */
static void init_start_locale(const char *locale)
{
	setlocale(LC_CTYPE, locale);
	setlocale(LC_COLLATE, locale);
	setlocale(LC_MESSAGES, locale);
	setlocale(LC_NUMERIC, locale);
	init_locale(&core_state.loc);
	setlocale(LC_NUMERIC, "C");
	setlocale(LC_TIME, locale);
	core_state.tesk_mb_cur_max = MB_CUR_MAX;
	init_btowc_cache();
	bindtextdomain("tesk", "/usr/local/share/locale");
	textdomain("tesk");
}

static int64_t input_fnr()
{
	return io_state.FNR;
}

/*
 * The hooks of the layers below, set before anything can call them. The
 * others are registered by their owners' init functions: the array front
 * end (array_init), the interpreter's entry (init_interpret), the
 * extension table (init_ext_api) and the debugger (init_debug, when
 * debugging).
 */
static void connect_layers()
{
	format_hook = format_tree;
	input_fnr_hook = input_fnr;
	fatal_return_hook = return_to_fatal_tag;
	regex_free_hook = refree;
	find_source_hook = find_source;
	open_source_hook = srcopen;
	load_library_hook = load_ext;
	finish_code_hook = mark_line_records;
	flag_names_hook = flags2str;
	print_string_hook = pp_string_fp;
	print_function_hook = pp_func;
}

static void run_step(void (*step)())
{
	if (step != nullptr)
		step();
}

/* Room in the scratch list before the first parse fits it to the program. */
enum { INITIAL_SCRATCH_ARGS = 16 };

void init_runtime(const char *locale, const StartupSteps &steps)
{
	connect_layers();
	init_start_locale(locale);
	run_step(steps.after_locale);

	Nnull_string = make_str_node("", 0, 0);
	array_init();
	init_symbol_table();
	core_state.output_fp = stdout;
	push_context(new_context());
	reset_parser();
	run_step(steps.read_command_line);

	/* From here on the shared null value is the number 0 as well. */
	Nnull_string->numval = 0.0;
	Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
	resetup();
	init_vars();
	init_fields();
	run_step(steps.before_interpreter);

	init_interpret();
	emalloc(eval_state.args_array, Node **, INITIAL_SCRATCH_ARGS * sizeof(Node *), "init_runtime");
}
