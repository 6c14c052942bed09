/*
 * eval.cpp: the interpreter's run-time state: the table of call frames
 * with the rare steps of a call (its binding and release are inline in
 * frame.h), sub-array holds, unwinding and the active-call list, saved
 * execution states, value comparison and truth, the interpreter's
 * start-up and the registration of execution hooks. The instruction loop itself is in interpret.cpp;
 * the special-variable hooks are in hooks.cpp; the evaluation stack is
 * core/stack.cpp's and its typed pops are array/'s.
 */
#include "interp/frame.h"

#include "array/array.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>

/* ------------------------------------------------------------- globals */

RunState run_state;
// Shared truth values: index 0 is false and 1 is true. eval_condition recognises them by address,
// so they must stay the same nodes for the whole run.
Node *node_Boolean[2];

// Optional callback that pop_frame makes in debug mode, after the list has been shortened.
void (*frame_popped_hook)();

/* --------------------------------------------------------------- frames */

FrameSlot *grow_frame_slot(long d, long n)
{
	// Depths count from 1, so depth d uses slot d - 1. The table starts at 16 and doubles: depth
	// 17 grows it to 32. It may move, so pointers to slots must not be kept across this call.
	if (d > run_state.frame_slot_count) {
		long count = run_state.frame_slot_count == 0 ? 16 : 2 * run_state.frame_slot_count;
		if (count < d)
			count = d;
		erealloc(run_state.frame_slots, FrameSlot *, count * sizeof(FrameSlot), "setup_frame");
		for (long i = run_state.frame_slot_count; i < count; i++)
			run_state.frame_slots[i] = { nullptr, nullptr, -1 };
		run_state.frame_slot_count = count;
	}
	FrameSlot *slot = &run_state.frame_slots[d - 1];
	if (slot->frame == nullptr) {
		slot->frame = getnode();
		std::memset(slot->frame, 0, sizeof(Node));
		slot->frame->type = Node_frame;
	}
	// A capacity of -1 marks a slot never prepared, so even a function without locals (n = 0)
	// passes here once and records 0. Existing local cells are kept and only the missing ones are
	// added.
	if (slot->capacity < n) {
		long have = slot->capacity > 0 ? slot->capacity : 0;
		if (n > 0)
			erealloc(slot->locals, Node **, n * sizeof(Node *), "setup_frame");
		for (long j = have; j < n; j++)
			slot->locals[j] = getnode();
		slot->capacity = n;
	}
	return slot;
}

// Resetting the slot to its blank state lets grow_frame_slot build it again if that depth is
// reached later.
void release_frame_slot(long d)
{
	FrameSlot *slot = &run_state.frame_slots[d - 1];
	for (long j = 0; j < slot->capacity; j++)
		freenode(slot->locals[j]);
	efree(slot->locals);
	freenode(slot->frame);
	*slot = { nullptr, nullptr, -1 };
}

/* Binds an argument other than a value of its own: an array or untyped
 * variable goes by reference, a field as a copy. */
void bind_symbol(Node *local, Node *arg)
{
	if (arg->type == Node_param_list)
		arg = param_local(arg);
	switch (arg->type) {
	case Node_val:
		local->type = Node_var;
		/* A field argument is kept as its own copy, as a stored value is (POP_KEPT). */
		local->var_value = (arg->flags & MALLOC) != 0 ? arg : r_dupnode(arg);
		if (local->var_value != arg)
			DEREF(arg);
		break;
	case Node_var:
		local->type = Node_var;
		// The local starts as the null string; the variable's present value is not passed on.
		local->var_value = dupnode(Nnull_string);
		break;
	case Node_var_array:
	case Node_var_new:
		local->type = Node_array_ref;
		local->orig_array = local->prev_array = arg;
		break;
	case Node_array_ref:
		local->type = Node_array_ref;
		// orig_array leads straight to the real variable however many calls lie between, while
		// prev_array records the reference one step back.
		local->orig_array = arg->orig_array;
		local->prev_array = arg;
		break;
	default:
		cant_happen();
	}
}

/* Drops the topmost count items, releasing the values among them. */
static void drop_items(long count)
{
	while (count-- > 0) {
		Node *t = POP();
		if (t->type == Node_val)
			DEREF(t);
	}
}

void drop_surplus_arguments(Node *f, long count)
{
	warning(_("function `%s' called with more arguments than declared"), f->vname);
	drop_items(count);
}

// Notes that a sub-array waits on the evaluation stack. Each entry is matched by one raise of
// array_state.sort_hold_depth.
struct SubarrayHold {
	long floor;	/* stack index of the lowest waiting sub-array */
	long owner;	/* frame_depth of the frame it waits in */
};

