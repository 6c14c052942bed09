/*
 * regex_support.h: a compiled pattern for the engine's tests: compiles
 * under a syntax word, searches with registers and shows the result as
 * text ("start-end" per pair, "-" for an unset pair).
 */
#ifndef TESK_TESTS_REGEX_SUPPORT_H
#define TESK_TESTS_REGEX_SUPPORT_H

#include "regex/regex.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

class Pattern {
public:
	explicit Pattern(const std::string &text, RegexSyntax syntax = RE_SYNTAX_AWK,
			 const unsigned char *translate = nullptr)
	{
		std::memset(&pat_, 0, sizeof pat_);
		pat_.fastmap = static_cast<unsigned char *>(std::malloc(256));
		pat_.translate = translate;
		re_set_syntax(syntax);
		error_ = re_compile_pattern(text.data(), int32_t(text.size()), &pat_);
	}
	~Pattern()
	{
		pat_.translate = nullptr;
		regfree(&pat_);
		std::free(regs_.start);
		std::free(regs_.end);
	}
	Pattern(const Pattern &) = delete;
	Pattern &operator=(const Pattern &) = delete;

	bool ok() const { return error_ == nullptr; }
	std::string error() const { return error_ ? error_ : ""; }
	PatternBuffer &buffer() { return pat_; }
	MatchRegisters &registers() { return regs_; }

	/* The start of the leftmost match from start over range, -1 for none. */
	int32_t search(const std::string &subject, int32_t start = 0, int32_t range = INT32_MIN,
		       bool with_registers = true)
	{
		if (range == INT32_MIN)
			range = int32_t(subject.size()) - start;
		return re_search(&pat_, subject.data(), int32_t(subject.size()), start, range,
				 with_registers ? &regs_ : nullptr);
	}

	/* "start-end" for pairs 0 to count - 1 after a search, "nomatch" without a match. */
	std::string pairs(const std::string &subject, size_t count)
	{
		if (search(subject) < 0)
			return "nomatch";
		std::string out;
		for (size_t i = 0; i < count; i++) {
			if (i)
				out += ' ';
			if (i >= regs_.count || regs_.start[i] == -1)
				out += "-";
			else
				out += std::to_string(regs_.start[i]) + "-" + std::to_string(regs_.end[i]);
		}
		return out;
	}

	/* The text of the whole match, or "nomatch". */
	std::string match(const std::string &subject)
	{
		if (search(subject) < 0)
			return "nomatch";
		return subject.substr(regs_.start[0], regs_.end[0] - regs_.start[0]);
	}

private:
	PatternBuffer pat_;
	MatchRegisters regs_{};
	const char *error_ = nullptr;
};

/* Switches the locale for one test and back to C afterwards. */
class LocaleScope {
public:
	explicit LocaleScope(const char *name) { ok_ = std::setlocale(LC_ALL, name) != nullptr; }
	~LocaleScope() { std::setlocale(LC_ALL, "C"); }
	bool ok() const { return ok_; }

private:
	bool ok_;
};

#endif
