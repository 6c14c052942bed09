/*
 * delete_test.cpp: subscript joining, and delete with the protection of
 * array parameters of active calls.
 */
#include "helpers.h"

namespace {

/* ------------------------------------------------- joining and deleting */

TEST(Subscripts, JoinWithSubsep)
{
	CoreState saved = core_state;
	core_state.SUBSEP = const_cast<char *>("::");
	core_state.SUBSEPlen = 2;
	PUSH(S("1"));
	PUSH(N(2));
	PUSH(S("three"));
	Node *r = concat_exp(3, true);
	EXPECT_EQ(text_of(r), "1::2::three");
	unref(r);
	PUSH(S("a"));
	PUSH(S("b"));
	r = concat_exp(2, false);
	EXPECT_EQ(text_of(r), "ab");
	unref(r);
	core_state = saved;
}

TEST(Delete, ElementsAndSubArrays)
{
	Node *a = new_array("a");
	set(sub_array(a, N(1)), N(2), S("x"));
	set(a, N(3), S("y"));
	PUSH(N(9));
	PUSH(N(2));
	do_delete(a, 2);	/* a[9][2]: absent, nothing happens */
	eval_state.stack_ptr -= 2;
	EXPECT_EQ(a->table_size, 2u);
	PUSH(N(1));
	PUSH(N(2));
	do_delete(a, 2);
	eval_state.stack_ptr -= 2;
	Node *sub = in_array(a, N(1));
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(sub->table_size, 0u);
	PUSH(N(1));
	do_delete(a, 1);
	eval_state.stack_ptr -= 1;
	EXPECT_FALSE(has(a, N(1)));
	do_delete(a, 0);
	EXPECT_EQ(a->table_size, 0u);
	free_array(a);
}

TEST(Delete, LoopIdiom)
{
	Node *a = new_array("a");
	Node *k = S("unchanged");
	do_delete_loop(a, &k);
	EXPECT_EQ(text_of(k), "unchanged");
	set(a, S("p"), N(1));
	set(a, S("q"), N(2));
	do_delete_loop(a, &k);
	EXPECT_TRUE(text_of(k) == "p" || text_of(k) == "q");
	EXPECT_EQ(a->table_size, 0u);
	unref(k);
	free_array(a);
}

TEST(DeleteDeath, ScalarUsedAsArray)
{
	Node *a = new_array("a");
	set(a, N(1), N(5));
	PUSH(N(1));
	PUSH(N(2));
	EXPECT_EXIT(do_delete(a, 2), ::testing::ExitedWithCode(2),
		"attempt to use scalar `a\\[\"1\"\\]' as an array");
	eval_state.stack_ptr -= 2;
	free_array(a);
}

/* A frame of a function with the given locals, called from caller. */
Node *fake_frame(Node *func, Node **locals, Node *caller)
{
	PUSH(caller);
	Node *f = getnode();
	memset(f, 0, sizeof(*f));
	f->type = Node_frame;
	f->func_node = func;
	f->stack = locals;
	f->marker_index = stack_items() - 1;
	return f;
}

Node *array_ref(const char *name, Node *to)
{
	Node *r = getnode();
	memset(r, 0, sizeof(*r));
	r->type = Node_array_ref;
	r->vname = const_cast<char *>(name);
	r->orig_array = r->prev_array = to;
	return r;
}

/*
 * function g(c) { delete c[0] }  function f(c, d) { g(c); d[1] = 1 }
 * BEGIN { a[0][1] = 1; f(a, a[0]) }: while g runs, f's d must not be
 * left referring to the freed a[0].
 */
TEST(Delete, CallerParameterOfADeletedSubArray)
{
	Node *a = new_array("a");
	Node *a0 = sub_array(a, N(0));
	set(a0, N(1), N(1));
	Node *inner = sub_array(a0, N(5));	/* a[0][5], a sub-array below it */

	Node ffunc, gfunc;
	memset(&ffunc, 0, sizeof(ffunc));
	memset(&gfunc, 0, sizeof(gfunc));
	ffunc.type = gfunc.type = Node_func;
	ffunc.param_cnt = 3;
	gfunc.param_cnt = 1;
	Node *flocals[] = { array_ref("c", a), array_ref("d", a0), array_ref("e", inner) };
	Node *glocals[] = { array_ref("c", a) };

	Node *main_frame = eval_state.frame_ptr;
	long depth = stack_items();
	Node *f = fake_frame(&ffunc, flocals, main_frame);
	Node *g = fake_frame(&gfunc, glocals, f);
	eval_state.frame_ptr = g;

	PUSH(N(0));
	do_delete(a, 1);
	eval_state.stack_ptr--;
	EXPECT_FALSE(has(a, N(0)));
	EXPECT_EQ(glocals[0]->type, Node_array_ref);
	for (Node *d : { flocals[1], flocals[2] }) {
		ASSERT_EQ(d->type, Node_var_array) << d->vname;
		EXPECT_EQ(d->table_size, 0u);
		EXPECT_EQ(d->parent_array, nullptr);
		set(d, N(1), N(1));	/* d[1] = 1 works on an array of its own */
		assoc_clear(d);
	}
	EXPECT_EQ(flocals[0]->type, Node_array_ref);

	eval_state.frame_ptr = main_frame;
	eval_state.stack_ptr = eval_state.stack_bottom + depth - 1;
	for (Node *n : { flocals[0], flocals[1], flocals[2], glocals[0], f, g })
		freenode(n);
	free_array(a);
}

}
