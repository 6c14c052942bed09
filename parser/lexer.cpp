/*
 * lexer.cpp: turns the program text, source after source, into the
 * grammar's tokens. Every token that stands for an operation carries a
 * fresh instruction; constants carry their value. The lexer also keeps
 * the print/parenthesis state that decides what ">" and "|" mean, the
 * brace depth, and the token position that the caret of yyerror shows.
 * Its bytes come from the source reader (source.cpp).
 */
#include "parser/parse_int.h"
#include "parser/awkgram.h"
#include "builtin/builtin.h"
#include "io/io.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>

char *lexptr, *lexend, *lexptr_begin, *lexeme, *thisline;
bool lexeof;
char *tokstart;
static char *tok, *tokend;
int lasttok;
bool want_regexp, want_source, in_print;
int in_parens, in_braces, firstline, lastline;
int break_allowed, continue_allowed;
bool eof_warned;

/* The newline token before a "}" was given; the "}" comes next. */
static bool did_newline;

/* Once-only lint record per keyword row. */
static uint32_t tokentab_warned[128];

/* Multibyte ring: 1 marks a byte that starts a character, k the k-th byte of one. */
enum { RING_SIZE = 40 };
static char cur_char_ring[RING_SIZE];
static int cur_ring_idx;
static mbstate_t cur_mbstate;

static Instruction *get_instruction(OpCode op, int slots = 1)
{
	return bcalloc(op, slots, sourceline);
}

static void tokexpand()
{
	size_t off = tok - tokstart;
	size_t size = tokstart == nullptr ? 60 : (tokend - tokstart) * 2;
	erealloc(tokstart, char *, size, "tokexpand");
	tok = tokstart + off;
	tokend = tokstart + size;
}

static inline void tokadd(char c)
{
	if (tok == tokend)
		tokexpand();
	*tok++ = c;
}

static void tokexpand_init()
{
	if (tokstart == nullptr)
		tokexpand();
	tok = tokstart;
}

static void classify_mb_char()
{
	int work = cur_ring_idx;
	mbstate_t tmp = cur_mbstate;
	for (size_t idx = 0; lexptr + idx < lexend; idx++) {
		tmp = cur_mbstate;
		size_t len = mbrlen(lexptr, idx + 1, &tmp);
		if (len == 0 || len == 1 || len == (size_t) -1) {
			cur_char_ring[work] = 1;
			break;
		}
		if (len == (size_t) -2) {
			cur_char_ring[work] = (char) (idx + 1);
		} else {
			cur_char_ring[work] = (char) len;
			break;
		}
		work = work == RING_SIZE - 1 ? 0 : work + 1;
	}
	cur_mbstate = tmp;
	work = work == RING_SIZE - 1 ? 0 : work + 1;
	cur_char_ring[work] = 0;
}

int nextc()
{
	for (;;) {
		if (lexeof)
			return END_FILE;
		if (lexptr != nullptr && lexptr < lexend)
			break;
		if (get_src_buf() == nullptr)
			return END_SRC;
	}
	if (tesk_mb_cur_max > 1) {
		cur_ring_idx = cur_ring_idx == RING_SIZE - 1 ? 0 : cur_ring_idx + 1;
		if (cur_char_ring[cur_ring_idx] == 0)
			classify_mb_char();
	}
	return (unsigned char) *lexptr++;
}

/* Whether the byte last read starts a character. */
static inline bool nextc_is_1stbyte()
{
	return tesk_mb_cur_max == 1 || cur_char_ring[cur_ring_idx] == 1;
}

void pushback()
{
	if (lexeof || lexptr == nullptr || lexptr <= lexptr_begin)
		return;
	if (tesk_mb_cur_max > 1)
		cur_ring_idx = cur_ring_idx == 0 ? RING_SIZE - 1 : cur_ring_idx - 1;
	lexptr--;
}

static void allow_newline()
{
	for (;;) {
		int c = nextc();
		if (c < 0) {
			pushback();
			return;
		}
		if (c == '#') {
			while ((c = nextc()) != '\n' && c >= 0)
				continue;
			if (c < 0) {
				pushback();
				return;
			}
		}
		if (c == '\n') {
			sourceline++;
			continue;
		}
		if (!isspace(c)) {
			pushback();
			return;
		}
	}
}

static int newline_eof()
{
	if (lasttok == T_NEWLINE) {
		sourceline--;
		eof_warned = false;
		return T_END_OF_INPUT;
	}
	pushback();
	if (do_lint() && !eof_warned) {
		lintwarn(_("source file does not end in newline"));
		eof_warned = true;
	}
	sourceline++;
	return T_NEWLINE;
}

