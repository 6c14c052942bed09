/*
 * source.cpp: the program sources of a compilation context: registering
 * them (command-line text, standard input, program files, include files,
 * extension libraries) with the duplicate checks, the @include and @load
 * directives, and the buffered reader that feeds the lexer source after
 * source. The path search itself is io/path.cpp.
 */
#include "parser/parse_int.h"
#include "parser/awkgram.h"
#include "extension/ext.h"
#include "io/io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

SourceFile *sourcefile;

/* The reader: read(2), or the line reader when AWKREADFUNC is set. */
static ssize_t (*readfunc)(int, void *, size_t);
static int (*closefunc)(int);
static FILE *one_line_fp;

static ssize_t read_one_line(int fd, void *buf, size_t size)
{
	if (one_line_fp == nullptr) {
		one_line_fp = fdopen(fd, "r");
		if (one_line_fp == nullptr) {
			fprintf(stderr, "ugh. fdopen: %s\n", strerror(errno));
			exit(1);
		}
	}
	char line[1024];
	if (size > sizeof(line))
		size = sizeof(line);
	if (fgets(line, (int) size, one_line_fp) == nullptr)
		return 0;
	size_t len = strlen(line);
	memcpy(buf, line, len);
	return (ssize_t) len;
}

static int one_line_close(int fd)
{
	if (one_line_fp == nullptr || fd != fileno(one_line_fp))
		fatal("debugging read/close screwed up!");
	int ret = fclose(one_line_fp);
	one_line_fp = nullptr;
	return ret;
}

SourceFile *do_add_srcfile(int kind, char *name, char *path, SourceFile *where)
{
	SourceFile *s;
	ezalloc(s, SourceFile *, sizeof(SourceFile), "do_add_srcfile");
	s->name = estrdup(name, strlen(name));
	s->path = path;
	s->kind = kind;
	s->fd = -1;
	s->next = where;
	s->prev = where->prev;
	where->prev->next = s;
	where->prev = s;
	return s;
}

static int current_line_for_lint()
{
	return (lasttok == T_NEWLINE && sourceline > 1) ? sourceline - 1 : sourceline;
}

/* The first registered program, include or library file that is path; null when none. */
static SourceFile *find_same_source(const char *path)
{
	for (SourceFile *s = srcfiles->next; s != srcfiles; s = s->next) {
		if (s->kind != SOURCE_FILE && s->kind != SOURCE_INCLUDE && s->kind != SOURCE_EXTLIB)
			continue;
		if (files_are_same(path, s))
			return s;
	}
	return nullptr;
}

SourceFile *add_srcfile(int kind, char *name, SourceFile *where, bool *already_included, int *errcode)
{
	if (already_included != nullptr)
		*already_included = false;
	if (kind == SOURCE_CMDLINE || kind == SOURCE_STDIN)
		return do_add_srcfile(kind, name, nullptr, where);

	struct stat sbuf;
	int errno_val = 0;
	char *path = find_source(name, &sbuf, &errno_val, kind == SOURCE_EXTLIB);
	if (path == nullptr) {
		if (errcode != nullptr) {
			*errcode = errno_val;
			return nullptr;
		}
		const char *reason = errno_val > 0 ? strerror(errno_val) : _("reason unknown");
		if (kind == SOURCE_EXTLIB)
			fatal(_("can't open shared library `%s' for reading (%s)"), name, reason);
		fatal(_("can't open source file `%s' for reading (%s)"), name, reason);
	}

	SourceFile *same = find_same_source(path);
	if (same != nullptr && (kind == SOURCE_INCLUDE || kind == SOURCE_EXTLIB)) {
		if (kind == SOURCE_INCLUDE && same->kind == SOURCE_FILE) {
			efree(path);
			fatal(_("can't include `%s' and use it as a program file"), name);
		}
		if (do_lint()) {
			if (kind == SOURCE_INCLUDE)
				lintwarn_ln(current_line_for_lint(), _("already included source file `%s'"), name);
			else
				lintwarn_ln(current_line_for_lint(), _("already loaded shared library `%s'"), name);
		}
		efree(path);
		if (already_included != nullptr)
			*already_included = true;
		return nullptr;
	}
	if (same != nullptr && same->kind == SOURCE_INCLUDE) {
		efree(path);
		fatal(_("can't include `%s' and use it as a program file"), name);
	}

	SourceFile *s = do_add_srcfile(kind, name, path, where);
	s->file_status = sbuf;
	s->mtime = sbuf.st_mtime;
	return s;
}

