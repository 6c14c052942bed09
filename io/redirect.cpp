/*
 * redirect.cpp: the redirection table. Each redirection a program uses
 * (> >> | files and pipes, getline < and cmd |, |& co-processes) is one
 * Redirection found again by name and kept open until close() or the
 * end of the run. Also close(), flushing, the closing of everything at
 * exit, and the multiplexing of output files when descriptors run out.
 * The list of records (newest first) keeps the order of opening; an index
 * by name finds a record without walking it, and a list of the open
 * output files gives the oldest one when a descriptor must be freed.
 * Child processes are started and reaped in coproc.cpp.
 */
#include "io/io.h"
#include "array/array.h"
#include "interp/interp.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

size_t tesk_fwrite(const void *buf, size_t size, size_t count, FILE *fp, void *)
{
	return fwrite(buf, size, count, fp);
}

int tesk_fflush(FILE *fp, void *)
{
	return fflush(fp);
}

int tesk_ferror(FILE *fp, void *)
{
	return ferror(fp);
}

int tesk_fclose(FILE *fp, void *)
{
	return fclose(fp);
}

void init_output_wrapper(OutputBuffer *outbuf)
{
	outbuf->name = nullptr;
	outbuf->mode = nullptr;
	outbuf->fp = nullptr;
	outbuf->redirected = false;
	outbuf->opaque = nullptr;
	outbuf->write_func = tesk_fwrite;
	outbuf->flush_func = tesk_fflush;
	outbuf->error_func = tesk_ferror;
	outbuf->close_func = tesk_fclose;
}

/* ---------------------------------------------------------- the index */

static size_t name_code(const char *str, size_t len)
{
	size_t code;
	(void) array_state.hash(str, len, 1, &code);
	return code;
}

static Redirection **slot_of(size_t code)
{
	return &io_state.name_slots[code & (io_state.slot_count - 1)];
}

static bool same_name(const Redirection *rp, const char *str, size_t len, size_t code)
{
	return rp->name_code == code && rp->name_len == len && same_bytes(rp->name, str, len);
}

/* Doubles the slots; each chain is rebuilt in list order from the list's tail. */
static void grow_index()
{
	size_t slots = io_state.slot_count == 0 ? 16 : io_state.slot_count * 2;
	efree(io_state.name_slots);
	ezalloc(io_state.name_slots, Redirection **, slots * sizeof(Redirection *), "redirect");
	io_state.slot_count = slots;
	Redirection *tail = io_state.red_head;
	while (tail != nullptr && tail->next != nullptr)
		tail = tail->next;
	for (Redirection *rp = tail; rp != nullptr; rp = rp->prev) {
		Redirection **slot = slot_of(rp->name_code);
		rp->same_slot = *slot;
		*slot = rp;
	}
}

static void index_remove(Redirection *rp)
{
	for (Redirection **p = slot_of(rp->name_code); *p != nullptr; p = &(*p)->same_slot)
		if (*p == rp) {
			*p = rp->same_slot;
			return;
		}
}

Redirection *getredirect(const char *str, size_t len)
{
	if (io_state.slot_count == 0)
		return nullptr;
	size_t code = name_code(str, len);
	for (Redirection *rp = *slot_of(code); rp != nullptr; rp = rp->same_slot)
		if (same_name(rp, str, len, code))
			return rp;
	return nullptr;
}

/* ------------------------------------------------ open output files */

static void file_list_remove(Redirection *rp)
{
	if (!rp->in_file_list)
		return;
	if (rp->newer_file != nullptr)
		rp->newer_file->older_file = rp->older_file;
	else
		io_state.newest_file = rp->older_file;
	if (rp->older_file != nullptr)
		rp->older_file->newer_file = rp->newer_file;
	else
		io_state.oldest_file = rp->newer_file;
	rp->in_file_list = false;
}

/* A record whose output file close_one may close and reopen later. */
static bool multiplexable(const Redirection *rp)
{
	FILE *fp = rp->output.fp;
	return fp != nullptr && fp != stdout && fp != stderr &&
	       (rp->flags & (RED_FILE | RED_WRITE)) == (RED_FILE | RED_WRITE);
}

static void file_list_push(Redirection *rp)
{
	file_list_remove(rp);
	if (!multiplexable(rp))
		return;
	rp->newer_file = nullptr;
	rp->older_file = io_state.newest_file;
	if (io_state.newest_file != nullptr)
		io_state.newest_file->newer_file = rp;
	else
		io_state.oldest_file = rp;
	io_state.newest_file = rp;
	rp->in_file_list = true;
}

