/*
 * standin.cpp: stand-ins for the program printer and profiler, which are
 * not built yet: no profile file is written. Their author deletes these.
 */
#include "profile/profile.h"

void set_prof_file(const char *)
{
}

void init_profiling_signals()
{
}

void dump_prog(Instruction *)
{
}
