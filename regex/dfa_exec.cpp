/*
 * dfa_exec.cpp: the outside of the DFA pre-matcher: the syntax settings,
 * the life of a record (allocation, compilation, freeing), the searches
 * over the lazily built automaton of dfa_state.cpp (where the first match
 * ends, and the leftmost-longest match of a non-searching record), the
 * byte finders that skip to the next byte of interest, and the
 * allocators of all the DFA files.
 */
#include "regex/dfa_internal.h"

#include "core/awk.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

DfaShared dfa_shared;

/* ------------------------------------------------------- allocators */

void xalloc_die()
{
	fatal(_("xalloc: malloc failed: %s"), std::strerror(errno != 0 ? errno : ENOMEM));
}

static void check_size(size_t count, size_t size)
{
	if (size != 0 && count > UINT32_MAX / size) {
		errno = ENOMEM;
		xalloc_die();
	}
}

void *xnmalloc(size_t count, size_t size)
{
	check_size(count, size);
	return xmalloc(count * size);
}

void *xnrealloc(void *block, size_t count, size_t size)
{
	check_size(count, size);
	void *p = std::realloc(block, count * size == 0 ? 1 : count * size);
	if (p == nullptr)
		xalloc_die();
	return p;
}

void *xzalloc(size_t size)
{
	void *p = xmalloc(size == 0 ? 1 : size);
	std::memset(p, 0, size);
	return p;
}

void *grow_array(void *array, int32_t *capacity, int32_t need, size_t size)
{
	if (*capacity > need)
		return array;
	int64_t grown = array == nullptr ? (int64_t) need + 1 : (int64_t) need + (need + 1) / 2;
	if (grown > INT32_MAX) {
		errno = ENOMEM;
		xalloc_die();
	}
	array = array == nullptr ? xnmalloc(grown, size) : xnrealloc(array, grown, size);
	*capacity = (int32_t) grown;
	return array;
}

/* ------------------------------------------------------- syntax */

/* A byte at or above 0x80 alone: the start of a longer character, or no character at all. */
static void classify_high_byte(int b)
{
	char c = (char) b;
	mbstate_t state = mbstate_t();
	size_t n = mbrlen(&c, 1, &state);
	if (n == (size_t) -2)
		setbit(b, dfa_shared.lead_bytes);
	else if (n == (size_t) -1)
		setbit(b, dfa_shared.stray_bytes);
}

/*
 * What the C library answers for the high bytes in UTF-8, without asking
 * it 128 times: 0xC2 to 0xFD start a longer character (it still takes the
 * starts of the old five- and six-byte forms), the others are no character.
 */
static void set_utf8_lead_bytes()
{
	for (int b = 0x80; b < 256; b++)
		setbit(b, b >= 0xC2 && b <= 0xFD ? dfa_shared.lead_bytes : dfa_shared.stray_bytes);
}

/*
 * A byte of a word: '_' or a letter or digit that is a character alone.
 * Where the one-byte characters are ASCII's, so are the letters and
 * digits, and the C library is not asked for each byte.
 */
static bool is_letter_byte(int b, bool mb, bool ascii)
{
	if (b == '_')
		return true;
	if (ascii)
		return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
	return isalnum(b) && (!mb || btowc(b) != WEOF);
}

void dfasyntax(RegexSyntax bits, bool fold, unsigned char eol)
{
	dfa_shared.syntax_bits_set = true;
	dfa_shared.syntax_bits = bits;
	dfa_shared.case_fold = fold;
	dfa_shared.eolbyte = eol;
	zeroset(dfa_shared.letters);
	zeroset(dfa_shared.newline);
	bool mb = MB_CUR_MAX > 1;
	/*
	 * Only the ends of the text are line boundaries to the engine, so
	 * every byte inside it, newline and NUL too, is a letter or another
	 * character; the start and the end of the text have the newline context.
	 */
	zeroset(dfa_shared.lead_bytes);
	zeroset(dfa_shared.stray_bytes);
	if (mb && core_state.text_utf8)
		set_utf8_lead_bytes();
	else
		for (int b = 0x80; mb && b < 256; b++)
			classify_high_byte(b);
	bool ascii = core_state.bytes_ascii;
	for (int b = 0; b < 256; b++) {
		if (is_letter_byte(b, mb, ascii)) {
			dfa_shared.sbit[b] = DFA_CTX_LETTER;
			setbit(b, dfa_shared.letters);
		} else {
			dfa_shared.sbit[b] = DFA_CTX_NONE;
		}
	}
}

