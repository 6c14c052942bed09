/*
 * globals.cpp: the run-state globals that the runtime core owns: the run
 * modes, the output stream, the program name, the locale's character
 * length and conventions, the shared null value, and the state of the
 * command line that other subsystems read. The other subsystems define
 * their own globals.
 */
#include "core/awk.h"

#include <clocale>

RunModes run_modes;
FILE *output_fp = nullptr;
bool output_is_tty = false;
const char *myname = "tesk";
int tesk_mb_cur_max = 1;
Node *Nnull_string = nullptr;

struct lconv loc;