/* ------------------------------------------------------- the list */

static void unlink_rp(Redirection *rp)
{
	if (rp->prev != nullptr)
		rp->prev->next = rp->next;
	else
		io_state.red_head = rp->next;
	if (rp->next != nullptr)
		rp->next->prev = rp->prev;
	index_remove(rp);
	file_list_remove(rp);
	io_state.record_count--;
	if (io_state.last_found == rp)
		io_state.last_found = nullptr;
}

static void link_at_head(Redirection *rp)
{
	rp->prev = nullptr;
	rp->next = io_state.red_head;
	if (io_state.red_head != nullptr)
		io_state.red_head->prev = rp;
	io_state.red_head = rp;
	if (++io_state.record_count > io_state.slot_count)
		grow_index();
	else {
		Redirection **slot = slot_of(rp->name_code);
		rp->same_slot = *slot;
		*slot = rp;
	}
}

void free_rp(Redirection *rp)
{
	efree(rp->name);
	efree(rp);
}

static void keep_stream(int fd, FILE *fp)
{
	if (fd >= io_state.spare_stream_slots) {
		int slots = io_state.spare_stream_slots == 0 ? 64 : io_state.spare_stream_slots;
		while (slots <= fd)
			slots *= 2;
		erealloc(io_state.spare_streams, FILE **, slots * sizeof(FILE *), "close_one");
		memset(io_state.spare_streams + io_state.spare_stream_slots, 0, (slots - io_state.spare_stream_slots) * sizeof(FILE *));
		io_state.spare_stream_slots = slots;
	}
	io_state.spare_streams[fd] = fp;
}

static FILE *take_stream(int fd)
{
	if (fd >= io_state.spare_stream_slots || io_state.spare_streams[fd] == nullptr)
		return nullptr;
	FILE *fp = io_state.spare_streams[fd];
	io_state.spare_streams[fd] = nullptr;
	clearerr(fp);
	return fp;
}

/*
 * Closes the descriptor of an output file whose stream has all its data
 * written; the stream is kept. A stream an output wrapper took over, or
 * one whose data could not be written, is closed as it stands.
 */
static int release_descriptor(Redirection *rp)
{
	OutputBuffer &out = rp->output;
	if (out.redirected || out.close_func != tesk_fclose || fflush(out.fp) != 0)
		return (*out.close_func)(out.fp, out.opaque);
	int fd = fileno(out.fp);
	keep_stream(fd, out.fp);
	return close(fd) == 0 ? 0 : EOF;
}

/* Closes the least recently opened output file to free a descriptor. */
static void close_one()
{
	static bool warned;
	if (do_lint() && !warned) {
		warned = true;
		lintwarn(_("reached system limit for open files: starting to multiplex file descriptors"));
	}
	Redirection *rp = io_state.oldest_file;
	while (rp != nullptr && !multiplexable(rp)) {
		Redirection *newer = rp->newer_file;
		file_list_remove(rp);
		rp = newer;
	}
	if (rp == nullptr)
		fatal(_("too many pipes or input files open"));
	file_list_remove(rp);
	rp->flags |= RED_REOPEN;
	errno = 0;
	if (release_descriptor(rp) != 0)
		warning(_("close of `%s' failed (%s)."), rp->name, strerror(errno));
	rp->output.fp = nullptr;
}

/* Opens an output file of a record; true when a stream came of it. */
static bool open_output_file(Redirection *rp, const char *mode, bool new_rp)
{
	errno = 0;
	rp->output.mode = mode;
	int fd = devopen(rp->name, mode);
	if (fd > -1) {
		if (fd == fileno(stdin))
			rp->output.fp = stdin;
		else if (fd == fileno(stdout))
			rp->output.fp = stdout;
		else if (fd == fileno(stderr))
			rp->output.fp = stderr;
		else {
			int fd_flags = fcntl(fd, F_GETFL);
			const char *omode = (fd_flags != -1 && (fd_flags & O_APPEND) != 0) ? "a" : mode;
			os_close_on_exec(fd, rp->name, "file", "");
			rp->output.fp = take_stream(fd);
			if (rp->output.fp == nullptr)
				rp->output.fp = fdopen(fd, omode);
			rp->mode = mode;
			if (rp->output.fp == nullptr) {
				int saved = errno;
				close(fd);
				errno = saved;
			}
		}
		if (rp->output.fp != nullptr && os_isatty(fileno(rp->output.fp)))
			rp->flags |= RED_NOBUF;
		if (!new_rp && rp->output.fp != nullptr) {
			unlink_rp(rp);
			link_at_head(rp);
		}
	}
	int saved = errno;
	find_output_wrapper(&rp->output);
	errno = saved;
	file_list_push(rp);
	return rp->output.fp != nullptr;
}

