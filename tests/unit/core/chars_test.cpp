/*
 * chars_test.cpp: the characters of a text under a UTF-8 locale: the
 * UTF-8 reading agrees with the C library's on every code point and on
 * broken sequences, a byte that starts no character is one character
 * that survives the wide form, and the counts, prefixes and positions
 * that the string built-ins and printf use, with the count a value keeps
 * across an append.
 */
#include "core/awk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

class Chars : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		core_state.tesk_mb_cur_max = MB_CUR_MAX;
		init_btowc_cache();
		ASSERT_TRUE(core_state.text_utf8);
	}
	void TearDown() override
	{
		setlocale(LC_ALL, "C");
		core_state.tesk_mb_cur_max = 1;
		init_btowc_cache();
	}
};

/* The C library's answer: the bytes of the character at text, 1 when it starts none. */
size_t library_length(const unsigned char *text, size_t left, wchar_t *wc)
{
	mbstate_t mbs;
	std::memset(&mbs, 0, sizeof(mbs));
	size_t n = std::mbrtowc(wc, reinterpret_cast<const char *>(text), left, &mbs);
	return n == 0 || n == (size_t) -1 || n == (size_t) -2 ? 1 : n;
}

TEST_F(Chars, EveryCodePointReadsAndWritesAsTheLibraryDoes)
{
	for (uint32_t cp = 1; cp <= 0x10FFFF; cp++) {
		char lib[MB_LEN_MAX], ours[MB_LEN_MAX];
		mbstate_t mbs;
		std::memset(&mbs, 0, sizeof(mbs));
		size_t n = std::wcrtomb(lib, (wchar_t) cp, &mbs);
		if (n == (size_t) -1)
			continue;
		size_t len;
		ASSERT_EQ(wide_char_at(lib, n, &len), (wchar_t) cp) << std::hex << cp;
		ASSERT_EQ(len, n) << std::hex << cp;
		std::memset(&mbs, 0, sizeof(mbs));
		ASSERT_EQ(wide_to_bytes((wchar_t) cp, ours, &mbs), n) << std::hex << cp;
		ASSERT_EQ(std::memcmp(lib, ours, n), 0) << std::hex << cp;
	}
}

TEST_F(Chars, BrokenSequencesAreOneByteAsForTheLibrary)
{
	/* Every lead byte, every second byte, tails that continue, stop or end early. */
	static const unsigned char tails[][4] = {
		{0x80, 0x80, 0x80, 0x80}, {0xBF, 0xBF, 0xBF, 0xBF}, {0xA0, 0x80, 0x80, 0x80},
		{0x9F, 0xBF, 0xBF, 0xBF}, {0x8F, 0x41, 0x80, 0x80}, {0x41, 0x80, 0x80, 0x80},
	};
	for (unsigned lead = 0x80; lead < 0x100; lead++)
		for (unsigned second = 0; second < 0x100; second++)
			for (const auto &tail : tails) {
				unsigned char text[6] = {(unsigned char) lead, (unsigned char) second, tail[0], tail[1], tail[2], tail[3]};
				for (size_t left = 1; left <= 6; left++) {
					wchar_t wc = 0;
					size_t expect = library_length(text, left, &wc);
					size_t len;
					wchar_t got = wide_char_at(reinterpret_cast<const char *>(text), left, &len);
					ASSERT_EQ(len, expect) << std::hex << lead << " " << second << " left " << left;
					ASSERT_EQ(char_byte_length(reinterpret_cast<const char *>(text), left), expect);
					if (expect > 1)
						ASSERT_EQ(got, wc);
					else
						ASSERT_EQ(got, (wchar_t) (0xDC00 + lead));
				}
			}
}

TEST(AsciiPrefix, StopsAtTheFirstByteAboveASCII)
{
	char text[48];
	for (size_t len = 0; len <= sizeof(text); len++) {
		std::memset(text, 'a', sizeof(text));
		ASSERT_EQ(ascii_prefix(text, len), len);
		for (size_t at = 0; at < len; at++) {
			std::memset(text, 'a', sizeof(text));
			text[at] = (char) 0x80;
			if (at + 1 < len)
				text[len - 1] = (char) 0xFF;
			ASSERT_EQ(ascii_prefix(text, len), at) << "length " << len;
		}
	}
}

TEST_F(Chars, CountsPrefixesAndPositions)
{
	/* x, e-acute, a stray 0xFF, y; then overlong and truncated forms */
	const std::string s = "x\xc3\xa9\xffy";
	EXPECT_EQ(count_chars(s.data(), s.size()), 4u);
	EXPECT_EQ(count_chars("\xc0\x80", 2), 2u);
	EXPECT_EQ(count_chars("\xe2\x82", 2), 2u);
	EXPECT_EQ(count_chars("\xe2\x82" "a", 3), 3u);
	EXPECT_EQ(count_chars("\xff\xfe\xfd", 3), 3u);
	EXPECT_EQ(count_chars("a\0b", 3), 3u);
	EXPECT_EQ(count_chars("abcdefghijklmnop\xe2\x82\xac", 19), 17u);

	size_t n = 2;
	EXPECT_EQ(prefix_bytes(s.data(), s.size(), &n), 3u);
	EXPECT_EQ(n, 2u);
	n = 9;
	EXPECT_EQ(prefix_bytes(s.data(), s.size(), &n), 5u);
	EXPECT_EQ(n, 4u);

	const size_t index_of_byte[] = {0, 1, 1, 2, 3, 4};
	for (size_t b = 0; b <= s.size(); b++) {
		size_t start;
		EXPECT_EQ(char_index(s.data(), s.size(), b, &start), index_of_byte[b]) << "byte " << b;
		EXPECT_EQ(start, b == 2 ? 1u : b) << "byte " << b;
	}
}

