/*
 * rematch.cpp: everything of io/ that searches with a regular
 * expression: the regular-expression and FPAT field splitters, the
 * regular-expression record scanner, and the compiling of FS, FPAT and
 * RS through the regex front end.
 */
#include "io/io_int.h"
#include "regex/re.h"

/* Offsets of the last match from the searched text. */
static inline int match_start(const CompiledRegex *rp) { return rp->registers.start[0]; }
static inline int match_end(const CompiledRegex *rp) { return rp->registers.end[0]; }

// A bounded parse carries on from the fields already counted; an unbounded one, as split and
// patsplit request, restarts at 0, so its first piece is number 1.
static long start_count(long up_to)
{
	return up_to == FIELDS_UNBOUNDED ? 0 : io_state.parse_high_water;
}

// Both results come from the same text and differ only in the third argument. The caller holds
// them until free_pair, which also nulls both pointers.
void compile_pair(const char *text, size_t len, CompiledRegex **yes_case, CompiledRegex **no_case)
{
	*yes_case = make_regexp(text, len, false, true, true);
	*no_case = make_regexp(text, len, true, true, true);
}

void free_pair(CompiledRegex **yes_case, CompiledRegex **no_case)
{
	refree(*yes_case);
	refree(*no_case);
	*yes_case = *no_case = nullptr;
}

// Stores the text between matches as fields and each match as the separator numbered after the
// field before it. With ":" and "a:b:" the fields are "a", "b" and an empty third, because a
// separator at the very end still opens a field.
long re_parse_field(long up_to, char **buf, size_t len, Node *, CompiledRegex *rp, SetFunc set, Node *n,
		    Node *sep_arr, bool in_middle)
{
	long nf = start_count(up_to);
	if (len == 0)
		return nf;
	char *scan = *buf;
	char *end = scan + len;
	int flags = SEARCH_WANT_POSITION | (in_middle ? SEARCH_NOT_BOL : 0);
	if (io_state.RS_is_null && io_state.default_FS) {
		char *sep = scan;
		while (scan < end && (is_blank(*scan) || *scan == '\n'))
			scan++;
		if (sep_arr != nullptr && scan > sep)
			set_element(nf, sep, scan - sep, sep_arr);
	}
	if (rp == nullptr)
		rp = io_state.FS_regexp;
	char *field = scan;
	while (scan < end && research(rp, scan, 0, end - scan, flags) != -1 && nf < up_to) {
		// Each search is handed text starting at scan, so without this flag "^" would match again
		// in mid-record.
		flags |= SEARCH_NOT_BOL;
		char *ms = scan + match_start(rp);
		char *me = scan + match_end(rp);
		if (me == ms) {
			/* An empty match does not separate. */
			incr_scan(&scan, end - scan);
			// field has not moved during empty matches, so it still marks the whole pending piece.
			// It must be stored here, as the code after the loop needs scan < end.
			if (scan == end) {
				(*set)(++nf, field, scan - field, n);
				*buf = scan;
				return nf;
			}
			continue;
		}
		(*set)(++nf, field, ms - field, n);
		if (sep_arr != nullptr)
			set_element(nf, ms, me - ms, sep_arr);
		scan = field = me;
		if (scan == end)
			(*set)(++nf, field, 0, n);
	}
	/* The last piece runs from its start, also past empty matches. */
	if (nf != up_to && scan < end) {
		(*set)(++nf, field, end - field, n);
		scan = end;
	}
	*buf = scan;
	return nf;
}

