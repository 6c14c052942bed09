/*
 * globals.cpp: the records of run state that the runtime core owns: the
 * run modes and the rest of the command line that other subsystems read,
 * the core state (run status, source position, output stream, special
 * variable texts, locale facts), the symbol tables and contexts, and the
 * shared null value. Also the shared run state of the layers above that
 * the layers below read (the nodes of the special variables, the parsed
 * program); its owners set it. The other subsystems define their own
 * records; the evaluation state is stack.cpp's.
 */
#include "core/awk.h"

RunModes run_modes;
CoreState core_state;
SymbolState symbol_state;
Node *Nnull_string = nullptr;
Node *Null_field;

Node *ARGC_node, *ARGIND_node, *ARGV_node, *BINMODE_node, *CONVFMT_node,
	*ENVIRON_node, *ERRNO_node, *FIELDWIDTHS_node, *FILENAME_node, *FNR_node,
	*FS_node, *FPAT_node, *IGNORECASE_node, *LINT_node, *PREC_node, *NF_node,
	*NR_node, *OFMT_node, *OFS_node, *ORS_node, *PROCINFO_node, *RLENGTH_node,
	*ROUNDMODE_node, *RS_node, *RSTART_node, *RT_node, *SUBSEP_node,
	*TEXTDOMAIN_node;

Instruction *code_block;
