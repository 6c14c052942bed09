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

#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>

LexerState lexer;

static Instruction *get_instruction(OpCode op, int slots = 1)
{
	return bcalloc(op, slots, core_state.sourceline);
}

static void tokexpand()
{
	size_t off = lexer.tok - lexer.tokstart;
	size_t size = lexer.tokstart == nullptr ? 60 : (lexer.tokend - lexer.tokstart) * 2;
	erealloc(lexer.tokstart, char *, size, "tokexpand");
	lexer.tok = lexer.tokstart + off;
	lexer.tokend = lexer.tokstart + size;
}

static inline void tokadd(char c)
{
	if (lexer.tok == lexer.tokend)
		tokexpand();
	*lexer.tok++ = c;
}

static void tokexpand_init()
{
	if (lexer.tokstart == nullptr)
		tokexpand();
	lexer.tok = lexer.tokstart;
}

static void classify_mb_char()
{
	int work = lexer.cur_ring_idx;
	/* In UTF-8 an ASCII byte after a whole character is one by itself: no library call per byte of program text. */
	if (core_state.text_utf8 && (unsigned char) *lexer.lexptr < 0x80 && mbsinit(&lexer.cur_mbstate)) {
		lexer.cur_char_ring[work] = 1;
		lexer.cur_char_ring[work == RING_SIZE - 1 ? 0 : work + 1] = 0;
		return;
	}
	mbstate_t tmp = lexer.cur_mbstate;
	for (size_t idx = 0; lexer.lexptr + idx < lexer.lexend; idx++) {
		tmp = lexer.cur_mbstate;
		size_t len = mbrlen(lexer.lexptr, idx + 1, &tmp);
		if (len == 0 || len == 1 || len == (size_t) -1) {
			lexer.cur_char_ring[work] = 1;
			break;
		}
		if (len == (size_t) -2) {
			lexer.cur_char_ring[work] = (char) (idx + 1);
		} else {
			lexer.cur_char_ring[work] = (char) len;
			break;
		}
		work = work == RING_SIZE - 1 ? 0 : work + 1;
	}
	lexer.cur_mbstate = tmp;
	work = work == RING_SIZE - 1 ? 0 : work + 1;
	lexer.cur_char_ring[work] = 0;
}

int nextc()
{
	for (;;) {
		if (lexer.lexeof)
			return END_FILE;
		if (lexer.lexptr != nullptr && lexer.lexptr < lexer.lexend)
			break;
		if (get_src_buf() == nullptr)
			return END_SRC;
	}
	if (core_state.tesk_mb_cur_max > 1) {
		lexer.cur_ring_idx = lexer.cur_ring_idx == RING_SIZE - 1 ? 0 : lexer.cur_ring_idx + 1;
		if (lexer.cur_char_ring[lexer.cur_ring_idx] == 0)
			classify_mb_char();
	}
	return (unsigned char) *lexer.lexptr++;
}

/* Whether the byte last read starts a character. */
static inline bool nextc_is_1stbyte()
{
	return core_state.tesk_mb_cur_max == 1 || lexer.cur_char_ring[lexer.cur_ring_idx] == 1;
}

void pushback()
{
	if (lexer.lexeof || lexer.lexptr == nullptr || lexer.lexptr <= lexer.lexptr_begin)
		return;
	if (core_state.tesk_mb_cur_max > 1)
		lexer.cur_ring_idx = lexer.cur_ring_idx == 0 ? RING_SIZE - 1 : lexer.cur_ring_idx - 1;
	lexer.lexptr--;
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
			core_state.sourceline++;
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
	if (lexer.lasttok == T_NEWLINE) {
		core_state.sourceline--;
		lexer.eof_warned = false;
		return T_END_OF_INPUT;
	}
	pushback();
	if (do_lint() && !lexer.eof_warned) {
		lintwarn(_("source file does not end in newline"));
		lexer.eof_warned = true;
	}
	core_state.sourceline++;
	return T_NEWLINE;
}

void lexer_restart_source()
{
	lexer.lexptr = lexer.lexend = lexer.lexptr_begin = lexer.lexeme = lexer.thisline = nullptr;
	core_state.sourceline = 0;
	core_state.source = nullptr;
	lexer.lasttok = 0;
	lexer.lexeof = false;
	lexer.eof_warned = false;
}

