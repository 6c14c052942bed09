/*
 * teskmisc.cpp: the platform helpers of a POSIX system: the program name,
 * the input buffer size, close-on-exec, file-type tests, the same-file
 * test, binary mode and special devices (hooks that do nothing here), the
 * allocator of the regular-expression engine and a numeric environment
 * lookup.
 */
#include "core/awk.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* The last component; a loop of its own, so that start-up binds no strrchr for it. */
const char *tesk_name(const char *filespec)
{
	const char *base = filespec;
	for (const char *p = filespec; *p != '\0'; p++)
		if (*p == '/')
			base = p + 1;
	return base;
}

void os_arg_fixup(int *, char ***)
{
}

int os_devopen(const char *, int)
{
	return -1;
}

size_t optimal_bufsize(int fd, struct stat *stb)
{
	static bool env_checked = false;
	static bool exact = false;
	static size_t env_val = 0;

	std::memset(stb, 0, sizeof(struct stat));
	if (fstat(fd, stb) == -1)
		fatal("can't stat fd %d (%s)", fd, std::strerror(errno));

	if (!env_checked) {
		env_checked = true;
		const char *val = getenv("AWKBUFSIZE");
		if (val != nullptr) {
			if (std::strcmp(val, "exact") == 0) {
				exact = true;
			} else if (std::isdigit((unsigned char) *val)) {
				for (; std::isdigit((unsigned char) *val) && env_val < SIZE_MAX / 10 - 9; val++)
					env_val = env_val * 10 + (*val - '0');
				if (env_val > 0)
					return env_val;
			}
		}
	} else if (!exact && env_val > 0) {
		return env_val;
	}

	if (S_ISREG(stb->st_mode) && stb->st_size > 0 && (stb->st_size < stb->st_blksize || exact))
		return stb->st_size;
	return stb->st_blksize > 0 ? stb->st_blksize : 1024;
}

bool ispath(const char *file)
{
	return std::strchr(file, '/') != nullptr;
}

bool isdirpunct(int c)
{
	return c == '/';
}

void os_close_on_exec(int fd, const char *name, const char *what, const char *dir)
{
	if (fd <= 2)
		return;
	int curflags = fcntl(fd, F_GETFD);
	if (curflags == -1) {
		warning(_("%s %s `%s': could not get fd flags: (fcntl F_GETFD: %s)"), what, dir, name, std::strerror(errno));
		return;
	}
	if (fcntl(fd, F_SETFD, curflags | FD_CLOEXEC) == -1)
		warning(_("%s %s `%s': could not set close-on-exec: (fcntl F_SETFD: %s)"), what, dir, name, std::strerror(errno));
}

bool os_isdir(int fd)
{
	struct stat sbuf;
	return fstat(fd, &sbuf) == 0 && S_ISDIR(sbuf.st_mode);
}

bool os_isreadable(int fd, const struct stat *file_status, bool *isdir)
{
	*isdir = false;
	if (fd == -1)
		return false;
	mode_t mode = file_status->st_mode;
	if (S_ISREG(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode))
		return true;
	if (S_ISDIR(mode))
		*isdir = true;
	return false;
}

bool os_is_setuid()
{
	return geteuid() == 0 && getuid() != 0;
}

int os_setbinmode(int, int)
{
	return 0;
}

void os_restore_mode(int)
{
}

bool os_isatty(int fd)
{
	return isatty(fd) != 0;
}

bool files_are_same(const char *path, const SourceFile *src)
{
	struct stat st;
	return stat(path, &st) == 0 && st.st_dev == src->file_status.st_dev && st.st_ino == src->file_status.st_ino;
}

void *xmalloc(size_t bytes)
{
	return emalloc_real(bytes, "xmalloc", "p", __FILE__, __LINE__);
}

long getenv_long(const char *name)
{
	const char *val = getenv(name);
	if (val == nullptr || !std::isdigit((unsigned char) *val))
		return -1;
	long value = 0;
	for (; std::isdigit((unsigned char) *val); val++) {
		if (value > (LONG_MAX - 9) / 10)
			return LONG_MAX;	/* more digits than a long holds */
		value = value * 10 + (*val - '0');
	}
	return value;
}
