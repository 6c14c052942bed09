/*
 * input.cpp: input buffers and the record scanners. Every input that
 * yields records is an InputBuffer whose data buffer grows as needed;
 * records are found in place by the scanner that RS chose (one
 * character, paragraph mode; the regular-expression scanner is in
 * rematch.cpp), which asks for more data when a terminator may continue
 * past the data read; a newline record of ASCII only is noted with its
 * character count when the program counts characters in UTF-8. Also RT,
 * the RS hook and read time-outs.
 */
#include "io/io_int.h"
#include "array/array.h"
#include "interp/interp.h"
#include "regex/re.h"

#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

InputBuffer *iop_alloc(int fd, const char *name, int errcode)
{
	InputBuffer *iop;
	ezalloc(iop, InputBuffer *, sizeof(InputBuffer), "iop_alloc");
	iop->fd = fd;
	iop->name = name;
	iop->read_func = ::read;
	iop->valid = false;
	iop->error_code = errcode;
	if (fd != -1)
		fstat(fd, &iop->file_status);
	return iop;
}

/* ------------------------------------------------------------ storage */

/*
 * A buffer's storage is held by a value, so that $0 can read a record
 * where it lies: text that the record still reads is never moved or
 * overwritten. Data is moved to the start, or the storage grown, in place
 * while the buffer alone holds it; otherwise the unconsumed data goes to
 * other storage: the spare one once the record has left it, or a new one.
 */
static Node *new_storage(size_t size, const char *where)
{
	char *text;
	emalloc(text, char *, size, where);
	return make_str_node(text, 0, STR_ADOPT);
}

/* The unconsumed data moved to the start of storage of size bytes that nothing else reads. */
static void place_data(InputBuffer *iop, size_t size, const char *where)
{
	char *start = iop->record_start;
	size_t datalen = iop->data_end != nullptr && start < iop->data_end ? iop->data_end - start : 0;
	if (iop->buf_owner->refcount == 1) {
		if (start != iop->buf)
			memmove(iop->buf, start, datalen);
		if (size != iop->buffer_size)
			erealloc(iop->buf_owner->stptr, char *, size, where);
	} else {
		Node *spare = iop->spare_owner;
		if (spare == nullptr || spare->refcount > 1 || iop->spare_size < size) {
			unref(spare);
			spare = new_storage(size, where);
			iop->spare_size = static_cast<uint32_t>(size);
		}
		memcpy(spare->stptr, start, datalen);
		iop->spare_owner = iop->buf_owner;
		std::swap(iop->spare_size, iop->buffer_size);
		iop->buf_owner = spare;
	}
	iop->buf = iop->buf_owner->stptr;
	iop->buffer_size = static_cast<uint32_t>(size);
	iop->buffer_end = iop->buf + size;
	iop->record_start = iop->buf;
	if (iop->data_end != nullptr)
		iop->data_end = iop->buf + datalen;
}

/* The unconsumed data at the start of the storage, before a read: overwriting nothing that $0 reads. */
static void data_to_start(InputBuffer *iop)
{
	if (iop->record_start != iop->buf || iop->buf_owner->refcount > 1)
		place_data(iop, iop->buffer_size, "get_a_record");
}

void free_input_storage(InputBuffer *iop)
{
	unref(iop->buf_owner);
	unref(iop->spare_owner);
	iop->buf_owner = iop->spare_owner = nullptr;
	iop->buf = nullptr;
}

/* A regular file is read in whole multiples of its block size up to
 * 128 KiB (or its size), fewer system calls for the same records;
 * AWKBUFSIZE, when given, is taken as it stands. */
static size_t read_step(const InputBuffer *iop, size_t size)
{
	const size_t wanted = 128 * 1024;
	if (!S_ISREG(iop->file_status.st_mode) || size == 0 || size >= wanted || getenv("AWKBUFSIZE") != nullptr)
		return size;
	size_t file = static_cast<size_t>(iop->file_status.st_size);
	size_t steps = ((file < wanted ? file : wanted) + size - 1) / size;
	return steps > 1 ? steps * size : size;
}

