/*
 * dfa.h: the DFA pre-matcher, which answers quickly whether a text holds a
 * match of a regular expression and where the leftmost-longest one lies,
 * or that it cannot decide and leaves the text to the engine
 * (regex/regex.h). Its record, the syntax settings every compilation
 * reads, compilation, the searches and freeing, and the byte finders.
 * The lexer, parser and automaton behind these are in regex/dfa_*.cpp.
 */
#ifndef TESK_REGEX_DFA_H
#define TESK_REGEX_DFA_H

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <cwctype>

#include "regex/regex.h"

/* 256 bits, one per byte: byte b is bit b % 32 of word b / 32. */
struct Charclass {
	uint32_t w[8];
};

/* A leaf of the token array with the context constraint it carries. */
struct DfaPosition {
	int32_t index;
	int32_t constraint;
};

/* Positions in decreasing order of index, at most one per index. */
struct PositionSet {
	DfaPosition *items;
	int32_t count;
	int32_t capacity;
};

struct DfaState {
	uint32_t hash;		/* exclusive-or of index + constraint over the positions */
	PositionSet positions;
	uint8_t context;	/* contexts the character before the state may have */
	uint8_t has_backref;
	uint8_t partial;	/* a set with members beyond single bytes is live: lead bytes give up */
	uint16_t constraint;	/* accepting when not 0 */
	int32_t first_end;	/* first end-marker token, 0 when none */
};

/* One bracket expression of a multibyte locale. */
struct MbBracketSet {
	int32_t set_index;	/* byte set of the one-byte members, -1 when none */
	bool inverted;
	wchar_t *chars;		/* members without a one-byte form */
	int32_t char_count;
	int32_t char_capacity;
	int32_t class_count;	/* classes beyond single bytes */
	int32_t range_count;	/* ranges beyond single bytes */
};

/*
 * A quick way to the next byte of a set: memchr for one byte, vector
 * compares for up to four ranges of bytes, else a table.
 */
struct ByteFinder {
	enum Kind : int32_t { ONE_BYTE, RANGES, TABLE } kind;
	int32_t range_count;
	uint8_t low[4], high[4];
	alignas(16) uint8_t low_vector[4][16];	/* each range's low end, and its width, sixteen times */
	alignas(16) uint8_t span_vector[4][16];
	uint8_t member[256];
};

/* Prepares a finder of the bytes whose member entry is not 0. */
void byte_finder_init(ByteFinder *f, const uint8_t *member);
/* The first byte of the set in p .. end - 1, or end. */
const unsigned char *byte_finder_next(const ByteFinder *f, const unsigned char *p, const unsigned char *end);

/* Where a match may begin from one start state of a non-searching record. */
struct DfaStartInfo {
	bool known;
	bool accepting;		/* the start accepts: a match may begin anywhere */
	ByteFinder first;	/* the bytes with which a match may begin */
};

/* A string every match contains (exact: every match is it). */
struct DfaMust {
	bool exact;
	char *text;
	size_t length;
	DfaMust *next;
};

struct DfaMatcher {
	/* Filled by the lexer and parser. */
	Charclass *sets;
	uint8_t *partial_sets;	/* per set: 1 when it holds only the one-byte members of its bracket */
	int32_t set_count, set_capacity;
	int32_t *tokens;
	int32_t token_count, token_capacity;
	int32_t max_depth;
	int32_t leaf_count;
	int32_t pattern_count;
	int32_t char_bytes_max;
	int32_t utf8_any_sets[5];	/* continuation, one-byte, two-, three-, four-byte lead sets */
	int32_t utf8_second_sets[4];	/* exact second-byte ranges after E0, ED, F0, F4 */
	MbBracketSet *mb_sets;
	int32_t mb_set_count, mb_set_capacity;
	/* Filled by the analysis. */
	DfaState *states;
	int32_t state_count, state_capacity;
	PositionSet *follows;
	int32_t searching;
	/* Built while running. */
	int32_t table_slots;
	int32_t tables_built;
	/*
	 * One row of 256 entries per state: the next state's row offset
	 * (state * 256), or a negative code; the whole row of a state whose
	 * table is not built, or that accepts, holds one code.
	 */
	int32_t *rows;
	bool zero_exits_known;	/* zero_exits belongs to the table of state 0 */
	ByteFinder zero_exits;	/* the bytes that leave state 0; a newline when it does */
	int32_t start_states[2];	/* the starts after a letter and after another character */
	int8_t start_uniform;		/* every start is state 0; -1 until known */
	DfaStartInfo *start_info;	/* per context of the character before: letter, newline, other */
	int32_t **fails;	/* the tables of accepting states, by state number */
	int32_t *success;
	int32_t *newline_trans;
	DfaMust *musts;
	/* Guards that keep every answer equal to the engine's. */
	bool cannot_decide;	/* the record never decides: every search goes to the engine */
	bool too_big;		/* the pattern exceeded a size bound while parsing */
	Charclass defer_bytes;	/* bytes whose folding the engine does differently */
	bool has_defer_bytes;
	int64_t positions_held;	/* positions in follow sets and states, against a bound */
};

/* Sets the syntax of the next compilations: the engine's bits, case folding, end-of-line byte. */
void dfasyntax(RegexSyntax bits, bool fold, unsigned char eol);
/*
 * The byte-folding table the engine uses for the next compilations, or
 * none; bytes whose folding differs from the locale's get no decision.
 */
void dfasettranslate(const unsigned char *table);
DfaMatcher *dfaalloc();
void dfacomp(const char *text, size_t length, DfaMatcher *d, int searching);
/*
 * Searches begin .. end (*end is overwritten and restored): the address
 * after the end of the first match, or none. *giveup becomes 1 when the
 * record cannot decide; on a match it tells a back-reference.
 */
char *dfaexec(DfaMatcher *d, char *begin, char *end, int allow_newline, int *newlines, int *giveup);
/* The character before a searched text when it is not one of the text's: a line start, or none. */
inline constexpr int DFA_BEFORE_LINE_START = -1;
inline constexpr int DFA_BEFORE_TEXT_START = -2;
/* dfaexec with the character before begin given: a byte, or DFA_BEFORE_*. */
char *dfaexec_after(DfaMatcher *d, char *begin, char *end, int before, int allow_newline, int *newlines,
		    int *giveup);
/*
 * The leftmost-longest match, of a record compiled as non-searching, that
 * begins in text[start .. limit] and lies in text[start .. end - 1]
 * (text[end] is overwritten and restored); before text[0] is a line start
 * unless not_bol. 1 with the match's offsets, 0 for none, -1 when the
 * record cannot decide; when thrifty, 2 once the starts tried have cost
 * many times the bytes passed, so that the caller bounds the search.
 */
int dfa_leftmost_longest(DfaMatcher *d, char *text, int32_t start, int32_t end, int32_t limit, bool not_bol,
			 bool thrifty, int32_t *match_start, int32_t *match_end);
/* How a pattern of one byte set is repeated. */
enum DfaRepeat : int { DFA_ONCE, DFA_ONE_OR_MORE, DFA_ANY_NUMBER };
/*
 * True when the record's pattern is one byte or byte set, alone or under
 * + or *, with no context to test: member gets its bytes, *repeat how it
 * is repeated. Such a pattern's leftmost-longest match is a run of them.
 */
bool dfa_byte_run(const DfaMatcher *d, uint8_t *member, DfaRepeat *repeat);
/* True when the start state may accept: the empty text at a line start may match (or the record cannot tell). */
bool dfa_start_accepts(DfaMatcher *d);
/* Frees what the record holds, not the record. */
void dfafree(DfaMatcher *d);

#endif