void dfasettranslate(const unsigned char *table)
{
	dfa_shared.fold_table = table;
}

/* ------------------------------------------------------- lifecycle */

DfaMatcher *dfaalloc()
{
	return static_cast<DfaMatcher *>(xmalloc(sizeof(DfaMatcher)));
}

static void dfainit(DfaMatcher *d)
{
	std::memset(d, 0, sizeof *d);
	d->set_capacity = 1;
	d->sets = static_cast<Charclass *>(xnmalloc(1, sizeof(Charclass)));
	d->partial_sets = static_cast<uint8_t *>(xnmalloc(1, 1));
	d->start_uniform = -1;
	d->token_capacity = 1;
	d->tokens = static_cast<int32_t *>(xnmalloc(1, sizeof(int32_t)));
	d->char_bytes_max = (int32_t) MB_CUR_MAX;
	if (d->char_bytes_max > 1) {
		d->mb_set_capacity = 1;
		d->mb_sets = static_cast<MbBracketSet *>(xnmalloc(1, sizeof(MbBracketSet)));
	}
}

static void free_mbdata(DfaMatcher *d)
{
	for (int32_t i = 0; i < d->mb_set_count; i++)
		std::free(d->mb_sets[i].chars);
	std::free(d->mb_sets);
	d->mb_sets = nullptr;
	d->mb_set_count = d->mb_set_capacity = 0;
}

/*
 * Everything runs byte by byte: in UTF-8 the characters are spelled out
 * in bytes and a set that needs character-level matching keeps its
 * one-byte members and hands the text to the engine at a lead byte.
 * Other multibyte encodings are not self-synchronising, so there the
 * record never decides.
 */
static void dfaoptimize(DfaMatcher *d)
{
	if (d->char_bytes_max <= 1)
		return;
	if (!using_utf8())
		d->cannot_decide = true;
	free_mbdata(d);
	d->char_bytes_max = 1;
}

/* The members of byte b's class under a folding table. */
static void fold_class(const unsigned char *table, int b, Charclass *c)
{
	zeroset(*c);
	for (int y = 0; y < 256; y++)
		if (table[y] == table[b])
			setbit(y, *c);
}

/*
 * Under the engine's folding table, the bytes whose class differs from
 * the locale's own case pairs, which the DFA folds by: reading one of
 * them hands the text to the engine.
 */
static void find_defer_bytes(DfaMatcher *d)
{
	zeroset(d->defer_bytes);
	d->has_defer_bytes = false;
	if (!dfa_shared.case_fold || dfa_shared.fold_table == nullptr || MB_CUR_MAX > 1)
		return;
	for (int b = 0; b < 256; b++) {
		Charclass engine, own;
		fold_class(dfa_shared.fold_table, b, &engine);
		zeroset(own);
		setbit(b, own);
		if (isalpha(b)) {
			setbit(tolower(b), own);
			setbit(toupper(b), own);
		}
		if (!equal_sets(engine, own)) {
			setbit(b, d->defer_bytes);
			d->has_defer_bytes = true;
		}
	}
}

void dfacomp(const char *text, size_t length, DfaMatcher *d, int searching)
{
	dfainit(d);
	dfaparse(text, length, d);
	dfamust(d);
	dfaoptimize(d);
	if (d->too_big)
		d->cannot_decide = true;
	if (d->cannot_decide)
		return;
	find_defer_bytes(d);
	dfaanalyze(d, searching);
	if (d->too_big) {
		d->cannot_decide = true;
		free_states(d);
	}
}