InputBuffer *iop_finish(InputBuffer *iop)
{
	bool isdir = false;
	if (iop->fd != -1) {
		if (os_isreadable(iop->fd, &iop->file_status, &isdir))
			iop->valid = true;
		else if (isdir)
			iop->error_code = EISDIR;
		else {
			iop->error_code = EIO;
			close(iop->fd);
			iop->fd = -1;
		}
	}
	if (!iop->valid || iop->fd == -1)
		return iop;

	if (os_isatty(iop->fd))
		iop->flags |= IOP_IS_TTY;
	size_t size = read_step(iop, optimal_bufsize(iop->fd, &iop->file_status));
	iop->read_size = static_cast<uint32_t>(size < INT32_MAX - 2 ? size : INT32_MAX - 2);
	if (do_lint() && S_ISREG(iop->file_status.st_mode) && iop->file_status.st_size == 0)
		lintwarn(_("data file `%s' is empty"), iop->name);
	errno = 0;
	iop->error_code = 0;
	iop->last_read_count = 0;
	iop->scan_offset = 0;
	iop->buffer_size = iop->read_size + 2;
	iop->buf_owner = new_storage(iop->buffer_size, "iop_finish");
	iop->buf = iop->buf_owner->stptr;
	iop->record_start = iop->buf;
	iop->data_end = nullptr;
	iop->buffer_end = iop->buf + iop->buffer_size;
	iop->flags |= IOP_AT_START;
	return iop;
}

/* Doubles the buffer, leaving at least read_size of room past the data. */
static void grow_iop_buffer(InputBuffer *iop)
{
	size_t valid = iop->data_end - iop->record_start;
	size_t newsize = (static_cast<size_t>(iop->buffer_size) - 2) * 2 + 2;
	if (newsize - valid < iop->read_size)
		newsize += iop->read_size + 2;
	if (newsize <= iop->buffer_size || newsize > UINT32_MAX)
		fatal(_("could not allocate more input memory"));
	place_data(iop, newsize, "grow_iop_buffer");
}

/* ------------------------------------------------------------- scanners */

ScanResult rs1scan(InputBuffer *iop, RecordMatch *recm, ScanState *state)
{
	*recm = {};
	char rs = io_state.RS->stptr[0];
	char *end = iop->data_end;
	*end = rs;
	recm->start = iop->record_start;
	char *bp = iop->record_start;
	if (*state == SCAN_IN_DATA)
		bp += iop->scan_offset;

	if (core_state.tesk_mb_cur_max == 1 || rs == '\n') {
		/* The sentinel at the data end stops the search. */
		bp = static_cast<char *>(memchr(bp, rs, end - bp + 1));
		recm->length = bp - recm->start;
		if (bp == end) {
			*state = SCAN_IN_DATA;
			iop->scan_offset = recm->length;
			return REC_NO_TERMINATOR;
		}
		recm->rt_start = bp;
		recm->rt_len = 1;
		*state = SCAN_START;
		return REC_OK;
	}

	while (bp < end) {
		size_t clen = char_length(bp, end - bp);
		if (*bp == rs) {
			recm->length = bp - recm->start;
			recm->rt_start = bp;
			recm->rt_len = clen;
			*state = SCAN_START;
			return REC_OK;
		}
		bp += clen;
	}
	recm->length = bp - recm->start;
	*state = SCAN_IN_DATA;
	iop->scan_offset = recm->length;
	return REC_NO_TERMINATOR;
}

