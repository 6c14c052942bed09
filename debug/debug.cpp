/*
 * debug.cpp: the debugger's state (dbg) with its reset, its start-up and
 * its command sources: the stack of sources with their end-of-input
 * rules, the line reader, the error writer, the yes/no question, the
 * source command, and the run and quit commands with the fatal return
 * point around the program. A run after the program has ended restarts
 * the process (restart.cpp).
 */
#include "debug/debug.h"
#include "debug/debug_int.h"
#include "extension/ext.h"
#include "interp/interp.h"
#include "io/io.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One jump target serves every level: arm_fatal_tag() copies the outer one into its caller's
// buffer. fatal_tag_valid is the nesting depth, and at zero return_to_fatal_tag() just returns.
jmp_buf fatal_tag;
int fatal_tag_valid = 0;

DebuggerState dbg;

const char *const commands_prompt = "> ";
const char *const eval_prompt = "@> ";
static const char options_file[] = "./.teskrc";

static void init_item_list(TrackedItem *head)
{
	head->next = head->prev = head;
}

void reset_debug_state()
{
	// The assignment overwrites the whole state, so the list heads, which must point at themselves
	// when empty, can only be linked after it.
	dbg = DebuggerState{};
	dbg.out_fp = stdout;
	dbg.breakpoints.next = dbg.breakpoints.prev = &dbg.breakpoints;
	init_item_list(&dbg.display_list);
	init_item_list(&dbg.watch_list);
	dbg.parser.cmd_idx = -1;
	dbg.parser.repeat_idx = -1;
}

/* A fatal error while the debugger runs program or eval code comes back to it. */
void return_to_fatal_tag(int status)
{
	if (fatal_tag_valid > 0) {
		// The status is stored first because longjmp() does not return; do_run() prints it later.
		core_state.exit_val = status;
		std::longjmp(fatal_tag, 1);
	}
}

/* Before the environment can reach the program (ENVIRON, children), the restart state is taken out of it. */
void init_debug()
{
	// The reset must come before dbg.restarting is set, since it would overwrite the flag.
	reset_debug_state();
	register_exec_hook(debug_pre_execute, debug_post_execute);
	frame_popped_hook = frame_popped;
	dbg.restarting = take_restart_state();
}

// Call this before setjmp(fatal_tag), or the buffer saves the new target instead of the outer one.
// With a program running, the depth goes from 1 to 2, and disarm_fatal_tag() brings it back to 1
// and restores the outer target. From 0 there is no outer target, so disarming copies nothing.
void arm_fatal_tag(jmp_buf saved)
{
	std::memcpy(saved, fatal_tag, sizeof(jmp_buf));
	fatal_tag_valid++;
}

void disarm_fatal_tag(jmp_buf saved)
{
	assert(fatal_tag_valid > 0);	/* every disarming follows its arming */
	if (--fatal_tag_valid > 0)
		std::memcpy(fatal_tag, saved, sizeof(jmp_buf));
}

void vd_error(const char *format, va_list args)
{
	std::fprintf(dbg.out_fp, "%s", _("error: "));
	std::vfprintf(dbg.out_fp, format, args);
	std::fputc('\n', dbg.out_fp);
}

void d_error(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vd_error(format, args);
	va_end(args);
}

/* ------------------------------------------------ command sources */

static void set_current(const command_input *cs)
{
	// These three fields mirror the top of the source stack. The line reader and the prompts use
	// only the copies, so each push and pop has to refresh them.
	dbg.input_fd = cs->descriptor;
	dbg.input_from_tty = cs->terminal;
	dbg.read_a_line = cs->reader;
}

// The new source goes on top and is read until it is popped. A null closer leaves the descriptor
// open on popping, as debug_prog() needs for standard input.
int push_cmd_src(int fd, bool terminal, LineReader reader, int (*closer)(int), int pushed_by, EndOfInput eoi)
{
	command_input *cs;
	ezalloc(cs, command_input *, sizeof(command_input), "push_cmd_src");
	cs->descriptor = fd;
	cs->terminal = terminal;
	cs->reader = reader;
	cs->closer = closer;
	cs->pushed_by = pushed_by;
	cs->end_of_input = eoi;
	cs->next = dbg.cmd_src;
	dbg.cmd_src = cs;
	set_current(cs);
	return fd;
}

int pop_cmd_src()
{
	// The bottom source is never popped, so after a successful pop there is still a source for
	// set_current() to use.
	if (dbg.cmd_src == nullptr || dbg.cmd_src->next == nullptr)
		return -1;
	command_input *cs = dbg.cmd_src;
	if (cs->closer != nullptr && cs->descriptor >= 0)
		cs->closer(cs->descriptor);
	dbg.cmd_src = cs->next;
	efree(cs->source_name);
	efree(cs);
	set_current(dbg.cmd_src);
	return 0;
}

