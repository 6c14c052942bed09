/*
 * command.cpp: the debugger's command language: the command and keyword
 * tables (expansions of the lists in commands.h, with the grammars of the
 * commands' arguments), argument records, the lexer with its word and
 * value modes, a recursive-descent parser of one command line, the
 * collection of eval statement lines and of breakpoint command lists, the
 * repetition of the last command on an empty terminal line, command
 * lookup by name, abbreviation or unique prefix, and help. What each
 * command does is in the other files of debug/.
 */
#include "debug/debug_int.h"
#include "io/io.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

/* Tokens: a command word, then the argument classes; characters stand for themselves. */
enum { A_COMMAND = 258, A_INTEGER, A_WORD, A_VALUE, A_NAME, A_STATEMENT };

/* How a command's argument words are read. */
enum ArgLexing { LEX_WORDS, LEX_VALUES, LEX_OPTION };

/* Whether an empty line on a terminal runs the command again. */
enum Repetition : bool { NO_REPEAT, REPEAT };

/* The grammars of the arguments; each reads from the first argument token to the end of the line. */
#define X(type, name, abbreviation, handler, lexing, parse_args, ...) static bool parse_args();
TESK_DEBUG_COMMANDS(X)
#undef X

struct command_row {
	const char *name;
	const char *abbrvn;
	CmdType type;
	CmdHandler handler;
	ArgLexing lexing;
	bool (*parse_args)();
	Repetition repetition;
	const char *help_txt;
};