/* Paragraph mode: records end at a run of two or more newlines. */
ScanResult rsnullscan(InputBuffer *iop, RecordMatch *recm, ScanState *state)
{
	if (*state == SCAN_START || *state == SCAN_IN_LEADER)
		*recm = {};
	char *end = iop->data_end;
	*end = '\n';
	recm->start = iop->record_start;
	char *bp = iop->record_start;
	if (*state != SCAN_START)
		bp += iop->scan_offset;

	if (*state != SCAN_IN_TERMINATOR) {
		if (*state != SCAN_IN_DATA) {
			while (bp < end && *bp == '\n')
				bp++;
			if (bp == end) {
				*state = SCAN_IN_LEADER;
				iop->scan_offset = bp - recm->start;
				return REC_NO_TERMINATOR;
			}
			iop->record_start = recm->start = bp;
		}
		for (;;) {
			bp = static_cast<char *>(memchr(bp, '\n', end - bp + 1));
			if (bp + 1 >= end) {
				/* Only a newline that is the last data byte is half a
				 * terminator; one found earlier no longer counts. */
				recm->length = bp - recm->start;
				iop->scan_offset = recm->length;
				recm->rt_start = bp < end ? bp : nullptr;
				recm->rt_len = bp < end ? 1 : 0;
				*state = SCAN_IN_DATA;
				return REC_NO_TERMINATOR;
			}
			if (bp[1] == '\n')
				break;
			bp++;
		}
		*state = SCAN_IN_TERMINATOR;
		recm->length = bp - recm->start;
		recm->rt_start = bp;
	}

	bp = recm->rt_start;
	while (bp < end && *bp == '\n')
		bp++;
	recm->rt_len = bp - recm->rt_start;
	iop->scan_offset = bp - recm->start;
	return bp == end ? REC_TERMINATOR_AT_END : REC_OK;
}

/* ---------------------------------------------------------------- RT */

static void set_RT(const char *text, size_t len)
{
	unref(RT_node->var_value);
	RT_node->var_value = make_string(text, len);
}

static void update_RT(const RecordMatch &recm)
{
	if (recm.rt_len == 0) {
		unref(RT_node->var_value);
		RT_node->var_value = dupnode(Nnull_string);
		io_state.last_rt_scanner = nullptr;
		return;
	}
	if (io_state.last_rt_scanner != io_state.matchrec) {
		io_state.last_rt_scanner = io_state.matchrec;
		set_RT(recm.rt_start, recm.rt_len);
		return;
	}
	Node *rt = RT_node->var_value;
	if (io_state.matchrec == rs1scan) {
		if (rt->stlen != recm.rt_len || memcmp(rt->stptr, recm.rt_start, recm.rt_len) != 0)
			set_RT(recm.rt_start, recm.rt_len);
	} else if (io_state.matchrec == rsnullscan && rt->refcount == 1 && (rt->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR) &&
		   malloc_usable_size(rt->stptr) >= recm.rt_len + 2) {
		/* The run of newlines is written over the text RT alone holds,
		 * when it fits: the new value is what set_RT would make. */
		memcpy(rt->stptr, recm.rt_start, recm.rt_len);
		rt->stptr[recm.rt_len] = '\0';
		rt->stlen = recm.rt_len;
		rt->flags = MALLOC | STRING | STRCUR;
		rt->stfmt = -1;
		rt->numval = 0;
		free_wstr(rt);
	} else
		set_RT(recm.rt_start, recm.rt_len);
}

/* ------------------------------------------------------ reading records */

static long timeout_of(InputBuffer *iop);

/* Reads more data after the unconsumed part, moved to the buffer start. */
static ssize_t read_more(InputBuffer *iop, RecordMatch *recm)
{
	data_to_start(iop);
	size_t room = iop->buffer_end - iop->data_end - 1;
	size_t amount = room < iop->read_size ? room : iop->read_size;
	if (amount < iop->read_size) {
		grow_iop_buffer(iop);
		room = iop->buffer_end - iop->data_end - 1;
		amount = room < iop->read_size ? room : iop->read_size;
	}
	while (amount + iop->read_size < room)
		amount += iop->read_size;
	if (amount > INT32_MAX)
		amount = INT32_MAX;
	/* The record starts at the buffer start; a terminator follows it. */
	recm->start = iop->record_start;
	if (recm->rt_start != nullptr)
		recm->rt_start = recm->start + recm->length;

	ssize_t count = (*iop->read_func)(iop->fd, iop->data_end, amount);
	iop->last_read_count = static_cast<int32_t>(count);
	return count;
}

