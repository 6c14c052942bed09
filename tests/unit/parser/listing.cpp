/*
 * listing.cpp: a compact text listing of compiled code, one instruction a
 * line: its number, its opcode name and the operands that matter for the
 * opcode (names, constants, counts, jump targets as numbers). The main
 * program comes first, then every user function. The parser tests
 * compare compiled programs through it.
 */
#include "tests/unit/parser/helpers.h"
#include "core/instr.h"
#include "interp/interp.h"

#include <cctype>
#include <unordered_map>

namespace {

// Each kind stands for the Instruction fields that operands() prints, so opcodes that keep their
// operands in the same fields share one. The switch there has no default: a kind added here
// without a case prints nothing.
enum OperandKind {
	K_NONE, K_VAR, K_LVALUE, K_CONST, K_STORE_VAR, K_REGEX, K_JUMP, K_COUNT, K_SUBS, K_CONCAT,
	K_PRINT, K_GETLINE_REDIR, K_GETLINE, K_BUILTIN, K_SUB_BUILTIN, K_CALL, K_RULE, K_FUNC,
	K_UPDATE, K_ASSIGN, K_CTXT, K_LINT, K_ARRAYFOR_INCR, K_CASE, K_CONST_OP, K_FIELD_LHS
};

struct ListingRow {
	OpCode op;
	OperandKind kind;
};

// An opcode without a row gets K_NONE and is listed by name alone, so a change in its operands
// does not show in a listing.
const ListingRow rows[] = {
	{Op_push, K_VAR}, {Op_push_arg, K_VAR}, {Op_push_param, K_VAR}, {Op_push_array, K_VAR},
	{Op_assign_concat, K_VAR}, {Op_push_lhs, K_LVALUE}, {Op_push_i, K_CONST},
	{Op_store_var, K_STORE_VAR}, {Op_match_rec, K_REGEX}, {Op_push_re, K_REGEX},
	{Op_match, K_REGEX}, {Op_nomatch, K_REGEX},
	{Op_times_i, K_CONST_OP}, {Op_quotient_i, K_CONST_OP}, {Op_mod_i, K_CONST_OP},
	{Op_plus_i, K_CONST_OP}, {Op_minus_i, K_CONST_OP}, {Op_exp_i, K_CONST_OP},
	{Op_jmp, K_JUMP}, {Op_jmp_true, K_JUMP}, {Op_jmp_false, K_JUMP}, {Op_and, K_JUMP},
	{Op_or, K_JUMP}, {Op_K_break, K_JUMP}, {Op_K_continue, K_JUMP}, {Op_K_next, K_JUMP},
	{Op_arrayfor_init, K_JUMP}, {Op_cond_pair, K_JUMP}, {Op_line_range, K_JUMP},
	{Op_K_default, K_JUMP}, {Op_K_case, K_CASE}, {Op_arrayfor_incr, K_ARRAYFOR_INCR},
	{Op_in_array, K_COUNT}, {Op_K_delete, K_COUNT}, {Op_K_delete_loop, K_COUNT},
	{Op_subscript, K_SUBS}, {Op_sub_array, K_SUBS}, {Op_subscript_lhs, K_SUBS},
	{Op_concat, K_CONCAT}, {Op_K_print, K_PRINT}, {Op_K_print_rec, K_PRINT}, {Op_K_printf, K_PRINT},
	{Op_K_getline_redir, K_GETLINE_REDIR}, {Op_K_getline, K_GETLINE}, {Op_builtin, K_BUILTIN},
	{Op_sub_builtin, K_SUB_BUILTIN}, {Op_func_call, K_CALL}, {Op_indirect_func_call, K_CALL},
	{Op_rule, K_RULE}, {Op_func, K_FUNC}, {Op_var_update, K_UPDATE}, {Op_var_assign, K_ASSIGN},
	{Op_field_assign, K_CTXT}, {Op_subscript_assign, K_CTXT}, {Op_lint, K_LINT},
	{Op_field_spec_lhs, K_FIELD_LHS},
};

OperandKind kind_of(OpCode op)
{
	for (const auto &row : rows)
		if (row.op == op)
			return row.kind;
	return K_NONE;
}

void print_value(FILE *fp, Node *n)
{
	if (n == nullptr) {
		fputs(" null", fp);
		return;
	}
	if ((n->flags & STRING) == 0) {
		fprintf(fp, " %.6g", n->numval);
		return;
	}
	fputs(" \"", fp);
	// The loop goes by stlen, so a NUL byte inside the string does not end it but comes out as
	// \000.
	for (size_t i = 0; i < n->stlen; i++) {
		// isprint takes an unsigned char value; a plain char can be negative for bytes from 0x80
		// up, which is undefined there.
		unsigned char c = n->stptr[i];
		if (c == '"' || c == '\\')
			fprintf(fp, "\\%c", c);
		else if (c == '\n')
			fputs("\\n", fp);
		else if (c == '\t')
			fputs("\\t", fp);
		else if (!isprint(c))
			fprintf(fp, "\\%03o", c);
		else
			fputc(c, fp);
	}
	fputc('"', fp);
	if ((n->flags & INTLSTR) != 0)
		fputs(" intl", fp);
}

// Used in two passes: number() must see all the code before print() starts, because a jump may
// lead forward to an instruction not yet printed.
struct Listing {
	FILE *fp;
	// One map serves the main program and the functions, so numbers run on from one to the next
	// and are unique in the listing.
	std::unordered_map<const Instruction *, int> index;

