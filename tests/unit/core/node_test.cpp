/*
 * node_test.cpp: making values (escape processing, adopted buffers,
 * numbers), sharing and copying them (a field's copy is independent),
 * releasing them (unref and DEREF thresholds), the block allocator's
 * refill and reuse order, recycled text buffers, and the wide-character
 * form of a value with its searches under a UTF-8 locale.
 */
#include "core/awk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <malloc.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Built from stlen rather than up to a NUL, so a value that holds a NUL byte, as the "\\0" case
// below makes, is compared whole.
std::string text_of(const Node *n)
{
	return std::string(n->stptr, n->stlen);
}

TEST(MakeStrNode, PlainCopy)
{
	// Five bytes: a, b, a backslash, t, c. Without STR_SCAN the backslash and the t stay two
	// separate bytes.
	const char src[] = "ab\\tc";
	Node *n = make_str_node(src, 5, 0);
	EXPECT_EQ(text_of(n), "ab\\tc");
	EXPECT_NE(n->stptr, src);
	EXPECT_EQ(n->stptr[5], '\0');
	EXPECT_EQ(n->flags, uint32_t(MALLOC | STRING | STRCUR));
	EXPECT_EQ(n->refcount, 1);
	EXPECT_EQ(n->stfmt, -1);
	EXPECT_EQ(n->wstptr, nullptr);
	unref(n);
}

TEST(MakeStrNode, Escapes)
{
	// The expected text is a std::string because one result is a lone NUL byte, which a C string
	// comparison would take for empty.
	const struct {
		const char *in;
		std::string out;
	} cases[] = {
		{"a\\tb", "a\tb"},
		{"abc\\", "abc\\"},
		{"\\101\\x42", "AB"},
		{"\\\"q\\\"", "\"q\""},
		{"a\\\nb", "a\\b"},
		{"\\0", std::string(1, '\0')},
		{"", ""},
	};
	// Lint stays off here, since the row ending in a backslash would otherwise print the warning
	// checked in the next test.
	run_modes.do_flags = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.in);
		Node *n = make_str_node(c.in, std::strlen(c.in), STR_SCAN);
		EXPECT_EQ(text_of(n), c.out);
		// The terminator must follow the processed length: "a\\tb" shrinks from 4 bytes to 3, so
		// the NUL belongs at index 3.
		EXPECT_EQ(n->stptr[n->stlen], '\0');
		unref(n);
	}
}

TEST(MakeStrNode, LintReportsTrailingBackslash)
{
	run_modes.do_flags = DF_LINT_ALL;
	testing::internal::CaptureStderr();
	Node *n = make_str_node("x\\", 2, STR_SCAN);
	std::string err = testing::internal::GetCapturedStderr();
	// run_modes outlives this test, so lint is switched off again before the checks.
	run_modes.do_flags = 0;
	EXPECT_EQ(text_of(n), "x\\");
	EXPECT_EQ(err, "tesk: warning: backslash at end of string\n");
	unref(n);
}

TEST(MakeStrNode, AdoptsTheCallersBuffer)
{
	// The buffer comes from malloc because the value takes it over: unref releases it, and the
	// test must not free it as well.
	char *buf = static_cast<char *>(malloc(8));
	// Seven bytes go in without a terminator and only 5 are adopted, so reading "hello" back shows
	// that a NUL was written over the first '!'.
	std::memcpy(buf, "hello!!", 7);
	Node *n = make_str_node(buf, 5, STR_ADOPT);
	EXPECT_EQ(n->stptr, buf);
	EXPECT_STREQ(n->stptr, "hello");
	unref(n);
}

