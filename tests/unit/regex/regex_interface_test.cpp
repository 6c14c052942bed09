/*
 * regex_interface_test.cpp: the engine's outer interface: the fastmap,
 * the register records handed over by the caller, regcomp and regexec,
 * and the limits that keep untrusted patterns from exhausting memory or
 * the stack.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Patterns are compiled through Pattern or regcomp, and the tests check both the search results
// and the state left in the pattern buffer. One helper turns the fastmap into a string of its
// bytes, so that it can be compared directly. The limit tests build oversized patterns from
// repeated pieces, or run a compilation or search in a forked child, because an address space cap
// set in the test process itself would remain for later tests.
std::string fastmap_of(const char *pattern, RegexSyntax syntax = RE_SYNTAX_AWK)
{
	Pattern p(pattern, syntax);
	if (!p.ok())
		return "error";
	re_compile_fastmap(&p.buffer());
	std::string bytes;
	for (int b = 0; b < 256; b++)
		if (p.buffer().fastmap[b])
			bytes += char(b);
	return bytes.size() == 256 ? "all" : bytes;
}

TEST(Fastmap, HoldsExactlyTheBytesThatCanBeginAMatch)
{
	EXPECT_EQ(fastmap_of("abc"), "a");
	EXPECT_EQ(fastmap_of("ab|cd"), "ac");
	EXPECT_EQ(fastmap_of("[x-z]q"), "xyz");
	EXPECT_EQ(fastmap_of("a*b"), "ab");
	// An anchor consumes nothing, so the a behind it still counts as a possible first byte.
	EXPECT_EQ(fastmap_of("(^a|b)c"), "ab");
	EXPECT_EQ(fastmap_of("\\<w"), "w");
	EXPECT_EQ(fastmap_of(".x"), "all");
	EXPECT_EQ(fastmap_of("Ab", RE_SYNTAX_AWK | RE_ICASE), "Aa");
}

TEST(Fastmap, PatternThatMatchesEmptyDoesNotSkip)
{
	Pattern p("a*");
	re_compile_fastmap(&p.buffer());
	EXPECT_TRUE(p.buffer().can_match_empty);
	// No b can begin a run of a's, yet the empty match at 1 must be found; skipping by the fastmap
	// would run past it.
	EXPECT_EQ(p.search("bbb", 1), 1);
	Pattern q("x");
	re_compile_fastmap(&q.buffer());
	EXPECT_FALSE(q.buffer().can_match_empty);
}

TEST(Fastmap, ComputedAtTheFirstForwardSearch)
{
	Pattern p("q");
	EXPECT_FALSE(p.buffer().fastmap_valid);
	// A range of 0 tries one start only and leaves the fastmap uncomputed.
	EXPECT_EQ(p.search("abq", 2, 0), 2);
	EXPECT_FALSE(p.buffer().fastmap_valid);
	EXPECT_EQ(p.search("abq"), 2);
	EXPECT_TRUE(p.buffer().fastmap_valid);
	EXPECT_EQ(p.search("abcd"), -1);
	// A negative range walks backwards from 2, so the first hit is 2 and not the leftmost 0.
	EXPECT_EQ(p.search("qqq", 2, -2), 2);
}

TEST(Fastmap, TranslatedSubjectBytes)
{
	unsigned char table[256];
	for (int i = 0; i < 256; i++)
		table[i] = static_cast<unsigned char>(i == 'Q' ? 'q' : i);
	Pattern p("q", RE_SYNTAX_AWK, table);
	EXPECT_EQ(p.search("abQ"), 2);
	EXPECT_EQ(p.search("Qab", 2, -2), 0);
}

TEST(Registers, HandedOverArraysAreUsed)
{
	Pattern p("(b)");
	int32_t *starts = static_cast<int32_t *>(std::malloc(5 * sizeof(int32_t)));
	int32_t *ends = static_cast<int32_t *>(std::malloc(5 * sizeof(int32_t)));
	re_set_registers(&p.buffer(), &p.registers(), 5, starts, ends);
	EXPECT_EQ(p.buffer().register_mode, REGISTERS_GROWN);
	ASSERT_EQ(p.search("ab"), 1);
	EXPECT_EQ(p.registers().start, starts);
	// The count stays at the five slots supplied although the pattern needs two; the spare slots
	// are filled with -1.
	EXPECT_EQ(p.registers().count, 5u);
	EXPECT_EQ(starts[1], 1);
	EXPECT_EQ(ends[4], -1);
	MatchRegisters none{};
	// A separate record is passed here, so the one in p keeps its pointers to the arrays.
	re_set_registers(&p.buffer(), &none, 0, nullptr, nullptr);
	EXPECT_EQ(p.buffer().register_mode, REGISTERS_NONE);
}

TEST(Posix, RegcompFlags)
{
	PatternBuffer b;
	ASSERT_EQ(regcomp(&b, "a+(b|c)", COMPILE_EXTENDED), REG_SUCCESS);
	RegisterPair pairs[2];
	EXPECT_EQ(regexec(&b, "xaac", 2, pairs, 0), 0);
	EXPECT_EQ(pairs[1].start, 3);
	EXPECT_EQ(regexec(&b, "xaa", 2, pairs, 0), 1);
	EXPECT_EQ(regexec(&b, "xaac", 2, pairs, 8), REG_BADPAT);
	// With EXEC_START_END the first pair is also input: only "ab" at 1-3 is searched, and the
	// offsets returned still count from the start of the string. A search of the whole text would
	// begin at 0.
	pairs[0].start = 1;
	pairs[0].end = 3;
	EXPECT_EQ(regexec(&b, "aabc", 1, pairs, EXEC_START_END), 0);
	EXPECT_EQ(pairs[0].start, 1);
	EXPECT_EQ(pairs[0].end, 3);
	regfree(&b);
	EXPECT_EQ(b.fastmap, nullptr);

	ASSERT_EQ(regcomp(&b, "^B.", COMPILE_ICASE | COMPILE_NEWLINE), REG_SUCCESS);
	EXPECT_EQ(regexec(&b, "a\nbc", 1, pairs, 0), 0);
	EXPECT_EQ(pairs[0].start, 2);
	// The b does follow a newline, but under COMPILE_NEWLINE the dot cannot take the newline after
	// it.
	EXPECT_EQ(regexec(&b, "a\nb\n", 1, pairs, 0), 1);
	EXPECT_EQ(regexec(&b, "bc", 1, pairs, EXEC_NOT_BOL), 1);
	regfree(&b);

	ASSERT_EQ(regcomp(&b, "(a)", COMPILE_EXTENDED | COMPILE_NO_SUB), REG_SUCCESS);
	// The 7 is a marker: a pattern compiled without sub-matches must leave the caller's pairs
	// untouched.
	pairs[1].start = 7;
	EXPECT_EQ(regexec(&b, "a", 2, pairs, 0), 0);
	EXPECT_EQ(pairs[1].start, 7);
	regfree(&b);

	// In basic syntax a bare parenthesis is an ordinary character; only the escaped one closes a
	// group, and here none is open.
	EXPECT_EQ(regcomp(&b, "a)", 0), REG_SUCCESS);
	regfree(&b);
	EXPECT_EQ(regcomp(&b, "a\\)", 0), REG_EPAREN);
	EXPECT_EQ(b.fastmap, nullptr);
	EXPECT_EQ(b.engine, nullptr);
}

/* ----------------------------------------------------------------- limits */

