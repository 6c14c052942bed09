/*
 * debug.h: what the debugger offers the rest of tesk: its start-up, which
 * registers its execution hooks and the hook through which the
 * interpreter tells it of removed frames, the run of the program under
 * it, and the fatal return point.
 */
#ifndef TESK_DEBUG_DEBUG_H
#define TESK_DEBUG_DEBUG_H

#include "core/awk.h"

#include <csetjmp>

void init_debug();
int debug_prog(Instruction *pc);

/* The fatal return point, armed (depth above 0) while the debugger runs code. */
extern jmp_buf fatal_tag;
extern int fatal_tag_valid;
/* tesk_exit's fatal_return_hook: jumps to the return point when it is armed, else returns. */
void return_to_fatal_tag(int status);

#endif