void dfafree(DfaMatcher *d)
{
	std::free(d->sets);
	std::free(d->partial_sets);
	std::free(d->tokens);
	d->sets = nullptr;
	d->partial_sets = nullptr;
	d->tokens = nullptr;
	free_mbdata(d);
	free_states(d);
	std::free(d->start_info);
	d->start_info = nullptr;
	while (d->musts != nullptr) {
		DfaMust *next = d->musts->next;
		std::free(d->musts->text);
		std::free(d->musts);
		d->musts = next;
	}
}

bool dfa_byte_run(const DfaMatcher *d, uint8_t *member, DfaRepeat *repeat)
{
	if (d->cannot_decide || d->has_defer_bytes || d->token_count < 3 || d->token_count > 4)
		return false;
	const int32_t *t = d->tokens;
	int32_t leaf = t[0];
	if ((leaf >= DFA_EMPTY && leaf < DFA_SET) || (leaf >= DFA_SET && d->partial_sets[leaf - DFA_SET]))
		return false;
	*repeat = DFA_ONCE;
	if (d->token_count == 4) {
		if (t[1] != DFA_PLUS && t[1] != DFA_STAR)
			return false;
		*repeat = t[1] == DFA_PLUS ? DFA_ONE_OR_MORE : DFA_ANY_NUMBER;
	}
	if (t[d->token_count - 2] != DFA_END || t[d->token_count - 1] != DFA_CAT)
		return false;
	for (int b = 0; b < 256; b++)
		member[b] = leaf >= DFA_SET ? tstbit(b, d->sets[leaf - DFA_SET]) : b == leaf;
	return true;
}

/* ------------------------------------------------------- search */

/* The context of the character before a text: DFA_BEFORE_* or that character. */
static int context_before(int before)
{
	if (before == DFA_BEFORE_LINE_START)
		return DFA_CTX_NEWLINE;
	if (before == DFA_BEFORE_TEXT_START)
		return DFA_CTX_NONE;
	return dfa_shared.sbit[before & 0xff];
}

/* Whether the accepting state s ends a match before p. */
static bool accepts_here(const DfaMatcher *d, int32_t s, const unsigned char *p, const unsigned char *end)
{
	int context = p == end ? DFA_CTX_NEWLINE : dfa_shared.sbit[*p];
	return (d->success[s] & context) != 0;
}

/* ------------------------------------------------------- byte finders */

void byte_finder_init(ByteFinder *f, const uint8_t *member)
{
	std::memset(f, 0, sizeof *f);
	int32_t count = 0, ranges = 0;
	for (int b = 0; b < 256; b++) {
		f->member[b] = member[b] != 0;
		if (!f->member[b])
			continue;
		count++;
		if (b > 0 && f->member[b - 1]) {
			if (ranges <= 4)
				f->high[ranges - 1] = (uint8_t) b;
			continue;
		}
		if (ranges < 4)
			f->low[ranges] = f->high[ranges] = (uint8_t) b;
		ranges++;
	}
	f->range_count = ranges;
	if (count == 1)
		f->kind = ByteFinder::ONE_BYTE;
	else if (ranges > 0 && ranges <= 4)
		f->kind = ByteFinder::RANGES;
	else
		f->kind = ByteFinder::TABLE;
	for (int i = 0; i < ranges && i < 4; i++) {
		std::memset(f->low_vector[i], f->low[i], 16);
		std::memset(f->span_vector[i], f->high[i] - f->low[i], 16);
	}
}

#if defined(__SSE2__)
static __m128i vector_at(const uint8_t *bytes)
{
	return _mm_load_si128(reinterpret_cast<const __m128i *>(bytes));
}

/*
 * The bytes of the sixteen at block that lie in the finder's ranges, as a
 * bit mask. An aligned block never crosses a page, so its bytes outside
 * the text may be read (which the address sanitizer cannot know); the
 * caller masks them off.
 */
