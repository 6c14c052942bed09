/*
 * runtime.h: brings up the runtime the unit tests run on, once, through
 * start-up's own init_runtime, in the "C" locale and without a command
 * line.
 */
#ifndef TESK_TESTS_SUPPORT_RUNTIME_H
#define TESK_TESTS_SUPPORT_RUNTIME_H

#include "main/startup.h"

inline void start_test_runtime()
{
	static bool done;
	if (done)
		return;
	done = true;
	init_runtime("C", StartupSteps{});
}

#endif
