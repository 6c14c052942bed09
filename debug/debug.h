/*
 * debug.h: what the debugger offers the rest of tesk: the notices the
 * interpreter gives it while a program runs under it.
 */
#ifndef TESK_DEBUG_DEBUG_H
#define TESK_DEBUG_DEBUG_H

#include "core/awk.h"

#include <csetjmp>

/* A function frame was removed while debugging. */
void frame_popped();

/* Start-up: register the debugger's hooks; run the program under it. */
void init_debug();
int debug_prog(Instruction *pc);

/* The fatal return point, armed (depth above 0) while the debugger runs code. */
extern jmp_buf fatal_tag;
extern int fatal_tag_valid;

#endif
