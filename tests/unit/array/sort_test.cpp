/*
 * sort_test.cpp: sorted listing in every named order (ties, numbers
 * mixed with strings, sub-arrays), cmp_strings, user comparison
 * functions run through the interpreter pointer, and asort/asorti.
 */
#include "array/variant.h"
#include "core/instr.h"
#include "helpers.h"

namespace {

/* x = "b", y = 10, z = "a", w = "10", v = 9, u = sub-array, t = "B" */
Node *mixed_array()
{
	Node *a = new_array("m");
	set(a, S("x"), S("b"));
	set(a, S("y"), N(10));
	set(a, S("z"), S("a"));
	set(a, S("w"), S("10"));
	set(a, S("v"), N(9));
	set(sub_array(a, S("u")), N(1), N(1));
	set(a, S("t"), S("B"));
	return a;
}

struct OrderCase {
	const char *order;
	const char *expected;
};

TEST(SortedListing, EveryNamedOrderOverStringIndices)
{
	// By bytes "10" < "9" < "B" < "a" < "b", so the string order of the values runs y and w, then
	// v, t, z, x, with the sub-array u last. The type order compares 9 and 10 as numbers, which
	// puts v ahead of y.
	const OrderCase cases[] = {
		{ "@ind_str_asc", "t u v w x y z" },
		{ "@ind_str_desc", "z y x w v u t" },
		{ "@ind_num_asc", "t u v w x y z" },	/* all 0: ties by string */
		{ "@ind_num_desc", "z y x w v u t" },
		{ "@val_str_asc", "y w v t z x u" },	/* "10" = "10" tie: y w or w y */
		{ "@val_str_desc", "u x z t v y w" },
		{ "@val_type_asc", "v y w t z x u" },	/* numbers, strings, arrays */
		{ "@val_type_desc", "u x z t w y v" },
	};
	for (const OrderCase &c : cases) {
		Node *a = mixed_array();
		std::string got = keys(a, c.order);
		std::string want = c.expected;
		/* the two equal values "10" may come in either order */
		if (got != want) {
			// Exchanging y and w in the wanted text gives the other order a tie allows: "y w v t z
			// x u" becomes "w y v t z x u". No other difference is accepted.
			std::string swapped = want;
			size_t y = swapped.find('y'), w = swapped.find('w');
			std::swap(swapped[y], swapped[w]);
			EXPECT_EQ(got, swapped) << c.order;
		}
		free_array(a);
	}
}

TEST(SortedListing, NumericValueOrderBreaksTiesByString)
{
	// As numbers the values are 10, 10, 2 and 0. p and q tie, and as text "10" comes before "1e1"
	// because '0' is below 'e'; descending is the exact reverse, tie included.
	Node *a = new_array("a");
	set(a, S("p"), S("10"));
	set(a, S("q"), S("1e1"));
	set(a, S("r"), N(2));
	set(a, S("s"), S("abc"));	/* 0 as a number */
	EXPECT_EQ(keys(a, "@val_num_asc"), "s r p q");
	EXPECT_EQ(keys(a, "@val_num_desc"), "q p r s");
	free_array(a);
}

TEST(SortedListing, IntegerIndicesNumericAndStringOrder)
{
	Node *a = new_array("a");
	// The subscript "x" counts as 0 in a numeric order, so it lands between -5 and 1. As text, '-'
	// is below the digits and "10" comes before "2", since the first byte decides.
	for (double d : { 10.0, 1.0, 2.0, -5.0 })
		set(a, N(d), N(d));
	set(a, S("x"), N(0));
	EXPECT_EQ(keys(a, "@ind_num_asc"), "-5 x 1 2 10");
	EXPECT_EQ(keys(a, "@ind_str_asc"), "-5 1 10 2 x");
	EXPECT_EQ(keys(a, "@ind_num_desc"), "10 2 1 x -5");
	free_array(a);
}

TEST(SortedListing, PairsForAsortContexts)
{
	Node *a = new_array("a");
	set(a, S("k"), S("v"));
	size_t n;
	// With SORT_ASORTI an element takes two slots, index then value, while n counts elements: 1
	// here for two nodes. The caller releases only the index; the value is left to the array.
	Node **list = assoc_list(a, "@ind_str_asc", SORT_ASORTI, &n);
	ASSERT_EQ(n, 1u);
	EXPECT_EQ(text_of(list[0]), "k");
	EXPECT_EQ(text_of(list[1]), "v");
	unref(list[0]);
	efree(list);
	// n still holds 1 from the call above, so the 0 checked next shows that an empty array stores
	// the count as well as returning null.
	EXPECT_EQ(assoc_list(new_array("e"), "@unsorted", SORT_FOR_IN, &n), nullptr);
	EXPECT_EQ(n, 0u);
	free_array(a);
}

TEST(SortedListing, CmpStrings)
{
	// Bytes compare as unsigned: "\xe9" is 233 and sorts above 'e' at 101. Length matters only
	// when one string is a prefix of the other, so "b" comes after "abc".
	struct Case {
		const char *a, *b;
		int sign;
	} cases[] = {
		{ "", "", 0 }, { "", "a", -1 }, { "a", "", 1 }, { "abc", "abd", -1 },
		{ "ab", "abc", -1 }, { "b", "abc", 1 }, { "\xe9", "e", 1 }, { "ABC", "abc", -1 },
	};
	for (const Case &c : cases) {
		Node *a = S(c.a), *b = S(c.b);
		int r = cmp_strings(a, b);
		EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
		unref(a);
		unref(b);
	}
	/* IGNORECASE: equal when folded, then the bytes decide, never equal */
	core_state.IGNORECASE = true;
	Node *a = S("ABC"), *b = S("abc"), *c = S("abd");
	EXPECT_LT(cmp_strings(a, b), 0);
	EXPECT_LT(cmp_strings(a, c), 0);
	EXPECT_GT(cmp_strings(c, a), 0);
	core_state.IGNORECASE = false;
	EXPECT_LT(cmp_strings(a, c), 0);
	unref(a);
	unref(b);
	unref(c);
}

TEST(SortedListingDeath, BadFunctionNames)
{
	Node *a = new_array("a");
	set(a, N(1), N(1));
	EXPECT_EXIT(keys(a, "not valid"), ::testing::ExitedWithCode(2), "`not valid' is invalid as a function name");
	EXPECT_EXIT(keys(a, ""), ::testing::ExitedWithCode(2), "`' is invalid as a function name");
	EXPECT_EXIT(keys(a, "nosuch"), ::testing::ExitedWithCode(2),
		"sort comparison function `nosuch' is not defined");
	free_array(a);
}

/* ------------------------------------------ user comparison functions */

/* The array the fake comparison deletes from while sorting, if any. */
Node *victim;
int calls;

/* Stands in for the interpreter running cmp(i1, v1, i2, v2): by value, numerically. */
int fake_interpret(Instruction *code)
{
	EXPECT_EQ(code->opcode, Op_func_call);
	EXPECT_EQ(call_arg_count(code), 4);
	EXPECT_EQ(code->next->opcode, Op_stop);
	EXPECT_EQ(core_state.currule, RULE_NONE);
	// The arguments come off in the reverse of the order they were pushed. Separate declarators
	// are evaluated left to right, so the pops keep this order.
	Node *v2 = POP(), *i2 = POP(), *v1 = POP(), *i1 = POP();
	calls++;
	if (victim != nullptr)
		assoc_clear(victim);	/* frees every element the sort holds */
	// The values are read after the array may have been emptied, so their nodes must outlive
	// assoc_clear. A sub-array counts as 1e9, which puts it after the numbers used here.
	double d1 = v1->type == Node_val ? force_number(v1)->numval : 1e9;
	double d2 = v2->type == Node_val ? force_number(v2)->numval : 1e9;
	for (Node *n : { i1, v1, i2, v2 })
		if (n->type == Node_val)
			DEREF(n);
	// One result takes the place of the four arguments. A positive one puts the first element
	// later: 30 - 10 = 20 places p after q.
	PUSH(make_number(d1 - d2));
	return 0;
}

struct UserSort : ::testing::Test {
	int (*saved)(Instruction *) = nullptr;
	long depth = 0;
	void SetUp() override
	{
		// The symbol outlives a single test, so it is installed only once. The sort finds the
		// function by this name, and its four parameters match the four arguments of a comparison.
		if (lookup("cmp") == nullptr) {
			Node *f = install_symbol(estrdup("cmp", 3), Node_func);
			f->param_cnt = 4;
		}
		saved = eval_state.interpret;
		eval_state.interpret = fake_interpret;
		depth = stack_items();
		victim = nullptr;
		calls = 0;
	}
	void TearDown() override
	{
		eval_state.interpret = saved;
		EXPECT_EQ(stack_items(), depth);
	}
};

TEST_F(UserSort, SortsByTheFunctionsAnswer)
{
	Node *a = new_array("a");
	set(a, S("p"), N(30));
	set(a, S("q"), N(10));
	set(a, S("r"), N(20));
	// Starting from a rule other than RULE_NONE makes both steps visible: fake_interpret sees
	// RULE_NONE during the calls, and the old value must be back afterwards.
	core_state.currule = RULE_BEGIN;
	EXPECT_EQ(keys(a, "cmp"), "q r p");
	EXPECT_EQ(core_state.currule, RULE_BEGIN);
	EXPECT_GT(calls, 0);
	free_array(a);
	Node *e = new_array("e");
	calls = 0;
	EXPECT_EQ(keys(e, "cmp"), "");
	EXPECT_EQ(calls, 0);
	free_array(e);
}

TEST_F(UserSort, FunctionDeletingTheArrayDoesNotFreeWhatTheSortReads)
{
	Node *a = new_array("a");
	for (int i = 0; i < 20; i++) {
		std::string v = "value" + std::to_string(i);
		set(a, N(i), S(v.c_str()));
		set(sub_array(a, N(100 + i)), N(1), S(v.c_str()));
	}
	victim = a;
	size_t n;
	Node **list = assoc_list(a, "cmp", SORT_FOR_IN, &n);
	// 20 strings and 20 sub-arrays give 40 indices, although the first comparison already emptied
	// a. The list holds its own references to them, released below.
	EXPECT_EQ(n, 40u);
	EXPECT_EQ(a->table_size, 0u);
	for (size_t i = 0; i < n; i++)
		unref(list[i]);
	efree(list);
	free_array(a);
}

TEST_F(UserSort, AsortWithAFunctionThatDeletes)
{
	Node *a = new_array("a");
	set(a, S("x"), N(3));
	set(a, S("y"), N(1));
	set(sub_array(a, S("z")), N(1), S("in"));
	Node *d = new_array("d");
	victim = a;
	// Arguments are pushed in call order: source, destination, function name. The source is also
	// the victim, so d must be filled from values that survive the clear: 1, 3, then the
	// sub-array.
	PUSH(a);
	PUSH(d);
	PUSH(S("cmp"));
	Node *r = do_asort(3);
	EXPECT_EQ(r->numval, 3);
	unref(r);
	EXPECT_EQ(get(d, N(1)), "1");
	EXPECT_EQ(get(d, N(2)), "3");
	EXPECT_EQ(get(d, N(3)), "<array>");
	free_array(a);
	free_array(d);
}

/* ------------------------------------------------------ asort, asorti */

struct AsortCase {
	const char *name;
	bool indices;
	const char *how;	/* null: two arguments */
	const char *expected;	/* elements 1..n of the result */
};

TEST(Asort, Orders)
{
	// As numbers "b" and "a" are both 0, so in the numeric descending case they tie and fall in
	// reverse string order behind 10.
	const AsortCase cases[] = {
		{ "asort numbers before strings", false, nullptr, "10 a b" },
		{ "asorti string order", true, nullptr, "x y z" },
		{ "asort numeric descending", false, "@val_num_desc", "10 b a" },
		{ "asorti index descending", true, "@ind_str_desc", "z y x" },
		{ "asort by string value", false, "@val_str_asc", "10 a b" },
	};
	for (const AsortCase &c : cases) {
		Node *a = new_array("a");
		set(a, S("x"), S("b"));
		set(a, S("y"), N(10));
		set(a, S("z"), S("a"));
		Node *b = new_array("b");
		PUSH(a);
		PUSH(b);
		int nargs = 2;
		if (c.how != nullptr) {
			PUSH(S(c.how));
			nargs = 3;
		}
		Node *r = c.indices ? do_asorti(nargs) : do_asort(nargs);
		EXPECT_EQ(r->numval, 3) << c.name;
		unref(r);
		std::string got;
		for (int i = 1; i <= 3; i++)
			got += (i > 1 ? " " : "") + get(b, N(i));
		EXPECT_EQ(got, c.expected) << c.name;
		EXPECT_EQ(get(a, S("y")), "10") << c.name;	/* the source is left alone */
		free_array(a);
		free_array(b);
	}
}

TEST(Asort, InPlaceKeepsNameAndCopiesSubArrays)
{
	Node *a = new_array("a");
	set(a, N(5), S("e"));
	set(a, N(9), S("d"));
	set(sub_array(a, N(7)), S("k"), S("deep"));
	const char *name = a->vname;
	PUSH(a);
	Node *r = do_asort(1);
	EXPECT_EQ(r->numval, 3);
	unref(r);
	EXPECT_EQ(a->vname, name);
	EXPECT_EQ(get(a, N(1)), "d");
	EXPECT_EQ(get(a, N(2)), "e");
	// The sub-array was a[7] and sorts last, after both strings. It has to take the name of its
	// new index, "3", and keep a as its parent.
	Node *sub = in_array(a, N(3));
	ASSERT_NE(sub, nullptr);
	ASSERT_EQ(sub->type, Node_var_array);
	EXPECT_EQ(sub->parent_array, a);
	EXPECT_STREQ(sub->vname, "3");
	EXPECT_EQ(get(sub, S("k")), "deep");
	free_array(a);
}

TEST(Asort, IndicesTenBeforeNine)
{
	// Without an order given, asorti compares indices as text, and '1' is below '9'.
	Node *a = new_array("a");
	set(a, N(9), N(1));
	set(a, N(10), N(1));
	Node *b = new_array("b");
	PUSH(a);
	PUSH(b);
	unref(do_asorti(2));
	EXPECT_EQ(get(b, N(1)), "10");
	EXPECT_EQ(get(b, N(2)), "9");
	free_array(a);
	free_array(b);
}

TEST(Asort, EmptySourceEmptiesTheDestination)
{
	Node *a = new_array("a");
	Node *b = new_array("b");
	set(b, S("old"), N(1));
	PUSH(a);
	PUSH(b);
	Node *r = do_asort(2);
	EXPECT_EQ(r->numval, 0);
	unref(r);
	EXPECT_EQ(b->table_size, 0u);
	free_array(a);
	free_array(b);
}

TEST(AsortDeath, Errors)
{
	Node *a = new_array("a");
	Node *sub = sub_array(a, N(1));
	set(sub, N(1), N(1));
	// The pushes are not undone, because this runs only inside EXPECT_EXIT: the child process
	// exits with status 2, and the parent's stack and arrays stay as they were.
	auto run = [](Node *x, Node *y, bool indices) {
		PUSH(x);
		PUSH(y);
		if (indices)
			do_asorti(2);
		else
			do_asort(2);
	};
	EXPECT_EXIT(run(a, sub, false), ::testing::ExitedWithCode(2),
		"asort: cannot use a subarray of first arg for second arg");
	EXPECT_EXIT(run(sub, a, true), ::testing::ExitedWithCode(2),
		"asorti: cannot use a subarray of second arg for first arg");
	EXPECT_EXIT(run(a, N(1), false), ::testing::ExitedWithCode(2), "asort: second argument not an array");
	EXPECT_EXIT(run(N(1), a, true), ::testing::ExitedWithCode(2), "asorti: first argument not an array");
	free_array(a);
}

}
