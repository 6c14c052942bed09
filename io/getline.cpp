/*
 * getline.cpp: the main input. The walk over ARGV that opens each input
 * file in turn (or standard input when none is named) and performs the
 * var=value operands, the reading of main-input records into $0 with
 * NR and FNR, plain getline and getline from a redirection, and the
 * closing of input buffers.
 */
#include "io/io.h"
#include "array/array.h"
#include "interp/interp.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

static void set_FILENAME(Node *value)
{
	unref(FILENAME_node->var_value);
	FILENAME_node->var_value = value;
}

static InputBuffer *open_main_input(Node *name)
{
	unref(io_state.curfile_name);
	io_state.curfile_name = dupnode(name);
	errno = 0;
	int fd = devopen(io_state.curfile_name->stptr, "r");
	int errcode = errno;
	if (!do_traditional())
		update_ERRNO_int(errcode);
	InputBuffer *iop = iop_finish(iop_alloc(fd, io_state.curfile_name->stptr, errcode));
	if (iop->fd == -1)
		iop->error_code = errcode;
	else if (iop->valid)
		iop->error_code = 0;
	if (!do_traditional() && iop->error_code != 0)
		update_ERRNO_int(iop->error_code);
	return iop;
}

/* The next ARGV element that names something, or null at the end. */
static Node *next_operand(long *argv_index)
{
	double d = force_number(ARGC_node->var_value)->numval;
	int64_t argc;
	if (!double_to_bounded_int(d, 0, INT32_MAX, &argc))
		argc = d > 0 ? INT32_MAX : 0;
	for (; *argv_index < argc; (*argv_index)++) {
		char num[24];
		int len = snprintf(num, sizeof(num), "%ld", *argv_index);
		Node *sub = make_string(num, len);
		Node *arg = in_array(ARGV_node, sub);
		unref(sub);
		/* The length is tested first: a number without text is skipped. */
		if (arg == nullptr || (arg->flags & STRCUR) == 0 || arg->stlen == 0)
			continue;
		arg = force_string(arg);
		arg->stptr[arg->stlen] = '\0';
		if (!do_traditional()) {
			unref(ARGIND_node->var_value);
			ARGIND_node->var_value = make_number(*argv_index);
		}
		if (!arg_assign(arg->stptr, false))
			return arg;
	}
	return nullptr;
}

int nextfile(InputBuffer **current, bool skipping)
{
	InputBuffer *iop = *current;

	if (skipping) {
		int errcode = 0;
		if (iop != nullptr) {
			errcode = iop->error_code;
			iop_close(iop);
		}
		*current = nullptr;
		return errcode == 0 ? 1 : 0;
	}
	if (iop != nullptr) {
		if ((iop->flags & IOP_AT_EOF) == 0)
			return 0;
		iop_close(iop);
		*current = nullptr;
		return 1;
	}

	Node *arg = next_operand(&io_state.argv_index);
	if (arg != nullptr) {
		io_state.input_taken = true;
		set_FILENAME(dupnode(arg));
		io_state.FNR = 0;
		*current = open_main_input(arg);
		return static_cast<int>(++io_state.argv_index);
	}
	if (io_state.input_taken)
		return -1;

	io_state.input_taken = true;
	errno = 0;
	if (!do_traditional())
		update_ERRNO_string("");
	Node *dash = make_string("-", 1);
	dash->flags |= MAYBE_NUM;
	set_FILENAME(dash);
	unref(io_state.curfile_name);
	io_state.curfile_name = make_string("-", 1);
	iop = iop_finish(iop_alloc(fileno(stdin), io_state.curfile_name->stptr, 0));
	if (iop->fd == -1) {
		int errcode = errno;
		update_ERRNO_string("");
		iop_close(iop);
		*current = nullptr;
		fatal(_("cannot open file `%s' for reading (%s)"), "-", strerror(errcode));
	}
	*current = iop;
	return static_cast<int>(++io_state.argv_index);
}

void after_beginfile(InputBuffer **current)
{
	InputBuffer *iop = *current;
	if (iop == nullptr)
		return;
	find_input_parser(iop);
	if (iop->valid)
		return;
	const char *fname = iop->name;
	int errcode = iop->error_code;
	errno = 0;
	update_ERRNO_int(errcode);
	iop_close(iop);
	*current = nullptr;
	if (errcode == EISDIR && !do_traditional()) {
		warning(_("command line argument `%s' is a directory: skipped"), fname);
		return;
	}
	fatal(_("cannot open file `%s' for reading (%s)"), fname, strerror(errcode));
}

