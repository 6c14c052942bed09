/*
 * pprint.cpp: the printer's walk over an instruction list: statements
 * with the count column and indentation, the compound statements rebuilt
 * from the markers that the parser keeps in pretty-print mode, the rule
 * blocks with their headings, and one user function at a time. The texts
 * of expressions come from the forms in pp_expr.cpp.
 */
#include "profile/pp_int.h"
#include "core/instr.h"
#include "interp/interp.h"

#include <cstring>


/* The count of an Op_exec_count; 0 for any other instruction. */
static long count_of(const Instruction *pc)
{
	return pc != nullptr && pc->opcode == Op_exec_count ? pc->exec_count : 0;
}

// The count column is eight characters wide: 42 comes out as four blanks, 42 and two blanks, so
// the code starts at the same stop as after the tab written for a count of 0. One tab per level
// follows. %6ld is only a minimum width, so a count of seven digits shifts its line.
static void indent(long count)
{
	if (count != 0)
		std::fprintf(pp_state.prof_fp, "%6ld  ", count);
	else
		std::fputc('\t', pp_state.prof_fp);
	for (long i = 0; i < pp_state.indent_level; i++)
		std::fputc('\t', pp_state.prof_fp);
}

static void indent_in() { pp_state.indent_level++; }
static void indent_out() { pp_state.indent_level--; }

// Inside a for header the statement shares its line with the other clauses, and pp_for writes the
// separators.
static void end_statement(bool in_for_header)
{
	if (!in_for_header)
		std::fputc('\n', pp_state.prof_fp);
}

/* Pops a text and writes it with fmt; frees it. */
static void write_popped(const char *fmt)
{
	// fmt is a printf format that gets the popped text as its one argument, so it must hold
	// exactly one %s.
	Node *t = pp_pop();
	std::fprintf(pp_state.prof_fp, fmt, t->pp_text);
	pp_free(t);
}

/* Walks from start to end one level deeper. */
static void pprint_deeper(Instruction *start, Instruction *end)
{
	indent_in();
	pprint(start, end, false);
	indent_out();
}

static void close_brace()
{
	indent(0);
	std::fputs("}\n", pp_state.prof_fp);
}

/* ------------------------------------------------------ simple statements */

static Instruction *pp_exec_count(Instruction *pc, bool in_for_header)
{
	// This starts the line for the statement that follows, which is why the simple statement forms
	// do not indent themselves. In a for header a count would split the line.
	if (!in_for_header)
		indent(pc->exec_count);
	return pc;
}

static Instruction *pp_pop_stmt(Instruction *pc, bool in_for_header)
{
	write_popped("%s");
	end_statement(in_for_header);
	return pc;
}

static Instruction *pp_store_var(Instruction *pc, bool in_for_header)
{
	// A constant kept in the instruction has no entry on the text stack yet. Pushing it first lets
	// the pop below serve both cases.
	if (pc->const_value != nullptr)
		pp_push_constant(pc->const_value);
	Node *value = pp_pop();
	std::fprintf(pp_state.prof_fp, "%s%s%s", pp_var_name(pc->memory), op2str(Op_assign), value->pp_text);
	pp_free(value);
	end_statement(in_for_header);
	return pc;
}

static Instruction *pp_store_sub(Instruction *pc, bool in_for_header)
{
	// The subscripts lie above the value on the stack, so they have to come off first.
	char *subs = pp_list(pc->expr_count, "[]", ", ");
	Node *value = pp_pop();
	std::fprintf(pp_state.prof_fp, "%s%s%s%s", pp_var_name(pc->memory), subs, op2str(Op_assign), value->pp_text);
	efree(subs);
	pp_free(value);
	end_statement(in_for_header);
	return pc;
}

static Instruction *pp_assign_concat(Instruction *pc, bool in_for_header)
{
	// The statement is written in its long form: appending "t" to s prints s, the assignment sign,
	// then s "t". The value is the second operand of that concatenation, hence position 2 when
	// deciding on parentheses.
	Node *value = pp_pop();
	pp_concat_operand(value, 2);
	const char *name = pp_var_name(pc->memory);
	char *joined = pp_concat(name, " ", value->pp_text);
	std::fprintf(pp_state.prof_fp, "%s%s%s", name, op2str(Op_assign), joined);
	efree(joined);
	pp_free(value);
	end_statement(in_for_header);
	return pc;
}

