/*
 * opnames.cpp: the printable names of opcodes, node types and node flags,
 * and the source text with which the program printer writes each operator
 * and keyword opcode, both taken from the opcode list (core/opcodes.h).
 * Used by the instruction trace and dumps, by the diagnostics that name a
 * node type and by the flag dumps.
 */
#include "interp/interp.h"

#include <cstring>

struct OpName {
	const char *name;
	const char *text;	/* source form; null when the opcode has none */
};

/* Indexed by opcode. */
static const OpName optypes[] = {
#define OPCODE_NAME_ROW(op, text, slots, handler, owns, print, list) {#op, text},
	TESK_OPCODES(OPCODE_NAME_ROW)
#undef OPCODE_NAME_ROW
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
