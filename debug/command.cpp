/*
 * command.cpp: the debugger's command language: the command and keyword
 * tables, argument records, the lexer with its word and value modes, a
 * recursive-descent parser of one command line, the collection of eval
 * statement lines and of breakpoint command lists, the repetition of the
 * last command on an empty terminal line, command lookup by name,
 * abbreviation or unique prefix, and help. What each command does is
 * in the other files of debug/.
 */
#include "debug/debug_int.h"
#include "interp/interp.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

/* Tokens: each command's own, then the argument classes; 300 would be save's, which is no command. */
enum {
	D_BACKTRACE = 258, D_BREAK, D_CLEAR, D_CONTINUE, D_DELETE, D_DISABLE, D_DOWN,
	D_ENABLE, D_FINISH, D_FRAME, D_HELP, D_IGNORE, D_INFO, D_LIST, D_NEXT, D_NEXTI,
	D_PRINT, D_PRINTF, D_QUIT, D_RETURN, D_RUN, D_SET, D_STEP, D_STEPI, D_TBREAK,
	D_UP, D_UNTIL, D_DISPLAY, D_UNDISPLAY, D_WATCH, D_UNWATCH, D_DUMP, D_TRACE,
	A_INTEGER, A_WORD, A_VALUE, A_NAME,
	D_OPTION, D_COMMANDS, D_END, D_SILENT, D_SOURCE, D_EVAL = 301, D_CONDITION,
	A_STATEMENT
};

