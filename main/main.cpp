/*
 * main.cpp: the entry of tesk: the command line with its short, long and
 * -W options, the queue of -v and -F values, the reconciliation of POSIX
 * and traditional modes, the steps of start-up that read them (which
 * init_runtime, startup.cpp, runs at their places in the order), and the
 * parse and run of the program. The texts printed by -h, -C and
 * --version are in core/version.cpp. With startup.cpp this folder is the
 * entry point, the top of the layers: it reaches every folder.
 */
#include "main/startup.h"

#include "debug/debug.h"
#include "extension/ext.h"
#include "interp/interp.h"
#include "io/io.h"
#include "parser/parser.h"
#include "profile/profile.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_BINARY
#define O_BINARY 0
#endif

enum { PRE_ASSIGN = 1, PRE_ASSIGN_FS = 2 };

/* One queued -v (var=value) or -F value, applied once the variables exist. */
struct PreAssign {
	int type;
	char *val;
};

/* The command line and what reading it leaves for the later steps of start-up. */
struct CommandLine {
	int argc;
	char **argv;
	PreAssign *preassigns;	/* the queue of -v and -F values */
	long alloc_assigns;
	long numassigns;	/* the index of the last entry, -1 when empty */
	bool do_binary;
	bool do_version;
	int do_nostalgia;	/* set by the option parser itself */
	bool stopped_early;	/* option reading stopped at an unknown option */
};

static CommandLine cmdline = {0, nullptr, nullptr, 0, -1, false, false, 0, false};

static const char optlist[] = "+F:f:v:W;bcCd::D::e:E:gh:i:l:L:nNo::Op::MPrStVY";

static const struct option optab[] = {
	{"assign", required_argument, nullptr, 'v'},
	{"bignum", no_argument, nullptr, 'M'},
	{"characters-as-bytes", no_argument, nullptr, 'b'},
	{"copyright", no_argument, nullptr, 'C'},
	{"debug", optional_argument, nullptr, 'D'},
	{"dump-variables", optional_argument, nullptr, 'd'},
	{"exec", required_argument, nullptr, 'E'},
	{"field-separator", required_argument, nullptr, 'F'},
	{"file", required_argument, nullptr, 'f'},
	{"gen-pot", no_argument, nullptr, 'g'},
	{"help", no_argument, nullptr, 'h'},
	{"lint", optional_argument, nullptr, 'L'},
	{"lint-old", no_argument, nullptr, 't'},
	{"load", required_argument, nullptr, 'l'},
	{"non-decimal-data", no_argument, nullptr, 'n'},
	{"nostalgia", no_argument, &cmdline.do_nostalgia, 1},
	{"optimize", no_argument, nullptr, 'O'},
	{"posix", no_argument, nullptr, 'P'},
	{"pretty-print", optional_argument, nullptr, 'o'},
	{"profile", optional_argument, nullptr, 'p'},
	{"re-interval", no_argument, nullptr, 'r'},
	{"sandbox", no_argument, nullptr, 'S'},
	{"source", required_argument, nullptr, 'e'},
	{"traditional", no_argument, nullptr, 'c'},
	{"use-lc-numeric", no_argument, nullptr, 'N'},
	{"version", no_argument, nullptr, 'V'},
	{nullptr, 0, nullptr, 0},
};

/* ------------------------------------------------------ start-up helpers */

static void add_preassign(int type, const char *val)
{
	if (++cmdline.numassigns >= cmdline.alloc_assigns) {
		cmdline.alloc_assigns = cmdline.alloc_assigns == 0 ? 4 : cmdline.alloc_assigns * 2;
		cmdline.preassigns = static_cast<PreAssign *>(erealloc_real(cmdline.preassigns,
			cmdline.alloc_assigns * sizeof(PreAssign), "add_preassign", "preassigns", __FILE__, __LINE__));
	}
	cmdline.preassigns[cmdline.numassigns].type = type;
	cmdline.preassigns[cmdline.numassigns].val = estrdup(val, std::strlen(val));
}

static void apply_preassigns()
{
	for (long i = 0; i <= cmdline.numassigns; i++) {
		PreAssign &pa = cmdline.preassigns[i];
		if (pa.type == PRE_ASSIGN)
			arg_assign(pa.val, true);
		else
			cmdline_fs(pa.val);
		efree(pa.val);
	}
	efree(cmdline.preassigns);
	cmdline.preassigns = nullptr;
	cmdline.numassigns = -1;
	cmdline.alloc_assigns = 0;
}

