/*
 * vars.cpp: the special variables: the table varinit they are made
 * from, with defaults and the hooks of their owners; ENVIRON and
 * PROCINFO, built when the program first names them; ARGV and ARGC;
 * and the var=value assignments of -v and of ARGV operands, with -F.
 *
 * The table connects the layers by nature: its rows name the hooks of
 * the interpreter, the input side and the arrays, and the assignments
 * go through the parser's names and the interpreter's slots. So this
 * file includes the headers of the layers above the core, and the build
 * links it into the programs above every layer, beside start-up. Their
 * nodes and the texts the hooks keep are globals.cpp's.
 */
#include "array/array.h"
#include "core/awk.h"
#include "interp/interp.h"
#include "io/io.h"
#include "parser/parser.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <unistd.h>

// Turns the rows of varinit into live variables and carries command-line values into them.
// init_vars installs the nodes, gives each its row's start value and hooks, and registers loaders
// for ENVIRON and PROCINFO, which build their arrays on the first call and return the same node
// afterwards. init_args fills ARGV and ARGC; arg_assign and cmdline_fs store later values and run
// the assign hooks. cmdline_fs writes straight through FS_node, so init_vars has to come first.
// The queries at the end read the table alone, so they also answer for rows that have no node yet.
extern char **environ;

const char defpath[] = ".:/usr/local/share/awk";
const char deflibpath[] = "/usr/local/lib/tesk";
const char def_strftime_format[] = "%a %b %e %H:%M:%S %Z %Y";

/* Sorted by name; the all-empty row ends the table. */
const SpecialVar varinit[] = {
	{ nullptr, "ARGC", nullptr, 0, nullptr, nullptr, false, NO_INSTALL },
	{ &ARGIND_node, "ARGIND", nullptr, 0, nullptr, nullptr, false, NON_STANDARD },
	{ nullptr, "ARGV", nullptr, 0, nullptr, nullptr, false, NO_INSTALL },
	{ &BINMODE_node, "BINMODE", nullptr, 0, nullptr, set_BINMODE, false, NON_STANDARD },
	{ &CONVFMT_node, "CONVFMT", "%.6g", 0, nullptr, set_CONVFMT, true, 0 },
	{ nullptr, "ENVIRON", nullptr, 0, nullptr, nullptr, false, NO_INSTALL },
	{ &ERRNO_node, "ERRNO", "", 0, nullptr, nullptr, false, NON_STANDARD },
	{ &FIELDWIDTHS_node, "FIELDWIDTHS", "", 0, nullptr, set_FIELDWIDTHS, false, NON_STANDARD },
	{ &FILENAME_node, "FILENAME", "", 0, nullptr, nullptr, false, 0 },
	{ &FNR_node, "FNR", nullptr, 0, update_FNR, set_FNR, true, 0 },
	{ &FS_node, "FS", " ", 0, nullptr, set_FS, false, 0 },
	{ &FPAT_node, "FPAT", "[^[:space:]]+", 0, nullptr, set_FPAT, false, NON_STANDARD },
	{ &IGNORECASE_node, "IGNORECASE", nullptr, 0, nullptr, set_IGNORECASE, false, NON_STANDARD },
	{ &LINT_node, "LINT", nullptr, 0, nullptr, set_LINT, false, NON_STANDARD },
	{ &PREC_node, "PREC", nullptr, 53, nullptr, set_PREC, false, NON_STANDARD },
	{ &NF_node, "NF", nullptr, -1, update_NF, set_NF, false, 0 },
	{ &NR_node, "NR", nullptr, 0, update_NR, set_NR, true, 0 },
	{ &OFMT_node, "OFMT", "%.6g", 0, nullptr, set_OFMT, true, 0 },
	{ &OFS_node, "OFS", " ", 0, nullptr, set_OFS, true, 0 },
	{ &ORS_node, "ORS", "\n", 0, nullptr, set_ORS, true, 0 },
	{ nullptr, "PROCINFO", nullptr, 0, nullptr, nullptr, false, NO_INSTALL | NON_STANDARD | NOT_OFF_LIMITS },
	{ &RLENGTH_node, "RLENGTH", nullptr, 0, nullptr, nullptr, false, 0 },
	{ &ROUNDMODE_node, "ROUNDMODE", "N", 0, nullptr, set_ROUNDMODE, false, NON_STANDARD },
	{ &RS_node, "RS", "\n", 0, nullptr, set_RS, true, 0 },
	{ &RSTART_node, "RSTART", nullptr, 0, nullptr, nullptr, false, 0 },
	{ &RT_node, "RT", "", 0, nullptr, nullptr, false, NON_STANDARD },
	{ &SUBSEP_node, "SUBSEP", "\034", 0, nullptr, set_SUBSEP, true, 0 },
	{ &TEXTDOMAIN_node, "TEXTDOMAIN", "messages", 0, nullptr, set_TEXTDOMAIN, true, NON_STANDARD },
	{ nullptr, nullptr, nullptr, 0, nullptr, nullptr, false, 0 },
};