const command_row zz_debug_cmdtab[] = {
	{"backtrace", "bt", CMD_BACKTRACE, D_BACKTRACE, do_backtrace,
	 N_("backtrace [N] - print trace of all or N innermost (outermost if N < 0) frames.")},
	{"break", "b", CMD_BREAK, D_BREAK, do_breakpoint,
	 N_("break [[filename:]N|function] - set breakpoint at the specified location.")},
	{"clear", "", CMD_CLEAR, D_CLEAR, do_clear,
	 N_("clear [[filename:]N|function] - delete breakpoints previously set.")},
	{"commands", "", CMD_COMMANDS, D_COMMANDS, do_commands,
	 N_("commands [num] - starts a list of commands to be executed at a breakpoint(watchpoint) hit.")},
	{"condition", "", CMD_CONDITION, D_CONDITION, do_condition,
	 N_("condition num [expr] - set or clear breakpoint or watchpoint condition.")},
	{"continue", "c", CMD_CONTINUE, D_CONTINUE, do_continue,
	 N_("continue [COUNT] - continue program being debugged.")},
	{"delete", "d", CMD_DELETE, D_DELETE, do_delete_breakpoint,
	 N_("delete [breakpoints] [range] - delete specified breakpoints.")},
	{"disable", "", CMD_DISABLE, D_DISABLE, do_disable_breakpoint,
	 N_("disable [breakpoints] [range] - disable specified breakpoints.")},
	{"display", "", CMD_DISPLAY, D_DISPLAY, do_display,
	 N_("display [var] - print value of variable each time the program stops.")},
	{"down", "", CMD_DOWN, D_DOWN, do_down,
	 N_("down [N] - move N frames down the stack.")},
	{"dump", "", CMD_DUMP, D_DUMP, do_dump_instructions,
	 N_("dump [filename] - dump instructions to file or stdout.")},
	{"enable", "e", CMD_ENABLE, D_ENABLE, do_enable_breakpoint,
	 N_("enable [once|del] [breakpoints] [range] - enable specified breakpoints.")},
	{"end", "", CMD_END, D_END, do_commands,
	 N_("end - end a list of commands or awk statements.")},
	{"eval", "", CMD_EVAL, D_EVAL, do_eval,
	 N_("eval stmt|[p1, p2, ...] - evaluate awk statement(s).")},
	{"finish", "", CMD_FINISH, D_FINISH, do_finish,
	 N_("finish - execute until selected stack frame returns.")},
	{"frame", "f", CMD_FRAME, D_FRAME, do_frame,
	 N_("frame [N] - select and print stack frame number N.")},
	{"help", "h", CMD_HELP, D_HELP, do_help,
	 N_("help [command] - print list of commands or explanation of command.")},
	{"ignore", "", CMD_IGNORE, D_IGNORE, do_ignore_breakpoint,
	 N_("ignore N COUNT - set ignore-count of breakpoint number N to COUNT.")},
	{"info", "i", CMD_INFO, D_INFO, do_info,
	 N_("info topic - source|sources|variables|functions|break|frame|args|locals|display|watch.")},
	{"list", "l", CMD_LIST, D_LIST, do_list,
	 N_("list [-|+|[filename:]lineno|function|range] - list specified line(s).")},
	{"next", "n", CMD_NEXT, D_NEXT, do_next,
	 N_("next [COUNT] - step program, proceeding through subroutine calls.")},
	{"nexti", "ni", CMD_NEXTI, D_NEXTI, do_nexti,
	 N_("nexti [COUNT] - step one instruction, but proceed through subroutine calls.")},
	{"option", "o", CMD_OPTION, D_OPTION, do_option,
	 N_("option [name[=value]] - set or display debugger option(s).")},
	{"print", "p", CMD_PRINT, D_PRINT, do_print_var,
	 N_("print var [var] - print value of a variable or array.")},
	{"printf", "", CMD_PRINTF, D_PRINTF, do_print_f,
	 N_("printf format, [arg], ... - formatted output.")},
	{"quit", "q", CMD_QUIT, D_QUIT, do_quit,
	 N_("quit - exit debugger.")},
	{"return", "", CMD_RETURN, D_RETURN, do_return,
	 N_("return [value] - make selected stack frame return to its caller.")},
	{"run", "r", CMD_RUN, D_RUN, do_run,
	 N_("run - start or restart executing program.")},
	{"set", "", CMD_SET, D_SET, do_set_var,
	 N_("set var = value - assign value to a scalar variable.")},
	{"silent", "", CMD_SILENT, D_SILENT, do_commands,
	 N_("silent - suspends usual message when stopped at a breakpoint/watchpoint.")},
	{"source", "", CMD_SOURCE, D_SOURCE, do_source,
	 N_("source file - execute commands from file.")},
	{"step", "s", CMD_STEP, D_STEP, do_step,
	 N_("step [COUNT] - step program until it reaches a different source line.")},
	{"stepi", "si", CMD_STEPI, D_STEPI, do_stepi,
	 N_("stepi [COUNT] - step one instruction exactly.")},
	{"tbreak", "t", CMD_TBREAK, D_TBREAK, do_tmp_breakpoint,
	 N_("tbreak [[filename:]N|function] - set a temporary breakpoint.")},
	{"trace", "", CMD_TRACE, D_TRACE, do_trace_instruction,
	 N_("trace on|off - print instruction before executing.")},
	{"undisplay", "", CMD_UNDISPLAY, D_UNDISPLAY, do_undisplay,
	 N_("undisplay [N] - remove variable(s) from automatic display list.")},
	{"until", "u", CMD_UNTIL, D_UNTIL, do_until,
	 N_("until [[filename:]N|function] - execute until program reaches a different line or line N within current frame.")},
	{"unwatch", "", CMD_UNWATCH, D_UNWATCH, do_unwatch,
	 N_("unwatch [N] - remove variable(s) from watch list.")},
	{"up", "", CMD_UP, D_UP, do_up,
	 N_("up [N] - move N frames up the stack.")},
	{"watch", "w", CMD_WATCH, D_WATCH, do_watch,
	 N_("watch var - set a watchpoint for a variable.")},
	{nullptr, nullptr, CmdType(0), 0, nullptr, nullptr},
};

struct keyword_row {
	const char *name;
	CmdType cmd;
	int value;
};

static const keyword_row zz_debug_argtab[] = {
	{"args", CMD_INFO, A_ARGS},
	{"break", CMD_INFO, A_BREAK},
	{"del", CMD_ENABLE, A_DEL},
	{"display", CMD_INFO, A_DISPLAY},
	{"frame", CMD_INFO, A_FRAME},
	{"functions", CMD_INFO, A_FUNCTIONS},
	{"locals", CMD_INFO, A_LOCALS},
	{"off", CMD_TRACE, A_TRACE_OFF},
	{"on", CMD_TRACE, A_TRACE_ON},
	{"once", CMD_ENABLE, A_ONCE},
	{"source", CMD_INFO, A_SOURCE},
	{"sources", CMD_INFO, A_SOURCES},
	{"variables", CMD_INFO, A_VARIABLES},
	{"watch", CMD_INFO, A_WATCH},
	{nullptr, CmdType(0), 0},
};