std::string nested(const char *open, int depth, const char *middle, const char *close)
{
	std::string s;
	for (int i = 0; i < depth; i++)
		s += open;
	s += middle;
	for (int i = 0; i < depth; i++)
		s += close;
	return s;
}

TEST(Limits, PatternsTooBigAreCompileErrors)
{
	const std::string too_big = "Regular expression too big";
	// The first case would expand to 32767 * 32767, over a billion, copies. The fifth never closes
	// its groups, yet must report the size and not the missing parenthesis.
	const std::string cases[] = {
		"a{32767}{32767}",
		"(a{1000}){1000}",
		"((a{100}){100}){100}",
		nested("(", 100000, "a", ")"),
		nested("(", 100000, "a", ""),
		std::string(100000, '$'),
	};
	for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
		Pattern p(cases[i], RE_SYNTAX_POSIX_EXTENDED);
		EXPECT_EQ(p.error(), too_big) << "case " << i;
		EXPECT_EQ(p.buffer().engine, nullptr);
	}
	// A repetition of 32767 is accepted alone, as the next test shows; here the total, 60000 + 40
	// * 32767 = 1370680 characters, is what exceeds the limit.
	Pattern deep(std::string(60000, 'a') + "(b{32767}){40}");
	EXPECT_EQ(deep.error(), too_big);
}

