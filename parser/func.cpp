/*
 * func.cpp: names and user functions: the symbol behind a name used in
 * the program (variable), function heads and bodies (install_function,
 * check_params, mk_function), the table of defined and called functions
 * for the end-of-parse lint, argument checks of calls, and the special
 * variables PROCINFO and ENVIRON that are made only when named.
 */
#include "parser/parse_int.h"
#include "core/instr.h"
#include "array/array.h"

#include <cstring>

// Keeps the parser's record of names: functions pass from install_function, which enters the
// symbol and its parameters, to mk_function, which closes the body and takes the parameters out
// again. Definitions and calls are tallied by func_use until check_funcs reports on them and
// empties the table. Other names go through variable, which tries existing symbols, then deferred
// variables, then makes a new symbol.
void (*finish_code_hook)(Instruction *code);

/* --------------------------------------------------- function-use table */

struct FuncUseRecord {
	char *name;
	uint16_t defined, used, extension;
	FuncUseRecord *next;
};

void func_use(const char *name, FuncUse how)
{
	size_t len = strlen(name);
	size_t ind = array_state.hash(name, len, FUNC_USE_TABLE_SIZE, nullptr);
	if (parse_state.ftable == nullptr)
		ezalloc(parse_state.ftable, FuncUseRecord **, FUNC_USE_TABLE_SIZE * sizeof(FuncUseRecord *), "func_use");
	FuncUseRecord *fp;
	for (fp = parse_state.ftable[ind]; fp != nullptr; fp = fp->next)
		if (strcmp(fp->name, name) == 0)
			break;
	// A first mention gets a zeroed record with its own copy of the name, so the caller's string
	// is not kept.
	if (fp == nullptr) {
		ezalloc(fp, FuncUseRecord *, sizeof(FuncUseRecord), "func_use");
		emalloc(fp->name, char *, len + 1, "func_use");
		memcpy(fp->name, name, len + 1);
		fp->next = parse_state.ftable[ind];
		parse_state.ftable[ind] = fp;
		parse_state.ftable_records++;
	}
	if (how == USE_DEFINITION) {
		fp->defined++;
	} else if (how == USE_CALL) {
		fp->used++;
	} else {
		// An extension function counts as defined too, and its extension count exempts it from
		// both warnings in check_funcs.
		fp->defined++;
		fp->extension++;
	}
}

void check_funcs()
{
	bool report = in_main_context() && do_lint();
	// The record count also guards a table that was never allocated: it is then 0 and ftable is
	// not indexed. Records are freed even when nothing is reported.
	for (int i = 0; i < FUNC_USE_TABLE_SIZE && parse_state.ftable_records > 0; i++) {
		FuncUseRecord *next;
		for (FuncUseRecord *fp = parse_state.ftable[i]; fp != nullptr; fp = next) {
			next = fp->next;
			if (report && fp->defined == 0 && fp->extension == 0)
				lintwarn(_("function `%s' called but never defined"), fp->name);
			if (report && fp->used == 0 && fp->extension == 0)
				lintwarn(_("function `%s' defined but never called directly"), fp->name);
			efree(fp->name);
			efree(fp);
			parse_state.ftable_records--;
		}
		parse_state.ftable[i] = nullptr;
	}
}

/* ------------------------------------------------------------ functions */

static char **check_params(const char *fname, int pcount, Instruction *list)
{
	char **pnames;
	emalloc(pnames, char **, pcount * sizeof(char *), "check_params");
	int i = 0;
	for (Instruction *p = list->next, *np; p != nullptr && i < pcount; p = np, i++) {
		// The successor is read before p is freed, and the walk ends at the list's last
		// instruction.
		np = p == list->lasti ? nullptr : p->next;
		char *name = p->lextok;
		// The string now belongs to pnames, so it is detached from the instruction before that is
		// freed.
		p->lextok = nullptr;
		if (strcmp(name, fname) == 0)
			error_ln(p->source_line, _("function `%s': can't use function name as parameter name"), fname);
		else if (is_std_var(name))
			error_ln(p->source_line,
				 _("function `%s': can't use special variable `%s' as a function parameter"), fname, name);
		// Compares with the earlier names only: for f(a, b, a), i = 2 matches j = 0 and reports #3
		// as duplicating #1. Errors do not stop the loop, so pnames is still filled.
		for (int j = 0; j < i; j++)
			if (strcmp(name, pnames[j]) == 0)
				error_ln(p->source_line,
					 _("function `%s': parameter #%d, `%s', duplicates parameter #%d"),
					 fname, i + 1, name, j + 1);
		pnames[i] = name;
		bcfree(p);
	}
	bcfree(list);
	return pnames;
}

