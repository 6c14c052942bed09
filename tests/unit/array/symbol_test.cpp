/*
 * symbol_test.cpp: the symbol tables (install and lookup order,
 * parameters, removal, lists), the compilation contexts and their
 * instruction pool, subscript joining, delete with the protection of
 * array parameters of active calls, and the special-variable table.
 */
#include "core/instr.h"
#include "helpers.h"
#include "parser/parser.h"

#include <algorithm>

namespace {

TEST(SymbolTables, LookupOrder)
{
	Node *var = install_symbol(estrdup("shadowed", 8), Node_var);
	EXPECT_EQ(lookup("shadowed"), var);
	Node *func = install_symbol(estrdup("shadowed", 8), Node_func);
	EXPECT_EQ(lookup("shadowed"), func);	/* functions before variables */

	char **names = static_cast<char **>(malloc(2 * sizeof(char *)));
	names[0] = estrdup("shadowed", 8);
	names[1] = estrdup("shadowed", 8);
	Node fn;
	memset(&fn, 0, sizeof(fn));
	fn.type = Node_func;
	fn.param_cnt = 2;
	fn.parms = make_params(names, 2);
	// Only the vector is freed. The name strings now belong to the parameter nodes as their vname
	// and are released one by one further down.
	free(names);
	install_params(&fn);
	EXPECT_EQ(lookup("shadowed"), fn.parms[0]);	/* parameters first; the first of a name */
	// A repeated name does not displace the first parameter; it is chained behind it through
	// dup_next. Removal must therefore take out both nodes to bring the table size to 0.
	EXPECT_EQ(fn.parms[0]->dup_next, fn.parms[1]);
	remove_params(&fn);
	EXPECT_EQ(param_table->table_size, 0u);
	EXPECT_EQ(lookup("shadowed"), func);
	for (int i = 0; i < 2; i++) {
		efree(fn.parms[i]->vname);
		freenode(fn.parms[i]);
	}
	efree(fn.parms);

	// With the parameters gone the function hid the variable. Destroying it uncovers the variable
	// again, which shows that the two live in separate tables.
	EXPECT_TRUE(destroy_symbol(func));
	EXPECT_EQ(lookup("shadowed"), var);
	EXPECT_TRUE(destroy_symbol(lookup("shadowed")));
	EXPECT_EQ(lookup("shadowed"), nullptr);
	EXPECT_EQ(make_params(nullptr, 2), nullptr);
}

/* A function node with parameters of the given names, for the parameter table. */
static Node *function_with(std::initializer_list<const char *> names)
{
	// This node comes from calloc, not getnode, so free_function must end it with free and not
	// freenode. Its parameter nodes do go back through freenode.
	Node *fn = static_cast<Node *>(calloc(1, sizeof(Node)));
	fn->type = Node_func;
	fn->param_cnt = (long) names.size();
	char **pnames = static_cast<char **>(malloc(names.size() * sizeof(char *)));
	int i = 0;
	for (const char *n : names)
		pnames[i++] = estrdup(n, strlen(n));
	fn->parms = make_params(pnames, (int) names.size());
	free(pnames);
	return fn;
}

static void free_function(Node *fn)
{
	for (long i = 0; i < fn->param_cnt; i++) {
		efree(fn->parms[i]->vname);
		freenode(fn->parms[i]);
	}
	efree(fn->parms);
	free(fn);
}

TEST(SymbolTables, RemovingOneFunctionsParametersKeepsAnothers)
{
	Node *f = function_with({"x", "y"});
	Node *g = function_with({"x"});
	install_params(f);
	install_params(g);
	EXPECT_EQ(lookup("x"), f->parms[0]);
	remove_params(g);
	EXPECT_EQ(lookup("x"), f->parms[0]);
	EXPECT_EQ(lookup("y"), f->parms[1]);

	install_params(g);
	remove_params(f);	/* the first of the name goes; the other stays found */
	EXPECT_EQ(lookup("x"), g->parms[0]);
	EXPECT_EQ(lookup("y"), nullptr);
	EXPECT_TRUE(destroy_symbol(g->parms[0]));	/* a parameter leaves only the parameter table */
	EXPECT_FALSE(destroy_symbol(g->parms[0]));
	EXPECT_EQ(param_table->table_size, 0u);
	free_function(f);
	free_function(g);
}

TEST(SymbolTables, DestroyingASymbolLeavesAnotherOfTheSameName)
{
	Node *var = install_symbol(estrdup("twin", 4), Node_var);
	// This node was never installed and merely shares the name. destroy_symbol must go by the node
	// itself, or it would take out var here.
	Node other;
	memset(&other, 0, sizeof(other));
	other.type = Node_var;
	other.vname = const_cast<char *>("twin");
	EXPECT_FALSE(destroy_symbol(&other));
	EXPECT_EQ(lookup("twin"), var);
	EXPECT_TRUE(destroy_symbol(var));
}

TEST(SymbolTables, SpecialArraysOutsidePosixAndTraditionalModes)
{
	EXPECT_EQ(lookup("SYMTAB"), symbol_table);
	EXPECT_EQ(lookup("FUNCTAB"), func_table);
	RunModes saved = run_modes;
	run_modes.do_flags |= DF_TRADITIONAL;
	EXPECT_EQ(lookup("SYMTAB"), nullptr);
	// Built from the saved flags, not the current ones, so DF_TRADITIONAL is off again and
	// DF_POSIX is tested by itself.
	run_modes.do_flags = saved.do_flags | DF_POSIX;
	EXPECT_EQ(lookup("FUNCTAB"), nullptr);
	run_modes = saved;
}

TEST(SymbolTables, ListsOfVariablesAndFunctions)
{
	install_symbol(estrdup("zz_var", 6), Node_var);
	install_symbol(estrdup("aa_var", 6), Node_var_array);
	install_symbol(estrdup("mm_func", 7), Node_func);
	Node **vars = variable_list();
	std::vector<std::string> names;
	for (Node **p = vars; *p != nullptr; p++)
		names.push_back((*p)->vname);
	// Only the list is freed; the nodes in it stay in the symbol tables. The names were copied
	// into strings, so the checks below do not need the list.
	efree(vars);
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
	EXPECT_NE(std::find(names.begin(), names.end(), "aa_var"), names.end());
	EXPECT_NE(std::find(names.begin(), names.end(), "NR"), names.end());
	EXPECT_EQ(std::find(names.begin(), names.end(), "mm_func"), names.end());
	Node **funcs = function_list(true);
	ASSERT_NE(funcs[0], nullptr);
	bool found = false;
	for (Node **p = funcs; *p != nullptr; p++)
		found |= strcmp((*p)->vname, "mm_func") == 0;
	EXPECT_TRUE(found);
	efree(funcs);
}

TEST(SymbolTables, IdentifiersOfProcinfo)
{
	load_procinfo();
	install_symbol(estrdup("used_as_array", 13), Node_var_new);
	Node *untyped = install_symbol(estrdup("never_used", 10), Node_var_new);
	install_symbol(estrdup("user_fn", 7), Node_func);
	Context *c = curr_ctxt;
	// A program of two instructions, linked through next and ended by Op_stop. The push is the
	// sole sign that used_as_array is an array, since its own type is still Node_var_new.
	Instruction *push = bcalloc(Op_push_array, 1, 1);
	push->memory = lookup("used_as_array");
	Instruction *stop = bcalloc(Op_stop, 1, 1);
	push->next = stop;
	Instruction *saved = code_block;
	code_block = push;
	load_symbols();
	// The hand-made code must not stay installed, because both instructions are freed at the end
	// of the test.
	code_block = saved;
	ASSERT_EQ(curr_ctxt, c);
	Node *ids = in_array(PROCINFO_node, S("identifiers"));
	ASSERT_NE(ids, nullptr);
	ASSERT_EQ(ids->type, Node_var_array);
	EXPECT_STREQ(make_aname(ids), "PROCINFO[\"identifiers\"]");
	EXPECT_EQ(get(ids, S("SYMTAB")), "array");
	EXPECT_EQ(get(ids, S("FUNCTAB")), "array");
	EXPECT_EQ(get(ids, S("NR")), "scalar");
	EXPECT_EQ(get(ids, S("user_fn")), "user");
	EXPECT_EQ(get(ids, S("used_as_array")), "array");
	EXPECT_EQ(get(ids, S("never_used")), "untyped");
	// Reporting a variable as untyped must not settle its type: the node is still Node_var_new
	// afterwards.
	EXPECT_EQ(untyped->type, Node_var_new);
	load_symbols();	/* a second fill replaces the first */
	EXPECT_EQ(get(ids, S("never_used")), "untyped");
	bcfree(stop);
	bcfree(push);
}

TEST(SpecialVariables, Table)
{
	EXPECT_TRUE(is_std_var("NR"));
	EXPECT_TRUE(is_std_var("ARGV"));
	EXPECT_TRUE(is_std_var("RT"));
	EXPECT_FALSE(is_std_var("nr"));
	RunModes saved = run_modes;
	run_modes.do_flags |= DF_TRADITIONAL;
	EXPECT_FALSE(is_std_var("RT"));
	EXPECT_TRUE(is_std_var("FS"));
	run_modes = saved;
	EXPECT_TRUE(is_off_limits_var("NR"));
	EXPECT_FALSE(is_off_limits_var("PROCINFO"));
	EXPECT_FALSE(is_off_limits_var("foo"));
	// The lookup goes from a variable's hook to its name, and either kind of hook will do:
	// set_SUBSEP for assignment, update_NR for refreshing. A null hook gives a null name.
	EXPECT_STREQ(get_spec_varname(set_SUBSEP), "SUBSEP");
	EXPECT_STREQ(get_spec_varname(update_NR), "NR");
	EXPECT_EQ(get_spec_varname(nullptr), nullptr);
	std::string names;
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++)
		names += std::string(vp->name) + " ";
	// The names are checked in table order, and each one adds a trailing space, so the wanted text
	// ends in a space too.
	EXPECT_EQ(names, "ARGC ARGIND ARGV BINMODE CONVFMT ENVIRON ERRNO FIELDWIDTHS FILENAME FNR FS FPAT "
		"IGNORECASE LINT PREC NF NR OFMT OFS ORS PROCINFO RLENGTH ROUNDMODE RS RSTART RT SUBSEP TEXTDOMAIN ");
	EXPECT_EQ(text_of(SUBSEP_node->var_value), "\034");
	EXPECT_EQ(SUBSEPlen, 1u);
}

