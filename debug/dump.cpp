/*
 * dump.cpp: the compiled program shown one instruction per line: the
 * trace command (each instruction printed before it runs, from the
 * pre-execution hook) and the dump command (the program, then every
 * function, to the debugger's stream or a file). The opcode, flag and
 * operator names come from interp/opnames.cpp.
 */
#include "debug/debug_int.h"
#include "core/instr.h"
#include "interp/interp.h"
#include "io/io.h"
#include "profile/profile.h"

#include <cerrno>
#include <cstring>

// Prints instructions through a print function chosen by the caller, so the same code serves the
// debugger's stream and a plain file. print_instruction writes a prefix of line, address and
// opcode name; print_operands then picks a form from operand_forms, with list_own covering opcodes
// the shared forms do not fit. The calls share dbg.dump: prefix_width aligns continuation lines,
// and param_func supplies the names of parameter operands. In a dump those names are right only if
// a function's Op_func is printed before its body.
static const FlagName sub_flag_names[] = {
	{GSUB, "GSUB"}, {GENSUB, "GENSUB"}, {LITERAL, "LITERAL"}, {0, nullptr}
};

static const char *truth(long word) { return word != 0 ? "true" : "false"; }
// The %p conversion takes a void pointer, hence the cast; the result is only printed.
static void *address(const Instruction *pc) { return const_cast<Instruction *>(pc); }

// Answers "?" when no function is known, it has no parameter list, or the index lies outside it;
// with param_cnt 2 only 0 and 1 are valid.
static const char *param_name(const Node *func, long index)
{
	if (func == nullptr || func->parms == nullptr || index < 0 || index >= func->param_cnt)
		return "?";
	return func->parms[index]->vname;
}

static void print_memory(Node *m, PrintFunc pf, FILE *fp)
{
	if (m == nullptr) {
		pf(fp, "?");
		return;
	}
	switch (m->type) {
	case Node_val:
		// The shared null string is recognised by its address and shown by name. After it, NUMBER
		// and STRING are tried before NUMCUR and STRCUR, so a value with STRING and NUMCUR set
		// prints as quoted text.
		if (m == Nnull_string)
			pf(fp, "Nnull_string");
		else if ((m->flags & NUMBER) != 0)
			pf(fp, "%g", m->numval);
		else if ((m->flags & STRING) != 0)
			pp_string_fp(pf, fp, m->stptr, m->stlen, '"', false);
		else if ((m->flags & NUMCUR) != 0)
			pf(fp, "%g", m->numval);
		else if ((m->flags & STRCUR) != 0)
			pp_string_fp(pf, fp, m->stptr, m->stlen, '"', false);
		else
			pf(fp, "-?-");
		pf(fp, " [%s]", flags2str(m->flags));
		break;
	case Node_regex:
		pp_string_fp(pf, fp, m->regex_text->stptr, m->regex_text->stlen, '/', false);
		break;
	case Node_dynregex:
		break;
	case Node_var:
	case Node_var_array:
	case Node_var_new:
		pf(fp, "%s", m->vname);
		break;
	case Node_param_list:
		// A parameter operand holds only an index, so its name depends on param_func being set to
		// the right function beforehand.
		pf(fp, "%s", param_name(dbg.dump.param_func, m->param_index));
		break;
	default:
		pf(fp, "?");
		break;
	}
}

static void print_function_header(const Node *f, PrintFunc pf, FILE *fp)
{
	pf(fp, "\n\t# Function: %s (", f->vname);
	for (long i = 0; i < f->param_cnt; i++)
		pf(fp, i == 0 ? "%s" : ", %s", f->parms[i]->vname);
	pf(fp, ")\n\n");
}

/* The operand forms of the list column of the opcode list (core/opcodes.h). */
using OperandForm = void (*)(Instruction *pc, PrintFunc pf, FILE *fp);

// Each form ends the line itself, because the prefix has no newline; an opcode without operands
// still needs this one.
static void list_plain(Instruction *, PrintFunc pf, FILE *fp)
{
	pf(fp, "\n");
}

