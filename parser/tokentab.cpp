/*
 * tokentab.cpp: the table of reserved words (pattern and statement
 * keywords and built-in functions), sorted by byte value for the binary
 * search of check_special, and the reverse lookup getfname. The lexer
 * decides token classes from it; the built-in call builder takes the
 * accepted argument counts and the implementing functions from it.
 *
 * The table connects the layers by nature: its rows name the built-ins
 * of the run time (builtin/, io/, extension/, array/). So this file
 * includes their headers, and the build links it into the programs above
 * every layer, beside start-up.
 */
#include "parser/parse_int.h"
#include "parser/awkgram.h"
#include "array/array.h"
#include "builtin/builtin.h"
#include "extension/ext.h"
#include "io/io.h"

#include <cstring>

/* Argument-count bits of the low flag byte: A(n) accepts n arguments. */
#define A(n) (1u << (n))

const TokenRow tokentab[] = {
	{"BEGIN", Op_rule, T_BEGIN, 0, nullptr},
	{"BEGINFILE", Op_rule, T_BEGINFILE, TOK_EXTENSION, nullptr},
	{"END", Op_rule, T_END, 0, nullptr},
	{"ENDFILE", Op_rule, T_ENDFILE, TOK_EXTENSION, nullptr},
	{"and", Op_builtin, T_BUILTIN, TOK_EXTENSION, do_and},	/* any count */
	{"asort", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2) | A(3), do_asort},
	{"asorti", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2) | A(3), do_asorti},
	{"atan2", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(2), do_atan2},
	{"bindtextdomain", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2), do_bindtextdomain},
	{"break", Op_K_break, T_BREAK, 0, nullptr},
	{"case", Op_K_case, T_CASE, TOK_EXTENSION, nullptr},
	{"close", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1) | A(2), do_close},
	{"compl", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1), do_compl},
	{"continue", Op_K_continue, T_CONTINUE, 0, nullptr},
	{"cos", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1), do_cos},
	{"dcgettext", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2) | A(3), do_dcgettext},
	{"dcngettext", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2) | A(3) | A(4) | A(5), do_dcngettext},
	{"default", Op_K_default, T_DEFAULT, TOK_EXTENSION, nullptr},
	{"delete", Op_K_delete, T_DELETE, TOK_NOT_OLD, nullptr},
	{"do", Op_K_do, T_DO, TOK_NOT_OLD | TOK_BREAK | TOK_CONTINUE, nullptr},
	{"else", Op_K_else, T_ELSE, 0, nullptr},
	{"eval", Op_symbol, T_EVAL, 0, nullptr},	/* reserved only as @eval outside the main context */
	{"exit", Op_K_exit, T_EXIT, 0, nullptr},
	{"exp", Op_builtin, T_BUILTIN, A(1), do_exp},
	{"extension", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1) | A(2) | A(3), do_ext},
	{"fflush", Op_builtin, T_BUILTIN, A(0) | A(1), do_fflush},
	{"for", Op_K_for, T_FOR, TOK_BREAK | TOK_CONTINUE, nullptr},
	{"func", Op_func, T_FUNCTION, TOK_NOT_POSIX | TOK_NOT_OLD, nullptr},
	{"function", Op_func, T_FUNCTION, TOK_NOT_OLD, nullptr},
	{"gensub", Op_sub_builtin, T_BUILTIN, TOK_EXTENSION | A(3) | A(4), nullptr},
	{"getline", Op_K_getline_redir, T_GETLINE, TOK_NOT_OLD, nullptr},
	{"gsub", Op_sub_builtin, T_BUILTIN, TOK_NOT_OLD | A(2) | A(3), nullptr},
	{"if", Op_K_if, T_IF, 0, nullptr},
	{"in", Op_symbol, T_IN, 0, nullptr},
	{"include", Op_symbol, T_INCLUDE, TOK_EXTENSION, nullptr},	/* only after "@" */
	{"index", Op_builtin, T_BUILTIN, A(2), do_index},
	{"int", Op_builtin, T_BUILTIN, A(1), do_int},
	{"isarray", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1), do_isarray},
	{"length", Op_builtin, T_LENGTH, A(0) | A(1), do_length},
	{"load", Op_symbol, T_LOAD, TOK_EXTENSION, nullptr},	/* only after "@" */
	{"log", Op_builtin, T_BUILTIN, A(1), do_log},
	{"lshift", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(2), do_lshift},
	{"match", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(2) | A(3), do_match},
	{"mktime", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1), do_mktime},
	{"next", Op_K_next, T_NEXT, 0, nullptr},
	{"nextfile", Op_K_nextfile, T_NEXTFILE, 0, nullptr},
	{"or", Op_builtin, T_BUILTIN, TOK_EXTENSION, do_or},	/* any count */
	{"patsplit", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(2) | A(3) | A(4), do_patsplit},
	{"print", Op_K_print, T_PRINT, 0, nullptr},
	{"printf", Op_K_printf, T_PRINTF, 0, nullptr},
	{"rand", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(0), do_rand},
	{"return", Op_K_return, T_RETURN, TOK_NOT_OLD, nullptr},
	{"rshift", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(2), do_rshift},
	{"sin", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1), do_sin},
	{"split", Op_builtin, T_BUILTIN, A(2) | A(3) | A(4), do_split},
	{"sprintf", Op_builtin, T_BUILTIN, 0, do_sprintf},	/* any count */
	{"sqrt", Op_builtin, T_BUILTIN, A(1), do_sqrt},
	{"srand", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(0) | A(1), do_srand},
	{"strftime", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(0) | A(1) | A(2) | A(3), do_strftime},
	{"strtonum", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(1), do_strtonum},
	{"sub", Op_sub_builtin, T_BUILTIN, TOK_NOT_OLD | A(2) | A(3), nullptr},
	{"substr", Op_builtin, T_BUILTIN, A(2) | A(3), do_substr},
	{"switch", Op_K_switch, T_SWITCH, TOK_EXTENSION | TOK_BREAK, nullptr},
	{"system", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1), do_system},
	{"systime", Op_builtin, T_BUILTIN, TOK_EXTENSION | A(0), do_systime},
	{"tolower", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1), do_tolower},
	{"toupper", Op_builtin, T_BUILTIN, TOK_NOT_OLD | A(1), do_toupper},
	{"while", Op_K_while, T_WHILE, TOK_BREAK | TOK_CONTINUE, nullptr},
	{"xor", Op_builtin, T_BUILTIN, TOK_EXTENSION, do_xor},	/* any count */
};

const int tokentab_size = sizeof(tokentab) / sizeof(tokentab[0]);

/* Binary search; first bytes first, whole words only when they agree. */
int check_special(const char *name)
{
	int low = 0;
	int high = tokentab_size - 1;
	while (low <= high) {
		int mid = (low + high) / 2;
		int c = (unsigned char) *name - (unsigned char) tokentab[mid].name[0];
		if (c == 0)
			c = strcmp(name, tokentab[mid].name);
		if (c < 0) {
			high = mid - 1;
		} else if (c > 0) {
			low = mid + 1;
		} else {
			uint32_t f = tokentab[mid].flags;
			if ((do_traditional() && (f & TOK_EXTENSION) != 0)
			    || (do_posix() && (f & TOK_NOT_POSIX) != 0))
				return -1;
			return mid;
		}
	}
	return -1;
}

const char *getfname(BuiltinFunc fptr)
{
	if (fptr == nullptr)
		return nullptr;
	for (int i = 0; i < tokentab_size; i++)
		if (tokentab[i].ptr == fptr)
			return tokentab[i].name;
	return nullptr;
}