	// Prints a jump's destination as its number, or ? for an instruction that number() did not
	// reach. It uses find() because operator[] would add the missing instruction to the map.
	void target(const char *label, const Instruction *t)
	{
		if (t == nullptr) {
			fprintf(fp, " %s null", label);
			return;
		}
		auto it = index.find(t);
		if (it == index.end())
			fprintf(fp, " %s ?", label);
		else
			fprintf(fp, " %s %d", label, it->second);
	}

	// A hook is a function pointer, whose address is no use in a comparison, so get_spec_varname
	// turns it into a name; a null hook and one without a name both print ?.
	void hook(const char *label, VarHook f)
	{
		const char *name = f != nullptr ? get_spec_varname(f) : nullptr;
		fprintf(fp, " %s %s", label, name != nullptr ? name : "?");
	}

	void operands(Instruction *ip)
	{
		switch (kind_of(ip->opcode)) {
		case K_NONE:
			break;
		case K_VAR:
			fprintf(fp, " %s", ip->memory->vname);
			break;
		case K_LVALUE:
			fprintf(fp, " %s%s", ip->memory->vname, ip->do_reference ? " ref" : "");
			break;
		case K_CONST:
			print_value(fp, ip->memory);
			break;
		case K_CONST_OP:
			print_value(fp, ip->memory);
			break;
		case K_STORE_VAR:
			fprintf(fp, " %s", ip->memory->vname);
			if (ip->const_value != nullptr) {
				fputs(" =", fp);
				print_value(fp, ip->const_value);
			}
			break;
		case K_REGEX:
			if (ip->memory->type == Node_regex)
				fprintf(fp, " /%.*s/", (int) ip->memory->regex_expr->stlen, ip->memory->regex_expr->stptr);
			else
				fputs(" dynamic", fp);
			if ((ip->memory->regex_flags & REGEX_FS_DEFAULT) != 0)
				fputs(" fs-default", fp);
			break;
		case K_JUMP:
			target("->", ip->target_jmp);
			break;
		case K_CASE:
			target("->", ip->target_jmp);
			if (case_match_exp(ip))
				fputs(" regex", fp);
			break;
		case K_ARRAYFOR_INCR:
			fprintf(fp, " %s", ip->array_var->vname);
			target("->", ip->target_jmp);
			break;
		case K_COUNT:
			fprintf(fp, " %ld", ip->expr_count);
			break;
		case K_SUBS:
			fprintf(fp, " %ld", ip->sub_count);
			break;
		case K_CONCAT:
			fprintf(fp, " %ld%s%s", ip->expr_count, (ip->concat_flag & CLEADVAR) != 0 ? " leadvar" : "",
				(ip->concat_flag & CSUBSEP) != 0 ? " subsep" : "");
			break;
		case K_PRINT:
			fprintf(fp, " %ld", ip->expr_count);
			if (ip->redir_type != 0)
				fprintf(fp, " redir %ld", ip->redir_type);
			break;
		case K_GETLINE_REDIR:
			fprintf(fp, " redir %ld%s", ip->redir_type, ip->into_var ? " var" : "");
			break;
		case K_GETLINE:
			if (ip->into_var)
				fputs(" var", fp);
			break;
		case K_BUILTIN: {
			const char *name = getfname(ip->builtin);
			fprintf(fp, " %s %ld", name != nullptr ? name : "?", ip->expr_count);
			break;
		}
		case K_SUB_BUILTIN:
			fprintf(fp, " %ld%s%s%s", ip->expr_count, (ip->sub_flags & GSUB) != 0 ? " gsub" : "",
				(ip->sub_flags & GENSUB) != 0 ? " gensub" : "", (ip->sub_flags & LITERAL) != 0 ? " literal" : "");
			break;
		case K_CALL:
			fprintf(fp, " %s %ld", ip->func_name != nullptr ? ip->func_name : "?", call_arg_count(ip));
			break;
		case K_RULE:
			fprintf(fp, " %s", ruletab[ip->in_rule]);
			break;
		case K_FUNC:
			fprintf(fp, " %s", ip->func_node->vname);
			break;
		case K_UPDATE:
			hook("hook", ip->update_func);
			break;
		case K_ASSIGN:
			hook("hook", ip->assign_func);
			// The context is an opcode kept as a number, and 0 means that there is none to print.
			if (ip->assign_ctxt != 0)
				fprintf(fp, " in %s", opcode2str((OpCode) ip->assign_ctxt));
			break;
		case K_CTXT:
			if (ip->assign_ctxt != 0)
				fprintf(fp, " in %s", opcode2str((OpCode) ip->assign_ctxt));
			break;
		case K_LINT:
			fprintf(fp, " %s", ip->lint_type == LINT_assign_in_cond ? "assign-in-cond" : "no-effect");
			break;
		case K_FIELD_LHS:
			if (ip->do_reference)
				fputs(" ref", fp);
			break;
		}
	}

