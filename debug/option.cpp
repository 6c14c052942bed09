/*
 * option.cpp: the debugger's options (the option command, their setters,
 * the options file written at quit), the file that receives the AWK
 * program's own output, and the writer of long listings. The screen size
 * is never limited, so listings are written straight through.
 */
#include "debug/debug_int.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The base is 0, so decimal, 0x and leading-zero octal forms are read: "0x10" stores 16 and "010"
// stores 8. The number must fill the whole text and lie between 1 and INT32_MAX; otherwise an
// error is printed and *var keeps its old value.
static bool set_option_num(int *var, const char *value)
{
	char *end;
	// strtol tells an overflow from a genuine limit value through errno and does not reset it, so
	// a stale value has to be cleared first.
	errno = 0;
	long n = std::strtol(value, &end, 0);
	if (errno != 0 || *end != '\0' || end == value || n < 1 || n > INT32_MAX) {
		d_error(_("invalid number"));
		return false;
	}
	*var = (int) n;
	return true;
}

// Gives 1 for "on" or a nonzero number, and 0 for "off", "0" or text that is neither, such as
// "yes", without an error message.
static int set_option_flag(const char *value)
{
	if (std::strcmp(value, "on") == 0)
		return 1;
	if (std::strcmp(value, "off") == 0)
		return 0;
	char *end;
	errno = 0;
	long n = std::strtol(value, &end, 0);
	return errno == 0 && *end == '\0' && end != value && n != 0;
}

static void set_history_size(const char *v) { (void) set_option_num(&dbg.options.history_size, v); }
static void set_listsize(const char *v) { (void) set_option_num(&dbg.options.list_size, v); }
static void set_save_history(const char *v) { dbg.options.do_save_history = set_option_flag(v); }
static void set_save_options(const char *v) { dbg.options.do_save_options = set_option_flag(v); }
static void set_trace(const char *v) { dbg.options.do_trace = set_option_flag(v); }

// The old prompt is freed, so dtesk_prompt has to be heap memory here. dbg_prompt shares the new
// copy and must be set again whenever dtesk_prompt is replaced, or it would point to freed memory.
static void set_prompt(const char *v)
{
	efree(dbg.dtesk_prompt);
	dbg.dtesk_prompt = estrdup(v, std::strlen(v));
	dbg.dbg_prompt = dbg.dtesk_prompt;
}

static void set_output(const char *v) { set_tesk_output(v); }

