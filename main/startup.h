/*
 * startup.h: the bring-up of the runtime (startup.cpp), which main and
 * the programs of the tests call; it sits above every layer.
 */
#ifndef TESK_MAIN_STARTUP_H
#define TESK_MAIN_STARTUP_H

#include "core/awk.h"

/*
 * The steps of start-up that read the command line (main.cpp), which
 * init_runtime runs at their places in its order. A null step is left
 * out: the unit tests give none.
 */
struct StartupSteps {
	void (*after_locale)();		/* signals, program name, usage without arguments, descriptors 0 to 2 */
	void (*read_command_line)();	/* options and modes, the debugger's hooks */
	void (*before_interpreter)();	/* -v and -F values, extension libraries, --version, the program text */
};

/*
 * Brings up the runtime in start-up's order: the locale (the named one,
 * "" for the environment's), the values, the array variants, the symbol
 * tables, the output stream, the main context and the parser's state,
 * then the regex syntax, the special variables and the fields, then the
 * interpreter and its scratch list.
 */
void init_runtime(const char *locale, const StartupSteps &steps);

#endif