/* The characters of a text as the C library walks it, a byte that starts none counted alone. */
size_t library_count(const std::string &text)
{
	const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
	size_t count = 0;
	for (size_t i = 0; i < text.size(); count++) {
		wchar_t wc;
		i += library_length(p + i, text.size() - i, &wc);
	}
	return count;
}

/* Pieces to place in ASCII text: characters of two to six bytes, and the broken forms. */
const std::string count_pieces[] = {
	"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf8\x88\x80\x80\x80", "\xfc\x84\x80\x80\x80\x80",
	"\xe0\xa4\x85", "\xed\x9f\xbf", "\xc2\x80",	/* valid, with the leads whose second byte is limited */
	"\x80", "\xbf\xbf", "\xc3", "\xe2\x82", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80",
	"\xf5\x80\x80\x80", "\xfe", "\xff", "\xc3\xa9\xa9", "\xe2\x82\xac\x80", "\xe2\xc3\xa9", std::string("\0", 1),
};

TEST_F(Chars, CountsAgreeWithTheLibraryAtEveryPlaceOfABlock)
{
	for (size_t len = 0; len <= 70; len++)
		for (const std::string &p : count_pieces)
			for (size_t at = 0; at <= len; at++) {
				std::string text(len, 'a');
				text.insert(at, p);
				ASSERT_EQ(count_chars(text.data(), text.size()), library_count(text))
					<< "length " << len << " at " << at << " piece " << std::hex << (unsigned) (unsigned char) p[0];
			}
}

TEST_F(Chars, CountsAgreeWithTheLibraryOnMixedTexts)
{
	/* A fixed walk through mixed texts of up to 300 bytes: mostly valid, now and then broken. */
	uint32_t seed = 12345;
	auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return seed >> 16; };
	const size_t npieces = sizeof(count_pieces) / sizeof(count_pieces[0]);
	for (int round = 0; round < 20000; round++) {
		std::string text;
		size_t want = next() % 300;
		bool broken = next() % 4 == 0;
		while (text.size() < want) {
			unsigned pick = next() % 16;
			if (pick < 10)
				text += (char) ('a' + next() % 26);
			else if (pick < 14 || broken)
				text += count_pieces[broken ? next() % npieces : next() % 5];
			else
				text += "\xc3\xbc";
		}
		ASSERT_EQ(count_chars(text.data(), text.size()), library_count(text)) << "round " << round;
	}
}

TEST_F(Chars, StrayBytesSurviveTheWideForm)
{
	Node *n = make_string("\xff" "a\xc3\xa9\xe2\x82", 6);
	force_wstring(n);
	EXPECT_EQ(n->wstlen, 5u);
	EXPECT_EQ(value_chars(n), 5u);
	wstr2str(n);
	EXPECT_EQ(std::string(n->stptr, n->stlen), "\xff" "a\xc3\xa9\xe2\x82");
	unref(n);
}

TEST_F(Chars, AValueKeepsItsCountUntilItsTextChanges)
{
	Node *n = make_string("a\xc3\xa9", 3);
	EXPECT_EQ(value_chars(n), 2u);
	EXPECT_NE(n->flags & CHARCNT, 0u);
	Node *copy = r_dupnode(n);
	EXPECT_EQ(value_chars(copy), 2u);
	EXPECT_NE(copy->flags & CHARCNT, 0u);
	free_wstr(n);
	EXPECT_EQ(n->flags & CHARCNT, 0u);
	unref(copy);
	unref(n);
}

/* Appends t2's text to t1's in place, as x = x y does, and answers t1's count then. */
size_t append(Node *t1, const char *text, size_t len)
{
	Node *t2 = make_string(text, len);
	t1->stptr = static_cast<char *>(realloc(t1->stptr, t1->stlen + len + 2));
	std::memcpy(t1->stptr + t1->stlen, text, len);
	t1->stlen += len;
	t1->stptr[t1->stlen] = '\0';
	append_text_forms(t1, t2);
	unref(t2);
	return value_chars(t1);
}

TEST_F(Chars, AppendKeepsTheCountOnlyWhereItHolds)
{
	Node *n = make_string("ab", 2);
	force_wstring(n);
	EXPECT_EQ(append(n, "\xc3\xa9", 2), 3u);
	EXPECT_NE(n->flags & CHARCNT, 0u);
	/* A lead byte at the end is completed by the next text: counted again. */
	EXPECT_EQ(append(n, "\xe2\x82", 2), 5u);
	EXPECT_EQ(append(n, "\xac", 1), 4u);
	EXPECT_EQ(std::string(n->stptr + 4, 3), "\xe2\x82\xac");
	EXPECT_EQ(append(n, "z", 1), 5u);
	unref(n);
}

}