/* Occupies each of descriptors 0 to 2 that is closed, so that no file opened later takes its place. */
static void init_fds()
{
	struct stat sbuf;
	for (int fd = 0; fd <= 2; fd++)
		if (fstat(fd, &sbuf) < 0)
			devopen("/dev/null", fd == 0 ? "w" : "r");
}

static void save_argv(int argc, char **argv)
{
	char **copy = static_cast<char **>(
		emalloc_real((argc + 1) * sizeof(char *), "save_argv", "d_argv", __FILE__, __LINE__));
	for (int i = 0; i < argc; i++)
		copy[i] = estrdup(argv[i], std::strlen(argv[i]));
	copy[argc] = nullptr;
	run_modes.d_argv = copy;
}

/* ------------------------------------------------------------- options */

/* A program file of -f or -E: blanks after an attached option are skipped, and nothing left takes the next element. */
static char *program_file_name(int argc, char **argv)
{
	char *name = optarg;
	if (name != argv[optind - 1]) {
		while (std::isspace((unsigned char) *name))
			name++;
		if (*name == '\0' && optind < argc)
			name = argv[optind++];
	}
	return name;
}

static void add_source(int kind, char *name)
{
	add_srcfile(kind, name, symbol_state.srcfiles, nullptr, nullptr);
}

static void add_program_file(int argc, char **argv)
{
	char *name = program_file_name(argc, argv);
	add_source(std::strcmp(name, "-") == 0 ? SOURCE_STDIN : SOURCE_FILE, name);
}

static void set_lint(const char *arg)
{
	run_modes.do_flags |= DF_LINT_ALL;
	if (arg == nullptr)
		return;
	if (std::strcmp(arg, "fatal") == 0) {
		core_state.lintfunc = r_fatal;
	} else if (std::strcmp(arg, "invalid") == 0) {
		run_modes.do_flags &= ~DF_LINT_ALL;
		run_modes.do_flags |= DF_LINT_INVALID;
	}
}

/* Whether the option letter takes a required argument in the short-option text ("W;" does too). */
static bool needs_argument(int c)
{
	const char *p = std::strchr(optlist + 1, c);
	return c != ':' && c != ';' && p != nullptr && ((p[1] == ':' && p[2] != ':') || p[1] == ';');
}

/* The name of an unrecognised -W form, which started at element start. */
static const char *w_option_name(int start, char **argv)
{
	const char *w = std::strchr(argv[start] + 1, 'W');
	if (w != nullptr && w[1] != '\0')
		return w + 1;
	return argv[start + 1];
}

enum OptionStep { OPT_NEXT, OPT_STOP };

/* Makes element start and everything after it operands. */
static OptionStep stop_at(int start)
{
	optind = start;
	cmdline.stopped_early = true;
	return OPT_STOP;
}

/*
 * An option the parser refused, or -Y. Outside POSIX mode an unknown
 * option ends option reading; in POSIX mode the parser has already
 * reported it. A missing argument is a usage error in both modes.
 */
static OptionStep handle_bad_option(int c, int start, char **argv)
{
	bool is_long = std::strncmp(argv[start], "--", 2) == 0;
	bool attached = is_long && std::strchr(argv[start], '=') != nullptr;
	if (c == '?' && optopt != 0 && needs_argument(optopt) && !attached) {
		if (!do_posix())
			std::fprintf(stderr, _("%s: option requires an argument -- %c\n"), core_state.myname, optopt);
		usage(EXIT_FAILURE, stderr);
	}
	if (c == '?' && optopt == 0) {
		if (!is_long) {
			std::fprintf(stderr, _("%s: option `-W %s' unrecognized, ignored\n"), argv[0],
				     w_option_name(start, argv));
			return OPT_NEXT;
		}
		return do_posix() ? OPT_NEXT : stop_at(start);
	}
	if (do_posix())
		usage(EXIT_FAILURE, stderr);
	return stop_at(start);
}

