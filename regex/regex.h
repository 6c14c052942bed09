/*
 * regex.h: the public face of the automaton regex engine: the pattern
 * record PatternBuffer that a caller owns, the match registers, the
 * syntax bits with the named syntax words, the error codes, the entry
 * points and the engine's state record regex_engine. The engine's own
 * records live in regex_internal.h; the AWK front end (re.cpp) and the
 * DFA pre-matcher are built on top of this.
 * Only standard headers are included, so core/awk.h can embed the records.
 */
#ifndef TESK_REGEX_REGEX_H
#define TESK_REGEX_REGEX_H

#include <climits>
#include <cstddef>
#include <cstdint>

struct Automaton;

/* ------------------------------------------------------------ syntax bits */

using RegexSyntax = uint32_t;

inline constexpr RegexSyntax RE_BACKSLASH_ESCAPE_IN_LISTS = 0x1;
inline constexpr RegexSyntax RE_BK_PLUS_QM = 0x2;
inline constexpr RegexSyntax RE_CHAR_CLASSES = 0x4;
inline constexpr RegexSyntax RE_CONTEXT_INDEP_ANCHORS = 0x8;
inline constexpr RegexSyntax RE_CONTEXT_INDEP_OPS = 0x10;
inline constexpr RegexSyntax RE_CONTEXT_INVALID_OPS = 0x20;
inline constexpr RegexSyntax RE_DOT_NEWLINE = 0x40;
inline constexpr RegexSyntax RE_DOT_NOT_NULL = 0x80;
inline constexpr RegexSyntax RE_HAT_LISTS_NOT_NEWLINE = 0x100;
inline constexpr RegexSyntax RE_INTERVALS = 0x200;
inline constexpr RegexSyntax RE_LIMITED_OPS = 0x400;
inline constexpr RegexSyntax RE_NEWLINE_ALT = 0x800;
inline constexpr RegexSyntax RE_NO_BK_BRACES = 0x1000;
inline constexpr RegexSyntax RE_NO_BK_PARENS = 0x2000;
inline constexpr RegexSyntax RE_NO_BK_REFS = 0x4000;
inline constexpr RegexSyntax RE_NO_BK_VBAR = 0x8000;
inline constexpr RegexSyntax RE_NO_EMPTY_RANGES = 0x10000;
inline constexpr RegexSyntax RE_UNMATCHED_RIGHT_PAREN_ORD = 0x20000;
inline constexpr RegexSyntax RE_NO_POSIX_BACKTRACKING = 0x40000;
inline constexpr RegexSyntax RE_NO_TAV_OPS = 0x80000;
inline constexpr RegexSyntax RE_DEBUG = 0x100000;
inline constexpr RegexSyntax RE_INVALID_INTERVAL_ORD = 0x200000;
inline constexpr RegexSyntax RE_ICASE = 0x400000;
inline constexpr RegexSyntax RE_CARET_ANCHORS_HERE = 0x800000;
inline constexpr RegexSyntax RE_CONTEXT_INVALID_DUP = 0x1000000;
inline constexpr RegexSyntax RE_NO_SUB = 0x2000000;

/* The syntax words the system uses: the three AWK modes, the bits that
 * --re-interval adds to any of them, and the two words of regcomp. */
inline constexpr RegexSyntax RE_SYNTAX_AWK = 0x23B24D;
inline constexpr RegexSyntax RE_SYNTAX_TRADITIONAL_AWK = 0xBE0CD;
inline constexpr RegexSyntax RE_SYNTAX_POSIX_AWK = 0x2BB2FD;
inline constexpr RegexSyntax RE_SYNTAX_INTERVALS_ON = 0x201200;
inline constexpr RegexSyntax RE_SYNTAX_POSIX_EXTENDED = 0x3B2FC;
inline constexpr RegexSyntax RE_SYNTAX_POSIX_BASIC = 0x10102C6;

/* <climits> may already name the same limit. */
#ifdef RE_DUP_MAX
#undef RE_DUP_MAX
#endif
inline constexpr int32_t RE_DUP_MAX = 0x7fff;

/* ------------------------------------------------------------ error codes */