int install_function(char *fname, Instruction *fi, Instruction *plist)
{
	// On -1 nothing has been installed or freed here. Deferred names count as taken although they
	// may have no symbol yet.
	if (lookup(fname) != nullptr || is_deferred_variable(fname)) {
		error_ln(fi->source_line, _("function name `%s' previously defined"), fname);
		return -1;
	}
	// param_pos counts from 0, so a last position of 2 means three parameters.
	int pcount = plist != nullptr ? (int) plist->lasti->param_pos + 1 : 0;
	Node *f = install_symbol(fname, Node_func);
	fi->func_node = f;
	f->param_cnt = pcount;
	f->code_ptr = fi;
	f->parms = nullptr;
	if (pcount > 0) {
		char **pnames = check_params(f->vname, pcount, plist);
		f->parms = make_params(pnames, pcount);
		efree(pnames);
		install_params(f);
	} else if (plist != nullptr) {
		bcfree(plist);
	}
	return 0;
}

Instruction *mk_function(Instruction *fi, Instruction *def)
{
	Node *thisfunc = fi->func_node;
	/* the implicit return has no source line, so the printer leaves it out */
	list_append(def, bcalloc(Op_push_i, 1, 0));
	// A body that runs off its end thus returns the null string.
	def->lasti->memory = dupnode(Nnull_string);
	list_append(def, bcalloc(Op_K_return, 1, 0));
	// Must come before the start is taken from def->next, so that the counter is part of the
	// function's code.
	if (do_pretty_print())
		list_prepend(def, mk_exec_count(fi->source_line));
	rule_action_start(fi) = def->next;
	rule_code_end(fi) = def->lasti;
	rule_first_line(fi) = fi->source_line;
	rule_last_line(fi) = lexer.lastline;
	// The body is linked to fi before its list header is freed, and the finishing hook then sees
	// the complete function.
	fi->next = def->next;
	bcfree(def);
	finish_code_hook(fi);
	list_append(symbol_state.rule_list, rule_entry(fi));
	func_use(thisfunc->vname, USE_DEFINITION);
	remove_params(thisfunc);
	return fi;
}

void param_sanity(Instruction *arglist)
{
	if (arglist == nullptr)
		return;
	int i = 1;
	// Each argument is a sublist whose head points to its last instruction, so the step goes from
	// there to the next argument. In f(x, /re/) the second one ends in Op_match_rec and is
	// reported as #2.
	for (Instruction *expr = arglist->next; expr != nullptr; expr = expr->lasti->next, i++) {
		Instruction *ip = expr->lasti;
		if (ip->opcode == Op_match_rec)
			warning_ln(ip->source_line, _("regexp constant for parameter #%d yields boolean value"), i);
	}
}

/* ------------------------------------------------------------- names */

struct DeferredVariable {
	DeferredVariable *next;
	Node *(*load_func)();
	// Allocated with len extra bytes; the one declared here holds the terminating zero.
	char name[1];
};


void register_deferred_variable(const char *name, Node *(*load_func)())
{
	size_t len = strlen(name);
	DeferredVariable *dv;
	emalloc(dv, DeferredVariable *, sizeof(DeferredVariable) + len, "register_deferred_variable");
	memcpy(dv->name, name, len + 1);
	dv->load_func = load_func;
	dv->next = parse_state.deferred_variables;
	parse_state.deferred_variables = dv;
}

bool is_deferred_variable(const char *name)
{
	for (DeferredVariable *dv = parse_state.deferred_variables; dv != nullptr; dv = dv->next)
		if (strcmp(name, dv->name) == 0)
			return true;
	return false;
}

void process_deferred()
{
	// Needed only if the program named the symbol table itself, as noted by variable(). Entries
	// stay listed after use, so load_func can run again for a variable already made.
	if (!parse_state.symtab_used)
		return;
	for (DeferredVariable *dv = parse_state.deferred_variables; dv != nullptr; dv = dv->next)
		dv->load_func();
}

// Takes over name: it is freed when a symbol exists or is deferred, otherwise passed to
// install_symbol. The type matters only for a new symbol. A function's name is reported as an
// error, yet its node is returned so parsing can go on.
Node *variable(int location, char *name, NodeType type)
{
	Node *r = lookup(name);
	if (r != nullptr) {
		if (r->type == Node_func || r->type == Node_ext_func)
			error_ln(location,
				 _("function `%s' called with space between name and `(',\nor used as a variable or an array"),
				 r->vname);
		if (r == symbol_state.symbol_table)
			parse_state.symtab_used = true;
		efree(name);
		return r;
	}
	for (DeferredVariable *dv = parse_state.deferred_variables; dv != nullptr; dv = dv->next) {
		if (strcmp(name, dv->name) == 0) {
			efree(name);
			return dv->load_func();
		}
	}
	return install_symbol(name, type);
}
