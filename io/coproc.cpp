/*
 * coproc.cpp: the processes behind input pipes (cmd | getline) and
 * co-processes (|&), and their reaping. A co-process is a socket for a
 * network name, an extension's two-way processor when one takes it, a
 * pseudo-terminal when PROCINFO[cmd, "pty"] asks for one, and otherwise
 * a pair of pipes. Output pipes use popen directly (redirect.cpp).
 */
#include "io/io.h"
#include "interp/interp.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

/* Runs cmd through /bin/sh in a child: 127 when the shell is missing. */
[[noreturn]] static void exec_shell(const char *cmd)
{
	execl("/bin/sh", "sh", "-c", cmd, static_cast<char *>(nullptr));
	_exit(errno == ENOENT ? 127 : 126);
}

/* In a child: makes from the standard descriptor std. */
static void child_move(int from, int std, const char *close_msg, const char *dup_msg)
{
	if (close(std) == -1)
		fatal(close_msg, strerror(errno));
	if (dup(from) != std)
		fatal(dup_msg, strerror(errno));
}

/* The reading side of a child's output as an input buffer, or null. */
static InputBuffer *pipe_input(int fd, Redirection *rp)
{
	rp->iop = iop_alloc(fd, rp->name, 0);
	find_input_parser(rp->iop);
	iop_finish(rp->iop);
	if (!rp->iop->valid) {
		if (!do_traditional())
			update_ERRNO_int(rp->iop->error_code);
		iop_close(rp->iop);
		rp->iop = nullptr;
	}
	return rp->iop;
}

InputBuffer *tesk_popen(const char *cmd, Redirection *rp)
{
	int p[2];
	if (pipe(p) < 0)
		fatal(_("cannot open pipe `%s' (%s)"), cmd, strerror(errno));
	pid_t pid = fork();
	if (pid == 0) {
		child_move(p[1], 1, _("close of stdout in child failed (%s)"),
			   _("moving pipe to stdout in child failed (dup: %s)"));
		if (close(p[0]) == -1 || close(p[1]) == -1)
			fatal(_("close of pipe failed (%s)"), strerror(errno));
		exec_shell(cmd);
	}
	if (pid == -1) {
		int saved = errno;
		close(p[0]);
		close(p[1]);
		fatal(_("cannot create child process for `%s' (fork: %s)"), cmd, strerror(saved));
	}
	rp->pid = pid;
	if (close(p[1]) == -1) {
		int saved = errno;
		close(p[0]);
		fatal(_("close of pipe failed (%s)"), strerror(saved));
	}
	os_close_on_exec(p[0], cmd, "pipe", "from");
	return pipe_input(p[0], rp);
}

int wait_any(pid_t interesting)
{
	void (*hstat)(int) = signal(SIGHUP, SIG_IGN);
	void (*istat)(int) = signal(SIGINT, SIG_IGN);
	void (*qstat)(int) = signal(SIGQUIT, SIG_IGN);
	int status = 0;
	/* Only the children of this table are waited for, never one that
	 * popen or system started. */
	for (Redirection *rp = io_state.red_head; interesting == 0 && rp != nullptr; rp = rp->next) {
		if (rp->pid == -1)
			continue;
		while (waitpid(rp->pid, &rp->status, 0) == -1 && errno == EINTR)
			continue;
		status = rp->status;
		rp->pid = -1;
	}
	if (interesting != 0) {
		while (waitpid(interesting, &status, 0) == -1 && errno == EINTR)
			continue;
	}
	signal(SIGHUP, hstat);
	signal(SIGINT, istat);
	signal(SIGQUIT, qstat);
	return status;
}

int tesk_pclose(Redirection *rp)
{
	if (rp->iop != nullptr) {
		iop_close(rp->iop);
		rp->iop = nullptr;
	}
	if (rp->pid == -1)
		return rp->status;
	rp->status = wait_any(rp->pid);
	rp->pid = -1;
	return rp->status;
}

/* A network name: one socket, written through a stream, read through a dup. */
static bool socket_open(const char *str, Redirection *rp)
{
	int fd = devopen(str, "rw");
	if (fd == -1)
		return false;
	FILE *fp = fdopen(fd, "w");
	if (fp == nullptr) {
		close(fd);
		return false;
	}
	int newfd = dup(fd);
	if (newfd < 0) {
		fclose(fp);
		return false;
	}
	os_close_on_exec(fd, str, "socket", "to/from");
	os_close_on_exec(newfd, str, "socket", "to/from");
	rp->output.fp = fp;
	rp->output.name = rp->name;
	if (pipe_input(newfd, rp) == nullptr) {
		fclose(fp);
		rp->output.fp = nullptr;
		return false;
	}
	rp->flags |= RED_SOCKET;
	return true;
}

