/*
 * builders.cpp: the instruction-list builders that the grammar actions
 * call: list primitives, expression lists, assignments and their hook
 * steps, the fused stores, "and"/"or" chains, conditions, loops, switch,
 * print, delete, getline, calls and the built-in call checks (snode).
 * What each instruction does at run time is the interpreter's business;
 * the layout of the whole program is program.cpp.
 */
#include "parser/parse_int.h"
#include "core/instr.h"
#include "parser/awkgram.h"
#include "array/array.h"
#include "regex/re.h"

#include <cmath>
#include <cstring>

/*
 * A one-slot instruction made by a builder. Its line is that of the
 * construct it belongs to, taken from the construct's own instructions
 * (the lexer has usually read past it by the time a rule is reduced), or
 * 0 for the glue that stands for no source: closing no-ops, jumps over
 * and back, the input steps.
 */
Instruction *instruction(OpCode op, int line)
{
	return bcalloc(op, 1, line);
}

/* The line a list's code ends on: the last positive line in it, 0 when none. */
int end_line(Instruction *list)
{
	int line = list->lasti->source_line;
	if (line > 0)
		return line;
	for (Instruction *ip = list->next; ip != list->lasti; ip = ip->next)
		if (ip->source_line > 0)
			line = ip->source_line;
	return line;
}

// Makes the counting step that profiles need. The builders here add it only when do_pretty_print()
// holds, at the head of a body or statement, so an ordinary run carries none.
Instruction *mk_exec_count(int line)
{
	return bcalloc(Op_exec_count, 1, line);
}

/* ------------------------------------------------------ list primitives */

Instruction *list_create(Instruction *i)
{
	// The header is no part of the code: next is the first instruction and lasti the last. i must
	// be a single instruction, since it becomes both ends.
	Instruction *l = bcalloc(Op_list, 1, 0);
	l->next = i;
	l->lasti = i;
	return l;
}

// Puts i at the end. The old last instruction's link is overwritten, so whatever followed it is
// cut off; mk_rexp splices by hand where that link must survive. The list must already hold an
// instruction.
Instruction *list_append(Instruction *l, Instruction *i)
{
	l->lasti->next = i;
	l->lasti = i;
	return l;
}

// Puts i at the front and leaves lasti alone, so the list must not be empty. Successive prepends
// come out in reverse: the one made last runs first.
Instruction *list_prepend(Instruction *l, Instruction *i)
{
	i->next = l->next;
	l->next = i;
	return l;
}

// Moves l2's instructions behind l1's and frees l2's header. Anything needed from that header,
// such as its first instruction or its end line, has to be read before the call; pointers to the
// instructions themselves stay good.
Instruction *list_merge(Instruction *l1, Instruction *l2)
{
	l1->lasti->next = l2->next;
	l1->lasti = l2->lasti;
	bcfree(l2);
	return l1;
}

// Builds a list of expressions in which the expressions keep their own headers inside the chain.
// For "a, b" it is: header, E1, push a, E2, push b. The next expression is therefore found at
// lasti->next of the one before, which the argument checks below rely on.
Instruction *mk_expression_list(Instruction *list, Instruction *s1)
{
	if (list == nullptr) {
		list = bcalloc(Op_list, 1, 0);
		list->next = s1;
		list->lasti = s1->lasti;
		return list;
	}
	list->lasti->next = s1;
	list->lasti = s1->lasti;
	return list;
}

// Counts the expressions and flattens the list into plain code, replacing *list. The first
// expression's header becomes the result's header and the others are freed, so argument boundaries
// are gone afterwards. The walk ends at a null link, so the last expression's last instruction
// must have one. A null list counts 0 and stays null.
int count_expressions(Instruction **list, bool isarg)
{
	if (*list == nullptr)
		return 0;
	Instruction *r = nullptr;
	int count = 0;
	for (Instruction *expr = (*list)->next; expr != nullptr;) {
		Instruction *first = expr->next;
		Instruction *last = expr->lasti;
		Instruction *following = last->next;
		// In a function call's arguments a bare variable is pushed as a parameter; a longer
		// expression keeps its pushes. In f(a, b + 1) only a changes.
		if (isarg && first == last && first->opcode == Op_push)
			first->opcode = Op_push_param;
		if (++count == 1) {
			r = expr;
		} else {
			r->lasti->next = expr->next;
			r->lasti = last;
			bcfree(expr);
		}
		expr = following;
	}
	r->lasti->next = nullptr;
	// max_args keeps the largest operand count seen so far, also raised by mk_concat. The
	// arguments of function calls are left out of it.
	if (!isarg && count > parse_state.max_args)
		parse_state.max_args = count;
	bcfree(*list);
	*list = r;
	return count;
}

/* --------------------------------------------------- regular expressions */

Node *make_regnode(NodeType type, Node *exp)
{
	Node *n = getnode();
	// The node starts all zero, so a dynamic regex has no compiled pattern, expression or text
	// yet. For that type exp is not read, and the callers pass null.
	memset(n, 0, sizeof(Node));
	n->type = type;
	regex_compile_count(n) = 1;
	if (type == Node_regex) {
		n->regex_compiled = make_regexp(exp->stptr, exp->stlen, false, true, false);
		// A pattern that does not compile gives null to the caller. The new node is released, but
		// exp is not.
		if (n->regex_compiled == nullptr) {
			freenode(n);
			return nullptr;
		}
		// The node holds exp itself as the expression and a dupnode of it as the text, so the two
		// fields are separate references.
		n->regex_expr = exp;
		n->regex_text = dupnode(exp);
		n->regex_flags |= REGEX_CONSTANT;
	}
	return n;
}

// Makes an expression yield a regex operand and returns its node, so that the caller can set flags
// on it. A lone regex constant, which would match against the record, becomes a push of the regex;
// other code gets an Op_push_re with a dynamic node behind it.
Node *mk_rexp(Instruction *list)
{
	Instruction *ip = list->next;
	if (ip == list->lasti && ip->opcode == Op_match_rec) {
		ip->opcode = Op_push_re;
		return ip->memory;
	}
	ip = instruction(Op_push_re, end_line(list));
	ip->memory = make_regnode(Node_dynregex, nullptr);
	// The expression may sit inside an expression list, where its last instruction links to the
	// next argument's header. That link is carried over by hand; list_append would lose it. The
	// outer list's lasti is not updated here, so further arguments must be added before the last
	// one is converted.
	ip->next = list->lasti->next;
	list->lasti->next = ip;
	list->lasti = ip;
	return ip->memory;
}

/* ------------------------------------------------- lint of statements */

bool isnoeffect(OpCode type)
{
	// Operators that compute a value and change nothing else. Assignments, increments and calls
	// are absent, so a statement ending in one of those draws no warning from add_lint.
	switch (type) {
	case Op_times: case Op_times_i: case Op_quotient: case Op_quotient_i: case Op_mod: case Op_mod_i:
	case Op_plus: case Op_plus_i: case Op_minus: case Op_minus_i: case Op_exp: case Op_exp_i:
	case Op_concat:
	case Op_equal: case Op_notequal: case Op_less: case Op_greater: case Op_leq: case Op_geq:
	case Op_match: case Op_match_rec: case Op_nomatch:
	case Op_subscript:
	case Op_unary_minus:
	case Op_field_spec:
	case Op_not:
	case Op_and_final:
	case Op_or_final:
	case Op_in_array:
		return true;
	default:
		return false;
	}
}

/* The instruction just before the list's last one. */
static Instruction *before_last(Instruction *list)
{
	// There are no back links, so the list is walked from the front. It needs at least two
	// instructions: with one, the walk would start on the last and run past it. add_lint checks
	// this before it calls.
	Instruction *ip = list->next;
	while (ip->next != list->lasti)
		ip = ip->next;
	return ip;
}

