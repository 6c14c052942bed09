/*
 * symbol_test.cpp: the symbol tables (install and lookup order,
 * parameters, removal, lists), the compilation contexts and their
 * instruction pool, and the special-variable table.
 */
#include "core/instr.h"
#include "tests/unit/array/helpers.h"
#include "interp/interp.h"

#include <algorithm>

namespace {

// Stacks one name in three layers (variable, function, parameters) and then peels them off, so
// each removal has to uncover the layer beneath.
TEST(SymbolTables, LookupOrder)
{
	Node *var = install_symbol(estrdup("shadowed", 8), Node_var);
	EXPECT_EQ(lookup("shadowed"), var);
	Node *func = install_symbol(estrdup("shadowed", 8), Node_func);
	EXPECT_EQ(lookup("shadowed"), func);	/* functions before variables */

	// Only the pointer array is freed after make_params; the strings live on as the parameters'
	// vname and are released through it below.
	char **names = static_cast<char **>(malloc(2 * sizeof(char *)));
	names[0] = estrdup("shadowed", 8);
	names[1] = estrdup("shadowed", 8);
	Node fn;
	memset(&fn, 0, sizeof(fn));
	fn.type = Node_func;
	fn.param_cnt = 2;
	fn.parms = make_params(names, 2);
	free(names);
	install_params(&fn);
	EXPECT_EQ(lookup("shadowed"), fn.parms[0]);	/* parameters first; the first of a name */
	// A repeated parameter name does not replace the earlier one: the second node hangs behind the
	// first on dup_next.
	EXPECT_EQ(fn.parms[0]->dup_next, fn.parms[1]);
	remove_params(&fn);
	EXPECT_EQ(symbol_state.param_table->table_size, 0u);
	EXPECT_EQ(lookup("shadowed"), func);
	// remove_params only takes the nodes out of the table, so the nodes and their names still have
	// to be freed here.
	for (int i = 0; i < 2; i++) {
		efree(fn.parms[i]->vname);
		freenode(fn.parms[i]);
	}
	efree(fn.parms);

	EXPECT_TRUE(destroy_symbol(func));
	EXPECT_EQ(lookup("shadowed"), var);
	EXPECT_TRUE(destroy_symbol(lookup("shadowed")));
	EXPECT_EQ(lookup("shadowed"), nullptr);
	EXPECT_EQ(make_params(nullptr, 2), nullptr);
}

/* A function node with parameters of the given names, for the parameter table. */
static Node *function_with(std::initializer_list<const char *> names)
{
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

// Call this only once the parameters are out of the parameter table. It does not remove them, and
// lookup would go on returning freed nodes.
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
	// Here g's "x" is the later of the two, so it must be unlinked from behind f's node without
	// losing the name.
	remove_params(g);
	EXPECT_EQ(lookup("x"), f->parms[0]);
	EXPECT_EQ(lookup("y"), f->parms[1]);

	// Installed again, g's "x" queues behind f's. Removing f then takes the front node, and g's
	// has to move up, while "y" had no other holder and disappears.
	install_params(g);
	remove_params(f);	/* the first of the name goes; the other stays found */
	EXPECT_EQ(lookup("x"), g->parms[0]);
	EXPECT_EQ(lookup("y"), nullptr);
	EXPECT_TRUE(destroy_symbol(g->parms[0]));	/* a parameter leaves only the parameter table */
	// The second call fails because the node is no longer in the table. The node itself must
	// survive both calls, since free_function still releases it.
	EXPECT_FALSE(destroy_symbol(g->parms[0]));
	EXPECT_EQ(symbol_state.param_table->table_size, 0u);
	free_function(f);
	free_function(g);
}

TEST(SymbolTables, DestroyingASymbolLeavesAnotherOfTheSameName)
{
	Node *var = install_symbol(estrdup("twin", 4), Node_var);
	// This node is never installed and merely shares the name, so destroy_symbol has to match the
	// node itself and not its spelling.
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
	EXPECT_EQ(lookup("SYMTAB"), symbol_state.symbol_table);
	EXPECT_EQ(lookup("FUNCTAB"), symbol_state.func_table);
	RunModes saved = run_modes;
	run_modes.do_flags |= DF_TRADITIONAL;
	EXPECT_EQ(lookup("SYMTAB"), nullptr);
	// Built from the saved flags and not the current ones, so the traditional bit set above is
	// dropped and the POSIX bit is tested by itself.
	run_modes.do_flags = saved.do_flags | DF_POSIX;
	EXPECT_EQ(lookup("FUNCTAB"), nullptr);
	run_modes = saved;
}

TEST(SymbolTables, ListsOfVariablesAndFunctions)
{
	// Installed in reverse alphabetical order, so a sorted list cannot simply be the order of
	// installation. These symbols are not removed afterwards and stay visible to later tests.
	install_symbol(estrdup("zz_var", 6), Node_var);
	install_symbol(estrdup("aa_var", 6), Node_var_array);
	install_symbol(estrdup("mm_func", 7), Node_func);
	Node **vars = variable_list();
	std::vector<std::string> names;
	for (Node **p = vars; *p != nullptr; p++)
		names.push_back((*p)->vname);
	// Frees the null-terminated array alone; the nodes it pointed to are still in the symbol
	// table.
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
	Context *c = symbol_state.curr_ctxt;
	// A two-instruction program, push_array then stop, is the only evidence that used_as_array is
	// an array: its node has the same Node_var_new type as never_used, yet the two must be
	// reported differently.
	Instruction *push = bcalloc(Op_push_array, 1, 1);
	push->memory = lookup("used_as_array");
	Instruction *stop = bcalloc(Op_stop, 1, 1);
	push->next = stop;
	// code_block is global, so it is swapped just for the call; these instructions are freed at
	// the end and must not stay reachable through it.
	Instruction *saved = code_block;
	code_block = push;
	load_symbols();
	code_block = saved;
	ASSERT_EQ(symbol_state.curr_ctxt, c);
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
	// Reporting a symbol as untyped must not settle its type.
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
	// Being in the special-variable table is not enough to be off limits: PROCINFO is let through,
	// as is an ordinary name.
	EXPECT_FALSE(is_off_limits_var("PROCINFO"));
	EXPECT_FALSE(is_off_limits_var("foo"));
	// The reverse lookup accepts either kind of hook, a set routine or an update routine, and
	// gives null for a null hook.
	EXPECT_STREQ(get_spec_varname(set_SUBSEP), "SUBSEP");
	EXPECT_STREQ(get_spec_varname(update_NR), "NR");
	EXPECT_EQ(get_spec_varname(nullptr), nullptr);
	std::string names;
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++)
		names += std::string(vp->name) + " ";
	EXPECT_EQ(names, "ARGC ARGIND ARGV BINMODE CONVFMT ENVIRON ERRNO FIELDWIDTHS FILENAME FNR FS FPAT "
		"IGNORECASE LINT PREC NF NR OFMT OFS ORS PROCINFO RLENGTH ROUNDMODE RS RSTART RT SUBSEP TEXTDOMAIN ");
	// The default separator is the single byte with octal code 034, and the length kept in
	// core_state must agree with it.
	EXPECT_EQ(text_of(SUBSEP_node->var_value), "\034");
	EXPECT_EQ(core_state.SUBSEPlen, 1u);
}