/* Opens the input file of a `<' record; EISDIR is reported, not opened. */
static int open_input_file(Redirection *rp)
{
	errno = 0;
	int fd = devopen(rp->name, "r");
	int open_errno = errno;
	if (fd == -1 && open_errno == EISDIR)
		return EISDIR;
	rp->iop = iop_alloc(fd, rp->name, open_errno);
	find_input_parser(rp->iop);
	iop_finish(rp->iop);
	if (!rp->iop->valid) {
		int code = rp->iop->error_code;
		if (!do_traditional() && code != 0)
			update_ERRNO_int(code);
		iop_close(rp->iop);
		rp->iop = nullptr;
		return code;
	}
	return 0;
}

/* Reaps, without waiting, every finished child of the table. */
static void reap_finished()
{
	for (Redirection *rp = io_state.red_head; rp != nullptr; rp = rp->next) {
		int status;
		if (rp->pid != -1 && waitpid(rp->pid, &status, WNOHANG) == rp->pid) {
			rp->status = status;
			rp->pid = -1;
		}
	}
}

static uint32_t kind_flags(int redirtype, const char **direction)
{
	switch (redirtype) {
	case REDIR_OUTPUT:
		*direction = ">";
		return RED_FILE | RED_WRITE;
	case REDIR_APPEND:
		*direction = ">>";
		return RED_FILE | RED_WRITE | RED_APPEND;
	case REDIR_PIPE_OUT:
		*direction = "|";
		return RED_PIPE | RED_WRITE;
	case REDIR_PIPE_IN:
		*direction = "|";
		return RED_PIPE | RED_READ;
	case REDIR_INPUT:
		*direction = "<";
		return RED_FILE | RED_READ;
	case REDIR_TWO_WAY:
		*direction = "|&";
		return RED_READ | RED_WRITE | RED_TWOWAY;
	default:
		cant_happen();
	}
}

/* Children of pipes whose input ended are reaped before a pipe is looked up. */
static void reap_ended_pipes()
{
	for (Redirection *rp = io_state.red_head; rp != nullptr; rp = rp->next)
		if ((rp->flags & RED_EOF) != 0 && rp->pid != -1) {
			reap_finished();
			return;
		}
}

/*
 * Whether a record of the same name serves the kind: the same flags, or
 * > and >> on an output file, which share one record. The network bits
 * are left out: the name decides them, and it is the same.
 */
static bool serves(const Redirection *rp, uint32_t tflag, int redirtype)
{
	const uint32_t ignored = RED_NOBUF | RED_EOF | RED_PTY | RED_REOPEN | RED_SOCKET | RED_TCP;
	uint32_t rpflag = rp->flags & ~ignored;
	bool outflag = redirtype == REDIR_OUTPUT || redirtype == REDIR_APPEND;
	if (rpflag != tflag && !(outflag && (rp->flags & (RED_FILE | RED_WRITE)) == (RED_FILE | RED_WRITE)))
		return false;
	if (do_lint() && rpflag != tflag)
		lintwarn(_("unnecessary mixing of `>' and `>>' for file `%.*s'"), static_cast<int>(rp->name_len),
			 rp->name);
	return true;
}

static Redirection *find_record(const char *str, size_t len, uint32_t tflag, int redirtype)
{
	Redirection *rp = io_state.last_found;
	if (rp != nullptr && rp->name_len == len && same_bytes(rp->name, str, len) && serves(rp, tflag, redirtype))
		return rp;
	if (io_state.slot_count == 0)
		return nullptr;
	size_t code = name_code(str, len);
	for (rp = *slot_of(code); rp != nullptr; rp = rp->same_slot)
		if (same_name(rp, str, len, code) && serves(rp, tflag, redirtype))
			return io_state.last_found = rp;
	return nullptr;
}

/* The network bits of a new record's name. */
static uint32_t network_flags(const char *str, size_t len)
{
	/* The text need not end in a NUL: look only within its length. */
	size_t prefix_len;
	if (len < 7 || !inetfile(str, &prefix_len, nullptr))
		return 0;
	if (len >= prefix_len + 4 && strncmp(str + prefix_len, "tcp/", 4) == 0)
		return RED_SOCKET | RED_TCP;
	return RED_SOCKET;
}

