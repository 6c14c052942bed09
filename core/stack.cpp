/*
 * stack.cpp: the evaluation stack that the interpreter runs on and the
 * built-ins take their arguments from: its allocation and doubling, and
 * the saved-code markers that sorting and the debugger push. What the
 * items mean and how calls use them is the interpreter's (interp/).
 */
#include "core/awk.h"

#include <cerrno>
#include <climits>
#include <cstring>

EvalState eval_state;

/* Bytes for count stack items, or fatal when that does not fit a size. */
static size_t stack_bytes(long count, const char *where)
{
	size_t bytes;
	if (count <= 0 || __builtin_mul_overflow((size_t) count, sizeof(StackItem), &bytes) || bytes > LONG_MAX)
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), where, "stack_bottom", LONG_MAX, strerror(ENOMEM));
	return bytes;
}

void init_stack()
{
	long newval = getenv_long("TESK_STACKSIZE");
	if (newval > 0)
		eval_state.STACK_SIZE = newval;
	emalloc(eval_state.stack_bottom, StackItem *, stack_bytes(eval_state.STACK_SIZE, "grow_stack"), "grow_stack");
	eval_state.stack_ptr = eval_state.stack_bottom - 1;
	eval_state.stack_top = eval_state.stack_bottom + eval_state.STACK_SIZE - 1;
}

StackItem *grow_stack()
{
	long old = eval_state.STACK_SIZE;
	if (old > LONG_MAX / 2)
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), "grow_stack", "stack_bottom", LONG_MAX, strerror(ENOMEM));
	size_t bytes = stack_bytes(old * 2, "grow_stack");
	eval_state.STACK_SIZE = old * 2;
	erealloc(eval_state.stack_bottom, StackItem *, bytes, "grow_stack");
	eval_state.stack_top = eval_state.stack_bottom + eval_state.STACK_SIZE - 1;
	eval_state.stack_ptr = eval_state.stack_bottom + old;
	return eval_state.stack_ptr;
}

void PUSH_CODE(Instruction *pc)
{
	Node *r = getnode();
	r->type = Node_instruction;
	r->code_ptr = pc;
	PUSH(r);
}

Instruction *POP_CODE()
{
	Node *r = POP();
	Instruction *pc = r->code_ptr;
	freenode(r);
	return pc;
}
