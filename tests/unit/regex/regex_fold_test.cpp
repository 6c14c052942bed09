/*
 * regex_fold_test.cpp: case-insensitive matching in C.UTF-8 with letters
 * whose upper case is longer (ɐ ɑ ɫ) or shorter (ı ſ) than themselves.
 * Every short subject over a small alphabet and some long ones, searched
 * from every character start, must give what a case-exact search of the
 * upper-cased pattern over the upper-cased subject gives, mapped back to
 * raw offsets.
 */
#include "tests/unit/regex/regex_support.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace {

/*
 * A text upper-cased by characters, with the raw offset of each byte and
 * one for its end, and the upper-cased position of each raw character.
 */
struct Folded {
	std::string text;
	std::vector<int32_t> raw;
	std::vector<std::pair<int32_t, int32_t>> starts;
};

Folded fold(const std::string &s)
{
	Folded f;
	size_t i = 0;
	while (i < s.size()) {
		mbstate_t state{};
		wchar_t w;
		size_t n = mbrtowc(&w, s.data() + i, s.size() - i, &state);
		f.starts.emplace_back(int32_t(i), int32_t(f.text.size()));
		if (n == 0 || n > s.size() - i) {
			f.text += s[i];
			f.raw.push_back(int32_t(i));
			i++;
			continue;
		}
		char up[MB_LEN_MAX];
		mbstate_t out{};
		size_t m = wcrtomb(up, wchar_t(towupper(wint_t(w))), &out);
		for (size_t k = 0; k < m; k++) {
			f.text += up[k];
			f.raw.push_back(int32_t(i + (k < n ? k : n - 1)));
		}
		i += n;
	}
	f.raw.push_back(int32_t(s.size()));
	f.starts.emplace_back(int32_t(s.size()), int32_t(f.text.size()));
	return f;
}

/* "start-end" of every pair, or "nomatch", from a search of s from start. */
std::string answer(Pattern &p, const std::string &s, int32_t start, size_t pairs,
		   const std::vector<int32_t> *raw = nullptr)
{
	int32_t at = p.search(s, start);
	if (at < 0)
		return "nomatch";
	auto map = [&](int32_t x) { return raw ? (*raw)[size_t(x)] : x; };
	std::string out;
	for (size_t i = 0; i < pairs; i++) {
		if (p.registers().start[i] < 0)
			out += " -";
		else
			out += " " + std::to_string(map(p.registers().start[i])) + "-" +
			       std::to_string(map(p.registers().end[i]));
	}
	return out;
}

const char *const alphabet[] = {"a", "b", "x", "B", "\xc9\x90" /* ɐ */, "\xc9\x91" /* ɑ */,
				"\xc9\xab" /* ɫ */, "\xc4\xb1" /* ı */, "\xc5\xbf" /* ſ */};

const char *const patterns[] = {
	"ab", "(a)(b)", "(b)", "b", "a|b", "a.b", "(.)b", "x*b", "x*", "[ab]+", "b$", "^.",
	"(\xc9\x90)(a)", "\xc9\x90+b", "(s)", "i.", "(\xc9\xab|b)(x?)", "(a|ab)(b*)",
};

class Folding : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!locale_.ok())
			GTEST_SKIP() << "no C.UTF-8 locale";
	}
	LocaleScope locale_{"C.UTF-8"};
};

TEST_F(Folding, EveryMatchIsFoundAtRawOffsets)
{
	std::vector<std::string> subjects{""};
	for (size_t from = 0, length = 0; length < 4; length++) {
		size_t to = subjects.size();
		for (size_t i = from; i < to; i++)
			for (const char *c : alphabet)
				subjects.push_back(subjects[i] + c);
		from = to;
	}
	/* Longer texts make the buffer grow while folded characters change its length. */
	uint32_t x = 7;
	for (int i = 0; i < 300; i++) {
		std::string s;
		for (int n = 8 + i % 50; n > 0; n--) {
			x = x * 1103515245 + 12345;
			s += alphabet[(x >> 16) % (sizeof alphabet / sizeof *alphabet)];
		}
		subjects.push_back(s);
	}
	for (const char *text : patterns) {
		Pattern folding(text, RE_SYNTAX_AWK | RE_ICASE);
		Pattern exact(fold(text).text, RE_SYNTAX_AWK);
		ASSERT_TRUE(folding.ok() && exact.ok()) << text;
		size_t pairs = folding.buffer().group_count + 1;
		for (const std::string &s : subjects) {
			Folded f = fold(s);
			for (auto [start, up] : f.starts)
				ASSERT_EQ(answer(folding, s, start, pairs), answer(exact, f.text, up, pairs, &f.raw))
					<< "/" << text << "/ on \"" << s << "\" from " << start;
		}
	}
}

}