/* A record of the one-byte scanner whose terminator rt lies in the data read. */
static long one_byte_record(char **out, InputBuffer *iop, char *start, char *rt)
{
	size_t length = rt - start;
	iop->flags &= ~IOP_AT_START;
	if (!do_traditional()) {
		const Node *v = RT_node->var_value;
		if (io_state.last_rt_scanner != rs1scan || v->stlen != 1 || v->stptr[0] != *rt)
			update_RT(RecordMatch{start, length, rt, 1});
	}
	iop->record_start = rt + 1;
	*out = length != 0 ? start : nullptr;
	return static_cast<long>(length);
}

/* A one-byte RS whose records a memchr finds: newline, or any byte in a single-byte locale. */
static bool plain_rs1()
{
	return io_state.matchrec == rs1scan && (core_state.tesk_mb_cur_max == 1 || io_state.RS->stptr[0] == '\n');
}

/* The unconsumed data of a buffer the built-in scanners read; none when there is none. */
static bool has_buffered_data(const InputBuffer *iop)
{
	return iop->get_record == nullptr && iop->data_end != nullptr && iop->record_start < iop->data_end &&
	       (iop->flags & IOP_CLOSED) == 0;
}

void install_record(InputBuffer *iop, char *text, size_t length)
{
	if (iop->buf_owner != nullptr && text >= iop->buf && text < iop->buffer_end)
		set_record_view(text, length, iop->buf_owner);
	else
		set_record(text, length);
}

/* The record from start to its terminator rt, as $0. */
static inline void take_buffered_record(InputBuffer *iop, char *start, char *rt)
{
	char *text;
	long length = one_byte_record(&text, iop, start, rt);
	io_state.NR++;
	io_state.FNR++;
	set_record_view(start, length, iop->buf_owner);
}

/*
 * The next record when ASCII records are noted: its first 256 bytes,
 * where most records end, are read in place 32 at a time, which also
 * tells whether the bytes before the terminator are ASCII only; beyond
 * them memchr looks, and the record is not noted.
 */
[[gnu::noinline]] static bool read_noted_record(InputBuffer *iop)
{
	char *start = iop->record_start, *end = iop->data_end, *p = start;
	char c = io_state.RS->stptr[0];
#if defined(__SSE2__)
	if (end - start >= 32) {
		const char *last = end - start >= 256 + 32 ? start + 256 : end - 32;	/* the last blocks read in place */
		const __m128i wanted = _mm_set1_epi8(c);
		__m128i seen = _mm_setzero_si128();	/* the blocks passed, or'ed */
		for (; p <= last; p += 32) {
			__m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
			__m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
			unsigned hits = (unsigned) _mm_movemask_epi8(_mm_cmpeq_epi8(b0, wanted)) |
					(unsigned) _mm_movemask_epi8(_mm_cmpeq_epi8(b1, wanted)) << 16;
			if (hits != 0) {
				char *rt = p + __builtin_ctz(hits);
				unsigned high = ((unsigned) _mm_movemask_epi8(b0) | (unsigned) _mm_movemask_epi8(b1) << 16) &
						((hits & -hits) - 1);
				take_buffered_record(iop, start, rt);
				if ((high | (unsigned) _mm_movemask_epi8(seen)) == 0)	/* in UTF-8 each ASCII byte is a character */
					note_char_count(io_state.fields_arr[0], (size_t) (rt - start));
				return true;
			}
			seen = _mm_or_si128(seen, _mm_or_si128(b0, b1));
		}
	}
#endif
	char *rt = static_cast<char *>(memchr(p, c, end - p));
	if (rt == nullptr)
		return false;
	take_buffered_record(iop, start, rt);
	return true;
}