static const char *reason_text(int errcode)
{
	return errcode > 0 ? strerror(errcode) : _("reason unknown");
}

int include_source(Instruction *file)
{
	const char *src = file->lextok;
	if (do_traditional() || do_posix()) {
		error_ln(file->source_line, _("@include is a tesk extension"));
		return -1;
	}
	if (*src == '\0') {
		if (do_lint())
			lintwarn_ln(file->source_line, _("empty filename after @include"));
		return 0;
	}
	bool already = false;
	int errcode = 0;
	SourceFile *s = add_srcfile(SOURCE_INCLUDE, file->lextok, sourcefile, &already, &errcode);
	if (s == nullptr) {
		if (already)
			return 0;
		error_ln(file->source_line, _("can't open source file `%s' for reading (%s)"), src, reason_text(errcode));
		return -1;
	}

	sourcefile->line_count = sourceline;
	sourcefile->lexptr = lexptr;
	sourcefile->lexend = lexend;
	sourcefile->lexptr_begin = lexptr_begin;
	sourcefile->lexeme = lexeme;
	sourcefile->lasttok = lasttok;

	sourcefile = s;
	lexer_restart_source();
	return 0;
}

int load_library(Instruction *file)
{
	const char *src = file->lextok;
	if (do_traditional() || do_posix()) {
		error_ln(file->source_line, _("@load is a tesk extension"));
		return -1;
	}
	if (*src == '\0') {
		if (do_lint())
			lintwarn_ln(file->source_line, _("empty filename after @load"));
		return 0;
	}
	bool already = false;
	int errcode = 0;
	SourceFile *s = add_srcfile(SOURCE_EXTLIB, file->lextok, sourcefile, &already, &errcode);
	if (s == nullptr) {
		if (already)
			return 0;
		error_ln(file->source_line, _("can't open shared library `%s' for reading (%s)"), src, reason_text(errcode));
		return -1;
	}
	load_ext(s->path);
	return 0;
}

void next_sourcefile()
{
	lexeof = false;
	eof_warned = false;
	sourcefile->line_count = sourceline;
	if (sourcefile->fd > -1) {
		if (sourcefile->fd != fileno(stdin)) {
			if (closefunc == nullptr)
				closefunc = getenv("AWKREADFUNC") != nullptr ? one_line_close : close;
			closefunc(sourcefile->fd);
		}
		sourcefile->fd = -1;
	}
	efree(sourcefile->buf);
	sourcefile->buf = nullptr;
	sourcefile->lexptr_begin = nullptr;

	do
		sourcefile = sourcefile->next;
	while (sourcefile != srcfiles && sourcefile->kind == SOURCE_EXTLIB);

	lexptr = lexend = lexptr_begin = lexeme = thisline = nullptr;
	if (sourcefile == srcfiles)
		return;
	if (sourcefile->lexptr_begin != nullptr) {
		lexptr = sourcefile->lexptr;
		lexend = sourcefile->lexend;
		lasttok = sourcefile->lasttok;
		lexptr_begin = sourcefile->lexptr_begin;
		lexeme = sourcefile->lexeme;
		sourceline = sourcefile->line_count;
		source = sourcefile->kind == SOURCE_CMDLINE ? nullptr : sourcefile->name;
	} else {
		lexer_restart_source();
	}
}

