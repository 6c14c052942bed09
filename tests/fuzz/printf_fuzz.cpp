/*
 * printf_fuzz.cpp: fuzz target of the printf engine. Input: one byte of
 * run modes (bit 0 lint, bit 1 POSIX, bit 2 traditional), the format up
 * to the first NUL byte, then up to 16 arguments separated by NUL bytes.
 * The first byte of an argument chooses its kind: a string, a number
 * from the next eight raw bytes, input text that may be a number, or a
 * number read from the text. The engine must answer a text or end in a
 * clean fatal error, without a crash, an internal error or a leak. Widths
 * and precisions stay at most four digits, and an argument that a star
 * may read as one below 10000, so that no output needs gigabytes.
 */
#include "tests/fuzz/fuzz_support.h"
#include "builtin/builtin.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

enum { MAX_ARGS = 16, MAX_DIGITS = 4 };
constexpr double MAX_STAR = 10000;

bool has_long_digit_run(const std::string &format)
{
	size_t run = 0;
	for (char c : format) {
		run = (c >= '0' && c <= '9') ? run + 1 : 0;
		if (run > MAX_DIGITS)
			return true;
	}
	return false;
}

Node *make_arg(const std::string &chunk)
{
	if (chunk.empty())
		return make_string("", 0);
	std::string text = chunk.substr(1);
	switch (chunk[0] & 3) {
	case 0:
		return make_string(text.data(), text.size());
	case 1: {
		double d = 0;
		std::memcpy(&d, text.data(), std::min(sizeof(d), text.size()));
		return make_number(d);
	}
	case 2: {
		Node *n = make_string(text.data(), text.size());
		n->flags |= MAYBE_NUM;
		return n;
	}
	default:
		return make_number(std::strtod(text.c_str(), nullptr));
	}
}

/* An argument that a star may read as a width or precision stays below MAX_STAR. */
Node *tame(Node *n)
{
	double d = force_number(n)->numval;
	if (std::isfinite(d) && std::fabs(d) < MAX_STAR)
		return n;
	unref(n);
	return make_number(0);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_runtime();
	if (size < 1)
		return 0;
	std::vector<std::string> parts(1);
	for (size_t i = 1; i < size; i++) {
		if (data[i] == '\0' && parts.size() <= MAX_ARGS)
			parts.emplace_back();
		else
			parts.back().push_back((char) data[i]);
	}
	const std::string &format = parts[0];
	if (has_long_digit_run(format))
		return 0;
	bool star = format.find('*') != std::string::npos;
	fuzz_begin_input();
	run_modes.do_flags = fuzz_dialect_modes(data[0]);

	/* The engine reads the arguments from index 1; index 0 is the format's slot. */
	static Node *args[MAX_ARGS + 2];
	long count = (long) parts.size();
	args[0] = make_string(format.data(), format.size());
	for (long i = 1; i < count; i++)
		args[i] = star ? tame(make_arg(parts[i])) : make_arg(parts[i]);
	Node *result = nullptr;
	(void) fuzz_survives_fatal([&] { result = format_tree(format.data(), format.size(), args, count); });
	unref(result);
	for (long i = 0; i < count; i++)
		unref(args[i]);
	run_modes.do_flags = 0;
	return 0;
}
