/*
 * tokentab_test.cpp: the reserved-word table: its byte order, the lookup
 * in each mode, and the reverse lookup of built-in handlers.
 */
#include "tests/unit/parser/helpers.h"
#include "builtin/builtin.h"

#include <cstring>

TEST(Tokentab, SortedByByteValue)
{
	ASSERT_EQ(tokentab_size, 69);
	for (int i = 1; i < tokentab_size; i++)
		EXPECT_LT(strcmp(tokentab[i - 1].name, tokentab[i].name), 0) << tokentab[i].name;
}

TEST(Tokentab, LookupByMode)
{
	struct {
		const char *word;
		uint32_t flags;
		int row;
	} cases[] = {
		{"length", 0, 38}, {"length", DF_TRADITIONAL, 38}, {"length", DF_POSIX | DF_TRADITIONAL, 38},
		{"BEGIN", 0, 0}, {"xor", 0, 68}, {"Begin", 0, -1}, {"begin", 0, -1}, {"nosuch", 0, -1},
		{"BEGINFILE", DF_TRADITIONAL, -1}, {"switch", DF_TRADITIONAL, -1}, {"gensub", DF_TRADITIONAL, -1},
		{"func", DF_TRADITIONAL, 27}, {"func", DF_POSIX | DF_TRADITIONAL, -1},
		{"function", DF_POSIX | DF_TRADITIONAL, 28},
	};
	uint32_t saved = do_flags;
	for (const auto &c : cases) {
		do_flags = c.flags;
		EXPECT_EQ(check_special(c.word), c.row) << c.word;
	}
	do_flags = saved;
}

static Node *not_a_builtin(int)
{
	return nullptr;
}

TEST(Tokentab, HandlerNames)
{
	EXPECT_STREQ(getfname(do_length), "length");
	EXPECT_STREQ(getfname(do_substr), "substr");
	EXPECT_EQ(getfname(not_a_builtin), nullptr);
}

TEST(Tokentab, ExtensionWordsAreNamesInTraditionalMode)
{
	Compiled r = compile("BEGIN { switch = 1; BEGINFILE = 2 }", DF_TRADITIONAL);
	EXPECT_EQ(r.status, 0) << r.diagnostics;
}
