/*
 * debug_int.h: the debugger's own records and the names its files share:
 * command arguments and the command types, command sources, the stepping
 * request, breakpoints, display and watch items with their command lists,
 * options, the instruction printer, restart, and the one record of all
 * the debugger's mutable state (dbg). Nothing outside debug/ includes it;
 * the rest of tesk sees debug/debug.h.
 */
#ifndef TESK_DEBUG_DEBUG_INT_H
#define TESK_DEBUG_DEBUG_INT_H

#include <csetjmp>
#include <cstdarg>
#include <string>
#include "core/awk.h"
#include "debug/commands.h"
#include "parser/parser.h"

/* ------------------------------------------------ command arguments */

enum ArgType {
	ARG_KEYWORD = 42, ARG_INT, ARG_STRING, ARG_VARIABLE, ARG_VALUE, ARG_FIELD,
	ARG_ARRAY, ARG_SUBSCRIPT, ARG_FUNCTION, ARG_RANGE
};

struct CmdArg {
	CmdArg *next;
	ArgType type;
	union {
		long a_int;	/* ARG_INT, ARG_RANGE, ARG_KEYWORD */
		char *a_string;	/* ARG_STRING, ARG_VARIABLE, ARG_ARRAY, ARG_SUBSCRIPT */
		Node *a_node;	/* ARG_VALUE, ARG_FIELD, ARG_FUNCTION */
	};
	int a_count;		/* ARG_ARRAY, ARG_SUBSCRIPT: bracket groups that follow */
};

CmdArg *mk_cmdarg(ArgType type);
void free_cmdarg(CmdArg *list);

/* Command types: 0 is none, then one for each row of the command list, in its order. */
enum CmdType {
	CMD_NONE,
#define X(type, ...) CMD_##type,
	TESK_DEBUG_COMMANDS(X)
#undef X
};

/* Keyword values; 0 is none. */
enum KeywordValue {
	A_NONE,
#define X(value, ...) A_##value,
	TESK_DEBUG_KEYWORDS(X)
#undef X
};

/*
 * The handlers, one per command (some serve several). A handler takes the
 * argument list and the command type and answers 1 to resume the program,
 * 0 to read the next command.
 */
using CmdHandler = int (*)(CmdArg *arg, int cmd);
#define X(type, name, abbreviation, handler, ...) int handler(CmdArg *arg, int cmd);
TESK_DEBUG_COMMANDS(X)
#undef X

