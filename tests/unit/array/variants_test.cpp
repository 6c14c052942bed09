/*
 * variants_test.cpp: the contracts of the array variants through their
 * method table: which variant a first subscript chooses, lookup, exists,
 * remove, clear, copy and list, integer against string subscripts, the
 * overflow sub-arrays, growth across table sizes, and the settings.
 */
#include "array/variant.h"
#include "helpers.h"

#include <algorithm>
#include <iterator>

namespace {

// The subscript is a function rather than a node, so each case makes its node at the moment it is
// stored; what is the label printed when a case fails.
struct Choice {
	const char *what;
	Node *(*subscript)();
	const ArrayMethods *variant;
};

TEST(ArrayVariants, FirstSubscriptChoosesTheVariant)
{
	// A text counts as an integer when it is spelled as the integer itself would print, so "7"
	// joins 7 while "01", "-0", "+3" and " 3" stay strings. Integers from 0 to 2147483647 go to
	// the compact variant and negative ones down to -2147483648 to the integer variant. One step
	// beyond either end, as with 2147483648 or "-2147483649", the subscript is a string.
	const Choice cases[] = {
		{ "1", [] { return N(1); }, &cint_array_func },
		{ "0", [] { return N(0); }, &cint_array_func },
		{ "\"7\"", [] { return S("7"); }, &cint_array_func },
		{ "3.0", [] { return N(3.0); }, &cint_array_func },
		{ "-1", [] { return N(-1); }, &int_array_func },
		{ "\"-3\"", [] { return S("-3"); }, &int_array_func },
		{ "-2147483648", [] { return N(-2147483648.0); }, &int_array_func },
		{ "2147483648", [] { return N(2147483648.0); }, &str_array_func },
		{ "1.5", [] { return N(1.5); }, &str_array_func },
		{ "\"01\"", [] { return S("01"); }, &str_array_func },
		{ "\"-0\"", [] { return S("-0"); }, &str_array_func },
		{ "\"+3\"", [] { return S("+3"); }, &str_array_func },
		{ "\" 3\"", [] { return S(" 3"); }, &str_array_func },
		{ "\"3 \"", [] { return S("3 "); }, &str_array_func },
		{ "\"x\"", [] { return S("x"); }, &str_array_func },
		{ "\"\"", [] { return dupnode(Nnull_string); }, &str_array_func },
		{ "\"2147483647\"", [] { return S("2147483647"); }, &cint_array_func },
		{ "\"2147483648\"", [] { return S("2147483648"); }, &str_array_func },
		{ "\"-2147483648\"", [] { return S("-2147483648"); }, &int_array_func },
		{ "\"-2147483649\"", [] { return S("-2147483649"); }, &str_array_func },
		{ "\"99999999999\"", [] { return S("99999999999"); }, &str_array_func },
		{ "\"12a\"", [] { return S("12a"); }, &str_array_func },
		{ "\"1-2\"", [] { return S("1-2"); }, &str_array_func },
		{ "\"--1\"", [] { return S("--1"); }, &str_array_func },
		{ "\"-\"", [] { return S("-"); }, &str_array_func },
	};
	for (const Choice &c : cases) {
		Node *a = new_array("a");
		set(a, c.subscript(), N(1));
		EXPECT_EQ(a->array_func, c.variant) << c.what;
		EXPECT_EQ(a->table_size, 1u) << c.what;
		free_array(a);
	}
}

TEST(ArrayVariants, IsIntegerUpdatesTheSubscript)
{
	Node *s = S("42");
	// Marks the text as possibly numeric, the way input arrives, so that the check below can see
	// is_integer take the mark off again.
	s->flags |= MAYBE_NUM;
	// A match is reported by a non-null result and also written back into the node: the value 42
	// is stored, and the flags then describe a known integer.
	ASSERT_NE(is_integer(nullptr, s), nullptr);
	EXPECT_EQ(s->numval, 42);
	EXPECT_TRUE(s->flags & NUMINT);
	EXPECT_TRUE(s->flags & NUMBER);
	EXPECT_FALSE(s->flags & MAYBE_NUM);
	unref(s);
	EXPECT_EQ(is_integer(nullptr, Nnull_string), nullptr);
	Node *big = N(1e12);
	big->flags |= NUMINT;	/* known integer, but beyond 32 bits */
	EXPECT_EQ(is_integer(nullptr, big), nullptr);
	unref(big);
}

/* Each starting subscript puts the array in one variant; the others go on top. */
TEST(ArrayVariants, IntegerAndStringSubscriptsInEveryVariant)
{
	// 5, -5 and "k" start the compact, integer and string variants in turn, so the same later
	// subscripts travel through three different layouts and must read back alike.
	Node *(*firsts[])() = { [] { return N(5); }, [] { return N(-5); }, [] { return S("k"); } };
	for (auto first : firsts) {
		Node *a = new_array("a");
		set(a, first(), S("first"));
		set(a, N(3), S("three"));
		set(a, S("03"), S("oh-three"));
		set(a, S("-0"), S("minus-zero"));
		set(a, N(-7), S("minus-seven"));
		set(a, N(2147483647.0), S("max"));
		set(a, N(1e15), S("huge"));
		EXPECT_EQ(get(a, S("3")), "three");
		EXPECT_EQ(get(a, N(3)), "three");
		EXPECT_EQ(get(a, S("03")), "oh-three");
		EXPECT_EQ(get(a, S("-0")), "minus-zero");
		// "-0" was stored as a string of its own, so 0 is absent. Asking for it must not create it
		// either, or the count of 7 below would be 8.
		EXPECT_EQ(get(a, N(0)), "<absent>");
		EXPECT_EQ(get(a, S("-7")), "minus-seven");
		EXPECT_EQ(get(a, S("2147483647")), "max");
		// 1e15 is past the 32-bit range and is therefore filed under its text, which is why the
		// sixteen digits written out find it.
		EXPECT_EQ(get(a, S("1000000000000000")), "huge");
		// The first element and the six after it. A smaller count would mean that 3 and "03" had
		// merged, a larger one that a read had added an element.
		EXPECT_EQ(a->table_size, 7u);
		// Removing "03" must leave 3 alone, and the second attempt reports that nothing was there.
		EXPECT_TRUE(del(a, S("03")));
		EXPECT_FALSE(del(a, S("03")));
		EXPECT_EQ(get(a, N(3)), "three");
		EXPECT_EQ(a->table_size, 6u);
		free_array(a);
	}
}

TEST(ArrayVariants, LookupOfAnExistingElementKeepsItsSlot)
{
	Node *subs[] = { N(4), N(-4), S("four") };
	for (Node *sub : subs) {
		Node *a = new_array("a");
		// Looking up an absent subscript creates the element with the null string as its value and
		// returns the address of its slot. Callers store through that address, so further lookups
		// have to give the same one while the array is unchanged.
		Node **slot = assoc_lookup(a, sub);
		EXPECT_EQ(*slot, Nnull_string);
		EXPECT_EQ(assoc_lookup(a, sub), slot);
		EXPECT_EQ(assoc_exists(a, sub), slot);
		EXPECT_EQ(a->table_size, 1u);
		// The lookups leave the test's own reference to the subscript in place, so it is released
		// here, before the array.
		unref(sub);
		free_array(a);
	}
}

TEST(ArrayVariants, RemovingTheLastElementEmptiesTheArray)
{
	Node *a = new_array("a");
	set(a, N(-1), S("v"));
	EXPECT_EQ(a->array_func, &int_array_func);
	EXPECT_TRUE(del(a, N(-1)));
	// An emptied array goes back to the null variant with no table, which is what lets the next
	// first subscript choose again.
	EXPECT_EQ(a->array_func, &null_array_func);
	EXPECT_EQ(a->table_size, 0u);
	EXPECT_EQ(a->nodes, nullptr);
	set(a, S("s"), S("v"));	/* the next first element chooses afresh */
	EXPECT_EQ(a->array_func, &str_array_func);
	EXPECT_FALSE(del(a, S("t")));
	free_array(a);
}

TEST(ArrayVariants, IntegerArrayOverflowTakesOverWhenIntegersGo)
{
	Node *a = new_array("arr");
	// The pointer is kept, not a copy of the text, so the later comparison shows that the very
	// same name storage survives the change of variant.
	const char *name = a->vname;
	set(a, N(-1), S("minus"));
	set(a, S("x"), S("ex"));
	// The owner's count includes the overflow: one integer here and one string in xarray make 2.
	EXPECT_EQ(a->table_size, 2u);
	ASSERT_NE(a->xarray, nullptr);
	EXPECT_EQ(a->xarray->array_func, &str_array_func);
	EXPECT_EQ(keys(a, "@unsorted"), "x -1");	/* overflow elements first */
	// With -1 gone the integer part is empty, and the string array that hung below takes over the
	// node of a itself. It must keep a's name and drop the XARRAY mark, since a is again an array
	// in its own right.
	EXPECT_TRUE(del(a, N(-1)));
	EXPECT_EQ(a->array_func, &str_array_func);
	EXPECT_EQ(a->vname, name);
	EXPECT_FALSE(a->flags & XARRAY);
	EXPECT_EQ(get(a, S("x")), "ex");
	EXPECT_EQ(a->table_size, 1u);
	free_array(a);
}

TEST(ArrayVariants, CompactArrayOverflowChain)
{
	// Three kinds of subscript give a chain of three arrays: 0 stays in the compact one, -1 goes
	// to the integer array under it, and "x" to the string array under that.
	Node *a = new_array("a");
	set(a, N(0), S("zero"));
	set(a, N(-1), S("minus"));
	set(a, S("x"), S("ex"));
	EXPECT_EQ(a->array_func, &cint_array_func);
	ASSERT_NE(a->xarray, nullptr);
	EXPECT_EQ(a->xarray->array_func, &int_array_func);
	ASSERT_NE(a->xarray->xarray, nullptr);
	EXPECT_EQ(a->xarray->xarray->array_func, &str_array_func);
	// 0 is the one element held in a's own tables, so a filled slot at index NHAT shows where 0 is
	// kept.
	EXPECT_NE(static_cast<Node **>(a->nodes)[array_state.NHAT], nullptr);
	EXPECT_EQ(a->table_size, 3u);
	// The deepest overflow is listed first, hence the string, then the negative integer, then 0.
	EXPECT_EQ(keys(a, "@unsorted"), "x -1 0");
	/* integers gone: the string part remains, under the same name */
	EXPECT_TRUE(del(a, N(0)));
	EXPECT_TRUE(del(a, N(-1)));
	EXPECT_EQ(a->array_func, &str_array_func);
	EXPECT_EQ(get(a, S("x")), "ex");
	free_array(a);
}

TEST(ArrayVariants, CompactArrayCapacityThreshold)
{
	Node *a = new_array("a");
	// Integers this far apart would need large, nearly empty tables. The first three stay compact;
	// 3000000 goes to the overflow although its sign and range would suit the compact part.
	const double subs[] = { 1, 1000000, 2000000, 3000000 };
	for (double d : subs)
		set(a, N(d), N(d));
	// Capacity counts slots rather than elements: 2080 of them for the three integers kept here.
	EXPECT_EQ(a->array_capacity, 2080u);
	ASSERT_NE(a->xarray, nullptr);
	EXPECT_EQ(a->xarray->table_size, 1u);
	// Asks the overflow array directly, because the same question put to a would succeed wherever
	// the element was.
	EXPECT_TRUE(has(a->xarray, N(3000000)));
	for (double d : subs)
		EXPECT_EQ(get(a, N(d)), text_of(N(d)));
	// 3000000 leads because overflow elements come first; the compact part follows in ascending
	// order.
	EXPECT_EQ(keys(a, "@unsorted"), "3000000 1 1000000 2000000");
	free_array(a);
}

TEST(ArrayVariants, CompactArrayListsInNumericOrder)
{
	Node *a = new_array("a");
	const double subs[] = { 10, 2, 1, 1024, 0, 70000, 3 };
	for (double d : subs)
		set(a, N(d), N(d));
	EXPECT_EQ(keys(a, "@unsorted"), "0 1 2 3 10 1024 70000");
	EXPECT_EQ(keys(a, "@ind_num_desc"), "70000 1024 10 3 2 1 0");
	// String order compares digit by digit, so "1024" comes before "2".
	EXPECT_EQ(keys(a, "@ind_str_asc"), "0 1 10 1024 2 3 70000");
	for (double d : subs)
		EXPECT_TRUE(del(a, N(d)));
	EXPECT_EQ(a->array_func, &null_array_func);
	// The capacity has to fall back to 0 with the last element, or a refill would be measured
	// against slots that no longer exist.
	EXPECT_EQ(a->array_capacity, 0u);
	free_array(a);
}

/* Many elements of each kind, in and out, across several table sizes. */
TEST(ArrayVariants, GrowthAndShrinkAcrossTableSizes)
{
	enum { COUNT = 5000 };
	for (int kind = 0; kind < 3; kind++) {
		Node *a = new_array("a");
		// Makes a new node at each call. Kind 0 gives 0 to 4999, kind 1 gives -1 to -5000 (the
		// extra -1 keeps 0 out), and kind 2 gives "k0" to "k4999", one range for each variant.
		auto subscript = [kind](int i) -> Node * {
			if (kind == 0)
				return N(i);
			if (kind == 1)
				return N(-i - 1);
			std::string s = "k" + std::to_string(i);
			return S(s.c_str());
		};
		for (int i = 0; i < COUNT; i++)
			set(a, subscript(i), N(i));
		EXPECT_EQ(a->table_size, static_cast<size_t>(COUNT));
		for (int i = 0; i < COUNT; i++)
			ASSERT_EQ(get(a, subscript(i)), std::to_string(i)) << kind << " " << i;
		// Removes the even half first, leaving 2500 elements, so the next loop can show that
		// survivors stay reachable after their neighbours have gone.
		for (int i = 0; i < COUNT; i += 2)
			ASSERT_TRUE(del(a, subscript(i)));
		for (int i = 0; i < COUNT; i++)
			ASSERT_EQ(has(a, subscript(i)), i % 2 == 1);
		for (int i = 1; i < COUNT; i += 2)
			ASSERT_TRUE(del(a, subscript(i)));
		EXPECT_EQ(a->array_func, &null_array_func) << kind;
		free_array(a);
	}
}

/* Subscripts around the length a bucket holds itself (8 bytes), alike
 * in their first bytes, with NULs, through lookup, copy, list and remove. */
TEST(ArrayVariants, StringSubscriptsOfEveryLength)
{
	// Near twins that a careless comparison would merge: "a" and "a" with a NUL differ in length
	// alone, "abcdefgh" fills the 8 bytes exactly, and "abcdefghi" and "abcdefghj" differ first in
	// the ninth byte.
	const std::string keys[] = {
		"", "a", std::string("a\0", 2), std::string("\0a", 2), "abcdefg", "abcdefgh", "abcdefgX",
		"abcdefghi", "abcdefghj", std::string("abcdefgh\0", 9), "abcdefghijklmnopq",
	};
	// Passes the length explicitly, since several keys contain a NUL at which a C string would
	// end.
	auto key = [](const std::string &k) { return make_string(k.data(), k.size()); };
	Node *a = new_array("a");
	for (size_t i = 0; i < std::size(keys); i++)
		set(a, key(keys[i]), N(static_cast<double>(i)));
	Node *c = make_array();
	c->vname = estrdup("c", 1);
	assoc_copy(a, c);
	for (Node *arr : { a, c }) {
		EXPECT_EQ(arr->table_size, std::size(keys));
		for (size_t i = 0; i < std::size(keys); i++)
			EXPECT_EQ(get(arr, key(keys[i])), std::to_string(i)) << i;
		// Absent keys that share a beginning with stored ones: seven bytes, then eight, then "a"
		// and a NUL.
		EXPECT_FALSE(has(arr, S("abcdefgY")));
		EXPECT_FALSE(has(arr, S("abcdefghk")));
		EXPECT_FALSE(has(arr, key(std::string("a\0b", 3))));
	}
	// This node only carries the request: list reads from its flags what to return.
	Node kind;
	kind.flags = LIST_INDEX;
	Node **list = c->array_func->list(c, &kind);
	std::vector<std::string> listed;
	for (size_t i = 0; i < std::size(keys); i++) {
		// Built with stlen so that NULs are kept. The subscripts in the list are the caller's to
		// release, and the list itself is freed after them.
		listed.emplace_back(list[i]->stptr, list[i]->stlen);
		unref(list[i]);
	}
	efree(list);
	// Hash order is no contract, so both sides are sorted before they are compared.
	std::sort(listed.begin(), listed.end());
	std::vector<std::string> want(std::begin(keys), std::end(keys));
	std::sort(want.begin(), want.end());
	EXPECT_EQ(listed, want);
	for (size_t i = 0; i < std::size(keys); i += 2)
		ASSERT_TRUE(del(a, key(keys[i]))) << i;
	for (size_t i = 0; i < std::size(keys); i++)
		EXPECT_EQ(has(a, key(keys[i])), i % 2 == 1) << i;
	free_array(a);
	free_array(c);
}

/* The tables a cleared compact array gives back serve the next one with
 * no element left over, whatever size the next one reaches. */
TEST(ArrayVariants, ClearedCompactTablesServeTheNextArrayEmpty)
{
	// Sizes rise and fall on purpose: 2 follows 3000, so tables that held many elements are
	// followed by a small fill, and three rounds repeat each change of size.
	const int fills[] = { 5, 40, 1, 3000, 2 };
	Node *a = new_array("a");
	for (int round = 0; round < 3; round++)
		for (int n : fills) {
			for (int i = 1; i <= n; i++)
				set(a, N(i), N(i * 2));
			ASSERT_EQ(a->array_func, &cint_array_func);
			ASSERT_EQ(a->table_size, static_cast<size_t>(n));
			// 0 and n + 1 lie just outside the fill. After 3000, a stale element 3 would show up
			// here when n is 2.
			EXPECT_FALSE(has(a, N(0)));
			EXPECT_FALSE(has(a, N(n + 1)));
			EXPECT_EQ(get(a, N(n)), std::to_string(n * 2));
			// A second array is built while a is still full, and freed before a is cleared; it
			// must not see a's elements or old ones.
			Node *b = new_array("b");
			set(b, N(n + 7), S("other"));
			EXPECT_EQ(b->table_size, 1u);
			EXPECT_FALSE(has(b, N(1)));
			free_array(b);
			assoc_clear(a);
			EXPECT_EQ(a->array_func, &null_array_func);
		}
	free_array(a);
}

TEST(ArrayVariants, HashTableSizesStepAtTheChainLimit)
{
	Node *s = new_array("s"), *i = new_array("i");
	for (int n = 1; n <= 381; n++) {
		std::string k = "k" + std::to_string(n);
		set(s, S(k.c_str()), N(n));
		set(i, N(-n), N(n));
		// The table grows when the elements reach three per bucket: 38 still fit 13 buckets, the
		// 39th (3 * 13) moves to 127, and the 381st (3 * 127) to 1021. String and integer tables
		// must step at the same counts.
		size_t want = n < 39 ? 13 : n < 381 ? 127 : 1021;
		ASSERT_EQ(s->array_size, want) << n;
		ASSERT_EQ(i->array_size, want) << n;
	}
	free_array(s);
	free_array(i);
}

TEST(ArrayVariants, ClearReleasesSubArrays)
{
	Node *a = new_array("a");
	// Builds two levels of nesting, plus "s" in a's overflow, so one clear has to release
	// sub-arrays within sub-arrays and the overflow too. sub and subsub must not be used after it.
	Node *sub = sub_array(a, N(1));
	set(sub, S("x"), S("y"));
	Node *subsub = sub_array(sub, N(-2));
	set(subsub, N(3), S("deep"));
	set(a, S("s"), S("scalar"));
	assoc_clear(a);
	EXPECT_EQ(a->array_func, &null_array_func);
	EXPECT_EQ(a->table_size, 0u);
	EXPECT_EQ(a->xarray, nullptr);
	free_array(a);
}

TEST(ArrayVariants, CopyIsDeep)
{
	Node *(*firsts[])() = { [] { return N(1); }, [] { return N(-1); }, [] { return S("s"); } };
	for (auto first : firsts) {
		Node *a = new_array("a");
		set(a, first(), S("first"));
		set(a, S("str"), N(2));
		set(a, N(-9), N(3));
		Node *sub = sub_array(a, N(7));
		set(sub, N(1), S("inner"));

		Node *b = new_array("b");
		set(b, S("old"), N(0));
		// The copy replaces what b held, so "old" has to be gone and not merged in.
		assoc_copy(a, b);
		EXPECT_EQ(b->array_func, a->array_func);
		EXPECT_EQ(b->table_size, a->table_size);
		EXPECT_FALSE(has(b, S("old")));
		EXPECT_EQ(get(b, S("str")), "2");
		Node *bsub = in_array(b, N(7));
		ASSERT_NE(bsub, nullptr);
		ASSERT_EQ(bsub->type, Node_var_array);
		// The nested array must be a new node whose parent is b; its full name is built through
		// that parent and so begins with b.
		EXPECT_NE(bsub, sub);
		EXPECT_EQ(bsub->parent_array, b);
		EXPECT_STREQ(bsub->vname, "7");
		EXPECT_STREQ(make_aname(bsub), "b[\"7\"]");
		std::string before = keys(a, "@ind_str_asc");
		// Deleting a[7] releases the original sub-array. If the copy shared anything with it, the
		// reads through bsub and b below would fail.
		EXPECT_TRUE(del(a, N(7)));
		EXPECT_EQ(get(bsub, N(1)), "inner");
		EXPECT_EQ(keys(b, "@ind_str_asc"), before);
		free_array(a);
		free_array(b);
	}
}

TEST(ArrayVariants, ListKinds)
{
	Node *a = new_array("a");
	set(a, N(2), S("10"));
	set(a, N(1), S("9"));
	Node kind;
	// Asking for subscripts and values gives pairs: list[0] and list[1] are subscript 1 and its
	// value 9, list[2] and list[3] are 2 and 10. The other two flags ask for subscripts as text
	// and values as numbers.
	kind.flags = LIST_INDEX | LIST_VALUE | LIST_INDEX_STR | LIST_VALUE_NUM;
	Node **list = a->array_func->list(a, &kind);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(text_of(list[0]), "1");
	EXPECT_TRUE(list[0]->flags & STRCUR);
	EXPECT_TRUE(list[1]->flags & NUMCUR);
	EXPECT_EQ(list[1]->numval, 9);
	EXPECT_EQ(text_of(list[2]), "2");
	// Only the subscripts are released; the values at the odd places still belong to the array.
	unref(list[0]);
	unref(list[2]);
	efree(list);

	// Asks for a single subscript, so only list[0] may be read. Without the string flag it comes
	// as an integer, marked INTIND.
	kind.flags = LIST_INDEX | LIST_ONE_INDEX;
	list = a->array_func->list(a, &kind);
	EXPECT_EQ(list[0]->numval, 1);
	EXPECT_TRUE(list[0]->flags & INTIND);
	unref(list[0]);
	efree(list);
	free_array(a);
	kind.flags = LIST_INDEX;
	EXPECT_EQ(a->array_func->list(a, &kind), nullptr);
}

TEST(ArrayVariants, HashFunctions)
{
	size_t code;
	EXPECT_EQ(awk_hash("a", 1, 13, &code), 97u % 13);
	EXPECT_EQ(code, 97u);
	// Each step multiplies the code by 65599 and adds the next byte: 97 * 65599 + 98 = 6363201,
	// which is below 2^31 and so passes the modulus unchanged.
	EXPECT_EQ(awk_hash("ab", 2, 1u << 31, &code), 98u + 65599u * 97u);
	// The byte 0xff enters as -1 and not as 255, so the code is 0xffffffff and the bucket
	// 0x7fffffff.
	EXPECT_EQ(awk_hash("\xff", 1, 1u << 31, &code), 0xffffffffu % (1u << 31));
	size_t z1, z2;
	zub_hash_string("abc", 3, 127, &z1);
	zub_hash_string("abd", 3, 127, &z2);
	EXPECT_NE(z1, z2);
	// The place for the full code may be null when the caller wants just the bucket.
	EXPECT_LT(zub_hash_string("abc", 3, 127, nullptr), 127u);
}

/* NHAT near its top: the threshold must not overflow, and elements still land. */
TEST(ArrayVariants, CompactArrayWithLargeNhat)
{
	const char *settings[] = { "30", "31" };
	for (const char *nhat : settings) {
		setenv("NHAT", nhat, 1);
		// init reads NHAT from the environment, so the variable must be set before this call.
		cint_array_func.init(nullptr, nullptr);
		// The threshold is 2^(NHAT + 1), that is 2^31 and 2^32 here. Neither fits a signed 32-bit
		// integer, hence the long long shift.
		EXPECT_EQ(array_state.THRESHOLD, 1LL << (atoi(nhat) + 1));
		Node *a = new_array("a");
		const double subs[] = { 0, 5, 1 << 20, 2147483647.0 };
		for (double d : subs)
			set(a, N(d), N(d));
		for (double d : subs)
			EXPECT_EQ(get(a, N(d)), text_of(N(d)));
		EXPECT_EQ(keys(a, "@ind_num_asc"), "0 5 1048576 2147483647");
		// Freed before the next turn changes NHAT, which the tables are indexed by.
		free_array(a);
	}
	// Puts the shared setting back to 10 for the tests that follow. The variable is removed after
	// init has read it, so the state stays at 2^11 = 2048.
	setenv("NHAT", "10", 1);
	cint_array_func.init(nullptr, nullptr);
	unsetenv("NHAT");
	EXPECT_EQ(array_state.THRESHOLD, 2048);
}

TEST(ArrayVariants, NamesForMessages)
{
	Node *arr = new_array("arr");
	Node *x = sub_array(arr, S("x"));
	EXPECT_STREQ(array_vname(x), "arr[\"x\"]");
	Node *y = sub_array(x, S("y"));
	EXPECT_STREQ(make_aname(y), "arr[\"x\"][\"y\"]");

	Node b, c;
	// These references are made by hand on the stack with literal names, so they are not released;
	// freeing arr takes x and y along.
	memset(&b, 0, sizeof(b));
	memset(&c, 0, sizeof(c));
	b.type = c.type = Node_array_ref;
	b.vname = const_cast<char *>("b");
	c.vname = const_cast<char *>("c");
	b.orig_array = b.prev_array = x;
	// c stands for x but was reached through b, so the message walks prev_array from c to b before
	// it names the original.
	c.orig_array = x;
	c.prev_array = &b;
	EXPECT_STREQ(array_vname(&c), "c (from b, from arr[\"x\"])");
	b.orig_array = b.prev_array = arr;
	c.orig_array = arr;
	EXPECT_STREQ(array_vname(&c), "c (from b, from arr)");
	free_array(arr);
}

}
