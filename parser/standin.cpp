/*
 * standin.cpp: minimal forms of the variable dump, function dump, shadow
 * lint and message-template output until they are built in full: scalars
 * print plainly, functions are not printed, parameters are not checked,
 * template entries carry the raw text.
 */
#include "parser/parse_int.h"

#include <cerrno>
#include <cstring>

void valinfo(Node *n, int (*print_func)(FILE *, const char *, ...), FILE *fp)
{
	if (n == Nnull_string)
		print_func(fp, "uninitialized scalar\n");
	else if ((n->flags & STRING) != 0 || ((n->flags & STRCUR) != 0 && (n->flags & NUMBER) == 0))
		print_func(fp, "\"%.*s\"\n", (int) n->stlen, n->stptr);
	else if ((n->flags & (NUMBER | NUMCUR)) != 0)
		print_func(fp, "%.17g\n", n->numval);
	else
		print_func(fp, "?? flags %#x\n", n->flags);
}

void dump_vars(const char *fname)
{
	FILE *fp = stderr;
	if (fname != nullptr && (fp = fopen(fname, "w")) == nullptr) {
		warning(_("could not open `%s' for writing (%s)"), fname, strerror(errno));
		warning(_("sending variable list to standard error"));
		fp = stderr;
	}
	Node **vars = variable_list();
	print_vars(vars, fprintf, fp);
	efree(vars);
	if (fp != stderr && fclose(fp) != 0)
		warning(_("%s: close failed (%s)"), fname, strerror(errno));
}

void dump_funcs()
{
}

void shadow_funcs()
{
}

void dumpintlstr(const char *str, size_t len)
{
	if (source != nullptr)
		printf("#: %s:%d\n", source, sourceline);
	printf("msgid \"%.*s\"\nmsgstr \"\"\n\n", (int) len, str);
	fflush(stdout);
}

void dumpintlstr2(const char *str1, size_t len1, const char *str2, size_t len2)
{
	if (source != nullptr)
		printf("#: %s:%d\n", source, sourceline);
	printf("msgid \"%.*s\"\nmsgid_plural \"%.*s\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n",
	       (int) len1, str1, (int) len2, str2);
	fflush(stdout);
}
