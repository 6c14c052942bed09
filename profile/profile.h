/*
 * profile.h: the program printer and profiler: the profile file, the
 * profiling signals and the dump of the program as source text.
 */
#ifndef TESK_PROFILE_PROFILE_H
#define TESK_PROFILE_PROFILE_H

#include "core/awk.h"

void set_prof_file(const char *filename);
void init_profiling_signals();
void dump_prog(Instruction *code);

#endif
