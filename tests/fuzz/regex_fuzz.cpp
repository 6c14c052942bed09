/*
 * regex_fuzz.cpp: fuzz target of the regular-expression compiler and
 * matcher. Input: one byte of options (bit 0 case folding, bit 1 POSIX
 * syntax, bit 2 traditional syntax, bit 3 intervals, bit 4 a subject that
 * does not start a line), the pattern up to the first NUL byte, then the
 * subject. A pattern the engine accepts must compile in the DFA too (but
 * for an interval count the DFA refuses as too big), and the DFA's
 * answer, the engine's yes/no answer and its positional answer must
 * agree; a match must lie inside the subject.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <vector>

namespace {

enum Option : uint8_t { FOLD = 1, POSIX = 2, TRADITIONAL = 4, INTERVALS = 8, NOT_BOL = 16 };

void set_syntax(uint8_t options)
{
	uint32_t flags = 0;
	if ((options & POSIX) != 0)
		flags |= DF_POSIX | DF_TRADITIONAL;
	else if ((options & TRADITIONAL) != 0)
		flags |= DF_TRADITIONAL;
	if ((options & INTERVALS) != 0)
		flags |= DF_RE_INTERVAL;
	run_modes.do_flags = flags;
	resetup();
}

[[noreturn]] void mismatch(const char *what, int dfa_first, int yes_no, int positional)
{
	fuzz_fail("regex fuzz: %s (dfa-first %d, yes/no %d, positional %d)\n", what, dfa_first, yes_no, positional);
}

/*
 * The one refusal of the DFA alone: an interval count above 32767, which
 * the engine reads as ordinary text. tesk stops with that fatal error.
 */
bool dfa_refused_size()
{
	std::fflush(fuzz_diagnostics.fp);
	long written = std::ftell(fuzz_diagnostics.fp);
	static const char last[] = "fatal: Regular expression too big\n";
	size_t n = sizeof(last) - 1;
	return written >= (long) n && std::memcmp(fuzz_diagnostics.buf + written - n, last, n) == 0;
}

bool matched(int answer) { return answer >= 0; }

/* Searches the subject three ways and checks that the answers agree. */
void compare(CompiledRegex *with_dfa, CompiledRegex *engine, std::vector<char> &subject, size_t length, int flags)
{
	int dfa_first = research(with_dfa, subject.data(), 0, length, flags);
	int yes_no = research(engine, subject.data(), 0, length, flags);
	int positional = research(engine, subject.data(), 0, length, flags | SEARCH_WANT_POSITION);
	if (dfa_first == -2 || yes_no == -2 || positional == -2)
		return;	/* the engine ran out of memory: no answer to compare */
	if (matched(dfa_first) != matched(yes_no) || matched(yes_no) != matched(positional))
		mismatch("answers differ", dfa_first, yes_no, positional);
	if (!matched(positional))
		return;
	const MatchRegisters &r = engine->registers;
	if (r.start == nullptr || r.start[0] != positional || r.end[0] < r.start[0] || (size_t) r.end[0] > length)
		mismatch("match outside the subject", dfa_first, yes_no, positional);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_runtime();
	if (size < 1)
		return 0;
	fuzz_begin_input();
	uint8_t options = data[0];
	const char *rest = reinterpret_cast<const char *>(data + 1);
	size_t rest_len = size - 1;
	const char *nul = static_cast<const char *>(std::memchr(rest, '\0', rest_len));
	size_t pattern_len = nul != nullptr ? (size_t) (nul - rest) : rest_len;
	/* Both texts get the writable byte after them that compilation and search need. */
	std::vector<char> pattern(rest, rest + pattern_len);
	pattern.push_back('\0');
	std::vector<char> subject;
	if (nul != nullptr)
		subject.assign(nul + 1, rest + rest_len);
	size_t subject_len = subject.size();
	subject.push_back('\0');

	set_syntax(options);
	/* As in tesk: IGNORECASE is no special variable in POSIX or traditional mode. */
	bool fold = (options & FOLD) != 0 && (options & (POSIX | TRADITIONAL)) == 0;
	CompiledRegex *engine = make_regexp(pattern.data(), pattern_len, fold, false, false);
	if (engine == nullptr) {
		return 0;
	}
	if (fuzz_ends_in_fatal([&] { refree(make_regexp(pattern.data(), pattern_len, fold, true, false)); })) {
		refree(engine);
		if (!dfa_refused_size())
			fuzz_fail("regex fuzz: the engine compiles the pattern, the DFA does not\n");
		return 0;
	}
	CompiledRegex *with_dfa = make_regexp(pattern.data(), pattern_len, fold, true, false);
	compare(with_dfa, engine, subject, subject_len, (options & NOT_BOL) != 0 ? SEARCH_NOT_BOL : 0);
	refree(with_dfa);
	refree(engine);
	return 0;
}