void reset_lexer()
{
	efree(lexer.tokstart);
	lexer = LexerState{};
}

void lexer_begin_parse()
{
	lexer.lexeof = false;
	lexer.lexptr = lexer.lexend = lexer.lexptr_begin = lexer.lexeme = lexer.thisline = nullptr;
	lexer.lasttok = 0;
	lexer.want_regexp = lexer.want_source = lexer.in_print = false;
	lexer.in_parens = lexer.in_braces = 0;
	lexer.break_allowed = lexer.continue_allowed = 0;
	lexer.did_newline = false;
	memset(lexer.cur_char_ring, 0, sizeof(lexer.cur_char_ring));
	lexer.cur_ring_idx = 0;
	memset(&lexer.cur_mbstate, 0, sizeof(lexer.cur_mbstate));
	tokexpand_init();
}

/* ------------------------------------------------------------ regexp */

static void regexp_modifier_lint()
{
	int c = nextc();
	pushback();
	if (c != 'i' && c != 's')
		return;
	if (core_state.source != nullptr)
		lintwarn(_("%s: %d: tawk regex modifier `/.../%c' doesn't work in tesk"), core_state.source, core_state.sourceline, c);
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
			bool first_in_bracket = lexer.tokstart[0] == '['
				&& (lexer.tok == lexer.tokstart + 1 || (lexer.tok == lexer.tokstart + 2 && lexer.tokstart[1] == '^'));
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
				core_state.sourceline++;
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
	yylval->lextok = estrdup(lexer.tokstart, lexer.tok - lexer.tokstart);
	if (do_lint())
		regexp_modifier_lint();
	return lexer.lasttok = T_REGEXP;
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
			return lexer.lasttok = T_END_OF_INPUT;
		}
		if (c == '\\' && nextc_is_1stbyte()) {
			c = nextc();
			if (c == '\n') {
				core_state.sourceline++;
				continue;
			}
			esc_seen = true;
			if (!lexer.want_source || c != '"')
				tokadd('\\');
			if (c < 0) {
				pushback();
				yyerror(_("unterminated string"));
				return lexer.lasttok = T_END_OF_INPUT;
			}
		}
		tokadd((char) c);
	}
	yylval = get_instruction(Op_token);
	if (lexer.want_source) {
		yylval->lextok = estrdup(lexer.tokstart, lexer.tok - lexer.tokstart);
		return lexer.lasttok = T_SOURCE_NAME;
	}
	yylval->opcode = Op_push_i;
	yylval->memory = make_str_node(lexer.tokstart, lexer.tok - lexer.tokstart, esc_seen ? STR_SCAN : 0);
	if (intlstr) {
		yylval->memory->flags |= INTLSTR;
		if (do_gen_pot())
			dumpintlstr(yylval->memory->stptr, yylval->memory->stlen);
	}
	return lexer.lasttok = T_STRING;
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
		} else if ((c == 'x' || c == 'X') && !do_traditional() && lexer.tok == lexer.tokstart + 1 && lexer.tokstart[0] == '0') {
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
	size_t len = lexer.tok - lexer.tokstart;
	tokadd('\0');
	int base = do_traditional() ? 10 : get_numbase(lexer.tokstart, false);
	if (do_lint() && base == 8)
		lintwarn(_("numeric constant `%.*s' treated as octal"), (int) len, lexer.tokstart);
	if (do_lint() && base == 16)
		lintwarn(_("numeric constant `%.*s' treated as hexadecimal"), (int) len, lexer.tokstart);
	double d = base != 10 ? nondec2awknum(lexer.tokstart, len) : atof(lexer.tokstart);
	yylval = get_instruction(Op_push_i);
	yylval->memory = make_number(d);
	if (d <= INT32_MAX && d >= INT32_MIN && d == (int32_t) d)
		yylval->memory->flags |= NUMINT;
	return lexer.lasttok = T_NUMBER;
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
		if (!wanted || (tokentab[mid].flags & check.flag) == 0 || (lexer.warned.keyword[mid] & check.flag) != 0)
			continue;
		lexer.warned.keyword[mid] |= check.flag;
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
		lexer.break_allowed++;
	if ((row.flags & TOK_CONTINUE) != 0)
		lexer.continue_allowed++;
	switch (cls) {
	case T_INCLUDE:
	case T_LOAD:
		lexer.want_source = true;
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
		yylval = get_instruction(row.value, opcode_slots(row.value));
		break;
	case T_WHILE:
	case T_DO:
	case T_FOR:
	case T_SWITCH:
		if (do_pretty_print())
			yylval = get_instruction(row.value, opcode_slots(row.value));
		break;
	case T_CASE:
		yylval = get_instruction(row.value, opcode_slots(row.value));
		break;
	default:
		yylval = get_instruction(row.value);
		if (cls == T_BUILTIN || cls == T_LENGTH)
			yylval->operand1 = mid;
		break;
	}
	return lexer.lasttok = cls;
}