enum RegexError : int {
	REG_SUCCESS = 0,
	REG_NOMATCH,
	REG_BADPAT,
	REG_ECOLLATE,
	REG_ECTYPE,
	REG_EESCAPE,
	REG_ESUBREG,
	REG_EBRACK,
	REG_EPAREN,
	REG_EBRACE,
	REG_BADBR,
	REG_ERANGE,
	REG_ESPACE,
	REG_BADRPT,
	REG_PREMATURE_END,
	REG_TOO_BIG,
	REG_UNMATCHED_RPAREN
};

/* ------------------------------------------------------------- the records */

enum RegisterMode : unsigned {
	REGISTERS_NONE = 0,	/* the caller's registers hold no arrays */
	REGISTERS_GROWN = 1	/* the arrays are the engine's to reallocate */
};

struct PatternBuffer {
	Automaton *engine;
	uint32_t engine_allocated;
	uint32_t engine_used;
	RegexSyntax syntax;
	unsigned char *fastmap;
	const unsigned char *translate;
	uint32_t group_count;
	unsigned can_match_empty : 1;
	unsigned register_mode : 2;
	unsigned fastmap_valid : 1;
	unsigned no_registers : 1;
	unsigned not_at_line_start : 1;
	unsigned not_at_line_end : 1;
	unsigned anchors_at_newline : 1;
};

/* Pair 0 is the whole match, pair n the n-th group; -1 marks an unset pair. */
struct MatchRegisters {
	uint32_t count;
	int32_t *start;
	int32_t *end;
};

/* One start/end pair, as regexec and the search work with them. */
struct RegisterPair {
	int32_t start;
	int32_t end;
};

/* Search flags. */
inline constexpr int EXEC_NOT_BOL = 1;
inline constexpr int EXEC_NOT_EOL = 2;
inline constexpr int EXEC_START_END = 4;

/* Flags of regcomp. */
inline constexpr int COMPILE_EXTENDED = 1;
inline constexpr int COMPILE_ICASE = 2;
inline constexpr int COMPILE_NEWLINE = 4;
inline constexpr int COMPILE_NO_SUB = 8;

/* ----------------------------------------------------------- entry points */

/* The engine's mutable state, one record reached through regex_engine (regex_compile.cpp). */
struct RegexEngineState {
	RegexSyntax re_syntax_options = 0;	/* set by re_set_syntax, read by re_compile_pattern */
};

extern RegexEngineState regex_engine;

RegexSyntax re_set_syntax(RegexSyntax bits);
const char *re_compile_pattern(const char *pattern, int32_t length, PatternBuffer *buffer);
int re_compile_fastmap(PatternBuffer *buffer);

int32_t re_search(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
		  int32_t range, MatchRegisters *registers);
int32_t re_match(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
		 MatchRegisters *registers);
/* re_search that fills pair 0 only: every group's pair is -1. */
int32_t re_search_whole(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
			int32_t range, MatchRegisters *registers);
/* Fills the registers as a search would for a match from start to end without groups; -2 when out of memory. */
int re_set_whole_match(PatternBuffer *buffer, MatchRegisters *registers, int32_t start, int32_t end);
int32_t re_search_2(PatternBuffer *buffer, const char *text1, int32_t length1, const char *text2,
		    int32_t length2, int32_t start, int32_t range, MatchRegisters *registers,
		    int32_t stop);
int32_t re_match_2(PatternBuffer *buffer, const char *text1, int32_t length1, const char *text2,
		   int32_t length2, int32_t start, MatchRegisters *registers, int32_t stop);
void re_set_registers(PatternBuffer *buffer, MatchRegisters *registers, uint32_t count,
		      int32_t *starts, int32_t *ends);
/*
 * Whether subject[start .. end - 1] holds a match, without positions: the
 * search may stop at the first accepting position. not_bol: ^ cannot match
 * at start.
 */
bool re_search_exists(const PatternBuffer *buffer, const char *subject, int32_t start, int32_t end,
		      bool not_bol);

int regcomp(PatternBuffer *buffer, const char *pattern, int flags);
int regexec(const PatternBuffer *buffer, const char *subject, size_t count, RegisterPair *pairs,
	    int flags);
size_t regerror(int code, const PatternBuffer *buffer, char *text, size_t size);
void regfree(PatternBuffer *buffer);

#endif