// A symbol owns its name: destroy_symbol frees vname, so a string literal from the table must be
// copied to the heap before it is installed.
static char *copy_name(const char *name)
{
	return estrdup(name, strlen(name));
}

// Rows are handled in table order and some assign hooks run inside the loop, so such a hook can
// count only on the nodes of its own row and those above. set_CONVFMT, for example, runs before
// FNR_node is set.
void init_vars()
{
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++) {
		if ((vp->flags & NO_INSTALL) != 0)
			continue;
		Node *n = install_symbol(copy_name(vp->name), Node_var);
		*vp->spec = n;
		// install_symbol has given the new variable a counted reference to Nnull_string; it is
		// dropped before the real start value replaces it.
		unref(n->var_value);
		// A non-null strval wins over numval, even when it is empty: ERRNO starts as the string
		// "", while PREC, whose strval is nullptr, starts as the number 53.
		n->var_value = vp->strval != nullptr ? make_string(vp->strval, strlen(vp->strval))
			: make_number(vp->numval);
		n->update_func = vp->update;
		n->assign_func = vp->assign;
		// Having a hook is not enough to run it here: FS has set_FS, but its do_assign is false,
		// so its hook is only attached.
		if (vp->do_assign)
			vp->assign();
	}
	if (!do_traditional())
		register_deferred_variable("PROCINFO", load_procinfo);
	register_deferred_variable("ENVIRON", load_environ);
}

/* array[name] = a new string value of text; MAYBE_NUM when asked. */
static void set_element(Node *array, const char *name, size_t namelen, const char *text, bool maybe_num)
{
	Node *subs = make_string(name, namelen);
	Node **aptr = assoc_lookup(array, subs);
	unref(subs);
	// The value already in the slot is released before it is overwritten, so when a name occurs
	// twice in the environment the later entry stays.
	unref(*aptr);
	*aptr = make_string(text, strlen(text));
	if (maybe_num)
		(*aptr)->flags |= MAYBE_NUM;
}

// Supplies an ENVIRON element for a search path that the environment did not give. It has to run
// after the loop in load_environ, or the presence test would find nothing. Only the array changes,
// not the process environment.
static void path_environ(const char *name, const char *dflt)
{
	Node *subs = make_string(name, strlen(name));
	bool present = in_array(ENVIRON_node, subs) != nullptr;
	unref(subs);
	if (present)
		return;
	const char *val = getenv(name);
	set_element(ENVIRON_node, name, strlen(name), val != nullptr ? val : dflt, false);
}

Node *load_environ()
{
	if (ENVIRON_node != nullptr)
		return ENVIRON_node;
	ENVIRON_node = install_symbol(copy_name("ENVIRON"), Node_var_array);
	for (char **ep = environ; *ep != nullptr; ep++) {
		// The first '=' splits the entry, so "A=b=c" gives the name A and the value "b=c"; an
		// entry without one becomes a name with an empty value.
		const char *eq = strchr(*ep, '=');
		size_t namelen = eq != nullptr ? static_cast<size_t>(eq - *ep) : strlen(*ep);
		set_element(ENVIRON_node, *ep, namelen, eq != nullptr ? eq + 1 : "", true);
	}
	path_environ("AWKPATH", defpath);
	path_environ("AWKLIBPATH", deflibpath);
	return ENVIRON_node;
}

/*
 * PROCINFO["group1"] and on: the supplementary groups, read when PROCINFO
 * is made rather than at start-up, since nothing else shows them and a
 * process does not change its groups on its own.
 */
