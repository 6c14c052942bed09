/*
 * globals.cpp: the run-state globals that the runtime core owns: the run
 * modes, the output stream, the program name, the locale's character
 * length and conventions, the shared null value, and the state of the
 * command line that other subsystems read. The other subsystems define
 * their own globals.
 */
#include "core/awk.h"

#include <clocale>

uint32_t do_flags = 0;
FILE *output_fp = nullptr;
bool output_is_tty = false;
const char *myname = "tesk";
int tesk_mb_cur_max = 1;
Node *Nnull_string = nullptr;

struct lconv loc;
bool use_lc_numeric = false;
bool disallow_var_assigns = false;
int do_optimize = 1;
gid_t *groupset = nullptr;
int ngroups = 0;
char **d_argv = nullptr;
const char *command_file = nullptr;
const char *varfile = "awkvars.out";