/* ------------------------------------------------ lexer state */

static char *line_buf;		/* the line in hand, null when none */
static const char *lexptr, *lexend;
static int cmd_idx = -1;	/* row of the command being read */
static bool want_nodeval;	/* value mode */
static CmdArg *arg_list, *arg_tail;
static CmdArg *last_arg;	/* record the last token appended, or null */
static int line_errors;
static int repeat_idx = -1;
static int quit_eofs;		/* end-of-input rule of a -D script applied so far */
static bool in_eval;		/* eval statement lines are being collected */
static bool in_commands;	/* a breakpoint's command list is being typed */

/* The eval text being collected: the definition of the function @eval. */
static char *eval_text;
static size_t eval_len, eval_room;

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
	if (arg_list == nullptr)
		arg_list = a;
	else
		arg_tail->next = a;
	arg_tail = a;
	last_arg = a;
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
		len += force_string(a->a_node)->stlen + SUBSEPlen;
	char *str;
	emalloc(str, char *, len + 2, "str");
	char *p = str;
	a = list;
	for (int i = 0; i < count; i++, a = a->next) {
		Node *s = force_string(a->a_node);
		std::memcpy(p, s->stptr, s->stlen);
		p += s->stlen;
		if (i < count - 1) {
			std::memcpy(p, SUBSEP, SUBSEPlen);
			p += SUBSEPlen;
		}
	}
	*p = '\0';
	return make_str_node(str, p - str, STR_ADOPT);
}

/* ------------------------------------------------ lookups */

int find_command(const char *name, size_t len)
{
	int abbrev = -1, partial = -1;
	for (int i = 0; zz_debug_cmdtab[i].name != nullptr; i++) {
		const command_row *row = &zz_debug_cmdtab[i];
		if (row->name[0] > name[0])
			break;
		size_t rlen = std::strlen(row->name);
		if (rlen == len && std::strncmp(row->name, name, len) == 0)
			return i;
		if (abbrev < 0 && std::strlen(row->abbrvn) == len && std::strncmp(row->abbrvn, name, len) == 0)
			abbrev = i;
		if (partial < 0 && rlen > len && std::strncmp(row->name, name, len) == 0
				&& (i == 0 || std::strncmp(zz_debug_cmdtab[i - 1].name, name, len) != 0)
				&& (zz_debug_cmdtab[i + 1].name == nullptr
					|| std::strncmp(zz_debug_cmdtab[i + 1].name, name, len) != 0))
			partial = i;
	}
	return abbrev >= 0 ? abbrev : partial;
}

CmdHandler get_command(int type)
{
	for (int i = 0; zz_debug_cmdtab[i].name != nullptr; i++)
		if (zz_debug_cmdtab[i].type == type)
			return zz_debug_cmdtab[i].handler;
	return nullptr;
}

const char *get_command_name(int type)
{
	for (int i = 0; zz_debug_cmdtab[i].name != nullptr; i++)
		if (zz_debug_cmdtab[i].type == type)
			return zz_debug_cmdtab[i].name;
	return nullptr;
}

static int find_argument(const char *text)
{
	for (int i = 0; zz_debug_argtab[i].name != nullptr; i++)
		if (zz_debug_argtab[i].cmd == zz_debug_cmdtab[cmd_idx].type
				&& std::strcmp(zz_debug_argtab[i].name, text) == 0)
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
	line_errors++;
	repeat_idx = -1;
}

/* ------------------------------------------------ lexer */

