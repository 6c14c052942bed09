/*
 * interp_test.cpp: the interpreter on hand-built instruction lists (stack
 * effects of arithmetic, comparison, logic, assignment and calls) and its
 * run-time helpers: value comparison, truth, exponentiation, the format
 * cache, stack growth, the line marks of the plain build, the
 * registration of execution hooks and the refusal of opcodes that have
 * no handler.
 */
#include "interp/interp.h"
#include "core/instr.h"

#include "array/array.h"
#include "builtin/builtin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* Builds instruction lists from plain calloc'ed slots. */
struct Code {
	std::vector<Instruction *> all;
	Instruction *first = nullptr, *last = nullptr;

	Instruction *add(OpCode op, int slots = 0)
	{
		if (slots == 0)
			slots = opcode_slots(op);
		auto *i = static_cast<Instruction *>(calloc(slots, sizeof(Instruction)));
		i->opcode = op;
		all.push_back(i);
		if (last != nullptr)
			last->next = i;
		else
			first = i;
		last = i;
		return i;
	}
	Instruction *push(Node *value)
	{
		Instruction *i = add(Op_push_i);
		i->memory = value;
		return i;
	}
	~Code()
	{
		for (Instruction *i : all)
			free(i);
	}
};

Node *var(const char *name)
{
	Node *v = getnode();
	std::memset(v, 0, sizeof(Node));
	v->type = Node_var_new;
	v->vname = const_cast<char *>(name);
	return v;
}

Node *special_var(Node **slot, const char *text)
{
	Node *v = var("special");
	v->type = Node_var;
	v->var_value = make_string(text, std::strlen(text));
	*slot = v;
	return v;
}

class Interp : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (Nnull_string != nullptr)
			return;
		format_hook = format_tree;	/* as start-up connects it */
		Nnull_string = make_string("", 0);
		Nnull_string->flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
		special_var(&CONVFMT_node, "%.6g");
		special_var(&OFMT_node, "%.6g");
		special_var(&OFS_node, " ");
		special_var(&ORS_node, "\n");
		set_CONVFMT();
		set_OFMT();
		set_OFS();
		set_ORS();
		init_interpret();
		static Node *scratch[16];
		eval_state.args_array = scratch;
		core_state.currule = RULE_BEGIN;
	}

	/* Runs the list (ended by Op_stop) and answers the one value it leaves. */
	static Node *run(Code &c)
	{
		c.add(Op_stop);
		long depth = stack_items();
		eval_state.interpret(c.first);
		EXPECT_EQ(stack_items(), depth + 1);
		return POP();
	}

	static double number_of(Code &c)
	{
		Node *r = run(c);
		double d = force_number(r)->numval;
		DEREF(r);
		return d;
	}
};

Node *num(double d) { return make_number(d); }
Node *str(const char *s) { return make_string(s, std::strlen(s)); }

/* A string read from input: it counts as a number when it looks like one. */
Node *input(const char *s)
{
	Node *n = str(s);
	n->flags |= MAYBE_NUM;
	return n;
}

TEST_F(Interp, ArithmeticOperators)
{
	/* each operator with its form that takes the right operand as a constant */
	struct Case { OpCode op, op_i; double left, right, want; } cases[] = {
		{ Op_plus, Op_plus_i, 2, 3, 5 }, { Op_minus, Op_minus_i, 2, 3, -1 },
		{ Op_times, Op_times_i, 4, 2.5, 10 }, { Op_quotient, Op_quotient_i, 1, 4, 0.25 },
		{ Op_mod, Op_mod_i, 7, 3, 1 }, { Op_mod, Op_mod_i, -7, 3, -1 },
		{ Op_exp, Op_exp_i, 2, 10, 1024 }, { Op_exp, Op_exp_i, 2, -2, 0.25 },
		{ Op_exp, Op_exp_i, 0, 0, 1 }, { Op_exp, Op_exp_i, 3, 0.5, std::sqrt(3.0) },
	};
	for (const Case &k : cases) {
		Code c;
		c.push(num(k.left));
		c.push(num(k.right));
		c.add(k.op);
		EXPECT_DOUBLE_EQ(number_of(c), k.want) << opcode2str(k.op);

		Code ci;
		ci.push(num(k.left));
		ci.add(k.op_i)->memory = num(k.right);
		EXPECT_DOUBLE_EQ(number_of(ci), k.want) << "constant form of " << opcode2str(k.op);
	}
}

TEST_F(Interp, PowerIsExactForIntegers)
{
	EXPECT_EQ(calc_exp(2, 62), 4611686018427387904.0);
	EXPECT_EQ(calc_exp(10, 22), 1e22);
	EXPECT_EQ(calc_exp(-2, 3), -8);
	EXPECT_EQ(calc_exp(2, 0.5), std::pow(2, 0.5));
}