/* The run-time lint check for ip, the instruction it is about. */
static void append_lint(Instruction *list, Instruction *ip, int linttype)
{
	list_append(list, instruction(Op_lint, ip->source_line));
	list->lasti->lint_type = linttype;
}

// Must run while the instruction of interest is still at the end of the list, so the builders call
// it before they append their jumps. It may itself append an Op_lint, which then becomes lasti.
Instruction *add_lint(Instruction *list, int linttype)
{
	if (linttype == LINT_assign_in_cond) {
		Instruction *ip = list->lasti;
		// An assignment with a variable or field hook ends in the hook step, so the check moves
		// back to the store. The condition ($1 = 5) ends in Op_assign, Op_field_assign.
		if ((ip->opcode == Op_var_assign || ip->opcode == Op_field_assign) && ip != list->next)
			ip = before_last(list);
		if (ip->opcode == Op_assign || ip->opcode == Op_assign_concat)
			append_lint(list, ip, linttype);
	} else if (linttype == LINT_no_effect) {
		// Only an expression statement ends in a pop, and a pop alone has no expression before it
		// to judge.
		if (list->lasti->opcode != Op_pop || list->next == list->lasti)
			return list;
		Instruction *ip = before_last(list);
		// The statement "a + b" is reported at once, while a bare variable gets a check that runs
		// with the program.
		if (do_lint() && isnoeffect(ip->opcode))
			lintwarn_ln(ip->source_line, _("statement may have no effect"));
		if (ip->opcode == Op_push)
			append_lint(list, ip, linttype);
	}
	return list;
}

void negate_num(Node *n)
{
	// Turns the sign bit over, so 3 becomes -3, -3 becomes 3, and 0 becomes negative zero.
	n->numval = std::copysign(n->numval, std::signbit(n->numval) ? 1.0 : -1.0);
}

/* ---------------------------------------------- lvalues and hook steps */

Instruction *make_assignable(Instruction *ip)
{
	// Changes an instruction that reads a variable, field or element into the one that yields the
	// place to store to. Other opcodes are left as they are and give null, which the callers must
	// handle, as a target such as a sum can reach this point.
	switch (ip->opcode) {
	case Op_push:
		ip->opcode = Op_push_lhs;
		return ip;
	case Op_field_spec:
		ip->opcode = Op_field_spec_lhs;
		return ip;
	case Op_subscript:
		ip->opcode = Op_subscript_lhs;
		return ip;
	default:
		return nullptr;
	}
}

/*
 * The hook step after a store into tp, or none; store is the storing
 * instruction, whose line the step takes, and ctxt the storing opcode.
 */
static Instruction *hook_step(Instruction *tp, Instruction *store, OpCode ctxt)
{
	Instruction *ip = nullptr;
	if (tp->opcode == Op_push_lhs && tp->memory->type == Node_var && tp->memory->assign_func != nullptr) {
		// Callers that set do_reference do so before they ask for the step, so for a variable with
		// an assign hook this false is the value that stays.
		tp->do_reference = false;
		ip = instruction(Op_var_assign, store->source_line);
		ip->assign_func = tp->memory->assign_func;
	} else if (tp->opcode == Op_field_spec_lhs) {
		ip = instruction(Op_field_assign, store->source_line);
		// The field's own instruction keeps a pointer to its step, besides the step's place in the
		// list.
		tp->target_assign = ip;
	} else if (tp->opcode == Op_subscript_lhs) {
		ip = instruction(Op_subscript_assign, store->source_line);
	}
	// Op_illegal means that no context is recorded. Assignments and increments pass it; getline
	// and the substitutions pass their own opcode.
	if (ip != nullptr && ctxt != Op_illegal)
		ip->assign_ctxt = ctxt;
	return ip;
}

static Instruction *append_hook_step(Instruction *list, Instruction *tp, Instruction *store, OpCode ctxt)
{
	Instruction *step = hook_step(tp, store, ctxt);
	return step != nullptr ? list_append(list, step) : list;
}

Instruction *mk_assignment(Instruction *lhs, Instruction *rhs, Instruction *op)
{
	// The target instruction is remembered now, because merging lhs into rhs below frees lhs's
	// header.
	Instruction *tp = lhs->lasti;
	switch (tp->opcode) {
	case Op_field_spec:
		tp->opcode = Op_field_spec_lhs;
		break;
	case Op_subscript:
		tp->opcode = Op_subscript_lhs;
		break;
	case Op_push:
	case Op_push_array:
		tp->opcode = Op_push_lhs;
		break;
	default:
		/* only a field post-increment ($i++) ends a Var otherwise */
		yyerror(_("invalid target of assignment"));
		break;
	}
	// A compound assignment such as x += 1 needs the old value of its target; plain x = 1 does
	// not.
	tp->do_reference = op->opcode != Op_assign;
	// The value's code runs before the target's. For a[i] = y the order is: push y, push array a,
	// push i, the subscript as target, the assignment, its hook step. Without rhs the target's
	// code is the whole list.
	Instruction *ip = rhs != nullptr ? list_merge(rhs, lhs) : lhs;
	list_append(ip, op);
	return append_hook_step(ip, tp, op, Op_illegal);
}

// Takes the target of ++ or -- and picks the opcode from the two flags. On a bad target the error
// is reported but the operator is still appended, so the grammar gets a usable list and parsing
// can go on.
Instruction *mk_incdec(Instruction *var, Instruction *op, bool post, bool increment)
{
	Instruction *tp = make_assignable(var->lasti);
	if (tp == nullptr)
		yyerror(_("invalid target of assignment"));
	else
		tp->do_reference = true;
	if (post)
		op->opcode = increment ? Op_postincrement : Op_postdecrement;
	else
		op->opcode = increment ? Op_preincrement : Op_predecrement;
	list_append(var, op);
	return tp != nullptr ? append_hook_step(var, tp, op, Op_illegal) : var;
}

/* An expression statement drops its value on the line the expression ends. */
static Instruction *append_pop(Instruction *exp)
{
	return list_append(exp, instruction(Op_pop, end_line(exp)));
}

/* x = x y: y's code, then the concatenation appends to x in place. */
static Instruction *fuse_concat(Instruction *exp, Instruction *concat, Instruction *last)
{
	// The caller has checked the shape: the list begins with a push of x, and concat is followed
	// by the push of x as target and then by the final assignment.
	Instruction *store = concat->next;
	// Plain evaluation reads x before y's code runs, the fused form after it. If y stores into x
	// or calls a function, as in x = x f() where f changes x, the results could differ, so the
	// statement then keeps its general form.
	for (Instruction *i3 = exp->next->next; i3 != concat; i3 = i3->next)
		if ((i3->opcode == Op_push_lhs && i3->memory == store->memory) || i3->opcode == Op_func_call)
			return append_pop(exp);
	// The leading push of x goes, since the fused store works on x directly.
	Instruction *first = exp->next;
	exp->next = first->next;
	bcfree(first);
	// The count included x. For x = x y it drops from 2 to 1 and nothing is left to join; for x =
	// x y z it drops from 3 to 2, so y and z are joined first and then appended.
	if (--concat->expr_count == 1)
		concat->opcode = Op_no_op;
	store->opcode = Op_assign_concat;
	store->next = nullptr;
	bcfree(last);
	exp->lasti = store;
	return exp;
}

