/*
 * tokentab_test.cpp: the reserved-word table: its byte order, every word
 * found by its name, the lookup in each mode, and the reverse lookup of
 * built-in handlers.
 */
#include "tests/unit/parser/helpers.h"
#include "builtin/builtin.h"

#include <cstring>

// Neighbours must be strictly ascending, which also rules out a word listed twice. strcmp compares
// bytes, so BEGIN stands before and; the first check keeps an empty table from passing unnoticed.
TEST(Tokentab, SortedByByteValue)
{
	ASSERT_GT(tokentab_size, 0);
	for (int i = 1; i < tokentab_size; i++)
		EXPECT_LT(strcmp(tokentab[i - 1].name, tokentab[i].name), 0) << tokentab[i].name;
}

/* The row of a word, or null when the current mode does not know it. */
static const TokenRow *row_of(const char *word)
{
	// Row 0 is a real row; only a negative result means that the word is unknown.
	int row = check_special(word);
	return row < 0 ? nullptr : &tokentab[row];
}

/* The words the language reserves: pattern and statement keywords, directives and built-ins. */
static const char *const reserved_words[] = {
	"BEGIN", "BEGINFILE", "END", "ENDFILE", "and", "asort", "asorti", "atan2", "bindtextdomain",
	"break", "case", "close", "compl", "continue", "cos", "dcgettext", "dcngettext", "default",
	"delete", "do", "else", "eval", "exit", "exp", "extension", "fflush", "for", "func", "function",
	"gensub", "getline", "gsub", "if", "in", "include", "index", "int", "isarray", "length", "load",
	"log", "lshift", "match", "mktime", "next", "nextfile", "or", "patsplit", "print", "printf",
	"rand", "return", "rshift", "sin", "split", "sprintf", "sqrt", "srand", "strftime", "strtonum",
	"sub", "substr", "switch", "system", "systime", "tolower", "toupper", "while", "xor",
};

TEST(Tokentab, EveryKeywordIsFoundByName)
{
	RunModes saved = run_modes;
	run_modes.do_flags = 0;
	for (const char *word : reserved_words) {
		const TokenRow *row = row_of(word);
		ASSERT_NE(row, nullptr) << word;
		EXPECT_STREQ(row->name, word);
	}
	// The list above finds words missing from the table; this loop finds rows that the lookup
	// cannot reach, also for words not in the list.
	for (int i = 0; i < tokentab_size; i++)
		EXPECT_NE(row_of(tokentab[i].name), nullptr) << tokentab[i].name;
	run_modes = saved;
}

// Rows pair a word with mode flags. func shows that the modes differ: it is known under
// DF_TRADITIONAL alone but not with DF_POSIX added, while function stays known there.
TEST(Tokentab, LookupByMode)
{
	struct {
		const char *word;
		uint32_t flags;
		bool found;
	} cases[] = {
		{"length", 0, true}, {"length", DF_TRADITIONAL, true}, {"length", DF_POSIX | DF_TRADITIONAL, true},
		{"BEGIN", 0, true}, {"xor", 0, true}, {"Begin", 0, false}, {"begin", 0, false}, {"nosuch", 0, false},
		{"BEGINFILE", DF_TRADITIONAL, false}, {"switch", DF_TRADITIONAL, false}, {"gensub", DF_TRADITIONAL, false},
		{"func", DF_TRADITIONAL, true}, {"func", DF_POSIX | DF_TRADITIONAL, false},
		{"function", DF_POSIX | DF_TRADITIONAL, true},
	};
	RunModes saved = run_modes;
	for (const auto &c : cases) {
		run_modes.do_flags = c.flags;
		const TokenRow *row = row_of(c.word);
		EXPECT_EQ(row != nullptr, c.found) << c.word;
		if (row != nullptr) {
			EXPECT_STREQ(row->name, c.word);
		}
	}
	run_modes = saved;
}

// Has a handler's signature but is expected in no row, so the reverse lookup has to answer null.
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

// With the lookup refusing switch and BEGINFILE in this mode, the parser must take them as plain
// variable names and accept the assignments.
TEST(Tokentab, ExtensionWordsAreNamesInTraditionalMode)
{
	Compiled r = compile("BEGIN { switch = 1; BEGINFILE = 2 }", DF_TRADITIONAL);
	EXPECT_EQ(r.status, 0) << r.diagnostics;
}
