/*
 * opcodes.h: every opcode once, with what each subsystem needs to know of
 * it. The enum, the interpreter's dispatch table, the name and operator
 * tables, the program printer's forms, the debugger's operand listing and
 * the pool's release of owned operands are each an expansion of this one
 * list; adding an opcode is one row here plus its handler.
 *
 * The columns of X(op, text, slots, handler, owns, print, list):
 *   op       the opcode; its printed name is the identifier itself
 *   text     the source text of an operator or keyword, or nullptr
 *   slots    how many instruction slots the opcode may span (core/instr.h
 *            names the words of the later slots)
 *   handler  the interpreter's label for it, L_<handler> (interp/interpret.h)
 *   owns     what freeing the pool releases (core/context.cpp): nothing,
 *            value (the constant in memory), regex (the regex node in
 *            memory), name (the text in func_name), constant (const_value)
 *   print    the program printer's form, pp_<print> (profile/)
 *   list     the debugger's operand listing: plain (none), memory (the
 *            operand node), jump (target_jmp), count (expr_count), subs
 *            (sub_count) or own (a form of the opcode's own, debug/dump.cpp)
 */
#ifndef TESK_CORE_OPCODES_H
#define TESK_CORE_OPCODES_H

#include <cstdint>

#define TESK_OPCODES(X) \
	X(Op_illegal,		nullptr,	1, bad,			nothing,	bad,		plain)	\
	X(Op_times,		" * ",		1, times,		nothing,	binary,		plain)	\
	X(Op_times_i,		" * ",		1, times_i,		value,		binary_const,	memory)	\
	X(Op_quotient,		" / ",		1, quotient,		nothing,	binary,		plain)	\
	X(Op_quotient_i,	" / ",		1, quotient_i,		value,		binary_const,	memory)	\
	X(Op_mod,		" % ",		1, mod,			nothing,	binary,		plain)	\
	X(Op_mod_i,		" % ",		1, mod_i,		value,		binary_const,	memory)	\
	X(Op_plus,		" + ",		1, plus,		nothing,	binary,		plain)	\
	X(Op_plus_i,		" + ",		1, plus_i,		value,		binary_const,	memory)	\
	X(Op_minus,		" - ",		1, minus,		nothing,	binary,		plain)	\
	X(Op_minus_i,		" - ",		1, minus_i,		value,		binary_const,	memory)	\
	X(Op_exp,		" ^ ",		1, exp,			nothing,	binary,		plain)	\
	X(Op_exp_i,		" ^ ",		1, exp_i,		value,		binary_const,	memory)	\
	X(Op_concat,		" ",		1, concat,		nothing,	concat_op,	own)	\
	/* two slots when printing: the ends of both conditions */			\
	X(Op_line_range,	nullptr,	2, line_range,		nothing,	line_range,	own)	\
	X(Op_cond_pair,		", ",		1, cond_pair,		nothing,	nothing,	own)	\
	X(Op_subscript,		"[]",		1, subscript,		nothing,	subscript,	subs)	\
	X(Op_sub_array,		"[]",		1, sub_array,		nothing,	subscript,	subs)	\
	X(Op_preincrement,	"++",		1, preincrement,	nothing,	prefix,		plain)	\
	X(Op_predecrement,	"--",		1, predecrement,	nothing,	prefix,		plain)	\
	X(Op_postincrement,	"++",		1, postincrement,	nothing,	postfix,	plain)	\
	X(Op_postdecrement,	"--",		1, postdecrement,	nothing,	postfix,	plain)	\
	X(Op_unary_minus,	"-",		1, unary_minus,		nothing,	unary,		plain)	\
	X(Op_field_spec,	"$",		1, field_spec,		nothing,	unary,		plain)	\
	X(Op_not,		"! ",		1, not,			nothing,	unary,		plain)	\
	X(Op_assign,		" = ",		1, assign,		nothing,	assign,		plain)	\
	X(Op_store_var,		" = ",		1, store_var,		constant,	store_var,	own)	\
	X(Op_store_sub,		" = ",		1, store_sub,		nothing,	store_sub,	own)	\
	X(Op_store_field,	" = ",		1, store_field,		nothing,	store_field,	plain)	\
	X(Op_assign_times,	" *= ",		1, assign_times,	nothing,	assign,		plain)	\
	X(Op_assign_quotient,	" /= ",		1, assign_quotient,	nothing,	assign,		plain)	\
	X(Op_assign_mod,	" %= ",		1, assign_mod,		nothing,	assign,		plain)	\
	X(Op_assign_plus,	" += ",		1, assign_plus,		nothing,	assign,		plain)	\
	X(Op_assign_minus,	" -= ",		1, assign_minus,	nothing,	assign,		plain)	\
	X(Op_assign_exp,	" ^= ",		1, assign_exp,		nothing,	assign,		plain)	\
	X(Op_assign_concat,	" ",		1, assign_concat,	nothing,	assign_concat,	memory)	\
	X(Op_and,		" && ",		1, and,			nothing,	boolean,	jump)	\
	X(Op_and_final,		nullptr,	1, bool_final,		nothing,	nothing,	plain)	\
	X(Op_or,		" || ",		1, or,			nothing,	boolean,	jump)	\
	X(Op_or_final,		nullptr,	1, bool_final,		nothing,	nothing,	plain)	\
	X(Op_equal,		" == ",		1, equal,		nothing,	binary,		plain)	\
	X(Op_notequal,		" != ",		1, notequal,		nothing,	binary,		plain)	\
	X(Op_less,		" < ",		1, less,		nothing,	binary,		plain)	\
	X(Op_greater,		" > ",		1, greater,		nothing,	binary,		plain)	\
	X(Op_leq,		" <= ",		1, leq,			nothing,	binary,		plain)	\
	X(Op_geq,		" >= ",		1, geq,			nothing,	binary,		plain)	\
	X(Op_match,		" ~ ",		1, match,		regex,		match,		memory)	\
	X(Op_match_rec,		nullptr,	1, match_rec,		regex,		push_re,	memory)	\
	X(Op_nomatch,		" !~ ",		1, nomatch,		regex,		match,		memory)	\
	/* rule marker; then its action's ends; then its lines */			\
	X(Op_rule,		nullptr,	3, rule,		nothing,	rule,		own)	\
	X(Op_K_case,		"case",		2, case,		nothing,	case,		own)	\
	X(Op_K_default,		"default",	1, no_op,		nothing,	case,		plain)	\
	X(Op_K_break,		"break",	1, jmp,			nothing,	keyword,	jump)	\
	X(Op_K_continue,	"continue",	1, jmp,			nothing,	keyword,	jump)	\
	X(Op_K_print,		"print",	1, print,		nothing,	print,		own)	\
	X(Op_K_print_rec,	"print",	1, print_rec,		nothing,	print_rec,	own)	\
	X(Op_K_printf,		"printf",	1, printf,		nothing,	print,		own)	\
	X(Op_K_next,		"next",		1, next,		nothing,	keyword,	jump)	\
	X(Op_K_exit,		"exit",		2, exit,		nothing,	exit_return,	own)	\
	X(Op_K_return,		"return",	1, return,		nothing,	exit_return,	plain)	\
	X(Op_K_delete,		"delete",	1, delete,		nothing,	delete,		count)	\
	X(Op_K_delete_loop,	nullptr,	1, delete_loop,		nothing,	delete_loop,	plain)	\
	X(Op_K_getline_redir,	"getline",	1, getline_redir,	nothing,	getline,	own)	\
	X(Op_K_getline,		"getline",	2, getline,		nothing,	getline,	own)	\
	X(Op_K_nextfile,	"nextfile",	1, nextfile,		nothing,	keyword,	own)	\
	X(Op_builtin,		nullptr,	1, builtin,		nothing,	builtin,	own)	\
	X(Op_sub_builtin,	nullptr,	1, sub_builtin,		nothing,	sub_builtin,	own)	\
	X(Op_ext_builtin,	nullptr,	2, ext_builtin,		nothing,	builtin,	own)	\
	X(Op_old_ext_builtin,	nullptr,	2, ext_builtin,		nothing,	bad,		plain)	\
	X(Op_in_array,		" in ",		1, in_array,		nothing,	in_array,	count)	\
	X(Op_func_call,		nullptr,	2, func_call,		name,		func_call,	own)	\
	X(Op_indirect_func_call, nullptr,	2, indirect_func_call,	name,		func_call,	own)	\
	X(Op_push,		nullptr,	1, push,		nothing,	push_var,	memory)	\
	X(Op_push_arg,		nullptr,	1, push_arg,		nothing,	push_var,	memory)	\
	X(Op_push_i,		nullptr,	1, push_i,		value,		push_i,		memory)	\
	X(Op_push_re,		nullptr,	1, push_re,		regex,		push_re,	memory)	\
	X(Op_push_array,	nullptr,	1, push_array,		nothing,	push_var,	memory)	\
	X(Op_push_param,	nullptr,	1, push_param,		nothing,	push_var,	memory)	\
	X(Op_push_lhs,		nullptr,	1, push_lhs,		nothing,	push_var,	own)	\
	X(Op_subscript_lhs,	"[]",		1, subscript_lhs,	nothing,	subscript,	own)	\
	X(Op_field_spec_lhs,	"$",		1, field_spec_lhs,	nothing,	unary,		own)	\
	X(Op_no_op,		nullptr,	1, no_op,		nothing,	nothing,	plain)	\
	X(Op_pop,		nullptr,	1, pop,			nothing,	pop_stmt,	plain)	\
	X(Op_jmp,		nullptr,	1, jmp,			nothing,	nothing,	jump)	\
	X(Op_jmp_true,		nullptr,	1, jmp_true,		nothing,	nothing,	jump)	\
	X(Op_jmp_false,		nullptr,	1, jmp_false,		nothing,	nothing,	jump)	\
	X(Op_get_record,	nullptr,	2, get_record,		nothing,	nothing,	own)	\
	X(Op_newfile,		nullptr,	2, newfile,		nothing,	nothing,	own)	\
	X(Op_arrayfor_init,	nullptr,	1, arrayfor_init,	nothing,	nothing,	jump)	\
	X(Op_arrayfor_incr,	nullptr,	1, arrayfor_incr,	nothing,	nothing,	own)	\
	X(Op_arrayfor_final,	nullptr,	1, arrayfor_final,	nothing,	nothing,	plain)	\
	X(Op_var_update,	nullptr,	1, var_update,		nothing,	nothing,	own)	\
	X(Op_var_assign,	nullptr,	1, var_assign,		nothing,	nothing,	own)	\
	X(Op_field_assign,	nullptr,	1, var_assign,		nothing,	nothing,	own)	\
	X(Op_subscript_assign,	nullptr,	1, subscript_assign,	nothing,	nothing,	plain)	\
	X(Op_after_beginfile,	nullptr,	1, after_beginfile,	nothing,	nothing,	plain)	\
	X(Op_after_endfile,	nullptr,	1, after_endfile,	nothing,	nothing,	plain)	\
	/* function marker, laid out as Op_rule */					\
	X(Op_func,		nullptr,	3, func,		nothing,	bad,		own)	\
	X(Op_exec_count,	nullptr,	1, exec_count,		nothing,	exec_count,	own)	\
	/* the debugger runs it from its hook; the loop never reaches it */		\
	X(Op_breakpoint,	nullptr,	1, bad,			nothing,	bad,		plain)	\
	X(Op_lint,		nullptr,	1, lint,		nothing,	nothing,	own)	\
	X(Op_atexit,		nullptr,	1, atexit,		nothing,	nothing,	plain)	\
	X(Op_stop,		nullptr,	1, stop,		nothing,	stop,		plain)	\
	/* parse time only; a token is wide enough for what it becomes */		\
	X(Op_token,		nullptr,	2, bad,			name,		bad,		plain)	\
	X(Op_symbol,		nullptr,	1, bad,			nothing,	bad,		plain)	\
	/* a list header; a switch's case list holds its bodies' list in slot 2 */	\
	X(Op_list,		nullptr,	2, bad,			nothing,	bad,		plain)	\
	/* statement markers, kept for printing; loops mark their parts in slot 2 */	\
	X(Op_K_do,		"do",		2, no_op,		nothing,	do,		plain)	\
	X(Op_K_for,		"for",		2, no_op,		nothing,	for,		plain)	\
	X(Op_K_arrayfor,	"for",		2, no_op,		nothing,	arrayfor,	plain)	\
	X(Op_K_while,		"while",	2, no_op,		nothing,	while,		plain)	\
	X(Op_K_switch,		"switch",	2, no_op,		nothing,	switch,		plain)	\
	X(Op_K_if,		"if",		1, no_op,		nothing,	if,		plain)	\
	X(Op_K_else,		"else",		1, no_op,		nothing,	else,		plain)	\
	X(Op_K_function,	"function",	1, bad,			nothing,	bad,		plain)	\
	X(Op_cond_exp,		nullptr,	1, no_op,		nothing,	cond_exp,	plain)	\
	/* a field read that a length() call of it follows (interp/lines.cpp) */	\
	X(Op_field_length,	"$",		1, field_length,	nothing,	unary,		plain)

enum OpCode : uint8_t {
#define TESK_OPCODE_ENUM(op, text, slots, handler, owns, print, list) op,
	TESK_OPCODES(TESK_OPCODE_ENUM)
#undef TESK_OPCODE_ENUM
	Op_final
};

/* The slots each opcode may span, indexed by opcode. */
inline constexpr uint8_t opcode_slot_table[] = {
#define TESK_OPCODE_SLOTS(op, text, slots, handler, owns, print, list) slots,
	TESK_OPCODES(TESK_OPCODE_SLOTS)
#undef TESK_OPCODE_SLOTS
};

constexpr int opcode_slots(OpCode op) { return opcode_slot_table[op]; }

#endif
