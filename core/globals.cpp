/*
 * globals.cpp: the run-state globals that the runtime core owns: the run
 * modes, the output stream, the program name, the locale's character
 * length and conventions, the shared null value, and the state of the
 * command line that other subsystems read. Also the shared run state of
 * the layers above that the layers below read (the nodes of the special
 * variables and the current texts their hooks keep, the source position,
 * the exit status, the running rule and frame, the parsed program); its
 * owners set it. The other subsystems define their own globals.
 */
#include "core/awk.h"

#include <clocale>

RunModes run_modes;
FILE *output_fp = nullptr;
bool output_is_tty = false;
const char *myname = "tesk";
int tesk_mb_cur_max = 1;
Node *Nnull_string = nullptr;
Node *Null_field;

Node *ARGC_node, *ARGIND_node, *ARGV_node, *BINMODE_node, *CONVFMT_node,
	*ENVIRON_node, *ERRNO_node, *FIELDWIDTHS_node, *FILENAME_node, *FNR_node,
	*FS_node, *FPAT_node, *IGNORECASE_node, *LINT_node, *PREC_node, *NF_node,
	*NR_node, *OFMT_node, *OFS_node, *ORS_node, *PROCINFO_node, *RLENGTH_node,
	*ROUNDMODE_node, *RS_node, *RSTART_node, *RT_node, *SUBSEP_node,
	*TEXTDOMAIN_node;

char *OFS, *ORS, *OFMT, *CONVFMT;
int OFSlen, ORSlen, OFMTidx, CONVFMTidx;
bool IGNORECASE;
Node **fmt_list;

int exit_val;
bool exiting;
const char *source;
int sourceline;
RuleKind currule;
Instruction *code_block;
Node **args_array;
Node *frame_ptr;
int (*interpret)(Instruction *code);

struct lconv loc;
