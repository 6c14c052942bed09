/*
 * standin.cpp: stand-ins for the debugger, which is not built yet. The
 * interpreter's notices have nothing to tell; the debugger's author
 * deletes these.
 */
#include "debug/debug.h"

void frame_popped()
{
}

jmp_buf fatal_tag;
int fatal_tag_valid = 0;

void init_debug()
{
}

int debug_prog(Instruction *)
{
	fatal(_("the debugger is not available"));
}