static void list_memory(Instruction *pc, PrintFunc pf, FILE *fp)
{
	print_memory(pc->memory, pf, fp);
	pf(fp, "\n");
}

static void list_jump(Instruction *pc, PrintFunc pf, FILE *fp)
{
	pf(fp, "[target_jmp = %p]\n", address(pc->target_jmp));
}

static void list_count(Instruction *pc, PrintFunc pf, FILE *fp)
{
	pf(fp, "[expr_count = %ld]\n", pc->expr_count);
}

static void list_subs(Instruction *pc, PrintFunc pf, FILE *fp)
{
	pf(fp, "[sub_count = %ld]\n", pc->sub_count);
}

/* The opcodes whose operands have a form of their own. */
static void list_own(Instruction *pc, PrintFunc pf, FILE *fp)
{
	switch (pc->opcode) {
	case Op_concat:
		pf(fp, "[expr_count = %ld] [concat_flag = %s]\n", pc->expr_count,
			(pc->concat_flag & CSUBSEP) != 0 ? "CSUBSEP" : "0");
		break;
	case Op_line_range:
		pf(fp, "[triggered = %ld] [target_jmp = %p]\n", pc->triggered, address(pc->target_jmp));
		break;
	case Op_cond_pair:
		pf(fp, "[line_range = %p] [target_jmp = %p]\n", address(pc->line_range), address(pc->target_jmp));
		break;
	case Op_store_var:
		print_memory(pc->memory, pf, fp);
		// The constant is optional. With one, the operands read like an assignment, such as x = 5
		// followed by the flags of the value.
		if (pc->const_value != nullptr) {
			pf(fp, " = ");
			print_memory(pc->const_value, pf, fp);
		}
		pf(fp, "\n");
		break;
	case Op_store_sub:
		print_memory(pc->memory, pf, fp);
		// For this opcode the number of subscripts is kept in expr_count, although it is printed
		// under the label sub_count.
		pf(fp, " [sub_count = %ld]\n", pc->expr_count);
		break;
	case Op_rule:
		pf(fp, "[in_rule = %s] [source_file = %s]\n", ruletab[pc->in_rule],
			rule_source_file(pc) != nullptr ? rule_source_file(pc) : "cmd. line");
		break;
	case Op_K_case:
		pf(fp, "[target_jmp = %p] [match_exp = %s]\n", address(pc->target_jmp), truth(case_match_exp(pc)));
		break;
	case Op_K_print: case Op_K_printf:
		pf(fp, "[expr_count = %ld] [redir_type = \"%s\"]\n", pc->expr_count, redir2str((int) pc->redir_type));
		break;
	case Op_K_print_rec:
		pf(fp, "[redir_type = \"%s\"]\n", redir2str((int) pc->redir_type));
		break;
	case Op_K_exit:
		pf(fp, "[target_end = %p] [target_atexit = %p]\n", address(pc->target_end), address(pc->target_atexit));
		break;
	case Op_K_getline_redir:
		pf(fp, "[into_var = %s] [redir_type = \"%s\"]\n", truth(pc->into_var), redir2str((int) pc->redir_type));
		break;
	case Op_K_getline:
		pf(fp, "[into_var = %s]\n", truth(pc->into_var));
		// An empty string padded to prefix_width makes the second line start under the operands of
		// the first.
		pf(fp, "%*s[target_beginfile = %p] [target_endfile = %p]\n", dbg.dump.prefix_width, "",
			address(getline_target_beginfile(pc)), address(getline_target_endfile(pc)));
		break;
	case Op_K_nextfile:
		pf(fp, "[target_newfile = %p] [target_endfile = %p]\n", address(pc->target_newfile),
			address(pc->target_endfile));
		break;
	case Op_builtin:
		pf(fp, "%s [arg_count = %ld]\n", getfname(pc->builtin), pc->expr_count);
		break;
	case Op_sub_builtin: {
		// GSUB is tested before GENSUB, and neither bit set means plain sub.
		const char *name = (pc->sub_flags & GSUB) != 0 ? "gsub" : (pc->sub_flags & GENSUB) != 0 ? "gensub" : "sub";
		pf(fp, "%s [arg_count = %ld] [sub_flags = %s]\n", name, pc->expr_count,
			genflags2str((uint32_t) pc->sub_flags, sub_flag_names));
		break;
	}
	case Op_ext_builtin:
		pf(fp, "%s [arg_count = %ld]\n", ext_builtin_name(pc), pc->expr_count);
		break;
	case Op_func_call: case Op_indirect_func_call:
		// A null name is replaced by empty text, since %s must not be given a null pointer.
		pf(fp, "[func_name = %s] [arg_count = %ld]\n", pc->func_name != nullptr ? pc->func_name : "",
			call_arg_count(pc));
		break;
	case Op_push_lhs:
		print_memory(pc->memory, pf, fp);
		pf(fp, " [do_reference = %s]\n", truth(pc->do_reference));
		break;
	case Op_subscript_lhs:
		pf(fp, "[sub_count = %ld] [do_reference = %s]\n", pc->sub_count, truth(pc->do_reference));
		break;
	case Op_field_spec_lhs:
		pf(fp, "[target_assign = %p] [do_reference = %s]\n", address(pc->target_assign), truth(pc->do_reference));
		break;
	case Op_get_record:
		pf(fp, "[target_newfile = %p]\n", address(pc->target_newfile));
		break;
	case Op_newfile:
		pf(fp, "[target_jmp = %p] [target_endfile = %p]\n", address(pc->target_jmp), address(pc->target_endfile));
		pf(fp, "%*s[target_get_record = %p]\n", dbg.dump.prefix_width, "", address(newfile_target_get_record(pc)));
		break;
	case Op_arrayfor_incr: {
		const Node *v = forin_var(pc);
		// A loop variable that is a parameter is named through its index, as in print_memory;
		// other variables carry their own name.
		pf(fp, "[array_var = %s] [target_jmp = %p]\n",
			v->type == Node_param_list ? param_name(dbg.dump.param_func, v->param_index) : v->vname,
			address(forin_exit(pc)));
		break;
	}
	case Op_var_update:
		pf(fp, "[update_%s()]\n", get_spec_varname(pc->update_func));
		break;
	case Op_var_assign:
		pf(fp, "[set_%s()]", get_spec_varname(pc->assign_func));
		// Zero means no context and is left out; other values are opcodes stored as numbers, so
		// they are cast back to be named.
		if (pc->assign_ctxt != 0)
			pf(fp, " [assign_ctxt = %s]", opcode2str((OpCode) pc->assign_ctxt));
		pf(fp, "\n");
		break;
	case Op_field_assign:
		// Only reset_record is compared; whatever other function is stored prints as
		// invalidate_field0, so a further one would need its own test.
		pf(fp, "[%s]\n", pc->assign_func == reset_record ? "reset_record()" : "invalidate_field0()");
		break;
	case Op_func:
		pf(fp, "[param_cnt = %d] [source_file = %s]\n", (int) pc->func_node->param_cnt,
			rule_source_file(pc) != nullptr ? rule_source_file(pc) : "cmd. line");
		break;
	case Op_exec_count:
		pf(fp, "[exec_count = %ld]\n", pc->exec_count);
		break;
	case Op_lint: {
		static const char *const lint_names[] = {"LINT_illegal", "LINT_assign_in_cond", "LINT_no_effect"};
		// Types 0 to 2 index the table; the range test keeps other values from reading outside it.
		pf(fp, "[lint_type = %s]\n", pc->lint_type >= 0 && pc->lint_type <= 2 ? lint_names[pc->lint_type] : "?");
		break;
	}
	default:
		// An opcode whose row in the opcode list names the own form must have a case above, or
		// printing it ends here.
		cant_happen();
	}
}