bool read_buffered_record(InputBuffer *iop)
{
	if (!plain_rs1() || !has_buffered_data(iop))
		return false;
	if (io_state.note_ascii_records)
		return read_noted_record(iop);
	char *start = iop->record_start;
	char *rt = static_cast<char *>(memchr(start, io_state.RS->stptr[0], iop->data_end - start));
	if (rt == nullptr)
		return false;
	take_buffered_record(iop, start, rt);
	return true;
}

long get_a_record(char **out, InputBuffer *iop, int *errcode)
{
	bool no_data = iop->data_end == nullptr || iop->record_start >= iop->data_end;
	if ((iop->flags & IOP_AT_EOF) != 0 && no_data)
		return -1;
	if (io_state.read_can_timeout)
		io_state.read_timeout = timeout_of(iop);

	if (iop->get_record != nullptr) {
		char *rt_start = nullptr;
		size_t rt_len = 0;
		int rc = (*iop->get_record)(out, iop, errcode, &rt_start, &rt_len);
		if (rc == -1)
			iop->flags |= IOP_AT_EOF;
		else if (!do_traditional()) {
			if (rt_len != 0)
				set_RT(rt_start, rt_len);
			else {
				unref(RT_node->var_value);
				RT_node->var_value = dupnode(Nnull_string);
			}
		}
		return rc;
	}

	/* An input taken by a parser without a data buffer or a reader has
	 * nothing to scan. */
	if (iop->buf == nullptr) {
		iop->flags |= IOP_AT_EOF;
		return -1;
	}
	if (no_data) {
		data_to_start(iop);
		ssize_t count = (*iop->read_func)(iop->fd, iop->buf, iop->read_size);
		iop->last_read_count = static_cast<int32_t>(count);
		if (count <= 0) {
			if (count < 0)
				*errcode = errno;
			iop->flags |= IOP_AT_EOF;
			return -1;
		}
		iop->record_start = iop->buf;
		iop->data_end = iop->buf + count;
	}

	/* The common case, without a scan state: the next terminator of a
	 * one-byte RS is already in the buffer. */
	if (io_state.matchrec == rs1scan && (core_state.tesk_mb_cur_max == 1 || io_state.RS->stptr[0] == '\n')) {
		char *start = iop->record_start;
		char *rt = static_cast<char *>(memchr(start, io_state.RS->stptr[0], iop->data_end - start));
		if (rt != nullptr)
			return one_byte_record(out, iop, start, rt);
	}

	RecordMatch recm = {};
	ScanState state = SCAN_START;
	for (;;) {
		ScanResult ret = (*io_state.matchrec)(iop, &recm, &state);
		iop->flags &= ~IOP_AT_START;
		if (ret == REC_OK || (iop->flags & IOP_AT_EOF) != 0)
			break;
		ssize_t count = read_more(iop, &recm);
		if (count <= 0) {
			if (count < 0)
				*errcode = errno;
			iop->flags |= IOP_AT_EOF;
			break;
		}
		iop->data_end += count;
	}

	if (!do_traditional())
		update_RT(recm);
	iop->record_start = recm.start + recm.length + recm.rt_len;
	if (recm.length == 0) {
		*out = nullptr;
		if (recm.rt_len == 0 && (iop->flags & IOP_AT_EOF) != 0)
			return -1;
		return 0;
	}
	*out = recm.start;
	return static_cast<long>(recm.length);
}

/* --------------------------------------------------------- line filter */

