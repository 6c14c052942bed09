/*
 * debug.h: what the debugger offers the rest of tesk: its start-up, which
 * registers its execution hooks and the hooks through which the layers
 * below tell it of removed frames and fatal errors, and the run of the
 * program under it.
 */
#ifndef TESK_DEBUG_DEBUG_H
#define TESK_DEBUG_DEBUG_H

#include "core/awk.h"

void init_debug();
int debug_prog(Instruction *pc);

#endif