TEST_F(Interp, ComparisonRules)
{
	struct Case { Node *left, *right; int sign; } cases[] = {
		{ str("10"), str("9"), -1 },		/* two string constants: bytes */
		{ num(10), num(9), 1 },
		{ input("10"), input("9"), 1 },		/* input that looks numeric: numbers */
		{ input(" 1e1 "), num(10), 0 },
		{ input("abc"), num(0), 1 },		/* not numeric: "abc" against "0" */
		{ str("abc"), str("abcd"), -1 },
		{ str(""), str("a"), -1 },
		{ str(""), num(0), -1 },
		{ Nnull_string, num(0), 0 },		/* uninitialized equals 0 ... */
		{ Nnull_string, str(""), 0 },		/* ... and "" */
		{ str("\xe9"), str("a"), 1 },		/* unsigned bytes without IGNORECASE */
	};
	for (const Case &k : cases) {
		int d = cmp_nodes(k.left, k.right);
		EXPECT_EQ((d > 0) - (d < 0), k.sign) << k.left->stptr << " vs " << k.right->stptr;
	}
}

TEST_F(Interp, IgnorecaseFoldsAsSignedBytes)
{
	core_state.IGNORECASE = true;
	EXPECT_EQ(cmp_nodes(str("ABC"), str("abc")), 0);
	EXPECT_LT(cmp_nodes(str("\xe9"), str("a")), 0);
	core_state.IGNORECASE = false;
}

TEST_F(Interp, PosixCompareKeepsLengthOrder)
{
	Node *a = make_string("a\0b", 3);
	Node *b = str("a");
	EXPECT_GT(posix_compare(a, b), 0);
	EXPECT_LT(posix_compare(b, a), 0);
	EXPECT_EQ(a->stptr[3], '\0');
	EXPECT_EQ(posix_compare(str("abc"), str("abc")), 0);
}

TEST_F(Interp, TruthOfValues)
{
	struct Case { Node *value; bool want; } cases[] = {
		{ num(0), false }, { num(0.5), true }, { str(""), false }, { str("0"), true },
		{ input("0"), false }, { input(" 0.0 "), false }, { input("0x"), true }, { Nnull_string, false },
		{ node_Boolean[0], false }, { node_Boolean[1], true },
	};
	for (const Case &k : cases)
		EXPECT_EQ(eval_condition(k.value), k.want) << k.value->stptr;
}

TEST_F(Interp, LogicLeavesOneBoolean)
{
	struct Case { double a, b; OpCode op; bool want; } cases[] = {
		{ 1, 0, Op_and, false }, { 0, 1, Op_and, false }, { 1, 1, Op_and, true },
		{ 0, 0, Op_or, false }, { 1, 0, Op_or, true }, { 0, 1, Op_or, true },
	};
	for (const Case &k : cases) {
		Code c;
		c.push(num(k.a));
		Instruction *op = c.add(k.op);
		c.push(num(k.b));
		Instruction *fin = c.add(k.op == Op_and ? Op_and_final : Op_or_final);
		op->target_jmp = fin;
		Node *r = run(c);
		EXPECT_EQ(r, node_Boolean[k.want ? 1 : 0]);
		DEREF(r);
	}
}

TEST_F(Interp, IncrementsAndCompoundAssignment)
{
	Node *x = var("x");
	Code c;
	c.add(Op_push_lhs)->memory = x;	/* x++ on an unset x gives 0 */
	c.add(Op_postincrement);
	c.add(Op_pop);
	c.push(num(5));
	c.add(Op_push_lhs)->memory = x;	/* x += 5 */
	c.add(Op_assign_plus);
	c.add(Op_pop);
	c.add(Op_push_lhs)->memory = x;	/* ++x */
	c.add(Op_preincrement);
	EXPECT_EQ(number_of(c), 7);
	EXPECT_EQ(x->var_value->numval, 7);
}

TEST_F(Interp, PostIncrementOfInputText)
{
	Node *x = var("x");
	x->type = Node_var;
	x->var_value = input("3");
	Code c;
	c.add(Op_push_lhs)->memory = x;
	c.add(Op_postincrement);
	EXPECT_EQ(number_of(c), 3);
	EXPECT_EQ(force_number(x->var_value)->numval, 4);
}