// Folds the target push and the assignment into one store that leaves no value, so no pop follows.
// The caller gets here only if the list ends in Op_assign itself, which means that the variable
// has no assign hook step.
static Instruction *fuse_store_var(Instruction *exp, Instruction *store, Instruction *last)
{
	store->opcode = Op_store_var;
	store->next = nullptr;
	bcfree(last);
	exp->lasti = store;
	Instruction *first = exp->next;
	// When the whole right side is one constant, the store carries it: x = 5 becomes a single
	// instruction. Strings flagged INTLSTR keep their push. The constant passes to the store, so
	// only the push instruction is freed.
	if (first->opcode == Op_push_i && (first->memory->flags & INTLSTR) == 0 && first->next == store) {
		store->const_value = first->memory;
		bcfree(first);
		exp->next = store;
	} else {
		// Null marks the store whose value comes from the code before it.
		store->const_value = nullptr;
	}
	return exp;
}

// Finishes an assignment used as a statement, whose value nobody reads. It looks for a tail that
// can be fused and otherwise adds a pop. A list ending in a variable or subscript hook step, or in
// no assignment at all, gets the pop straight away.
Instruction *optimize_assignment(Instruction *exp)
{
	Instruction *last = exp->lasti;
	if (last->opcode != Op_assign && last->opcode != Op_field_assign)
		return append_pop(exp);
	for (Instruction *i2 = exp->next; i2 != last; i2 = i2->next) {
		switch (i2->opcode) {
		case Op_concat:
			// CLEADVAR says that the first operand is a bare variable. Together with the equal
			// memory pointers this means the same variable leads the concatenation and receives
			// it.
			if (i2->next->opcode == Op_push_lhs && (i2->concat_flag & CLEADVAR) != 0
			    && i2->next->memory == exp->next->memory && i2->next->next == last
			    && last->opcode == Op_assign)
				return fuse_concat(exp, i2, last);
			break;
		case Op_field_spec_lhs:
			// $n = v ends in field target, assignment, hook step. The three become one
			// Op_store_field, with the instructions after the first freed. The two next links are
			// checked so that a field stored inside a nested assignment is not taken for the outer
			// one.
			if (i2->next->opcode == Op_assign && i2->next->next == last && last->opcode == Op_field_assign) {
				i2->opcode = Op_store_field;
				bcfree(i2->next);
				i2->next = nullptr;
				bcfree(last);
				exp->lasti = i2;
				return exp;
			}
			break;
		case Op_push_lhs:
			if (i2->next == last && last->opcode == Op_assign)
				return fuse_store_var(exp, i2, last);
			break;
		default:
			break;
		}
	}
	return append_pop(exp);
}

/* ------------------------------------------------------ expressions */

Instruction *mk_binary(Instruction *s1, Instruction *s2, Instruction *op)
{
	static const struct {
		OpCode op, op_i;
	} with_constant[] = {
		{Op_times, Op_times_i}, {Op_quotient, Op_quotient_i}, {Op_mod, Op_mod_i},
		{Op_plus, Op_plus_i}, {Op_minus, Op_minus_i}, {Op_exp, Op_exp_i},
	};
	// A right side that is a lone constant goes into the operator: x + 1 becomes push x, Op_plus_i
	// holding 1. The operator takes over the constant's node, so only the push and the list header
	// are freed. Operators outside the table, comparisons for example, take the general path with
	// both operands' code.
	Instruction *ip2 = s2->next;
	if (s2->lasti == ip2 && ip2->opcode == Op_push_i) {
		for (const auto &row : with_constant) {
			if (row.op != op->opcode)
				continue;
			op->opcode = row.op_i;
			op->memory = ip2->memory;
			bcfree(ip2);
			bcfree(s2);
			return list_append(s1, op);
		}
	}
	list_merge(s1, s2);
	return list_append(s1, op);
}

// Builds a short-circuit chain. The tests jump directly to one closing instruction, and they are
// linked backwards through target_stmt, with the first test pointing to itself. That self-link
// ends the walk below.
Instruction *mk_boolean(Instruction *left, Instruction *right, Instruction *op)
{
	OpCode opc = op->opcode;
	OpCode final_opc = opc == Op_or ? Op_or_final : Op_and_final;
	// The lint check looks at the last instruction, so it comes before the closing instruction is
	// appended.
	add_lint(right, LINT_assign_in_cond);
	Instruction *tp = left->lasti;
	// A new chain: left, test, right, final. The test skips right by jumping to the final, and the
	// final points back to the latest test.
	if (tp->opcode != final_opc) {
		list_append(right, instruction(final_opc, op->source_line));
		add_lint(left, LINT_assign_in_cond);
		list_append(left, op);
		op->target_jmp = right->lasti;
		op->target_stmt = op;
		right->lasti->target_stmt = op;
	} else {
		// Extends a chain, as in a && b && c. The old final, sitting after b, turns into a test,
		// and the new operator closes the list after c. The tests after a and b are then
		// redirected to the new final, so no jump lands on another jump.
		op->opcode = final_opc;
		list_append(right, op);
		op->target_stmt = tp;
		tp->opcode = opc;
		tp->target_jmp = op;
		for (Instruction *ip = tp->target_stmt;; ip = ip->target_stmt) {
			ip->target_jmp = op;
			if (ip->target_stmt == ip)
				break;
		}
	}
	return list_merge(left, right);
}

Instruction *mk_condition(Instruction *cond, Instruction *ifp, Instruction *true_branch,
			  Instruction *elsep, Instruction *false_branch)
{
	bool had_else = false_branch != nullptr;
	if (false_branch == nullptr) {
		// A missing else still becomes a list with a no-op, which gives both jumps somewhere to
		// land. An else branch that already ends in a no-op reuses it as the landing place.
		false_branch = list_create(instruction(Op_no_op, 0));
	} else if (false_branch->lasti->opcode != Op_no_op) {
		list_append(false_branch, instruction(Op_no_op, 0));
	}
	if (elsep != nullptr) {
		if (do_pretty_print()) {
			// The prepends run backwards: the else marker, then its count, then the jump below, so
			// the code reads jump, count, else, branch.
			list_prepend(false_branch, elsep);
			elsep->else_end = false_branch->lasti;
			if (had_else)
				list_prepend(false_branch, mk_exec_count(elsep->source_line));
		} else {
			bcfree(elsep);
		}
	}
	// The result is: condition, jump if false, true branch, jump to the end, false branch, no-op.
	// This jump keeps the true branch from running into the false one, and the instruction after
	// it is where a false condition lands.
	list_prepend(false_branch, instruction(Op_jmp, 0));
	Instruction *jmp = false_branch->next;
	jmp->target_jmp = false_branch->lasti;

	add_lint(cond, LINT_assign_in_cond);
	Instruction *ip = list_append(cond, instruction(Op_jmp_false, ifp->source_line));
	ip->lasti->target_jmp = jmp->next;

	if (do_pretty_print()) {
		list_prepend(ip, ifp);
		list_append(ip, mk_exec_count(ifp->source_line));
		// The marker records the bounds of the true branch for the printer: from its count up to
		// the jump that closes it.
		ifp->then_start = ip->lasti;
		ifp->then_end = jmp;
	} else {
		bcfree(ifp);
	}
	if (true_branch != nullptr)
		list_merge(ip, true_branch);
	return list_merge(ip, false_branch);
}