void take_subarray_hold(StackItem *waiting)
{
	if (run_state.subarray_holds == run_state.holds_cap) {
		run_state.holds_cap = run_state.holds_cap == 0 ? 8 : 2 * run_state.holds_cap;
		erealloc(run_state.holds, SubarrayHold *, run_state.holds_cap * sizeof(SubarrayHold), "setup_frame");
	}
	// The place is stored as an index from the stack's bottom, the form release_subarray_holds
	// compares with.
	run_state.holds[run_state.subarray_holds++] = { waiting - eval_state.stack_bottom, frame_depth(eval_state.frame_ptr) };
	array_state.sort_hold_depth++;
}

void release_subarray_holds()
{
	// Holds end newest first, stopping at the first one still needed. With a floor of 7, the hold
	// stays while the stack top is at index 7 or above, or while a deeper frame than the owner's
	// is running.
	while (run_state.subarray_holds > 0) {
		const SubarrayHold &h = run_state.holds[run_state.subarray_holds - 1];
		if (eval_state.stack_ptr - eval_state.stack_bottom >= h.floor || frame_depth(eval_state.frame_ptr) > h.owner)
			return;
		run_state.subarray_holds--;
		end_sort_hold();
	}
}

void free_arrayfor(Node *r)
{
	free_forin_list(r->for_list);
	// freenode recycles the cell, so the flag is read before that. The hold ends last, after the
	// list of the loop has been released.
	bool held = r->for_hold != 0;
	freenode(r);
	if (held)
		end_sort_hold();
}

// Pops every item down to and including index depth: with the top at 5 and depth 3, items 5, 4 and
// 3 go. The result comes from the last frame restored, the outermost one removed, or is null if no
// frame was popped.
Instruction *unwind_stack(long depth)
{
	StackItem *bound = eval_state.stack_bottom + depth;
	Instruction *cp = nullptr;

	if (stack_empty() || eval_state.stack_ptr < bound)
		return nullptr;
	while (eval_state.stack_ptr >= bound) {
		Node *r = POP();
		if (r == nullptr)
			break;
		switch (r->type) {
		case Node_val:
			DEREF(r);
			break;
		case Node_arrayfor:
			free_arrayfor(r);
			break;
		case Node_frame:
			cp = restore_frame(r);
			break;
		case Node_instruction:
			freenode(r);
			break;
		/* Arguments of a call still being gathered are symbols, pushed without a reference. */
		case Node_var:
		case Node_var_new:
		case Node_var_array:
		case Node_param_list:
		case Node_array_ref:
		case Node_regex:
		case Node_dynregex:
			break;
		default:
			if (in_main_context())
				fatal(_("unwind_stack: unexpected type `%s'"), nodetype2str(r->type));
			// Outside the main context, unknown items are dropped without a message.
			break;
		}
	}
	return cp;
}

// The list is used from index 1 with the newest entry in front; the extra element in each
// allocation makes up for the unused index 0. The count is raised first, so the size test and the
// move already include the new entry.
void push_frame(Node *fp)
{
	run_state.fcall_count++;
	if (run_state.fcall_list == nullptr) {
		run_state.fcall_capacity = 10;
		emalloc(run_state.fcall_list, Node **, (run_state.fcall_capacity + 1) * sizeof(Node *), "push_frame");
	} else if (run_state.fcall_count == run_state.fcall_capacity) {
		run_state.fcall_capacity *= 2;
		erealloc(run_state.fcall_list, Node **, (run_state.fcall_capacity + 1) * sizeof(Node *), "push_frame");
	}
	// The regions overlap, hence memmove: with a new count of 3, entries 1 and 2 move to 2 and 3.
	if (run_state.fcall_count > 1)
		std::memmove(run_state.fcall_list + 2, run_state.fcall_list + 1, (run_state.fcall_count - 1) * sizeof(Node *));
	run_state.fcall_list[1] = fp;
}

void pop_frame()
{
	if (run_state.fcall_count > 1)
		std::memmove(run_state.fcall_list + 1, run_state.fcall_list + 2, (run_state.fcall_count - 1) * sizeof(Node *));
	run_state.fcall_count--;
	if (do_debug() && frame_popped_hook != nullptr)
		frame_popped_hook();
}

void dump_fcall_stack(FILE *fp)
{
	if (run_state.fcall_count == 0)
		return;
	std::fprintf(fp, _("\n\t# Function Call Stack:\n\n"));
	long k = 0;
	// The running function comes from frame_ptr, since the list holds only the frames below it.
	// The oldest entry stands for the main program, so the loop stops before it and a fixed label
	// is printed instead.
	std::fprintf(fp, "\t# %3ld. %s\n", k++, eval_state.frame_ptr->func_node->vname);
	for (long i = 1; i < run_state.fcall_count; i++)
		std::fprintf(fp, "\t# %3ld. %s\n", k++, run_state.fcall_list[i]->func_node->vname);
	std::fprintf(fp, "\t# %3ld. -- main --\n", k);
}