static void close_all(const int *fds, int count)
{
	int saved = errno;
	for (int i = 0; i < count; i++)
		close(fds[i]);
	errno = saved;
}

/* A co-process on two pipes: ctop (child to parent) and ptoc. */
static bool pipes_open(const char *str, Redirection *rp)
{
	int ends[4];	/* ctop read, ctop write, ptoc read, ptoc write */
	if (pipe(ends) < 0)
		return false;
	if (pipe(ends + 2) < 0) {
		close_all(ends, 2);
		return false;
	}
	pid_t pid = fork();
	if (pid == 0) {
		child_move(ends[1], 1, _("close of stdout in child failed (%s)"),
			   _("moving pipe to stdout in child failed (dup: %s)"));
		child_move(ends[2], 0, _("close of stdin in child failed (%s)"),
			   _("moving pipe to stdin in child failed (dup: %s)"));
		for (int fd : ends)
			if (close(fd) == -1)
				fatal(_("close of pipe failed (%s)"), strerror(errno));
		exec_shell(str);
	}
	if (pid == -1) {
		close_all(ends, 4);
		return false;
	}
	rp->pid = pid;
	if (pipe_input(ends[0], rp) == nullptr) {
		close_all(ends + 1, 3);
		kill(pid, SIGKILL);
		return false;
	}
	rp->output.fp = fdopen(ends[3], "w");
	rp->output.name = rp->name;
	rp->output.mode = "w";
	if (rp->output.fp == nullptr) {
		iop_close(rp->iop);
		rp->iop = nullptr;
		close_all(ends + 1, 3);
		kill(pid, SIGKILL);
		return false;
	}
	find_output_wrapper(&rp->output);
	os_close_on_exec(ends[0], str, "pipe", "from");
	os_close_on_exec(ends[3], str, "pipe", "to");
	close(ends[1]);
	close(ends[2]);
	return true;
}

/* Pseudo-terminal search state, settled at the first request. */
static bool pty_searched;
static bool have_dev_ptmx;
static char first_pty_letter;
static bool no_ptys;
static const char pty_chars[] = "pqrstuvwxyzabcdefghijklmno";

/* Whether PROCINFO[command, "pty"] asks for a pseudo-terminal. */
static bool pty_vs_pipe(const char *command)
{
	if (PROCINFO_node == nullptr)
		return false;
	Node *val = in_PROCINFO(command, "pty", nullptr);
	if (val == nullptr)
		return false;
	if ((val->flags & MAYBE_NUM) != 0)
		force_number(val);
	if ((val->flags & NUMBER) != 0)
		return val->numval != 0;
	return val->stlen > 0;
}

static bool exists(const char *path)
{
	struct stat st;
	return stat(path, &st) == 0;
}

static void pty_search_init()
{
	pty_searched = true;
	have_dev_ptmx = exists("/dev/ptmx");
	char name[16];
	for (const char *c = pty_chars; *c != '\0'; c++) {
		snprintf(name, sizeof name, "/dev/pty%c0", *c);
		if (exists(name)) {
			first_pty_letter = *c;
			return;
		}
	}
}

/* A master from /dev/ptmx, its slave's name in slave; -1 when none. */
static int ptmx_master(char *slave, size_t size)
{
	int master = open("/dev/ptmx", O_RDWR | O_NOCTTY);
	if (master < 0)
		return -1;
	const char *name = nullptr;
	if (grantpt(master) == 0 && unlockpt(master) == 0)
		name = ptsname(master);
	if (name == nullptr || strlen(name) >= size) {
		close(master);
		return -1;
	}
	strcpy(slave, name);
	return master;
}

/* A lettered master /dev/ptyXN from the first letter round the
 * sequence; a missing device gives up on pseudo-terminals. */
static int lettered_master(char *slave, size_t size)
{
	size_t start = strchr(pty_chars, first_pty_letter) - pty_chars;
	size_t count = sizeof pty_chars - 1;
	for (size_t k = 0; k < count; k++) {
		char letter = pty_chars[(start + k) % count];
		for (int digit = 0; digit < 16; digit++) {
			snprintf(slave, size, "/dev/pty%c%x", letter, digit);
			if (!exists(slave)) {
				no_ptys = true;
				return -1;
			}
			int master = open(slave, O_RDWR | O_NOCTTY);
			if (master < 0)
				continue;
			slave[5] = 't';
			if (access(slave, R_OK | W_OK) == 0)
				return master;
			close(master);
		}
	}
	return -1;
}