static bool is_word_char(int c)
{
	return c >= 0 && (c == '_' || isalnum(c));
}

static int scan_word(int c)
{
	if (c != '_' && !isalpha(c)) {
		yyerror(_("invalid char '%c' in expression"), c);
		return lexer.lasttok = T_END_OF_INPUT;
	}
	if (!do_traditional() && c == '_' && lexer.lasttok != '$') {
		int c2 = nextc();
		if (c2 == '"')
			return scan_string(true);
		pushback();
	}
	tokadd((char) c);
	while (is_word_char(c = nextc()))
		tokadd((char) c);
	pushback();
	size_t len = lexer.tok - lexer.tokstart;
	tokadd('\0');

	if (do_lint() && !lexer.warned.goto_word && strcasecmp(lexer.tokstart, "goto") == 0) {
		lexer.warned.goto_word = true;
		lintwarn(_("`goto' considered harmful!\n"));
	}

	int mid = check_special(lexer.tokstart);
	if (mid >= 0) {
		int cls = tokentab[mid].token_class;
		bool after_at = lexer.lasttok == '@';
		if ((cls != T_INCLUDE && cls != T_LOAD && cls != T_EVAL) || after_at) {
			int ret = reserved_word(mid);
			if (ret >= 0)
				return ret;
		}
	}

	c = nextc();
	pushback();
	char *name = estrdup(lexer.tokstart, len);
	if (c == '(') {
		yylval = get_instruction(Op_token, opcode_slots(Op_token));
		yylval->lextok = name;
		return lexer.lasttok = T_CALL_NAME;
	}
	yylval = get_instruction(Op_token);
	yylval->lextok = name;
	return lexer.lasttok = T_NAME;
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
	return lexer.lasttok = token;
}

static int redirect_token(int kind, bool output)
{
	yylval = get_instruction(Op_symbol);
	yylval->redir_type = kind;
	return lexer.lasttok = output ? T_OUT_REDIRECT : T_IN_PIPE;
}

static int star_token()
{
	if (next_is('='))
		return op_token(Op_assign_times, T_OP_ASSIGN);
	if (do_posix() || !next_is('*'))
		return op_token(Op_times, '*');
	if (next_is('=')) {
		if (!lexer.warned.exp_assign) {
			lexer.warned.exp_assign = true;
			if (do_lint())
				lintwarn(_("POSIX does not allow operator `**='"));
			if (do_lint_old())
				warning(_("old awk does not support operator `**='"));
		}
		return op_token(Op_assign_exp, T_OP_ASSIGN);
	}
	if (!lexer.warned.exp_op) {
		lexer.warned.exp_op = true;
		if (do_lint())
			lintwarn(_("POSIX does not allow operator `**'"));
		if (do_lint_old())
			warning(_("old awk does not support operator `**'"));
	}
	return op_token(Op_exp, '^');
}

static int caret_token()
{
	if (next_is('=')) {
		if (do_lint_old() && !lexer.warned.caret_assign) {
			lexer.warned.caret_assign = true;
			warning(_("operator `^=' is not supported in old awk"));
		}
		return op_token(Op_assign_exp, T_OP_ASSIGN);
	}
	if (do_lint_old() && !lexer.warned.caret_op) {
		lexer.warned.caret_op = true;
		warning(_("operator `^' is not supported in old awk"));
	}
	return op_token(Op_exp, '^');
}

static int bar_token()
{
	bool output = lexer.in_print && lexer.in_parens == 0;
	int c = nextc();
	if (c == '|') {
		yylval = get_instruction(Op_or);
		allow_newline();
		return lexer.lasttok = T_OR;
	}
	if (!do_traditional() && c == '&')
		return redirect_token(REDIR_TWO_WAY, output);
	pushback();
	return redirect_token(output ? REDIR_PIPE_OUT : REDIR_PIPE_IN, output);
}