__attribute__((no_sanitize_address)) static unsigned range_hits(const ByteFinder *f, const unsigned char *block)
{
	__m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(block));
	__m128i hit = _mm_setzero_si128();
	for (int i = 0; i < f->range_count; i++) {
		/* b is in [low, high] when min(b - low, high - low) is b - low. */
		__m128i shifted = _mm_sub_epi8(x, vector_at(f->low_vector[i]));
		hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_min_epu8(shifted, vector_at(f->span_vector[i])), shifted));
	}
	return (unsigned) _mm_movemask_epi8(hit);
}

/* Sixteen aligned bytes at a time; the bytes of the first and last blocks outside p .. end - 1 are masked off. */
static const unsigned char *find_in_ranges(const ByteFinder *f, const unsigned char *p, const unsigned char *end)
{
	if (p >= end)
		return end;
	const unsigned char *block = p - ((uintptr_t) p & 15);
	unsigned mask = range_hits(f, block) >> (p - block) << (p - block);
	for (;;) {
		ptrdiff_t left = end - block;
		if (left <= 16) {
			if (left < 16)
				mask &= (1u << left) - 1;
			return mask != 0 ? block + __builtin_ctz(mask) : end;
		}
		if (mask != 0)
			return block + __builtin_ctz(mask);
		block += 16;
		mask = range_hits(f, block);
	}
}
#endif

const unsigned char *byte_finder_next(const ByteFinder *f, const unsigned char *p, const unsigned char *end)
{
#if defined(__SSE2__)
	if (f->kind != ByteFinder::TABLE)
		return find_in_ranges(f, p, end);
#else
	if (f->kind == ByteFinder::ONE_BYTE) {
		const void *hit = std::memchr(p, f->low[0], end - p);
		return hit != nullptr ? static_cast<const unsigned char *>(hit) : end;
	}
#endif
	while (p < end && !f->member[*p])
		p++;
	return p;
}

/* ------------------------------------------------------- runs */

/* Past the bytes from p on that keep state 0 where it is; newlines are passed only when not counted. */
static const unsigned char *skip_state_zero(const DfaMatcher *d, const unsigned char *p, const unsigned char *end,
					    bool count_newlines)
{
	if (!count_newlines)
		return d->zero_exits_known ? byte_finder_next(&d->zero_exits, p, end) : p;
	const int32_t *row = d->rows;
	while (row[*p] == 0)
		p++;
	return p;
}

/*
 * The searching run from state s: the end of the first match, none, or
 * begin with *giveup set. Steps through built non-accepting states with
 * one lookup per byte; every other state leaves the inner loop with the
 * code of its row.
 */
static const unsigned char *run_search(DfaMatcher *d, const unsigned char *begin, const unsigned char *end,
				       int32_t s, int allow_newline, int *newlines, int *giveup)
{
	const unsigned char *p = begin;
	for (;;) {
		const int32_t *rows = d->rows;
		/* 64-bit, so that no sign extension lengthens the chain of loads. */
		intptr_t v = dfa_row(s), pv = v;
		for (;;) {
			if (v == 0)
				p = skip_state_zero(d, p, end, newlines != nullptr);
			do {
				pv = v;
				v = rows[v + *p++];
			} while (v > 0);
			if (v < 0)
				break;
		}
		s = (int32_t) (pv >> 8);
		if (v == DFA_UNBUILT) {
			p--;
			build_state(s, d);
			continue;
		}
		if (v == DFA_ACCEPTING) {
			p--;
			if (accepts_here(d, s, p, end)) {
				*giveup = d->states[s].has_backref;
				return p;
			}
			v = d->fails[s][*p++];
			if (v >= 0) {
				s = v;
				continue;
			}
		}
		if (v == DFA_GIVE_UP)
			break;
		/* Only the end-of-line byte leads to no state: its transition is kept apart. */
		if (p > end)
			return nullptr;
		if (newlines != nullptr)
			++*newlines;
		s = allow_newline ? d->newline_trans[s] : 0;
		if (s == DFA_NO_STATE)
			s = 0;
		else if (s == DFA_GIVE_UP)
			break;
	}
	*giveup = 1;
	return begin;
}

static void prepare(DfaMatcher *d)
{
	if (d->table_slots == 0)
		build_state_zero(d);
}