void lexer_restart_source()
{
	lexptr = lexend = lexptr_begin = lexeme = thisline = nullptr;
	sourceline = 0;
	source = nullptr;
	lasttok = 0;
	lexeof = false;
	eof_warned = false;
}

void lexer_reset()
{
	lexeof = false;
	lexptr = lexend = lexptr_begin = lexeme = thisline = nullptr;
	lasttok = 0;
	want_regexp = want_source = in_print = false;
	in_parens = in_braces = 0;
	break_allowed = continue_allowed = 0;
	did_newline = false;
	memset(cur_char_ring, 0, sizeof(cur_char_ring));
	cur_ring_idx = 0;
	memset(&cur_mbstate, 0, sizeof(cur_mbstate));
	tokexpand_init();
}

/* ------------------------------------------------------------ regexp */

static void regexp_modifier_lint()
{
	int c = nextc();
	pushback();
	if (c != 'i' && c != 's')
		return;
	if (source != nullptr)
		lintwarn(_("%s: %d: tawk regex modifier `/.../%c' doesn't work in tesk"), source, sourceline, c);
	else
		lintwarn(_("tawk regex modifier `/.../%c' doesn't work in tesk"), c);
}

static int scan_regexp()
{
	int depth = 0;
	for (;;) {
		int c = nextc();
		if (c >= 0 && !nextc_is_1stbyte()) {
			tokadd((char) c);
			continue;
		}
		if (c == '[') {
			int c2 = nextc();
			pushback();
			if (c2 == ':' || depth == 0)
				depth++;
		} else if (c == ']') {
			bool first_in_bracket = tokstart[0] == '['
				&& (tok == tokstart + 1 || (tok == tokstart + 2 && tokstart[1] == '^'));
			if (!first_in_bracket)
				depth--;
		} else if (c == '\\') {
			c = nextc();
			if (c < 0) {
				pushback();
				yyerror(_("unterminated regexp ends with `\\' at end of file"));
				break;
			}
			if (c == '\n') {
				sourceline++;
				continue;
			}
			tokadd('\\');
		} else if (c == '/') {
			if (depth < 1)
				break;
		} else if (c == '\n') {
			pushback();
			yyerror(_("unterminated regexp"));
			break;
		} else if (c < 0) {
			pushback();
			yyerror(_("unterminated regexp at end of file"));
			break;
		}
		tokadd((char) c);
	}
	yylval = get_instruction(Op_token);
	yylval->lextok = estrdup(tokstart, tok - tokstart);
	if (do_lint())
		regexp_modifier_lint();
	return lasttok = T_REGEXP;
}

/* ------------------------------------------------------------ string */

static int scan_string(bool intlstr)
{
	bool esc_seen = false;
	int c;
	while ((c = nextc()) != '"') {
		if (c == '\n' || c < 0) {
			pushback();
			yyerror(_("unterminated string"));
			return lasttok = T_END_OF_INPUT;
		}
		if (c == '\\' && nextc_is_1stbyte()) {
			c = nextc();
			if (c == '\n') {
				sourceline++;
				continue;
			}
			esc_seen = true;
			if (!want_source || c != '"')
				tokadd('\\');
			if (c < 0) {
				pushback();
				yyerror(_("unterminated string"));
				return lasttok = T_END_OF_INPUT;
			}
		}
		tokadd((char) c);
	}
	yylval = get_instruction(Op_token);
	if (want_source) {
		yylval->lextok = estrdup(tokstart, tok - tokstart);
		return lasttok = T_SOURCE_NAME;
	}
	yylval->opcode = Op_push_i;
	yylval->memory = make_str_node(tokstart, tok - tokstart, esc_seen ? STR_SCAN : 0);
	if (intlstr) {
		yylval->memory->flags |= INTLSTR;
		if (do_gen_pot())
			dumpintlstr(yylval->memory->stptr, yylval->memory->stlen);
	}
	return lasttok = T_STRING;
}

/* ------------------------------------------------------------ number */

/* After an "e": whether the exponent continues the number. */
static bool scan_exponent(int e)
{
	int c = nextc();
	if (c == '-' || c == '+') {
		int c2 = nextc();
		if (c2 >= 0 && isdigit(c2)) {
			tokadd((char) e);
			tokadd((char) c);
			tokadd((char) c2);
			return true;
		}
		pushback();
		pushback();
		pushback();
		return false;
	}
	if (c >= 0 && isdigit(c)) {
		pushback();
		tokadd((char) e);
		return true;
	}
	pushback();
	pushback();
	return false;
}

