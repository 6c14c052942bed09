/*
 * source.cpp: program source files as the debugger shows them: finding
 * a file by name, the index of line starts built on first use, printing
 * a run of lines with the breakpoint and current-line marks, and the
 * list command.
 */
#include "debug/debug_int.h"
#include "core/instr.h"
#include "io/io.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static bool listable(const SourceFile *s)
{
	return s->kind == SOURCE_FILE || s->kind == SOURCE_INCLUDE;
}

// Tries the current file, then the names as stored, and last a path search that compares files, so
// another spelling of the same file is found too. Returns null after printing an error.
SourceFile *source_find(const char *name)
{
	if (name == nullptr || *name == '\0') {
		d_error(_("no current source file."));
		return nullptr;
	}
	if (dbg.cur_srcfile != nullptr && std::strcmp(dbg.cur_srcfile->name, name) == 0)
		return dbg.cur_srcfile;
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next)
		if (listable(s) && std::strcmp(s->name, name) == 0)
			return s;
	struct stat sb;
	int errcode = 0;
	char *path = find_source(name, &sb, &errcode, false);
	if (path != nullptr) {
		for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next)
			if (listable(s) && files_are_same(path, s)) {
				efree(path);
				return s;
			}
		efree(path);
	}
	d_error(_("cannot find source file named `%s' (%s)"), name, std::strerror(errcode));
	return nullptr;
}

// Builds line_offset so that entry i is where line i + 1 starts, with one more entry for the end.
// "ab\ncd\n" gives 0, 3, 6, two lines and a longest line of 3, newline included. On failure or an
// empty file it returns -1 and leaves the fields of s as they were.
static int find_lines(SourceFile *s)
{
	size_t bufsize = s->buffer_size > 0 ? s->buffer_size : 8192;
	char *buf;
	emalloc(buf, char *, bufsize, "find_lines");
	// One entry per known line, one for the end and one spare; a file that has grown since is
	// handled by the reallocation below.
	long room = s->line_count + 2;
	int *offsets;
	emalloc(offsets, int *, room * sizeof(int), "find_lines");
	offsets[0] = 0;
	long lines = 0, pos = 0, line_start = 0;
	int longest = 0;
	bool ends_newline = true;
	lseek(s->fd, 0, SEEK_SET);
	for (;;) {
		ssize_t n = read(s->fd, buf, bufsize);
		if (n < 0) {
			d_error(_("can't read source file `%s' (%s)"), s->name, std::strerror(errno));
			efree(buf);
			efree(offsets);
			return -1;
		}
		if (n == 0)
			break;
		// pos and line_start carry on across reads, so a line may span two buffers.
		for (ssize_t i = 0; i < n; i++, pos++) {
			ends_newline = buf[i] == '\n';
			if (!ends_newline)
				continue;
			if (++lines >= room) {
				room = 2 * room + 2;
				erealloc(offsets, int *, room * sizeof(int), "find_lines");
			}
			offsets[lines] = (int) (pos + 1);
			if (pos + 1 - line_start > longest)
				longest = (int) (pos + 1 - line_start);
			line_start = pos + 1;
		}
	}
	efree(buf);
	if (pos == 0) {
		std::fprintf(dbg.out_fp, _("source file `%s' is empty.\n"), s->name);
		efree(offsets);
		return -1;
	}
	// A last line without a newline is indexed as if it had one: "ab\ncd" also gives 0, 3, 6.
	// print_lines then gets a short read for it and adds the newline.
	if (!ends_newline) {
		if (++lines >= room)
			erealloc(offsets, int *, (lines + 1) * sizeof(int), "find_lines");
		offsets[lines] = (int) (pos + 1);
		if (pos + 1 - line_start > longest)
			longest = (int) (pos + 1 - line_start);
	}
	efree(s->line_offset);
	s->line_offset = offsets;
	s->line_count = (int) lines;
	s->longest_line = longest;
	return 0;
}

// The descriptor stays open in s->fd for later listings, until print_lines moves to another file.
static bool open_source(SourceFile *s)
{
	if (s->fd > -1)
		return true;
	s->fd = srcopen(s);
	if (s->fd > -1)
		return true;
	d_error(_("can't open source file `%s' for reading (%s)"), s->name, std::strerror(errno));
	return false;
}

/* Reopens a file changed on disk since parsing; false when that fails. */
static bool refresh_source(SourceFile *s)
{
	struct stat sb;
	if (fstat(s->fd, &sb) != 0 || sb.st_mtime <= s->mtime)
		return true;
	std::fprintf(dbg.out_fp, _("WARNING: source file `%s' modified since program compilation.\n"), s->name);
	// The old offsets no longer fit the text. A null index makes print_lines call find_lines
	// again, which also updates the line count.
	efree(s->line_offset);
	s->line_offset = nullptr;
	s->mtime = sb.st_mtime;
	close(s->fd);
	s->fd = -1;
	return open_source(s);
}

// Each mark is 4 characters wide and follows a number padded to 4, so marked text lines up with
// the 8 columns of an unmarked line. The current line is marked just while the program runs and
// its source name matches.
static const char *line_mark(SourceFile *s, int line, bool marks)
{
	if (!marks)
		return "";
	bool bp = line_has_breakpoint(s, line);
	bool cur = dbg.prog_running && core_state.source != nullptr && std::strcmp(core_state.source, s->name) == 0 && line == core_state.sourceline;
	return bp && cur ? ":b=>" : cur ? "  =>" : bp ? ":b  " : "";
}