// Each row sets exactly one of num_val and str_val, and show_option picks its format by that. The
// loops over the table stop at the null name, so new rows go before it.
const option_row option_list[] = {
	{"history_size", &dbg.options.history_size, nullptr, set_history_size,
	 N_("set or show the number of lines to keep in history file.")},
	{"listsize", &dbg.options.list_size, nullptr, set_listsize,
	 N_("set or show the list command window size.")},
	{"outfile", nullptr, &dbg.options.output_file, set_output,
	 N_("set or show tesk output file.")},
	{"prompt", nullptr, &dbg.dtesk_prompt, set_prompt,
	 N_("set or show debugger prompt.")},
	{"save_history", &dbg.options.do_save_history, nullptr, set_save_history,
	 N_("(un)set or show saving of command history (value=on|off).")},
	{"save_options", &dbg.options.do_save_options, nullptr, set_save_options,
	 N_("(un)set or show saving of options (value=on|off).")},
	{"trace", &dbg.options.do_trace, nullptr, set_trace,
	 N_("(un)set or show instruction tracing (value=on|off).")},
	{nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The name need not be terminated: len characters are compared, and the first row beginning with
// them is assigned. An unknown name is ignored.
void restore_option(const char *name, size_t len, const char *value)
{
	for (int i = 0; option_list[i].name != nullptr; i++)
		if (std::strncmp(option_list[i].name, name, len) == 0) {
			option_list[i].assign(value);
			return;
		}
}

int find_option(const char *name)
{
	for (int i = 0; option_list[i].name != nullptr; i++)
		if (std::strcmp(option_list[i].name, name) == 0)
			return i;
	return -1;
}

void option_help()
{
	for (int i = 0; option_list[i].name != nullptr; i++)
		std::fprintf(dbg.out_fp, "\t%-15.15s - %s\n", option_list[i].name, _(option_list[i].help_txt));
}

// Strings are printed in quotes, numbers without. The lead is empty on the screen and "option " in
// the options file, giving lines such as: option listsize = 15.
static void show_option(FILE *fp, const char *lead, const option_row *row)
{
	if (row->str_val != nullptr)
		std::fprintf(fp, "%s%s = \"%s\"\n", lead, row->name, *row->str_val);
	else
		std::fprintf(fp, "%s%s = %d\n", lead, row->name, *row->num_val);
}

// No argument shows all options, a name alone shows that one, and a name with a value sets it. An
// unknown name prints nothing here and still returns 0.
int do_option(CmdArg *arg, int)
{
	if (arg == nullptr) {
		for (int i = 0; option_list[i].name != nullptr; i++)
			show_option(dbg.out_fp, "", &option_list[i]);
		return 0;
	}
	int i = find_option(arg->a_string);
	if (i < 0)
		return 0;
	if (arg->next == nullptr)
		show_option(dbg.out_fp, "", &option_list[i]);
	else
		option_list[i].assign(arg->next->a_string);
	return 0;
}

void save_options(const char *file)
{
	FILE *fp = std::fopen(file, "w");
	if (fp == nullptr)
		return;
	for (int i = 0; option_list[i].name != nullptr; i++)
		show_option(fp, "option ", &option_list[i]);
	std::fclose(fp);
	chmod(file, 0600);
}

/* ------------------------------------------------ program output */

static bool owned_output_name()
{
	// use_stream stores string literals for the two standard streams and heap copies for owned
	// names; the literals must not reach efree.
	const char *name = dbg.options.output_file;
	return std::strcmp(name, "/dev/stdout") != 0 && std::strcmp(name, "/dev/stderr") != 0;
}

// Stream, terminal flag and name are changed together so that they agree. Without owned the
// pointer itself is stored, so name must outlive the setting.
static void use_stream(FILE *fp, const char *name, bool owned)
{
	core_state.output_fp = fp;
	core_state.output_is_tty = os_isatty(fileno(fp));
	dbg.options.output_file = owned ? estrdup(name, std::strlen(name)) : const_cast<char *>(name);
}

/* A stream for a /dev/ name other than stdout and stderr, or null. */
static FILE *open_dev_name(const char *name)
{
	const char *rest = name + 5;
	int fd = -1;
	// "/dev/fd/5" wraps descriptor 5 itself, not a duplicate, so closing the stream later closes 5
	// as well.
	if (std::strncmp(rest, "fd/", 3) == 0) {
		char *end;
		errno = 0;
		long n = std::strtol(rest + 3, &end, 10);
		if (errno != 0 || *end != '\0' || end == rest + 3 || n < 0 || n > INT32_MAX)
			return nullptr;
		fd = (int) n;
	} else {
		fd = open(name, O_WRONLY);
	}
	if (fd < 0)
		return nullptr;
	FILE *fp = fdopen(fd, "w");
	if (fp == nullptr)
		close(fd);
	return fp;
}

// Output returns to stdout before the new name is looked at. A null or empty name therefore just
// ends the redirection, and a name that cannot be opened leaves stdout in use.
void set_tesk_output(const char *file)
{
	if (core_state.output_fp != stdout) {
		if (core_state.output_fp != stderr)
			std::fclose(core_state.output_fp);
		if (owned_output_name())
			efree(dbg.options.output_file);
		use_stream(stdout, "/dev/stdout", false);
	}
	if (file == nullptr || *file == '\0')
		return;
	// Cleared so that the message below can tell a system error from a name refused without one,
	// such as "/dev/fd/5x".
	errno = 0;
	FILE *fp = nullptr;
	int fd = os_devopen(file, O_WRONLY);
	if (fd > -1) {
		fp = fdopen(fd, "w");
		if (fp == nullptr)
			close(fd);
	} else if (std::strncmp(file, "/dev/", 5) != 0) {
		fp = std::fopen(file, "w");
	} else if (std::strcmp(file + 5, "stdout") == 0) {
		return;
	} else if (std::strcmp(file + 5, "stderr") == 0) {
		use_stream(stderr, "/dev/stderr", false);
		return;
	} else {
		fp = open_dev_name(file);
	}
	if (fp == nullptr) {
		d_error(_("could not open `%s' for writing (%s)"), file,
			errno != 0 ? std::strerror(errno) : _("reason unknown"));
		std::fprintf(dbg.out_fp, _("sending output to stdout\n"));
		return;
	}
	// Unbuffered, so what the program has written is already in the file when the debugger stops
	// it.
	setbuf(fp, nullptr);
	use_stream(fp, file, true);
}

int gprintf(FILE *fp, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int n = std::vfprintf(fp, format, args);
	va_end(args);
	return n;
}
