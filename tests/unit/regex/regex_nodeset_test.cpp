/*
 * regex_nodeset_test.cpp: the sorted node sets the automaton is built
 * from, and the table of automaton states found again by node set and
 * context.
 */
#include "regex/regex_internal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Builds a set by appending, so callers list the elements in ascending order, as every call here
// does. The array taken by re_node_set_alloc passes to the caller, which releases it with
// re_node_set_free.
NodeSet make(std::initializer_list<int32_t> elements)
{
	NodeSet set;
	re_node_set_alloc(&set, int32_t(elements.size()));
	for (int32_t e : elements)
		re_node_set_insert_last(&set, e);
	return set;
}

std::string show(const NodeSet &set)
{
	std::string out;
	for (int32_t i = 0; i < set.size; i++) {
		if (i)
			out += ',';
		out += std::to_string(set.elements[i]);
	}
	return out;
}

TEST(NodeSet, Operations)
{
	NodeSet set = make({3, 7, 9});
	// The result is the index plus one, which leaves 0 free to mean absent: 7 sits at index 1 and
	// gives 2.
	EXPECT_EQ(re_node_set_contains(&set, 7), 2);
	EXPECT_EQ(re_node_set_contains(&set, 8), 0);
	EXPECT_EQ(re_node_set_contains(&set, 3), 1);

	NodeSet dest = make({2, 5, 9});
	NodeSet src = make({1, 5});
	// 5 is in both sets and appears once in the result.
	ASSERT_EQ(re_node_set_merge(&dest, &src), REG_SUCCESS);
	EXPECT_EQ(show(dest), "1,2,5,9");

	// a and b share 4 and 8. 8 is in the target already, so only 4 is new.
	NodeSet a = make({1, 4, 6, 8}), b = make({4, 5, 8, 10}), into = make({0, 8});
	ASSERT_EQ(re_node_set_add_intersect(&into, &a, &b), REG_SUCCESS);
	EXPECT_EQ(show(into), "0,4,8");

	NodeSet joined;
	ASSERT_EQ(re_node_set_init_union(&joined, &a, &b), REG_SUCCESS);
	EXPECT_EQ(show(joined), "1,4,5,6,8,10");

	// Success is 1 here, not REG_SUCCESS as in the calls above.
	ASSERT_EQ(re_node_set_insert(&set, 5), 1);
	EXPECT_EQ(show(set), "3,5,7,9");
	re_node_set_remove_at(&set, 0);
	// Three elements are left, so index 10 is out of range and the call changes nothing.
	re_node_set_remove_at(&set, 10);
	EXPECT_EQ(show(set), "5,7,9");
	NodeSet copy;
	re_node_set_init_copy(&copy, &set);
	EXPECT_TRUE(re_node_set_compare(&copy, &set));
	// 7 is already in the copy. Inserting it again still makes the sets differ, so insert does not
	// drop duplicates.
	re_node_set_insert(&copy, 7);
	EXPECT_FALSE(re_node_set_compare(&copy, &set));

	NodeSet pair;
	// Two equal values collapse into one element.
	re_node_set_init_2(&pair, 4, 4);
	EXPECT_EQ(show(pair), "4");
	for (NodeSet *s : {&set, &dest, &src, &a, &b, &into, &joined, &copy, &pair})
		re_node_set_free(s);
}

TEST(CodesetName, Utf8Spellings)
{
	// Letter case and the hyphen do not matter, but an underscore or trailing text makes a
	// different name.
	EXPECT_TRUE(codeset_is_utf8("UTF-8"));
	EXPECT_TRUE(codeset_is_utf8("utf8"));
	EXPECT_TRUE(codeset_is_utf8("Utf-8"));
	EXPECT_FALSE(codeset_is_utf8("UTF-8x"));
	EXPECT_FALSE(codeset_is_utf8("UTF_8"));
	EXPECT_FALSE(codeset_is_utf8("ANSI_X3.4-1968"));
}

TEST(StateTable, SameSetSameStateAndContextsApart)
{
	PatternBuffer buffer{};
	buffer.fastmap = nullptr;
	re_set_syntax(RE_SYNTAX_AWK);
	ASSERT_EQ(re_compile_pattern("^a|b", 4, &buffer), nullptr);
	Automaton *automaton = buffer.engine;
	EXPECT_EQ(automaton->state_hash_mask, 7u);
	NodeSet empty{0, 0, nullptr};
	// Starting from -1 shows that the call itself stores REG_SUCCESS: a null state for an empty
	// set is an answer, not a failure.
	int error = -1;
	EXPECT_EQ(re_acquire_state(&error, automaton, &empty), nullptr);
	EXPECT_EQ(error, REG_SUCCESS);
	// The lookup takes the set as requested, before the context filters it. With context 0 it must
	// find the very same state object again.
	const NodeSet *members = automaton->initial_state->requested_members;
	EXPECT_EQ(re_acquire_state_context(&error, automaton, members, 0), automaton->initial_state);
	AutomatonState *newline = re_acquire_state_context(&error, automaton, members, CTX_NEWLINE);
	EXPECT_NE(newline, automaton->initial_state);
	// After a newline the ^ of "^a|b" holds, so this state keeps members that the initial state
	// lacks.
	EXPECT_GT(newline->members.size, automaton->initial_state->members.size);
	regfree(&buffer);
}

}