// Joins operands in one instruction instead of pairs. In a b c the first concatenation becomes a
// no-op and the new one takes count 3, leaving: push a, push b, no-op, push c, concat 3.
Instruction *mk_concat(Instruction *left, Instruction *right)
{
	long count = 2;
	bool lead_var;
	if (left->lasti->opcode == Op_concat) {
		// Whether the chain starts with a bare variable is known only at its first join, so the
		// flag is handed on from there. optimize_assignment needs it to append in place.
		lead_var = (left->lasti->concat_flag & CLEADVAR) != 0;
		count = left->lasti->expr_count + 1;
		left->lasti->opcode = Op_no_op;
	} else {
		lead_var = left->next->opcode == Op_push && left->lasti == left->next;
	}
	// The line is read before the merge, which frees right's header.
	Instruction *op = instruction(Op_concat, end_line(right));
	list_merge(left, right);
	op->concat_flag = lead_var ? CLEADVAR : 0;
	op->expr_count = count;
	if (count > parse_state.max_args)
		parse_state.max_args = count;
	return list_append(left, op);
}

Instruction *mk_unary_minus(Instruction *exp, Instruction *op)
{
	Instruction *ip = exp->lasti;
	// A lone numeric constant is negated in place, so -5 needs no run-time step and the operator
	// is freed. A string constant keeps the run-time minus.
	if (ip == exp->next && ip->opcode == Op_push_i && (ip->memory->flags & STRING) == 0) {
		force_number(ip->memory);
		negate_num(ip->memory);
		bcfree(op);
		return exp;
	}
	op->opcode = Op_unary_minus;
	return list_append(exp, op);
}

// The subscript values come first, then the array, then the test, whose expr_count says how many
// values lie below the array. The array's push is changed before the merge, as that frees its
// header.
Instruction *mk_in_array(Instruction *exps, Instruction *in, Instruction *array, int count)
{
	array->next->opcode = Op_push_array;
	in->opcode = Op_in_array;
	in->expr_count = count;
	return list_append(list_merge(exps, array), in);
}

Instruction *mk_match(Instruction *left, Instruction *op, Instruction *right)
{
	if (left->lasti->opcode == Op_match_rec)
		warning_ln(op->source_line, _("regular expression on left of `~' or `!~' operator"));
	// A regex constant on the right hands its node to the operator and needs no push. Otherwise
	// the right side's code stays and yields the text, and the operator gets a fresh dynamic node.
	if (right->lasti == right->next && right->next->opcode == Op_match_rec) {
		op->memory = right->next->memory;
		bcfree(right->next);
		bcfree(right);
		return list_append(left, op);
	}
	op->memory = make_regnode(Node_dynregex, nullptr);
	return list_append(list_merge(left, right), op);
}

// A variable with an update hook gets a step in front of its push, so that the hook runs before
// the variable is read. Such a list therefore has two instructions, which matters where a lone
// push is tested for.
Instruction *mk_var_update(Instruction *list)
{
	Instruction *name = list->next;
	Node *v = name->memory;
	if (v->type == Node_var && v->update_func != nullptr) {
		Instruction *up = bcalloc(Op_var_update, 1, name->source_line);
		up->update_func = v->update_func;
		list_prepend(list, up);
	}
	return list;
}

Instruction *mk_field(Instruction *exp, Instruction *dollar)
{
	return list_append(exp, dollar);
}

// Does for a field what mk_incdec does for a general target, but without a check: the list must
// end in the field instruction, and op must arrive with its final opcode.
Instruction *mk_field_incdec(Instruction *field, Instruction *op)
{
	Instruction *tp = field->lasti;
	tp->opcode = Op_field_spec_lhs;
	tp->do_reference = true;
	list_append(field, op);
	Instruction *assign = instruction(Op_field_assign, op->source_line);
	tp->target_assign = assign;
	return list_append(field, assign);
}

Instruction *mk_subscript(Instruction *open, Instruction *exps, Instruction *close)
{
	Instruction *t = exps;
	if (t == nullptr) {
		// After the error a null string stands in as the one subscript, so the list has the same
		// shape as a valid one and parsing can continue.
		error_ln(close->source_line, _("invalid subscript expression"));
		t = list_create(instruction(Op_push_i, close->source_line));
		t->next->memory = dupnode(Nnull_string);
		close->sub_count = 1;
	} else {
		// Flattens the subscripts and keeps their number: a[i, j] gives 2.
		close->sub_count = count_expressions(&t, false);
	}
	return list_append(t, close);
}

// The array's push goes ahead of the subscript code. In a delete it comes after it instead; see
// mk_delete.
Instruction *mk_subscripts(Instruction *var, Instruction *subs)
{
	var->opcode = Op_push_array;
	return list_prepend(subs, var);
}

Instruction *mk_push_null(int line)
{
	Instruction *ip = bcalloc(Op_push_i, 1, line);
	ip->memory = dupnode(Nnull_string);
	return list_create(ip);
}

// An exit or return without a value pushes the null string, so the instruction finds a value in
// either case.
Instruction *mk_exit_return(Instruction *op, Instruction *exp)
{
	if (exp == nullptr) {
		Instruction *list = mk_push_null(op->source_line);
		return list_append(list, op);
	}
	return list_append(exp, op);
}

Instruction *mk_range(Instruction *p1, Instruction *comma, Instruction *p2)
{
	add_lint(p1, LINT_assign_in_cond);
	add_lint(p2, LINT_assign_in_cond);
	Instruction *end = instruction(Op_no_op, 0);
	int line1 = end_line(p1);
	// The full set of slots is requested only for pretty printing. The same test guards the
	// range_left_end and range_right_end stores below, which must not be made on the one-slot
	// form.
	Instruction *range = bcalloc(Op_line_range, do_pretty_print() ? opcode_slots(Op_line_range) : 1, line1);
	list_prepend(p1, range);
	range->triggered = 0;
	// The jump leads past the first pattern to the second one's code. It is taken now because the
	// merge at the end frees p2's header.
	range->target_jmp = p2->next;
	list_append(p1, instruction(Op_cond_pair, line1));
	// Both pair instructions point back to the range, sharing its triggered state, and both jump
	// to the closing no-op. The layout is: range, first pattern, pair, second pattern, pair, end.
	p1->lasti->line_range = range;
	p1->lasti->target_jmp = end;
	list_append(p2, instruction(Op_cond_pair, end_line(p2)));
	p2->lasti->line_range = range;
	p2->lasti->target_jmp = end;
	if (do_pretty_print()) {
		range_left_end(range) = p1->lasti;
		range_right_end(range) = p2->lasti;
	}
	if (comma != nullptr)
		bcfree(comma);
	return list_append(list_merge(p1, p2), end);
}

/* ------------------------------------------------------------ getline */

Instruction *mk_getline(Instruction *op, Instruction *var, Instruction *redir, int redirtype)
{
	// A getline without redirection is allocated again with its full slots, to hold the jump
	// targets for the ENDFILE and BEGINFILE code. Since op changes here, nothing may be linked to
	// it or record its address earlier.
	if (redir == nullptr) {
		int sline = op->source_line;
		bcfree(op);
		op = bcalloc(Op_K_getline, opcode_slots(Op_K_getline), sline);
		getline_target_endfile(op) = parse_state.ip_endfile;
		getline_target_beginfile(op) = parse_state.ip_beginfile;
	}
	Instruction *asgn = nullptr;
	Instruction *ip;
	if (var != nullptr) {
		Instruction *tp = make_assignable(var->lasti);
		if (tp == nullptr)
			yyerror(_("invalid target of assignment"));
		else
			asgn = hook_step(tp, op, op->opcode);
		// The redirection's code runs first, then the target's, then the getline, and the target's
		// hook step last. Either of the first two may be absent.
		ip = redir != nullptr ? list_merge(redir, var) : var;
	} else {
		ip = redir;
	}
	if (ip != nullptr)
		list_append(ip, op);
	else
		ip = list_create(op);
	op->into_var = var != nullptr;
	if (op->opcode == Op_K_getline_redir)
		op->redir_type = redir != nullptr ? redirtype : 0;
	return asgn == nullptr ? ip : list_append(ip, asgn);
}

