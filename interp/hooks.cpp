/*
 * hooks.cpp: the special-variable hooks of the interpreter: the assign
 * hooks of IGNORECASE, BINMODE, OFS, ORS, OFMT, CONVFMT, LINT and
 * TEXTDOMAIN with the cache of number formats (the case-folding table
 * and the current texts themselves are core's); the update hooks that
 * copy the input counters into NR, FNR and NF; and the routines by which
 * the input side sets ERRNO.
 */
#include "interp/interp.h"

#include "extension/ext.h"
#include "io/io.h"

#include <cctype>
#include <cmath>
#include <cstring>

/* ------------------------------------------------------- assign hooks */

/* A tesk extension used in lint or traditional mode, told once. */
static void extension_warning(bool *warned, const char *name)
{
	if ((do_lint() || do_traditional()) && !*warned) {
		*warned = true;
		lintwarn(_("`%s' is a tesk extension"), name);
	}
}

/*
 * Input text (a -v value, a field, a getline variable) counts by its
 * number: MAYBE_NUM while it was not yet converted, NUMBER once it proved
 * numeric (-v converts at once, which clears MAYBE_NUM).
 */
static bool is_input_number(const Node *v)
{
	return (v->flags & (MAYBE_NUM | NUMBER)) != 0;
}

void set_IGNORECASE()
{
	static bool warned;
	extension_warning(&warned, "IGNORECASE");
	load_casetable();
	Node *v = IGNORECASE_node->var_value;
	if (do_traditional())
		core_state.IGNORECASE = false;
	else if ((v->flags & (STRING | STRCUR)) != 0) {
		if (is_input_number(v))
			core_state.IGNORECASE = force_number(v)->numval != 0.0;
		else
			core_state.IGNORECASE = v->stlen > 0;
	} else if ((v->flags & (NUMCUR | NUMBER)) != 0)
		core_state.IGNORECASE = v->numval != 0.0;
	else
		core_state.IGNORECASE = false;
	set_RS();
}

static void binmode_invalid(Node *v)
{
	run_state.BINMODE = 3;
	lintwarn(_("BINMODE value `%s' is invalid, treated as 3"), v->stptr);
}

/* BINMODE from a text: one character 0-3, r, w; or rw, wr. */
static void binmode_from_string(Node *v)
{
	const char *p = v->stptr;
	if (v->stlen == 1) {
		if (p[0] >= '0' && p[0] <= '3')
			run_state.BINMODE = p[0] - '0';
		else if (p[0] == 'r')
			run_state.BINMODE = 1;
		else if (p[0] == 'w')
			run_state.BINMODE = 2;
		else
			binmode_invalid(v);
	} else if (v->stlen == 2) {
		if ((p[0] == 'r' && p[1] == 'w') || (p[0] == 'w' && p[1] == 'r'))
			run_state.BINMODE = 3;
		else if (p[0] == 'r' || p[0] == 'w')
			binmode_invalid(v);
	} else
		binmode_invalid(v);
}

void set_BINMODE()
{
	static bool warned;
	extension_warning(&warned, "BINMODE");
	Node *v = BINMODE_node->var_value;
	if (do_traditional())
		run_state.BINMODE = 0;
	else if ((v->flags & NUMBER) != 0) {
		double d = force_number(v)->numval;
		int64_t mode;
		if (!double_to_bounded_int(d, 0, 3, &mode))
			mode = d > 3 ? 3 : 0;
		run_state.BINMODE = static_cast<int>(mode);
	} else if ((v->flags & STRING) != 0)
		binmode_from_string(force_string(v));
	else
		run_state.BINMODE = 3;
}

void set_OFS()
{
	static Node *held;
	Node *v = hold_text(OFS_node, &held);
	core_state.OFS = v->stptr;
	core_state.OFSlen = (int) v->stlen;
}

void set_ORS()
{
	static Node *held;
	Node *v = hold_text(ORS_node, &held);
	core_state.ORS = v->stptr;
	core_state.ORSlen = (int) v->stlen;
}

void set_OFMT()
{
	core_state.OFMTidx = fmt_index(OFMT_node->var_value);
	core_state.OFMT = core_state.fmt_list[core_state.OFMTidx]->stptr;
}

void set_CONVFMT()
{
	core_state.CONVFMTidx = fmt_index(CONVFMT_node->var_value);
	core_state.CONVFMT = core_state.fmt_list[core_state.CONVFMTidx]->stptr;
}

/* Formats are told apart by their exact bytes, never by value comparison. */
static int find_format(const Node *n)
{
	for (int i = 0; i < run_state.format_count; i++) {
		const Node *f = core_state.fmt_list[i];
		if (f->stlen == n->stlen && std::memcmp(f->stptr, n->stptr, n->stlen) == 0)
			return i;
	}
	return -1;
}

