/*
 * scan_test.cpp: the record scanners through get_a_record, fed from a
 * pipe two bytes per read: records and RT under RS newline, one other
 * character and paragraph mode, buffer growth, and the end of input.
 */
#include "io_helpers.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

/* Every record of data as (record, RT) under the RS given. */
Records scan_all(const char *rs, const std::string &data)
{
	set_var(FS_node, "\n", set_FS);	/* paragraph mode needs no regex then */
	set_var(RS_node, rs, set_RS);
	int p[2];
	EXPECT_EQ(pipe(p), 0);
	EXPECT_EQ(write(p[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
	close(p[1]);
	InputBuffer *iop = iop_finish(iop_alloc(p[0], "pipe", 0));
	EXPECT_TRUE(iop->valid);
	EXPECT_EQ(iop->read_size, 2u);
	Records out;
	char *text;
	int errcode = 0;
	long len;
	while ((len = get_a_record(&text, iop, &errcode)) != -1) {
		out.emplace_back(std::string(text != nullptr ? text : "", len), text_of(RT_node->var_value));
		EXPECT_LE(iop->record_start, iop->data_end) << "offset past the data";
	}
	EXPECT_EQ(errcode, 0);
	iop_close(iop);
	set_var(RS_node, "\n", set_RS);
	set_var(FS_node, " ", set_FS);
	return out;
}

struct ScanCase {
	const char *rs;
	std::string data;
	Records records;
};

TEST(Scan, RecordsAndRT)
{
	const ScanCase cases[] = {
		{"\n", "a\nb\n", {{"a", "\n"}, {"b", "\n"}}},
		{"\n", "a\nbcd", {{"a", "\n"}, {"bcd", ""}}},
		{"\n", "\n\n", {{"", "\n"}, {"", "\n"}}},
		{"\n", "", {}},
		{";", "x;yz;;", {{"x", ";"}, {"yz", ";"}, {"", ";"}}},
		{"", "\n\na\nb\n\n\nc", {{"a\nb", "\n\n\n"}, {"c", ""}}},
		{"", "a\nb", {{"a\nb", ""}}},
		{"", "ab\nc", {{"ab\nc", ""}}},
		{"", "a\n", {{"a", "\n"}}},
		{"", "a\n\n", {{"a", "\n\n"}}},
		{"", "\n\n\n", {}},
		{"", "a\n\nb\n", {{"a", "\n\n"}, {"b", "\n"}}},
		{"", "a\n\n\nb\n\nc", {{"a", "\n\n\n"}, {"b", "\n\n"}, {"c", ""}}},
		{"\n+", "a\n\n\nb\n", {{"a", "\n\n\n"}, {"b", "\n"}}},
		{"x|xy", "1xy2x3", {{"1", "xy"}, {"2", "x"}, {"3", ""}}},
		{"[0-9]+", "a12b345", {{"a", "12"}, {"b", "345"}}},
		{"ab", "1ab2a", {{"1", "ab"}, {"2a", ""}}},
	};
	for (const ScanCase &c : cases) {
		std::string shown = c.data;
		EXPECT_EQ(scan_all(c.rs, c.data), c.records) << "RS '" << c.rs << "' data '" << shown << "'";
	}
}

TEST(Scan, LongRecordGrowsBuffer)
{
	std::string line(5000, 'y');
	Records got = scan_all("\n", line + "\nz\n");
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].first, line);
	EXPECT_EQ(got[1].first, "z");
}

TEST(Scan, ParagraphModeSplitsOnNewlineAndFS)
{
	set_var(FS_node, "\n", set_FS);
	set_var(RS_node, "", set_RS);
	set_record("a b\nc", 5);
	EXPECT_EQ(fields(), (std::vector<std::string>{"a b", "c"}));
	set_var(RS_node, "\n", set_RS);
	set_var(FS_node, " ", set_FS);
}

}