TEST(Limits, LargePatternsWithinTheLimitsStillWork)
{
	Pattern widest("a{32767}");
	EXPECT_TRUE(widest.ok());
	Pattern wide("a{1000}");
	ASSERT_TRUE(wide.ok());
	EXPECT_EQ(wide.search(std::string(999, 'a')), -1);
	EXPECT_EQ(wide.search(std::string(1001, 'a')), 0);
	Pattern deep(nested("(", 200, "a", ")"));
	ASSERT_TRUE(deep.ok());
	EXPECT_EQ(deep.pairs("xa", 2), "1-2 1-2");
	Pattern dollars(std::string(200, '$'));
	EXPECT_EQ(dollars.search("ab"), 2);
	std::string stars(100, '*');
	Pattern starry(std::string("a").append(stars).append("b"), RE_SYNTAX_POSIX_EXTENDED);
	EXPECT_EQ(starry.match("xaaab"), "aaab");
	Pattern leading(std::string(100000, '*') + "a", RE_CONTEXT_INDEP_OPS | RE_NO_BK_PARENS);
	EXPECT_EQ(leading.match("xa"), "a");
	Pattern anchors(std::string(200, '^') + "a");
	EXPECT_EQ(anchors.match("a"), "a");
	std::string alternatives = "^(a";
	for (int i = 0; i < 500; i++)
		alternatives += "|a";
	alternatives += ")";
	Pattern alts(alternatives);
	EXPECT_EQ(alts.match("ab"), "a");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif

/* Runs body in a child whose address space is capped; its exit status. */
template <typename Body> int with_memory_cap(size_t extra_bytes, Body body)
{
	pid_t child = fork();
	if (child == 0) {
		struct rlimit limit;
		getrlimit(RLIMIT_AS, &limit);
		// The first field of statm is the current address space in pages. The cap counts
		// everything already mapped, so the allowance is added on top of it.
		FILE *maps = std::fopen("/proc/self/statm", "r");
		unsigned long pages = 0;
		if (maps) {
			if (std::fscanf(maps, "%lu", &pages) != 1)
				pages = 0;
			std::fclose(maps);
		}
		limit.rlim_cur = pages * size_t(sysconf(_SC_PAGESIZE)) + extra_bytes;
		setrlimit(RLIMIT_AS, &limit);
		// _exit skips the exit handlers and the flushing of stdio buffers that the child inherited
		// from the test process.
		_exit(body());
	}
	int status = 0;
	waitpid(child, &status, 0);
	// Death by a signal becomes 100 plus its number, so a crash, such as 111 for signal 11, cannot
	// pass for the expected 0.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Limits, AllocationFailureWhileCompilingIsMemoryExhausted)
{
	if (under_sanitizer)
		GTEST_SKIP() << "address space limits do not mix with the sanitizer";
	int status = with_memory_cap(8 << 20, [] {
		Pattern p("(abcdefgh){30000}");
		return p.error() == "Memory exhausted" ? 0 : 1;
	});
	EXPECT_EQ(status, 0);
}

TEST(Limits, AllocationFailureWhileSearchingIsNoMatch)
{
	if (under_sanitizer)
		GTEST_SKIP() << "address space limits do not mix with the sanitizer";
	// The subject and the pattern exist before the fork, so they count towards the base size and
	// the 16 MiB is left for the search itself. Being static, the subject needs no capture.
	static std::string subject(64 << 20, 'a');
	Pattern p("(a*)b");
	int status = with_memory_cap(16 << 20, [&p] { return p.search(subject) == -1 ? 0 : 1; });
	EXPECT_EQ(status, 0);
	// The parent was never capped and its pattern is a separate copy from the child's, so it must
	// still search normally.
	EXPECT_EQ(p.search("xaab"), 1);
}

}