int fmt_index(Node *n)
{
	if (core_state.fmt_list == nullptr) {
		run_state.format_slots = 4;
		emalloc(core_state.fmt_list, Node **, run_state.format_slots * sizeof(Node *), "fmt_index");
	}
	n = force_string(n);
	int i = find_format(n);
	if (i >= 0)
		return i;
	n->stptr[n->stlen] = '\0';
	if (do_lint() && !fmt_ok(n)) {
		const char *which = "";
		if (n == CONVFMT_node->var_value)
			which = "CONV";
		else if (n == OFMT_node->var_value)
			which = "O";
		lintwarn(_("bad `%sFMT' specification `%s'"), which, n->stptr);
	}
	if (run_state.format_count == run_state.format_slots) {
		run_state.format_slots *= 2;
		erealloc(core_state.fmt_list, Node **, run_state.format_slots * sizeof(Node *), "fmt_index");
	}
	/* A copy of the text, never the variable's value: print may reformat
	 * that in place, and CONVFMT and OFMT point into the list. */
	core_state.fmt_list[run_state.format_count] = make_string(n->stptr, n->stlen);
	return run_state.format_count++;
}

bool fmt_ok(Node *n)
{
	const char *p = n->stptr;
	const char *end = p + n->stlen;
	if (p == end || *p++ != '%')
		return false;
	while (p < end && std::strchr(" +-#'", *p) != nullptr && *p != '\0')
		p++;
	while (p < end && isdigit((unsigned char) *p))
		p++;
	if (p == end || *p++ != '.')
		return false;
	while (p < end && isdigit((unsigned char) *p))
		p++;
	if (p == end || *p == '\0' || std::strchr("efgEG", *p) == nullptr)
		return false;
	return p + 1 == end;
}

/* LINT from a text: "fatal", "invalid", anything else, or empty. */
static void lint_from_string(Node *v)
{
	if (is_input_number(v)) {
		if (force_number(v)->numval != 0.0)
			run_modes.do_flags |= DF_LINT_ALL;
		else
			run_modes.do_flags &= ~(DF_LINT_ALL | DF_LINT_INVALID);
		core_state.lintfunc = warning;
		return;
	}
	if (v->stlen == 0) {
		run_modes.do_flags &= ~(DF_LINT_ALL | DF_LINT_INVALID);
		core_state.lintfunc = warning;
		return;
	}
	run_modes.do_flags |= DF_LINT_ALL;
	if (v->stlen == 5 && std::memcmp(v->stptr, "fatal", 5) == 0)
		core_state.lintfunc = r_fatal;
	else if (v->stlen == 7 && std::memcmp(v->stptr, "invalid", 7) == 0) {
		run_modes.do_flags &= ~DF_LINT_ALL;
		run_modes.do_flags |= DF_LINT_INVALID;
	} else
		core_state.lintfunc = warning;
}

void set_LINT()
{
	bool was_on = do_lint();
	Node *v = LINT_node->var_value;
	if ((v->flags & (STRING | STRCUR)) != 0)
		lint_from_string(v);
	else if ((v->flags & (NUMCUR | NUMBER)) != 0) {
		if (v->numval != 0.0)
			run_modes.do_flags |= DF_LINT_ALL;
		else
			run_modes.do_flags &= ~(DF_LINT_ALL | DF_LINT_INVALID);
		core_state.lintfunc = warning;
	} else
		run_modes.do_flags &= ~(DF_LINT_ALL | DF_LINT_INVALID);
	if (!do_lint())
		core_state.lintfunc = warning;
	if (was_on && !do_lint())
		warning(_("turning off `--lint' due to assignment to `LINT'"));
	update_ext_api();
}

void set_TEXTDOMAIN()
{
	static Node *held;
	run_state.TEXTDOMAIN = hold_text(TEXTDOMAIN_node, &held)->stptr;
}

/* ------------------------------------------------------- update hooks */

static void update_counter(Node *var, double counter)
{
	if (force_number(var->var_value)->numval != counter) {
		unref(var->var_value);
		var->var_value = make_number(counter);
	}
}

void update_NR()
{
	update_counter(NR_node, (double) io_state.NR);
}

void update_FNR()
{
	update_counter(FNR_node, (double) io_state.FNR);
}

void update_NF()
{
	bool unsplit = io_state.NF == -1;
	if (unsplit)
		(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
	Node *v = NF_node->var_value;
	if (unsplit || std::trunc(force_number(v)->numval) != io_state.NF) {
		unref(v);
		NF_node->var_value = make_number(io_state.NF);
	}
}

/* --------------------------------------------------------------- ERRNO */

void update_ERRNO_int(int errcode)
{
	unref(ERRNO_node->var_value);
	if (errcode == 0) {
		ERRNO_node->var_value = make_string("", 0);
		return;
	}
	const char *text = gettext(std::strerror(errcode));
	ERRNO_node->var_value = make_string(text, std::strlen(text));
}

void update_ERRNO_string(const char *text)
{
	unref(ERRNO_node->var_value);
	ERRNO_node->var_value = make_string(text, std::strlen(text));
}

void unset_ERRNO()
{
	unref(ERRNO_node->var_value);
	ERRNO_node->var_value = dupnode(Nnull_string);
}