/* The record for a name and kind, found or made (not yet opened). */
static Redirection *find_or_make(const char *str, size_t len, uint32_t tflag, int redirtype, bool *new_rp)
{
	if (redirtype == REDIR_PIPE_IN)
		reap_ended_pipes();
	Redirection *rp = find_record(str, len, tflag, redirtype);
	if (rp != nullptr) {
		*new_rp = false;
		return rp;
	}
	rp = io_state.spare_rp;
	if (rp != nullptr)
		efree(rp->name);
	else
		emalloc(rp, Redirection *, sizeof(Redirection), "redirect");
	io_state.spare_rp = nullptr;
	emalloc(rp->name, char *, len + 1, "redirect");
	memcpy(rp->name, str, len);
	rp->name[len] = '\0';
	rp->name_len = len;
	rp->name_code = name_code(str, len);
	rp->flags = tflag | network_flags(str, len);
	init_output_wrapper(&rp->output);
	rp->output.name = rp->name;
	rp->iop = nullptr;
	rp->pid = -1;
	rp->status = 0;
	rp->mode = nullptr;
	rp->prev = rp->next = rp->same_slot = nullptr;
	rp->newer_file = rp->older_file = nullptr;
	rp->in_file_list = false;
	*new_rp = true;
	return rp;
}

/* A failed open: a new record is kept as the spare. */
static Redirection *open_failed(Redirection *rp, bool new_rp, int *errflg, int code)
{
	*errflg = code;
	if (new_rp)
		io_state.spare_rp = rp;
	return nullptr;
}

Redirection *redirect(Node *redir_exp, int redirtype, int *errflg)
{
	if (do_sandbox())
		fatal(_("redirection not allowed in sandbox mode"));
	const char *direction;
	uint32_t tflag = kind_flags(redirtype, &direction);
	if (do_lint() && (redir_exp->flags & STRCUR) == 0)
		lintwarn(_("expression in `%s' redirection only has numeric value"), direction);
	redir_exp = force_string(redir_exp);
	const char *str = redir_exp->stptr;
	size_t len = redir_exp->stlen;
	if (len == 0)
		fatal(_("expression for `%s' redirection has null string value"), direction);
	if (do_lint() && len == 1 && (str[0] == '0' || str[0] == '1'))
		lintwarn(_("filename `%.*s' for `%s' redirection may be result of logical expression"),
			 static_cast<int>(len), str, direction);

	bool new_rp;
	Redirection *rp = find_or_make(str, len, tflag, redirtype, &new_rp);
	str = rp->name;

	while (rp->output.fp == nullptr && rp->iop == nullptr) {
		if (!new_rp && (rp->flags & RED_EOF) != 0)
			return rp;
		errno = 0;
		int code;
		switch (redirtype) {
		case REDIR_OUTPUT:
			if ((rp->flags & RED_REOPEN) != 0)
				open_output_file(rp, (rp->mode != nullptr && rp->mode[1] == 'b') ? "ab" : "a", new_rp);
			else
				open_output_file(rp, "w", new_rp);
			break;
		case REDIR_APPEND:
			open_output_file(rp, "a", new_rp);
			break;
		case REDIR_PIPE_OUT:
			flush_io();
			os_restore_mode(fileno(stdin));
			rp->output.fp = popen(str, "w");
			if (rp->output.fp == nullptr)
				fatal(_("can't open pipe `%s' for output (%s)"), str, strerror(errno));
			os_close_on_exec(fileno(rp->output.fp), str, "pipe", "to");
			rp->flags |= RED_NOBUF;
			break;
		case REDIR_PIPE_IN:
			if (tesk_popen(str, rp) == nullptr)
				fatal(_("can't open pipe `%s' for input (%s)"), str, strerror(errno));
			break;
		case REDIR_INPUT:
			code = open_input_file(rp);
			if (rp->iop != nullptr)
				break;
			/* Out of descriptors: an output file is closed and the open tried again. */
			if (code == EMFILE || code == ENFILE) {
				close_one();
				continue;
			}
			return open_failed(rp, new_rp, errflg, code);
		case REDIR_TWO_WAY:
			if (!two_way_open(str, rp)) {
				if (inetfile(str, nullptr, nullptr))
					return open_failed(rp, new_rp, errflg, errno);
				fatal(_("can't open two way pipe `%s' for input/output (%s)"), str, strerror(errno));
			}
			break;
		default:
			cant_happen();
		}
		if (rp->output.fp == nullptr && rp->iop == nullptr) {
			if (errno == EMFILE || errno == ENFILE)
				close_one();
			else if (redirtype == REDIR_OUTPUT || redirtype == REDIR_APPEND)
				fatal(_("can't redirect to `%s' (%s)"), str, strerror(errno));
			else
				return open_failed(rp, new_rp, errflg, errno);
		}
	}
	if (new_rp)
		link_at_head(rp);
	io_state.spare_rp = nullptr;
	return rp;
}