/* ---------------------------------------------------- execution states */

void push_exec_state(Instruction *pc, RuleKind rule, const char *src, StackItem *sp)
{
	ExecState *es;
	emalloc(es, ExecState *, sizeof(ExecState), "push_exec_state");
	es->resume_instr = pc;
	es->saved_rule = rule;
	// One past sp, the index of the first item above it. Passed to unwind_stack, this depth
	// removes what was pushed later and keeps sp's own item.
	es->stack_depth = sp - eval_state.stack_bottom + 1;
	es->saved_source = src;
	es->next = run_state.exec_state_stack.next;
	run_state.exec_state_stack.next = es;
}

// States come back in reverse order of saving, and null means that none is left. Each output
// pointer may be null when the caller does not need that field.
Instruction *pop_exec_state(RuleKind *rule, const char **src, long *depth)
{
	ExecState *es = run_state.exec_state_stack.next;
	if (es == nullptr)
		return nullptr;
	run_state.exec_state_stack.next = es->next;
	if (rule != nullptr)
		*rule = es->saved_rule;
	if (src != nullptr)
		*src = es->saved_source;
	if (depth != nullptr)
		*depth = es->stack_depth;
	Instruction *pc = es->resume_instr;
	efree(es);
	return pc;
}

/* ----------------------------------------------------------- comparison */

/* Byte comparison folded through casetable, the bytes taken as signed. */
static int casefold_compare(const char *s1, const char *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		// The sign matters for bytes above 127: a folded byte 0xE9 counts as -23 and sorts before
		// ASCII letters, the opposite of memcmp's order.
		signed char c1 = (signed char) casetable[(unsigned char) s1[i]];
		signed char c2 = (signed char) casetable[(unsigned char) s2[i]];
		if (c1 != c2)
			return c1 - c2;
	}
	return 0;
}

static int length_order(size_t l1, size_t l2)
{
	return l1 < l2 ? -1 : (l1 > l2 ? 1 : 0);
}

// Negative, zero or positive as t1 sorts before, with or after t2. Two numbers compare by value;
// any other pair compares as text.
int cmp_nodes(Node *t1, Node *t2)
{
	if (t1 == t2)
		return 0;
	// Input that may look like a number is settled first, because the NUMBER test below reads the
	// resulting flags.
	if ((t1->flags & MAYBE_NUM) != 0)
		force_number(t1);
	if ((t2->flags & MAYBE_NUM) != 0)
		force_number(t2);
	if ((t1->flags & INTIND) != 0)
		t1 = force_string(t1);
	if ((t2->flags & INTIND) != 0)
		t2 = force_string(t2);
	if ((t1->flags & NUMBER) != 0 && (t2->flags & NUMBER) != 0)
		return cmp_numbers(t1, t2);

	force_string(t1);
	force_string(t2);
	size_t l1 = t1->stlen, l2 = t2->stlen;
	// With an empty text the lengths alone decide, so lengths 0 and 3 give -1 without calling a
	// comparison routine.
	if (l1 == 0 || l2 == 0)
		return length_order(l1, l2);
	if (do_posix())
		return posix_compare(t1, t2);

	size_t n = l1 < l2 ? l1 : l2;
	int ret;
	if (core_state.IGNORECASE && core_state.tesk_mb_cur_max == 1)
		ret = casefold_compare(t1->stptr, t2->stptr, n);
	else if (core_state.IGNORECASE)
		ret = strncasecmpmbs(t1->stptr, t2->stptr, n);
	else
		ret = std::memcmp(t1->stptr, t2->stptr, n);
	// Only the common length was compared, so "ab" against "abc" is still level here and the
	// shorter text sorts first.
	return ret != 0 ? ret : length_order(l1, l2);
}

/* Collation character by character, for texts that hold NUL bytes. */
static int collate_bytes(const char *s1, const char *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		char a[2] = { s1[i], '\0' };
		char b[2] = { s2[i], '\0' };
		int ret = strcoll(a, b);
		if (ret != 0)
			return ret;
	}
	return 0;
}

static int collate_wide(const wchar_t *s1, const wchar_t *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		wchar_t a[2] = { s1[i], L'\0' };
		wchar_t b[2] = { s2[i], L'\0' };
		int ret = wcscoll(a, b);
		if (ret != 0)
			return ret;
	}
	return 0;
}