/* ------------------------------------------------------------ statements */

Instruction *fix_break_continue(Instruction *list, Instruction *b_target, Instruction *c_target)
{
	list->lasti->next = nullptr;
	for (Instruction *ip = list->next; ip != nullptr; ip = ip->next) {
		if (ip->opcode == Op_K_break && ip->target_jmp == nullptr)
			ip->target_jmp = b_target;
		else if (ip->opcode == Op_K_continue && ip->target_jmp == nullptr)
			ip->target_jmp = c_target;
	}
	return list;
}

// An empty statement is null and adds nothing. The lint check comes before the merge, while the
// statement's own pop is still at its end.
Instruction *append_stmt(Instruction *stmts, Instruction *stmt)
{
	if (stmt == nullptr)
		return stmts;
	add_lint(stmt, LINT_no_effect);
	return stmts == nullptr ? stmt : list_merge(stmts, stmt);
}

Instruction *mk_while_loop(Instruction *whilep, Instruction *cond, Instruction *body)
{
	Instruction *tbreak = instruction(Op_no_op, 0);
	add_lint(cond, LINT_assign_in_cond);
	// The loop returns to the condition's first instruction. It is picked before the marker is put
	// in front, so the marker is passed once on entry and not on later rounds.
	Instruction *tcont = cond->next;
	Instruction *ip = list_append(cond, instruction(Op_jmp_false, end_line(cond)));
	ip->lasti->target_jmp = tbreak;
	if (do_pretty_print()) {
		list_append(ip, mk_exec_count(whilep->source_line));
		whilep->target_break = tbreak;
		whilep->target_continue = tcont;
		loop_body_start(whilep) = ip->lasti;
		list_prepend(ip, whilep);
	}
	// The whole is: condition, jump if false to the end, body, jump back, end. Without a body the
	// condition is simply tested again.
	if (body != nullptr)
		list_merge(ip, body);
	list_append(ip, instruction(Op_jmp, 0));
	ip->lasti->target_jmp = tcont;
	list_append(ip, tbreak);
	return fix_break_continue(ip, tbreak, tcont);
}

Instruction *mk_do_loop(Instruction *dop, Instruction *body, Instruction *whilep, Instruction *cond)
{
	Instruction *tbreak = instruction(Op_no_op, 0);
	// A continue goes to the condition, not to the top of the body. The address and the line below
	// are read before the merge frees cond's header.
	Instruction *tcont = cond->next;
	add_lint(cond, LINT_assign_in_cond);
	int cond_line = end_line(cond);
	Instruction *ip = body != nullptr ? list_merge(body, cond) : list_prepend(cond, instruction(Op_no_op, 0));
	if (do_pretty_print())
		list_prepend(ip, mk_exec_count(dop->source_line));
	list_append(ip, instruction(Op_jmp_true, cond_line));
	// The target is the first instruction so far, the body or its count. The do marker is
	// prepended only later, so the jump back does not reach it.
	ip->lasti->target_jmp = ip->next;
	list_append(ip, tbreak);
	fix_break_continue(ip, tbreak, tcont);
	if (do_pretty_print()) {
		dop->target_break = tbreak;
		dop->target_continue = tcont;
		loop_cond_start(dop) = tcont;
		list_prepend(ip, dop);
	}
	if (whilep != nullptr)
		bcfree(whilep);
	return ip;
}

Instruction *mk_for_loop(Instruction *forp, Instruction *init, Instruction *cond,
			 Instruction *incr, Instruction *body)
{
	Instruction *tbreak = instruction(Op_no_op, 0);
	Instruction *pp_cond;
	Instruction *ip;
	if (cond != nullptr) {
		add_lint(cond, LINT_assign_in_cond);
		pp_cond = cond->next;
		ip = list_append(cond, instruction(Op_jmp_false, end_line(cond)));
		ip->lasti->target_jmp = tbreak;
	} else {
		// A missing condition becomes a no-op, which gives the jump back a target and adds no
		// exit: such a loop ends by a break or another way out of the body.
		pp_cond = instruction(Op_no_op, 0);
		ip = list_create(pp_cond);
	}
	// The initial part goes in front, while pp_cond still points to the condition, so the jump
	// back does not repeat it.
	if (init != nullptr)
		ip = list_merge(init, ip);
	if (do_pretty_print()) {
		list_append(ip, mk_exec_count(forp->source_line));
		loop_cond_start(forp) = pp_cond;
		loop_body_start(forp) = ip->lasti;
	}
	if (body != nullptr)
		list_merge(ip, body);
	Instruction *jmp = instruction(Op_jmp, 0);
	jmp->target_jmp = pp_cond;
	// Without an increment a continue goes to the jump back; with one it goes to the increment's
	// first instruction, so i++ still runs. The order is: init, condition, body, increment, jump,
	// end.
	Instruction *tcont = jmp;
	if (incr != nullptr) {
		tcont = incr->next;
		list_merge(ip, incr);
	}
	list_append(ip, jmp);
	list_append(ip, tbreak);
	fix_break_continue(ip, tbreak, tcont);
	if (do_pretty_print()) {
		forp->target_break = tbreak;
		forp->target_continue = tcont;
		list_prepend(ip, forp);
	}
	return ip;
}

/* Whether body is exactly "delete array[var]" for the loop variable and array. */
static bool is_delete_loop(Instruction *body, const char *var_name, Instruction *array)
{
	// The array must be a bare variable, and the body is then matched instruction by instruction:
	// push of the loop variable, no-op, push of the array, delete. The no-op is what
	// mk_delete_subscript leaves of a single subscript, so a change in that builder must be
	// matched here.
	if (body == nullptr || array->next != array->lasti || array->next->opcode != Op_push)
		return false;
	Instruction *ip = body->next;
	if (ip->opcode == Op_exec_count)
		ip = ip->next;
	Instruction *del = body->lasti;
	if (ip->opcode != Op_push || del->opcode != Op_K_delete || del->expr_count != 1)
		return false;
	Node *k = ip->memory;
	// A loop variable with an update hook is refused, as is a subscript other than the loop
	// variable.
	if ((k->type == Node_var && k->update_func != nullptr) || strcmp(k->vname, var_name) != 0)
		return false;
	Instruction *noop = ip->next;
	return noop->opcode == Op_no_op && noop->next->opcode == Op_push_array
		&& noop->next->next == del && strcmp(noop->next->memory->vname, array->next->memory->vname) == 0;
}

