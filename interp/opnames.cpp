/*
 * opnames.cpp: the printable names of opcodes, node types and node flags,
 * and the source text with which the program printer writes each operator
 * and keyword opcode. Used by the instruction trace and dumps, by the
 * diagnostics that name a node type and by the flag dumps.
 */
#include "interp/interp.h"

#include <cstring>

struct OpName {
	const char *name;
	const char *text;	/* source form; null when the opcode has none */
};

/* Indexed by opcode; a sentinel row, then an empty row. */
static const OpName optypes[] = {
	{"Op_illegal", nullptr},
	{"Op_times", " * "},
	{"Op_times_i", " * "},
	{"Op_quotient", " / "},
	{"Op_quotient_i", " / "},
	{"Op_mod", " % "},
	{"Op_mod_i", " % "},
	{"Op_plus", " + "},
	{"Op_plus_i", " + "},
	{"Op_minus", " - "},
	{"Op_minus_i", " - "},
	{"Op_exp", " ^ "},
	{"Op_exp_i", " ^ "},
	{"Op_concat", " "},
	{"Op_line_range", nullptr},
	{"Op_cond_pair", ", "},
	{"Op_subscript", "[]"},
	{"Op_sub_array", "[]"},
	{"Op_preincrement", "++"},
	{"Op_predecrement", "--"},
	{"Op_postincrement", "++"},
	{"Op_postdecrement", "--"},
	{"Op_unary_minus", "-"},
	{"Op_field_spec", "$"},
	{"Op_not", "! "},
	{"Op_assign", " = "},
	{"Op_store_var", " = "},
	{"Op_store_sub", " = "},
	{"Op_store_field", " = "},
	{"Op_assign_times", " *= "},
	{"Op_assign_quotient", " /= "},
	{"Op_assign_mod", " %= "},
	{"Op_assign_plus", " += "},
	{"Op_assign_minus", " -= "},
	{"Op_assign_exp", " ^= "},
	{"Op_assign_concat", " "},
	{"Op_and", " && "},
	{"Op_and_final", nullptr},
	{"Op_or", " || "},
	{"Op_or_final", nullptr},
	{"Op_equal", " == "},
	{"Op_notequal", " != "},
	{"Op_less", " < "},
	{"Op_greater", " > "},
	{"Op_leq", " <= "},
	{"Op_geq", " >= "},
	{"Op_match", " ~ "},
	{"Op_match_rec", nullptr},
	{"Op_nomatch", " !~ "},
	{"Op_rule", nullptr},
	{"Op_K_case", "case"},
	{"Op_K_default", "default"},
	{"Op_K_break", "break"},
	{"Op_K_continue", "continue"},
	{"Op_K_print", "print"},
	{"Op_K_print_rec", "print"},
	{"Op_K_printf", "printf"},
	{"Op_K_next", "next"},
	{"Op_K_exit", "exit"},
	{"Op_K_return", "return"},
	{"Op_K_delete", "delete"},
	{"Op_K_delete_loop", nullptr},
	{"Op_K_getline_redir", "getline"},
	{"Op_K_getline", "getline"},
	{"Op_K_nextfile", "nextfile"},
	{"Op_builtin", nullptr},
	{"Op_sub_builtin", nullptr},
	{"Op_ext_builtin", nullptr},
	{"Op_old_ext_builtin", nullptr},
	{"Op_in_array", " in "},
	{"Op_func_call", nullptr},
	{"Op_indirect_func_call", nullptr},
	{"Op_push", nullptr},
	{"Op_push_arg", nullptr},
	{"Op_push_i", nullptr},
	{"Op_push_re", nullptr},
	{"Op_push_array", nullptr},
	{"Op_push_param", nullptr},
	{"Op_push_lhs", nullptr},
	{"Op_subscript_lhs", "[]"},
	{"Op_field_spec_lhs", "$"},
	{"Op_no_op", nullptr},
	{"Op_pop", nullptr},
	{"Op_jmp", nullptr},
	{"Op_jmp_true", nullptr},
	{"Op_jmp_false", nullptr},
	{"Op_get_record", nullptr},
	{"Op_newfile", nullptr},
	{"Op_arrayfor_init", nullptr},
	{"Op_arrayfor_incr", nullptr},
	{"Op_arrayfor_final", nullptr},
	{"Op_var_update", nullptr},
	{"Op_var_assign", nullptr},
	{"Op_field_assign", nullptr},
	{"Op_subscript_assign", nullptr},
	{"Op_after_beginfile", nullptr},
	{"Op_after_endfile", nullptr},
	{"Op_func", nullptr},
	{"Op_exec_count", nullptr},
	{"Op_breakpoint", nullptr},
	{"Op_lint", nullptr},
	{"Op_atexit", nullptr},
	{"Op_stop", nullptr},
	{"Op_token", nullptr},
	{"Op_symbol", nullptr},
	{"Op_list", nullptr},
	{"Op_K_do", "do"},
	{"Op_K_for", "for"},
	{"Op_K_arrayfor", "for"},
	{"Op_K_while", "while"},
	{"Op_K_switch", "switch"},
	{"Op_K_if", "if"},
	{"Op_K_else", "else"},
	{"Op_K_function", "function"},
	{"Op_cond_exp", nullptr},
	{"Op_final --- this should never appear", nullptr},
	{nullptr, nullptr},
};