/* Handles one answer of the option parser; element start is where it began. */
static OptionStep handle_option(int c, int start, int argc, char **argv)
{
	switch (c) {
	case 'F': add_preassign(PRE_ASSIGN_FS, optarg); break;
	case 'E':
		add_program_file(argc, argv);
		run_modes.disallow_var_assigns = true;
		return OPT_STOP;
	case 'f': add_program_file(argc, argv); break;
	case 'v': add_preassign(PRE_ASSIGN, optarg); break;
	case 'b': cmdline.do_binary = true; break;
	case 'c': run_modes.do_flags |= DF_TRADITIONAL; break;
	case 'C': copyleft();
	case 'd':
		run_modes.do_flags |= DF_DUMP_VARIABLES;
		if (optarg != nullptr && optarg[0] != '\0')
			run_modes.varfile = optarg;
		break;
	case 'D':
		run_modes.do_flags |= DF_DEBUG;
		if (optarg != nullptr && optarg[0] != '\0')
			run_modes.command_file = optarg;
		break;
	case 'e':
		if (optarg[0] == '\0')
			warning(_("empty argument to `-e/--source' ignored"));
		else
			add_source(SOURCE_CMDLINE, optarg);
		break;
	case 'g': run_modes.do_flags |= DF_GEN_POT; break;
	case 'h': usage(EXIT_SUCCESS, stdout);
	case 'i': add_source(SOURCE_INCLUDE, optarg); break;
	case 'l': add_source(SOURCE_EXTLIB, optarg); break;
	case 'L': set_lint(optarg); break;
	case 'n': run_modes.do_flags |= DF_NON_DECIMAL_DATA; break;
	case 'M': break;	/* accepted; arbitrary precision is not built */
	case 'N': run_modes.use_lc_numeric = true; break;
	case 'o':
		run_modes.do_flags |= DF_PRETTY_PRINT;
		set_prof_file(optarg != nullptr ? optarg : "awkprof.out");
		break;
	case 'O': break;	/* accepted; the code is always optimised */
	case 'p':
		run_modes.do_flags |= DF_PROFILE | DF_PRETTY_PRINT;
		set_prof_file(optarg != nullptr ? optarg : "awkprof.out");
		break;
	case 'P':
		run_modes.do_flags |= DF_POSIX;
		opterr = 1;	/* from here on the parser reports option errors itself */
		break;
	case 'r': run_modes.do_flags |= DF_RE_INTERVAL; break;
	case 'S': run_modes.do_flags |= DF_SANDBOX; break;
	case 't': run_modes.do_flags |= DF_LINT_OLD; break;
	case 'V': cmdline.do_version = true; break;
	case 0: break;	/* a long option that sets its flag: --nostalgia */
	default:
		return handle_bad_option(c, start, argv);
	}
	return OPT_NEXT;
}

/* Reads the options up to the first operand, an unknown option or -E. */
static void parse_args(int argc, char **argv)
{
	opterr = 0;
	for (;;) {
		int start = optind;
		int c = getopt_long(argc, argv, optlist, optab, nullptr);
		if (c == -1 || handle_option(c, start, argc, argv) == OPT_STOP)
			break;
	}
}

/* ---------------------------------------------------------- modes */

/* POSIX mode implies traditional mode; traditional mode excludes non-decimal data. */
static void reconcile_modes()
{
	if (!do_posix() && getenv("POSIXLY_CORRECT") != nullptr) {
		run_modes.do_flags |= DF_POSIX;
		if (do_lint())
			lintwarn(_("environment variable `POSIXLY_CORRECT' set: turning on `--posix'"));
	}
	if (do_posix()) {
		run_modes.use_lc_numeric = true;
		if (do_traditional())
			warning(_("`--posix' overrides `--traditional'"));
		else
			run_modes.do_flags |= DF_TRADITIONAL;
	}
	if (do_traditional() && do_non_decimal_data()) {
		run_modes.do_flags &= ~DF_NON_DECIMAL_DATA;
		warning(_("`--posix'/`--traditional' overrides `--non-decimal-data'"));
	}
	if (do_lint() && os_is_setuid())
		warning(_("running %s setuid root may be a security problem"), core_state.myname);
	if (cmdline.do_binary) {
		if (do_posix()) {
			warning(_("`--posix' overrides `--characters-as-bytes'"));
		} else {
			core_state.tesk_mb_cur_max = 1;
			setlocale(LC_ALL, "C");
		}
	}
}