TEST_F(Interp, AppendGrowsInPlace)
{
	Node *s = var("s");
	Code c;
	c.push(str("ab"));
	c.add(Op_assign_concat)->memory = s;
	c.add(Op_push)->memory = s;
	c.add(Op_stop);
	int moves = 0;
	const char *last = nullptr;
	for (int i = 0; i < 10000; i++) {
		eval_state.interpret(c.first);
		Node *r = POP();
		if (r->stptr != last)
			moves++;
		last = r->stptr;
		DEREF(r);
	}
	EXPECT_EQ(s->var_value->stlen, 20000u);
	EXPECT_EQ(std::memcmp(s->var_value->stptr + 19996, "abab", 4), 0);
	EXPECT_LT(moves, 100);
}

TEST_F(Interp, AppendToAFormattedNumberKeepsItsText)
{
	Node *s = var("s");
	s->type = Node_var;
	s->var_value = num(0.5);
	Code c;
	c.push(str("a"));
	c.add(Op_assign_concat)->memory = s;
	c.add(Op_stop);
	eval_state.interpret(c.first);
	special_var(&CONVFMT_node, "%d");
	set_CONVFMT();
	Node *v = force_string(s->var_value);
	EXPECT_EQ(std::string(v->stptr, v->stlen), "0.5a");
	special_var(&CONVFMT_node, "%.6g");
	set_CONVFMT();
}

TEST_F(Interp, FormatCacheComparesBytes)
{
	int i1 = fmt_index(str("%.2f"));
	EXPECT_EQ(fmt_index(str("%.2f")), i1);
	EXPECT_NE(fmt_index(str("%.2F")), i1);	/* not folded through IGNORECASE */
	core_state.IGNORECASE = true;
	EXPECT_NE(fmt_index(str("%.2F")), i1);
	EXPECT_EQ(fmt_index(str("%.2f")), i1);
	core_state.IGNORECASE = false;
	Node *m = input("%.2f");
	EXPECT_EQ(fmt_index(m), i1);
}

TEST_F(Interp, FormatsAcceptedByLint)
{
	struct Case { const char *fmt; bool ok; } cases[] = {
		{ "%.6g", true }, { "%5.2f", true }, { "%-+ #'10.3E", true }, { "%.g", true },
		{ "%g", false }, { "%d", false }, { "%5g", false }, { "%.6gx", false }, { "", false },
	};
	for (const Case &k : cases)
		EXPECT_EQ(fmt_ok(str(k.fmt)), k.ok) << k.fmt;
}

TEST_F(Interp, StackGrowsByDoubling)
{
	long size = eval_state.STACK_SIZE;
	long depth = stack_items();
	for (long i = 0; i < size + 3; i++)
		PUSH(node_Boolean[0]);
	EXPECT_EQ(eval_state.STACK_SIZE, size * 2);
	EXPECT_EQ(stack_items(), depth + size + 3);
	eval_state.stack_ptr -= size + 3;
}

/* function f(x) { return x * 2 }, called with the given argument count. */
TEST_F(Interp, UserFunctionCallAndReturn)
{
	Node *param = var("x");
	param->type = Node_param_list;
	param->param_index = 0;
	static Node *parms[1];
	parms[0] = param;
	Node *f = var("f");
	f->type = Node_func;
	f->param_cnt = 1;
	f->parms = parms;
	Code body;
	body.add(Op_func);
	body.add(Op_push)->memory = param;
	body.add(Op_times_i)->memory = num(2);
	body.add(Op_K_return);
	f->code_ptr = body.first;

	struct Case { int nargs; double want; } cases[] = { { 1, 42 }, { 0, 0 }, { 3, 42 } };
	for (const Case &k : cases) {
		Code c;
		for (int i = 0; i < k.nargs; i++)
			c.push(num(21));
		Instruction *call = c.add(Op_func_call);
		call->func_node = f;
		call_arg_count(call) = k.nargs;
		EXPECT_EQ(number_of(c), k.want) << k.nargs << " arguments";
		EXPECT_EQ(eval_state.frame_ptr->func_node, nullptr);
	}
}

TEST_F(Interp, BareExitKeepsAnEarlierStatus)
{
	/* exit 3, then a second exit: bare, or with a value that is the null string. */
	for (long with_value = 0; with_value <= 1; with_value++) {
		Code c;
		c.push(num(3));
		Instruction *first = c.add(Op_K_exit);
		exit_expr_count(first) = 1;
		Instruction *again = c.push(Nnull_string);
		Instruction *second = c.add(Op_K_exit);
		exit_expr_count(second) = with_value;
		Instruction *stop = c.add(Op_stop);
		first->target_end = again;
		second->target_end = stop;
		eval_state.interpret(c.first);
		EXPECT_EQ(core_state.exit_val, with_value ? 0 : 3) << with_value;
		EXPECT_TRUE(core_state.exiting);
		core_state.exit_val = 0;
		core_state.exiting = false;
	}
}

