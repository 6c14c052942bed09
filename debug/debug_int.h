/*
 * debug_int.h: the debugger's own records and the names its files share:
 * command arguments and the command table, command sources, the stepping
 * request, breakpoints, display and watch items with their command lists,
 * options, the instruction printer and the listing state. Nothing outside
 * debug/ includes it; the rest of tesk sees debug/debug.h.
 */
#ifndef TESK_DEBUG_DEBUG_INT_H
#define TESK_DEBUG_DEBUG_INT_H

#include <csetjmp>
#include <cstdarg>
#include "core/awk.h"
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

/* Command types, numbered as the command table orders them (29 unused). */
enum CmdType {
	CMD_BACKTRACE = 1, CMD_BREAK, CMD_CLEAR, CMD_COMMANDS, CMD_CONDITION,
	CMD_CONTINUE, CMD_DELETE, CMD_DISABLE, CMD_DISPLAY, CMD_DOWN, CMD_DUMP,
	CMD_ENABLE, CMD_END, CMD_EVAL, CMD_FINISH, CMD_FRAME, CMD_HELP, CMD_IGNORE,
	CMD_INFO, CMD_LIST, CMD_NEXT, CMD_NEXTI, CMD_OPTION, CMD_PRINT, CMD_PRINTF,
	CMD_QUIT, CMD_RETURN, CMD_RUN, CMD_SET = 30, CMD_SILENT, CMD_SOURCE,
	CMD_STEP, CMD_STEPI, CMD_TBREAK, CMD_TRACE, CMD_UNDISPLAY, CMD_UNTIL,
	CMD_UNWATCH, CMD_UP, CMD_WATCH
};

/* Keyword values of the keyword table. */
enum {
	A_ARGS = 1, A_BREAK, A_DEL, A_DISPLAY, A_FRAME, A_FUNCTIONS, A_LOCALS,
	A_ONCE, A_SOURCE, A_SOURCES, A_TRACE_ON, A_TRACE_OFF, A_VARIABLES, A_WATCH
};

/* A handler answers 1 to resume the program, 0 to read the next command. */
using CmdHandler = int (*)(CmdArg *arg, int cmd);

struct command_row {
	const char *name;
	const char *abbrvn;
	CmdType type;
	int token;
	CmdHandler handler;
	const char *help_txt;
};

extern const command_row zz_debug_cmdtab[];

int zzparse();
int find_command(const char *name, size_t length);
/* Command-list typing: what ("breakpoint" or "watchpoint") and its number; the end command. */
void begin_commands_typing(const char *what, int num);
void end_commands_typing();
CmdHandler get_command(int type);
const char *get_command_name(int type);
void zzerror(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* ------------------------------------------------ command sources */

enum EndOfInput { END_POP, END_QUIT, END_FATAL };

using LineReader = char *(*)(const char *prompt);

extern int input_fd;
extern const char *const commands_prompt;
extern const char *const eval_prompt;
extern bool input_from_tty;
extern LineReader read_a_line;
extern FILE *out_fp;
extern char *dtesk_prompt;
extern const char *dbg_prompt;
extern bool prog_running;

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

struct StepState {
	long frame_depth;
	int sourceline;
	const char *source;
	Instruction *target;
	int repeat_count;
	bool show_frame;
	bool show_return;
	int break_point;
	int watch_point;
	bool (*check)(Instruction **pc);
	int command;
};

extern StepState stop;
extern Instruction *cur_pc;
extern int cur_rule;
extern long cur_frame;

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

Node *execute_code(Instruction *code);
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

/* Circular list head; the newest follows it, so walking prev visits the oldest first. */
extern BreakPoint breakpoints;
/* Breakpoints and watch items share one numbering; the highest given so far. */
extern int item_counter;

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

/* Circular list heads; the newest follows the head, so walking prev visits the oldest first. */
extern TrackedItem display_list, watch_list;

TrackedItem *find_item(TrackedItem *list, long num);
TrackedItem *add_item(TrackedItem *list, ArgType kind, Node *symbol, const char *name, bool is_param);
void delete_item(TrackedItem *d);
int initialize_watch_item(TrackedItem *w);
bool check_watchpoint();
void print_watch_item(TrackedItem *w);
void display_all();
void info_items(TrackedItem *list);

/* ------------------------------------------------ sources and listing */

extern SourceFile *cur_srcfile;
extern int last_printed_line;
extern int last_print_count;

SourceFile *source_find(const char *name);
int print_lines(const char *src, int start_line, int nlines);

/* ------------------------------------------------ options */

extern int list_size;
extern int do_trace;
extern int do_save_options;

int find_option(const char *name);
void option_help();
void set_tesk_output(const char *file);
void save_options(const char *file);
int gprintf(FILE *fp, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* The options in table order, for saving across a restart. */
struct OptionValue {
	const char *name;
	const int *num_val;	/* or null for a text option */
	const char *const *str_val;
};
int option_count();
OptionValue option_value(int index);
/* Sets the first option whose name starts with the given text. */
void restore_option(const char *name, size_t len, const char *value);

/* ------------------------------------------------ instruction printer */

using PrintFunc = int (*)(FILE *, const char *, ...);

Instruction *print_instruction(Instruction *pc, PrintFunc print_func, FILE *fp, bool in_dump);

/* ------------------------------------------------ restart */

/* Takes the saved state out of the environment; true when restarting. */
bool take_restart_state();
/* Recreates breakpoints, watch and display items and options; answers whether to run at once. */
bool restore_restart_state();
[[noreturn]] void restart(bool run);
char *read_commands_string(const char *prompt);

/* ------------------------------------------------ handlers */

int do_backtrace(CmdArg *, int);
int do_breakpoint(CmdArg *, int);
int do_clear(CmdArg *, int);
int do_commands(CmdArg *, int);
int do_condition(CmdArg *, int);
int do_continue(CmdArg *, int);
int do_delete_breakpoint(CmdArg *, int);
int do_display(CmdArg *, int);
int do_disable_breakpoint(CmdArg *, int);
int do_down(CmdArg *, int);
int do_dump_instructions(CmdArg *, int);
int do_enable_breakpoint(CmdArg *, int);
int do_eval(CmdArg *, int);
int do_finish(CmdArg *, int);
int do_frame(CmdArg *, int);
int do_help(CmdArg *, int);
int do_ignore_breakpoint(CmdArg *, int);
int do_info(CmdArg *, int);
int do_list(CmdArg *, int);
int do_next(CmdArg *, int);
int do_nexti(CmdArg *, int);
int do_option(CmdArg *, int);
int do_print_f(CmdArg *, int);
int do_print_var(CmdArg *, int);
int do_quit(CmdArg *, int);
int do_return(CmdArg *, int);
int do_set_var(CmdArg *, int);
int do_run(CmdArg *, int);
int do_source(CmdArg *, int);
int do_step(CmdArg *, int);
int do_stepi(CmdArg *, int);
int do_tmp_breakpoint(CmdArg *, int);
int do_trace_instruction(CmdArg *, int);
int do_undisplay(CmdArg *, int);
int do_until(CmdArg *, int);
int do_unwatch(CmdArg *, int);
int do_up(CmdArg *, int);
int do_watch(CmdArg *, int);

#endif
