/*
 * dump.cpp: outputs that look at the parsed program as a whole: the dump
 * of the global variables (print_vars, with valinfo writing one scalar,
 * both shared with the debugger), the printing of every user function,
 * the lint check for parameters that hide globals, and the
 * message-template entries of the translatable strings. The printing
 * itself is the program printer's, reached through the parser's hooks.
 */
#include "parser/parse_int.h"
#include "core/instr.h"

#include <cerrno>
#include <cstring>

const char *(*flag_names_hook)(uint32_t flags);
void (*print_string_hook)(int (*print_func)(FILE *, const char *, ...), FILE *fp, const char *in_str,
			  size_t len, int delim, bool breaklines);
void (*print_function_hook)(Instruction *pc);

void valinfo(Node *n, int (*print_func)(FILE *, const char *, ...), FILE *fp)
{
	if (n == Nnull_string) {
		print_func(fp, "uninitialized scalar\n");
	} else if ((n->flags & STRING) != 0 || ((n->flags & STRCUR) != 0 && (n->flags & NUMBER) == 0)) {
		print_string_hook(print_func, fp, n->stptr, n->stlen, '"', false);
		print_func(fp, "\n");
	} else if ((n->flags & (NUMBER | NUMCUR)) != 0) {
		print_func(fp, "%.17g\n", n->numval);
	} else {
		print_func(fp, "?? flags %s\n", flag_names_hook(n->flags));
	}
}

void print_vars(Node **table, int (*print_func)(FILE *, const char *, ...), FILE *fp)
{
	for (Node **p = table; *p != nullptr; p++) {
		Node *r = *p;
		if (r->type == Node_func || r->type == Node_ext_func)
			continue;
		print_func(fp, "%s: ", r->vname);
		if (r->type == Node_var_array)
			print_func(fp, "array, %ld elements\n", static_cast<long>(r->table_size));
		else if (r->type == Node_var_new)
			print_func(fp, "untyped variable\n");
		else if (r->type == Node_var)
			valinfo(r->var_value, print_func, fp);
	}
}

void dump_vars(const char *fname)
{
	FILE *fp = stderr;
	if (fname != nullptr && (fp = std::fopen(fname, "w")) == nullptr) {
		warning(_("could not open `%s' for writing (%s)"), fname, std::strerror(errno));
		warning(_("sending variable list to standard error"));
		fp = stderr;
	}
	Node **vars = variable_list();
	print_vars(vars, std::fprintf, fp);
	efree(vars);
	if (fp != stderr && std::fclose(fp) != 0)
		warning(_("%s: close failed (%s)"), fname, std::strerror(errno));
}

void dump_funcs()
{
	Node **funcs = function_list(true);
	for (Node **p = funcs; *p != nullptr; p++)
		print_function_hook((*p)->code_ptr);
	efree(funcs);
}

/* Warns about each parameter of one function that hides a global; sets *found. */
static int parms_shadow(Instruction *pc, void *found)
{
	Node *func = pc->func_node;
	if (func == nullptr || func->parms == nullptr)
		return 0;
	core_state.source = rule_source_file(pc);
	core_state.sourceline = pc->source_line;
	for (long i = 0; i < func->param_cnt; i++) {
		if (lookup(func->parms[i]->vname) != nullptr) {
			warning(_("function `%s': parameter `%s' shadows global variable"), func->vname,
				func->parms[i]->vname);
			*static_cast<bool *>(found) = true;
		}
	}
	return 0;
}

void shadow_funcs()
{
	if (parse_state.shadow_checked)
		fatal(_("shadow_funcs() called twice!"));
	parse_state.shadow_checked = true;
	bool shadow = false;
	Node **funcs = function_list(true);
	foreach_func(funcs, parms_shadow, &shadow);
	efree(funcs);
	core_state.source = nullptr;
	core_state.sourceline = 0;
	if (shadow && core_state.lintfunc != warning)
		core_state.lintfunc(_("there were shadowed variables."));
}

/* The reference line of a template entry from a program file. */
static void print_reference()
{
	if (core_state.source == nullptr)
		return;
	const char *name = core_state.source;
	while (std::strncmp(name, "./", 2) == 0)
		name += 2;
	std::printf("#: %s:%d\n", name, core_state.sourceline);
}

static void print_msg(const char *keyword, const char *str, size_t len)
{
	std::printf("%s ", keyword);
	print_string_hook(std::fprintf, stdout, str, len, '"', true);
	std::printf("\n");
}

void dumpintlstr(const char *str, size_t len)
{
	print_reference();
	print_msg("msgid", str, len);
	std::printf("msgstr \"\"\n\n");
	std::fflush(stdout);
}

void dumpintlstr2(const char *str1, size_t len1, const char *str2, size_t len2)
{
	print_reference();
	print_msg("msgid", str1, len1);
	print_msg("msgid_plural", str2, len2);
	std::printf("msgstr[0] \"\"\nmsgstr[1] \"\"\n\n");
	std::fflush(stdout);
}
