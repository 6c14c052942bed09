/*
 * frame.h: the frames of user-function calls, inline so that the loop
 * binds the arguments of a call and releases the locals of a return
 * without leaving it. eval.cpp holds the rare steps (growing the frame
 * table, surplus arguments, sub-array holds) and the unwinding.
 *
 * A frame and its local cells belong to one call depth: the return
 * leaves them in place and the next call at that depth takes them again,
 * so a call allocates nothing once its depth has been reached. Calls nest,
 * so a depth's frame is never in use twice at once. Beyond the depths
 * that most programs reach, a return gives its cells back, so that one
 * deep recursion does not keep them from the values that follow.
 */
#ifndef TESK_INTERP_FRAME_H
#define TESK_INTERP_FRAME_H

#include "interp/interp.h"
#include "core/instr.h"
#include "array/array.h"

#include <cstring>

/* The frame of one call depth and the local cells it has grown; a depth
 * not reached yet has no frame and capacity -1. */
struct FrameSlot {
	Node *frame;
	Node **locals;
	long capacity;
};

enum { KEPT_FRAME_DEPTH = 1024 };

/* The slot of depth d, grown to at least n locals. */
FrameSlot *grow_frame_slot(long d, long n);
/* Gives back the frame and cells of depth d (beyond KEPT_FRAME_DEPTH). */
void release_frame_slot(long d);

inline FrameSlot *frame_slot(long d, long n)
{
	if (d <= run_state.frame_slot_count && run_state.frame_slots[d - 1].capacity >= n)
		return &run_state.frame_slots[d - 1];
	return grow_frame_slot(d, n);
}

/*
 * A sub-array on the stack is a bare pointer, so a call made while one
 * waits there (for the other arguments, say) could delete it. Such a call
 * takes a hold, released once control is back in the frame that pushed
 * it (or a shallower one) and the stack is below the waiting item.
 */
void take_subarray_hold(StackItem *waiting);
void release_subarray_holds();

inline long frame_depth(const Node *fp)
{
	return fp->func_node != nullptr ? fp->marker_index : -1;
}

/* The items of the running frame below the call's own are searched. */
inline void hold_waiting_subarrays(long args)
{
	StackItem *end = eval_state.stack_ptr - args;
	for (StackItem *p = eval_state.stack_bottom + frame_depth(eval_state.frame_ptr) + 1; p <= end; p++) {
		Node *t = *p;
		if (t != nullptr && t->type == Node_var_array && t->parent_array != nullptr) {
			take_subarray_hold(p);
			return;
		}
	}
}

/* Warns about the arguments beyond the declared parameters and drops them. */
void drop_surplus_arguments(Node *f, long count);
void bind_symbol(Node *local, Node *arg);

/*
 * Binds the arguments of the call pc, the first deepest on the stack, to
 * the locals of a new running frame; answers the function's Op_func.
 */
inline Instruction *setup_frame(Instruction *pc)
{
	Node *f = pc->func_node;
	long n = f->param_cnt;
	long a = call_arg_count(pc);
	bool indirect = pc->opcode == Op_indirect_func_call;

	hold_waiting_subarrays(a + (indirect ? 1 : 0));
	if (a > n) {
		record_line(pc);
		drop_surplus_arguments(f, a - n);
		a = n;
	}
	FrameSlot *slot = frame_slot(run_state.call_depth + 1, n);
	StackItem *args = eval_state.stack_ptr - a + 1;
	for (long j = 0; j < n; j++) {
		Node *local = slot->locals[j];
		std::memset(local, 0, sizeof(Node));
		if (j >= a)
			local->type = Node_var_new;
		else if (args[j]->type == Node_val && (args[j]->flags & MALLOC) != 0) {
			local->type = Node_var;
			local->var_value = args[j];
		} else {
			/* a symbol, or a field, which the local keeps as its own copy */
			record_line(pc);
			bind_symbol(local, args[j]);
		}
		local->vname = f->parms[j]->vname;
	}
	eval_state.stack_ptr -= a;
	if (indirect)
		DEREF(POP());

	run_state.call_depth++;
	eval_state.frame_ptr->saved_source = const_cast<char *>(core_state.source);
	if (do_profile() || do_debug())
		push_frame(eval_state.frame_ptr);
	PUSH(eval_state.frame_ptr);

	Node *frame = slot->frame;
	frame->stack = n > 0 ? slot->locals : nullptr;
	frame->marker_index = eval_state.stack_ptr - eval_state.stack_bottom;
	frame->func_node = f;
	frame->saved_source = nullptr;
	frame->call_instr = pc;
	eval_state.frame_ptr = frame;
	return f->code_ptr;
}

/* The caller's frame fp comes back into force; the answer is the instruction after the call. */
inline Instruction *restore_frame(Node *fp)
{
	Node *frame = eval_state.frame_ptr;
	long n = frame->func_node->param_cnt;
	for (long j = 0; j < n; j++) {
		Node *local = frame->stack[j];
		if (local->type == Node_var)
			DEREF(local->var_value);
		else if (local->type == Node_var_array)
			assoc_clear(local);
	}
	Instruction *ci = frame->call_instr;
	if (run_state.call_depth > KEPT_FRAME_DEPTH)
		release_frame_slot(run_state.call_depth);
	run_state.call_depth--;
	if (do_profile() || do_debug())
		pop_frame();
	eval_state.frame_ptr = fp;
	core_state.source = fp->saved_source;
	fp->saved_source = nullptr;
	if (run_state.subarray_holds > 0)
		release_subarray_holds();
	return ci->next;
}

#endif