static const char *const nodetypes[] = {
	"Node_illegal",
	"Node_val",
	"Node_regex",
	"Node_dynregex",
	"Node_var",
	"Node_var_array",
	"Node_var_new",
	"Node_param_list",
	"Node_func",
	"Node_ext_func",
	"Node_old_ext_func",
	"Node_array_ref",
	"Node_array_tree",
	"Node_array_leaf",
	"Node_dump_array",
	"Node_arrayfor",
	"Node_frame",
	"Node_instruction",
	"Node_final --- this should never appear",
	nullptr,
};

/* NO_EXT_SET has no row: it is never printed. */
static const FlagName node_flags[] = {
	{MALLOC, "MALLOC"},
	{STRING, "STRING"},
	{STRCUR, "STRCUR"},
	{NUMCUR, "NUMCUR"},
	{NUMBER, "NUMBER"},
	{MAYBE_NUM, "MAYBE_NUM"},
	{FIELD, "FIELD"},
	{INTLSTR, "INTLSTR"},
	{NUMINT, "NUMINT"},
	{INTIND, "INTIND"},
	{WSTRCUR, "WSTRCUR"},
	{MPFN, "MPFN"},
	{MPZN, "MPZN"},
	{ARRAYMAXED, "ARRAYMAXED"},
	{HALFHAT, "HALFHAT"},
	{XARRAY, "XARRAY"},
	{VIEW, "VIEW"},
	{0, nullptr},
};

static const OpName &op_row(OpCode op)
{
	if (op < Op_illegal || op >= Op_final)
		fatal(_("unknown opcode %d"), (int) op);
	return optypes[op];
}

const char *opcode2str(OpCode op)
{
	return op_row(op).name;
}

const char *op2str(OpCode op)
{
	const OpName &row = op_row(op);
	if (row.text == nullptr)
		fatal(_("opcode %s not an operator or keyword"), row.name);
	return row.text;
}

const char *nodetype2str(NodeType type)
{
	static char buf[40];
	if (type <= Node_final)
		return nodetypes[type];
	std::snprintf(buf, sizeof(buf), _("unknown nodetype %d"), (int) type);
	return buf;
}

const char *flags2str(uint32_t flags)
{
	return genflags2str(flags, node_flags);
}

const char *genflags2str(uint32_t flags, const FlagName *tab)
{
	static char buffer[1024];
	char *sp = buffer;
	size_t space_left = sizeof(buffer);
	for (; tab->name != nullptr; tab++) {
		if ((flags & tab->val) == 0)
			continue;
		size_t len = std::strlen(tab->name);
		size_t sep = sp != buffer ? 1 : 0;
		if (len + sep >= space_left)
			fatal("buffer overflow in genflags2str");
		if (sep != 0)
			*sp++ = '|';
		std::memcpy(sp, tab->name, len);
		sp += len;
		space_left -= len + sep;
	}
	*sp = '\0';
	return buffer;
}
