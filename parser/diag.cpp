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

// Turns parse problems into messages and counts errors in parse_state.errcount; warnings leave
// that count alone. The line-tagged functions meet in line_message, which lends
// core_state.sourceline the given line for one message, while yyerror works from the lexer's
// buffer pointers. Both first walk from the current source through its includers, up to the list
// head or the first source that is not itself an include.
void print_included_from()
{
	int saveline = core_state.sourceline;
	core_state.sourceline = 0;
	for (SourceFile *s = parse_state.sourcefile; s != symbol_state.srcfiles && s->kind == SOURCE_INCLUDE;) {
		SourceFile *includer = s->next;
		s = includer;
		if (includer == symbol_state.srcfiles || includer->fd < 0)
			continue;
		// When the includer's last token was a newline, its count has already moved on: 8 is
		// reported as 7.
		int line = includer->line_count;
		if (includer->lasttok == T_NEWLINE)
			line--;
		msg("%s %s:%d%c",
		    includer->prev == parse_state.sourcefile ? "In file included from" : "                 from",
		    (includer->kind == SOURCE_INCLUDE || includer->kind == SOURCE_FILE) ? includer->name : "cmd. line",
		    line,
		    includer->kind == SOURCE_INCLUDE ? ',' : ':');
	}
	core_state.sourceline = saveline;
}

static void line_message(int line, bool isfatal, const char *prefix, const char *format, va_list args)
{
	// Set before the include chain is printed, which saves and restores this value, so err() still
	// sees the given line.
	int saveline = core_state.sourceline;
	core_state.sourceline = line;
	print_included_from();
	err(isfatal, prefix, format, args);
	core_state.sourceline = saveline;
}

void error_ln(int line, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	parse_state.errcount++;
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
	// err() gets false even when lint is fatal, so control returns here for va_end before the exit
	// with status 2.
	bool isfatal = core_state.lintfunc == r_fatal;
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
	parse_state.errcount++;

	const char *mesg = format;
	const char *line;
	const char *line_end;
	bool have_buffer = lexer.lexptr_begin != nullptr && lexer.lexptr != nullptr && lexer.lexeme != nullptr;
	if (have_buffer) {
		if (lexer.thisline == nullptr) {
			char *cp = lexer.lexeme;
			// On a newline token, step back first, or the scan for the line start would stop at
			// once and show an empty line.
			if (cp < lexer.lexend && *cp == '\n') {
				if (cp > lexer.lexptr_begin)
					cp--;
				mesg = _("unexpected newline or end of string");
			}
			while (cp > lexer.lexptr_begin && *cp != '\n')
				cp--;
			if (*cp == '\n' && cp < lexer.lexeme)
				cp++;
			lexer.thisline = cp;
		}
		const char *bp = lexer.lexeme < lexer.thisline ? lexer.thisline : lexer.lexeme;
		while (bp < lexer.lexend && *bp != '\0' && *bp != '\n')
			bp++;
		line = lexer.thisline;
		line_end = bp;
	} else {
		line = _("(END OF FILE)");
		line_end = line + strlen(line);
	}
	msg("%.*s", (int) (line_end - line), line);

	size_t before = have_buffer && lexer.lexeme > lexer.thisline ? (size_t) (lexer.lexeme - lexer.thisline) : 0;
	// The 3 covers caret, blank and terminating zero; the padding copies tabs so the caret lines
	// up. Only blanks and tabs precede the message, so source text never enters the format.
	size_t size = (line_end - line) + before + strlen(mesg) + 3;
	char *buf;
	emalloc(buf, char *, size, "yyerror");
	char *bp = buf;
	if (have_buffer) {
		for (size_t i = 0; i < before; i++)
			*bp++ = lexer.thisline[i] == '\t' ? '\t' : ' ';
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