static int find_pty(char *slave, size_t size)
{
	if (!pty_searched)
		pty_search_init();
	int master = have_dev_ptmx ? ptmx_master(slave, size) : -1;
	if (master < 0 && first_pty_letter != '\0')
		master = lettered_master(slave, size);
	else if (master < 0)
		no_ptys = true;
	return master;
}

/* Raw-ish line settings: 8-bit, no echo, no output processing. */
static void set_pty_modes(int fd)
{
	struct termios st = {};
	if (tcgetattr(fd, &st) != 0)
		return;
	st.c_iflag &= ~(ISTRIP | INLCR | IGNCR | IXOFF);
	st.c_iflag |= ICRNL | IGNPAR | BRKINT | IXON;
	st.c_oflag &= ~OPOST;
	st.c_cflag &= ~CSIZE;
	st.c_cflag |= CREAD | CS8 | CLOCAL;
	st.c_lflag &= ~(ECHO | ECHOE | ECHOK | NOFLSH | TOSTOP);
	st.c_lflag |= ISIG;
	st.c_cc[VINTR] = 3;
	st.c_cc[VQUIT] = 28;
	st.c_cc[VERASE] = 127;
	st.c_cc[VKILL] = 21;
	st.c_cc[VEOF] = 4;
	tcsetattr(fd, TCSANOW, &st);
}

[[noreturn]] static void pty_child(const char *str, int master, int slave)
{
	setsid();
	if (close(master) == -1)
		fatal(_("close of master pty failed (%s)"), strerror(errno));
	child_move(slave, 1, _("close of stdout in child failed (%s)"),
		   _("moving slave pty to stdout in child failed (dup: %s)"));
	child_move(slave, 0, _("close of stdin in child failed (%s)"),
		   _("moving slave pty to stdin in child failed (dup: %s)"));
	if (close(slave) == -1)
		fatal(_("close of slave pty failed (%s)"), strerror(errno));
	signal(SIGPIPE, SIG_DFL);
	exec_shell(str);
}

/* The parent's side of a pseudo-terminal co-process on master. */
static bool pty_parent(const char *str, Redirection *rp, int master, int slave, pid_t pid)
{
	if (close(slave) == -1) {
		int saved = errno;
		close(master);
		kill(pid, SIGKILL);
		fatal(_("close of slave pty failed (%s)"), strerror(saved));
	}
	rp->pid = pid;
	if (pipe_input(master, rp) == nullptr) {
		kill(pid, SIGKILL);
		return false;
	}
	rp->output.name = rp->name;
	rp->output.mode = "w";
	int dual = dup(master);
	rp->output.fp = dual < 0 ? nullptr : fdopen(dual, "w");
	if (rp->output.fp == nullptr) {
		int saved = errno;
		iop_close(rp->iop);
		rp->iop = nullptr;
		kill(pid, SIGKILL);
		if (dual >= 0)
			close(dual);
		errno = saved;
		return false;
	}
	find_output_wrapper(&rp->output);
	rp->flags |= RED_PTY;
	os_close_on_exec(master, str, "pipe", "from");
	os_close_on_exec(dual, str, "pipe", "to");
	first_pty_letter = '\0';
	return true;
}

/* A co-process on a pseudo-terminal; master is its master side. */
static bool pty_open(const char *str, Redirection *rp, int master, const char *slave_name)
{
	int slave = open(slave_name, O_RDWR | O_NOCTTY);
	if (slave < 0) {
		close(master);
		fatal(_("could not open `%s', mode `%s'"), slave_name, "r+");
	}
	set_pty_modes(slave);
	pid_t pid = fork();
	if (pid == 0)
		pty_child(str, master, slave);
	if (pid == -1) {
		int saved = errno;
		close(master);
		close(slave);
		errno = saved;
		return false;
	}
	return pty_parent(str, rp, master, slave, pid);
}

bool two_way_open(const char *str, Redirection *rp)
{
	if (inetfile(str, nullptr, nullptr))
		return socket_open(str, rp);
	if (find_two_way_processor(str, rp))
		return true;
	if (!no_ptys && pty_vs_pipe(str)) {
		char slave[32];
		int master = find_pty(slave, sizeof slave);
		if (master >= 0)
			return pty_open(str, rp, master, slave);
	}
	return pipes_open(str, rp);
}
