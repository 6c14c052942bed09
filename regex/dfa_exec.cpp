/*
 * dfa_exec.cpp: the outside of the DFA pre-matcher: the syntax settings,
 * the life of a record (allocation, compilation, freeing), the search over
 * the lazily built automaton of dfa_state.cpp, and the allocators of all
 * the DFA files.
 */
#include "regex/dfa_internal.h"

#include "core/awk.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool syntax_bits_set;
RegexSyntax syntax_bits;
bool case_fold;
unsigned char eolbyte;
int sbit[256];
Charclass letters;
Charclass newline;
const unsigned char *fold_table;
Charclass lead_bytes;
Charclass stray_bytes;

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

void dfasyntax(RegexSyntax bits, bool fold, unsigned char eol)
{
	syntax_bits_set = true;
	syntax_bits = bits;
	case_fold = fold;
	eolbyte = eol;
	zeroset(letters);
	zeroset(newline);
	bool mb = MB_CUR_MAX > 1;
	/*
	 * Only the ends of the text are line boundaries to the engine, so
	 * every byte inside it, newline and NUL too, is a letter or another
	 * character; the start and the end of the text have the newline context.
	 */
	zeroset(lead_bytes);
	zeroset(stray_bytes);
	for (int b = 0x80; mb && b < 256; b++) {
		char c = (char) b;
		mbstate_t state = mbstate_t();
		size_t n = mbrlen(&c, 1, &state);
		if (n == (size_t) -2)
			setbit(b, lead_bytes);
		else if (n == (size_t) -1)
			setbit(b, stray_bytes);
	}
	for (int b = 0; b < 256; b++) {
		bool one_byte = !mb || btowc(b) != WEOF;
		if ((one_byte && isalnum(b)) || b == '_') {
			sbit[b] = DFA_CTX_LETTER;
			setbit(b, letters);
		} else {
			sbit[b] = DFA_CTX_NONE;
		}
	}
}

void dfasettranslate(const unsigned char *table)
{
	fold_table = table;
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
	if (!case_fold || fold_table == nullptr || MB_CUR_MAX > 1)
		return;
	for (int b = 0; b < 256; b++) {
		Charclass engine, own;
		fold_class(fold_table, b, &engine);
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
	while (d->musts != nullptr) {
		DfaMust *next = d->musts->next;
		std::free(d->musts->text);
		std::free(d->musts);
		d->musts = next;
	}
}

/* ------------------------------------------------------- search */

/* Steps the accepting state s at p: the match end, or none to go on. */
static bool accepts_here(const DfaMatcher *d, int32_t s, const unsigned char *p, const unsigned char *end)
{
	int context = p == end ? DFA_CTX_NEWLINE : sbit[*p];
	return (d->success[s] & context) != 0;
}

char *dfaexec(DfaMatcher *d, char *begin, char *end, int allow_newline, int *newlines, int *giveup)
{
	int ignored;
	if (giveup == nullptr)
		giveup = &ignored;
	const unsigned char *ubegin = reinterpret_cast<unsigned char *>(begin);
	const unsigned char *uend = reinterpret_cast<unsigned char *>(end);
	if (d->cannot_decide) {
		*giveup = 1;
		return begin;
	}
	if (d->table_slots == 0)
		build_state_zero(d);
	unsigned char saved = *uend;
	*end = (char) eolbyte;
	const unsigned char *p = ubegin;
	int32_t s = 0, s1 = 0;
	char *answer = nullptr;
	for (;;) {
		int32_t **trans = d->trans;
		int32_t *t;
		/* The sentinel at end has no entry in any table, so the loop needs no bounds test. */
		while ((t = trans[s]) != nullptr) {
			s1 = s;
			s = t[*p++];
			if ((t = trans[s]) == nullptr)
				break;
			s1 = s;
			s = t[*p++];
		}
		if (s >= 0) {
			if (d->fails[s] != nullptr) {
				if (accepts_here(d, s, p, uend)) {
					*giveup = d->states[s].has_backref;
					answer = reinterpret_cast<char *>(const_cast<unsigned char *>(p));
					break;
				}
				s1 = s;
				s = d->fails[s][*p++];
				continue;
			}
			build_state(s, d);
			continue;
		}
		if (s == DFA_GIVE_UP) {
			*giveup = 1;
			answer = begin;
			break;
		}
		if (p > uend)
			break;
		/* Only the end-of-line byte leads to no state: its transition is kept apart. */
		if (newlines != nullptr)
			++*newlines;
		s = allow_newline ? d->newline_trans[s1] : 0;
		if (s == DFA_NO_STATE)
			s = 0;
	}
	*end = (char) saved;
	return answer;
}
