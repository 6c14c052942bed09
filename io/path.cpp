/*
 * path.cpp: the search for program files along AWKPATH and for extension
 * libraries along AWKLIBPATH (find_source), and the opening of a program
 * source for the parser's reader (srcopen). The directory lists are built
 * once, on first use, from the environment as it is then.
 */
#include "io/io.h"
#include "parser/parser.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

struct SearchPath {
	const char *name;	/* the environment variable */
	const char *defpath;	/* the list when the variable is unset or empty */
	bool try_cwd;		/* program files look in the current directory first */
	char **awkpath;		/* entries ending in "/", null-terminated; null until built */
	size_t max_pathlen;
};

/* The separator of directory lists. */
static const char envsep = ':';

static SearchPath pi_awkpath = {"AWKPATH", defpath, true, nullptr, 0};
static SearchPath pi_awklibpath = {"AWKLIBPATH", deflibpath, false, nullptr, 0};

static void add_path_entry(SearchPath *pi, size_t *count, size_t *room, const char *start, size_t len)
{
	if (*count == *room) {
		*room += 5;
		erealloc(pi->awkpath, char **, (*room + 1) * sizeof(char *), "init_awkpath");
		memset(pi->awkpath + *count, 0, (*room + 1 - *count) * sizeof(char *));
	}
	bool slash = start[len - 1] == '/';
	char *p;
	emalloc(p, char *, len + 2, "init_awkpath");
	memcpy(p, start, len);
	if (!slash)
		p[len++] = '/';
	p[len] = '\0';
	pi->awkpath[(*count)++] = p;
	if (len > pi->max_pathlen)
		pi->max_pathlen = len;
}

static void init_awkpath(SearchPath *pi)
{
	const char *path = getenv(pi->name);
	if (path == nullptr || *path == '\0')
		path = pi->defpath;
	size_t room = 5, count = 0;
	ezalloc(pi->awkpath, char **, (room + 1) * sizeof(char *), "init_awkpath");
	pi->max_pathlen = 0;
	const char *p = path;
	while (*p != '\0') {
		while (*p == envsep)
			p++;
		const char *start = p;
		while (*p != '\0' && *p != envsep)
			p++;
		if (p > start)
			add_path_entry(pi, &count, &room, start, p - start);
	}
	pi->awkpath[count] = nullptr;
}

char *get_cwd()
{
	size_t bsize = 100;
	char *buf;
	emalloc(buf, char *, bsize, "get_cwd");
	while (getcwd(buf, bsize) == nullptr) {
		if (errno != ERANGE) {
			efree(buf);
			return nullptr;
		}
		bsize *= 2;
		erealloc(buf, char *, bsize, "get_cwd");
	}
	return buf;
}

static char *join_path(const char *dir, const char *sep, const char *name)
{
	size_t len = strlen(dir) + strlen(sep) + strlen(name) + 1;
	char *path;
	emalloc(path, char *, len, "do_find_source");
	snprintf(path, len, "%s%s%s", dir, sep, name);
	return path;
}

static char *do_find_source(const char *src, struct stat *stb, int *errcode, SearchPath *pi)
{
	if (ispath(src)) {
		if (stat(src, stb) == 0)
			return join_path("", "", src);
		*errcode = errno;
		return nullptr;
	}
	if (pi->try_cwd && stat(src, stb) == 0) {
		char *cwd = get_cwd();
		if (cwd == nullptr) {
			*errcode = errno;
			return nullptr;
		}
		char *path = join_path(cwd, "/", src);
		efree(cwd);
		return path;
	}
	if (pi->awkpath == nullptr)
		init_awkpath(pi);
	for (char **dir = pi->awkpath; *dir != nullptr; dir++) {
		const char *prefix = (strcmp(*dir, "./") == 0 || strcmp(*dir, ".") == 0) ? "" : *dir;
		char *path = join_path(prefix, "", src);
		if (stat(path, stb) == 0)
			return path;
		efree(path);
	}
	*errcode = errno;
	return nullptr;
}

/* Tries the name with a suffix appended; errno survives a miss. */
static char *find_with_suffix(const char *src, const char *suffix, struct stat *stb, int *errcode, SearchPath *pi)
{
	int save_errno = errno;
	char *name = join_path(src, "", suffix);
	char *path = do_find_source(name, stb, errcode, pi);
	efree(name);
	if (path == nullptr)
		errno = save_errno;
	return path;
}

char *find_source(const char *src, struct stat *stb, int *errcode, bool is_extlib)
{
	*errcode = 0;
	if (src == nullptr || *src == '\0')
		return nullptr;
	SearchPath *pi = is_extlib ? &pi_awklibpath : &pi_awkpath;
	char *path = do_find_source(src, stb, errcode, pi);
	if (path != nullptr)
		return path;
	if (is_extlib) {
		size_t len = strlen(src);
		if (len >= 3 && strcmp(src + len - 3, ".so") == 0)
			return nullptr;
		return find_with_suffix(src, ".so", stb, errcode, pi);
	}
	if (!do_traditional())
		return find_with_suffix(src, ".awk", stb, errcode, pi);
	return nullptr;
}

int srcopen(SourceFile *s)
{
	if (s->kind == SOURCE_STDIN)
		return fileno(stdin);
	if (s->kind == SOURCE_FILE || s->kind == SOURCE_INCLUDE)
		return devopen(s->path, "r");
	return -1;
}
