/*
 * command_test.cpp: the lookup of debugger commands: every command by its
 * name and its abbreviation, a prefix shared by several commands refused
 * and one that only one command has accepted, and the handler of each
 * command type.
 */
#include "debug/debug_int.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Row {
	CmdType type;
	const char *name;
	const char *abbreviation;
	CmdHandler handler;
};

const Row rows[] = {
#define X(type, name, abbreviation, handler, ...) {CMD_##type, name, abbreviation, handler},
	TESK_DEBUG_COMMANDS(X)
#undef X
};

/* The command type a word names, CMD_NONE for none (find_command answers the row, type - 1). */
int lookup(const std::string &word)
{
	return find_command(word.c_str(), word.size()) + 1;
}

TEST(DebugCommands, EveryCommandByNameAndAbbreviation)
{
	for (const Row &r : rows) {
		EXPECT_EQ(lookup(r.name), r.type) << r.name;
		if (*r.abbreviation != '\0') {
			EXPECT_EQ(lookup(r.abbreviation), r.type) << r.abbreviation;
		}
	}
}

TEST(DebugCommands, HandlerOfEachType)
{
	for (const Row &r : rows)
		EXPECT_EQ(get_command(r.type), r.handler) << r.name;
}

/* A name, else an abbreviation, else the one command that starts with the word. */
int expected_type(const std::string &word)
{
	for (const Row &r : rows)
		if (word == r.name)
			return r.type;
	for (const Row &r : rows)
		if (word == r.abbreviation)
			return r.type;
	int found = CMD_NONE;
	for (const Row &r : rows)
		if (std::strncmp(r.name, word.c_str(), word.size()) == 0) {
			if (found != CMD_NONE)
				return CMD_NONE;
			found = r.type;
		}
	return found;
}

TEST(DebugCommands, EveryPrefixOfEveryName)
{
	for (const Row &r : rows)
		for (size_t len = 1; len < std::strlen(r.name); len++) {
			std::string prefix(r.name, len);
			EXPECT_EQ(lookup(prefix), expected_type(prefix)) << prefix;
		}
}

TEST(DebugCommands, Examples)
{
	EXPECT_EQ(lookup("disa"), CMD_DISABLE);
	EXPECT_EQ(lookup("dis"), CMD_NONE);	/* disable and display */
	EXPECT_EQ(lookup("b"), CMD_BREAK);	/* an abbreviation, though backtrace starts with it too */
	EXPECT_EQ(lookup("ni"), CMD_NEXTI);
	EXPECT_EQ(lookup("unt"), CMD_UNTIL);
	EXPECT_EQ(lookup("un"), CMD_NONE);
	EXPECT_EQ(lookup("breaks"), CMD_NONE);
	EXPECT_EQ(lookup("x"), CMD_NONE);
}

} // namespace