static int scan_number(int first)
{
	bool seen_point = first == '.';
	bool seen_e = false;
	bool inhex = false;
	tokadd((char) first);
	for (;;) {
		int c = nextc();
		if (c >= 0 && isdigit(c)) {
			tokadd((char) c);
		} else if (c == '.' && !seen_point && !seen_e) {
			seen_point = true;
			tokadd('.');
		} else if ((c == 'e' || c == 'E') && inhex) {
			tokadd((char) c);
		} else if ((c == 'e' || c == 'E') && !seen_e) {
			seen_e = true;
			if (!scan_exponent(c))
				break;
		} else if ((c == 'x' || c == 'X') && !do_traditional() && tok == tokstart + 1 && tokstart[0] == '0') {
			int c2 = nextc();
			pushback();
			if (c2 < 0 || !isxdigit(c2)) {
				pushback();
				break;
			}
			inhex = true;
			tokadd((char) c);
		} else if (inhex && !do_traditional() && c >= 0 && strchr("abcdfABCDF", c) != nullptr) {
			tokadd((char) c);
		} else {
			pushback();
			break;
		}
	}
	size_t len = tok - tokstart;
	tokadd('\0');
	int base = do_traditional() ? 10 : get_numbase(tokstart, false);
	if (do_lint() && base == 8)
		lintwarn(_("numeric constant `%.*s' treated as octal"), (int) len, tokstart);
	if (do_lint() && base == 16)
		lintwarn(_("numeric constant `%.*s' treated as hexadecimal"), (int) len, tokstart);
	double d = base != 10 ? nondec2awknum(tokstart, len) : atof(tokstart);
	yylval = get_instruction(Op_push_i);
	yylval->memory = make_number(d);
	if (d <= INT32_MAX && d >= INT32_MIN && d == (int32_t) d)
		yylval->memory->flags |= NUMINT;
	return lasttok = T_NUMBER;
}

/* ------------------------------------------------------------ words */

static void keyword_lint(int mid)
{
	static const struct {
		uint32_t flag;
		bool lint_old;
		const char *text;
	} checks[] = {
		{TOK_EXTENSION, false, N_("`%s' is a tesk extension")},
		{TOK_NOT_POSIX, false, N_("POSIX does not allow `%s'")},
		{TOK_NOT_OLD, true, N_("`%s' is not supported in old awk")},
	};
	for (const auto &check : checks) {
		bool wanted = check.lint_old ? do_lint_old() : do_lint();
		if (!wanted || (tokentab[mid].flags & check.flag) == 0 || (tokentab_warned[mid] & check.flag) != 0)
			continue;
		tokentab_warned[mid] |= check.flag;
		if (check.lint_old)
			warning(_(check.text), tokentab[mid].name);
		else
			lintwarn(_(check.text), tokentab[mid].name);
	}
}

static int reserved_word(int mid)
{
	const TokenRow &row = tokentab[mid];
	int cls = row.token_class;
	keyword_lint(mid);
	if ((row.flags & TOK_BREAK) != 0)
		break_allowed++;
	if ((row.flags & TOK_CONTINUE) != 0)
		continue_allowed++;
	switch (cls) {
	case T_INCLUDE:
	case T_LOAD:
		want_source = true;
		break;
	case T_EVAL:
		if (in_main_context())
			return -1;
		yylval = get_instruction(Op_token);
		yylval->lextok = estrdup("@eval", 5);
		break;
	case T_BEGIN:
	case T_END:
	case T_BEGINFILE:
	case T_ENDFILE:
	case T_FUNCTION:
		yylval = get_instruction(row.value, 3);
		break;
	case T_WHILE:
	case T_DO:
	case T_FOR:
	case T_SWITCH:
		if (do_pretty_print())
			yylval = get_instruction(row.value, 2);
		break;
	case T_CASE:
		yylval = get_instruction(row.value, 2);
		break;
	default:
		yylval = get_instruction(row.value);
		if (cls == T_BUILTIN || cls == T_LENGTH)
			yylval->operand1 = mid;
		break;
	}
	return lasttok = cls;
}

static bool is_word_char(int c)
{
	return c >= 0 && (c == '_' || isalnum(c));
}