int posix_compare(Node *s1, Node *s2)
{
	// The byte after a text need not be a terminator, since the text may be part of a longer
	// buffer. Both bytes are saved before either is changed and put back after the comparison.
	char save1 = s1->stptr[s1->stlen];
	char save2 = s2->stptr[s2->stlen];
	s1->stptr[s1->stlen] = '\0';
	s2->stptr[s2->stlen] = '\0';

	int ret;
	size_t len1, len2;
	if (core_state.tesk_mb_cur_max == 1) {
		len1 = s1->stlen;
		len2 = s2->stlen;
		// A shorter strlen reveals a NUL inside the text, where strcoll would stop: "a", NUL, "b"
		// has length 3 but strlen 1. Such texts are collated piece by piece.
		if (std::strlen(s1->stptr) == len1 && std::strlen(s2->stptr) == len2)
			ret = strcoll(s1->stptr, s2->stptr);
		else
			ret = collate_bytes(s1->stptr, s2->stptr, len1 < len2 ? len1 : len2);
	} else {
		str2wstr(s1, nullptr);
		str2wstr(s2, nullptr);
		// From here the lengths count wide characters, not bytes, and the final length comparison
		// uses them too.
		len1 = s1->wstlen;
		len2 = s2->wstlen;
		if (std::wcslen(s1->wstptr) == len1 && std::wcslen(s2->wstptr) == len2)
			ret = wcscoll(s1->wstptr, s2->wstptr);
		else
			ret = collate_wide(s1->wstptr, s2->wstptr, len1 < len2 ? len1 : len2);
	}
	s1->stptr[s1->stlen] = save1;
	s2->stptr[s2->stlen] = save2;
	/* Texts that collate alike but differ in length are not equal. */
	return ret != 0 ? ret : length_order(len1, len2);
}

bool eval_condition(Node *t)
{
	if (t == node_Boolean[0])
		return false;
	if (t == node_Boolean[1])
		return true;
	// Input text that looks like zero becomes a number here and is false, while a string constant
	// "0" stays a string of length 1 and is true.
	if ((t->flags & MAYBE_NUM) != 0)
		force_number(t);
	else if ((t->flags & INTIND) != 0)
		force_string(t);
	if ((t->flags & NUMBER) != 0)
		return t->numval != 0;
	return t->stlen != 0;
}

/* x to the power n >= 1 by square and multiply. */
static double calc_exp_posint(double x, long n)
{
	// mult times x to the power n stays equal to the answer throughout. For 3 to the 5th: mult 3,
	// x 9, n 2; then x 81, n 1; the result is 3 * 81 = 243.
	double mult = 1;
	while (n > 1) {
		if ((n % 2) == 1)
			mult *= x;
		x *= x;
		n /= 2;
	}
	return mult * x;
}

double calc_exp(double x, double y)
{
	// The range test comes before the cast, which is undefined for values that do not fit. NaN
	// fails both comparisons and goes to pow.
	if (y >= INT32_MIN && y <= INT32_MAX) {
		long n = (int32_t) y;
		if ((double) n == y) {
			if (n == 0)
				return 1;
			// A negative whole exponent uses the reciprocal: 2 to the -3 is 1 / 8.
			double r = calc_exp_posint(x, n > 0 ? n : -n);
			return n > 0 ? r : 1 / r;
		}
	}
	return std::pow(x, y);
}

/* ------------------------------------------------------------ start-up */

void init_interpret()
{
	init_stack();

	// A frame for the main program, so that frame_ptr points at a valid node before any function
	// is called.
	eval_state.frame_ptr = getnode();
	std::memset(eval_state.frame_ptr, 0, sizeof(Node));
	eval_state.frame_ptr->type = Node_frame;

	node_Boolean[0] = make_number(0.0);
	node_Boolean[0]->flags |= NUMINT;
	node_Boolean[1] = make_number(1.0);
	node_Boolean[1]->flags |= NUMINT;

	// The choice is made once, from the hooks known now; register_exec_hook does not change it, so
	// hooks must be registered before this call.
	eval_state.interpret = run_state.num_exec_hook > 0 ? h_interpret : r_interpret;
}

// Returns 0 when refused: a missing pre hook, a second post hook, or an eleventh registration.
int register_exec_hook(PreExecHook pre, PostExecHook post)
{
	if (pre == nullptr || (post != nullptr && run_state.post_execute != nullptr) || run_state.num_exec_hook == 10)
		return 0;
	// New hooks go in front, but in debug mode the first one keeps its place: A, B, C end up as C,
	// B, A normally and as A, C, B when debugging.
	int pos = (run_state.num_exec_hook > 0 && do_debug()) ? 1 : 0;
	for (int i = run_state.num_exec_hook; i > pos; i--)
		run_state.pre_execute[i] = run_state.pre_execute[i - 1];
	run_state.pre_execute[pos] = pre;
	run_state.num_exec_hook++;
	if (post != nullptr)
		run_state.post_execute = post;
	return 1;
}