int close_rp(Redirection *rp, CloseHalf how)
{
	int status = 0;
	errno = 0;
	OutputBuffer &out = rp->output;
	if ((rp->flags & RED_TWOWAY) != 0) {
		if ((how == CLOSE_BOTH || how == CLOSE_TO) && out.fp != nullptr) {
			if ((rp->flags & RED_TCP) != 0)
				shutdown(fileno(out.fp), SHUT_WR);
			if ((rp->flags & RED_PTY) != 0) {
				(*out.write_func)("\004\n", 1, 2, out.fp, out.opaque);
				(*out.flush_func)(out.fp, out.opaque);
			}
			status = (*out.close_func)(out.fp, out.opaque);
			out.fp = nullptr;
		}
		if (how == CLOSE_BOTH || how == CLOSE_FROM) {
			if ((rp->flags & RED_SOCKET) != 0 && rp->iop != nullptr) {
				if ((rp->flags & RED_TCP) != 0)
					shutdown(rp->iop->fd, SHUT_RD);
				iop_close(rp->iop);
			} else
				status = tesk_pclose(rp);
			rp->iop = nullptr;
		}
	} else if ((rp->flags & (RED_PIPE | RED_WRITE)) == (RED_PIPE | RED_WRITE)) {
		status = pclose(out.fp);
		if ((run_state.BINMODE & 1) != 0)
			os_setbinmode(fileno(stdin), 0);
		out.fp = nullptr;
	} else if (out.fp != nullptr) {
		status = (*out.close_func)(out.fp, out.opaque);
		out.fp = nullptr;
	} else if (rp->iop != nullptr) {
		if ((rp->flags & RED_PIPE) != 0)
			status = tesk_pclose(rp);
		else {
			status = iop_close(rp->iop);
			rp->iop = nullptr;
		}
	}
	return status;
}

static void warn_unclosed(const Redirection *rp)
{
	if ((rp->flags & RED_SOCKET) != 0)
		warning(_("no explicit close of socket `%s' provided"), rp->name);
	else if ((rp->flags & RED_TWOWAY) != 0)
		warning(_("no explicit close of co-process `%s' provided"), rp->name);
	else if ((rp->flags & RED_PIPE) != 0)
		warning(_("no explicit close of pipe `%s' provided"), rp->name);
	else
		warning(_("no explicit close of file `%s' provided"), rp->name);
}

/* Closes the streams of a record (not the standard ones) and reports a
 * failure status; errno is kept for the caller. */
static int close_streams(Redirection *rp, CloseHalf how)
{
	if (rp->output.fp == stdout || rp->output.fp == stderr)
		return 0;
	if (do_lint() && (rp->flags & RED_TWOWAY) == 0 && how != CLOSE_BOTH)
		lintwarn(_("close: redirection `%s' not opened with `|&', second argument ignored"), rp->name);
	int status = close_rp(rp, how);
	if (status != 0) {
		int saved = errno;
		if (do_lint()) {
			if ((rp->flags & RED_PIPE) != 0)
				lintwarn(_("failure status (%d) on pipe close of `%s' (%s)"), status, rp->name,
					 strerror(saved));
			else
				lintwarn(_("failure status (%d) on file close of `%s' (%s)"), status, rp->name,
					 strerror(saved));
		}
		if (!do_traditional())
			update_ERRNO_int(saved);
		errno = saved;
	}
	return status;
}

/* A record goes when both sides were asked closed or neither is open. */
static void drop_if_closed(Redirection *rp, CloseHalf how)
{
	if (how == CLOSE_BOTH || (rp->output.fp == nullptr && rp->iop == nullptr)) {
		unlink_rp(rp);
		free_rp(rp);
	}
}