TEST(SpecialVariables, Environ)
{
	// Both changes come before load_environ so that the array reflects them. AWKLIBPATH is unset
	// on purpose: its entry must then come from the built-in default.
	setenv("TESK_TEST_ENV", "12", 1);
	unsetenv("AWKLIBPATH");
	Node *env = load_environ();
	EXPECT_EQ(load_environ(), env);
	EXPECT_EQ(get(env, S("TESK_TEST_ENV")), "12");
	// Environment values arrive as strings; one that looks numeric, such as "12", must carry the
	// flag that lets it be treated as a number.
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
	// The first call took one of the block's 127 instructions, and these 126 use up the rest: the
	// free list is empty but no second block exists yet. The 128th call adds one, linked in front
	// of the old block.
	for (int i = 1; i < 127; i++)
		bcalloc(Op_no_op, 1, 0);
	EXPECT_EQ(c->pool.block_list, block);
	EXPECT_EQ(c->pool.free_list, nullptr);
	bcalloc(Op_no_op, 1, 0);
	EXPECT_NE(c->pool.block_list, block);
	EXPECT_EQ(c->pool.block_list->next, block);

	// A freed instruction is marked illegal and goes to the front of the free list, so the very
	// next single-slot request gets the same address back.
	bcfree(first);
	EXPECT_EQ(first->opcode, Op_illegal);
	EXPECT_EQ(bcalloc(Op_pop, 1, 0), first);

	// An instruction of several slots needs them side by side. It starts just after the newest
	// block's head slot, whose next field chains the blocks.
	Instruction *wide = bcalloc(Op_func_call, opcode_slots(Op_func_call), 0);
	EXPECT_EQ(c->pool.block_list + 1, wide);
	wide->func_name = estrdup("f", 1);	/* freed with the pool */
	call_arg_count(wide) = 99;
	Instruction *push = bcalloc(Op_push_i, 1, 0);
	push->memory = N(1);
	pop_context();
	free_context(c, false);
}