static void add_group_elements()
{
	// With a size of 0, getgroups stores nothing and returns the number of groups, which sizes the
	// buffer for the second call.
	int count = getgroups(0, nullptr);
	if (count <= 0)
		return;
	gid_t *groups = static_cast<gid_t *>(
		emalloc_real(count * sizeof(gid_t), "init_groupset", "groupset", __FILE__, __LINE__));
	// If the second call fails, a count of 0 skips the loop and the buffer is still freed below.
	if (getgroups(count, groups) < 0)
		count = 0;
	for (int i = 0; i < count; i++) {
		char name[32];
		snprintf(name, sizeof(name), "group%d", i + 1);
		update_PROCINFO_num(name, groups[i]);
	}
	efree(groups);
}

Node *load_procinfo()
{
	if (PROCINFO_node != nullptr)
		return PROCINFO_node;
	// The update calls below take no array argument, so PROCINFO_node is set before the first of
	// them.
	PROCINFO_node = install_symbol(copy_name("PROCINFO"), Node_var_array);
	update_PROCINFO_str("version", "4.1.0");
	update_PROCINFO_str("strftime", def_strftime_format);
	update_PROCINFO_num("api_major", 1);
	update_PROCINFO_num("api_minor", 0);
	update_PROCINFO_num("pgrpid", getpgrp());
	update_PROCINFO_num("pid", getpid());
	update_PROCINFO_num("ppid", getppid());
	update_PROCINFO_num("uid", getuid());
	update_PROCINFO_num("euid", geteuid());
	update_PROCINFO_num("gid", getgid());
	update_PROCINFO_num("egid", getegid());
	static const char *const seps[] = { "FS", "FIELDWIDTHS", "FPAT" };
	// The result of current_field_sep() is used directly as an index, so seps must keep the order
	// of its values, 0 to 2.
	update_PROCINFO_str("FS", seps[current_field_sep()]);
	add_group_elements();
	return PROCINFO_node;
}

static void set_argv(long index, const char *text)
{
	Node *subs = make_number(static_cast<double>(index));
	Node **aptr = assoc_lookup(ARGV_node, subs);
	unref(subs);
	unref(*aptr);
	*aptr = make_string(text, strlen(text));
	(*aptr)->flags |= MAYBE_NUM;
}

// argc0 is the index in argv of the first operand. With argc0 2 and argc 4, argv[2] and argv[3]
// become ARGV[1] and ARGV[2], and j ends at 3, the value of ARGC. Without operands ARGC is 1, for
// ARGV[0] alone.
void init_args(int argc0, int argc, const char *argv0, char **argv)
{
	ARGV_node = install_symbol(copy_name("ARGV"), Node_var_array);
	set_argv(0, argv0);
	long j = 1;
	for (int i = argc0; i < argc; i++, j++)
		set_argv(j, argv[i]);
	ARGC_node = install_symbol(copy_name("ARGC"), Node_var);
	unref(ARGC_node->var_value);
	ARGC_node->var_value = make_number(static_cast<double>(j));
}

/* ---------------------------------------------------- var=value assignments */