int get_eof_status()
{
	return dbg.cmd_src == nullptr ? END_FATAL : dbg.cmd_src->end_of_input;
}

// Searches the whole stack, not just the top. Names are compared as text, so "a" and "./a" count
// as different.
bool in_cmd_src(const char *name)
{
	for (command_input *cs = dbg.cmd_src; cs != nullptr; cs = cs->next)
		if (cs->source_name != nullptr && std::strcmp(cs->source_name, name) == 0)
			return true;
	return false;
}

static int open_readfd(const char *path)
{
	int fd = open(path, O_RDONLY);
	if (fd < 0)
		return -1;
	struct stat sb;
	// Opening a directory read-only succeeds, so it is turned away here. errno is set after
	// close(), which could change it, because callers print it.
	if (fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
		close(fd);
		errno = EISDIR;
		return -1;
	}
	return fd;
}

/* One line without its newline (and a carriage return before it). */
char *g_readline(const char *prompt)
{
	if (dbg.input_from_tty && prompt != nullptr && *prompt != '\0')
		std::fprintf(dbg.out_fp, "%s", prompt);
	size_t room = 100, len = 0;
	char *line;
	emalloc(line, char *, room + 1, "g_readline");
	for (;;) {
		char c;
		// Reading a byte at a time leaves everything after the newline in the descriptor for
		// whoever reads it next.
		ssize_t n = read(dbg.input_fd, &c, 1);
		// A last line without a newline is still returned, and the following call gives null. A
		// read error drops the partial line.
		if (n < 0 || (n == 0 && len == 0)) {
			efree(line);
			return nullptr;
		}
		if (n == 0 || c == '\n')
			break;
		// room leaves out the terminator: at 100 bytes the buffer grows from 101 to 201, so
		// line[len] stays in bounds.
		if (len == room) {
			room *= 2;
			erealloc(line, char *, room + 1, "g_readline");
		}
		line[len++] = c;
	}
	if (len > 0 && line[len - 1] == '\r')
		len--;
	line[len] = '\0';
	return line;
}

// dflt applies only when input is not a terminal. On a terminal just the first character counts,
// and an empty line means no, even where dflt is true. End of input exits the process.
bool prompt_yes_no(const char *message, char yes, bool dflt, FILE *fp)
{
	if (!dbg.input_from_tty)
		return dflt;
	std::fprintf(fp, "%s", _(message));
	char *line = dbg.read_a_line(nullptr);
	if (line == nullptr)
		std::exit(1);
	bool answer = line[0] == yes;
	efree(line);
	return answer;
}

/* ------------------------------------------------ start-up */

static SourceFile *first_program_file()
{
	// The list is circular and its head is not a file, so coming back to the head ends the search.
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next)
		if (s->kind == SOURCE_FILE || s->kind == SOURCE_INCLUDE)
			return s;
	return nullptr;
}

/*
 * A file in the current directory that runs commands: read only when it is
 * the user's own and nobody else may write it.
 */
