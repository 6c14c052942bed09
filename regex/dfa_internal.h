/*
 * dfa_internal.h: what the DFA pre-matcher's files share: the tokens, the
 * contexts and constraints, byte-set and position-set operations, the
 * allocators, the parser state and the record of process-wide state
 * dfa_shared.
 */
#ifndef TESK_REGEX_DFA_INTERNAL_H
#define TESK_REGEX_DFA_INTERNAL_H

#include "regex/dfa.h"

#include <cstring>
#include <type_traits>

enum : int32_t {
	DFA_END = -1,
	DFA_EMPTY = 256,
	DFA_BACKREF,
	DFA_LINE_START,
	DFA_LINE_END,
	DFA_WORD_START,
	DFA_WORD_END,
	DFA_WORD_EDGE,
	DFA_NOT_WORD_EDGE,
	DFA_OPTIONAL,
	DFA_STAR,
	DFA_PLUS,
	DFA_REPEAT,
	DFA_CAT,
	DFA_OR,
	DFA_LPAREN,
	DFA_RPAREN,
	DFA_ANY_CHAR,
	DFA_MB_SET,
	DFA_WIDE_CHAR,
	DFA_SET
};

enum : int { DFA_CTX_NONE = 1, DFA_CTX_LETTER = 2, DFA_CTX_NEWLINE = 4, DFA_CTX_ANY = 7 };

enum : int32_t {
	CONSTRAINT_NONE = 0x777,
	CONSTRAINT_LINE_START = 0x444,
	CONSTRAINT_LINE_END = 0x700,
	CONSTRAINT_WORD_START = 0x050,
	CONSTRAINT_WORD_END = 0x202,
	CONSTRAINT_WORD_EDGE = 0x252,
	CONSTRAINT_NOT_WORD_EDGE = 0x525
};

/*
 * Codes of a transition: no state, the record cannot decide; and in the
 * rows only, a state whose table is not built, or that accepts.
 */
enum : int32_t { DFA_NO_STATE = -1, DFA_GIVE_UP = -2, DFA_UNBUILT = -3, DFA_ACCEPTING = -4 };
inline int32_t dfa_row(int32_t state) { return state << 8; }

/* Bounds that keep a hostile pattern from exhausting memory or time. */
inline constexpr int32_t DFA_MAX_TOKENS = 1 << 18;
inline constexpr int32_t DFA_MAX_PARENS = 1000;
inline constexpr int32_t DFA_MAX_STATES = 4096;
inline constexpr int64_t DFA_MAX_POSITIONS = 1 << 22;
inline constexpr int32_t DFA_MAX_TABLES = 1024;

/* ------------------------------------------------------- byte sets */

inline bool tstbit(int b, const Charclass &c) { return (c.w[b >> 5] >> (b & 31)) & 1; }
inline void setbit(int b, Charclass &c) { c.w[b >> 5] |= 1u << (b & 31); }
inline void clrbit(int b, Charclass &c) { c.w[b >> 5] &= ~(1u << (b & 31)); }
inline void zeroset(Charclass &c) { std::memset(&c, 0, sizeof c); }
inline void notset(Charclass &c)
{
	for (uint32_t &w : c.w)
		w = ~w;
}
inline bool equal_sets(const Charclass &a, const Charclass &b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool empty_set(const Charclass &c)
{
	for (uint32_t w : c.w)
		if (w != 0)
			return false;
	return true;
}
void setbit_range(int lo, int hi, Charclass &c);
/* The number of an equal set (of the same partial kind) in the record, appended when new. */
int32_t charclass_index(DfaMatcher *d, const Charclass &c, bool partial = false);
bool using_utf8();
bool multibyte_locale();

/* Conditions on constraints. */
inline bool succeeds_in_context(int32_t c, int prev, int next)
{
	return (((next & DFA_CTX_NONE) ? c : 0) | ((next & DFA_CTX_LETTER) ? c >> 4 : 0) |
		((next & DFA_CTX_NEWLINE) ? c >> 8 : 0)) & prev;
}

/* ------------------------------------------------------- allocators */

[[noreturn]] void xalloc_die();
void *xnmalloc(size_t count, size_t size);
void *xnrealloc(void *block, size_t count, size_t size);
void *xzalloc(size_t size);
/* Grows *array so that index need - 1 fits: need + 1 first, then need + need / 2. */
void *grow_array(void *array, int32_t *capacity, int32_t need, size_t size);
#define DFA_GROW(array, capacity, need) \
	((array) = static_cast<std::remove_reference_t<decltype(array)>>(grow_array((array), &(capacity), (need), sizeof *(array))))

/* ------------------------------------------------------- the parser */

/* The lexer's and parser's state for the compilation in progress. */
struct DfaParseState {
	DfaMatcher *dfa;
	const char *lexptr;
	size_t lexleft;
	int32_t lasttok;
	bool laststart;
	int32_t parens;
	int32_t minrep, maxrep;
	wint_t wctok;
	int cur_mb_len;
	mbstate_t mbs;
	int32_t tok;
	int32_t depth;
};

/* ------------------------------------------------ process-wide state */

/* A character that is not the lower case of its upper case (long s, dotless i, ...), with that upper case. */
struct Irregular {
	wint_t wide;
	wint_t upper;
};

/*
 * The state the DFA files share, one record reached through dfa_shared:
 * the syntax settings of dfasyntax (dfa_exec.cpp), which every
 * compilation reads, the compilation in progress, and the characters
 * whose case variants are found by a walk of all of them (dfa_lex.cpp).
 */
struct DfaShared {
	bool syntax_bits_set = false;
	RegexSyntax syntax_bits = 0;
	bool case_fold = false;
	unsigned char eolbyte = 0;
	int sbit[256] = {};		/* the context of each byte read */
	Charclass letters = {};
	Charclass newline = {};
	const unsigned char *fold_table = nullptr;	/* the engine's folding table (dfasettranslate) */
	/* In a multibyte locale: the bytes that may begin a character of several bytes, and those that begin none. */
	Charclass lead_bytes = {};
	Charclass stray_bytes = {};
	DfaParseState dps = {};
	Irregular *irregulars = nullptr;	/* found at the first use, never freed */
	int irregular_count = 0;
};
extern DfaShared dfa_shared;

int32_t lex();
void dfaparse(const char *text, size_t length, DfaMatcher *d);
/* Sets the record's musts from its tokens, when it has a string worth searching for. */
void dfamust(DfaMatcher *d);
/* Case variants of c that the engine's folding makes equal to it, c included; the count. */
int fold_variants(wint_t c, wint_t *out, int room);

/* ------------------------------------------------------- the automaton */

void alloc_position_set(PositionSet *s, int32_t capacity);
void dfaanalyze(DfaMatcher *d, int searching);
void build_state_zero(DfaMatcher *d);
void build_state(int32_t s, DfaMatcher *d);
/* The start state after a character of the given context; DFA_GIVE_UP past the bounds. */
int32_t dfa_start_state(DfaMatcher *d, int context);
void free_states(DfaMatcher *d);

#endif