/* The newlines in p .. end - 1, sixteen bytes at a time. */
static int64_t count_newlines(const char *p, const char *end)
{
	int64_t count = 0;
#if defined(__SSE2__)
	const __m128i newline = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
	while (end - p >= 16) {
		/* Each byte of the sum counts at most 255 blocks. */
		ptrdiff_t blocks = (end - p) / 16 < 255 ? (end - p) / 16 : 255;
		__m128i sum = zero;
		for (ptrdiff_t i = 0; i < blocks; i++, p += 16)
			sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), newline));
		__m128i totals = _mm_sad_epu8(sum, zero);
		count += _mm_cvtsi128_si32(totals) + _mm_extract_epi16(totals, 4);
	}
#endif
	for (; p < end; p++)
		count += *p == '\n';
	return count;
}

/* The start of the line that holds place, a line of those from first on. */
static char *line_start(char *first, const char *place)
{
	char *nl = static_cast<char *>(memrchr(first, '\n', place - first));
	return nl != nullptr ? nl + 1 : first;
}

/* The first of the lines from line to limit that the expression matches, limit for none. */
static char *first_matching_line(CompiledRegex *rp, char *line, char *limit)
{
	while (line < limit) {
		char *nl = static_cast<char *>(memchr(line, '\n', limit - line));
		if (research(rp, line, 0, nl - line, 0) >= 0)
			break;
		line = nl + 1;
	}
	return line;
}

/*
 * Tries to skip: -1 when the buffer holds no whole line, else whether a
 * line was skipped. The last line skipped becomes $0 only when no record
 * in the buffer follows it; else the next record read replaces it at once.
 */
static int skip_lines(InputBuffer *iop, Node *filter)
{
	char *first = iop->record_start;
	char *last_nl = static_cast<char *>(memrchr(first, '\n', iop->data_end - first));
	if (last_nl == nullptr)
		return -1;
	char *limit = last_nl + 1;
	CompiledRegex *rp = re_update(filter);
	bool undecided;
	const char *hit = research_lines(rp, first, limit - first, &undecided);
	char *next = limit;
	if (hit != nullptr) {
		next = line_start(first, hit);
		if (undecided)
			next = first_matching_line(rp, next, limit);
	}
	if (next == first)
		return 0;
	int64_t count = count_newlines(first, next);
	io_state.NR += count;
	io_state.FNR += count;
	iop->record_start = next;
	iop->flags &= ~IOP_AT_START;
	if (!do_traditional()) {
		const Node *v = RT_node->var_value;
		if (io_state.last_rt_scanner != rs1scan || v->stlen != 1 || v->stptr[0] != '\n')
			update_RT(RecordMatch{nullptr, 0, next - 1, 1});
	}
	if (next == limit) {
		char *line = line_start(first, last_nl);
		set_record_view(line, last_nl - line, iop->buf_owner);
	}
	return 1;
}

void skip_unmatched_lines(InputBuffer *iop, Node *filter)
{
	if (io_state.filter_wait > 0) {
		io_state.filter_wait--;
		return;
	}
	if (io_state.matchrec != rs1scan || io_state.RS->stptr[0] != '\n' || !has_buffered_data(iop))
		return;
	int skipped = skip_lines(iop, filter);
	if (skipped > 0)
		io_state.filter_idle = 0;
	if (skipped != 0)
		return;
	if (++io_state.filter_idle >= 4)
		io_state.filter_wait = io_state.filter_idle >= 4 + 5 ? 1024 : 32u << (io_state.filter_idle - 4);
}

/* ----------------------------------------------------------------- RS */