TEST(MakeStrNode, MultibyteCharactersAreNotEscapes)
{
	// MB_CUR_MAX reads the current locale, so setlocale has to come first, and the program's own
	// copy of the width has to be brought in line by hand.
	ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
	core_state.tesk_mb_cur_max = MB_CUR_MAX;
	/* U+00E9 then an escape; U+4E2D is three bytes */
	const char in[] = "\xc3\xa9\\t\xe4\xb8\xad";
	// The seven bytes become six: only the backslash and t collapse into a tab, while the 2-byte
	// and 3-byte characters pass through.
	Node *n = make_str_node(in, sizeof(in) - 1, STR_SCAN);
	EXPECT_EQ(text_of(n), "\xc3\xa9\t\xe4\xb8\xad");
	unref(n);
	setlocale(LC_ALL, "C");
	core_state.tesk_mb_cur_max = 1;
}

TEST(MakeNumber, HasNoText)
{
	Node *n = make_number(2.5);
	EXPECT_EQ(n->numval, 2.5);
	EXPECT_EQ(n->flags, uint32_t(MALLOC | NUMCUR | NUMBER));
	EXPECT_EQ(n->stptr, nullptr);
	EXPECT_EQ(n->stlen, 0u);
	EXPECT_EQ(n->refcount, 1);
	unref(n);
}

TEST(DupNode, SharesACountedValue)
{
	Node *n = make_string("abc", 3);
	// The value is counted, so dupnode answers the same pointer and raises the count to 2; each
	// holder then owes one unref.
	Node *d = dupnode(n);
	EXPECT_EQ(d, n);
	EXPECT_EQ(n->refcount, 2);
	unref(d);
	EXPECT_EQ(n->refcount, 1);
	EXPECT_EQ(text_of(n), "abc");
	unref(n);
}

TEST(DupNode, CopiesAField)
{
	// The field's text points into this local array at offset 4 and carries no MALLOC flag, so a
	// copy that shared the pointer would depend on the record staying in place.
	char record[] = "one two";
	Node *field = getnode();
	field->type = Node_val;
	field->flags = STRCUR | STRING | FIELD | MAYBE_NUM;
	field->stptr = record + 4;
	field->stlen = 3;
	field->stfmt = -1;
	field->wstptr = nullptr;
	field->wstlen = 0;

	Node *copy = dupnode(field);
	ASSERT_NE(copy, field);
	EXPECT_NE(copy->stptr, field->stptr);
	EXPECT_EQ(text_of(copy), "two");
	EXPECT_EQ(copy->stptr[3], '\0');
	EXPECT_EQ(copy->flags & FIELD, 0u);
	EXPECT_NE(copy->flags & MALLOC, 0u);
	EXPECT_NE(copy->flags & MAYBE_NUM, 0u);
	EXPECT_EQ(copy->refcount, 1);
	unref(copy);
	EXPECT_STREQ(record, "one two");
	EXPECT_EQ(field->stptr, record + 4);
	// Only the block goes back: the text belongs to the local record and must not reach free.
	freenode(field);
}

TEST(DupNode, CopiesTheWideForm)
{
	init_btowc_cache();
	char record[] = "wide";
	Node *field = getnode();
	field->type = Node_val;
	field->flags = STRCUR | FIELD;
	field->stptr = record;
	field->stlen = 4;
	field->wstptr = nullptr;
	field->wstlen = 0;
	force_wstring(field);
	Node *copy = dupnode(field);
	EXPECT_NE(copy->wstptr, field->wstptr);
	EXPECT_EQ(std::wstring(copy->wstptr, copy->wstlen), L"wide");
	EXPECT_NE(copy->flags & WSTRCUR, 0u);
	unref(copy);
	// The wide form is an allocation of its own, unlike the text, so it is released before the
	// block that points to it.
	free_wstr(field);
	freenode(field);
}

TEST(Unref, ReleasesAtZeroOrBelow)
{
	Node *n = make_number(1);
	n->refcount = 0;
	// Read after make_number, which may itself take a block off the list; n->link must then equal
	// this head, as released blocks are pushed in front.
	Node *head = static_cast<Node *>(nextfree[BLOCK_NODE].free_head);
	unref(n);
	EXPECT_EQ(nextfree[BLOCK_NODE].free_head, n);
	EXPECT_EQ(n->link, head);
	unref(nullptr);
}