static Instruction *pp_store_field(Instruction *pc, bool in_for_header)
{
	Node *field = pp_pop();
	Node *value = pp_pop();
	OpCode type = pp_type(field);
	// The $ binds tighter than these operators: without parentheses $(i + 1) would read back as
	// ($i) + 1, and $(i++) as ($i)++.
	if (is_binary(type) || type == Op_postincrement || type == Op_postdecrement)
		pp_parenthesize(field);
	std::fprintf(pp_state.prof_fp, "$%s%s%s", field->pp_text, op2str(Op_assign), value->pp_text);
	pp_free(field);
	pp_free(value);
	end_statement(in_for_header);
	return pc;
}

/* Writes " > target" after a print when it has a redirection. */
static void write_redirection(long kind)
{
	if (kind == 0)
		return;
	// The target lies under the print arguments, so this may run only after they have been popped.
	// With kind 0 no target is popped.
	Node *target = pp_pop();
	if (is_binary(pp_type(target)))
		pp_parenthesize(target);
	std::fprintf(pp_state.prof_fp, "%s%s", redir2str((int) kind), target->pp_text);
	pp_free(target);
}

/*
 * Without a redirection the arguments follow one blank; a comparison
 * with > among them would read as a redirection, so then they are
 * written in parentheses as with a redirection.
 */
static Instruction *pp_print(Instruction *pc, bool in_for_header)
{
	// pop_args leaves the texts in pp_state.pp_args at 1 to n, where the loop can check their
	// types before join_args puts them together.
	long n = pc->expr_count;
	pop_args(n);
	bool parens = pc->redir_type != 0;
	for (long i = 1; i <= n; i++)
		if (pp_type(pp_state.pp_args[i]) == Op_greater)
			parens = true;
	char *args = join_args(n, parens ? "()" : nullptr, ", ");
	// The parentheses are already part of args, so only the form without them needs the blank:
	// print(a > b) but print a, b.
	std::fprintf(pp_state.prof_fp, parens ? "%s%s" : "%s %s", op2str(pc->opcode), args);
	efree(args);
	write_redirection(pc->redir_type);
	end_statement(in_for_header);
	return pc;
}

static Instruction *pp_print_rec(Instruction *pc, bool in_for_header)
{
	std::fprintf(pp_state.prof_fp, "%s%s%s%s", op2str(pc->opcode), " ", "$", "0");
	write_redirection(pc->redir_type);
	end_statement(in_for_header);
	return pc;
}

/* Each bracket group of delete a[i][j] is one text; the groups keep their brackets. */
static Instruction *pp_delete(Instruction *pc, bool in_for_header)
{
	Node *array = pp_pop();
	if (pc->expr_count < 1) {
		std::fprintf(pp_state.prof_fp, "%s %s", op2str(pc->opcode), array->pp_text);
	} else {
		// The separator closes one group and opens the next: the texts i and j become [i][j].
		char *subs = pp_list(pc->expr_count, "[]", "][");
		std::fprintf(pp_state.prof_fp, "%s %s%s", op2str(pc->opcode), array->pp_text, subs);
		efree(subs);
	}
	pp_free(array);
	end_statement(in_for_header);
	return pc;
}

/* for (k in a) delete a[k], which the parser turned into one instruction. */
static Instruction *pp_delete_loop(Instruction *pc, bool)
{
	Node *array = pp_pop();
	Node *var = pp_pop();
	indent(0);
	std::fprintf(pp_state.prof_fp, "%s (%s%s%s) {\n", op2str(Op_K_arrayfor), var->pp_text, op2str(Op_in_array),
		     array->pp_text);
	indent_in();
	indent(0);
	std::fprintf(pp_state.prof_fp, "%s %s[%s]\n", op2str(Op_K_delete), array->pp_text, var->pp_text);
	indent_out();
	close_brace();
	pp_free(array);
	pp_free(var);
	return pc;
}

static Instruction *pp_keyword(Instruction *pc, bool)
{
	std::fprintf(pp_state.prof_fp, "%s\n", op2str(pc->opcode));
	return pc;
}

static Instruction *pp_exit_return(Instruction *pc, bool)
{
	Node *t = pp_pop();
	if (is_binary(pp_type(t)))
		pp_parenthesize(t);
	// An instruction with source_line 0 prints nothing, but its value has been popped all the
	// same, which keeps the stack balanced.
	if (pc->source_line > 0)
		std::fprintf(pp_state.prof_fp, "%s %s\n", op2str(pc->opcode), t->pp_text);
	pp_free(t);
	return pc;
}