static void push_options_file()
{
	int fd = open_readfd(options_file);
	if (fd < 0)
		return;
	struct stat sb;
	// The check uses the open descriptor, so it concerns the very file that will be read. Mode
	// 0644 passes, 0664 does not.
	if (fstat(fd, &sb) != 0 || sb.st_uid != geteuid() || (sb.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
		warning(_("options file `%s' is not owned by you or is writable by others; not read"), options_file);
		close(fd);
		return;
	}
	push_cmd_src(fd, false, g_readline, close, 0, END_POP);
}

// Nothing is executed here: the file becomes the top source and its commands are read from there
// afterwards. A failed open leaves the stack as it was.
int do_source(CmdArg *arg, int cmd)
{
	int fd = open_readfd(arg->a_string);
	if (fd < 0) {
		d_error(_("can't open source file `%s' for reading (%s)"), arg->a_string, std::strerror(errno));
		return 0;
	}
	push_cmd_src(fd, false, g_readline, close, cmd, END_POP);
	dbg.cmd_src->source_name = estrdup(arg->a_string, std::strlen(arg->a_string));
	return 0;
}

int debug_prog(Instruction *)
{
	dbg.input_fd = fileno(stdin);
	dbg.out_fp = stdout;
	dbg.input_from_tty = os_isatty(dbg.input_fd);
	// Standard input goes in first, as the bottom source, so a file pushed below is read before
	// it.
	push_cmd_src(dbg.input_fd, dbg.input_from_tty, g_readline, nullptr, 0, END_FATAL);
	// Without buffering, a prompt that has no newline shows before the read that waits for the
	// answer.
	setbuf(dbg.out_fp, nullptr);

	dbg.cur_srcfile = first_program_file();
	if (dbg.cur_srcfile == nullptr) {
		std::printf(_("Can only debug programs provided with the `-f' option.\n"));
		std::exit(1);
	}
	dbg.dtesk_prompt = estrdup("tesk> ", 6);
	dbg.dbg_prompt = dbg.dtesk_prompt;

	if (dbg.restarting) {
		bool run = restore_restart_state();
		std::fprintf(dbg.out_fp, "Restarting ...\n");
		if (run)
			(void) do_run(nullptr, CMD_RUN);
	} else if (run_modes.command_file != nullptr) {
		int fd = open_readfd(run_modes.command_file);
		if (fd < 0) {
			std::fprintf(stderr, _("can't open source file `%s' for reading (%s)"),
				run_modes.command_file, std::strerror(errno));
			std::exit(1);
		}
		push_cmd_src(fd, false, g_readline, close, 0, END_QUIT);
		dbg.cmd_src->source_name = estrdup(run_modes.command_file, std::strlen(run_modes.command_file));
	} else {
		push_options_file();
	}
	zzparse();
	return 0;
}

/* ------------------------------------------------ run and quit */

int do_run(CmdArg *, int)
{
	// need_restart becomes true through a confirmed restart here or through an earlier run that
	// ended. A first run leaves it false and goes straight to the start.
	if (dbg.prog_running) {
		if (dbg.input_from_tty) {
			dbg.need_restart = prompt_yes_no(N_("Program already running. Restart from beginning (y/n)? "),
				_("y")[0], false, dbg.out_fp);
			if (!dbg.need_restart) {
				std::fprintf(dbg.out_fp, _("Program not restarted\n"));
				return 0;
			}
		} else {
			dbg.need_restart = true;
		}
	}
	if (dbg.need_restart) {
		if (run_modes.command_file != nullptr) {
			std::fprintf(stderr, _("error: cannot restart, operation not allowed\n"));
			std::exit(1);
		}
		// A sourced file cannot restart the program: it is abandoned and reading resumes from the
		// source beneath. The message comes before the pop, which frees the name.
		if (dbg.cmd_src->pushed_by == CMD_SOURCE) {
			std::fprintf(dbg.out_fp, _("error (%s): cannot restart, ignoring rest of the commands\n"),
				dbg.cmd_src->source_name);
			(void) pop_cmd_src();
			return 0;
		}
		restart(true);
	}
	std::fprintf(dbg.out_fp, _("Starting program: \n"));
	dbg.prog_running = true;
	fatal_tag_valid = 1;
	// A fatal error lands here with a nonzero value, skips the interpreter and shares the ending
	// below with a normal finish.
	if (setjmp(fatal_tag) == 0)
		(void) eval_state.interpret(code_block);
	fatal_tag_valid = 0;
	dbg.prog_running = false;
	// With exit value 2, the wording is "normally" if exiting is set and "abnormally" if not.
	std::fprintf(dbg.out_fp, _("Program exited %s with exit value: %d\n"),
		(core_state.exiting || core_state.exit_val == 0) ? "normally" : "abnormally", core_state.exit_val);
	dbg.need_restart = true;
	return 0;
}

void close_all()
{
	(void) nextfile(&io_state.curfile, true);
	bool lost = false;
	(void) close_io(&lost);
	if (dbg.cur_srcfile != nullptr && dbg.cur_srcfile->fd > -1) {
		close(dbg.cur_srcfile->fd);
		dbg.cur_srcfile->fd = -1;
	}
	for (command_input *cs = dbg.cmd_src; cs != nullptr; cs = cs->next)
		if (cs->closer != nullptr && cs->descriptor >= 0) {
			// The entries stay on the stack, and -1 keeps a later pop_cmd_src() from closing the
			// descriptor again.
			cs->closer(cs->descriptor);
			cs->descriptor = -1;
		}
	close_extensions();
	set_tesk_output(nullptr);
}

int do_quit(CmdArg *, int)
{
	// The default is true, so a quit read from a file goes ahead without a question.
	if (dbg.prog_running
			&& !prompt_yes_no(N_("The program is running. Exit anyway (y/n)? "), _("y")[0], true, dbg.out_fp))
		return 0;
	close_all();
	dbg.options.do_trace = 0;
	// Options are written only when the quit came from a terminal; one read from a file leaves the
	// options file alone.
	if (dbg.options.do_save_options && dbg.input_from_tty)
		save_options(options_file);
	std::exit(core_state.exit_val);
}
