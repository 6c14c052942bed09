/*
 * opnames_test.cpp: the opcode, node-type and flag name tables: the
 * sentinels, the names and texts of every opcode of the list, the
 * refusals of unknown and text-less opcodes, and the joining of flag
 * names.
 */
#include "core/awk.h"
#include "interp/interp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(OpcodeNames, NamesAndTexts)
{
	EXPECT_STREQ(opcode2str(Op_illegal), "Op_illegal");
	EXPECT_STREQ(opcode2str(Op_push), "Op_push");
	EXPECT_STREQ(opcode2str(Op_cond_exp), "Op_cond_exp");
	EXPECT_STREQ(op2str(Op_plus_i), " + ");
	EXPECT_STREQ(op2str(Op_concat), " ");
	EXPECT_STREQ(op2str(Op_not), "! ");
	EXPECT_STREQ(op2str(Op_subscript_lhs), "[]");
	EXPECT_STREQ(op2str(Op_in_array), " in ");
	EXPECT_STREQ(op2str(Op_K_print_rec), "print");
	EXPECT_STREQ(op2str(Op_K_arrayfor), "for");
	EXPECT_STREQ(op2str(Op_K_function), "function");
}

/* Every row of the opcode list: its name finds it again, and its text is the one printed. */
TEST(OpcodeNames, EveryOpcodeRoundTrips)
{
	static const struct { OpCode op; const char *name, *text; } rows[] = {
#define NAME_ROW(op, text, slots, handler, owns, print, list) {op, #op, text},
		TESK_OPCODES(NAME_ROW)
#undef NAME_ROW
	};
	std::map<std::string, int> by_name;
	for (int op = Op_illegal; op < Op_final; op++)
		by_name.emplace(opcode2str(static_cast<OpCode>(op)), op);
	EXPECT_EQ(by_name.size(), (size_t) Op_final) << "two opcodes share a name";
	for (const auto &row : rows) {
		EXPECT_EQ(by_name[row.name], row.op) << row.name;
		if (row.text != nullptr) {
			EXPECT_STREQ(op2str(row.op), row.text) << row.name;
		}
		EXPECT_GE(opcode_slots(row.op), 1) << row.name;
	}
}

TEST(OpcodeNamesDeathTest, Refusals)
{
	EXPECT_EXIT(op2str(Op_push), testing::ExitedWithCode(2),
		    "fatal: opcode Op_push not an operator or keyword");
	/* whatever its number, an opcode past the list is reported with it */
	EXPECT_EXIT(opcode2str(Op_final), testing::ExitedWithCode(2),
		    "fatal: unknown opcode " + std::to_string(Op_final));
	EXPECT_EXIT(op2str(static_cast<OpCode>(200)), testing::ExitedWithCode(2), "fatal: unknown opcode 200");
}

TEST(NodeTypeNames, SentinelAndUnknown)
{
	EXPECT_STREQ(nodetype2str(Node_val), "Node_val");
	EXPECT_STREQ(nodetype2str(Node_instruction), "Node_instruction");
	EXPECT_STREQ(nodetype2str(Node_final), "Node_final --- this should never appear");
	EXPECT_STREQ(nodetype2str(static_cast<NodeType>(25)), "unknown nodetype 25");
}

TEST(FlagNames, Joining)
{
	EXPECT_STREQ(flags2str(0x1F), "MALLOC|STRING|STRCUR|NUMCUR|NUMBER");
	EXPECT_STREQ(flags2str(NO_EXT_SET), "");
	EXPECT_STREQ(flags2str(0), "");
	EXPECT_STREQ(flags2str(NO_EXT_SET | XARRAY | MALLOC), "MALLOC|XARRAY");
	EXPECT_STREQ(flags2str(0x80000000u | WSTRCUR), "WSTRCUR");
}

TEST(FlagNames, OwnTables)
{
	static const FlagName tab[] = {{4, "FOUR"}, {1, "ONE"}, {0, nullptr}};
	EXPECT_STREQ(genflags2str(5, tab), "FOUR|ONE");
	EXPECT_STREQ(genflags2str(2, tab), "");
}

TEST(FlagNamesDeathTest, BufferOverflow)
{
	static const std::string long_name(600, 'N');
	static const FlagName tab[] = {{1, long_name.c_str()}, {2, long_name.c_str()}, {0, nullptr}};
	EXPECT_STREQ(genflags2str(1, tab), long_name.c_str());
	EXPECT_EXIT(genflags2str(3, tab), testing::ExitedWithCode(2), "buffer overflow in genflags2str");
}

} // namespace