static Instruction *pp_case(Instruction *pc, bool)
{
	// target_jmp is the marker in front of the body. Its count goes into the column here, so the
	// body's walk starts one instruction later; ending at body_end->next keeps body_end itself in
	// the walk.
	indent(count_of(pc->target_jmp));
	if (pc->opcode == Op_K_case)
		write_popped("case %s:\n");
	else
		std::fprintf(pp_state.prof_fp, "%s:\n", op2str(Op_K_default));
	pprint_deeper(pc->target_jmp->next, pc->body_end->next);
	return pc;
}

static Instruction *pp_nothing(Instruction *pc, bool)
{
	return pc;
}

static Instruction *pp_bad(Instruction *, bool)
{
	cant_happen();
}

/* ---------------------------------------------------- compound statements */

static Instruction *pp_if(Instruction *pc, bool)
{
	std::fprintf(pp_state.prof_fp, "%s (", op2str(pc->opcode));
	// Walking the condition writes nothing by itself; it leaves one text on the stack, which the
	// next line pops. The loops and switch get their conditions the same way.
	pprint(pc->next, pc->then_start, false);
	write_popped("%s) {");
	// The column at the left already belongs to the if statement, so the count of the branch taken
	// follows the brace.
	if (count_of(pc->then_start) > 0)
		std::fprintf(pp_state.prof_fp, " # %ld", count_of(pc->then_start));
	std::fputc('\n', pp_state.prof_fp);
	pprint_deeper(pc->then_start->next, pc->then_end);
	pc = pc->then_end;
	// A no-op after then_end means there is no else part. Otherwise the brace is left to pp_else,
	// whose line begins with it.
	if (pc->next->opcode == Op_no_op)
		close_brace();
	return pc;
}

static Instruction *pp_else(Instruction *pc, bool)
{
	std::fprintf(pp_state.prof_fp, "} %s {\n", op2str(pc->opcode));
	pprint_deeper(pc->next, pc->else_end);
	close_brace();
	return pc->else_end;
}

static Instruction *pp_while(Instruction *pc, bool)
{
	Instruction *body = loop_body_start(pc);
	indent(count_of(body));
	std::fprintf(pp_state.prof_fp, "%s (", op2str(pc->opcode));
	pprint(pc->next, body, false);
	write_popped("%s) {\n");
	pprint_deeper(body->next, pc->target_break);
	close_brace();
	// The walk resumes after target_break, so the condition and body printed here are not visited
	// again.
	return pc->target_break;
}

static Instruction *pp_do(Instruction *pc, bool)
{
	indent(count_of(pc->next));
	std::fprintf(pp_state.prof_fp, "%s {\n", op2str(pc->opcode));
	pprint_deeper(pc->next->next, loop_cond_start(pc));
	// In the instruction list the condition comes after the body, so it is walked last, and its
	// text is popped behind the closing brace.
	pprint(loop_cond_start(pc), pc->target_break, false);
	indent(0);
	write_popped("} while (%s)\n");
	return pc->target_break;
}

static Instruction *pp_for(Instruction *pc, bool)
{
	Instruction *cond = loop_cond_start(pc);
	Instruction *body = loop_body_start(pc);
	indent(count_of(body));
	std::fprintf(pp_state.prof_fp, "%s (", op2str(pc->opcode));
	pprint(pc->next, cond, true);
	std::fputs("; ", pp_state.prof_fp);
	// An empty condition is a single no-op that leaves no text, so a pop here would take an entry
	// that is not this loop's.
	if (cond->opcode == Op_no_op && cond->next == body) {
		std::fputs("; ", pp_state.prof_fp);
	} else {
		pprint(cond, body, true);
		write_popped("%s; ");
	}
	// The increment sits behind the body in the list, from target_continue to target_break, but
	// must be printed before it. The body's walk therefore stops at target_continue.
	pprint(pc->target_continue, pc->target_break, true);
	std::fputs(") {\n", pp_state.prof_fp);
	pprint_deeper(body->next, pc->target_continue);
	close_brace();
	return pc->target_break;
}

static Instruction *pp_arrayfor(Instruction *pc, bool)
{
	Node *array = pp_pop();
	const char *var = pp_var_name(forin_var(loop_cond_start(pc)));
	Instruction *body = loop_body_start(pc);
	indent(count_of(body));
	std::fprintf(pp_state.prof_fp, "%s (%s%s%s) {\n", op2str(pc->opcode), var, op2str(Op_in_array), array->pp_text);
	pp_free(array);
	pprint_deeper(body->next, pc->target_break);
	close_brace();
	return pc->target_break;
}

static Instruction *pp_switch(Instruction *pc, bool)
{
	std::fprintf(pp_state.prof_fp, "%s (", op2str(pc->opcode));
	pprint(pc->next, switch_case_start(pc), false);
	write_popped("%s) {\n");
	// The cases stay at the level of the switch itself; pp_case indents their bodies.
	pprint(switch_case_start(pc), switch_case_end(pc), false);
	close_brace();
	return pc->target_break;
}