Instruction *mk_arrayfor(Instruction *forp, Instruction *var, Instruction *in, Instruction *array,
			 Instruction *body)
{
	char *var_name = var->lextok;
	// "for (i in a) delete a[i]" becomes one instruction that empties the array. The loop variable
	// is turned into a store target, because the loop would have left a value in it.
	if (is_delete_loop(body, var_name, array)) {
		if (body->next->opcode == Op_exec_count) {
			Instruction *count = body->next;
			body->next = count->next;
			bcfree(count);
		}
		make_assignable(body->next);
		body->lasti->opcode = Op_K_delete_loop;
		body->lasti->expr_count = 0;
		if (forp != nullptr)
			bcfree(forp);
		// The name is freed here since no variable is looked up with it; on the general path it is
		// passed to variable().
		efree(var_name);
		bcfree(var);
		bcfree(in);
		bcfree(array->next);
		bcfree(array);
		return body;
	}

	Instruction *ip = array;
	ip->next->opcode = Op_push_array;
	// The end of the loop is the final step itself and not a no-op, so running out of elements and
	// a break both pass through it.
	Instruction *tbreak = instruction(Op_arrayfor_final, 0);
	in->opcode = Op_arrayfor_incr;
	in->array_var = variable(var->source_line, var_name, Node_var_new);
	in->target_jmp = tbreak;
	Instruction *tcont = in;
	var->opcode = Op_arrayfor_init;
	var->target_jmp = tbreak;
	list_append(ip, var);
	if (do_pretty_print()) {
		forp->opcode = Op_K_arrayfor;
		forp->target_continue = tcont;
		forp->target_break = tbreak;
		list_append(ip, forp);
	}
	Node *k = in->array_var;
	// The update step stands before the loop's head, so it runs once. The assign hook below stands
	// after it, so it runs for each element that the head stores in the variable.
	if (k->type == Node_var && k->update_func != nullptr) {
		list_append(ip, instruction(Op_var_update, in->source_line));
		ip->lasti->update_func = k->update_func;
	}
	list_append(ip, in);
	if (k->type == Node_var && k->assign_func != nullptr) {
		list_append(ip, instruction(Op_var_assign, in->source_line));
		ip->lasti->assign_func = k->assign_func;
	}
	if (do_pretty_print()) {
		list_append(ip, mk_exec_count(in->source_line));
		loop_cond_start(forp) = in;
		loop_body_start(forp) = ip->lasti;
	}
	if (body != nullptr)
		list_merge(ip, body);
	// Control returns to the increment, which fetches the next element or jumps to the final step.
	// A continue goes to the same place.
	list_append(ip, instruction(Op_jmp, 0));
	ip->lasti->target_jmp = in;
	list_append(ip, tbreak);
	return fix_break_continue(ip, tbreak, tcont);
}

/* --------------------------------------------------------------- switch */

/*
 * A case list under construction is a two-slot Op_list header: slot 1
 * chains the tests (values, Op_K_case, Op_K_default), slot 2 the bodies.
 */
static Instruction *case_body(Instruction *body, int line)
{
	// An empty case still needs an instruction to jump to, so it gets a no-op.
	if (body == nullptr)
		body = list_create(instruction(Op_no_op, 0));
	if (do_pretty_print())
		list_prepend(body, mk_exec_count(line));
	return body;
}

// Moves the body's ends into the second slot and frees its header, which leaves one allocation
// holding both chains.
static Instruction *one_case(Instruction *test_first, Instruction *test_last, Instruction *body)
{
	Instruction *cases = bcalloc(Op_list, opcode_slots(Op_list), 0);
	cases->next = test_first;
	cases->lasti = test_last;
	case_list_bodies(cases)->next = body->next;
	case_list_bodies(cases)->lasti = body->lasti;
	bcfree(body);
	return cases;
}

// The value is a single instruction, not a list, and is followed directly by the Op_K_case that
// tests it. A regex value is marked so that the test matches instead of comparing.
Instruction *mk_case(Instruction *casep, Instruction *value, Instruction *body)
{
	body = case_body(body, casep->source_line);
	casep->target_jmp = body->next;
	casep->body_end = body->lasti;
	case_match_exp(casep) = value->opcode == Op_push_re;
	value->next = casep;
	casep->next = nullptr;
	return one_case(value, casep, body);
}

Instruction *mk_default(Instruction *defp, Instruction *body)
{
	body = case_body(body, defp->source_line);
	defp->target_jmp = body->next;
	defp->body_end = body->lasti;
	defp->next = nullptr;
	return one_case(defp, defp, body);
}

// Stops at lasti after testing it, so a list that consists of the default alone is seen too.
static bool has_default(Instruction *cases)
{
	for (Instruction *ip = cases->next;; ip = ip->next) {
		if (ip->opcode == Op_K_default)
			return true;
		if (ip == cases->lasti)
			return false;
	}
}

// Joins the tests and the bodies separately, both in source order. As the bodies end up next to
// each other, a case without a break runs on into the next one. A second default is reported but
// still linked in.
Instruction *merge_cases(Instruction *cases, Instruction *one)
{
	if (cases == nullptr)
		return one;
	if (one->next->opcode == Op_K_default && has_default(cases))
		error_ln(one->next->source_line, _("duplicate `default' detected in switch body"));
	cases->lasti->next = one->next;
	cases->lasti = one->lasti;
	case_list_bodies(cases)->lasti->next = case_list_bodies(one)->next;
	case_list_bodies(cases)->lasti = case_list_bodies(one)->lasti;
	bcfree(one);
	return cases;
}

static bool same_case_text(Node *a, Node *b)
{
	// The comparison uses the text of both values, so case 1 and case "1" count as duplicates.
	return same_text(force_string(a), force_string(b));
}

/* Reports constant case values that repeat an earlier one (compared as text). */
static void check_case_values(Instruction *cases)
{
	// A value is always followed by its Op_K_case, so the last instruction is never a value and
	// ip->next exists. Regex values are skipped, and a repeated value is reported once, however
	// many earlier ones it equals.
	for (Instruction *ip = cases->next; ip != cases->lasti; ip = ip->next) {
		if (ip->opcode != Op_push_i || ip->next->opcode != Op_K_case)
			continue;
		for (Instruction *jp = cases->next; jp != ip; jp = jp->next) {
			if (jp->opcode == Op_push_i && jp->next->opcode == Op_K_case && same_case_text(jp->memory, ip->memory)) {
				error_ln(ip->next->source_line, _("duplicate case values in switch body: %s"),
					 force_string(ip->memory)->stptr);
				break;
			}
		}
	}
}

/* Takes the tests out of a case list in source order; fills in the default jump. */
static Instruction *switch_tests(Instruction *cases, Instruction *dflt, Instruction *tbreak)
{
	Instruction *tests = nullptr;
	cases->lasti->next = nullptr;
	for (Instruction *ip = cases->next, *nxt; ip != nullptr; ip = nxt) {
		// The successor is saved first, since the instruction is then unlinked and may be freed.
		nxt = ip->next;
		ip->next = nullptr;
		if (ip->opcode == Op_K_default) {
			// The first default decides the jump; a later one, already reported as an error, does
			// not move it. The default's own instruction stays only for pretty printing, so a
			// switch with nothing but a default gives null here.
			if (dflt->target_jmp == tbreak)
				dflt->target_jmp = ip->target_jmp;
			if (!do_pretty_print()) {
				bcfree(ip);
				continue;
			}
		}
		tests = tests != nullptr ? list_append(tests, ip) : list_create(ip);
	}
	return tests;
}

Instruction *mk_switch(Instruction *switchp, Instruction *exp, Instruction *cases)
{
	Instruction *tbreak = instruction(Op_no_op, 0);
	Instruction *dflt = instruction(Op_jmp, 0);
	dflt->target_jmp = tbreak;
	Instruction *tests = nullptr;
	Instruction *bodies = list_create(tbreak);
	if (cases != nullptr) {
		check_case_values(cases);
		tests = switch_tests(cases, dflt, tbreak);
		// The bodies' header is the second slot of the cases allocation and cannot be freed alone.
		// A separate header is made, because list_merge works on whole headers and may free one.
		Instruction *case_bodies = bcalloc(Op_list, 1, 0);
		case_bodies->next = case_list_bodies(cases)->next;
		case_bodies->lasti = case_list_bodies(cases)->lasti;
		bodies = list_merge(case_bodies, bodies);
		bcfree(cases);
	}
	// Reached when no test has taken its jump: the switch value is dropped, and then the jump goes
	// to the default's body or, without one, to the end.
	Instruction *pop = instruction(Op_pop, 0);
	tests = tests != nullptr ? list_append(tests, pop) : list_create(pop);

	Instruction *ip = exp;
	if (do_pretty_print()) {
		list_prepend(ip, switchp);
		list_prepend(ip, mk_exec_count(switchp->source_line));
		switchp->target_break = tbreak;
		switch_case_start(switchp) = tests->next;
		// The end of the tests is read while the pop is still last, so the default jump, appended
		// next, lies outside the printed range.
		switch_case_end(switchp) = tests->lasti;
	}
	list_append(tests, dflt);
	list_merge(ip, tests);
	list_merge(ip, bodies);
	return fix_break_continue(ip, tbreak, nullptr);
}

