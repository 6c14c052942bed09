/*
 * eval.cpp: AWK text the debugger compiles in a context of its own: the
 * eval command, run in the stopped program's running frame (or as a small
 * function in the main program), and the stop conditions of breakpoints
 * and watchpoints.
 * While such code runs the pre-execution hook refuses statements that
 * would leave it and passes over the breakpoints of the functions it
 * calls.
 */
#include "debug/debug.h"
#include "debug/debug_int.h"
#include "array/array.h"
#include "core/instr.h"
#include "interp/interp.h"

#include <cassert>
#include <cstring>

/* Runs code to its Op_stop and pops what it leaves; null after a fatal error. */
static Node *run_code(Instruction *code)
{
	(void) eval_state.interpret(code);
	return POP();
}

/*
 * The run modes are off while the code runs, except debugging itself: the
 * frames of the functions it calls are counted, its output goes where the
 * program's goes, and no element is unboxed under the stopped program.
 */
Node *execute_code(Instruction *code, long own_depth)
{
	uint32_t saved_flags = run_modes.do_flags;
	run_modes.do_flags &= DF_DEBUG;
	long saved_depth = dbg.code_depth;
	dbg.code_depth = own_depth;
	long depth = (eval_state.stack_ptr - eval_state.stack_bottom) + 1;
	jmp_buf saved_tag;
	arm_fatal_tag(saved_tag);
	Node *volatile r = nullptr;
	if (setjmp(fatal_tag) == 0)
		r = run_code(code);
	else
		(void) unwind_stack(depth);
	disarm_fatal_tag(saved_tag);
	dbg.code_depth = saved_depth;
	run_modes.do_flags = saved_flags;
	if (core_state.exit_val != 0) {
		core_state.exit_val = 0;
		if (r != nullptr)
			unref(r);
		return nullptr;
	}
	return r;
}

bool pre_execute_code(Instruction **pi)
{
	Instruction *ei = *pi;
	switch (ei->opcode) {
	case Op_K_getline:
		/* the skipped read leaves what a read at the end of input leaves */
		if (ei->into_var != 0)
			(void) POP_ADDRESS();
		PUSH(make_number(0));
		break;
	case Op_K_exit:
		if (exit_expr_count(ei) > 0)
			DEREF(POP_SCALAR());
		break;
	case Op_K_next:
	case Op_K_nextfile:
		break;
	case Op_breakpoint:
		/* the code may call a function that holds one; it never stops there */
		*pi = ei->next;
		return false;
	case Op_K_return:
		/* a function the code called returns as usual; a return written in the code itself may not */
		if (ei->next == nullptr || run_state.fcall_count > dbg.code_depth)
			return true;
		d_error(_("`return' not allowed in current context; statement ignored"));
		DEREF(POP_SCALAR());
		*pi = ei->next;
		return false;
	default:
		return true;
	}
	d_error(_("`%s' not allowed in current context; statement ignored"), op2str(ei->opcode));
	*pi = ei->next;
	return false;
}

/* ------------------------------------------------ conditions */

static void check_symbol(Node *r)
{
	dbg.invalid_symbol++;
	d_error(_("No symbol `%s' in current context"), r->vname);
	append_symbol(r);
}

void free_condition(StopCondition *cndn)
{
	free_context(cndn->ctxt, false);
	efree(cndn->expr);
	*cndn = StopCondition{};
}

/* Parses text in a new context pushed over the current one; false after errors. */
static bool parse_in_context(Node *func, char *text, void (*hook)(Node *), Context **ctxt, Instruction **code)
{
	if (func != nullptr)
		install_params(func);
	*ctxt = new_context();
	(*ctxt)->install_hook = hook;
	push_context(*ctxt);
	(void) add_srcfile(SOURCE_CMDLINE, text, symbol_state.srcfiles, nullptr, nullptr);
	uint32_t saved_flags = run_modes.do_flags;
	run_modes.do_flags = 0;
	int ret = parse_program(code);
	run_modes.do_flags = saved_flags;
	if (func != nullptr)
		remove_params(func);
	return ret == 0;
}