static bool legal_name(const char *name)
{
	// The empty name fails here on its '\0', so "=x" is no assignment. The cast matters because
	// isalpha is undefined for negative char values.
	if (!(isalpha(static_cast<unsigned char>(*name)) || *name == '_'))
		return false;
	for (const char *p = name + 1; *p != '\0'; p++)
		if (!(isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
			return false;
	return true;
}

/* The value of an assignment: escapes processed, converted at once. */
static Node *assigned_value(const char *text)
{
	Node *it = make_str_node(text, strlen(text), STR_SCAN);
	it->flags |= MAYBE_NUM;
	// In POSIX mode the conversion runs with the "C" numeric locale, so the decimal point is '.';
	// afterwards LC_NUMERIC is set again from the environment.
	if (do_posix())
		setlocale(LC_NUMERIC, "C");
	force_number(it);
	if (do_posix())
		setlocale(LC_NUMERIC, "");
	return it;
}

// Takes over the caller's reference to value, which goes into the slot without a dupnode.
static void assign_variable(const char *name, Node *value)
{
	Node *var = variable(0, copy_name(name), Node_var_new);
	if (var == nullptr)
		final_exit(2);
	// The update hook runs before the old value is released and the assign hook after the store,
	// so the assign hook works from the new value.
	if (var->type == Node_var && var->update_func != nullptr)
		var->update_func();
	// The slot is used directly only when the variable has a value of its own; an untyped
	// variable, or one that still shares Nnull_string, gets its slot from r_get_lhs.
	Node **lhs = var->type == Node_var && var->var_value != Nnull_string
		? &var->var_value : r_get_lhs(var, false);
	unref(*lhs);
	*lhs = value;
	if (var->type == Node_var && var->assign_func != nullptr)
		var->assign_func();
}

// initing tells -v from an ARGV operand. Bad input is fatal for -v, whereas an operand with no '='
// or with an illegal name yields false, so that the caller can take it as a file name. arg must be
// writable, since it is cut at the '=' while the name is in use.
bool arg_assign(char *arg, bool initing)
{
	if (!initing && run_modes.disallow_var_assigns)
		return false;
	char *cp = strchr(arg, '=');
	if (cp == nullptr) {
		if (!initing)
			return false;
		fprintf(stderr, _("%s: `%s' argument to `-v' not in `var=value' form\n\n"), core_state.myname, arg);
		// usage ends the process, so cp is not null below.
		usage(1, stderr);
	}

	*cp++ = '\0';
	const char *save_source = core_state.source;
	int save_line = core_state.sourceline;
	int64_t save_FNR = io_state.FNR;
	core_state.source = nullptr;
	core_state.sourceline = 0;
	io_state.FNR = 0;

	bool assigned = legal_name(arg);
	if (!assigned) {
		if (initing)
			fatal(_("`%s' is not a legal variable name"), arg);
		if (do_lint())
			lintwarn(_("`%s' is not a variable name, looking for file `%s=%s'"), arg, arg, cp);
	} else {
		if (check_special(arg) >= 0)
			fatal(_("cannot use tesk builtin `%s' as variable name"), arg);
		if (!initing) {
			Node *f = lookup(arg);
			if (f != nullptr && (f->type == Node_func || f->type == Node_ext_func))
				fatal(_("cannot use function `%s' as variable name"), arg);
		}
		assign_variable(arg, assigned_value(cp));
	}

	// Both the legal and the illegal name come through here, so the saved position and FNR are put
	// back on every path that returns after they were cleared.
	io_state.FNR = save_FNR;
	core_state.source = save_source;
	core_state.sourceline = save_line;
	// cp points just past the cut, so an operand "x=5" is whole again for the caller; a -v
	// argument stays cut after its name.
	if (!initing)
		cp[-1] = '=';
	return assigned;
}

// A lone "t" becomes a tab only in traditional mode without POSIX; otherwise FS is the letter t.
// The change is made in str itself, so it must be writable.
void cmdline_fs(char *str)
{
	Node **tmp = &FS_node->var_value;
	unref(*tmp);
	if (str[0] == 't' && str[1] == '\0') {
		if (do_lint())
			lintwarn(_("-Ft does not set FS to tab in POSIX awk"));
		if (do_traditional() && !do_posix())
			str[0] = '\t';
	}
	*tmp = make_str_node(str, strlen(str), STR_SCAN);
	// The value was stored without assign_variable, so the hook has to be called by hand for the
	// new separator to take effect.
	set_FS();
}

/* ------------------------------------------------------ table queries */

static const SpecialVar *find_var(const char *name)
{
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++)
		if (strcmp(vp->name, name) == 0)
			return vp;
	return nullptr;
}

// The answer depends on the mode: ARGIND is standard by default but not under traditional or POSIX
// mode.
bool is_std_var(const char *name)
{
	const SpecialVar *vp = find_var(name);
	if (vp == nullptr)
		return false;
	return !((do_traditional() || do_posix()) && (vp->flags & NON_STANDARD) != 0);
}

// Unlike is_std_var this ignores the mode. PROCINFO alone carries NOT_OFF_LIMITS, so it gives
// false, as does a name outside the table.
bool is_off_limits_var(const char *name)
{
	const SpecialVar *vp = find_var(name);
	return vp != nullptr && (vp->flags & NOT_OFF_LIMITS) == 0;
}

const char *get_spec_varname(VarHook fptr)
{
	// Many rows have null hooks, so without this test a null fptr would match the first row and
	// return "ARGC".
	if (fptr == nullptr)
		return nullptr;
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++)
		if (vp->update == fptr || vp->assign == fptr)
			return vp->name;
	return nullptr;
}

// Brings the nodes of FNR, NF and NR, the rows with an update hook, up to date with the values
// kept outside them.
void update_global_values()
{
	for (const SpecialVar *vp = varinit; vp->name != nullptr; vp++)
		if (vp->update != nullptr)
			vp->update();
}
