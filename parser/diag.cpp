/*
 * diag.cpp: the parser's two forms of diagnostics: yyerror, which shows
 * the offending source line with a caret under the current token, and
 * the line-tagged error_ln, warning_ln and lintwarn_ln. Both print the
 * chain of includes first; the common writer is the core's err().
 */
#include "parser/parse_int.h"
#include "parser/awkgram.h"

#include <cstdarg>
#include <cstring>

int errcount;

void print_included_from()
{
	int saveline = sourceline;
	sourceline = 0;
	for (SourceFile *s = sourcefile; s != srcfiles && s->kind == SOURCE_INCLUDE;) {
		SourceFile *includer = s->next;
		s = includer;
		if (includer == srcfiles || includer->fd < 0)
			continue;
		int line = includer->line_count;
		if (includer->lasttok == T_NEWLINE)
			line--;
		msg("%s %s:%d%c",
		    includer->prev == sourcefile ? "In file included from" : "                 from",
		    (includer->kind == SOURCE_INCLUDE || includer->kind == SOURCE_FILE) ? includer->name : "cmd. line",
		    line,
		    includer->kind == SOURCE_INCLUDE ? ',' : ':');
	}
	sourceline = saveline;
}

static void line_message(int line, bool isfatal, const char *prefix, const char *format, va_list args)
{
	int saveline = sourceline;
	sourceline = line;
	print_included_from();
	err(isfatal, prefix, format, args);
	sourceline = saveline;
}

void error_ln(int line, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	errcount++;
	line_message(line, false, "error: ", format, args);
	va_end(args);
}

void warning_ln(int line, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	line_message(line, false, _("warning: "), format, args);
	va_end(args);
}

void lintwarn_ln(int line, const char *format, ...)
{
	bool isfatal = lintfunc == r_fatal;
	va_list args;
	va_start(args, format);
	line_message(line, false, isfatal ? _("fatal: ") : _("warning: "), format, args);
	va_end(args);
	if (isfatal)
		tesk_exit(2);
}

void yyerror(const char *format, ...)
{
	print_included_from();
	errcount++;

	const char *mesg = format;
	const char *line;
	const char *line_end;
	bool have_buffer = lexptr_begin != nullptr && lexptr != nullptr && lexeme != nullptr;
	if (have_buffer) {
		if (thisline == nullptr) {
			char *cp = lexeme;
			if (cp < lexend && *cp == '\n') {
				if (cp > lexptr_begin)
					cp--;
				mesg = _("unexpected newline or end of string");
			}
			while (cp > lexptr_begin && *cp != '\n')
				cp--;
			if (*cp == '\n' && cp < lexeme)
				cp++;
			thisline = cp;
		}
		const char *bp = lexeme < thisline ? thisline : lexeme;
		while (bp < lexend && *bp != '\0' && *bp != '\n')
			bp++;
		line = thisline;
		line_end = bp;
	} else {
		line = _("(END OF FILE)");
		line_end = line + strlen(line);
	}
	msg("%.*s", (int) (line_end - line), line);

	size_t before = have_buffer && lexeme > thisline ? (size_t) (lexeme - thisline) : 0;
	size_t size = (line_end - line) + before + strlen(mesg) + 3;
	char *buf;
	emalloc(buf, char *, size, "yyerror");
	char *bp = buf;
	if (have_buffer) {
		for (size_t i = 0; i < before; i++)
			*bp++ = thisline[i] == '\t' ? '\t' : ' ';
		*bp++ = '^';
		*bp++ = ' ';
	}
	strcpy(bp, mesg);

	va_list args;
	va_start(args, format);
	err(false, "", buf, args);
	va_end(args);
	efree(buf);
}