/* One main rule whose pattern jumps past its action when false. */
static bool is_pattern_rule(Context *ctxt)
{
	Instruction *entry = ctxt->rules.next;
	if (entry == nullptr || entry->next != nullptr)
		return false;
	Instruction *rp = rule_of_entry(entry);
	if (rp->opcode != Op_rule || rp->in_rule != RULE_MAIN)
		return false;
	for (Instruction *ip = rp->next; ip != nullptr && ip != rule_action_start(rp); ip = ip->next)
		if (ip->opcode == Op_jmp_false && ip->target_jmp == rule_code_end(rp))
			return true;
	return false;
}

/* The rule's pattern leaves 1 or 0 on the stack and ends in an Op_stop. */
static void make_condition_code(Context *ctxt)
{
	Instruction *rp = rule_of_entry(ctxt->rules.next);
	Instruction *stop_ip = bcalloc(Op_stop, 1, 0);
	Instruction *yes = rule_action_start(rp);
	Instruction *no = rule_code_end(rp);
	Instruction *jmp = bcalloc(Op_jmp, 1, 0);
	yes->opcode = Op_push_i;
	yes->memory = make_number(1);
	yes->next = jmp;
	jmp->target_jmp = stop_ip;
	jmp->next = stop_ip;
	no->opcode = Op_push_i;
	no->memory = make_number(0);
	no->next = stop_ip;
}

static int set_condition(StopCondition *cndn, Node *func, char *text)
{
	if (text == nullptr) {
		free_condition(cndn);
		return 0;
	}
	dbg.invalid_symbol = 0;
	Instruction *code = nullptr;
	Context *ctxt = nullptr;
	bool usable = parse_in_context(func, text, check_symbol, &ctxt, &code) && dbg.invalid_symbol == 0
		&& is_pattern_rule(ctxt);
	if (usable)
		make_condition_code(ctxt);
	pop_context();
	if (!usable) {
		free_context(ctxt, false);
		return -1;
	}
	free_condition(cndn);
	cndn->code = code;
	cndn->ctxt = ctxt;
	cndn->expr = text;
	cndn->func = func;
	return 0;
}

/* The function whose rule holds a breakpoint, or null. */
static Node *breakpoint_function(const BreakPoint *b)
{
	Instruction *rp = find_rule(b->source_name, b->bpi->source_line);
	return rp != nullptr && rp->opcode == Op_func ? rp->func_node : nullptr;
}

int parse_condition(int kind, int number, char *text)
{
	if (kind == CMD_BREAK) {
		BreakPoint *b = find_breakpoint(number);
		return b != nullptr ? set_condition(&b->cndn, breakpoint_function(b), text) : -1;
	}
	TrackedItem *w = kind == CMD_WATCH ? find_item(&dbg.watch_list, number) : nullptr;
	if (w == nullptr)
		return -1;
	/* a global is watched in every frame: its condition names globals only */
	bool in_frame = (w->flags & ITEM_PARAMETER) != 0 && dbg.prog_running;
	Node *func = in_frame ? find_frame(run_state.fcall_count - w->frame_depth)->func_node : nullptr;
	return set_condition(&w->cndn, func, text);
}

bool condition_triggered(StopCondition *cndn)
{
	if (cndn->code == nullptr)
		return true;
	/* the parameters it names exist only in a frame of their function */
	if (cndn->func != nullptr && eval_state.frame_ptr->func_node != cndn->func)
		return false;
	push_context(cndn->ctxt);
	Node *r = execute_code(cndn->code, run_state.fcall_count);
	pop_context();
	if (r == nullptr)
		return false;
	bool yes = force_number(r)->numval != 0;
	unref(r);
	return yes;
}

int do_condition(CmdArg *arg, int)
{
	if (arg == nullptr || arg->type != ARG_INT)
		return 0;
	int num = (int) arg->a_int;
	int kind = has_break_or_watch_point(&num, false);
	CmdArg *text = arg->next;
	if (kind == 0 || (text != nullptr && text->type != ARG_STRING))
		return 0;
	if (parse_condition(kind, num, text != nullptr ? text->a_string : nullptr) == 0 && text != nullptr)
		text->a_string = nullptr;
	return 0;
}

