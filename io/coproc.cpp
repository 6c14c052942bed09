/*
 * coproc.cpp: the processes behind input pipes (cmd | getline) and
 * co-processes (|&), and their reaping. A co-process is a socket for a
 * network name, an extension's two-way processor when one takes it, and
 * otherwise a pair of pipes. Output pipes use popen directly
 * (redirect.cpp).
 */
#include "io/io.h"
#include "interp/interp.h"

#include <sys/wait.h>
#include <csignal>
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
	for (Redirection *rp = red_head; interesting == 0 && rp != nullptr; rp = rp->next) {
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

bool two_way_open(const char *str, Redirection *rp)
{
	if (inetfile(str, nullptr, nullptr))
		return socket_open(str, rp);
	if (find_two_way_processor(str, rp))
		return true;
	return pipes_open(str, rp);
}
