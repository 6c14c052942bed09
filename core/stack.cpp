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

StackItem *stack_bottom;
StackItem *stack_ptr;
StackItem *stack_top;
long STACK_SIZE = 256;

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
		STACK_SIZE = newval;
	emalloc(stack_bottom, StackItem *, stack_bytes(STACK_SIZE, "grow_stack"), "grow_stack");
	stack_ptr = stack_bottom - 1;
	stack_top = stack_bottom + STACK_SIZE - 1;
}

StackItem *grow_stack()
{
	long old = STACK_SIZE;
	if (old > LONG_MAX / 2)
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), "grow_stack", "stack_bottom", LONG_MAX, strerror(ENOMEM));
	size_t bytes = stack_bytes(old * 2, "grow_stack");
	STACK_SIZE = old * 2;
	erealloc(stack_bottom, StackItem *, bytes, "grow_stack");
	stack_top = stack_bottom + STACK_SIZE - 1;
	stack_ptr = stack_bottom + old;
	return stack_ptr;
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