TEST(Deref, ReleasesOnlyOnTheStepFromOne)
{
	Node *n = make_number(1);
	// The count is set by hand: the first DEREF goes from 2 to 1 and keeps the block, the second
	// goes from 1 to 0 and puts it at the head of the free list.
	n->refcount = 2;
	DEREF(n);
	EXPECT_EQ(n->refcount, 1);
	EXPECT_NE(nextfree[BLOCK_NODE].free_head, n);
	DEREF(n);
	EXPECT_EQ(nextfree[BLOCK_NODE].free_head, n);
}

/* Recycled text buffers hold what was asked, and buffers of any origin may come back. */
TEST(TextBuffers, HoldWhatWasAskedWhateverCameBack)
{
	std::vector<char *> held;
	// Sizes 1, 8, 15 up to 596 are all held at once, so no buffer is reused before the whole range
	// has been handed out.
	for (size_t n = 1; n <= 600; n += 7)
		held.push_back(new_text(n, "test"));
	for (char *p : held)
		free_text(p);
	free_text(static_cast<char *>(std::malloc(5)));		/* adopted from elsewhere */
	free_text(static_cast<char *>(std::malloc(100)));
	free_text(nullptr);
	// Steps of 3 ask for sizes between those given back, such as 4 after 1 and 8, so a recycled
	// buffer has to be chosen by its real capacity.
	for (int round = 0; round < 3; round++)
		for (size_t n = 1; n <= 600; n += 3) {
			char *p = new_text(n, "test");
			// An assertion, so that a buffer too small ends the test before memset writes past it.
			ASSERT_GE(malloc_usable_size(p), n);
			std::memset(p, 'x', n);
			free_text(p);
		}
	// Four bytes leave room for 3 of text and the terminator.
	Node *adopted = make_str_node(static_cast<char *>(std::malloc(4)), 3, STR_ADOPT);
	unref(adopted);
}

TEST(BlockAllocator, RefillsAHundredAtATimeAndReusesLastReleased)
{
	// Emptying the free list, and holding on to what came off it, forces the next getnode to
	// refill.
	std::vector<Node *> taken;
	while (nextfree[BLOCK_NODE].free_head != nullptr)
		taken.push_back(getnode());

	Node *first = getnode();	/* a refill: block 1 of a new run */
	taken.push_back(first);
	// A refill is one contiguous run handed out in address order, so block i is first + i, and
	// after 100 blocks the list is empty.
	for (int i = 1; i < 100; i++) {
		Node *n = getnode();
		EXPECT_EQ(n, first + i);
		taken.push_back(n);
	}
	EXPECT_EQ(nextfree[BLOCK_NODE].free_head, nullptr);

	Node *released = taken.back();
	// Taken out and put back once reused, so the final loop frees each block a single time.
	taken.pop_back();
	freenode(released);
	EXPECT_EQ(getnode(), released);
	taken.push_back(released);

	Node *next_run = getnode();
	taken.push_back(next_run);
	EXPECT_TRUE(next_run < first || next_run >= first + 100);
	EXPECT_EQ(nextfree[BLOCK_NODE].free_head, next_run + 1);

	for (Node *n : taken)
		freenode(n);
}

TEST(BlockAllocator, BucketsHaveTheirOwnRow)
{
	EXPECT_EQ(nextfree[BLOCK_INVALID].block_size, 0u);
	EXPECT_EQ(nextfree[BLOCK_NODE].block_size, sizeof(Node));
	EXPECT_EQ(nextfree[BLOCK_BUCKET].block_size, sizeof(Bucket));
	Bucket *b = static_cast<Bucket *>(more_blocks(BLOCK_BUCKET));
	Bucket *second = static_cast<Bucket *>(nextfree[BLOCK_BUCKET].free_head);
	EXPECT_EQ(second, b + 1);
	// Pushes the block back by hand; its link must be set before it becomes the head, or the rest
	// of the list would be lost.
	b->free_link = second;
	nextfree[BLOCK_BUCKET].free_head = b;
}

/* ----------------------------------------------------- wide-character form */