/* Command-line text: the whole text, then a copy of its last line ending in a newline. */
static char *cmdline_buf()
{
	if (sourcefile->buffer_size == 0 && lexptr == nullptr) {
		sourcefile->buffer_size = strlen(sourcefile->name);
		lexptr = lexptr_begin = lexeme = sourcefile->name;
		lexend = lexptr + sourcefile->buffer_size;
		sourceline = 1;
		if (sourcefile->buffer_size == 0) {
			static bool warned = false;
			if (do_lint() && !warned) {
				warned = true;
				lintwarn(_("empty program text on command line"));
			}
			lexeof = true;
		}
		return lexptr;
	}
	if (sourcefile->buf != nullptr || lexptr[-1] == '\n') {
		lexeof = true;
		return lexptr;
	}
	char *scan = lexeme < lexptr ? lexeme : lexptr - 1;
	while (scan > lexptr_begin && scan[-1] != '\n')
		scan--;
	size_t offset = lexptr - lexeme;
	size_t savelen = lexptr - scan;
	char *buf;
	emalloc(buf, char *, savelen + 2, "get_src_buf");
	memcpy(buf, scan, savelen);
	buf[savelen] = '\n';
	buf[savelen + 1] = '\0';
	thisline = nullptr;
	lexptr_begin = buf;
	lexptr = buf + savelen;
	lexeme = offset > savelen ? buf : lexptr - offset;
	lexend = lexptr + 1;
	sourcefile->buf = buf;
	return lexptr;
}

/* Opens a program file on its first read; false when it cannot be opened. */
static bool open_source_file()
{
	source = sourcefile->name;
	int fd = srcopen(sourcefile);
	if (fd < 0) {
		int e = errno;
		const char *name = source;
		source = nullptr;
		error(_("can't open source file `%s' for reading (%s)"), name, strerror(e));
		errcount++;
		lexeof = true;
		return false;
	}
	sourcefile->fd = fd;
	struct stat sbuf;
	size_t l = optimal_bufsize(fd, &sbuf);
	if (l < 128)
		l = 128;
	sourcefile->buffer_size = l;
	emalloc(sourcefile->buf, char *, sourcefile->buffer_size + 1, "get_src_buf");
	memset(sourcefile->buf, '\0', sourcefile->buffer_size + 1);
	lexptr = lexptr_begin = lexeme = sourcefile->buf;
	sourceline = 1;
	thisline = nullptr;
	return true;
}

/* Keeps the current token's line at the start of the buffer; answers its length. */
static size_t keep_current_line()
{
	char *scan = lexeme;
	while (scan > lexptr_begin && scan[-1] != '\n')
		scan--;
	size_t savelen = lexptr - scan;
	size_t offset = lexptr - lexeme;
	if (savelen == 0) {
		lexptr = lexeme = lexptr_begin;
		thisline = nullptr;
		return 0;
	}
	if (savelen > sourcefile->buffer_size / 2) {
		size_t at = scan - lexptr_begin;
		sourcefile->buffer_size *= 2;
		erealloc(sourcefile->buf, char *, sourcefile->buffer_size + 1, "get_src_buf");
		lexptr_begin = sourcefile->buf;
		scan = lexptr_begin + at;
	}
	thisline = lexptr_begin;
	memmove(thisline, scan, savelen);
	lexptr = thisline + savelen;
	lexeme = lexptr - offset;
	return savelen;
}

char *get_src_buf()
{
	if (sourcefile == srcfiles)
		return nullptr;
	if (readfunc == nullptr)
		readfunc = getenv("AWKREADFUNC") != nullptr ? read_one_line : read;
	if (sourcefile->kind == SOURCE_CMDLINE)
		return cmdline_buf();

	bool newfile = false;
	size_t savelen = 0;
	if (sourcefile->fd < 0) {
		if (!open_source_file())
			return sourcefile->name;
		newfile = true;
	} else {
		savelen = keep_current_line();
	}

	ssize_t n = readfunc(sourcefile->fd, lexptr, sourcefile->buffer_size - savelen);
	if (n < 0) {
		error(_("can't read sourcefile `%s' (%s)"), source, strerror(errno));
		errcount++;
		lexeof = true;
		lexend = lexptr;
		return sourcefile->buf;
	}
	lexend = lexptr + n;
	*lexend = '\0';
	if (n == 0) {
		static bool warned = false;
		if (do_lint() && newfile && !warned) {
			warned = true;
			sourceline = 0;
			lintwarn(_("source file `%s' is empty"), source);
		}
		lexeof = true;
	}
	return sourcefile->buf;
}