TEST(SpecialVariables, Environ)
{
	setenv("TESK_TEST_ENV", "12", 1);
	// Even with AWKLIBPATH unset, load_environ supplies an element for it, holding the default
	// path checked below.
	unsetenv("AWKLIBPATH");
	Node *env = load_environ();
	EXPECT_EQ(load_environ(), env);
	EXPECT_EQ(get(env, S("TESK_TEST_ENV")), "12");
	EXPECT_TRUE(in_array(env, S("TESK_TEST_ENV"))->flags & MAYBE_NUM);
	EXPECT_EQ(get(env, S("AWKLIBPATH")), "/usr/local/lib/tesk");
}

/* ------------------------------------------------------------ contexts */

TEST(Contexts, PoolRefillsByBlocksOf127)
{
	Context *c = new_context();
	push_context(c);
	EXPECT_EQ(c->pool.block_list, nullptr);
	Instruction *first = bcalloc(Op_no_op, 1, 7);
	EXPECT_EQ(first->source_line, 7);
	EXPECT_EQ(first->opcode, Op_no_op);
	Instruction *block = c->pool.block_list;
	// The count starts at 1 because first already took a slot: 1 + 126 uses up the block of 127
	// and leaves the free list empty. The next request has to bring in a second block.
	for (int i = 1; i < 127; i++)
		bcalloc(Op_no_op, 1, 0);
	EXPECT_EQ(c->pool.block_list, block);
	EXPECT_EQ(c->pool.free_list, nullptr);
	bcalloc(Op_no_op, 1, 0);
	EXPECT_NE(c->pool.block_list, block);
	EXPECT_EQ(c->pool.block_list->next, block);

	bcfree(first);
	EXPECT_EQ(first->opcode, Op_illegal);
	// A freed instruction is the next one handed out, so a pointer kept after bcfree may soon
	// refer to another instruction.
	EXPECT_EQ(bcalloc(Op_pop, 1, 0), first);

	Instruction *wide = bcalloc(Op_func_call, opcode_slots(Op_func_call), 0);
	// An instruction of several slots starts at slot 1 of the newest block; slot 0 carries the
	// link to the block before it.
	EXPECT_EQ(c->pool.block_list + 1, wide);
	wide->func_name = estrdup("f", 1);	/* freed with the pool */
	call_arg_count(wide) = 99;
	Instruction *push = bcalloc(Op_push_i, 1, 0);
	push->memory = N(1);
	// The context is popped before it is freed, so that curr_ctxt does not refer to a freed one.
	pop_context();
	free_context(c, false);
}

