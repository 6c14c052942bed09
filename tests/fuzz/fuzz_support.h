/*
 * fuzz_support.h: what the in-process fuzz targets share: bringing up
 * the runtime once as start-up does (the locale from the environment),
 * catching the diagnostics that tesk writes to standard error, and
 * running a step with the fatal return point armed, so that a clean
 * fatal error ends the step instead of the fuzzer. An internal error
 * aborts (internal_error.cpp), and any abort is a finding.
 */
#ifndef TESK_TESTS_FUZZ_FUZZ_SUPPORT_H
#define TESK_TESTS_FUZZ_FUZZ_SUPPORT_H

#include "array/array.h"
#include "core/awk.h"
#include "debug/debug.h"
#include "interp/interp.h"
#include "io/io.h"
#include "main/startup.h"
#include "regex/re.h"

#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* What tesk writes to standard error, kept from the fuzzer's own output. */
struct Diagnostics {
	FILE *fp = nullptr;
	char *buf = nullptr;
	size_t size = 0;
};
inline Diagnostics fuzz_diagnostics;

/* The run modes of an input's first byte: bit 0 lint, bit 1 POSIX, else bit 2 traditional. */
inline uint32_t fuzz_dialect_modes(uint8_t bits)
{
	uint32_t flags = 0;
	if ((bits & 1) != 0)
		flags |= DF_LINT_ALL;
	if ((bits & 2) != 0)
		flags |= DF_POSIX | DF_TRADITIONAL;
	else if ((bits & 4) != 0)
		flags |= DF_TRADITIONAL;
	return flags;
}

/* tesk's diagnostics go to a memory stream; the fuzzer keeps its own descriptor. */
inline void fuzz_catch_diagnostics()
{
	fuzz_diagnostics.fp = open_memstream(&fuzz_diagnostics.buf, &fuzz_diagnostics.size);
	stderr = fuzz_diagnostics.fp;
}

inline void fuzz_start_runtime()
{
	static bool done;
	if (done)
		return;
	done = true;
	core_state.myname = "tesk";
	StartupSteps steps{};
	steps.after_locale = fuzz_catch_diagnostics;
	init_runtime("", steps);
}

/* Starts an input with empty diagnostics. */
inline void fuzz_begin_input()
{
	std::fseek(fuzz_diagnostics.fp, 0, SEEK_SET);
}

/*
 * The regex engine and the DFA expand a repetition by copying its
 * operand, so an interval makes as many copies as its bound, and a
 * repetition of something that holds one (stacked operators, a group
 * after a group) multiplies them: by design the automaton grows that
 * way. Texts in which repetitions could make more than a few dozen copies
 * are left out, as they only measure that growth.
 */
inline bool fuzz_too_many_copies(const char *text, size_t length)
{
	const double limit = 64;
	double copies = 1;
	for (size_t i = 0; i < length && copies <= limit; i++) {
		char c = text[i];
		if (c == '{') {
			long bound = 0;
			for (size_t j = i + 1; j < length && j < i + 14 && text[j] != '}'; j++)
				bound = (text[j] >= '0' && text[j] <= '9') ? std::min(bound * 10 + (text[j] - '0'), 32767L) : 0;
			copies *= (double) bound + 1;
		} else if (i > 0 && (c == '*' || c == '+' || c == '?') && std::strchr("*+?)}", text[i - 1]) != nullptr &&
			   text[i - 1] != '\0')
			copies *= 2;
	}
	return copies > limit;
}

/* A finding: the message on the fuzzer's standard error, then an abort. */
[[noreturn]] __attribute__((format(printf, 1, 2))) inline void fuzz_fail(const char *format, ...)
{
	char text[512];
	va_list args;
	va_start(args, format);
	int n = std::vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	if (n > 0)
		(void) !write(STDERR_FILENO, text, std::min((size_t) n, sizeof(text) - 1));
	std::abort();
}

/* Runs step() with fatal errors returning here; false when one did. */
template <typename Step> bool fuzz_survives_fatal(Step step)
{
	jmp_buf saved;
	std::memcpy(saved, fatal_tag, sizeof(jmp_buf));
	fatal_tag_valid++;
	bool finished = false;
	if (setjmp(fatal_tag) == 0) {
		step();
		finished = true;
	}
	fatal_tag_valid--;
	std::memcpy(fatal_tag, saved, sizeof(jmp_buf));
	return finished;
}

/*
 * Whether step() ends in a fatal error, found in a trial run whose
 * allocations the leak check ignores: a fatal error ends tesk with what
 * it holds, so a leak after one is no finding. The caller undoes the
 * trial and runs the step again only when it finished.
 */
template <typename Step> bool fuzz_ends_in_fatal(Step step)
{
	__lsan_disable();
	bool finished = fuzz_survives_fatal(step);
	__lsan_enable();
	return !finished;
}

#endif
