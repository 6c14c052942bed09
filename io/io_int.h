/*
 * io_int.h: helpers shared among the files of io/ only: the inline
 * field store and record view, the character step of multibyte scans,
 * the record scanners, and the regex front-end calls that the FS, FPAT
 * and RS hooks make. The state they work on is io_state (io.h).
 */
#ifndef TESK_IO_IO_INT_H
#define TESK_IO_IO_INT_H

#include "io/io.h"

#include <cassert>

void grow_fields_arr(long num);

/* set_field, inline for the record loops of the splitters. */
inline void store_field(long num, char *str, long len)
{
	if (num > io_state.nf_high_water)
		grow_fields_arr(num);
	Node *n = io_state.fields_arr[num];
	/* Slots past the split fields are fresh empty copies that nothing else holds. */
	assert(n->refcount == 1 && (n->flags & MALLOC) == 0);
	n->stptr = str;
	n->stlen = len;
	n->flags = STRCUR | STRING | MAYBE_NUM | FIELD;
}

/* ------------------------------------------------------- the record */

inline void fill_field0(Node *n, char *text, size_t length)
{
	n->stptr = text;
	n->stlen = length;
	n->wstlen = 0;
	n->stfmt = -1;
	n->flags = STRING | STRCUR | MAYBE_NUM | FIELD;
}

void set_record_view_slow(char *text, size_t length, Node *owner);

/* The record's character count, known from its reading. */
inline void note_char_count(Node *n, size_t count)
{
	n->wstlen = count;
	n->flags |= CHARCNT;
}

/* $0 reads the text where it lies, in storage that owner holds. Inline for
 * record after record of one input: nothing split, FS unchanged, $0's node
 * held by the record alone and owning no wide form (a character count it
 * keeps goes with its old text). */
inline void set_record_view(char *text, size_t length, Node *owner)
{
	Node *n = io_state.fields_arr[0];
	if (io_state.parse_high_water != 0 || io_state.resave_fs || io_state.record_text != owner || n->refcount != 1 ||
	    (n->flags & (MALLOC | WSTRCUR)) != 0 || n->type != Node_val) {
		set_record_view_slow(text, length, owner);
		return;
	}
	io_state.NF = -1;
	io_state.field0_valid = true;
	fill_field0(n, text, length);
}

/* The length of the multibyte character at p (1 for an invalid or partial
 * one), without a call for a byte that is a character by itself. */
inline size_t char_length(const char *p, size_t remaining)
{
	if (remaining == 0 || core_state.btowc_cache[static_cast<unsigned char>(*p)] != WEOF)
		return 1;
	return char_byte_length(p, remaining);
}

/* Advances a scan position by one character of the remaining text. */
inline void incr_scan(char **scan, size_t remaining)
{
	*scan += core_state.tesk_mb_cur_max > 1 ? char_length(*scan, remaining) : 1;
}

inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

/* split on one character other than a blank: the pieces of the len bytes
 * at *buf go straight to the array that refill_begin prepared. */
long sc_split_array(char **buf, size_t len, char fschar, Node *arr, Node *sep_arr);

/* ------------------------------------------- record scanners (io.h has their types) */

ScanResult rsnullscan(InputBuffer *iop, RecordMatch *recm, ScanState *state);
ScanResult rsrescan(InputBuffer *iop, RecordMatch *recm, ScanState *state);

/* ------------------------------------------ compiled FS, FPAT and RS */

/* Compiles text both ways (case-exact, case-folded), with DFA, errors fatal. */
void compile_pair(const char *text, size_t len, CompiledRegex **yes_case, CompiledRegex **no_case);
/* Frees both forms and nulls them. */
void free_pair(CompiledRegex **yes_case, CompiledRegex **no_case);

#endif