/* Row k holds command type k + 1. */
static constexpr command_row zz_debug_cmdtab[] = {
#define X(type, name, abbreviation, handler, lexing, parse_args, repetition, help) \
	{name, abbreviation, CMD_##type, handler, lexing, parse_args, repetition, help},
	TESK_DEBUG_COMMANDS(X)
#undef X
};

enum { COMMAND_COUNT = std::size(zz_debug_cmdtab) };

/* The lookup by prefix compares neighbours, so the rows must be sorted by name. */
static constexpr bool names_sorted()
{
	for (int i = 1; i < COMMAND_COUNT; i++)
		if (std::string_view(zz_debug_cmdtab[i - 1].name) >= zz_debug_cmdtab[i].name)
			return false;
	return true;
}
static_assert(names_sorted(), "the command list is sorted by name");

static const command_row &command_of(int type)
{
	assert(type > CMD_NONE && type <= COMMAND_COUNT);
	return zz_debug_cmdtab[type - 1];
}

struct keyword_row {
	const char *name;
	CmdType cmd;
	KeywordValue value;
};

static const keyword_row zz_debug_argtab[] = {
#define X(value, text, command) {text, CMD_##command, A_##value},
	TESK_DEBUG_KEYWORDS(X)
#undef X
};

/* The lexer's and the parser's state: dbg.parser. */
static CommandParser &parser = dbg.parser;

/* ------------------------------------------------ argument records */

CmdArg *mk_cmdarg(ArgType type)
{
	CmdArg *arg;
	ezalloc(arg, CmdArg *, sizeof(CmdArg), "arg");
	arg->type = type;
	return arg;
}

static void free_one(CmdArg *a)
{
	switch (a->type) {
	case ARG_STRING:
	case ARG_VARIABLE:
	case ARG_ARRAY:
	case ARG_SUBSCRIPT:
		efree(a->a_string);
		break;
	case ARG_VALUE:
	case ARG_FIELD:
		unref(a->a_node);
		break;
	default:
		break;
	}
	efree(a);
}

void free_cmdarg(CmdArg *list)
{
	while (list != nullptr) {
		CmdArg *next = list->next;
		free_one(list);
		list = next;
	}
}

static void append_cmdarg(CmdArg *a)
{
	if (parser.arg_list == nullptr)
		parser.arg_list = a;
	else
		parser.arg_tail->next = a;
	parser.arg_tail = a;
	parser.last_arg = a;
}

static char *copy_text(const char *s, size_t len)
{
	char *t;
	emalloc(t, char *, len + 1, "copy_text");
	std::memcpy(t, s, len);
	t[len] = '\0';
	return t;
}

/* One value for a bracket group: its texts joined with SUBSEP. */
static Node *concat_args(CmdArg *list, int count)
{
	if (count == 1) {
		Node *s = force_string(list->a_node);
		return make_string(s->stptr, s->stlen);
	}
	size_t len = 0;
	CmdArg *a = list;
	for (int i = 0; i < count; i++, a = a->next)
		len += force_string(a->a_node)->stlen + core_state.SUBSEPlen;
	char *str;
	emalloc(str, char *, len + 2, "str");
	char *p = str;
	a = list;
	for (int i = 0; i < count; i++, a = a->next) {
		Node *s = force_string(a->a_node);
		std::memcpy(p, s->stptr, s->stlen);
		p += s->stlen;
		if (i < count - 1) {
			std::memcpy(p, core_state.SUBSEP, core_state.SUBSEPlen);
			p += core_state.SUBSEPlen;
		}
	}
	*p = '\0';
	return make_str_node(str, p - str, STR_ADOPT);
}

/* ------------------------------------------------ lookups */

int find_command(const char *name, size_t len)
{
	std::string_view word(name, len);
	int abbrev = -1, partial = -1;
	for (int i = 0; i < COMMAND_COUNT; i++) {
		std::string_view row_name = zz_debug_cmdtab[i].name;
		if (row_name[0] > name[0])
			break;
		if (row_name == word)
			return i;
		if (abbrev < 0 && zz_debug_cmdtab[i].abbrvn == word)
			abbrev = i;
		if (partial < 0 && row_name.size() > len && row_name.starts_with(word)
				&& (i == 0 || !std::string_view(zz_debug_cmdtab[i - 1].name).starts_with(word))
				&& (i + 1 == COMMAND_COUNT
					|| !std::string_view(zz_debug_cmdtab[i + 1].name).starts_with(word)))
			partial = i;
	}
	return abbrev >= 0 ? abbrev : partial;
}

CmdHandler get_command(int type)
{
	return command_of(type).handler;
}

/* The row of the command being read. */
static const command_row &current_command()
{
	assert(parser.cmd_idx >= 0 && parser.cmd_idx < COMMAND_COUNT);
	return zz_debug_cmdtab[parser.cmd_idx];
}

static int find_argument(const char *text)
{
	for (int i = 0; i < (int) std::size(zz_debug_argtab); i++)
		if (zz_debug_argtab[i].cmd == current_command().type && std::strcmp(zz_debug_argtab[i].name, text) == 0)
			return i;
	return -1;
}

/* ------------------------------------------------ errors */

void zzerror(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vd_error(format, args);
	va_end(args);
	parser.line_errors++;
	parser.repeat_idx = -1;
}

/* ------------------------------------------------ lexer */

static void release_line()
{
	efree(parser.line_buf);
	parser.line_buf = nullptr;
	parser.lexptr = parser.lexend = nullptr;
}

/* A lexer error ends the line's tokens. */
static int lex_error_end()
{
	release_line();
	return '\n';
}

static int quit_row()
{
	return find_command("quit", 4);
}

/* Reads the next line; answers a token when end of input decides one, else 0. */
static int read_line()
{
	for (;;) {
		errno = 0;
		char *line = dbg.read_a_line(dbg.dbg_prompt);
		if (line != nullptr) {
			parser.line_buf = line;
			parser.lexptr = line;
			parser.lexend = line + std::strlen(line);
			return 0;
		}
		switch (get_eof_status()) {
		case END_QUIT:
			if (parser.quit_eofs++ == 0) {
				if (errno != 0) {
					std::fprintf(stderr, _("can't read command (%s)\n"), std::strerror(errno));
					core_state.exit_val = 1;
				}
				return '\n';
			}
			if (parser.quit_eofs == 2) {
				/* the script ended inside a list or an eval: quit is run, not collected */
				parser.in_eval = false;
				end_commands_typing();
				parser.cmd_idx = quit_row();
				return A_COMMAND;
			}
			return '\n';
		case END_POP:
			if (errno != 0)
				d_error(_("can't read command (%s)"), std::strerror(errno));
			if (pop_cmd_src() == 0)
				continue;
			std::exit(2);
		default:
			std::exit(2);
		}
	}
}

static bool at_blank(const char *p) { return *p == ' ' || *p == '\t'; }

static int lex_command_word()
{
	const char *p = parser.lexptr;
	const char *rest = p + 1;
	while (rest < parser.lexend && at_blank(rest))
		rest++;
	if (*p == '?' && rest == parser.lexend) {
		parser.lexptr = parser.lexend;
		parser.cmd_idx = find_command("help", 4);
		return A_COMMAND;
	}
	const char *end = p;
	while (end < parser.lexend && !at_blank(end))
		end++;
	for (const char *q = p; q < end; q++)
		if (!std::isalpha((unsigned char) *q)) {
			zzerror(_("invalid character in command"));
			return lex_error_end();
		}
	int idx = find_command(p, end - p);
	if (idx < 0) {
		zzerror(_("unknown command - \"%.*s\", try help"), (int) (end - p), p);
		return lex_error_end();
	}
	parser.lexptr = end;
	parser.cmd_idx = idx;
	if (parser.in_commands && zz_debug_cmdtab[idx].type != CMD_EVAL) {
		/* a command typed into a list keeps its line as its first argument */
		CmdArg *a = mk_cmdarg(ARG_STRING);
		a->a_string = copy_text(parser.line_buf, std::strlen(parser.line_buf));
		append_cmdarg(a);
		parser.last_arg = nullptr;
	}
	return A_COMMAND;
}

/* A line while eval statements are collected: "end", or a statement taken whole. */
static int lex_statement()
{
	const char *p = parser.lexptr;
	parser.lexptr = parser.lexend;
	if (parser.lexend - p == 3 && std::strncmp(p, "end", 3) == 0) {
		parser.cmd_idx = find_command("end", 3);
		return A_COMMAND;
	}
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = copy_text(p, parser.lexend - p);
	append_cmdarg(a);
	return A_STATEMENT;
}

static int lex_string()
{
	const char *p = parser.lexptr + 1;
	char *buf;
	emalloc(buf, char *, parser.lexend - parser.lexptr + 1, "lex_string");
	size_t len = 0;
	bool escaped = false;
	while (p < parser.lexend && *p != '"') {
		if (*p == '\\' && p + 1 < parser.lexend) {
			escaped = true;
			if (parser.want_nodeval || p[1] != '"')
				buf[len++] = *p;
			p++;
		}
		buf[len++] = *p++;
	}
	if (p >= parser.lexend) {
		efree(buf);
		zzerror(_("unterminated string"));
		return lex_error_end();
	}
	parser.lexptr = p + 1;
	buf[len] = '\0';
	if (!parser.want_nodeval) {
		CmdArg *a = mk_cmdarg(ARG_STRING);
		a->a_string = buf;
		append_cmdarg(a);
		return A_WORD;
	}
	CmdArg *a = mk_cmdarg(ARG_VALUE);
	a->a_node = make_str_node(buf, len, escaped ? STR_SCAN : 0);
	efree(buf);
	append_cmdarg(a);
	return A_VALUE;
}

static int lex_word()
{
	const char *p = parser.lexptr;
	const char *end = p + 1;
	while (end < parser.lexend && std::strchr(":- \t=", *end) == nullptr)
		end++;
	parser.lexptr = end;
	bool is_option = current_command().lexing == LEX_OPTION;
	if (std::isdigit((unsigned char) *p) && !is_option) {
		char *text = copy_text(p, end - p);
		char *stop;
		errno = 0;
		long l = std::strtol(text, &stop, 0);
		if (errno == 0 && (l > INT_MAX || l < INT_MIN))
			errno = ERANGE;
		if (errno != 0) {
			efree(text);
			zzerror("%s", std::strerror(errno));
			return lex_error_end();
		}
		if (*stop == '\0') {
			efree(text);
			CmdArg *a = mk_cmdarg(ARG_INT);
			a->a_int = l;
			append_cmdarg(a);
			return A_INTEGER;
		}
		efree(text);
	}
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = copy_text(p, end - p);
	append_cmdarg(a);
	return A_WORD;
}

static int lex_value()
{
	const char *p = parser.lexptr;
	if (std::isdigit((unsigned char) *p)) {
		char *stop;
		errno = 0;
		double d = std::strtod(p, &stop);
		if (errno != 0) {
			zzerror("%s", std::strerror(errno));
			return lex_error_end();
		}
		parser.lexptr = stop;
		CmdArg *a = mk_cmdarg(ARG_VALUE);
		a->a_node = make_number(d);
		append_cmdarg(a);
		return A_VALUE;
	}
	if (std::strchr("$@[],=", *p) != nullptr) {
		parser.lexptr++;
		return *p;
	}
	if (std::isalpha((unsigned char) *p) || *p == '_') {
		const char *end = p + 1;
		while (end < parser.lexend && (std::isalnum((unsigned char) *end) || *end == '_'))
			end++;
		parser.lexptr = end;
		CmdArg *a = mk_cmdarg(ARG_VARIABLE);
		a->a_string = copy_text(p, end - p);
		append_cmdarg(a);
		return A_NAME;
	}
	zzerror(_("invalid character"));
	return lex_error_end();
}

static int zzlex()
{
	parser.last_arg = nullptr;
	if (parser.line_buf == nullptr) {
		int decided = read_line();
		if (decided != 0)
			return decided;
		if (parser.lexptr == parser.lexend && parser.repeat_idx >= 0 && dbg.input_from_tty && !parser.in_eval) {
			parser.cmd_idx = parser.repeat_idx;
			return A_COMMAND;
		}
		parser.repeat_idx = -1;
	}
	while (parser.lexptr < parser.lexend && at_blank(parser.lexptr))
		parser.lexptr++;
	if (parser.lexptr >= parser.lexend || (!dbg.input_from_tty && *parser.lexptr == '#')) {
		release_line();
		return '\n';
	}
	if (parser.cmd_idx < 0)
		return parser.in_eval ? lex_statement() : lex_command_word();
	char c = *parser.lexptr;
	if (current_command().lexing == LEX_OPTION) {
		if (c == '=') {
			parser.lexptr++;
			return c;
		}
	} else if (c == '-' || c == '+' || c == ':' || c == '|') {
		parser.lexptr++;
		return c;
	}
	if (c == '"')
		return lex_string();
	return parser.want_nodeval ? lex_value() : lex_word();
}

/* ------------------------------------------------ parser */

static void advance()
{
	parser.tok = zzlex();
	parser.tok_arg = parser.last_arg;
}

static bool syntax_error()
{
	if (parser.line_errors == 0)	/* a lexer error has been reported already */
		zzerror(_("syntax error"));
	return false;
}

/* Int: A_INTEGER or "+" A_INTEGER, not 0. */
static bool parse_int()
{
	if (parser.tok == '+')
		advance();
	if (parser.tok != A_INTEGER)
		return syntax_error();
	if (parser.tok_arg->a_int == 0) {
		zzerror(_("non-zero integer value"));
		return false;
	}
	advance();
	return true;
}

static bool starts_int() { return parser.tok == A_INTEGER || parser.tok == '+'; }

static bool opt_int()
{
	return parser.tok == '\n' || parse_int();
}

/* SignedInt: A_INTEGER, "+" A_INTEGER or "-" A_INTEGER; a frame number must not be negative. */
static bool opt_signed(bool frame_number)
{
	if (parser.tok == '\n')
		return true;
	bool negate = parser.tok == '-';
	if (parser.tok == '+' || parser.tok == '-')
		advance();
	if (parser.tok != A_INTEGER)
		return syntax_error();
	if (negate)
		parser.tok_arg->a_int = -parser.tok_arg->a_int;
	if (frame_number && parser.tok_arg->a_int < 0) {
		zzerror(_("invalid frame number: %d"), (int) parser.tok_arg->a_int);
		return false;
	}
	advance();
	return true;
}

static bool opt_signed_int() { return opt_signed(false); }
static bool opt_frame_number() { return opt_signed(true); }

/* Value: A_VALUE, or a signed number. */
static bool parse_value()
{
	int sign = parser.tok;
	if (sign == '+' || sign == '-')
		advance();
	if (parser.tok != A_VALUE)
		return syntax_error();
	if (sign == '+' || sign == '-') {
		Node *n = parser.tok_arg->a_node;
		if ((n->flags & NUMBER) == 0) {
			zzerror(_("non-numeric value found, numeric expected"));
			return false;
		}
		if (sign == '-')
			n->numval = -n->numval;
	}
	advance();
	return true;
}

/* The argument record a becomes the user function it names. */
static bool to_function(CmdArg *a)
{
	Node *f = lookup(a->a_string);
	if (f == nullptr || f->type != Node_func) {
		zzerror(_("no such function - \"%s\""), a->a_string);
		return false;
	}
	efree(a->a_string);
	a->type = ARG_FUNCTION;
	a->a_node = f;
	return true;
}

/* Int or Int "-" Int; with_range allows the second form. */
static bool parse_int_or_range(bool with_range)
{
	CmdArg *first = parser.tok_arg;
	if (parser.tok == '+') {
		advance();
		first = parser.tok_arg;
	}
	if (!parse_int())
		return false;
	if (!with_range || parser.tok != '-')
		return true;
	advance();
	CmdArg *second = parser.tok_arg;
	if (!parse_int())
		return false;
	if (second->a_int < first->a_int) {
		zzerror(_("invalid range specification: %d - %d"), (int) first->a_int, (int) second->a_int);
		return false;
	}
	first->type = ARG_RANGE;
	return true;
}

/* An optional quoted condition, read in value mode. */
static bool opt_condition()
{
	if (parser.tok == '\n')
		return true;
	if (parser.tok != A_VALUE)
		return syntax_error();
	Node *n = parser.tok_arg->a_node;
	if ((n->flags & STRING) == 0) {
		zzerror(_("argument not a string"));
		return false;
	}
	parser.tok_arg->type = ARG_STRING;
	parser.tok_arg->a_string = copy_text(n->stptr, n->stlen);
	unref(n);
	advance();
	return true;
}

/* Int (then a condition when asked) read with value mode for what follows. */
static bool int_then_condition(bool condition)
{
	if (parser.tok == '+')
		advance();
	if (parser.tok != A_INTEGER)
		return syntax_error();
	if (parser.tok_arg->a_int == 0) {
		zzerror(_("non-zero integer value"));
		return false;
	}
	if (condition)
		parser.want_nodeval = true;
	advance();
	return !condition || opt_condition();
}

/* Places of break, tbreak, until, clear and list. */
enum PlaceKind { PLACE_BREAK, PLACE_PLAIN, PLACE_LIST };

static bool after_filename(PlaceKind kind)
{
	if (parser.tok == A_WORD) {
		CmdArg *w = parser.tok_arg;
		advance();
		return to_function(w);
	}
	if (kind == PLACE_BREAK)
		return int_then_condition(true);
	return parse_int_or_range(kind == PLACE_LIST);
}

static bool parse_place(PlaceKind kind)
{
	if (parser.tok == '\n')
		return true;
	if (kind == PLACE_LIST && (parser.tok == '+' || parser.tok == '-')) {
		int sign = parser.tok;
		advance();
		if (parser.tok == '\n') {
			if (sign == '-') {
				CmdArg *a = mk_cmdarg(ARG_INT);
				a->a_int = -1;
				append_cmdarg(a);
			}
			return true;
		}
		if (sign == '-')
			return syntax_error();
		return parse_int_or_range(true);
	}
	if (starts_int())
		return kind == PLACE_BREAK ? int_then_condition(true) : parse_int_or_range(kind == PLACE_LIST);
	if (parser.tok != A_WORD)
		return syntax_error();
	CmdArg *w = parser.tok_arg;
	advance();
	if (parser.tok != ':')
		return to_function(w);
	advance();
	return after_filename(kind);
}

static bool parse_break_place() { return parse_place(PLACE_BREAK); }
static bool parse_plain_place() { return parse_place(PLACE_PLAIN); }
static bool parse_list_place() { return parse_place(PLACE_LIST); }

/* Int and Range items, no separators. */
static bool parse_list()
{
	while (parser.tok != '\n')
		if (!parse_int_or_range(true))
			return false;
	return true;
}

/* A keyword of the command being read (info, trace, enable); an unknown one is refused in its name. */
static bool parse_keyword()
{
	if (parser.tok != A_WORD)
		return syntax_error();
	int k = find_argument(parser.tok_arg->a_string);
	if (k < 0) {
		zzerror(_("%s: invalid option - \"%s\""), current_command().name, parser.tok_arg->a_string);
		return false;
	}
	efree(parser.tok_arg->a_string);
	parser.tok_arg->type = ARG_KEYWORD;
	parser.tok_arg->a_int = zz_debug_argtab[k].value;
	advance();
	return true;
}

/* Removes the records after `before` (all when null) and answers them. */
static CmdArg *detach_after(CmdArg *before)
{
	CmdArg *group = before == nullptr ? parser.arg_list : before->next;
	if (before == nullptr)
		parser.arg_list = nullptr;
	else
		before->next = nullptr;
	parser.arg_tail = before;
	return group;
}

/* Bracket groups, each joined into one ARG_VALUE; answers their count or -1. */
static int parse_subscripts()
{
	int groups = 0;
	while (parser.tok == '[') {
		CmdArg *before = parser.arg_tail;
		advance();
		int count = 0;
		for (;;) {
			if (!parse_value())
				return -1;
			count++;
			if (parser.tok != ',')
				break;
			advance();
		}
		if (parser.tok != ']') {
			syntax_error();
			return -1;
		}
		CmdArg *group = detach_after(before);
		CmdArg *joined = mk_cmdarg(ARG_VALUE);
		joined->a_node = concat_args(group, count);
		free_cmdarg(group);
		append_cmdarg(joined);
		groups++;
		advance();
	}
	return groups;
}

/*
 * A field item keeps a whole number that its users may convert as it
 * stands: past the last field a record can have it reads as that field.
 */
static bool bound_field_number(Node *num)
{
	double d = num->numval;
	int64_t n;
	if (!double_to_bounded_int(d, 0, MAX_FIELD, &n)) {
		if (!(d > 0)) {
			zzerror(_("attempt to access field %ld"), (long) (std::isnan(d) || d < LONG_MIN ? -1 : (long) d));
			return false;
		}
		n = MAX_FIELD;
	}
	num->numval = (double) n;
	return true;
}

static bool parse_print_item()
{
	if (parser.tok == '$') {
		advance();
		if (parser.tok != A_VALUE)
			return syntax_error();
		if ((parser.tok_arg->a_node->flags & NUMBER) == 0) {
			zzerror(_("non-numeric value for field number"));
			return false;
		}
		if (!bound_field_number(parser.tok_arg->a_node))
			return false;
		parser.tok_arg->type = ARG_FIELD;
		advance();
		return true;
	}
	bool at = parser.tok == '@';
	if (at)
		advance();
	if (parser.tok != A_NAME)
		return syntax_error();
	CmdArg *name = parser.tok_arg;
	advance();
	if (at)
		name->type = ARG_ARRAY;
	if (parser.tok != '[')
		return true;
	int n = parse_subscripts();
	if (n < 0)
		return false;
	if (!at)
		name->type = ARG_SUBSCRIPT;
	name->a_count = n;
	return true;
}

/* Var: a name, a field or an element, alone on the rest of the line up to stop. */
static bool parse_var_until(int stop)
{
	if (parser.tok == '@')
		return syntax_error();
	if (!parse_print_item())
		return false;
	return parser.tok == stop || syntax_error();
}

static bool parse_var()
{
	return parse_var_until('\n');
}

static bool opt_var()
{
	return parser.tok == '\n' || parse_var();
}

/* set: Var "=" Value. */
static bool parse_set()
{
	if (!parse_var_until('='))
		return false;
	advance();
	return parse_value() && (parser.tok == '\n' || syntax_error());
}

static bool parse_print()
{
	if (parser.tok == '\n')
		return syntax_error();
	while (parser.tok != '\n') {
		if (!parse_print_item())
			return false;
		if (parser.tok == ',')
			advance();
	}
	return true;
}

static bool parse_option()
{
	if (parser.tok == '\n')
		return true;
	if (parser.tok != A_WORD)
		return syntax_error();
	if (find_option(parser.tok_arg->a_string) < 0) {
		zzerror(_("option: invalid parameter - \"%s\""), parser.tok_arg->a_string);
		return false;
	}
	advance();
	if (parser.tok == '\n')
		return true;
	if (parser.tok != '=')
		return syntax_error();
	advance();
	if (parser.tok == '\n') {	/* an empty value: the setter gets "" */
		CmdArg *a = mk_cmdarg(ARG_STRING);
		a->a_string = copy_text("", 0);
		append_cmdarg(a);
		return true;
	}
	if (parser.tok != A_WORD)
		return syntax_error();
	advance();
	return true;
}

/* An Int naming a breakpoint or watchpoint; the message when it names neither. */
static bool parse_item_number(const char *message)
{
	if (parser.tok == '+')
		advance();
	if (parser.tok != A_INTEGER)
		return syntax_error();
	int num = (int) parser.tok_arg->a_int;
	if (has_break_or_watch_point(&num, false) == 0) {
		zzerror("%s", message);
		return false;
	}
	return true;
}

/* condition: Int, then an optional quoted condition. */
static bool parse_condition_command()
{
	if (!parse_item_number(_("condition: invalid breakpoint/watchpoint number")))
		return false;
	parser.want_nodeval = true;
	advance();
	return opt_condition();
}

/* commands [Int]: the item must exist, and lists do not nest. */
static bool parse_commands()
{
	if (parser.in_commands) {
		zzerror(_("Can't use command `commands' for breakpoint/watchpoint commands"));
		return false;
	}
	if (parser.tok == '\n') {
		int num = 0;
		if (has_break_or_watch_point(&num, true) == 0) {
			zzerror(_("no breakpoint/watchpoint has been set yet"));
			return false;
		}
		return true;
	}
	if (!parse_item_number(_("invalid breakpoint/watchpoint number")))
		return false;
	advance();
	return true;
}

/* ------------------------------------------------ eval text */

static void eval_append(const char *text, size_t len)
{
	if (parser.eval_len + len + 512 > parser.eval_room) {
		parser.eval_room = parser.eval_len + len + 512;
		erealloc(parser.eval_text, char *, parser.eval_room + 1, "append_statement");
	}
	std::memcpy(parser.eval_text + parser.eval_len, text, len);
	parser.eval_len += len;
}

/* A stored command string (a restart) holds the opening and the closing brace already. */
static bool from_stored_string()
{
	return dbg.read_a_line == read_commands_string;
}

static void append_statement(const char *line)
{
	size_t len = std::strlen(line);
	eval_append(line, len);
	if (len == 0 || line[len - 1] != '\n')
		eval_append("\n", 1);
}

/* The collected text, trimmed to its length; the collection is over. */
static char *finish_eval_text()
{
	if (!from_stored_string())
		eval_append("}", 1);
	char *text = parser.eval_text;
	erealloc(text, char *, parser.eval_len + 1, "append_statement");
	text[parser.eval_len] = '\0';
	parser.eval_text = nullptr;
	parser.eval_len = parser.eval_room = 0;
	return text;
}

static const char *normal_prompt()
{
	return parser.in_commands ? commands_prompt : dbg.dtesk_prompt;
}

/* eval with local names: the statement lines that follow are collected until "end". */
static void start_eval(CmdArg *names)
{
	parser.eval_len = 0;
	if (!from_stored_string()) {
		static const char head[] = "function @eval(";
		eval_append(head, sizeof(head) - 1);
		for (CmdArg *a = names; a != nullptr; a = a->next) {
			if (a != names)
				eval_append(",", 1);
			eval_append(a->a_string, std::strlen(a->a_string));
		}
		eval_append("){\n", 3);
	}
	parser.in_eval = true;
	if (dbg.input_from_tty) {
		dbg.dbg_prompt = eval_prompt;
		std::fprintf(dbg.out_fp, _("Type tesk statement(s). End with the command \"end\"\n"));
	}
}

/* eval "text" runs the text; eval [names] starts collecting statement lines. */
static bool parse_eval()
{
	if (parser.tok == A_VALUE) {
		Node *n = parser.tok_arg->a_node;
		if ((n->flags & STRING) == 0) {
			zzerror(_("argument not a string"));
			return false;
		}
		static const char head[] = "function @eval(){\n";
		size_t len = sizeof(head) - 1 + n->stlen + 3;
		char *text;
		emalloc(text, char *, len, "parse_eval");
		std::snprintf(text, len, "%s%.*s\n}", head, (int) n->stlen, n->stptr);
		parser.tok_arg->type = ARG_STRING;
		parser.tok_arg->a_string = text;
		unref(n);
		advance();
		return true;
	}
	CmdArg *names = parser.tok == A_NAME ? parser.tok_arg : nullptr;
	while (parser.tok == A_NAME) {
		advance();
		if (parser.tok == ',')
			advance();
	}
	if (parser.tok != '\n')
		return syntax_error();
	start_eval(names);
	return true;
}

/* ------------------------------------------------ command lists */

void begin_commands_typing(const char *what, int num)
{
	parser.in_commands = true;
	if (!dbg.input_from_tty)
		return;
	dbg.dbg_prompt = commands_prompt;
	std::fprintf(dbg.out_fp, _("Type commands for when %s %d is hit, one per line.\n"), what, num);
	std::fprintf(dbg.out_fp, _("End with the command \"end\"\n"));
}

void end_commands_typing()
{
	parser.in_commands = false;
	dbg.dbg_prompt = dbg.dtesk_prompt;
}

/* ------------------------------------------------ the other argument forms */

/* watch: Var, then an optional quoted condition. */
static bool parse_watch()
{
	if (parser.tok == '@')
		return syntax_error();
	return parse_print_item() && opt_condition();
}

/* printf: values and Vars separated by commas. */
static bool parse_printf()
{
	for (;;) {
		if (parser.tok == A_VALUE)
			advance();
		else if (parser.tok == '@')
			return syntax_error();
		else if (!parse_print_item())
			return false;
		if (parser.tok != ',')
			return true;
		advance();
	}
}

static bool parse_source()
{
	if (parser.tok != A_WORD)
		return syntax_error();
	if (in_cmd_src(parser.tok_arg->a_string)) {
		zzerror(_("source \"%s\": already sourced."), parser.tok_arg->a_string);
		return false;
	}
	advance();
	return true;
}

static bool opt_word()
{
	if (parser.tok == A_WORD)
		advance();
	return true;
}

static bool no_arguments()
{
	return true;
}

/* return: an optional Value. */
static bool opt_value()
{
	return parser.tok == '\n' || parse_value();
}

static bool parse_end()
{
	if (parser.in_commands)
		return true;
	zzerror(_("`end' valid only in command `commands' or `eval'"));
	return false;
}

static bool parse_silent()
{
	if (parser.in_commands)
		return true;
	zzerror(_("`silent' valid only in command `commands'"));
	return false;
}

/* ignore: Int, then A_INTEGER. */
static bool parse_ignore()
{
	if (!parse_int())
		return false;
	if (parser.tok != A_INTEGER)
		return syntax_error();
	advance();
	return true;
}

/* enable: an optional keyword (once, del), then a list. */
static bool parse_enable()
{
	if (parser.tok == A_WORD && !parse_keyword())
		return false;
	return parse_list();
}

/* The arguments of the command in row cmd_idx, up to the end of the line. */
static bool parse_arguments()
{
	const command_row &row = current_command();
	if (row.lexing == LEX_VALUES)
		parser.want_nodeval = true;
	advance();
	return row.parse_args();
}

static void end_line()
{
	parser.cmd_idx = -1;
	parser.want_nodeval = false;
	if (parser.line_buf != nullptr)
		release_line();
	free_cmdarg(parser.arg_list);
	parser.arg_list = parser.arg_tail = nullptr;
	parser.line_errors = 0;
}

/* Inside a command list an eval command carries "eval" as its text. */
static void prepend_eval_text()
{
	if (!parser.in_commands)
		return;
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = copy_text("eval", 4);
	a->next = parser.arg_list;
	parser.arg_list = a;
	if (parser.arg_tail == nullptr)
		parser.arg_tail = a;
}

/* The "end" of collected eval statements: the text becomes the eval command's argument. */
static void end_eval()
{
	parser.in_eval = false;
	dbg.dbg_prompt = normal_prompt();
	free_cmdarg(parser.arg_list);
	parser.arg_list = parser.arg_tail = nullptr;
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = finish_eval_text();
	append_cmdarg(a);
	prepend_eval_text();
	parser.cmd_idx = find_command("eval", 4);
	advance();
}

/* Parses the rest of a command line; false when nothing is to run. */
static bool parse_command_line()
{
	if (parser.in_eval && current_command().type == CMD_END) {
		end_eval();
	} else {
		bool ok = parse_arguments() && (parser.tok == '\n' || syntax_error());
		if (!ok || parser.line_errors > 0 || parser.in_eval)
			return false;
		if (current_command().type == CMD_EVAL)
			prepend_eval_text();
	}
	return parser.tok == '\n' || syntax_error();
}

int zzparse()
{
	for (;;) {
		advance();
		if (parser.tok == A_STATEMENT)
			append_statement(parser.tok_arg->a_string);
		if (parser.tok == A_STATEMENT || parser.tok == '\n') {
			end_line();
			continue;
		}
		bool run = parse_command_line();
		while (parser.tok != '\n')
			advance();
		if (!run || parser.line_errors > 0) {
			end_line();
			continue;
		}
		const command_row *row = &current_command();
		bool collected = parser.in_commands;
		if (row->repetition == REPEAT && parser.arg_list == nullptr && dbg.input_from_tty && !collected)
			parser.repeat_idx = parser.cmd_idx;
		else
			parser.repeat_idx = -1;
		CmdArg *args = parser.arg_list;
		parser.arg_list = parser.arg_tail = nullptr;
		end_line();
		/* a list being typed takes every command, with its arguments */
		int resume = collected ? do_commands(args, row->type) : row->handler(args, row->type);
		if (!collected)
			free_cmdarg(args);
		if (resume != 0)
			return 0;
	}
}

/* ------------------------------------------------ help */

int do_help(CmdArg *arg, int)
{
	if (arg != nullptr && arg->type == ARG_STRING) {
		int i = find_command(arg->a_string, std::strlen(arg->a_string));
		if (i < 0) {
			std::fprintf(dbg.out_fp, _("undefined command: %s\n"), arg->a_string);
			return 0;
		}
		std::fprintf(dbg.out_fp, "%s\n", zz_debug_cmdtab[i].help_txt);
		if (zz_debug_cmdtab[i].type == CMD_OPTION)
			option_help();
		return 0;
	}
	if (arg != nullptr)
		return 0;
	for (const command_row &row : zz_debug_cmdtab) {
		gprintf(dbg.out_fp, "%s:\n", row.name);
		gprintf(dbg.out_fp, "\t%s\n", _(row.help_txt));
	}
	return 0;
}