/* ------------------------------------------------ eval */

/* What widen_frame replaced in F's frame and function node. */
struct WidenedFrame {
	Node **stack;
	Node **parms;
	long extra;
};

/*
 * F's frame gets one untyped slot per extra local of @eval, after F's own;
 * @eval's parameters are moved to those slots. F's parameter list grows
 * with them, so that a call of F made by the statements binds as many
 * locals as F now counts.
 */
static WidenedFrame widen_frame(Node *frame, Node *eval_fn)
{
	Node *f = frame->func_node;
	long p = f->param_cnt, e = eval_fn->param_cnt;
	WidenedFrame saved{frame->stack, f->parms, e};
	Node **sp, **names;
	emalloc(sp, Node **, (p + e) * sizeof(Node *), "do_eval");
	emalloc(names, Node **, (p + e) * sizeof(Node *), "do_eval");
	for (long i = 0; i < p; i++) {
		sp[i] = saved.stack[i];
		names[i] = saved.parms[i];
	}
	for (long i = 0; i < e; i++) {
		Node *v = getnode();
		std::memset(v, 0, sizeof(*v));
		v->type = Node_var_new;
		v->vname = eval_fn->parms[i]->vname;
		sp[p + i] = v;
		names[p + i] = eval_fn->parms[i];
		eval_fn->parms[i]->param_index += p;
	}
	frame->stack = sp;
	f->parms = names;
	f->param_cnt += e;
	return saved;
}

static void narrow_frame(Node *frame, const WidenedFrame &saved)
{
	Node *f = frame->func_node;
	assert(f->param_cnt >= saved.extra);	/* widened by widen_frame */
	f->param_cnt -= saved.extra;
	long p = f->param_cnt;
	for (long i = 0; i < saved.extra; i++) {
		Node *v = frame->stack[p + i];
		if (v->type == Node_var)
			unref(v->var_value);
		else if (v->type == Node_var_array)
			assoc_clear(v);
		freenode(v);
	}
	efree(frame->stack);
	efree(f->parms);
	frame->stack = saved.stack;
	f->parms = saved.parms;
}

/*
 * Inside a running function F the statements run in F's own frame: F's
 * parameters are known to the parser, so the statements address F's
 * slots, and @eval's parameters (the extra locals) follow them.
 */
int do_eval(CmdArg *arg, int)
{
	if (arg == nullptr || arg->type != ARG_STRING)
		return 0;
	Node *frame = dbg.prog_running ? find_frame(0) : nullptr;
	Node *f = frame != nullptr ? frame->func_node : nullptr;
	Context *ctxt = nullptr;
	Instruction *code = nullptr;
	bool parsed = parse_in_context(f, arg->a_string, append_symbol, &ctxt, &code);
	Node *eval_fn = parsed ? lookup("@eval") : nullptr;
	if (eval_fn == nullptr) {
		pop_context();
		free_context(ctxt, false);
		return 0;
	}
	WidenedFrame widened{nullptr, nullptr, 0};
	if (f != nullptr) {
		code = eval_fn->code_ptr;
		rule_source_file(code) = dbg.cur_srcfile->name;
		/* the implicit return at the end of the body becomes the stop */
		assert(rule_code_end(code)->opcode == Op_K_return);
		rule_code_end(code)->opcode = Op_stop;
		if (eval_fn->param_cnt > 0)
			widened = widen_frame(frame, eval_fn);
	} else {
		code = bcalloc(Op_func_call, opcode_slots(Op_func_call), 0);
		code->func_node = eval_fn;
		call_arg_count(code) = 0;
		code->next = bcalloc(Op_stop, 1, 0);
	}
	/* called as a function, @eval runs one frame deeper */
	Node *r = execute_code(code, f != nullptr ? run_state.fcall_count : run_state.fcall_count + 1);
	if (r != nullptr)
		unref(r);
	if (widened.extra > 0)
		narrow_frame(frame, widened);
	pop_context();
	free_context(ctxt, r != nullptr);
	if (r != nullptr)
		(void) destroy_symbol(eval_fn);
	return 0;
}