static int close_brace_token()
{
	if (lexer.did_newline) {
		lexer.did_newline = false;
		if (--lexer.in_braces == 0)
			lexer.lastline = core_state.sourceline;
		return lexer.lasttok = '}';
	}
	lexer.did_newline = true;
	lexer.lexptr--;
	return lexer.lasttok = T_NEWLINE;
}

static int bracket_close_token()
{
	int c = nextc();
	pushback();
	if (c == '[') {
		yylval = get_instruction(Op_sub_array);
		lexer.lasttok = ']';
	} else {
		yylval = get_instruction(Op_subscript);
		lexer.lasttok = T_SUBSCRIPT_END;
	}
	return ']';
}

static int comment_token()
{
	int c;
	while ((c = nextc()) != '\n') {
		if (c == END_FILE)
			return lexer.lasttok = newline_eof();
		if (c == END_SRC)
			return 0;
	}
	core_state.sourceline++;
	return lexer.lasttok = T_NEWLINE;
}

/* One token of ordinary text; answers -1 to rescan after a continuation line. */
static int scan_token(int c)
{
	switch (c) {
	case END_SRC:
		return 0;
	case END_FILE:
		return lexer.lasttok = newline_eof();
	case '\n':
		core_state.sourceline++;
		return lexer.lasttok = T_NEWLINE;
	case '#':
		return comment_token();
	case '@':
		return lexer.lasttok = '@';
	case '\\':
		c = nextc();
		if (c == '\r')
			c = nextc();
		if (c == '\n') {
			core_state.sourceline++;
			return -1;
		}
		yyerror(_("backslash not last character on line"));
		return lexer.lasttok = T_END_OF_INPUT;
	case '?':
	case ':':
		yylval = get_instruction(Op_cond_exp);
		if (!do_posix())
			allow_newline();
		return lexer.lasttok = c;
	case '(':
		lexer.in_parens++;
		return lexer.lasttok = c;
	case ')':
		lexer.in_parens--;
		return lexer.lasttok = c;
	case '$':
		return op_token(Op_field_spec, '$');
	case '{':
		if (++lexer.in_braces == 1)
			lexer.firstline = core_state.sourceline;
		return lexer.lasttok = c;
	case '}':
		return close_brace_token();
	case ';':
	case ',':
	case '[':
		return lexer.lasttok = c;
	case ']':
		return bracket_close_token();
	case '*':
		return star_token();
	case '/':
		if (next_is('=')) {
			pushback();
			return lexer.lasttok = T_SLASH_EQUAL;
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
		if (lexer.in_print && lexer.in_parens == 0)
			return redirect_token(REDIR_OUTPUT, true);
		return op_token(Op_greater, '>');
	case '~':
		return op_token(Op_match, T_MATCH_OP);
	case '&':
		if (next_is('&')) {
			yylval = get_instruction(Op_and);
			allow_newline();
			return lexer.lasttok = T_AND;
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
			return lexer.lasttok = '.';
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
	if (lexer.lasttok == T_SUBSCRIPT_END) {
		lexer.lasttok = 0;
		return T_SUBSCRIPT_END;
	}
	if (lexer.lasttok == T_END_OF_INPUT)
		return 0;

	int c = nextc();
	if (c == END_SRC)
		return 0;
	if (c == END_FILE)
		return lexer.lasttok = newline_eof();
	pushback();
	lexer.lexeme = lexer.lexptr;
	lexer.thisline = nullptr;
	lexer.tok = lexer.tokstart;
	if (lexer.want_regexp) {
		lexer.want_regexp = false;
		return scan_regexp();
	}

	for (;;) {
		while ((c = nextc()) == ' ' || c == '\t' || c == '\r')
			continue;
		lexer.lexeme = (c >= 0 && lexer.lexptr != nullptr) ? lexer.lexptr - 1 : lexer.lexptr;
		lexer.thisline = nullptr;
		lexer.tok = lexer.tokstart;
		int token = (c >= 0 && !nextc_is_1stbyte()) ? scan_word(c) : scan_token(c);
		if (token >= 0)
			return token;
	}
}