// Each row of the opcode list contributes one entry, its last column naming the function: jump
// becomes list_jump. The table is indexed by opcode, so the opcode numbers must follow the order
// of the list.
static const OperandForm operand_forms[] = {
#define OPCODE_OPERANDS(op, text, slots, handler, owns, print, list) list_##list,
	TESK_OPCODES(OPCODE_OPERANDS)
#undef OPCODE_OPERANDS
};

/* The operands after the prefix, in the form of each opcode. */
static void print_operands(Instruction *pc, PrintFunc pf, FILE *fp)
{
	// Opcodes from Op_final on have no entry in the table and must not index it.
	if (pc->opcode >= Op_final)
		list_plain(pc, pf, fp);
	else
		operand_forms[pc->opcode](pc, pf, fp);
}

Instruction *print_instruction(Instruction *pc, PrintFunc pf, FILE *fp, bool in_dump)
{
	if (dbg.dump.prefix_width == 0) {
		char buf[128];
		dbg.dump.prefix_width = std::snprintf(buf, sizeof(buf), "[      :%p] %-20.20s: ",
			address(pc), opcode2str(pc->opcode));
	}
	// The function is remembered in a trace as well, but the heading appears only in a dump.
	if (pc->opcode == Op_func) {
		dbg.dump.param_func = pc->func_node;
		if (in_dump)
			print_function_header(dbg.dump.param_func, pf, fp);
	} else if (pc->opcode == Op_rule && in_dump) {
		pf(fp, "\n\t# %s\n\n", ruletab[pc->in_rule]);
	}
	if (pc->opcode == Op_newfile)
		pf(fp, "\n");
	if (pc->source_line > 0)
		pf(fp, "[%6d:%p] %-20.20s: ", (int) pc->source_line, address(pc), opcode2str(pc->opcode));
	else
		pf(fp, "[      :%p] %-20.20s: ", address(pc), opcode2str(pc->opcode));
	// In a trace, calls and returns change functions without passing Op_func in order, so the
	// running frame decides the names. A dump made while the program runs must skip this, or the
	// functions it lists would take their names from that frame.
	if (dbg.prog_running && !in_dump)
		dbg.dump.param_func = eval_state.frame_ptr->func_node;
	print_operands(pc, pf, fp);
	return pc;
}