/* ------------------------------------------------------- print, delete */

/* Whether args is the single expression $0 with a numeric constant 0. */
static bool is_print_record(Instruction *args)
{
	if (args == nullptr)
		return true;
	Instruction *expr = args->next;
	// args still has its expression headers. One expression means that its last instruction is the
	// list's last too, which rules out "print $0, x".
	if (args->lasti->opcode != Op_field_spec || expr->lasti != args->lasti)
		return false;
	Instruction *push = expr->next;
	if (push->opcode != Op_push_i || push->next != args->lasti)
		return false;
	Node *n = push->memory;
	return (n->flags & NUMBER) != 0 && (n->flags & STRING) == 0 && n->numval == 0;
}

Instruction *mk_print(Instruction *printp, Instruction *args, Instruction *redir)
{
	// Plain print and print $0 both become one instruction that prints the record. For $0 the
	// argument's code is taken apart, including its constant.
	if (printp->opcode == Op_K_print && is_print_record(args)) {
		if (args != nullptr) {
			Instruction *expr = args->next;
			Instruction *push = expr->next;
			bcfree(args->lasti);
			unref(push->memory);
			bcfree(push);
			bcfree(expr);
			bcfree(args);
			args = nullptr;
		} else {
			RuleKind rule = parse_state.rule;
			if (do_lint() && (rule == RULE_BEGIN || rule == RULE_END) && !parse_state.warned.plain_print) {
				parse_state.warned.plain_print = true;
				lintwarn_ln(printp->source_line,
					    _("plain `print' in BEGIN or END rule should probably be `print \"\"'"));
			}
		}
		printp->opcode = Op_K_print_rec;
	}
	Instruction *list = nullptr;
	printp->redir_type = 0;
	if (redir != nullptr) {
		// The redirection list begins with an instruction that only carries the kind. The kind is
		// copied and the carrier removed, leaving the code for the target's name.
		Instruction *sym = redir->next;
		printp->redir_type = sym->redir_type;
		redir->next = sym->next;
		bcfree(sym);
		list = redir;
	}
	printp->expr_count = 0;
	if (args != nullptr) {
		// The redirection's code goes before the arguments, so "print a, b > f" runs as: f, a, b,
		// print with count 2.
		Instruction *t = args;
		printp->expr_count = count_expressions(&t, false);
		list = list != nullptr ? list_merge(list, t) : t;
	}
	return list != nullptr ? list_append(list, printp) : list_create(printp);
}

// Reduces one bracket to a single value. For a[i, j] the subscript becomes a concatenation of 2
// values joined with CSUBSEP; for a[i] it becomes a no-op. The bracket is counted in sub_counter,
// from which mk_delete takes the number of subscripts.
Instruction *mk_delete_subscript(Instruction *subs)
{
	Instruction *ip = subs->lasti;
	long count = ip->sub_count;
	if (count > 1) {
		ip->opcode = Op_concat;
		ip->concat_flag = CSUBSEP;
		ip->expr_count = count;
	} else {
		ip->opcode = Op_no_op;
	}
	parse_state.sub_counter++;
	return subs;
}

Instruction *mk_delete(Instruction *delp, Instruction *var, Instruction *subs)
{
	var->opcode = Op_push_array;
	// The array is looked up before the checks, since they compare its node with the SYMTAB and
	// FUNCTAB arrays themselves and not by name.
	var->memory = variable(var->source_line, var->lextok, Node_var_new);
	if (!do_posix() && !do_traditional()) {
		if (var->memory == symbol_state.symbol_table)
			fatal(_("`delete' is not allowed with SYMTAB"));
		if (var->memory == symbol_state.func_table)
			fatal(_("`delete' is not allowed with FUNCTAB"));
	}
	if (subs == nullptr) {
		// A count of 0 stands for the whole array.
		delp->expr_count = 0;
		return list_append(list_create(var), delp);
	}
	delp->expr_count = parse_state.sub_counter;
	// The subscripts run before the array's push, the order that is_delete_loop expects.
	return list_append(list_append(subs, var), delp);
}

/* ------------------------------------------------------------ calls */

Instruction *mk_call(Instruction *name, Instruction *args)
{
	param_sanity(args);
	name->opcode = Op_func_call;
	name->func_node = nullptr;
	if (args == nullptr) {
		call_arg_count(name) = 0;
		return list_create(name);
	}
	Instruction *t = args;
	call_arg_count(name) = count_expressions(&t, true);
	return list_append(t, name);
}

Instruction *mk_indirect_call(Instruction *at, Instruction *call)
{
	// The call instruction is the last in the list that mk_call built, and its function name is
	// really the name of the variable holding the function's name.
	Instruction *fc = call->lasti;
	const char *f = fc->func_name;
	if (do_traditional() || do_posix()) {
		yyerror(_("indirect function calls are a tesk extension"));
	} else if (do_lint() && !parse_state.warned.indirect_call) {
		parse_state.warned.indirect_call = true;
		lintwarn(_("indirect function calls are a tesk extension"));
	}
	if (is_std_var(f))
		yyerror(_("can not use special variable `%s' for indirect function call"), f);
	fc->opcode = Op_indirect_func_call;
	Instruction *t = instruction(Op_push, fc->source_line);
	// variable() gets its own copy of the name, as the call instruction goes on using func_name.
	// The push is put ahead of the arguments, so the variable is read before they are evaluated.
	t->memory = variable(fc->source_line, estrdup(f, strlen(f)), Node_var_new);
	if (at != nullptr)
		bcfree(at);
	return list_prepend(call, t);
}

/* ------------------------------------------------------- built-in calls */

static Instruction *second_arg(Instruction *subn) { return subn->next->lasti->next; }

// With lone set, the push must be the argument's whole code; otherwise it is enough that the
// argument ends in one. Arguments that do not fit are left unchanged.
static void push_array_if_var(Instruction *arg, bool lone)
{
	Instruction *ip = arg->lasti;
	if (ip->opcode == Op_push && (!lone || arg->next == ip))
		ip->opcode = Op_push_array;
}

/* The implicit $0 argument of a call on a line. */
static Instruction *field0_arg(int line)
{
	Instruction *expr = list_create(instruction(Op_push_i, line));
	expr->next->memory = make_number(0.0);
	return list_append(expr, instruction(Op_field_spec, line));
}

// Handles sub, gsub and gensub. The first argument becomes a regex, and a missing target becomes
// $0. gensub's target is only read, so it needs no store form and no hook step.
static Instruction *snode_sub(Instruction *subn, Instruction *r, int nexp, const char *word)
{
	r->sub_flags = 0;
	Instruction *arg = subn->next;
	mk_rexp(arg);
	if (strcmp(word, "gensub") == 0) {
		r->sub_flags |= GENSUB;
		if (nexp == 3)
			mk_expression_list(subn, field0_arg(r->source_line));
		r->expr_count = count_expressions(&subn, false);
		return list_append(subn, r);
	}
	if (strcmp(word, "gsub") == 0)
		r->sub_flags |= GSUB;
	// The step to the next argument works after mk_rexp only because that function preserves the
	// link behind the expression.
	arg = arg->lasti->next;
	if (nexp == 2)
		mk_expression_list(subn, field0_arg(r->source_line));
	arg = arg->lasti->next;
	Instruction *ip = arg->lasti;
	// A constant target has nowhere to store the result, so the call is flagged and keeps the
	// plain push. Other targets must be changeable, and are both read and written.
	if (ip->opcode == Op_push_i) {
		if (do_lint())
			lintwarn(_("%s: string literal as last arg of substitute has no effect"), word);
		r->sub_flags |= LITERAL;
	} else if (make_assignable(ip) == nullptr) {
		yyerror(_("%s third parameter is not a changeable object"), word);
	} else {
		ip->do_reference = true;
	}
	r->expr_count = count_expressions(&subn, false);
	// After flattening, the list's last instruction is the target's, which decides the hook step.
	// It is taken before the call is appended behind it.
	ip = subn->lasti;
	list_append(subn, r);
	return append_hook_step(subn, ip, r, Op_sub_builtin);
}