static void set_binary_modes()
{
	if ((run_state.BINMODE & 1) != 0 && os_setbinmode(fileno(stdin), O_BINARY) == -1)
		fatal(_("can't set binary mode on stdin (%s)"), std::strerror(errno));
	if ((run_state.BINMODE & 2) != 0) {
		if (os_setbinmode(fileno(stdout), O_BINARY) == -1)
			fatal(_("can't set binary mode on stdout (%s)"), std::strerror(errno));
		if (os_setbinmode(fileno(stderr), O_BINARY) == -1)
			fatal(_("can't set binary mode on stderr (%s)"), std::strerror(errno));
	}
}

/* Loads the -l libraries in order; answers whether any source is program text. */
static bool load_libraries()
{
	bool have_program = false;
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next) {
		if (s->kind == SOURCE_EXTLIB)
			load_ext(s->path);
		else if (s->kind != SOURCE_INCLUDE)
			have_program = true;
	}
	return have_program;
}

/* ------------------------------------------------- steps of start-up */

/* Signals, the program name, the usage without arguments, and descriptors 0 to 2. */
static void take_arguments()
{
	signal(SIGFPE, catchsig);
	signal(SIGBUS, catchsig);
	signal(SIGSEGV, catchsig);
	core_state.myname = tesk_name(cmdline.argv[0]);
	os_arg_fixup(&cmdline.argc, &cmdline.argv);
	if (cmdline.argc < 2)
		usage(EXIT_FAILURE, stderr);
	init_fds();
}

/* The options and the modes they select, and the debugger's hooks. */
static void read_command_line()
{
	save_argv(cmdline.argc, cmdline.argv);
	parse_args(cmdline.argc, cmdline.argv);
	if (cmdline.do_nostalgia)
		nostalgia();
	reconcile_modes();
	if (do_debug())
		init_debug();
}

/* With the variables made: the queued values, the output, the libraries, --version and the program text. */
static void take_program()
{
	apply_preassigns();
	set_binary_modes();
	core_state.output_is_tty = os_isatty(fileno(stdout));
	/* A file or pipe gets a large buffer (the C library sizes one it
	 * allocates itself by the block size); a terminal keeps its own, and
	 * print flushes it at each ORS. */
	static char stdout_buffer[64 * 1024];
	if (!core_state.output_is_tty && !do_debug())
		setvbuf(stdout, stdout_buffer, _IOFBF, sizeof(stdout_buffer));

	init_ext_api();
	bool have_program = load_libraries();
	if (cmdline.do_version)
		version();
	if (!have_program) {
		if (optind >= cmdline.argc || cmdline.stopped_early)
			usage(EXIT_FAILURE, stderr);
		add_source(SOURCE_CMDLINE, cmdline.argv[optind++]);
	}
}

/* ----------------------------------------------------------- the run */

static void run_program()
{
	if (do_debug())
		debug_prog(code_block);
	else
		eval_state.interpret(code_block);
	if (do_pretty_print()) {
		dump_prog(code_block);
		dump_funcs();
	}
	if (do_dump_vars())
		dump_vars(run_modes.varfile);
	if (do_tidy_mem())
		release_all_vars();
}

int main(int argc, char **argv)
{
	if (getenv("TIDYMEM") != nullptr)
		run_modes.do_flags |= DF_TIDY_MEMORY;
	cmdline.argc = argc;
	cmdline.argv = argv;
	init_runtime("", StartupSteps{take_arguments, read_command_line, take_program});

	init_args(optind, cmdline.argc, do_posix() ? cmdline.argv[0] : core_state.myname, cmdline.argv);
	setlocale(LC_NUMERIC, "C");
	if (parse_program(&code_block) != 0)
		std::exit(EXIT_FAILURE);
	if (do_gen_pot())
		std::exit(EXIT_SUCCESS);
	if (do_lint()) {
		shadow_funcs();
		if (code_block->next->opcode == Op_atexit)
			lintwarn(_("no program text at all!"));
	}
	load_symbols();
	if (do_profile())
		init_profiling_signals();
	if (run_modes.use_lc_numeric)
		setlocale(LC_NUMERIC, "");
	init_io();
	core_state.output_fp = stdout;

	run_program();
	final_exit(core_state.exit_val);
}