static int scan_word(int c)
{
	if (c != '_' && !isalpha(c)) {
		yyerror(_("invalid char '%c' in expression"), c);
		return lasttok = T_END_OF_INPUT;
	}
	if (!do_traditional() && c == '_' && lasttok != '$') {
		int c2 = nextc();
		if (c2 == '"')
			return scan_string(true);
		pushback();
	}
	tokadd((char) c);
	while (is_word_char(c = nextc()))
		tokadd((char) c);
	pushback();
	size_t len = tok - tokstart;
	tokadd('\0');

	static bool goto_warned = false;
	if (do_lint() && !goto_warned && strcasecmp(tokstart, "goto") == 0) {
		goto_warned = true;
		lintwarn(_("`goto' considered harmful!\n"));
	}

	int mid = check_special(tokstart);
	if (mid >= 0) {
		int cls = tokentab[mid].token_class;
		bool after_at = lasttok == '@';
		if ((cls != T_INCLUDE && cls != T_LOAD && cls != T_EVAL) || after_at) {
			int ret = reserved_word(mid);
			if (ret >= 0)
				return ret;
		}
	}

	c = nextc();
	pushback();
	char *name = estrdup(tokstart, len);
	if (c == '(') {
		yylval = get_instruction(Op_token, 2);
		yylval->lextok = name;
		return lasttok = T_CALL_NAME;
	}
	yylval = get_instruction(Op_token);
	yylval->lextok = name;
	return lasttok = T_NAME;
}

/* ------------------------------------------------------------ operators */

/* Answers the token for op when the next byte is second, else pushes it back. */
static bool next_is(int second)
{
	int c = nextc();
	if (c == second)
		return true;
	pushback();
	return false;
}

static int op_token(OpCode op, int token)
{
	yylval = get_instruction(op);
	return lasttok = token;
}

static int redirect_token(int kind, bool output)
{
	yylval = get_instruction(Op_symbol);
	yylval->redir_type = kind;
	return lasttok = output ? T_OUT_REDIRECT : T_IN_PIPE;
}

static int star_token()
{
	if (next_is('='))
		return op_token(Op_assign_times, T_OP_ASSIGN);
	if (do_posix() || !next_is('*'))
		return op_token(Op_times, '*');
	static bool did_warn_op = false, did_warn_assgn = false;
	if (next_is('=')) {
		if (!did_warn_assgn) {
			did_warn_assgn = true;
			if (do_lint())
				lintwarn(_("POSIX does not allow operator `**='"));
			if (do_lint_old())
				warning(_("old awk does not support operator `**='"));
		}
		return op_token(Op_assign_exp, T_OP_ASSIGN);
	}
	if (!did_warn_op) {
		did_warn_op = true;
		if (do_lint())
			lintwarn(_("POSIX does not allow operator `**'"));
		if (do_lint_old())
			warning(_("old awk does not support operator `**'"));
	}
	return op_token(Op_exp, '^');
}

static int caret_token()
{
	static bool did_warn_op = false, did_warn_assgn = false;
	if (next_is('=')) {
		if (do_lint_old() && !did_warn_assgn) {
			did_warn_assgn = true;
			warning(_("operator `^=' is not supported in old awk"));
		}
		return op_token(Op_assign_exp, T_OP_ASSIGN);
	}
	if (do_lint_old() && !did_warn_op) {
		did_warn_op = true;
		warning(_("operator `^' is not supported in old awk"));
	}
	return op_token(Op_exp, '^');
}

static int bar_token()
{
	bool output = in_print && in_parens == 0;
	int c = nextc();
	if (c == '|') {
		yylval = get_instruction(Op_or);
		allow_newline();
		return lasttok = T_OR;
	}
	if (!do_traditional() && c == '&')
		return redirect_token(REDIR_TWO_WAY, output);
	pushback();
	return redirect_token(output ? REDIR_PIPE_OUT : REDIR_PIPE_IN, output);
}

static int close_brace_token()
{
	if (did_newline) {
		did_newline = false;
		if (--in_braces == 0)
			lastline = sourceline;
		return lasttok = '}';
	}
	did_newline = true;
	lexptr--;
	return lasttok = T_NEWLINE;
}

static int bracket_close_token()
{
	int c = nextc();
	pushback();
	if (c == '[') {
		yylval = get_instruction(Op_sub_array);
		lasttok = ']';
	} else {
		yylval = get_instruction(Op_subscript);
		lasttok = T_SUBSCRIPT_END;
	}
	return ']';
}

static int comment_token()
{
	int c;
	while ((c = nextc()) != '\n') {
		if (c == END_FILE)
			return lasttok = newline_eof();
		if (c == END_SRC)
			return 0;
	}
	sourceline++;
	return lasttok = T_NEWLINE;
}