// The callback of foreach_func receives a single data pointer, so the print function and its
// stream travel together.
struct DumpTarget {
	PrintFunc pf;
	FILE *fp;
};

static int print_code(Instruction *pc, void *data)
{
	const DumpTarget *t = static_cast<const DumpTarget *>(data);
	// Follows next and not the jump targets, so each instruction of the chain is printed once, in
	// stored order; a null start prints nothing.
	for (; pc != nullptr; pc = pc->next)
		(void) print_instruction(pc, t->pf, t->fp, true);
	return 0;
}

static void dump_program(PrintFunc pf, FILE *fp)
{
	DumpTarget t{pf, fp};
	(void) print_code(code_block, &t);
	Node **funcs = function_list(true);
	(void) foreach_func(funcs, print_code, &t);
	// The list of functions is freed here, but not the functions it points to.
	efree(funcs);
}

int do_dump_instructions(CmdArg *arg, int)
{
	// Without a file name the dump goes to the debugger's stream through gprintf; with one, the
	// file is emptied if it exists and written with fprintf.
	if (arg == nullptr || arg->type != ARG_STRING) {
		dump_program(gprintf, dbg.out_fp);
		return 0;
	}
	FILE *fp = std::fopen(arg->a_string, "w");
	if (fp == nullptr) {
		d_error(_("could not open `%s' for writing (%s)"), arg->a_string, std::strerror(errno));
		return 0;
	}
	dump_program(std::fprintf, fp);
	std::fclose(fp);
	return 0;
}

int do_trace_instruction(CmdArg *arg, int)
{
	// Only the on keyword turns tracing on; a missing argument or another keyword turns it off.
	dbg.options.do_trace = arg != nullptr && arg->type == ARG_KEYWORD && arg->a_int == A_TRACE_ON;
	return 0;
}
