/*
 * source.cpp: the program sources of a compilation context: registering
 * them (command-line text, standard input, program files, include files,
 * extension libraries) with the duplicate checks, the @include and @load
 * directives, and the buffered reader that feeds the lexer source after
 * source. The path search itself is io/path.cpp's, and the loading of
 * a library extension/'s, reached through the parser's hooks.
 */
#include "parser/parse_int.h"
#include "parser/awkgram.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// The path this answers is freed with efree on a duplicate and otherwise kept in the new
// SourceFile, so it must be an allocated string that nobody else frees.
char *(*find_source_hook)(const char *src, struct stat *stb, int *errcode, bool is_extlib);
int (*open_source_hook)(SourceFile *s);
void (*load_library_hook)(const char *lib_name);

// Has the signature of read, so get_src_buf can use it as readfunc. The stream is kept in
// parse_state between calls because it buffers past the line handed out; a fresh fdopen for each
// call would lose that input. One call hands over at most 1023 bytes, so a longer line arrives in
// pieces.
static ssize_t read_one_line(int fd, void *buf, size_t size)
{
	FILE *&fp = parse_state.reader.one_line_fp;
	if (fp == nullptr) {
		fp = fdopen(fd, "r");
		if (fp == nullptr) {
			fprintf(stderr, "ugh. fdopen: %s\n", strerror(errno));
			exit(1);
		}
	}
	char line[1024];
	if (size > sizeof(line))
		size = sizeof(line);
	if (fgets(line, (int) size, fp) == nullptr)
		return 0;
	size_t len = strlen(line);
	memcpy(buf, line, len);
	return (ssize_t) len;
}

static int one_line_close(int fd)
{
	// The descriptor belongs to the stream, so fclose closes both. Clearing fp makes the next
	// source open a stream of its own on its first read.
	FILE *&fp = parse_state.reader.one_line_fp;
	if (fp == nullptr || fd != fileno(fp))
		fatal("debugging read/close screwed up!");
	int ret = fclose(fp);
	fp = nullptr;
	return ret;
}

// Links the new entry in front of where in the circular list headed by symbol_state.srcfiles;
// passing the head therefore appends. The name is copied, the path is taken over as it is, and fd
// -1 tells get_src_buf that the source is not open yet.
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
	return (lexer.lasttok == T_NEWLINE && core_state.sourceline > 1) ? core_state.sourceline - 1 : core_state.sourceline;
}

/* The first registered program, include or library file that is path; null when none. */
static SourceFile *find_same_source(const char *path)
{
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next) {
		if (s->kind != SOURCE_FILE && s->kind != SOURCE_INCLUDE && s->kind != SOURCE_EXTLIB)
			continue;
		if (files_are_same(path, s))
			return s;
	}
	return nullptr;
}

// Answers null for a repeated include or library, with *already_included set, and for a file not
// found when errcode is given; without errcode that is fatal. A program file named twice is
// registered twice.
SourceFile *add_srcfile(int kind, char *name, SourceFile *where, bool *already_included, int *errcode)
{
	if (already_included != nullptr)
		*already_included = false;
	if (kind == SOURCE_CMDLINE || kind == SOURCE_STDIN)
		return do_add_srcfile(kind, name, nullptr, where);

	struct stat sbuf;
	int errno_val = 0;
	char *path = find_source_hook(name, &sbuf, &errno_val, kind == SOURCE_EXTLIB);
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
		// Together with the later check for a program file already included, this catches the
		// conflict in whichever order the two uses come.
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

// Answers 0 also for an empty name or a file already included, and -1 after reporting an error.
// The new source goes in front of the includer, so next_sourcefile comes back to the includer when
// the included text ends.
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
	SourceFile *s = add_srcfile(SOURCE_INCLUDE, file->lextok, parse_state.sourcefile, &already, &errcode);
	if (s == nullptr) {
		if (already)
			return 0;
		error_ln(file->source_line, _("can't open source file `%s' for reading (%s)"), src, reason_text(errcode));
		return -1;
	}

	SourceFile *includer = parse_state.sourcefile;
	// These are the fields next_sourcefile restores. They must be saved before
	// lexer_restart_source; a non-null lexptr_begin later marks this source as suspended rather
	// than not yet begun.
	includer->line_count = core_state.sourceline;
	includer->lexptr = lexer.lexptr;
	includer->lexend = lexer.lexend;
	includer->lexptr_begin = lexer.lexptr_begin;
	includer->lexeme = lexer.lexeme;
	includer->lasttok = lexer.lasttok;

	parse_state.sourcefile = s;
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
	SourceFile *s = add_srcfile(SOURCE_EXTLIB, file->lextok, parse_state.sourcefile, &already, &errcode);
	if (s == nullptr) {
		if (already)
			return 0;
		error_ln(file->source_line, _("can't open shared library `%s' for reading (%s)"), src, reason_text(errcode));
		return -1;
	}
	// The library is loaded at once and the current source stays current. Its list entry remains
	// for the duplicate check, and next_sourcefile steps over it.
	load_library_hook(s->path);
	return 0;
}

