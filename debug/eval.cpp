/*
 * eval.cpp: AWK text the debugger compiles in a context of its own: the
 * eval command, run in the stopped program's running frame (or as a small
 * function in the main program), and the stop conditions of breakpoints
 * and watchpoints.
 * While such code runs the pre-execution hook refuses statements that
 * would leave it.
 */
#include "debug/debug.h"
#include "debug/debug_int.h"
#include "array/array.h"
#include "interp/instr.h"
#include "interp/interp.h"

#include <cassert>
#include <cstring>

/* Runs code to its Op_stop and pops what it leaves; null after a fatal error. */
static Node *run_code(Instruction *code)
{
	(void) interpret(code);
	return POP();
}

Node *execute_code(Instruction *code)
{
	uint32_t saved_flags = run_modes.do_flags;
	run_modes.do_flags = 0;
	long depth = (stack_ptr - stack_bottom) + 1;
	jmp_buf saved_tag;
	arm_fatal_tag(saved_tag);
	Node *volatile r = nullptr;
	if (setjmp(fatal_tag) == 0)
		r = run_code(code);
	else
		(void) unwind_stack(depth);
	disarm_fatal_tag(saved_tag);
	run_modes.do_flags = saved_flags;
	if (exit_val != 0) {
		exit_val = 0;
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
	case Op_K_return:
		if (ei->next == nullptr)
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
	(void) add_srcfile(SOURCE_CMDLINE, text, srcfiles, nullptr, nullptr);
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
	Node *func = in_frame ? find_frame(fcall_count - w->frame_depth)->func_node : nullptr;
	return set_condition(&w->cndn, func, text);
}

bool condition_triggered(StopCondition *cndn)
{
	if (cndn->code == nullptr)
		return true;
	/* the parameters it names exist only in a frame of their function */
	if (cndn->func != nullptr && frame_ptr->func_node != cndn->func)
		return false;
	push_context(cndn->ctxt);
	Node *r = execute_code(cndn->code);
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

/*
 * F's frame gets one untyped slot per extra local of @eval, after F's own;
 * @eval's parameters are moved to those slots.
 */
static Node **widen_frame(Node *frame, Node *eval_fn)
{
	Node *f = frame->func_node;
	long p = f->param_cnt, e = eval_fn->param_cnt;
	Node **saved = frame->stack;
	Node **sp;
	emalloc(sp, Node **, (p + e) * sizeof(Node *), "do_eval");
	for (long i = 0; i < p; i++)
		sp[i] = saved[i];
	for (long i = 0; i < e; i++) {
		Node *v = getnode();
		std::memset(v, 0, sizeof(*v));
		v->type = Node_var_new;
		v->vname = eval_fn->parms[i]->vname;
		sp[p + i] = v;
		eval_fn->parms[i]->param_index += p;
	}
	frame->stack = sp;
	f->param_cnt += e;
	return saved;
}

static void narrow_frame(Node *frame, long e, Node **saved)
{
	Node *f = frame->func_node;
	assert(f->param_cnt >= e);	/* widened by widen_frame */
	f->param_cnt -= e;
	long p = f->param_cnt;
	for (long i = 0; i < e; i++) {
		Node *v = frame->stack[p + i];
		if (v->type == Node_var)
			unref(v->var_value);
		else if (v->type == Node_var_array)
			assoc_clear(v);
		freenode(v);
	}
	efree(frame->stack);
	frame->stack = saved;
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
	Node **saved = nullptr;
	long extra = 0;
	if (f != nullptr) {
		code = eval_fn->code_ptr;
		rule_source_file(code) = dbg.cur_srcfile->name;
		rule_code_end(code)->opcode = Op_stop;
		extra = eval_fn->param_cnt;
		if (extra > 0)
			saved = widen_frame(frame, eval_fn);
	} else {
		code = bcalloc(Op_func_call, 2, 0);
		code->func_node = eval_fn;
		call_arg_count(code) = 0;
		code->next = bcalloc(Op_stop, 1, 0);
	}
	Node *r = execute_code(code);
	if (r != nullptr)
		unref(r);
	if (extra > 0)
		narrow_frame(frame, extra, saved);
	pop_context();
	free_context(ctxt, r != nullptr);
	if (r != nullptr)
		(void) destroy_symbol(eval_fn);
	return 0;
}
