/*
 * instr.h: named access to the words of instructions whose meaning the
 * opcode fixes, above all the later slots of wide instructions (the width
 * of each opcode is in core/opcodes.h): rule and function markers, the
 * loop and switch markers of the printer, case lists and tests, calls,
 * exit, the input steps, for-in and breakpoints. Each accessor answers a
 * reference to the word, for reading and writing, and checks the opcode
 * in debug builds, so that no reader counts slots. The slots are laid
 * out by the parser (parser/program.cpp, parser/func.cpp,
 * parser/builders.cpp, parser/awkgram.y).
 */
#ifndef TESK_CORE_INSTR_H
#define TESK_CORE_INSTR_H

#include "core/awk.h"

#include <cassert>

/* ------------------------------------------------ rule and function markers */

/*
 * An Op_rule or Op_func spans three slots: the marker (its source file,
 * rule kind or function), then its action's first and last instruction,
 * then its first and last source line. The rule list chains the second
 * slots.
 */
static_assert(opcode_slots(Op_rule) == 3 && opcode_slots(Op_func) == 3, "rule markers span three slots");

inline bool is_rule_marker(const Instruction *rp)
{
	return rp->opcode == Op_rule || rp->opcode == Op_func;
}

inline char *&rule_source_file(Instruction *rp) { assert(is_rule_marker(rp)); return rp->source_file; }
inline Instruction *&rule_action_start(Instruction *rp) { assert(is_rule_marker(rp)); return rp[1].action_start; }
inline Instruction *&rule_code_end(Instruction *rp) { assert(is_rule_marker(rp)); return rp[1].code_end; }
inline int32_t &rule_first_line(Instruction *rp) { assert(is_rule_marker(rp)); return rp[2].source_line; }
inline long &rule_last_line(Instruction *rp) { assert(is_rule_marker(rp)); return rp[2].last_line; }

/* The second slot of a marker, as the rule list holds it. */
inline Instruction *rule_entry(Instruction *rp)
{
	assert(is_rule_marker(rp));
	return rp + 1;
}

/* The marker whose second slot an entry of a rule list is. */
inline Instruction *rule_of_entry(Instruction *entry)
{
	assert(is_rule_marker(entry - 1));
	return entry - 1;
}

/* ------------------------------------------------ printer's markers */

/* When printing, a range pattern keeps the last instructions of both its conditions in slot 2. */
static_assert(opcode_slots(Op_line_range) == 2, "a printed range spans two slots");

inline Instruction *&range_left_end(Instruction *pc) { assert(pc->opcode == Op_line_range); return pc[1].left_end; }
inline Instruction *&range_right_end(Instruction *pc) { assert(pc->opcode == Op_line_range); return pc[1].right_end; }

/* A loop's marker keeps where its condition and its body start in slot 2. */
static_assert(opcode_slots(Op_K_do) == 2 && opcode_slots(Op_K_for) == 2 && opcode_slots(Op_K_arrayfor) == 2
	      && opcode_slots(Op_K_while) == 2, "loop markers span two slots");

inline bool is_loop_marker(const Instruction *pc)
{
	return pc->opcode == Op_K_do || pc->opcode == Op_K_for || pc->opcode == Op_K_arrayfor
	       || pc->opcode == Op_K_while;
}

inline Instruction *&loop_cond_start(Instruction *pc) { assert(is_loop_marker(pc)); return pc[1].cond_start; }
inline Instruction *&loop_body_start(Instruction *pc) { assert(is_loop_marker(pc)); return pc[1].body_start; }

/* A switch's marker keeps the first and last of its case tests in slot 2. */
static_assert(opcode_slots(Op_K_switch) == 2, "a switch marker spans two slots");

inline Instruction *&switch_case_start(Instruction *pc) { assert(pc->opcode == Op_K_switch); return pc[1].case_start; }
inline Instruction *&switch_case_end(Instruction *pc) { assert(pc->opcode == Op_K_switch); return pc[1].case_end; }

/* ------------------------------------------------ switch cases */

/*
 * A case list under construction is a two-slot Op_list: the header of its
 * tests, then the header of its bodies' list (next and lasti, as any list
 * header).
 */
static_assert(opcode_slots(Op_list) == 2, "a case list spans two slots");

inline Instruction *case_list_bodies(Instruction *cases)
{
	assert(cases->opcode == Op_list);
	return cases + 1;
}

/* A case test matches a regular expression (rather than comparing a value). */
static_assert(opcode_slots(Op_K_case) == 2, "a case test spans two slots");

inline long &case_match_exp(Instruction *pc) { assert(pc->opcode == Op_K_case); return pc[1].match_exp; }

/* ------------------------------------------------ calls */

/* A call of a user function names the function in its first slot and counts its arguments in the second. */
static_assert(opcode_slots(Op_func_call) == 2 && opcode_slots(Op_indirect_func_call) == 2, "a call spans two slots");

inline bool is_user_call(const Instruction *pc)
{
	return pc->opcode == Op_func_call || pc->opcode == Op_indirect_func_call;
}

inline long &call_arg_count(Instruction *pc) { assert(is_user_call(pc)); return pc[1].arg_count; }

/*
 * A call that turned out to name an extension function becomes one in
 * place: its second slot then holds the name and the count of arguments
 * the function was declared with.
 */
static_assert(opcode_slots(Op_ext_builtin) == 2 && opcode_slots(Op_old_ext_builtin) == 2,
	      "an extension call spans two slots");

inline bool is_ext_call(const Instruction *pc)
{
	return pc->opcode == Op_ext_builtin || pc->opcode == Op_old_ext_builtin;
}

inline char *&ext_builtin_name(Instruction *pc) { assert(is_ext_call(pc)); return pc[1].func_name; }
inline long &ext_builtin_declared_args(Instruction *pc) { assert(is_ext_call(pc)); return pc[1].declared_args; }

/* ------------------------------------------------ statements */

/* An exit statement: 1 when it has a value to pop, else 0. */
static_assert(opcode_slots(Op_K_exit) == 2, "an exit spans two slots");

inline long &exit_expr_count(Instruction *pc) { assert(pc->opcode == Op_K_exit); return pc[1].expr_count; }

/* ------------------------------------------------ input steps */

/* A plain getline goes on at the BEGINFILE or ENDFILE rules when it opens or ends a file. */
static_assert(opcode_slots(Op_K_getline) == 2, "a plain getline spans two slots");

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
static_assert(opcode_slots(Op_newfile) == 2, "the new-file step spans two slots");

inline Instruction *&newfile_target_get_record(Instruction *pc)
{
	assert(pc->opcode == Op_newfile);
	return pc[1].target_get_record;
}

/* The record read may pass over the lines that the main rules' one regex pattern does not match, if it is set. */
static_assert(opcode_slots(Op_get_record) == 2, "the record read spans two slots");

inline Node *&get_record_line_filter(Instruction *pc)
{
	assert(pc->opcode == Op_get_record);
	return pc[1].line_filter;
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