// Releases the finished source, then moves to the next one that is not a library, either resuming
// a suspended includer or starting afresh. At the list head the lexer pointers stay null and
// get_src_buf answers null.
void next_sourcefile()
{
	SourceFile *sf = parse_state.sourcefile;
	lexer.lexeof = false;
	lexer.eof_warned = false;
	sf->line_count = core_state.sourceline;
	if (sf->fd > -1) {
		if (sf->fd != fileno(stdin)) {
			SourceReader &reader = parse_state.reader;
			// Chosen by the same environment variable as readfunc, since one_line_close works only
			// on the stream that read_one_line opened.
			if (reader.closefunc == nullptr)
				reader.closefunc = getenv("AWKREADFUNC") != nullptr ? one_line_close : close;
			reader.closefunc(sf->fd);
		}
		sf->fd = -1;
	}
	efree(sf->buf);
	sf->buf = nullptr;
	sf->lexptr_begin = nullptr;

	do
		sf = sf->next;
	while (sf != symbol_state.srcfiles && sf->kind == SOURCE_EXTLIB);
	parse_state.sourcefile = sf;

	lexer.lexptr = lexer.lexend = lexer.lexptr_begin = lexer.lexeme = lexer.thisline = nullptr;
	if (sf == symbol_state.srcfiles)
		return;
	if (sf->lexptr_begin != nullptr) {
		lexer.lexptr = sf->lexptr;
		lexer.lexend = sf->lexend;
		lexer.lasttok = sf->lasttok;
		lexer.lexptr_begin = sf->lexptr_begin;
		lexer.lexeme = sf->lexeme;
		core_state.sourceline = sf->line_count;
		core_state.source = sf->kind == SOURCE_CMDLINE ? nullptr : sf->name;
	} else {
		lexer_restart_source();
	}
}

/* Command-line text: the whole text, then a copy of its last line ending in a newline. */
static char *cmdline_buf()
{
	SourceFile *sf = parse_state.sourcefile;
	// The first call hands out the name itself as the text, without copying. A set lexptr sends
	// later calls to the code below.
	if (sf->buffer_size == 0 && lexer.lexptr == nullptr) {
		sf->buffer_size = strlen(sf->name);
		lexer.lexptr = lexer.lexptr_begin = lexer.lexeme = sf->name;
		lexer.lexend = lexer.lexptr + sf->buffer_size;
		core_state.sourceline = 1;
		if (sf->buffer_size == 0) {
			if (do_lint() && !parse_state.warned.empty_cmdline) {
				parse_state.warned.empty_cmdline = true;
				lintwarn(_("empty program text on command line"));
			}
			lexer.lexeof = true;
		}
		return lexer.lexptr;
	}
	// The text is used up. If it ended in a newline, or the copy with the added newline was
	// already handed out, this is the real end.
	if (sf->buf != nullptr || lexer.lexptr[-1] == '\n') {
		lexer.lexeof = true;
		return lexer.lexptr;
	}
	// Finds the start of the last line, so the copy holds the pending token whole. For "a\nbc"
	// with "bc" pending, scan stops at b, savelen is 2, the copy is "bc\n", and lexptr points at
	// its newline, the one byte still to be read.
	char *scan = lexer.lexeme < lexer.lexptr ? lexer.lexeme : lexer.lexptr - 1;
	while (scan > lexer.lexptr_begin && scan[-1] != '\n')
		scan--;
	size_t offset = lexer.lexptr - lexer.lexeme;
	size_t savelen = lexer.lexptr - scan;
	char *buf;
	emalloc(buf, char *, savelen + 2, "get_src_buf");
	memcpy(buf, scan, savelen);
	buf[savelen] = '\n';
	buf[savelen + 1] = '\0';
	lexer.thisline = nullptr;
	lexer.lexptr_begin = buf;
	lexer.lexptr = buf + savelen;
	lexer.lexeme = offset > savelen ? buf : lexer.lexptr - offset;
	lexer.lexend = lexer.lexptr + 1;
	sf->buf = buf;
	return lexer.lexptr;
}