// Returns the number of the last line printed, or -1 on failure. The start must lie in the file,
// but the count is cut to fit: in a file of 10 lines, 5 lines from 8 become 3.
int print_lines(const char *src, int start_line, int nlines)
{
	SourceFile *s = source_find(src);
	if (s == nullptr || !open_source(s) || !refresh_source(s))
		return -1;
	if (s->line_offset == nullptr && find_lines(s) != 0)
		return -1;
	if (start_line < 1 || start_line > s->line_count) {
		d_error(_("line number %d out of range; `%s' has %d lines"), start_line, s->name, s->line_count);
		return -1;
	}
	if (start_line + nlines - 1 > s->line_count)
		nlines = s->line_count - start_line + 1;
	if (lseek(s->fd, s->line_offset[start_line - 1], SEEK_SET) < 0) {
		d_error("%s: %s", s->name, std::strerror(errno));
		return -1;
	}
	// The extra 20 bytes hold the number, the mark and an added newline; the line itself is read
	// straight in behind that prefix.
	if (dbg.listing.linebuf_len < (size_t) s->longest_line + 20) {
		dbg.listing.linebuf_len = s->longest_line + 20;
		erealloc(dbg.listing.linebuf, char *, dbg.listing.linebuf_len + 1, "print_lines");
	}
	int line = start_line;
	for (; line < start_line + nlines; line++) {
		const char *mark = line_mark(s, line, nlines > 1);
		int plen = *mark == '\0' ? std::snprintf(dbg.listing.linebuf, dbg.listing.linebuf_len, "%-8d", line)
			: std::snprintf(dbg.listing.linebuf, dbg.listing.linebuf_len, "%-4d%s", line, mark);
		// The distance between two offsets is the line's length with its newline. Reads follow
		// each other from the single lseek above, so each one must take exactly its line.
		size_t want = s->line_offset[line] - s->line_offset[line - 1];
		ssize_t n = read(s->fd, dbg.listing.linebuf + plen, want);
		if (n < 0) {
			d_error(_("can't read source file `%s' (%s)"), s->name, std::strerror(errno));
			return -1;
		}
		if (n == 0) {
			d_error(_("unexpected eof while reading file `%s', line %d"), s->name, line);
			return -1;
		}
		size_t len = plen + n;
		if (dbg.listing.linebuf[len - 1] != '\n')
			dbg.listing.linebuf[len++] = '\n';
		if (std::fwrite(dbg.listing.linebuf, 1, len, dbg.out_fp) != len)
			return -1;
	}
	// Done after a successful listing, so a failed one does not change the current file. The
	// previous file's descriptor is closed and is reopened on demand.
	if (s != dbg.cur_srcfile) {
		if (dbg.cur_srcfile->fd > -1) {
			close(dbg.cur_srcfile->fd);
			dbg.cur_srcfile->fd = -1;
		}
		dbg.cur_srcfile = s;
	}
	return line - 1;
}

/* Lines first to first+count-1 of a file; remembers the window on success. */
static void list_window(const char *src, int first, int count)
{
	int last = print_lines(src, first, count);
	// After a failure the old window stays, and the next plain list continues from there.
	if (last != -1) {
		dbg.listing.last_printed_line = last;
		dbg.listing.last_print_count = last - first + 1;
	}
}

static int centred(int line)
{
	int first = line - dbg.options.list_size / 2;
	return first < 1 ? 1 : first;
}

static void list_place(SourceFile *s, CmdArg *arg)
{
	if (arg == nullptr) {
		list_window(s->name, 1, dbg.options.list_size);
	} else if (arg->type == ARG_INT) {
		list_window(s->name, centred((int) arg->a_int), dbg.options.list_size);
	} else if (arg->type == ARG_RANGE && arg->next != nullptr) {
		// Both ends are included: 10 to 20 is 11 lines.
		list_window(s->name, (int) arg->a_int, (int) (arg->next->a_int - arg->a_int + 1));
	} else if (arg->type == ARG_FUNCTION) {
		// The function may be in another file than s, so the name is taken from its rule.
		Instruction *fi = arg->a_node->code_ptr;
		list_window(rule_source_file(fi), centred(fi->source_line), dbg.options.list_size);
	} else {
		list_window(s->name, 1, dbg.options.list_size);
	}
}

int do_list(CmdArg *arg, int)
{
	if (arg == nullptr) {
		list_window(dbg.cur_srcfile->name, dbg.listing.last_printed_line + 1, dbg.options.list_size);
	} else if (arg->type == ARG_INT && arg->a_int == -1) {	/* the backward form */
		int first = dbg.listing.last_printed_line - dbg.listing.last_print_count - dbg.options.list_size + 1;
		if (first < 1) {
			if (dbg.listing.last_printed_line - dbg.listing.last_print_count + 1 <= 1)
				return 0;
			first = 1;
		}
		list_window(dbg.cur_srcfile->name, first, dbg.options.list_size);
	} else if (arg->type == ARG_STRING) {
		SourceFile *s = source_find(arg->a_string);
		if (s != nullptr)
			list_place(s, arg->next);
	} else {
		list_place(dbg.cur_srcfile, arg);
	}
	return 0;
}
