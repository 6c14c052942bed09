/*
 * instr.h: named access to the operands of wide instructions, which span
 * two or three slots of the instruction pool: rule and function markers,
 * calls, case tests, exit, the getline and new-file steps, for-in, and
 * the debugger's breakpoints. Each accessor answers a reference to the
 * slot's word, for reading and writing, and checks the opcode in debug
 * builds. The slot layouts are made by the parser (parser/program.cpp,
 * parser/func.cpp, parser/builders.cpp).
 */
#ifndef TESK_INTERP_INSTR_H
#define TESK_INTERP_INSTR_H

#include "core/awk.h"

#include <cassert>

/* ------------------------------------------------ rule and function markers */

/*
 * An Op_rule or Op_func spans three slots: the marker (its source file,
 * rule kind or function), then its action's first and last instruction,
 * then its first and last source line. The rule list chains the second
 * slots.
 */
inline bool is_rule_marker(const Instruction *rp)
{
	return rp->opcode == Op_rule || rp->opcode == Op_func;
}

inline char *&rule_source_file(Instruction *rp) { assert(is_rule_marker(rp)); return rp->source_file; }
inline Instruction *&rule_action_start(Instruction *rp) { assert(is_rule_marker(rp)); return rp[1].action_start; }
inline Instruction *&rule_code_end(Instruction *rp) { assert(is_rule_marker(rp)); return rp[1].code_end; }
inline int32_t &rule_first_line(Instruction *rp) { assert(is_rule_marker(rp)); return rp[2].source_line; }
inline long &rule_last_line(Instruction *rp) { assert(is_rule_marker(rp)); return rp[2].last_line; }

/* The marker whose second slot an entry of a rule list is. */
inline Instruction *rule_of_entry(Instruction *entry)
{
	assert(is_rule_marker(entry - 1));
	return entry - 1;
}

/* ------------------------------------------------ calls */

/* A call of a user function names the function in its first slot and counts its arguments in the second. */
inline bool is_user_call(const Instruction *pc)
{
	return pc->opcode == Op_func_call || pc->opcode == Op_indirect_func_call;
}

inline long &call_arg_count(Instruction *pc) { assert(is_user_call(pc)); return pc[1].arg_count; }

/* An extension function's call keeps its name in the second slot. */
inline char *&ext_builtin_name(Instruction *pc) { assert(pc->opcode == Op_ext_builtin); return pc[1].func_name; }

/* ------------------------------------------------ statements */

/* A case test matches a regular expression (rather than comparing a value). */
inline long &case_match_exp(Instruction *pc) { assert(pc->opcode == Op_K_case); return pc[1].match_exp; }

/* An exit statement: 1 when it has a value to pop, else 0. */
inline long &exit_expr_count(Instruction *pc) { assert(pc->opcode == Op_K_exit); return pc[1].expr_count; }

/* ------------------------------------------------ input steps */

/* A plain getline goes on at the BEGINFILE or ENDFILE rules when it opens or ends a file. */
inline Instruction *&getline_target_beginfile(Instruction *pc)
{
	assert(pc->opcode == Op_K_getline);
	return pc[1].target_beginfile;
}
inline Instruction *&getline_target_endfile(Instruction *pc)
{
	assert(pc->opcode == Op_K_getline);
	return pc[1].target_endfile;
}

/* The new-file step goes on at the record read once a file is open. */
inline Instruction *&newfile_target_get_record(Instruction *pc)
{
	assert(pc->opcode == Op_newfile);
	return pc[1].target_get_record;
}

/* ------------------------------------------------ for-in */

/* Both the set-up and the step of a for-in loop jump to its exit, the Op_arrayfor_final. */
inline Instruction *&forin_exit(Instruction *pc)
{
	assert(pc->opcode == Op_arrayfor_init || pc->opcode == Op_arrayfor_incr);
	return pc->target_jmp;
}

/* The loop variable that the step assigns each index to. */
inline Node *&forin_var(Instruction *pc) { assert(pc->opcode == Op_arrayfor_incr); return pc->array_var; }

/* ------------------------------------------------ breakpoints */

/* A breakpoint instruction points at the debugger's record of it. */
inline BreakPoint *&breakpoint_record(Instruction *pc) { assert(pc->opcode == Op_breakpoint); return pc->bp_record; }

#endif