/* One token of ordinary text; answers -1 to rescan after a continuation line. */
static int scan_token(int c)
{
	switch (c) {
	case END_SRC:
		return 0;
	case END_FILE:
		return lasttok = newline_eof();
	case '\n':
		sourceline++;
		return lasttok = T_NEWLINE;
	case '#':
		return comment_token();
	case '@':
		return lasttok = '@';
	case '\\':
		c = nextc();
		if (c == '\r')
			c = nextc();
		if (c == '\n') {
			sourceline++;
			return -1;
		}
		yyerror(_("backslash not last character on line"));
		return lasttok = T_END_OF_INPUT;
	case '?':
	case ':':
		yylval = get_instruction(Op_cond_exp);
		if (!do_posix())
			allow_newline();
		return lasttok = c;
	case '(':
		in_parens++;
		return lasttok = c;
	case ')':
		in_parens--;
		return lasttok = c;
	case '$':
		return op_token(Op_field_spec, '$');
	case '{':
		if (++in_braces == 1)
			firstline = sourceline;
		return lasttok = c;
	case '}':
		return close_brace_token();
	case ';':
	case ',':
	case '[':
		return lasttok = c;
	case ']':
		return bracket_close_token();
	case '*':
		return star_token();
	case '/':
		if (next_is('=')) {
			pushback();
			return lasttok = T_SLASH_EQUAL;
		}
		return op_token(Op_quotient, '/');
	case '%':
		return next_is('=') ? op_token(Op_assign_mod, T_OP_ASSIGN) : op_token(Op_mod, '%');
	case '^':
		return caret_token();
	case '+':
		if (next_is('='))
			return op_token(Op_assign_plus, T_OP_ASSIGN);
		return next_is('+') ? op_token(Op_symbol, T_INCREMENT) : op_token(Op_plus, '+');
	case '-':
		if (next_is('='))
			return op_token(Op_assign_minus, T_OP_ASSIGN);
		return next_is('-') ? op_token(Op_symbol, T_DECREMENT) : op_token(Op_minus, '-');
	case '!':
		if (next_is('='))
			return op_token(Op_notequal, T_RELOP);
		return next_is('~') ? op_token(Op_nomatch, T_MATCH_OP) : op_token(Op_symbol, '!');
	case '<':
		return next_is('=') ? op_token(Op_leq, T_RELOP) : op_token(Op_less, '<');
	case '=':
		return next_is('=') ? op_token(Op_equal, T_RELOP) : op_token(Op_assign, T_ASSIGN);
	case '>':
		if (next_is('='))
			return op_token(Op_geq, T_RELOP);
		if (next_is('>'))
			return redirect_token(REDIR_APPEND, true);
		if (in_print && in_parens == 0)
			return redirect_token(REDIR_OUTPUT, true);
		return op_token(Op_greater, '>');
	case '~':
		return op_token(Op_match, T_MATCH_OP);
	case '&':
		if (next_is('&')) {
			yylval = get_instruction(Op_and);
			allow_newline();
			return lasttok = T_AND;
		}
		return op_token(Op_symbol, '&');
	case '|':
		return bar_token();
	case '"':
		return scan_string(false);
	case '.': {
		int c2 = nextc();
		pushback();
		if (c2 < 0 || !isdigit(c2))
			return lasttok = '.';
		return scan_number(c);
	}
	default:
		if (isdigit(c))
			return scan_number(c);
		return scan_word(c);
	}
}

int yylex()
{
	yylval = nullptr;
	if (lasttok == T_SUBSCRIPT_END) {
		lasttok = 0;
		return T_SUBSCRIPT_END;
	}
	if (lasttok == T_END_OF_INPUT)
		return 0;

	int c = nextc();
	if (c == END_SRC)
		return 0;
	if (c == END_FILE)
		return lasttok = newline_eof();
	pushback();
	lexeme = lexptr;
	thisline = nullptr;
	tok = tokstart;
	if (want_regexp) {
		want_regexp = false;
		return scan_regexp();
	}

	for (;;) {
		while ((c = nextc()) == ' ' || c == '\t' || c == '\r')
			continue;
		lexeme = (c >= 0 && lexptr != nullptr) ? lexptr - 1 : lexptr;
		thisline = nullptr;
		tok = tokstart;
		int token = (c >= 0 && !nextc_is_1stbyte()) ? scan_word(c) : scan_token(c);
		if (token >= 0)
			return token;
	}
}