void set_RS()
{
	static Node *kept_rs;
	static bool warned;
	Node *rs = force_string(RS_node->var_value);
	if (kept_rs != nullptr && same_text(rs, kept_rs)) {
		if (io_state.RS_regexp != nullptr)
			io_state.RS_regexp = core_state.IGNORECASE ? io_state.RS_re_no_case : io_state.RS_re_yes_case;
	} else {
		unref(kept_rs);
		/* A copy: print may reformat a number's own text in place. */
		kept_rs = make_string(rs->stptr, rs->stlen);
		io_state.RS = kept_rs;
		io_state.RS_is_null = false;
		free_pair(&io_state.RS_re_yes_case, &io_state.RS_re_no_case);
		io_state.RS_regexp = nullptr;
		if (rs->stlen == 0) {
			io_state.RS_is_null = true;
			io_state.matchrec = rsnullscan;
		} else if (rs->stlen == 1)
			io_state.matchrec = rs1scan;
		else {
			compile_pair(rs->stptr, rs->stlen, &io_state.RS_re_yes_case, &io_state.RS_re_no_case);
			io_state.RS_regexp = core_state.IGNORECASE ? io_state.RS_re_no_case : io_state.RS_re_yes_case;
			io_state.matchrec = rsrescan;
			if (do_lint() && !warned) {
				warned = true;
				lintwarn(_("multicharacter value of `RS' is a tesk extension"));
			}
		}
	}
	if (current_field_sep() == USING_FS)
		set_FS();
}

/* --------------------------------------------------------- time-outs */

Node *in_PROCINFO(const char *first, const char *second, Node **full_idx)
{
	size_t len1 = strlen(first), len2 = strlen(second);
	size_t len = len1 + core_state.SUBSEPlen + len2;
	Node *idx;
	if (full_idx != nullptr && *full_idx != nullptr && (*full_idx)->stlen == len)
		idx = *full_idx;
	else {
		char *text;
		emalloc(text, char *, len + 2, "in_PROCINFO");
		if (full_idx != nullptr)
			unref(*full_idx);
		idx = make_str_node(text, len, STR_ADOPT);
		if (full_idx != nullptr)
			*full_idx = idx;
	}
	memcpy(idx->stptr, first, len1);
	memcpy(idx->stptr + len1, core_state.SUBSEP, core_state.SUBSEPlen);
	memcpy(idx->stptr + len1 + core_state.SUBSEPlen, second, len2);
	idx->stptr[len] = '\0';
	free_wstr(idx);
	Node *r = in_array(PROCINFO_node, idx);
	if (full_idx == nullptr)
		unref(idx);
	return r;
}

/* The time-out of an input in milliseconds, from PROCINFO or the default. */
static long timeout_of(InputBuffer *iop)
{
	static Node *full_idx;
	static char *last_name;
	long tmout = 0;
	if (PROCINFO_node != nullptr) {
		Node *val;
		if (last_name != nullptr && strcmp(last_name, iop->name) == 0)
			val = in_array(PROCINFO_node, full_idx);
		else {
			efree(last_name);
			size_t len = strlen(iop->name);
			emalloc(last_name, char *, len + 1, "get_read_timeout");
			memcpy(last_name, iop->name, len + 1);
			val = in_PROCINFO(iop->name, "READ_TIMEOUT", &full_idx);
		}
		if (val != nullptr) {
			double d = force_number(val)->numval;
			int64_t ms;
			if (!double_to_bounded_int(d, 0, INT32_MAX, &ms))
				ms = d > 0 ? INT32_MAX : 0;
			tmout = static_cast<long>(ms);
		}
	} else
		tmout = io_state.read_default_timeout;
	if (iop->read_func == ::read && tmout > 0)
		iop->read_func = read_with_timeout;
	return tmout;
}

/* Waits with poll rather than select, which cannot watch a descriptor
 * at or above FD_SETSIZE. */
ssize_t read_with_timeout(int fd, void *buf, size_t size)
{
	struct pollfd pfd = {fd, POLLIN, 0};
	errno = 0;
	int rc = poll(&pfd, 1, static_cast<int>(io_state.read_timeout));
	if (rc < 0)
		return -1;
	if (rc > 0)
		return ::read(fd, buf, size);
	errno = ETIMEDOUT;
	return -1;
}

void init_io()
{
	long tmout = getenv_long("TESK_READ_TIMEOUT");
	if (tmout > 0) {
		io_state.read_default_timeout = tmout;
		io_state.read_can_timeout = true;
	}
	if (PROCINFO_node != nullptr)
		io_state.read_can_timeout = true;
}