/* Opens a program file on its first read; false when it cannot be opened. */
static bool open_source_file()
{
	SourceFile *sf = parse_state.sourcefile;
	core_state.source = sf->name;
	int fd = open_source_hook(sf);
	if (fd < 0) {
		// Saved first, because the calls that build the message may change errno.
		int e = errno;
		const char *name = core_state.source;
		core_state.source = nullptr;
		error(_("can't open source file `%s' for reading (%s)"), name, strerror(e));
		parse_state.errcount++;
		lexer.lexeof = true;
		return false;
	}
	sf->fd = fd;
	struct stat sbuf;
	size_t l = optimal_bufsize(fd, &sbuf);
	// The minimum leaves keep_current_line a workable size to halve and double; the extra byte
	// allocated below holds the terminator.
	if (l < 128)
		l = 128;
	sf->buffer_size = l;
	emalloc(sf->buf, char *, sf->buffer_size + 1, "get_src_buf");
	memset(sf->buf, '\0', sf->buffer_size + 1);
	lexer.lexptr = lexer.lexptr_begin = lexer.lexeme = sf->buf;
	core_state.sourceline = 1;
	lexer.thisline = nullptr;
	return true;
}

/* Keeps the current token's line at the start of the buffer; answers its length. */
static size_t keep_current_line()
{
	SourceFile *sf = parse_state.sourcefile;
	char *scan = lexer.lexeme;
	while (scan > lexer.lexptr_begin && scan[-1] != '\n')
		scan--;
	size_t savelen = lexer.lexptr - scan;
	size_t offset = lexer.lexptr - lexer.lexeme;
	// Nothing of the line has been read yet, so the whole buffer can be refilled.
	if (savelen == 0) {
		lexer.lexptr = lexer.lexeme = lexer.lexptr_begin;
		lexer.thisline = nullptr;
		return 0;
	}
	// Keeps at least half of the buffer free for the next read, so a count of 0 means end of file
	// and not a full buffer. With 100 bytes kept of 128, the size becomes 256 and 156 are free.
	if (savelen > sf->buffer_size / 2) {
		// The buffer may move when it grows, so the position is carried over as an offset.
		size_t at = scan - lexer.lexptr_begin;
		sf->buffer_size *= 2;
		erealloc(sf->buf, char *, sf->buffer_size + 1, "get_src_buf");
		lexer.lexptr_begin = sf->buf;
		scan = lexer.lexptr_begin + at;
	}
	lexer.thisline = lexer.lexptr_begin;
	memmove(lexer.thisline, scan, savelen);
	lexer.lexptr = lexer.thisline + savelen;
	lexer.lexeme = lexer.lexptr - offset;
	return savelen;
}

// Null means that all sources are used up. Otherwise the bytes from lexptr to lexend are new, or
// lexeof is set; the pointer answered is then just a non-null sign, as with sf->name after a
// failed open.
char *get_src_buf()
{
	SourceFile *sf = parse_state.sourcefile;
	if (sf == symbol_state.srcfiles)
		return nullptr;
	SourceReader &reader = parse_state.reader;
	if (reader.readfunc == nullptr)
		reader.readfunc = getenv("AWKREADFUNC") != nullptr ? read_one_line : read;
	if (sf->kind == SOURCE_CMDLINE)
		return cmdline_buf();

	bool newfile = false;
	size_t savelen = 0;
	if (sf->fd < 0) {
		if (!open_source_file())
			return sf->name;
		newfile = true;
	} else {
		savelen = keep_current_line();
	}

	ssize_t n = reader.readfunc(sf->fd, lexer.lexptr, sf->buffer_size - savelen);
	if (n < 0) {
		error(_("can't read sourcefile `%s' (%s)"), core_state.source, strerror(errno));
		parse_state.errcount++;
		lexer.lexeof = true;
		lexer.lexend = lexer.lexptr;
		return sf->buf;
	}
	lexer.lexend = lexer.lexptr + n;
	*lexer.lexend = '\0';
	if (n == 0) {
		// Only a first read that yields nothing means an empty file; a later 0 is the ordinary
		// end.
		if (do_lint() && newfile && !parse_state.warned.empty_source) {
			parse_state.warned.empty_source = true;
			core_state.sourceline = 0;
			lintwarn(_("source file `%s' is empty"), core_state.source);
		}
		lexer.lexeof = true;
	}
	return sf->buf;
}
