/*
 * fields_test.cpp: the record and its fields under the splitters that
 * need no regular expression (default FS, one character, FS "", the
 * paragraph-mode newline rule, FIELDWIDTHS), NF assignment and the
 * rebuilding of $0, and split() through set_element.
 */
#include "io_helpers.h"

#include <string>
#include <vector>

namespace {

struct SplitCase {
	const char *fs;
	const char *rs;
	const char *record;
	std::vector<std::string> fields;
};

// The blank FS trims both ends and lets tabs and newlines separate too, while a single character
// keeps empty fields: "a,,b," gives four. The match is case-sensitive, so "bAacA" splits only at
// the lower-case a, into "bA" and "cA".
const SplitCase split_cases[] = {
	{" ", "\n", "  a  b  ", {"a", "b"}},
	{" ", "\n", "a\tb\nc", {"a", "b", "c"}},
	{" ", "\n", "", {}},
	{" ", "\n", "   ", {}},
	{",", "\n", "a,,b,", {"a", "", "b", ""}},
	{",", "\n", ",", {"", ""}},
	{"|", "\n", "a|b", {"a", "b"}},
	{"a", "\n", "bAacA", {"bA", "cA"}},
	{"", "\n", "abc", {"a", "b", "c"}},
	{"\t", "\n", "a b\tc", {"a b", "c"}},
	{"\n", "", "a b\nc", {"a b", "c"}},
};

TEST(Fields, SplitByFS)
{
	for (const SplitCase &c : split_cases) {
		set_var(FS_node, c.fs, set_FS);
		set_var(RS_node, c.rs, set_RS);
		set_record(c.record, strlen(c.record));
		EXPECT_EQ(fields(), c.fields) << "FS '" << c.fs << "' on '" << c.record << "'";
	}
	// FS and RS are global state shared by the tests, and several later ones split on blanks
	// without setting FS, so the defaults are put back.
	set_var(RS_node, "\n", set_RS);
	set_var(FS_node, " ", set_FS);
}

TEST(Fields, LazySplitStopsAtRequest)
{
	set_var(FS_node, ",", set_FS);
	set_record("a,b,c,d", 7);
	// Asking for $2 scans only that far, so NF stays at -1, meaning not yet counted. Asking for $4
	// reaches the end of the record and fixes NF at 4.
	EXPECT_EQ(field(2), "b");
	EXPECT_EQ(io_state.NF, -1);
	EXPECT_EQ(field(4), "d");
	EXPECT_EQ(io_state.NF, 4);
	set_var(FS_node, " ", set_FS);
}

TEST(Fields, FieldsPointIntoRecord)
{
	set_record("x yy zzz", 8);
	Node *f = *get_field(2, nullptr);
	EXPECT_EQ(f->stptr, io_state.fields_arr[0]->stptr + 2);
	EXPECT_EQ(f->flags & MALLOC, 0u);
}

TEST(Fields, ValuesReadTheRecordAndKeepIt)
{
	set_record("ab cd", 5);
	const char *buffer = io_state.fields_arr[0]->stptr;
	set_record("ef gh", 5);
	EXPECT_EQ(io_state.fields_arr[0]->stptr, buffer) << "a buffer nothing else reads is written over";

	Node *v = field_value(*get_field(2, nullptr));
	EXPECT_EQ(v->stptr, buffer + 3) << "a field's value reads the record, uncopied";
	EXPECT_EQ(v->flags & (MALLOC | FIELD), 0u);
	// The number conversion happens on the value's own node, so the field must still carry
	// MAYBE_NUM afterwards.
	force_number(v);
	EXPECT_NE((*get_field(2, nullptr))->flags & MAYBE_NUM, 0u) << "converting the value leaves the field";

	set_record("ij kl", 5);
	EXPECT_NE(io_state.fields_arr[0]->stptr, buffer) << "a buffer a value still reads is kept";
	EXPECT_EQ(text_of(v), "gh");
	// Dropping the last reader makes the current buffer reusable. The pointer is fetched again
	// because the previous set_record moved the record to another buffer.
	unref(v);
	buffer = io_state.fields_arr[0]->stptr;
	set_record("mn op", 5);
	EXPECT_EQ(io_state.fields_arr[0]->stptr, buffer);
}

TEST(Fields, BeyondNFIsEmptyAndChangesNothing)
{
	set_record("a b c", 5);
	(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
	Node *f = *get_field(4, nullptr);
	EXPECT_EQ(f, Null_field);
	EXPECT_EQ(io_state.NF, 3);
	EXPECT_EQ(record(), "a b c");
}

TEST(Fields, FSChangeAppliesFromNextRecord)
{
	set_record("a:b c", 5);
	// No field has been requested yet, so the split of this record is still pending when FS
	// changes. It must nevertheless use the old separator and give "a:b" and "c".
	set_var(FS_node, ":", set_FS);
	EXPECT_EQ(fields(), (std::vector<std::string>{"a:b", "c"}));
	set_record("a:b c", 5);
	EXPECT_EQ(fields(), (std::vector<std::string>{"a", "b c"}));
	set_var(FS_node, " ", set_FS);
}

TEST(Fields, AssigningFieldRebuildsWithOFS)
{
	set_var(OFS_node, "-", nullptr);
	set_record("a b c", 5);
	// Fields 4 to 6 come into being empty, which puts four separators between "c" and "g".
	assign_field(7, "g");
	EXPECT_EQ(io_state.NF, 7);
	EXPECT_EQ(record(), "a-b-c----g");
	set_record("a b c", 5);
	// Storing the same text still counts as an assignment, so the blanks of the record turn into
	// OFS.
	assign_field(1, "a");
	EXPECT_EQ(record(), "a-b-c");
	set_var(OFS_node, " ", nullptr);
}

TEST(Fields, NumberFieldKeepsItsValueAfterRebuild)
{
	set_record("a b c", 5);
	VarHook hook;
	Node **slot = get_field(2, &hook);
	unref(*slot);
	*slot = make_number(3.0);
	// The hook must run after the new value is in the slot, since it is what makes the record
	// follow the change.
	hook();
	EXPECT_EQ(record(), "a 3 c");
	Node *f = *get_field(2, nullptr);
	EXPECT_NE(f->flags & NUMCUR, 0u);
	EXPECT_EQ(f->numval, 3.0);
}

TEST(Fields, SetNFTruncatesAndExtends)
{
	// Raising NF from 5 to 7 adds two empty fields, hence the two trailing blanks.
	struct {
		double nf;
		const char *expect;
	} cases[] = {{2, "a b"}, {0, ""}, {7, "a b c d e  "}};
	for (const auto &c : cases) {
		set_record("a b c d e", 9);
		// Splitting is lazy, so NF is brought up to date before its value is replaced; set_NF then
		// applies the new count to the record.
		update_NF();
		unref(NF_node->var_value);
		NF_node->var_value = make_number(c.nf);
		set_NF();
		EXPECT_EQ(record(), c.expect) << c.nf;
	}
}

TEST(Fields, RecordBufferGrows)
{
	// The lengths lie just below, at, just above and far beyond 512; the one blank in the middle
	// shows that fields still split correctly after growth.
	for (size_t len : {511u, 512u, 513u, 5000u}) {
		std::string text(len, 'x');
		text[len / 2] = ' ';
		set_record(text.data(), text.size());
		EXPECT_EQ(record(), text);
		EXPECT_EQ(fields().size(), 2u);
	}
}

struct WidthCase {
	const char *widths;
	const char *record;
	std::vector<std::string> fields;
};

TEST(Fields, FieldWidths)
{
	// Text beyond the last width belongs to no field ("fg" in the first row), and a short record
	// ends with a partial field.
	const WidthCase cases[] = {
		{"2 3", "abcdefg", {"ab", "cde"}},
		{"2 3", "abc", {"ab", "c"}},
		{" 1\t1 ", "xyz", {"x", "y"}},
		{"", "abc", {}},
		{"1 1 1 1 1 1", "abcdef", {"a", "b", "c", "d", "e", "f"}},
	};
	for (const WidthCase &c : cases) {
		set_var(FIELDWIDTHS_node, c.widths, set_FIELDWIDTHS);
		set_record(c.record, strlen(c.record));
		EXPECT_EQ(fields(), c.fields) << "'" << c.widths << "' on '" << c.record << "'";
	}
	EXPECT_EQ(current_field_sep(), USING_FIELDWIDTHS);
	// Assigning FS, even to a blank, is what ends splitting by FIELDWIDTHS.
	set_var(FS_node, " ", set_FS);
	EXPECT_EQ(current_field_sep(), USING_FS);
}

TEST(Split, PiecesAndSeparators)
{
	struct {
		const char *text;
		const char *sep;
		std::vector<std::string> pieces;
		// Index 0 holds what precedes the first piece and index n what follows the last, so n
		// pieces come with n + 1 separators.
		std::vector<std::string> seps;	/* from index 0 */
	} cases[] = {
		{"  a  b  ", " ", {"a", "b"}, {"  ", "  ", "  "}},
		{"a:b", ":", {"a", "b"}, {"", ":", ""}},
		{"abc", "", {"a", "b", "c"}, {"", "", "", ""}},
	};
	for (const auto &c : cases) {
		Node *arr = make_array();
		Node *seps = make_array();
		Node *fs = make_string(c.sep, strlen(c.sep));
		Splitter parseit = strlen(c.sep) == 0 ? null_parse_field
				   : c.sep[0] == ' '   ? def_parse_field
						       : sc_parse_field;
		// The splitter takes the address of a char pointer, so it gets a writable copy including
		// the final NUL, with s as a separate cursor while the vector keeps ownership.
		std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
		char *s = text.data();
		long n = parseit(FIELDS_UNBOUNDED, &s, strlen(c.text), fs, nullptr, set_element,
				 arr, seps, false);
		EXPECT_EQ(n, static_cast<long>(c.pieces.size()));
		EXPECT_EQ(elements(arr, 1, n), c.pieces) << c.text;
		EXPECT_EQ(elements(seps, 0, n), c.seps) << c.text;
		unref(fs);
	}
}

}
