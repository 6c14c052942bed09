/*
 * print.cpp: the print statement in both forms (with expressions, and
 * without, which prints the record) and efwrite, the checked write that
 * print and printf send every piece of output through. A redirection
 * target is resolved by the redirection table; without one output goes
 * to standard output (output_fp under the debugger).
 */
#include "builtin/builtin.h"

#include "array/array.h"
#include "io/io.h"

#include <cerrno>
#include <cstring>

[[noreturn]] static void write_failed(const char *from, const Redirection *rp)
{
	fatal(_("%s to \"%s\" failed (%s)"), from, rp != nullptr ? rp->name : _("standard output"),
	      errno != 0 ? std::strerror(errno) : _("reason unknown"));
}

void efwrite(const void *ptr, size_t size, size_t count, FILE *fp, const char *from, Redirection *rp, bool flush)
{
	errno = 0;
	if (rp != nullptr) {
		if (rp->output.write_func(ptr, size, count, fp, rp->output.opaque) != count)
			write_failed(from, rp);
	} else if (fwrite_unlocked(ptr, size, count, fp) != count)	/* tesk runs one thread */
		write_failed(from, rp);
	if (!flush)
		return;
	if (rp != nullptr && (rp->flags & RED_NOBUF) != 0) {
		rp->output.flush_func(fp, rp->output.opaque);
		if (rp->output.error_func(fp, rp->output.opaque) != 0)
			write_failed(from, rp);
	} else if (rp == nullptr && fp == stdout && core_state.output_is_tty) {
		std::fflush(fp);
		if (std::ferror(fp))
			write_failed(from, rp);
	}
}

/* The output stream of a redirection target, or none when it could not be opened. */
static FILE *redirect_stream(Node *target, int redirtype, Redirection **rpp)
{
	int errflg = 0;
	Redirection *rp = redirect(target, redirtype, &errflg);
	*rpp = rp;
	return rp != nullptr ? rp->output.fp : nullptr;
}

static void flush_two_way(const Redirection *rp, FILE *fp)
{
	if (rp != nullptr && (rp->flags & RED_TWOWAY) != 0)
		rp->output.flush_func(fp, rp->output.opaque);
}

/* Pops nargs values into args_array[1..nargs], the last written at 1;
 * a plain number becomes text through OFMT. */
static void pop_print_args(int nargs)
{
	for (int i = 1; i <= nargs; i++) {
		Node *t = POP();
		if (t->type == Node_var_array) {
			for (int j = 1; j < i; j++)
				DEREF(eval_state.args_array[j]);
			scalar_context_fatal(t);
		}
		if ((t->flags & (NUMBER | STRING)) == NUMBER) {
			if (core_state.OFMTidx == core_state.CONVFMTidx)
				t = force_string(t);
			else
				t = format_val(core_state.OFMT, core_state.OFMTidx, t);
		}
		eval_state.args_array[i] = t;
	}
}

void do_print(int nargs, int redirtype)
{
	Redirection *rp = nullptr;
	FILE *fp;
	Node *target = nullptr;

	if (redirtype != 0) {
		target = PEEK(nargs);
		if (target->type == Node_var_array)
			scalar_context_fatal(target);
		fp = redirect_stream(target, redirtype, &rp);
	} else
		fp = do_debug() ? core_state.output_fp : stdout;

	pop_print_args(nargs);
	if (target != nullptr)
		DEREF(POP());
	if (fp == nullptr) {
		for (int i = nargs; i > 0; i--)
			DEREF(eval_state.args_array[i]);
		return;
	}
	for (int i = nargs; i > 0; i--) {
		Node *t = eval_state.args_array[i];
		efwrite(t->stptr, 1, t->stlen, fp, "print", rp, false);
		DEREF(t);
		if (i != 1 && core_state.OFSlen > 0)
			efwrite(core_state.OFS, 1, core_state.OFSlen, fp, "print", rp, false);
	}
	if (core_state.ORSlen > 0)
		efwrite(core_state.ORS, 1, core_state.ORSlen, fp, "print", rp, true);
	flush_two_way(rp, fp);
}

/* The record and ORS to a plain stream (no redirection), through the
 * stream's unlocked calls: tesk runs one thread. */
static void print_line_plain(const Node *rec, FILE *fp)
{
	errno = 0;
	if (fwrite_unlocked(rec->stptr, 1, rec->stlen, fp) != rec->stlen)
		write_failed("print", nullptr);
	if (core_state.ORSlen == 1) {
		if (putc_unlocked(core_state.ORS[0], fp) == EOF)
			write_failed("print", nullptr);
	} else if (core_state.ORSlen > 0 && fwrite_unlocked(core_state.ORS, 1, core_state.ORSlen, fp) != static_cast<size_t>(core_state.ORSlen))
		write_failed("print", nullptr);
	if (core_state.ORSlen > 0 && fp == stdout && core_state.output_is_tty) {
		std::fflush(fp);
		if (std::ferror(fp))
			write_failed("print", nullptr);
	}
}

void do_print_rec(int nargs, int redirtype)
{
	Redirection *rp = nullptr;
	FILE *fp;

	if (redirtype != 0) {
		fp = redirect_stream(TOP(), redirtype, &rp);
		DEREF(POP());
	} else
		fp = core_state.output_fp;
	if (fp == nullptr)
		return;
	if (!io_state.field0_valid)
		(void) get_field(0, nullptr);
	Node *f0 = io_state.fields_arr[0];
	if (do_lint() && f0 == Nnull_string)
		lintwarn(_("reference to uninitialized field `$%d'"), 0);
	if (rp == nullptr) {
		print_line_plain(f0, fp);
		return;
	}
	efwrite(f0->stptr, 1, f0->stlen, fp, "print", rp, false);
	if (core_state.ORSlen > 0)
		efwrite(core_state.ORS, 1, core_state.ORSlen, fp, "print", rp, true);
	flush_two_way(rp, fp);
}