int close_redir(Redirection *rp, bool exitwarn, CloseHalf how)
{
	if (rp == nullptr)
		return 0;
	int status = close_streams(rp, how);
	if (exitwarn)
		warn_unclosed(rp);
	drop_if_closed(rp, how);
	return status;
}

Node *do_close(int nargs)
{
	CloseHalf how = CLOSE_BOTH;
	if (nargs == 2) {
		Node *tmp2 = POP_STRING();
		if (tmp2->stlen == 2 && strncasecmp(tmp2->stptr, "to", 2) == 0)
			how = CLOSE_TO;
		else if (tmp2->stlen == 4 && strncasecmp(tmp2->stptr, "from", 4) == 0)
			how = CLOSE_FROM;
		else {
			DEREF(tmp2);
			fatal(_("close: second argument must be `to' or `from'"));
		}
		DEREF(tmp2);
	}
	Node *tmp = POP_STRING();
	Redirection *rp = getredirect(tmp->stptr, tmp->stlen);
	if (rp == nullptr) {
		if (do_lint())
			lintwarn(_("close: `%.*s' is not an open file, pipe or co-process"), static_cast<int>(tmp->stlen),
				 tmp->stptr);
		if (!do_traditional())
			update_ERRNO_string(_("close of redirection that was never opened"));
		DEREF(tmp);
		return make_number(-1);
	}
	DEREF(tmp);
	fflush(stdout);
	int status = close_redir(rp, false, how);
	return make_number(do_posix() ? 0 : status);
}

/*
 * Flushes standard output or error; false when that failed. The message
 * is translated only then: a catalog look-up at every exit costs file
 * searches in a multibyte locale.
 */
static bool flush_std(FILE *fp, const char *message)
{
	errno = 0;
	if (fflush(fp) == 0)
		return true;
	warning(_(message), strerror(errno));
	return false;
}

/* Flushes the writing side of a record; false, with a warning, when that failed. */
static bool flush_rp(Redirection *rp)
{
	OutputBuffer &out = rp->output;
	errno = 0;
	if ((*out.flush_func)(out.fp, out.opaque) == 0)
		return true;
	if ((rp->flags & RED_PIPE) != 0)
		warning(_("pipe flush of `%s' failed (%s)."), rp->name, strerror(errno));
	else if ((rp->flags & RED_TWOWAY) != 0)
		warning(_("co-process flush of pipe to `%s' failed (%s)."), rp->name, strerror(errno));
	else
		warning(_("file flush of `%s' failed (%s)."), rp->name, strerror(errno));
	return false;
}

static bool writes_output(const Redirection *rp)
{
	FILE *fp = rp->output.fp;
	return (rp->flags & RED_WRITE) != 0 && fp != nullptr && fp != stdout && fp != stderr;
}

int flush_io()
{
	int status = 0;
	if (!flush_std(stdout, N_("error writing standard output (%s)")))
		status = -1;
	if (!flush_std(stderr, N_("error writing standard error (%s)")))
		status = -1;
	for (Redirection *rp = io_state.red_head; rp != nullptr; rp = rp->next)
		if ((rp->flags & RED_WRITE) != 0 && rp->output.fp != nullptr && !flush_rp(rp))
			status = -1;
	return status;
}

/*
 * Closes a record at the exit; false when output written to it was lost:
 * its buffered data could not be written (the flush warns), or closing
 * an output file failed. Nothing else reports such a loss.
 */
static bool close_at_exit(Redirection *rp, int *status)
{
	bool file_out = writes_output(rp) && (rp->flags & RED_FILE) != 0;
	bool written = !writes_output(rp) || flush_rp(rp);
	*status = close_streams(rp, CLOSE_BOTH);
	if (written && file_out && *status != 0) {
		warning(_("close of `%s' failed (%s)."), rp->name, strerror(errno));
		written = false;
	}
	if (do_lint())
		warn_unclosed(rp);
	drop_if_closed(rp, CLOSE_BOTH);
	return written;
}

int close_io(bool *output_lost)
{
	int failures = 0;
	*output_lost = false;
	errno = 0;
	for (Redirection *rp = io_state.red_head, *next; rp != nullptr; rp = next) {
		next = rp->next;
		int status;
		if (!close_at_exit(rp, &status))
			*output_lost = true;
		if (status != 0)
			failures++;
	}
	if (!flush_std(stdout, N_("error writing standard output (%s)"))) {
		failures++;
		*output_lost = true;
	}
	if (!flush_std(stderr, N_("error writing standard error (%s)"))) {
		failures++;
		*output_lost = true;
	}
	return failures;
}