int zzparse();
int find_command(const char *name, size_t length);
/* Command-list typing: what ("breakpoint" or "watchpoint") and its number; the end command. */
void begin_commands_typing(const char *what, int num);
void end_commands_typing();
CmdHandler get_command(int type);
void zzerror(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* ------------------------------------------------ command sources */

enum EndOfInput { END_POP, END_QUIT, END_FATAL };

using LineReader = char *(*)(const char *prompt);

/* One command source; the stack's top is the newest. */
struct command_input {
	int descriptor;		/* -1 for a stored command string */
	bool terminal;
	LineReader reader;
	int (*closer)(int);	/* none for standard input and stored strings */
	EndOfInput end_of_input;
	int pushed_by;		/* CMD_SOURCE for a file read by source, else 0 */
	char *source_name;	/* owned: the -D script and source files */
	command_input *next;
};

extern const char *const commands_prompt;
extern const char *const eval_prompt;

char *g_readline(const char *prompt);
void d_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void vd_error(const char *format, va_list args);
int push_cmd_src(int fd, bool terminal, LineReader reader, int (*closer)(int), int pushed_by, EndOfInput eoi);
int pop_cmd_src();
int get_eof_status();
bool in_cmd_src(const char *name);
bool prompt_yes_no(const char *message, char yes, bool dflt, FILE *fp);
/* Arming one level deeper saves the enclosing return point; disarming restores it. */
void arm_fatal_tag(jmp_buf saved);
void disarm_fatal_tag(jmp_buf saved);
void close_all();

/* ------------------------------------------------ stopping and stepping */

/* The stepping request: what the program waits for before it stops again. */
struct StepState {
	long frame_depth;	/* the call depth the request compares with */
	int sourceline;		/* ... and the position */
	const char *source;
	Instruction *target;	/* until: the place to stop at; return: the place to jump to */
	int repeat_count;	/* line or instruction changes still to wait for */
	bool show_frame;	/* the stop report includes the frame line */
	bool show_return;	/* finish shows the returned value */
	int break_point;	/* the breakpoint of the current stop, 0 for none */
	int watch_point;	/* the watchpoint of the current stop, 0 for none */
	bool (*check)(Instruction **pc);	/* the request's test, null for none */
	int command;		/* the type of the command that made it, 0 for none */
};

bool debug_pre_execute(Instruction **pc);
void debug_post_execute(Instruction *pc);

/* ------------------------------------------------ conditions and eval */

/*
 * A compiled stop condition; no code means unconditional. func is the
 * function whose parameters the condition may name (null: globals only);
 * the condition is tested only while that function runs.
 */
struct StopCondition {
	Instruction *code;
	Context *ctxt;
	char *expr;
	Node *func;
};

/* own_depth: the call depth at which the code's own statements run. */
Node *execute_code(Instruction *code, long own_depth);
bool pre_execute_code(Instruction **pi);
/* kind: CMD_BREAK or CMD_WATCH; 0 when set or removed, -1 when unchanged. */
int parse_condition(int kind, int number, char *text);
bool condition_triggered(StopCondition *cndn);
void free_condition(StopCondition *cndn);

/* ------------------------------------------------ command lists */

/* One command of a breakpoint's or watch item's list; the head is embedded in the item. */
struct StoredCommand {
	StoredCommand *next, *prev;
	int type;
	char *text;	/* the line as typed */
	CmdArg *args;
};

void init_command_list(StoredCommand *head);
void delete_command_list(StoredCommand *head);
/* Runs the list of breakpoint or watchpoint num; true when one of its commands resumed the program. */
bool execute_commands(int kind, int num);
/* CMD_BREAK, CMD_WATCH or 0; with any, the newest item is chosen and *num set to it. */
int has_break_or_watch_point(int *num, bool any);

/* ------------------------------------------------ breakpoints */

enum BreakFlag : uint16_t { BREAK_ENABLED = 1, BREAK_ONCE = 2, BREAK_DELETE = 4, BREAK_IGNORING = 8 };

struct BreakPoint {
	BreakPoint *next, *prev;
	int number;
	long ignore_count;
	long hit_count;
	char *source_name;
	Instruction *bpi;
	StoredCommand commands;
	bool silent;
	uint16_t flags;
	StopCondition cndn;
};

Instruction *find_rule(const char *src, long lineno);
BreakPoint *find_breakpoint(long num);
BreakPoint *set_breakpoint_at(Instruction *rp, int line, bool silent);
void delete_breakpoint(BreakPoint *b);
int breakpoint_triggered(BreakPoint *b);
bool line_has_breakpoint(const SourceFile *s, int line);

/* ------------------------------------------------ frames and symbols */

Node *find_frame(long num);
void print_frame(Node *func, const char *src, int srcline);
void print_numbered_frame(long num);
Node *find_symbol(const char *name, bool *is_param);
Node *find_array(const char *name);
void print_symbol(Node *r, bool is_param);
void print_field(long num);
/* The condition and command list lines of info break, display and watch. */
void info_condition_and_commands(const StopCondition *cndn, const StoredCommand *commands);

/* ------------------------------------------------ display and watch items */

enum ItemFlag { ITEM_PARAMETER = 1, ITEM_ELEMENT = 2, ITEM_FIELD = 4, ITEM_OLD_COUNT = 8, ITEM_NEW_COUNT = 0x10 };

/* A display item or watchpoint: a variable, an array element or a field. */
struct TrackedItem {
	TrackedItem *next, *prev;
	int number;		/* in a display list head: the list's counter */
	Node *symbol;		/* variable or array; for a field its number value */
	Node **subs;		/* element: owned text copies, outermost first */
	int num_subs;
	char *sname;		/* owned copy of the name */
	long frame_depth;	/* parameter: call depth minus the selected frame */
	StoredCommand commands;
	bool silent;
	StopCondition cndn;	/* watch items only */
	Node *cur_value;	/* last seen state: a counted copy, or none ... */
	long cur_count;		/* ... or an element count (ITEM_NEW_COUNT) */
	Node *old_value;
	long old_count;		/* ITEM_OLD_COUNT */
	int flags;
};

TrackedItem *find_item(TrackedItem *list, long num);
TrackedItem *add_item(TrackedItem *list, ArgType kind, Node *symbol, const char *name, bool is_param);
void delete_item(TrackedItem *d);
int initialize_watch_item(TrackedItem *w);
bool check_watchpoint();
void print_watch_item(TrackedItem *w);
void display_all();
void info_items(TrackedItem *list);
/* A function frame was removed: its parameters' items go (frame_popped_hook). */
void frame_popped();

/* ------------------------------------------------ sources and listing */

SourceFile *source_find(const char *name);
int print_lines(const char *src, int start_line, int nlines);

/* ------------------------------------------------ options */

/* A row of the option table: exactly one of the two variables is set. */
struct option_row {
	const char *name;
	int *num_val;
	char **str_val;
	void (*assign)(const char *value);
	const char *help_txt;
};

/* The options in their order, ended by a row without a name. */
extern const option_row option_list[];

int find_option(const char *name);
void option_help();
void set_tesk_output(const char *file);
void save_options(const char *file);
int gprintf(FILE *fp, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* Sets the first option whose name starts with the given text. */
void restore_option(const char *name, size_t len, const char *value);

/* ------------------------------------------------ instruction printer */

using PrintFunc = int (*)(FILE *, const char *, ...);

Instruction *print_instruction(Instruction *pc, PrintFunc print_func, FILE *fp, bool in_dump);

/* ------------------------------------------------ restart */

/* The kinds of state carried across a restart, each in its environment variable. */
enum RestartKind { KIND_BREAK = 1, KIND_WATCH, KIND_DISPLAY, KIND_HISTORY, KIND_OPTION, KIND_COUNT };

/* Takes the saved state out of the environment; true when restarting. */
bool take_restart_state();
/* Recreates breakpoints, watch and display items and options; answers whether to run at once. */
bool restore_restart_state();
[[noreturn]] void restart(bool run);
char *read_commands_string(const char *prompt);

/* ------------------------------------------------ the debugger's state */

/*
 * Every mutable variable of the debugger, in one record with one
 * instance, dbg. What several files share sits in the record itself; the
 * working state that one file keeps to itself is a record of its own,
 * named for that file's concern. The fatal return point stays outside
 * (debug/debug.h): the diagnostics of core/ jump through it.
 */

/* The command language's state for the line being read, and the collection of eval text (command.cpp). */
struct CommandParser {
	char *line_buf;		/* the line in hand, null when none */
	const char *lexptr, *lexend;
	int cmd_idx;		/* row of the command being read, -1 before its word */
	bool want_nodeval;	/* value mode */
	CmdArg *arg_list, *arg_tail;
	CmdArg *last_arg;	/* the record the last token appended, or null */
	int line_errors;
	int repeat_idx;		/* the row an empty line repeats, -1 for none */
	int quit_eofs;		/* end-of-input rule of a -D script applied so far */
	bool in_eval;		/* eval statement lines are being collected */
	bool in_commands;	/* a breakpoint's command list is being typed */
	char *eval_text;	/* the eval text being collected: the definition of @eval */
	size_t eval_len, eval_room;
	int tok;		/* the parser's lookahead token ... */
	CmdArg *tok_arg;	/* ... and its argument record, or null */
};

/* The option variables (option.cpp); the prompt option is dtesk_prompt. */
struct DebugOptions {
	int history_size = 100;
	int list_size = 15;
	char *output_file = const_cast<char *>("/dev/stdout");	/* owned unless /dev/stdout or /dev/stderr */
	int do_save_history = 1;
	int do_save_options = 1;
	int do_trace = 0;
};

/* The window of the last listing and the buffer of a printed line (source.cpp). */
struct ListingState {
	int last_printed_line;
	int last_print_count;
	char *linebuf;
	size_t linebuf_len;
};

/* The instruction printer's memory (dump.cpp). */
struct DumpState {
	int prefix_width;	/* of the line prefix, from the first instruction ever printed */
	Node *param_func;	/* the function whose parameter names name parameter operands */
};

/* What the environment held at start-up, and the stored command string being replayed (restart.cpp). */
struct RestartState {
	std::string saved_state[KIND_COUNT];
	bool state_present[KIND_COUNT];
	bool run_at_once;
	std::string commands_string;
	size_t commands_pos;
};

struct DebuggerState {
	/* the streams and the command sources */
	FILE *out_fp;			/* the debugger's own output */
	command_input *cmd_src;		/* the top of the stack of sources */
	int input_fd;			/* input_fd, input_from_tty and read_a_line mirror the top source */
	bool input_from_tty;
	LineReader read_a_line;
	char *dtesk_prompt;		/* owned: the main prompt */
	const char *dbg_prompt;		/* the prompt handed to the reader */

	/* the program's run */
	bool prog_running;
	bool need_restart;		/* the next run restarts the process */
	bool restarting;		/* this process was started by a restart */

	/* stopping and stepping */
	StepState stop;			/* the stepping request */
	Instruction *cur_pc;		/* the instruction about to execute */
	int cur_rule;			/* the kind of the rule being executed, an index into ruletab */
	long cur_frame;			/* the selected frame; 0 at every instruction */
	bool stop_blocked;		/* inside an assignment whose hook must run first */
	int last_rule;			/* rule kind named by the last stop report */

	/*
	 * Circular list heads; the newest follows the head, so walking prev
	 * visits the oldest first. The display list's head numbers its items;
	 * breakpoints and watch items share item_counter, the highest number
	 * given so far.
	 */
	BreakPoint breakpoints;
	TrackedItem display_list, watch_list;
	int item_counter;

	/* the command list being typed between commands and end, and its owner's silent flag */
	StoredCommand *typing_list;
	bool *typing_silent;

	SourceFile *cur_srcfile;	/* the program source that listings use by default */
	int invalid_symbol;		/* names of a condition being compiled that name nothing */
	long code_depth;		/* the call depth of the eval or condition code running */

	CommandParser parser;
	DebugOptions options;
	ListingState listing;
	DumpState dump;
	RestartState restart_state;
};

extern DebuggerState dbg;

/* Puts the whole state to its start: nothing made, options at their defaults. */
void reset_debug_state();

#endif