// The second argument becomes a regex. With three arguments the last is passed as an array; in
// traditional mode that form is an error and false makes snode give up the call.
static bool snode_match(Instruction *subn, int nexp)
{
	Instruction *arg = second_arg(subn);
	mk_rexp(arg);
	if (nexp != 3)
		return true;
	if (do_lint() && !parse_state.warned.match_third_arg) {
		parse_state.warned.match_third_arg = true;
		lintwarn(_("match: third argument is a tesk extension"));
	}
	if (do_traditional()) {
		yyerror(_("match: third argument is a tesk extension"));
		return false;
	}
	push_array_if_var(arg->lasti->next, true);
	return true;
}

static void snode_split(Instruction *subn, Instruction *call, int nexp, Node *sep_var, bool is_split)
{
	Instruction *arg = second_arg(subn);
	push_array_if_var(arg, false);
	// The separator left out is supplied as a push of the given variable. It has to be added
	// before mk_rexp converts it, since mk_rexp does not update the outer list's end.
	if (nexp == 2) {
		Instruction *expr = list_create(instruction(Op_push, call->source_line));
		expr->next->memory = sep_var;
		mk_expression_list(subn, expr);
	}
	arg = arg->lasti->next;
	Node *n = mk_rexp(arg);
	// The flag tells a split that uses the default separator from one that names its own. patsplit
	// does not set it.
	if (nexp == 2 && is_split)
		n->regex_flags |= REGEX_FS_DEFAULT;
	if (nexp == 4)
		push_array_if_var(arg->lasti->next, true);
}

static bool snode_close(int nexp)
{
	if (nexp != 2)
		return true;
	if (do_lint() && !parse_state.warned.close_second_arg) {
		parse_state.warned.close_second_arg = true;
		lintwarn(_("close: second argument is a tesk extension"));
	}
	if (do_traditional()) {
		yyerror(_("close: second argument is a tesk extension"));
		return false;
	}
	return true;
}

// Looks at the argument's last instruction and gives null for anything but a string constant, so
// text computed at run time is not extracted.
static Node *string_constant(Instruction *arg)
{
	Instruction *ip = arg->lasti;
	if (ip->opcode != Op_push_i || (ip->memory->flags & STRING) == 0)
		return nullptr;
	return ip->memory;
}

/* Whether a call's row is the built-in of that word; the handlers are the run time's. */
static bool is_builtin(const TokenRow &row, const char *word)
{
	return strcmp(row.name, word) == 0;
}

// Collects the texts for the translation template. dcgettext needs its first argument to be
// constant, dcngettext the first two. A string with INTLSTR already set draws a warning instead of
// being dumped.
static void snode_gettext(Instruction *subn, const TokenRow &row, int nexp)
{
	Node *str1 = string_constant(subn->next);
	if (str1 == nullptr)
		return;
	if (is_builtin(row, "dcgettext")) {
		if ((str1->flags & INTLSTR) != 0)
			warning(_("use of dcgettext(_\"...\") is incorrect: remove leading underscore"));
		else
			dumpintlstr(str1->stptr, str1->stlen);
		return;
	}
	Node *str2 = nexp >= 2 ? string_constant(second_arg(subn)) : nullptr;
	if (str2 == nullptr)
		return;
	if (((str1->flags | str2->flags) & INTLSTR) != 0)
		warning(_("use of dcngettext(_\"...\") is incorrect: remove leading underscore"));
	else
		dumpintlstr2(str1->stptr, str1->stlen, str2->stptr, str2->stlen);
}

/* The special handling of one built-in's arguments; false refuses the call. */
static bool snode_special(Instruction *subn, Instruction *call, int nexp, const TokenRow &row)
{
	// A bare variable is passed with Op_push_arg, and longer expressions as values. The test
	// compares the expression's first and last instruction, since headers are still in place.
	if (is_builtin(row, "length") || is_builtin(row, "isarray")) {
		Instruction *arg = subn->next;
		if (arg->next == arg->lasti && arg->next->opcode == Op_push)
			arg->next->opcode = Op_push_arg;
	} else if (is_builtin(row, "match")) {
		return snode_match(subn, nexp);
	} else if (is_builtin(row, "split")) {
		snode_split(subn, call, nexp, FS_node, true);
	} else if (is_builtin(row, "patsplit")) {
		snode_split(subn, call, nexp, FPAT_node, false);
	} else if (is_builtin(row, "close")) {
		return snode_close(nexp);
	} else if (do_gen_pot() && (is_builtin(row, "dcgettext") || is_builtin(row, "dcngettext"))) {
		snode_gettext(subn, row, nexp);
	} else if (is_builtin(row, "asort") || is_builtin(row, "asorti")) {
		Instruction *arg = subn->next;
		push_array_if_var(arg, false);
		if (nexp >= 2)
			push_array_if_var(arg->lasti->next, true);
	} else if (is_builtin(row, "index")) {
		if (second_arg(subn)->lasti->opcode == Op_match_rec)
			fatal(_("index: regexp constant as second argument is not allowed"));
	}
	return true;
}

// Turns a parsed built-in call into code, or gives null if it is refused. The checks on single
// arguments run while the argument list still has its headers; flattening comes last.
Instruction *snode(Instruction *subn, Instruction *r)
{
	int idx = (int) r->operand1;
	const TokenRow &row = tokentab[idx];
	int nexp = 0;
	// Hops from one argument header to the next through the last instruction of each.
	if (subn != nullptr)
		for (Instruction *tp = subn->next; tp != nullptr; tp = tp->lasti->next)
			nexp++;

	// The low eight bits say which argument counts are allowed, bit n for n arguments: binary 110
	// accepts 1 or 2. Zero means no check. More than 7 is refused before the shift, as the mask
	// has no bit for it.
	uint32_t args_allowed = row.flags & 0xff;
	if (args_allowed != 0 && (nexp > 7 || (args_allowed & (1u << nexp)) == 0)) {
		yyerror(_("%d is invalid as number of arguments for %s"), nexp, row.name);
		return nullptr;
	}
	if (row.value == Op_sub_builtin)
		return snode_sub(subn, r, nexp, row.name);

	r->builtin = row.ptr;
	// length without arguments measures the record, so $0 is supplied as its one argument.
	if (is_builtin(row, "length") && nexp == 0) {
		r->expr_count = 1;
		Instruction *list = field0_arg(r->source_line);
		return list_append(list, r);
	}
	if (subn != nullptr && !snode_special(subn, r, nexp, row))
		return nullptr;
	if (subn != nullptr) {
		// Counted again instead of using nexp, because the special handling may have added an
		// argument: split with 2 arguments has 3 by now.
		r->expr_count = count_expressions(&subn, false);
		return list_append(subn, r);
	}
	r->expr_count = 0;
	return list_create(r);
}