	// index.size() is read before the insertion, so the first instruction gets 0 and the next 1.
	// emplace leaves an existing entry alone, so code numbered twice would keep its first numbers.
	void number(Instruction *code)
	{
		for (Instruction *ip = code; ip != nullptr; ip = ip->next)
			index.emplace(ip, (int) index.size());
	}

	// index[ip] relies on number() having run over the same list; for an unknown instruction it
	// would insert one and print 0.
	void print(Instruction *code)
	{
		for (Instruction *ip = code; ip != nullptr; ip = ip->next) {
			fprintf(fp, "%d %s", index[ip], opcode2str(ip->opcode));
			operands(ip);
			fputc('\n', fp);
		}
	}
};

} // namespace

void print_code_listing(FILE *fp, Instruction *code)
{
	Listing l{fp, {}};
	l.number(code);
	// Both loops walk this one array up to its null end, so numbers are given in the order in
	// which they are printed. Entries of other types than Node_func are passed over.
	Node **funcs = function_list(true);
	for (Node **f = funcs; *f != nullptr; f++)
		if ((*f)->type == Node_func)
			l.number((*f)->code_ptr);
	l.print(code);
	for (Node **f = funcs; *f != nullptr; f++)
		if ((*f)->type == Node_func)
			l.print((*f)->code_ptr);
	efree(funcs);
}
