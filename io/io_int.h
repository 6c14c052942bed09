/*
 * io_int.h: state and helpers shared among the files of io/ only: the
 * split bookkeeping of the record, paragraph mode, the character step of
 * multibyte scans, the record scanners, and the regex front-end calls
 * that the FS, FPAT and RS hooks make.
 */
#ifndef TESK_IO_IO_INT_H
#define TESK_IO_IO_INT_H

#include "io/io.h"

#include <cassert>

extern int32_t nf_high_water;	/* the highest slot of fields_arr */
extern bool RS_is_null;

void grow_fields_arr(long num);

/* set_field, inline for the record loops of the splitters. */
inline void store_field(long num, char *str, long len)
{
	if (num > nf_high_water)
		grow_fields_arr(num);
	Node *n = fields_arr[num];
	/* Slots past the split fields are fresh empty copies that nothing else holds. */
	assert(n->refcount == 1 && (n->flags & MALLOC) == 0);
	n->stptr = str;
	n->stlen = len;
	n->flags = STRCUR | STRING | MAYBE_NUM | FIELD;
}

/* ------------------------------------------------------- the record */

extern Node *field0_owner;	/* holds $0's text when $0 owns none */
extern bool resave_fs;

inline void fill_field0(Node *n, char *text, size_t length)
{
	n->stptr = text;
	n->stlen = length;
	n->wstlen = 0;
	n->stfmt = -1;
	n->flags = STRING | STRCUR | MAYBE_NUM | FIELD;
}

void set_record_view_slow(char *text, size_t length, Node *owner);

/* $0 reads the text where it lies, in storage that owner holds. Inline for
 * record after record of one input: nothing split, FS unchanged, $0's node
 * held by the record alone and caching nothing about its text. */
inline void set_record_view(char *text, size_t length, Node *owner)
{
	Node *n = fields_arr[0];
	if (parse_high_water != 0 || resave_fs || record_text != owner || n->refcount != 1 ||
	    (n->flags & (MALLOC | WSTRCUR | CHARCNT)) != 0 || n->type != Node_val) {
		set_record_view_slow(text, length, owner);
		return;
	}
	NF = -1;
	field0_valid = true;
	fill_field0(n, text, length);
}

/* The length of the multibyte character at p (1 for an invalid or partial
 * one), without a call for a byte that is a character by itself. */
inline size_t char_length(const char *p, size_t remaining)
{
	if (remaining == 0 || btowc_cache[static_cast<unsigned char>(*p)] != WEOF)
		return 1;
	return char_byte_length(p, remaining);
}

/* Advances a scan position by one character of the remaining text. */
inline void incr_scan(char **scan, size_t remaining)
{
	*scan += tesk_mb_cur_max > 1 ? char_length(*scan, remaining) : 1;
}

inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

/* True when two values hold the same text (bytes, not AWK comparison). */
bool same_text(const Node *a, const Node *b);

/* ----------------------------------------------------- record scanners */

enum ScanState { SCAN_START, SCAN_IN_LEADER, SCAN_IN_DATA, SCAN_IN_TERMINATOR };
enum ScanResult { REC_OK, REC_NO_TERMINATOR, REC_TERMINATOR_AT_END, REC_TERMINATOR_NEAR_END };

struct RecordMatch {
	char *start;
	size_t length;
	char *rt_start;
	size_t rt_len;
};

using Scanner = ScanResult (*)(InputBuffer *iop, RecordMatch *recm, ScanState *state);

ScanResult rs1scan(InputBuffer *iop, RecordMatch *recm, ScanState *state);
ScanResult rsnullscan(InputBuffer *iop, RecordMatch *recm, ScanState *state);
ScanResult rsrescan(InputBuffer *iop, RecordMatch *recm, ScanState *state);

extern CompiledRegex *RS_regexp;
extern Node *RS;

/* ------------------------------------------ compiled FS, FPAT and RS */

/* Compiles text both ways (case-exact, case-folded), with DFA, errors fatal. */
void compile_pair(const char *text, size_t len, CompiledRegex **yes_case, CompiledRegex **no_case);
/* Frees both forms and nulls them. */
void free_pair(CompiledRegex **yes_case, CompiledRegex **no_case);

#endif
