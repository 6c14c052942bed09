/*
 * globals.cpp: the records of run state that the runtime core owns: the
 * run modes and the rest of the command line that other subsystems read,
 * the core state (run status, source position, output stream, special
 * variable texts, locale facts), the symbol tables and contexts, and the
 * shared null value. The other subsystems define their own records.
 */
#include "core/awk.h"

RunModes run_modes;
CoreState core_state;
SymbolState symbol_state;
Node *Nnull_string = nullptr;