TEST(Contexts, PushAndPopSaveTheSourcePosition)
{
	int level = symbol_state.ctxt_level;
	Context *main_ctxt = symbol_state.curr_ctxt;
	// Gives push_context a position to save: it must start the new context at null and 0, and
	// pop_context must bring back "prog.awk" and 12.
	core_state.source = "prog.awk";
	core_state.sourceline = 12;
	Context *c = new_context();
	push_context(c);
	EXPECT_EQ(symbol_state.ctxt_level, level + 1);
	EXPECT_EQ(symbol_state.curr_ctxt, c);
	EXPECT_EQ(core_state.source, nullptr);
	EXPECT_EQ(core_state.sourceline, 0);
	EXPECT_EQ(symbol_state.rule_list, &c->rules);
	// An empty rule list is its own last element, and the source file list is a ring that starts
	// out pointing at itself.
	EXPECT_EQ(symbol_state.rule_list->lasti, symbol_state.rule_list);
	EXPECT_EQ(symbol_state.srcfiles->next, symbol_state.srcfiles);
	EXPECT_FALSE(in_main_context());
	// With this hook set, install_symbol also records the new symbol in the current context's
	// list. That record is how free_context later finds and destroys ctx_var.
	symbol_state.install_func = append_symbol;
	Node *s = install_symbol(estrdup("ctx_var", 7), Node_var);
	EXPECT_EQ(c->symbols.link->cell_symbol, s);
	pop_context();
	EXPECT_EQ(symbol_state.curr_ctxt, main_ctxt);
	EXPECT_EQ(core_state.sourceline, 12);
	EXPECT_STREQ(core_state.source, "prog.awk");
	EXPECT_EQ(symbol_state.install_func, nullptr);
	// Freed only after the pop, when the context is no longer current.
	free_context(c, false);
	EXPECT_EQ(lookup("ctx_var"), nullptr);
	free_context(nullptr, false);
	// The position is global, so it is cleared for the tests that follow.
	core_state.source = nullptr;
	core_state.sourceline = 0;
}

TEST(ContextsDeath, PopMainContext)
{
	// The exit happens in a child process, so status 2 and the message can be checked without
	// ending the test run. It relies on the main context being current, meaning earlier tests must
	// have popped theirs.
	EXPECT_EXIT(pop_context(), ::testing::ExitedWithCode(2), "can not pop main context");
}

}
