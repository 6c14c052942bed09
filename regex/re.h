/*
 * re.h: the AWK front end of the regular expressions: the compiled record,
 * compilation, search, the current compiled form of a regex node, the
 * choice of syntax and the front end's state record regex_state. The engine underneath is declared in regex/regex.h.
 */
#ifndef TESK_REGEX_RE_H
#define TESK_REGEX_RE_H

#include "core/awk.h"
#include "regex/regex.h"

struct DfaMatcher;
struct ByteFinder;

/* One compiled regular expression, owned by whoever holds it. */
struct CompiledRegex {
	PatternBuffer pat;		/* the engine's record; translate is lent, never owned */
	MatchRegisters registers;	/* filled by a search that wants the position */
	DfaMatcher *dfa_matcher;	/* present only when use_dfa is set */
	int16_t use_dfa;		/* the DFA was built and is tried first */
	int16_t has_line_anchor;	/* the text holds ^ or $ outside an escape */
	int16_t last_match_nonempty;	/* kept by the FPAT field splitter */
	int16_t has_metachar;		/* the rewritten text holds a metacharacter */
	int16_t may_match_long;		/* the rewritten text holds * + | or ? */
	/* The fast ways to a match position, with the same answers as the engine's. */
	int16_t literal;		/* the text is a plain string, searched as such */
	int16_t has_buffer_anchor;	/* the text holds \` or \', which the DFA takes for ^ and $ */
	char *text;			/* the rewritten text, for the literal and the position DFA */
	size_t text_length;
	RegexSyntax dfa_syntax;		/* what the position DFA is compiled with */
	bool dfa_fold;
	DfaMatcher *position_matcher;	/* the non-searching DFA of match positions, built on first use */
	ByteFinder *run_bytes;		/* a pattern of one byte set: its bytes, repeated as run_repeat says */
	int16_t run_repeat;
	int16_t misses;			/* recent position searches without a match, less those with one */
	int16_t must_found;		/* texts that held the DFA's must string, less twice those without */
	int32_t users;			/* holders of the record: refree frees it with the last */
};

/*
 * The compiled records of the texts compiled last for regex nodes, by
 * their bytes and the case folding, so that a program using a few
 * patterns in turn compiles each once. The cache holds one use of each
 * record; a node holds another for as long as it points to it.
 */
struct CachedRegex {
	CompiledRegex *rp;	/* none: the slot is free */
	Node *text;		/* a private copy, shared with the nodes that use it */
	bool ignorecase;
	RegexSyntax syntax;
	int char_bytes;		/* tesk_mb_cur_max when compiled */
	uint64_t used;		/* the clock at the last use */
};

inline constexpr int REGEX_CACHE_SIZE = 16;

/* The front end's mutable state, one record reached through regex_state (re.cpp). */
struct RegexState {
	RegexSyntax syn = 0;		/* chosen by resetup; RE_ICASE follows each compilation */
	char *buf = nullptr;		/* the rewrite buffer, reused by every compilation and never freed */
	size_t bufsize = 0;
	bool no_dfa = false;		/* TESK_NO_DFA present, whatever its value */
	bool no_dfa_decided = false;	/* no_dfa is decided at the first compilation */
	CachedRegex regex_cache[REGEX_CACHE_SIZE] = {};
	uint64_t regex_cache_clock = 0;
};

extern RegexState regex_state;

/* Chooses the regular-expression syntax for the run's modes (start-up). */
void resetup();

/*
 * Compiles AWK regular-expression text (one writable byte must follow it);
 * none when it does not compile and errors are not fatal.
 */
CompiledRegex *make_regexp(const char *text, size_t length, bool ignorecase, bool want_dfa, bool errors_fatal);

/* Search flags of research; SEARCH_GROUPS: the registers of the groups are wanted too. */
enum { SEARCH_WANT_POSITION = 1, SEARCH_NOT_BOL = 2, SEARCH_GROUPS = 4 };

/*
 * Searches text[start .. start + length - 1]; -1 when there is no match,
 * else the offset of the match start from text (1 may stand for a match
 * when no position is wanted); -2 for a failure inside the engine.
 */
int research(CompiledRegex *rp, char *text, int start, size_t length, int flags);
/*
 * For a filter of lines: text[0 .. length - 1] is whole lines, each ended
 * by a newline. None when no line there matches as a record would; else a
 * place in the first line that may match (the lines before it do not).
 * *undecided: from that line on the lines must be searched one by one.
 * The byte after the text must be writable.
 */
const char *research_lines(CompiledRegex *rp, char *text, size_t length, bool *undecided);
/* The current compiled form of a regex node, compiled when needed; errors are fatal. */
CompiledRegex *re_update(Node *t);
/* True when the pattern has no metacharacter and its last match in subject equals text. */
bool reisstring(const char *text, size_t length, CompiledRegex *re, const char *subject);

/* Lets go of a compiled regular expression, freeing it with its last holder; none is allowed. */
void refree(CompiledRegex *rp);

/* Called by the DFA pre-matcher: a syntax error is fatal; its warning is dropped. */
[[noreturn]] void dfaerror(const char *message);
void dfawarn(const char *message);

#endif