bool dfa_start_accepts(DfaMatcher *d)
{
	if (d->cannot_decide || d->state_count == 0)
		return true;
	return d->states[0].constraint != 0;
}

char *dfaexec(DfaMatcher *d, char *begin, char *end, int allow_newline, int *newlines, int *giveup)
{
	return dfaexec_after(d, begin, end, DFA_BEFORE_LINE_START, allow_newline, newlines, giveup);
}

char *dfaexec_after(DfaMatcher *d, char *begin, char *end, int before, int allow_newline, int *newlines,
		    int *giveup)
{
	int ignored;
	if (giveup == nullptr)
		giveup = &ignored;
	if (d->cannot_decide) {
		*giveup = 1;
		return begin;
	}
	prepare(d);
	int32_t s = dfa_start_state(d, context_before(before));
	if (s == DFA_GIVE_UP) {
		*giveup = 1;
		return begin;
	}
	unsigned char *ubegin = reinterpret_cast<unsigned char *>(begin);
	unsigned char *uend = reinterpret_cast<unsigned char *>(end);
	unsigned char saved = *uend;
	*uend = dfa_shared.eolbyte;
	const unsigned char *answer = run_search(d, ubegin, uend, s, allow_newline, newlines, giveup);
	*uend = saved;
	return reinterpret_cast<char *>(const_cast<unsigned char *>(answer));
}

/*
 * The length of the longest match of a non-searching record from begin,
 * -1 for none, -2 to give up; *reached is left past the last byte read.
 */
static ptrdiff_t longest_from(DfaMatcher *d, const unsigned char *begin, const unsigned char *end, int32_t s,
			      const unsigned char **reached)
{
	const unsigned char *&p = *reached;
	ptrdiff_t longest = -1;
	for (;;) {
		const int32_t *rows = d->rows;
		/* 64-bit, so that no sign extension lengthens the chain of loads. */
		intptr_t v = dfa_row(s), pv = v;
		do {
			pv = v;
			v = rows[v + *p++];
		} while (v >= 0);
		s = (int32_t) (pv >> 8);
		if (v == DFA_UNBUILT) {
			p--;
			build_state(s, d);
			continue;
		}
		if (v == DFA_ACCEPTING) {
			p--;
			if (accepts_here(d, s, p, end)) {
				if (d->states[s].has_backref)
					return -2;
				longest = p - begin;
			}
			if (p == end)
				return longest;
			v = d->fails[s][*p++];
			if (v >= 0) {
				s = v;
				continue;
			}
		}
		if (v == DFA_GIVE_UP)
			return -2;
		/* No state: a dead end, the sentinel, or a newline inside the text. */
		if (p > end || p[-1] != dfa_shared.eolbyte)
			return longest;
		s = d->newline_trans[s];
		if (s == DFA_GIVE_UP)
			return -2;
		if (s == DFA_NO_STATE)
			return longest;
	}
}

/* longest_from, with *work grown by the bytes read. */
static ptrdiff_t run_longest(DfaMatcher *d, const unsigned char *begin, const unsigned char *end, int32_t s,
			     int64_t *work)
{
	const unsigned char *p = begin;
	ptrdiff_t longest = longest_from(d, begin, end, s, &p);
	*work += p - begin;
	return longest;
}

/* What a start state admits: every position when it accepts, else the positions of its first bytes. */
static const DfaStartInfo *start_info(DfaMatcher *d, int slot, int32_t s)
{
	if (d->start_info == nullptr)
		d->start_info = static_cast<DfaStartInfo *>(xzalloc(3 * sizeof(DfaStartInfo)));
	DfaStartInfo *info = &d->start_info[slot];
	if (info->known)
		return info;
	if (d->rows[dfa_row(s)] == DFA_UNBUILT)
		build_state(s, d);
	info->accepting = d->fails[s] != nullptr;
	uint8_t first[256];
	for (int b = 0; b < 256; b++) {
		int32_t next = info->accepting ? d->fails[s][b] : d->rows[dfa_row(s) + b];
		if (b == dfa_shared.eolbyte)
			next = d->newline_trans[s];
		first[b] = next != DFA_NO_STATE;
	}
	byte_finder_init(&info->first, first);
	info->known = true;
	return info;
}