int inrec(InputBuffer *iop, int *errcode)
{
	char *begin;
	long cnt = (iop->flags & IOP_CLOSED) != 0 ? -1 : get_a_record(&begin, iop, errcode);
	if (cnt == -1) {
		if (*errcode > 0)
			update_ERRNO_int(*errcode);
		return 1;
	}
	io_state.NR++;
	io_state.FNR++;
	install_record(iop, begin, cnt);
	return 0;
}

/*
 * A value that only the variable holds takes the record in place, so that
 * a getline loop allocates nothing once its buffer is as long as the
 * longest record. The buffer keeps the two bytes beyond the text that
 * every value has.
 */
static bool reuse_value(Node *v, const char *s, long cnt)
{
	if (v->type != Node_val || v->refcount != 1 || (v->flags & (MALLOC | STRCUR)) != (MALLOC | STRCUR))
		return false;
	if ((size_t) cnt + 2 > malloc_usable_size(v->stptr))
		erealloc(v->stptr, char *, 2 * (size_t) cnt + 2, "store_record");
	if (cnt > 0)	/* an empty record comes without text */
		memcpy(v->stptr, s, cnt);
	v->stptr[cnt] = '\0';
	v->stlen = cnt;
	free_wstr(v);
	v->numval = 0;
	v->stfmt = -1;
	v->flags = MALLOC | STRING | STRCUR | MAYBE_NUM;
	return true;
}

/* Stores a record read by getline into $0 or the popped variable. */
static void store_record(Node **lhs, const char *s, long cnt)
{
	if (lhs == nullptr) {
		set_record(s, cnt);
		return;
	}
	if (reuse_value(*lhs, s, cnt))
		return;
	unref(*lhs);
	*lhs = make_string(s, cnt);
	(*lhs)->flags |= MAYBE_NUM;
}

Node *do_getline(int into_variable, InputBuffer *iop)
{
	if (iop == nullptr) {
		if (into_variable)
			(void) POP_ADDRESS();
		return make_number(0);
	}
	int errcode = 0;
	char *s = nullptr;
	long cnt = get_a_record(&s, iop, &errcode);
	if (errcode != 0) {
		if (!do_traditional() && errcode != -1)
			update_ERRNO_int(errcode);
		if (into_variable)
			(void) POP_ADDRESS();
		return make_number(-1);
	}
	if (cnt == -1)
		return nullptr;
	io_state.NR++;
	io_state.FNR++;
	store_record(into_variable ? POP_ADDRESS() : nullptr, s, cnt);
	return make_number(1);
}

Node *do_getline_redir(int into_variable, int redir_type)
{
	Node **lhs = into_variable ? POP_ADDRESS() : nullptr;
	Node *redir_exp = TOP();
	int redir_error = 0;
	Redirection *rp = redirect(redir_exp, redir_type, &redir_error);
	(void) POP();
	DEREF(redir_exp);

	if (rp == nullptr) {
		if (redir_error != 0 && !do_traditional())
			update_ERRNO_int(redir_error);
		return make_number(-1);
	}
	if (rp->iop == nullptr)
		return make_number(0);
	int errcode = 0;
	char *s = nullptr;
	long cnt = get_a_record(&s, rp->iop, &errcode);
	if (errcode != 0) {
		if (!do_traditional() && errcode != -1)
			update_ERRNO_int(errcode);
		return make_number(-1);
	}
	if (cnt == -1) {
		/* A pipe keeps its buffer until close, which waits for it. */
		if ((rp->flags & (RED_PIPE | RED_TWOWAY)) == 0) {
			iop_close(rp->iop);
			rp->iop = nullptr;
		}
		rp->flags |= RED_EOF;
		return make_number(0);
	}
	store_record(lhs, s, cnt);
	return make_number(1);
}

int remap_std_file(int oldfd)
{
	int newfd = os_devopen("/dev/null", O_RDWR);
	if (newfd == -1)
		newfd = open("/dev/null", O_RDWR);
	if (newfd < 0)
		return 0;
	int ret = dup2(newfd, oldfd);
	if (ret != -1 && newfd != oldfd)
		close(newfd);
	return ret;
}

int iop_close(InputBuffer *iop)
{
	if (iop == nullptr)
		return 0;
	errno = 0;
	iop->flags &= ~IOP_AT_EOF;
	iop->flags |= IOP_CLOSED;
	iop->data_end = nullptr;
	if (iop->close_func != nullptr)
		(*iop->close_func)(iop);

	int ret = 0;
	if (iop->fd != -1) {
		if (iop->fd == fileno(stdin) || iop->fd == fileno(stdout) || iop->fd == fileno(stderr))
			ret = remap_std_file(iop->fd);
		else
			ret = close(iop->fd);
		if (ret == -1)
			warning(_("close of fd %d (`%s') failed (%s)"), iop->fd, iop->name, strerror(errno));
	}
	free_input_storage(iop);
	efree(iop);
	return ret == -1 ? 1 : 0;
}