/* The marks that make the plain build record a line before line-less code that reports. */
TEST_F(Interp, LineMarksBeforeLinelessCodeThatReports)
{
	auto line = [](Instruction *i, int l) { i->source_line = l; return i; };
	{
		/* a store falls through closing no-ops and a jump to the input step */
		Code c;
		Instruction *store = line(c.add(Op_store_var), 2);
		c.add(Op_no_op);
		Instruction *jmp = c.add(Op_jmp);
		Instruction *rec = c.add(Op_get_record);
		jmp->target_jmp = rec;
		mark_line_records(c.first);
		EXPECT_EQ(store->line_mark, 1);
		EXPECT_EQ(store->jump_mark, 0);
	}
	{
		/* a jump back to a line of its own: nothing to record */
		Code c;
		Instruction *top = line(c.add(Op_push), 1);
		Instruction *store = line(c.add(Op_store_var), 2);
		Instruction *jmp = c.add(Op_jmp);
		jmp->target_jmp = top;
		mark_line_records(c.first);
		EXPECT_EQ(store->line_mark, 0);
	}
	{
		/* a loop condition whose exit leads to the input step records on the jump only */
		Code c;
		Instruction *cond = line(c.add(Op_jmp_false), 3);
		line(c.add(Op_pop), 4);
		Instruction *exit = c.add(Op_no_op);
		c.add(Op_newfile);
		cond->target_jmp = exit;
		mark_line_records(c.first);
		EXPECT_EQ(cond->line_mark, 0);
		EXPECT_EQ(cond->jump_mark, 1);
	}
	{
		/* an explicit return never reaches the implicit one after it; a body that ends does */
		Code c;
		Instruction *ret = line(c.add(Op_K_return), 5);
		Instruction *store = line(c.add(Op_store_var), 6);
		c.add(Op_push_i);
		c.add(Op_K_return);
		mark_line_records(c.first);
		EXPECT_EQ(ret->line_mark, 0);
		EXPECT_EQ(store->line_mark, 1);
	}
	{
		/* line-less code that loops on itself reports nothing */
		Code c;
		Instruction *store = line(c.add(Op_store_var), 7);
		Instruction *spin = c.add(Op_no_op);
		Instruction *jmp = c.add(Op_jmp);
		jmp->target_jmp = spin;
		mark_line_records(c.first);
		EXPECT_EQ(store->line_mark, 0);
	}
}

using InterpDeathTest = Interp;

/* The opcodes the loop has no handler for (parse-time ones and markers it never reaches) are refused by name. */
TEST_F(InterpDeathTest, OpcodesWithoutHandlerAreRefused)
{
	static const struct { OpCode op; const char *name, *handler; } rows[] = {
#define HANDLER_ROW(op, text, slots, handler, owns, print, list) {op, #op, #handler},
		TESK_OPCODES(HANDLER_ROW)
#undef HANDLER_ROW
	};
	int refused = 0;
	for (const auto &row : rows) {
		if (std::strcmp(row.handler, "bad") != 0)
			continue;
		Code c;
		c.add(row.op);
		c.add(Op_stop);
		EXPECT_EXIT(eval_state.interpret(c.first), testing::ExitedWithCode(2),
			    std::string("don't know how to interpret `") + row.name + "'");
		refused++;
	}
	EXPECT_GT(refused, 0);
}

bool hook_a(Instruction **) { return true; }
bool hook_b(Instruction **) { return true; }
void post_hook(Instruction *) {}

TEST_F(Interp, ExecHookRegistration)
{
	RunState saved = run_state;
	EXPECT_EQ(register_exec_hook(nullptr, nullptr), 0);
	EXPECT_EQ(register_exec_hook(hook_a, post_hook), 1);
	EXPECT_EQ(register_exec_hook(hook_b, post_hook), 0);	/* a second post hook */
	EXPECT_EQ(register_exec_hook(hook_b, nullptr), 1);
	EXPECT_EQ(run_state.pre_execute[0], hook_b);			/* the later one goes first */
	EXPECT_EQ(run_state.pre_execute[1], hook_a);
	while (run_state.num_exec_hook < 10)
		register_exec_hook(hook_a, nullptr);
	EXPECT_EQ(register_exec_hook(hook_a, nullptr), 0);
	run_state = saved;
}

int steps;
bool count_steps(Instruction **) { steps++; return true; }

TEST_F(Interp, HookedBuildCallsHooksPerInstruction)
{
	RunState saved = run_state;
	run_state.num_exec_hook = 0;
	register_exec_hook(count_steps, nullptr);
	Code c;
	c.push(num(1));
	c.push(num(2));
	c.add(Op_plus);
	steps = 0;
	c.add(Op_stop);
	h_interpret(c.first);
	DEREF(POP());
	EXPECT_EQ(steps, 4);
	run_state = saved;
}

} // namespace