/* The first position from p, below limit, at which the start info admits a match; limit when none. */
static int32_t next_candidate(const DfaStartInfo *info, const unsigned char *text, int32_t p, int32_t limit)
{
	return (int32_t) (byte_finder_next(&info->first, text + p, text + limit) - text);
}

/* Whether every start state is state 0, so that the first bytes are the same after any character. */
static bool start_uniform(DfaMatcher *d)
{
	if (d->start_uniform < 0)
		d->start_uniform = dfa_start_state(d, DFA_CTX_LETTER) == 0 && dfa_start_state(d, DFA_CTX_NONE) == 0;
	return d->start_uniform != 0;
}

/* Bytes read by the tries of the starts beyond which a search with no bound asks for one. */
static bool over_budget(int64_t work, int32_t start, int32_t p, bool thrifty)
{
	return thrifty && work > 8 * (int64_t) (p - start) + 256;
}

/* The leftmost-longest match when every start is state 0: only the first bytes are visited. */
static int leftmost_longest_uniform(DfaMatcher *d, const unsigned char *text, int32_t start, int32_t end,
				    int32_t limit, bool thrifty, int32_t *match_start, int32_t *match_end)
{
	const DfaStartInfo *info = start_info(d, 1, 0);
	int32_t bound = limit < end ? limit + 1 : end;
	int64_t work = 0;
	for (int32_t p = start; p <= limit; p++) {
		if (!info->accepting) {
			p = next_candidate(info, text, p, bound);
			if (p == bound)
				return 0;
		}
		if (over_budget(work, start, p, thrifty))
			return 2;
		ptrdiff_t length = run_longest(d, text + p, text + end, 0, &work);
		if (length == -2)
			return -1;
		if (length >= 0) {
			*match_start = p;
			*match_end = p + (int32_t) length;
			return 1;
		}
	}
	return 0;
}

/* The same where the start depends on the character before: each position asks for its own. */
static int leftmost_longest_by_context(DfaMatcher *d, const unsigned char *text, int32_t start, int32_t end,
				       int32_t limit, bool not_bol, bool thrifty, int32_t *match_start,
				       int32_t *match_end)
{
	int64_t work = 0;
	for (int32_t p = start; p <= limit; p++) {
		int before = p > 0 ? text[p - 1] : not_bol ? DFA_BEFORE_TEXT_START : DFA_BEFORE_LINE_START;
		int context = context_before(before);
		int32_t s = dfa_start_state(d, context);
		if (s == DFA_GIVE_UP)
			return -1;
		int slot = context == DFA_CTX_LETTER ? 0 : context == DFA_CTX_NEWLINE ? 1 : 2;
		const DfaStartInfo *info = start_info(d, slot, s);
		if (!info->accepting && (p == end || !info->first.member[text[p]]))
			continue;
		if (over_budget(work, start, p, thrifty))
			return 2;
		ptrdiff_t length = run_longest(d, text + p, text + end, s, &work);
		if (length == -2)
			return -1;
		if (length >= 0) {
			*match_start = p;
			*match_end = p + (int32_t) length;
			return 1;
		}
	}
	return 0;
}

int dfa_leftmost_longest(DfaMatcher *d, char *text, int32_t start, int32_t end, int32_t limit, bool not_bol,
			 bool thrifty, int32_t *match_start, int32_t *match_end)
{
	if (d->cannot_decide)
		return -1;
	prepare(d);
	unsigned char *utext = reinterpret_cast<unsigned char *>(text);
	unsigned char saved = utext[end];
	utext[end] = dfa_shared.eolbyte;
	int found = start_uniform(d) ? leftmost_longest_uniform(d, utext, start, end, limit, thrifty, match_start,
								match_end)
				     : leftmost_longest_by_context(d, utext, start, end, limit, not_bol, thrifty,
								   match_start, match_end);
	utext[end] = saved;
	return found;
}