// Here the matches are the fields and the gaps are the separators. With [^,]* and "a,b", "a" is
// field 1, the empty match at the comma only steps over it, and "b" is field 2.
long fpat_parse_field(long up_to, char **buf, size_t len, Node *, CompiledRegex *rp, SetFunc set, Node *n,
		      Node *sep_arr, bool in_middle)
{
	long nf = start_count(up_to);
	if (len == 0)
		return nf;
	if (rp == nullptr)
		rp = io_state.FPAT_regexp;
	char *scan = *buf;
	char *end = scan + len;
	int flags = SEARCH_WANT_POSITION | (in_middle ? SEARCH_NOT_BOL : 0);
	// A resumed parse must know whether the previous call ended on a non-empty match, or the empty
	// match right after that field would count as a field too.
	bool prev_nonempty = in_middle && rp->last_match_nonempty;
	bool need_sep = true;
	bool end_reached = false;
	for (;;) {
		char *gap = scan;
		if (research(rp, scan, 0, end - scan, flags) == -1 || nf >= up_to)
			break;
		flags |= SEARCH_NOT_BOL;
		char *ms = scan + match_start(rp);
		char *me = scan + match_end(rp);
		if (me > ms) {
			prev_nonempty = true;
			if (sep_arr != nullptr && need_sep)
				set_element(nf, gap, ms - gap, sep_arr);
			(*set)(++nf, ms, me - ms, n);
			scan = me;
			if (scan >= end)
				break;
			need_sep = true;
		} else if (prev_nonempty) {
			prev_nonempty = false;
			if (sep_arr != nullptr) {
				// The separator for this gap is now stored, so the next match must not overwrite
				// it with an empty one.
				need_sep = false;
				set_element(nf, gap, 1, sep_arr);
			}
			incr_scan(&scan, end - scan);
		} else {
			if (sep_arr != nullptr && need_sep)
				set_element(nf, gap, ms - gap, sep_arr);
			need_sep = true;
			(*set)(++nf, scan, 0, n);
			// At the very end no byte is left at gap to store as a separator.
			if (!end_reached && sep_arr != nullptr) {
				set_element(nf, gap, 1, sep_arr);
				need_sep = false;
			}
			if (ms > scan)
				scan = ms;
			else
				incr_scan(&scan, end - scan);
		}
		/* One more search is made at the very end. */
		if (scan >= end) {
			if (end_reached)
				break;
			// That extra search gives "a," its empty second field.
			end_reached = true;
		}
	}
	if (sep_arr != nullptr && scan < end)
		set_element(nf, scan, end - scan, sep_arr);
	rp->last_match_nonempty = prev_nonempty;
	*buf = scan;
	return nf;
}

ScanResult rsrescan(InputBuffer *iop, RecordMatch *recm, ScanState *state)
{
	*recm = {};
	recm->start = iop->record_start;
	char *bp = iop->record_start;
	// Skips the part where an earlier call found only empty matches. The offset is relative to
	// record_start.
	if (*state == SCAN_IN_DATA)
		bp += iop->scan_offset;
	int flags = SEARCH_WANT_POSITION | ((iop->flags & IOP_AT_START) != 0 ? 0 : SEARCH_NOT_BOL);
	for (;;) {
		if (research(io_state.RS_regexp, bp, 0, iop->data_end - bp, flags) == -1) {
			recm->length = iop->data_end - recm->start;
			return REC_NO_TERMINATOR;
		}
		char *ms = bp + match_start(io_state.RS_regexp);
		char *me = bp + match_end(io_state.RS_regexp);
		if (me > ms)
			break;
		/* An empty match ends no record: search again one byte on. */
		*state = SCAN_IN_DATA;
		iop->scan_offset = static_cast<uint32_t>(ms + 1 - recm->start);
		if (ms + 1 >= iop->data_end) {
			recm->length = ms - recm->start;
			return REC_NO_TERMINATOR;
		}
		bp = ms + 1;
		flags |= SEARCH_NOT_BOL;
	}
	char *ms = bp + match_start(io_state.RS_regexp);
	char *me = bp + match_end(io_state.RS_regexp);
	recm->rt_start = ms;
	recm->rt_len = me - ms;
	recm->length = ms - recm->start;
	*state = SCAN_START;
	// A match touching the end of the data could grow with more input, such as \n+ after one
	// newline, unless reisstring accepts it.
	if (me >= iop->data_end)
		return reisstring(io_state.RS->stptr, io_state.RS->stlen, io_state.RS_regexp, bp) ? REC_OK : REC_TERMINATOR_AT_END;
	// With a 5-byte RS and 3 bytes after the match, 3 < 5 reports the terminator as near the end.
	if (io_state.RS_regexp->may_match_long && static_cast<size_t>(iop->data_end - me) < io_state.RS->stlen)
		return REC_TERMINATOR_NEAR_END;
	return REC_OK;
}