TEST(Contexts, PushAndPopSaveTheSourcePosition)
{
	int level = ctxt_level;
	Context *main_ctxt = curr_ctxt;
	source = "prog.awk";
	sourceline = 12;
	Context *c = new_context();
	push_context(c);
	EXPECT_EQ(ctxt_level, level + 1);
	EXPECT_EQ(curr_ctxt, c);
	EXPECT_EQ(source, nullptr);
	EXPECT_EQ(sourceline, 0);
	EXPECT_EQ(rule_list, &c->rules);
	// An empty list refers to itself: lasti is the list head, and the ring of source files
	// contains only its own head.
	EXPECT_EQ(rule_list->lasti, rule_list);
	EXPECT_EQ(srcfiles->next, srcfiles);
	EXPECT_FALSE(in_main_context());
	// The hook is set after the push, so it belongs to the new context. append_symbol records each
	// installed symbol there, and pop_context brings back the null hook from before.
	install_func = append_symbol;
	Node *s = install_symbol(estrdup("ctx_var", 7), Node_var);
	EXPECT_EQ(c->symbols.link->cell_symbol, s);
	pop_context();
	EXPECT_EQ(curr_ctxt, main_ctxt);
	EXPECT_EQ(sourceline, 12);
	EXPECT_STREQ(source, "prog.awk");
	EXPECT_EQ(install_func, nullptr);
	free_context(c, false);
	// Freeing the context also removed the symbols recorded in it, so s must not be used from here
	// on.
	EXPECT_EQ(lookup("ctx_var"), nullptr);
	free_context(nullptr, false);
	source = nullptr;
	sourceline = 0;
}