static void release_line()
{
	efree(line_buf);
	line_buf = nullptr;
	lexptr = lexend = nullptr;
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
		char *line = read_a_line(dbg_prompt);
		if (line != nullptr) {
			line_buf = line;
			lexptr = line;
			lexend = line + std::strlen(line);
			return 0;
		}
		switch (get_eof_status()) {
		case END_QUIT:
			if (quit_eofs++ == 0) {
				if (errno != 0) {
					std::fprintf(stderr, _("can't read command (%s)\n"), std::strerror(errno));
					exit_val = 1;
				}
				return '\n';
			}
			if (quit_eofs == 2) {
				/* the script ended inside a list or an eval: quit is run, not collected */
				in_eval = false;
				end_commands_typing();
				cmd_idx = quit_row();
				return zz_debug_cmdtab[cmd_idx].token;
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
	const char *p = lexptr;
	const char *rest = p + 1;
	while (rest < lexend && at_blank(rest))
		rest++;
	if (*p == '?' && rest == lexend) {
		lexptr = lexend;
		cmd_idx = find_command("help", 4);
		return zz_debug_cmdtab[cmd_idx].token;
	}
	const char *end = p;
	while (end < lexend && !at_blank(end))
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
	lexptr = end;
	cmd_idx = idx;
	if (in_commands && zz_debug_cmdtab[idx].type != CMD_EVAL) {
		/* a command typed into a list keeps its line as its first argument */
		CmdArg *a = mk_cmdarg(ARG_STRING);
		a->a_string = copy_text(line_buf, std::strlen(line_buf));
		append_cmdarg(a);
		last_arg = nullptr;
	}
	return zz_debug_cmdtab[idx].token;
}

/* A line while eval statements are collected: "end", or a statement taken whole. */
static int lex_statement()
{
	const char *p = lexptr;
	lexptr = lexend;
	if (lexend - p == 3 && std::strncmp(p, "end", 3) == 0) {
		cmd_idx = find_command("end", 3);
		return zz_debug_cmdtab[cmd_idx].token;
	}
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = copy_text(p, lexend - p);
	append_cmdarg(a);
	return A_STATEMENT;
}

static int lex_string()
{
	const char *p = lexptr + 1;
	char *buf;
	emalloc(buf, char *, lexend - lexptr + 1, "lex_string");
	size_t len = 0;
	bool escaped = false;
	while (p < lexend && *p != '"') {
		if (*p == '\\' && p + 1 < lexend) {
			escaped = true;
			if (want_nodeval || p[1] != '"')
				buf[len++] = *p;
			p++;
		}
		buf[len++] = *p++;
	}
	if (p >= lexend) {
		efree(buf);
		zzerror(_("unterminated string"));
		return lex_error_end();
	}
	lexptr = p + 1;
	buf[len] = '\0';
	if (!want_nodeval) {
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
	const char *p = lexptr;
	const char *end = p + 1;
	while (end < lexend && std::strchr(":- \t=", *end) == nullptr)
		end++;
	lexptr = end;
	bool is_option = zz_debug_cmdtab[cmd_idx].type == CMD_OPTION;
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
	const char *p = lexptr;
	if (std::isdigit((unsigned char) *p)) {
		char *stop;
		errno = 0;
		double d = std::strtod(p, &stop);
		if (errno != 0) {
			zzerror("%s", std::strerror(errno));
			return lex_error_end();
		}
		lexptr = stop;
		CmdArg *a = mk_cmdarg(ARG_VALUE);
		a->a_node = make_number(d);
		append_cmdarg(a);
		return A_VALUE;
	}
	if (std::strchr("$@[],=", *p) != nullptr) {
		lexptr++;
		return *p;
	}
	if (std::isalpha((unsigned char) *p) || *p == '_') {
		const char *end = p + 1;
		while (end < lexend && (std::isalnum((unsigned char) *end) || *end == '_'))
			end++;
		lexptr = end;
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
	last_arg = nullptr;
	if (line_buf == nullptr) {
		int tok = read_line();
		if (tok != 0)
			return tok;
		if (lexptr == lexend && repeat_idx >= 0 && input_from_tty && !in_eval) {
			cmd_idx = repeat_idx;
			return zz_debug_cmdtab[cmd_idx].token;
		}
		repeat_idx = -1;
	}
	while (lexptr < lexend && at_blank(lexptr))
		lexptr++;
	if (lexptr >= lexend || (!input_from_tty && *lexptr == '#')) {
		release_line();
		return '\n';
	}
	if (cmd_idx < 0)
		return in_eval ? lex_statement() : lex_command_word();
	char c = *lexptr;
	if (zz_debug_cmdtab[cmd_idx].type == CMD_OPTION) {
		if (c == '=') {
			lexptr++;
			return c;
		}
	} else if (c == '-' || c == '+' || c == ':' || c == '|') {
		lexptr++;
		return c;
	}
	if (c == '"')
		return lex_string();
	return want_nodeval ? lex_value() : lex_word();
}

/* ------------------------------------------------ parser */

static int tok;		/* the lookahead token */
static CmdArg *tok_arg;	/* its argument record, or null */

static void advance()
{
	tok = zzlex();
	tok_arg = last_arg;
}

static bool syntax_error()
{
	if (line_errors == 0)	/* a lexer error has been reported already */
		zzerror(_("syntax error"));
	return false;
}

/* Int: A_INTEGER or "+" A_INTEGER, not 0. */
static bool parse_int()
{
	if (tok == '+')
		advance();
	if (tok != A_INTEGER)
		return syntax_error();
	if (tok_arg->a_int == 0) {
		zzerror(_("non-zero integer value"));
		return false;
	}
	advance();
	return true;
}

static bool starts_int() { return tok == A_INTEGER || tok == '+'; }

static bool opt_int()
{
	return tok == '\n' || parse_int();
}

static bool opt_signed_int()
{
	if (tok == '\n')
		return true;
	bool negate = tok == '-';
	if (tok == '+' || tok == '-')
		advance();
	if (tok != A_INTEGER)
		return syntax_error();
	if (negate)
		tok_arg->a_int = -tok_arg->a_int;
	if (zz_debug_cmdtab[cmd_idx].type == CMD_FRAME && tok_arg->a_int < 0) {
		zzerror(_("invalid frame number: %d"), (int) tok_arg->a_int);
		return false;
	}
	advance();
	return true;
}

/* Value: A_VALUE, or a signed number. */
static bool parse_value()
{
	int sign = tok;
	if (sign == '+' || sign == '-')
		advance();
	if (tok != A_VALUE)
		return syntax_error();
	if (sign == '+' || sign == '-') {
		Node *n = tok_arg->a_node;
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
	CmdArg *first = tok_arg;
	if (tok == '+') {
		advance();
		first = tok_arg;
	}
	if (!parse_int())
		return false;
	if (!with_range || tok != '-')
		return true;
	advance();
	CmdArg *second = tok_arg;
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
	if (tok == '\n')
		return true;
	if (tok != A_VALUE)
		return syntax_error();
	Node *n = tok_arg->a_node;
	if ((n->flags & STRING) == 0) {
		zzerror(_("argument not a string"));
		return false;
	}
	tok_arg->type = ARG_STRING;
	tok_arg->a_string = copy_text(n->stptr, n->stlen);
	unref(n);
	advance();
	return true;
}

/* Int (then a condition when asked) read with value mode for what follows. */
static bool int_then_condition(bool condition)
{
	if (tok == '+')
		advance();
	if (tok != A_INTEGER)
		return syntax_error();
	if (tok_arg->a_int == 0) {
		zzerror(_("non-zero integer value"));
		return false;
	}
	if (condition)
		want_nodeval = true;
	advance();
	return !condition || opt_condition();
}

/* Places of break, tbreak, until, clear and list. */
enum PlaceKind { PLACE_BREAK, PLACE_PLAIN, PLACE_LIST };

static bool after_filename(PlaceKind kind)
{
	if (tok == A_WORD) {
		CmdArg *w = tok_arg;
		advance();
		return to_function(w);
	}
	if (kind == PLACE_BREAK)
		return int_then_condition(true);
	return parse_int_or_range(kind == PLACE_LIST);
}

static bool parse_place(PlaceKind kind)
{
	if (tok == '\n')
		return true;
	if (kind == PLACE_LIST && (tok == '+' || tok == '-')) {
		int sign = tok;
		advance();
		if (tok == '\n') {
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
	if (tok != A_WORD)
		return syntax_error();
	CmdArg *w = tok_arg;
	advance();
	if (tok != ':')
		return to_function(w);
	advance();
	return after_filename(kind);
}

/* Int and Range items, no separators. */
static bool parse_list()
{
	while (tok != '\n')
		if (!parse_int_or_range(true))
			return false;
	return true;
}

static bool parse_keyword(const char *what)
{
	if (tok != A_WORD)
		return syntax_error();
	int k = find_argument(tok_arg->a_string);
	if (k < 0) {
		zzerror(_("%s: invalid option - \"%s\""), what, tok_arg->a_string);
		return false;
	}
	efree(tok_arg->a_string);
	tok_arg->type = ARG_KEYWORD;
	tok_arg->a_int = zz_debug_argtab[k].value;
	advance();
	return true;
}

/* Removes the records after `before` (all when null) and answers them. */
static CmdArg *detach_after(CmdArg *before)
{
	CmdArg *group = before == nullptr ? arg_list : before->next;
	if (before == nullptr)
		arg_list = nullptr;
	else
		before->next = nullptr;
	arg_tail = before;
	return group;
}

/* Bracket groups, each joined into one ARG_VALUE; answers their count or -1. */
static int parse_subscripts()
{
	int groups = 0;
	while (tok == '[') {
		CmdArg *before = arg_tail;
		advance();
		int count = 0;
		for (;;) {
			if (!parse_value())
				return -1;
			count++;
			if (tok != ',')
				break;
			advance();
		}
		if (tok != ']') {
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

static bool parse_print_item()
{
	if (tok == '$') {
		advance();
		if (tok != A_VALUE)
			return syntax_error();
		if ((tok_arg->a_node->flags & NUMBER) == 0) {
			zzerror(_("non-numeric value for field number"));
			return false;
		}
		tok_arg->type = ARG_FIELD;
		advance();
		return true;
	}
	bool at = tok == '@';
	if (at)
		advance();
	if (tok != A_NAME)
		return syntax_error();
	CmdArg *name = tok_arg;
	advance();
	if (at)
		name->type = ARG_ARRAY;
	if (tok != '[')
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
	if (tok == '@')
		return syntax_error();
	if (!parse_print_item())
		return false;
	return tok == stop || syntax_error();
}

static bool parse_var()
{
	return parse_var_until('\n');
}

/* set: Var "=" Value. */
static bool parse_set()
{
	if (!parse_var_until('='))
		return false;
	advance();
	return parse_value() && (tok == '\n' || syntax_error());
}

static bool parse_print()
{
	if (tok == '\n')
		return syntax_error();
	while (tok != '\n') {
		if (!parse_print_item())
			return false;
		if (tok == ',')
			advance();
	}
	return true;
}

static bool parse_option()
{
	if (tok == '\n')
		return true;
	if (tok != A_WORD)
		return syntax_error();
	if (find_option(tok_arg->a_string) < 0) {
		zzerror(_("option: invalid parameter - \"%s\""), tok_arg->a_string);
		return false;
	}
	advance();
	if (tok == '\n')
		return true;
	if (tok != '=')
		return syntax_error();
	advance();
	if (tok == '\n') {	/* an empty value: the setter gets "" */
		CmdArg *a = mk_cmdarg(ARG_STRING);
		a->a_string = copy_text("", 0);
		append_cmdarg(a);
		return true;
	}
	if (tok != A_WORD)
		return syntax_error();
	advance();
	return true;
}

/* An Int naming a breakpoint or watchpoint; the message when it names neither. */
static bool parse_item_number(const char *message)
{
	if (tok == '+')
		advance();
	if (tok != A_INTEGER)
		return syntax_error();
	int num = (int) tok_arg->a_int;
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
	want_nodeval = true;
	advance();
	return opt_condition();
}

/* commands [Int]: the item must exist, and lists do not nest. */
static bool parse_commands()
{
	if (in_commands) {
		zzerror(_("Can't use command `commands' for breakpoint/watchpoint commands"));
		return false;
	}
	if (tok == '\n') {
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
	if (eval_len + len + 512 > eval_room) {
		eval_room = eval_len + len + 512;
		erealloc(eval_text, char *, eval_room + 1, "append_statement");
	}
	std::memcpy(eval_text + eval_len, text, len);
	eval_len += len;
}

/* A stored command string (a restart) holds the opening and the closing brace already. */
static bool from_stored_string()
{
	return read_a_line == read_commands_string;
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
	char *text = eval_text;
	erealloc(text, char *, eval_len + 1, "append_statement");
	text[eval_len] = '\0';
	eval_text = nullptr;
	eval_len = eval_room = 0;
	return text;
}

static const char *normal_prompt()
{
	return in_commands ? commands_prompt : dtesk_prompt;
}

/* eval with local names: the statement lines that follow are collected until "end". */
static void start_eval(CmdArg *names)
{
	eval_len = 0;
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
	in_eval = true;
	if (input_from_tty) {
		dbg_prompt = eval_prompt;
		std::fprintf(out_fp, _("Type tesk statement(s). End with the command \"end\"\n"));
	}
}

/* eval "text" runs the text; eval [names] starts collecting statement lines. */
static bool parse_eval()
{
	if (tok == A_VALUE) {
		Node *n = tok_arg->a_node;
		if ((n->flags & STRING) == 0) {
			zzerror(_("argument not a string"));
			return false;
		}
		static const char head[] = "function @eval(){\n";
		size_t len = sizeof(head) - 1 + n->stlen + 3;
		char *text;
		emalloc(text, char *, len, "parse_eval");
		std::snprintf(text, len, "%s%.*s\n}", head, (int) n->stlen, n->stptr);
		tok_arg->type = ARG_STRING;
		tok_arg->a_string = text;
		unref(n);
		advance();
		return true;
	}
	CmdArg *names = tok == A_NAME ? tok_arg : nullptr;
	while (tok == A_NAME) {
		advance();
		if (tok == ',')
			advance();
	}
	if (tok != '\n')
		return syntax_error();
	start_eval(names);
	return true;
}

/* ------------------------------------------------ command lists */

void begin_commands_typing(const char *what, int num)
{
	in_commands = true;
	if (!input_from_tty)
		return;
	dbg_prompt = commands_prompt;
	std::fprintf(out_fp, _("Type commands for when %s %d is hit, one per line.\n"), what, num);
	std::fprintf(out_fp, _("End with the command \"end\"\n"));
}

void end_commands_typing()
{
	in_commands = false;
	dbg_prompt = dtesk_prompt;
}

/* ------------------------------------------------ the other argument forms */

/* watch: Var, then an optional quoted condition. */
static bool parse_watch()
{
	if (tok == '@')
		return syntax_error();
	return parse_print_item() && opt_condition();
}

/* printf: values and Vars separated by commas. */
static bool parse_printf()
{
	for (;;) {
		if (tok == A_VALUE)
			advance();
		else if (tok == '@')
			return syntax_error();
		else if (!parse_print_item())
			return false;
		if (tok != ',')
			return true;
		advance();
	}
}

static bool parse_source()
{
	if (tok != A_WORD)
		return syntax_error();
	if (in_cmd_src(tok_arg->a_string)) {
		zzerror(_("source \"%s\": already sourced."), tok_arg->a_string);
		return false;
	}
	advance();
	return true;
}

static bool opt_word()
{
	if (tok == A_WORD)
		advance();
	return true;
}

/* The arguments of the command in row cmd_idx, up to the end of the line. */
static bool parse_arguments()
{
	CmdType type = zz_debug_cmdtab[cmd_idx].type;
	switch (type) {
	case CMD_PRINT:
	case CMD_PRINTF:
	case CMD_RETURN:
	case CMD_EVAL:
	case CMD_SET:
	case CMD_DISPLAY:
	case CMD_WATCH:
		want_nodeval = true;
		break;
	default:
		break;
	}
	advance();
	switch (type) {
	case CMD_CONTINUE: case CMD_NEXT: case CMD_NEXTI: case CMD_STEP: case CMD_STEPI:
		return opt_int();
	case CMD_UP: case CMD_DOWN: case CMD_BACKTRACE: case CMD_FRAME:
		return opt_signed_int();
	case CMD_HELP: case CMD_DUMP:
		return opt_word();
	case CMD_QUIT: case CMD_RUN: case CMD_FINISH:
		return true;
	case CMD_END:
		if (in_commands)
			return true;
		zzerror(_("`end' valid only in command `commands' or `eval'"));
		return false;
	case CMD_SILENT:
		if (in_commands)
			return true;
		zzerror(_("`silent' valid only in command `commands'"));
		return false;
	case CMD_INFO:
		return parse_keyword("info");
	case CMD_TRACE:
		return parse_keyword("trace");
	case CMD_SOURCE:
		return parse_source();
	case CMD_IGNORE:
		if (!parse_int())
			return false;
		if (tok != A_INTEGER)
			return syntax_error();
		advance();
		return true;
	case CMD_ENABLE:
		if (tok == A_WORD && !parse_keyword("enable"))
			return false;
		return parse_list();
	case CMD_DISABLE: case CMD_DELETE: case CMD_UNDISPLAY: case CMD_UNWATCH:
		return parse_list();
	case CMD_DISPLAY:
		return tok == '\n' || parse_var();
	case CMD_WATCH:
		return parse_watch();
	case CMD_SET:
		return parse_set();
	case CMD_BREAK: case CMD_TBREAK:
		return parse_place(PLACE_BREAK);
	case CMD_UNTIL: case CMD_CLEAR:
		return parse_place(PLACE_PLAIN);
	case CMD_LIST:
		return parse_place(PLACE_LIST);
	case CMD_PRINT:
		return parse_print();
	case CMD_PRINTF:
		return parse_printf();
	case CMD_RETURN:
		return tok == '\n' || parse_value();
	case CMD_OPTION:
		return parse_option();
	case CMD_CONDITION:
		return parse_condition_command();
	case CMD_COMMANDS:
		return parse_commands();
	case CMD_EVAL:
		return parse_eval();
	}
	return syntax_error();
}

static bool repeatable(CmdType type)
{
	return type == CMD_LIST || type == CMD_NEXT || type == CMD_STEP || type == CMD_NEXTI
		|| type == CMD_STEPI || type == CMD_CONTINUE;
}

static void end_line()
{
	cmd_idx = -1;
	want_nodeval = false;
	if (line_buf != nullptr)
		release_line();
	free_cmdarg(arg_list);
	arg_list = arg_tail = nullptr;
	line_errors = 0;
}

/* Inside a command list an eval command carries "eval" as its text. */
static void prepend_eval_text()
{
	if (!in_commands)
		return;
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = copy_text("eval", 4);
	a->next = arg_list;
	arg_list = a;
	if (arg_tail == nullptr)
		arg_tail = a;
}

/* The "end" of collected eval statements: the text becomes the eval command's argument. */
static void end_eval()
{
	in_eval = false;
	dbg_prompt = normal_prompt();
	free_cmdarg(arg_list);
	arg_list = arg_tail = nullptr;
	CmdArg *a = mk_cmdarg(ARG_STRING);
	a->a_string = finish_eval_text();
	append_cmdarg(a);
	prepend_eval_text();
	cmd_idx = find_command("eval", 4);
	advance();
}

/* Parses the rest of a command line; false when nothing is to run. */
static bool parse_command_line()
{
	if (in_eval && zz_debug_cmdtab[cmd_idx].type == CMD_END) {
		end_eval();
	} else {
		bool ok = parse_arguments() && (tok == '\n' || syntax_error());
		if (!ok || line_errors > 0 || in_eval)
			return false;
		if (zz_debug_cmdtab[cmd_idx].type == CMD_EVAL)
			prepend_eval_text();
	}
	return tok == '\n' || syntax_error();
}

int zzparse()
{
	for (;;) {
		advance();
		if (tok == A_STATEMENT)
			append_statement(tok_arg->a_string);
		if (tok == A_STATEMENT || tok == '\n') {
			end_line();
			continue;
		}
		bool run = parse_command_line();
		while (tok != '\n')
			advance();
		if (!run || line_errors > 0) {
			end_line();
			continue;
		}
		const command_row *row = &zz_debug_cmdtab[cmd_idx];
		bool collected = in_commands;
		if (repeatable(row->type) && arg_list == nullptr && input_from_tty && !collected)
			repeat_idx = cmd_idx;
		else
			repeat_idx = -1;
		CmdArg *args = arg_list;
		arg_list = arg_tail = nullptr;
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
			std::fprintf(out_fp, _("undefined command: %s\n"), arg->a_string);
			return 0;
		}
		std::fprintf(out_fp, "%s\n", zz_debug_cmdtab[i].help_txt);
		if (zz_debug_cmdtab[i].type == CMD_OPTION)
			option_help();
		return 0;
	}
	if (arg != nullptr)
		return 0;
	for (int i = 0; zz_debug_cmdtab[i].name != nullptr; i++) {
		gprintf(out_fp, "%s:\n", zz_debug_cmdtab[i].name);
		gprintf(out_fp, "\t%s\n", _(zz_debug_cmdtab[i].help_txt));
	}
	return 0;
}