/* ----------------------------------------------------------------- rules */

static Instruction *pp_rule(Instruction *pc, bool)
{
	core_state.source = rule_source_file(pc);
	long kind = pc->in_rule;
	Instruction *action = rule_action_start(pc);
	if (kind == RULE_MAIN) {
		if (pp_state.rule_blocks_printed[kind]++ == 0)
			std::fputs(_("\t# Rule(s)\n\n"), pp_state.prof_fp);
		indent(count_of(pc->next));
		// With no pattern the action follows at once and its count fills the column. With a
		// pattern, pc->next is the pattern's own count marker: 10 tests and 3 matches print 10 in
		// the column and # 3 after the brace.
		if (pc->next == action) {
			std::fputs("{\n", pp_state.prof_fp);
		} else {
			pprint(pc->next->next, action, false);
			write_popped("%s {");
			if (do_profile() && count_of(action) > 0)
				std::fprintf(pp_state.prof_fp, " # %ld", count_of(action));
			std::fputc('\n', pp_state.prof_fp);
		}
		pprint_deeper(action->next, rule_code_end(pc));
	} else {
		if (pp_state.rule_blocks_printed[kind]++ == 0)
			std::fprintf(pp_state.prof_fp, _("\t# %s block(s)\n\n"), ruletab[kind]);
		std::fprintf(pp_state.prof_fp, "\t%s {\n", ruletab[kind]);
		// Unlike a main rule's action, this walk starts at action itself, as no count marker is
		// skipped.
		pprint_deeper(action, rule_code_end(pc));
	}
	std::fputs("\t}\n\n", pp_state.prof_fp);
	return rule_code_end(pc);
}

static Instruction *pp_stop(Instruction *pc, bool)
{
	// Clearing the counters lets a later dump in the same run print the headings again.
	for (long &n : pp_state.rule_blocks_printed)
		n = 0;
	return pc;
}

/* --------------------------------------------------------------- the walk */

/* An opcode's form, from the print column of the opcode list: prints pc
 * and answers the instruction the form ended at. */
using PrintForm = Instruction *(*)(Instruction *pc, bool in_for_header);

// The table is indexed by opcode, so the order of TESK_OPCODES has to match the opcode numbers.
static const PrintForm forms[] = {
#define OPCODE_FORM(op, text, slots, handler, owns, print, list) pp_##print,
	TESK_OPCODES(OPCODE_FORM)
#undef OPCODE_FORM
};

/* The position follows the printing for the printer's own messages; the
 * run's position comes back after, for the messages that follow. */
void pprint(Instruction *start, Instruction *end, bool in_for_header)
{
	const char *saved_source = core_state.source;
	int saved_line = core_state.sourceline;
	// A null end walks to the end of the list, as for a whole program or a function body.
	for (Instruction *pc = start; pc != nullptr && pc != end; pc = pc->next) {
		if (pc->source_line > 0)
			core_state.sourceline = pc->source_line;
		if (pc->opcode <= Op_illegal || pc->opcode >= Op_final)
			cant_happen();
		pc = forms[pc->opcode](pc, in_for_header);
		// A form may consume many instructions and stop exactly at end. Without this test the loop
		// would step past end and go on printing what follows it.
		if (pc == end)
			break;
	}
	core_state.source = saved_source;
	core_state.sourceline = saved_line;
}

/* ------------------------------------------------------------- functions */

void pp_func(Instruction *pc)
{
	static bool first = true;
	if (first) {
		first = false;
		std::fputs(_("\n\t# Functions, listed alphabetically\n"), pp_state.prof_fp);
	}
	Node *f = pc->func_node;
	std::fputc('\n', pp_state.prof_fp);
	// pc->next holds the call count, so the body begins one instruction after it.
	indent(count_of(pc->next));
	std::fprintf(pp_state.prof_fp, "%s %s(", op2str(Op_K_function), f->vname);
	for (long j = 0; j < f->param_cnt; j++)
		std::fprintf(pp_state.prof_fp, j == 0 ? "%s" : ", %s", f->parms[j]->vname);
	std::fputs(")\n\t{\n", pp_state.prof_fp);
	// The parameter names are set only while this body is walked and cleared afterwards, so they
	// do not carry over to code outside the function.
	pp_state.func_params = f->parms;
	pprint_deeper(pc->next->next, nullptr);
	pp_state.func_params = nullptr;
	std::fputs("\t}\n", pp_state.prof_fp);
}