TEST(ContextsDeath, PopMainContext)
{
	EXPECT_EXIT(pop_context(), ::testing::ExitedWithCode(2), "can not pop main context");
}

/* ------------------------------------------------- joining and deleting */

TEST(Subscripts, JoinWithSubsep)
{
	char *saved = SUBSEP;
	size_t savedlen = SUBSEPlen;
	// The text and its length are separate, so they are changed and restored together. The second
	// argument of concat_exp decides whether the separator is used: "1::2::three" with it, "ab"
	// without.
	SUBSEP = const_cast<char *>("::");
	SUBSEPlen = 2;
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
	SUBSEP = saved;
	SUBSEPlen = savedlen;
}

TEST(Delete, ElementsAndSubArrays)
{
	Node *a = new_array("a");
	set(sub_array(a, N(1)), N(2), S("x"));
	set(a, N(3), S("y"));
	PUSH(N(9));
	PUSH(N(2));
	do_delete(a, 2);	/* a[9][2]: absent, nothing happens */
	// do_delete leaves the subscript slots on the stack, so the caller lowers stack_ptr by the
	// number it pushed.
	stack_ptr -= 2;
	EXPECT_EQ(a->table_size, 2u);
	PUSH(N(1));
	PUSH(N(2));
	do_delete(a, 2);
	stack_ptr -= 2;
	// Deleting the last element of a sub-array leaves the sub-array itself in place, empty. It
	// takes a delete with one subscript to remove a[1].
	Node *sub = in_array(a, N(1));
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(sub->table_size, 0u);
	PUSH(N(1));
	do_delete(a, 1);
	stack_ptr -= 1;
	EXPECT_FALSE(has(a, N(1)));
	do_delete(a, 0);
	EXPECT_EQ(a->table_size, 0u);
	free_array(a);
}

TEST(Delete, LoopIdiom)
{
	Node *a = new_array("a");
	Node *k = S("unchanged");
	// On an empty array the loop variable keeps its value. Otherwise it ends up holding one of the
	// deleted indices; which one depends on the listing order, so p and q are both accepted below.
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
	// The delete ran in a child process, so the two subscripts are still on this process's stack.
	stack_ptr -= 2;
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
	// The index of the caller just pushed: with 5 items before the push there are 6 after it, and
	// the caller is item 5. The frames can be walked outwards through it.
	f->marker_index = stack_items() - 1;
	return f;
}

Node *array_ref(const char *name, Node *to)
{
	Node *r = getnode();
	memset(r, 0, sizeof(*r));
	r->type = Node_array_ref;
	r->vname = const_cast<char *>(name);
	// Both links lead straight to the array, as for a parameter passed on directly. The name is a
	// literal, so these nodes are ended with freenode alone.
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
	// param_cnt has to match the length of each locals array. The three parameters of f cover the
	// parent of the deleted array, the array itself and a sub-array below it.
	Node *flocals[] = { array_ref("c", a), array_ref("d", a0), array_ref("e", inner) };
	Node *glocals[] = { array_ref("c", a) };

	Node *main_frame = frame_ptr;
	long depth = stack_items();
	// f comes first because g needs it as its caller. With frame_ptr at g, f is reached only
	// through the frame that g pushed.
	Node *f = fake_frame(&ffunc, flocals, main_frame);
	Node *g = fake_frame(&gfunc, glocals, f);
	frame_ptr = g;

	PUSH(N(0));
	do_delete(a, 1);
	stack_ptr--;
	EXPECT_FALSE(has(a, N(0)));
	// This refers to a, which loses an element but lives on, so the reference must stay as it is.
	EXPECT_EQ(glocals[0]->type, Node_array_ref);
	for (Node *d : { flocals[1], flocals[2] }) {
		ASSERT_EQ(d->type, Node_var_array) << d->vname;
		EXPECT_EQ(d->table_size, 0u);
		EXPECT_EQ(d->parent_array, nullptr);
		set(d, N(1), N(1));	/* d[1] = 1 works on an array of its own */
		assoc_clear(d);
	}
	EXPECT_EQ(flocals[0]->type, Node_array_ref);

	frame_ptr = main_frame;
	// stack_ptr points at the top item, so depth items end at stack_bottom + depth - 1. This drops
	// the two callers pushed by fake_frame.
	stack_ptr = stack_bottom + depth - 1;
	for (Node *n : { flocals[0], flocals[1], flocals[2], glocals[0], f, g })
		freenode(n);
	free_array(a);
}

}