class WideForm : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Order matters: the width and the cache both depend on the locale just set. TearDown
		// repeats the sequence for "C", so that later tests see single bytes again.
		ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
		core_state.tesk_mb_cur_max = MB_CUR_MAX;
		init_btowc_cache();
	}
	void TearDown() override
	{
		setlocale(LC_ALL, "C");
		core_state.tesk_mb_cur_max = 1;
		init_btowc_cache();
	}
};

TEST_F(WideForm, MapsBytesToCharacters)
{
	/* a, U+00E9 (2 bytes), a byte that starts no character (kept as itself), b */
	Node *n = make_string("a\xc3\xa9\xff" "b", 5);
	size_t *map = nullptr;
	str2wstr(n, &map);
	ASSERT_NE(n->flags & WSTRCUR, 0u);
	// Five bytes give four characters; the stray byte 0xff becomes 0xdcff, that is 0xdc00 plus the
	// byte.
	EXPECT_EQ(std::wstring(n->wstptr, n->wstlen), L"a\u00e9\xdcff" L"b");
	EXPECT_TRUE(is_stray_wide(n->wstptr[2]));
	EXPECT_EQ(n->wstptr[n->wstlen], L'\0');
	// One entry per byte, giving the index of its character: bytes 1 and 2 both belong to
	// character 1.
	const size_t expected[] = {0, 1, 1, 2, 3};
	for (size_t i = 0; i < 5; i++)
		EXPECT_EQ(map[i], expected[i]) << "byte " << i;
	free(map);
	unref(n);
}

TEST_F(WideForm, IsKeptUntilAMapIsAsked)
{
	Node *n = make_string("xy", 2);
	force_wstring(n);
	wchar_t *first = n->wstptr;
	EXPECT_EQ(force_wstring(n)->wstptr, first);
	size_t *map = nullptr;
	// The pointer kept in first is not used after this call, since asking for a map may replace
	// the wide form.
	str2wstr(n, &map);
	EXPECT_EQ(n->wstlen, 2u);
	free(map);
	unref(n);
}

TEST_F(WideForm, NullValuesGetNone)
{
	// The shared null value is swapped for one made here and put back at the end, as other code
	// relies on the global.
	Node *saved = Nnull_string;
	Nnull_string = make_string("", 0);
	EXPECT_EQ(force_wstring(Nnull_string)->flags & WSTRCUR, 0u);
	unref(Nnull_string);
	Nnull_string = saved;
}

TEST_F(WideForm, BackToText)
{
	Node *n = make_string("\xe4\xb8\xad" "a", 4);
	force_wstring(n);
	// Replacing the 1-byte a by a 2-byte character makes the text grow from 4 bytes to 5, so
	// wstr2str must renew both buffer and length.
	n->wstptr[1] = L'\u00e9';
	wstr2str(n);
	EXPECT_EQ(text_of(n), "\xe4\xb8\xad\xc3\xa9");
	unref(n);
}

TEST_F(WideForm, Search)
{
	const wchar_t hay[] = L"Hello W\u00c9rld";
	// Eleven characters without the terminator, the W at index 6 and the d at index 10, the last
	// place a match can start.
	const size_t hs = sizeof(hay) / sizeof(wchar_t) - 1;
	EXPECT_EQ(wstrstr(hay, hs, L"W\u00c9", 2), hay + 6);
	EXPECT_EQ(wstrstr(hay, hs, L"w\u00e9", 2), nullptr);
	EXPECT_EQ(wcasestrstr(hay, hs, L"w\u00e9RLD", 5), hay + 6);
	EXPECT_EQ(wstrstr(hay, hs, L"d", 1), hay + hs - 1);
	// A needle longer than the text, or a null argument, counts as not found.
	EXPECT_EQ(wstrstr(L"ab", 2, L"abc", 3), nullptr);
	EXPECT_EQ(wstrstr(nullptr, 0, L"a", 1), nullptr);
	EXPECT_EQ(wcasestrstr(hay, hs, nullptr, 1), nullptr);
}

} // namespace
