/*
 * regex_string.cpp: the input string buffer through which the lexer reads
 * the pattern and the matcher reads the subject: bytes mapped through the
 * translation table, upper-cased under case folding, wide values of the
 * characters in multibyte locales, moving to a new start while keeping
 * what is converted, and the context (word, newline, ends) of a position.
 */
#include "regex/regex_internal.h"

#include <cctype>
#include <climits>

// The text is not copied: raw points into the caller's memory, which must outlive the string. A
// table or folding makes the built bytes differ from the raw ones, so only then does the string
// own a separate buffer.
static void re_string_construct_common(InputString *s, const char *text, int32_t length,
				       const unsigned char *translate, bool fold,
				       const Automaton *automaton)
{
	s->raw = reinterpret_cast<const unsigned char *>(text);
	s->len = s->raw_len = length;
	s->translate = translate;
	s->fold_case = fold;
	s->buffer_owned = translate != nullptr || fold;
	s->max_char_bytes = automaton->max_char_bytes;
	s->is_utf8 = automaton->is_utf8;
	s->ascii_differs = automaton->ascii_differs;
	s->stop = s->raw_stop = length;
}

// buffer_len changes only after every reservation has succeeded, so on REG_ESPACE it still gives
// the old size. Offsets are reserved here only while in use; start_offsets makes room at the first
// need.
int re_string_realloc_buffers(InputString *s, int32_t n)
{
	if (s->max_char_bytes > 1) {
		if (!re_reserve(s->wide, s->wide_capacity, n))
			return REG_ESPACE;
		if (s->offsets_needed && !re_reserve(s->offsets, s->offsets_capacity, n))
			return REG_ESPACE;
	}
	if (s->buffer_owned && !re_reserve(s->buffer, s->buffer_capacity, n))
		return REG_ESPACE;
	s->buffer_len = n;
	return REG_SUCCESS;
}

/* ---------------------------------------------------------------- building */

static void re_string_translate_buffer(InputString *s)
{
	// Conversion resumes at valid_len, so bytes already built are kept when the buffer has grown.
	int32_t end = s->buffer_len < s->len ? s->buffer_len : s->len;
	for (int32_t i = s->valid_len; i < end; i++)
		s->buffer[i] = s->translate[s->raw[s->raw_index + i]];
	s->valid_len = s->valid_raw_len = end;
}

static void build_upper_buffer(InputString *s)
{
	int32_t end = s->buffer_len < s->len ? s->buffer_len : s->len;
	for (int32_t i = s->valid_len; i < end; i++) {
		unsigned char byte = s->raw[s->raw_index + i];
		if (s->translate)
			byte = s->translate[byte];
		s->buffer[i] = std::islower(byte) ? static_cast<unsigned char>(std::toupper(byte)) : byte;
	}
	s->valid_len = s->valid_raw_len = end;
}

/* Copies at most max_char_bytes raw bytes through the table into out. */
static const unsigned char *translated_bytes(const InputString *s, int32_t raw_pos, int32_t remain,
					     unsigned char *out)
{
	int32_t n = remain < s->max_char_bytes ? remain : s->max_char_bytes;
	for (int32_t i = 0; i < n; i++)
		out[i] = s->translate[s->raw[s->raw_index + raw_pos + i]];
	return out;
}

// mbrtowc returns -1 for an invalid sequence and 0 for the null character; the builders take both
// as one plain byte. An incomplete sequence, -2, is judged separately, because more input may
// complete it.
static bool conversion_failed(size_t length) { return length == size_t(-1) || length == 0; }

// Fills one wide slot per byte: a character's value sits at its first byte and WIDE_CONTINUATION
// at the rest, so a three-byte character yields its value and two markers. Without folding no
// length changes, so valid_len and valid_raw_len stay equal.
static void build_wcs_buffer(InputString *s)
{
	int32_t end = s->buffer_len < s->len ? s->buffer_len : s->len;
	int32_t i = s->valid_len;
	unsigned char bytes[MB_LEN_MAX];
	while (i < end) {
		if (s->is_utf8) {
			/* A UTF-8 byte below 0x80 is a whole character; the state between characters is initial. */
			unsigned char byte = s->raw[s->raw_index + i];
			if (s->translate)
				byte = s->buffer[i] = s->translate[byte];
			if (byte < 0x80) {
				s->wide[i++] = byte;
				continue;
			}
		}
		int32_t remain = end - i;
		mbstate_t previous = s->shift_state;
		const unsigned char *p = s->raw + s->raw_index + i;
		if (s->translate) {
			p = translated_bytes(s, i, remain, bytes);
			if (remain > s->max_char_bytes)
				remain = s->max_char_bytes;
			std::memcpy(s->buffer + i, p, remain);
		}
		wchar_t wide;
		size_t length = mbrtowc(&wide, reinterpret_cast<const char *>(p), remain, &s->shift_state);
		// A sequence cut short counts as broken only when the buffer already reaches the end of
		// the text. Otherwise the loop stops before it, with the shift state put back, and a build
		// with a larger buffer converts it whole.
		if (conversion_failed(length) || (length == size_t(-2) && s->buffer_len >= s->len)) {
			length = 1;
			wide = p[0];
			s->shift_state = previous;
		} else if (length == size_t(-2)) {
			s->shift_state = previous;
			break;
		}
		s->wide[i++] = wint_t(wide);
		for (size_t k = 1; k < length; k++)
			s->wide[i++] = WIDE_CONTINUATION;
	}
	s->valid_len = s->valid_raw_len = i;
}

// Until the first resized character, built and raw positions coincide, so the part already built
// gets the identity map.
static bool start_offsets(InputString *s, int32_t built)
{
	if (!re_reserve(s->offsets, s->offsets_capacity, s->buffer_len))
		return false;
	if (!s->offsets_needed) {
		for (int32_t i = 0; i < built; i++)
			s->offsets[i] = i;
		s->offsets_needed = 1;
	}
	return true;
}

/* One character whose upper-case form is longer or shorter than itself. */
static int put_resized_char(InputString *s, int32_t *out, int32_t *src, const char *form,
			    size_t form_len, size_t raw_len, wchar_t upper)
{
	if (!start_offsets(s, *out))
		return REG_ESPACE;
	std::memcpy(s->buffer + *out, form, form_len);
	s->wide[*out] = wint_t(upper);
	s->offsets[*out] = *src;
	// Each built byte maps to a raw byte of the same character, surplus ones to its last. A
	// two-byte character at raw offset 4 whose upper case takes three bytes gets offsets 4, 5, 5.
	for (size_t k = 1; k < form_len; k++) {
		s->offsets[*out + k] = *src + int32_t(k < raw_len ? k : raw_len - 1);
		s->wide[*out + k] = WIDE_CONTINUATION;
	}
	// len and stop count built bytes, so going from two bytes to three adds 1 to them. stop moves
	// only when the character lies before raw_stop.
	int32_t growth = int32_t(form_len) - int32_t(raw_len);
	s->len += growth;
	if (s->raw_stop > s->raw_index + *src)
		s->stop += growth;
	*out += int32_t(form_len);
	*src += int32_t(raw_len);
	return REG_SUCCESS;
}

// Built (out) and raw (src) positions advance separately, because upper-casing can change a
// character's byte length. The loop ends when the text is converted, the buffer is full, or the
// next character is incomplete or does not fit.
static int build_wcs_upper_buffer(InputString *s)
{
	int32_t out = s->valid_len, src = s->valid_raw_len;
	bool plain_ascii = !s->ascii_differs && s->translate == nullptr;
	unsigned char bytes[MB_LEN_MAX];
	for (;;) {
		// put_resized_char alters len, so the end is worked out anew on each turn.
		int32_t end = s->buffer_len < s->len ? s->buffer_len : s->len;
		if (out >= end)
			break;
		unsigned char first = s->raw[s->raw_index + src];
		/* Between UTF-8 characters the shift state is always the initial one. */
		if (plain_ascii && !s->offsets_needed && first < 128 &&
		    (s->is_utf8 || mbsinit(&s->shift_state))) {
			s->buffer[out] = static_cast<unsigned char>(std::toupper(first));
			s->wide[out] = s->buffer[out];
			out++;
			src++;
			continue;
		}
		// len has absorbed every earlier change in size, so len - out equals the raw bytes left
		// after src, and the read stays within the text.
		int32_t remain = end - out;
		mbstate_t previous = s->shift_state;
		const unsigned char *p = s->raw + s->raw_index + src;
		if (s->translate) {
			p = translated_bytes(s, src, remain, bytes);
			if (remain > s->max_char_bytes)
				remain = s->max_char_bytes;
		}
		wchar_t wide;
		size_t length = mbrtowc(&wide, reinterpret_cast<const char *>(p), remain, &s->shift_state);
		if (conversion_failed(length) || (length == size_t(-2) && s->buffer_len >= s->len)) {
			s->buffer[out] = p[0];
			if (s->offsets_needed)
				s->offsets[out] = src;
			s->wide[out++] = p[0];
			src++;
			// After an error the state is put back; after the null character it is kept, as
			// mbrtowc has already left it initial.
			if (length != 0)
				s->shift_state = previous;
			continue;
		}
		if (length == size_t(-2)) {
			s->shift_state = previous;
			break;
		}
		wchar_t upper = wchar_t(towupper(wint_t(wide)));
		const char *form = reinterpret_cast<const char *>(p);
		size_t form_len = length;
		char converted[MB_LEN_MAX];
		if (upper != wide) {
			// The upper-case form is encoded with a copy of the state, so shift_state follows the
			// raw text only. If the locale cannot encode it, the original character is kept.
			mbstate_t state = previous;
			size_t n = wcrtomb(converted, upper, &state);
			if (n != size_t(-1)) {
				form = converted;
				form_len = n;
			}
		}
		if (form_len != length) {
			// Without room for the whole form nothing is written and the state goes back, so the
			// character is converted again once the buffer has grown.
			if (out + int32_t(form_len) > s->buffer_len) {
				s->shift_state = previous;
				break;
			}
			if (put_resized_char(s, &out, &src, form, form_len, length, upper) != REG_SUCCESS)
				return REG_ESPACE;
			continue;
		}
		std::memcpy(s->buffer + out, form, length);
		if (s->offsets_needed)
			for (size_t k = 0; k < length; k++)
				s->offsets[out + k] = src + int32_t(k);
		s->wide[out] = wint_t(form == converted ? upper : wide);
		for (size_t k = 1; k < length; k++)
			s->wide[out + k] = WIDE_CONTINUATION;
		out += int32_t(length);
		src += int32_t(length);
	}
	s->valid_len = out;
	s->valid_raw_len = src;
	return REG_SUCCESS;
}

// Extends the built part as far as buffer_len allows; a call after re_string_realloc_buffers
// continues where the last one stopped. A single-byte string without its own buffer reads the raw
// text directly, so all of it is valid at once. Only the folding multibyte path can fail, as it
// alone allocates.
int re_string_build(InputString *s)
{
	if (s->max_char_bytes > 1) {
		if (s->fold_case)
			return build_wcs_upper_buffer(s);
		build_wcs_buffer(s);
	} else if (s->buffer_owned) {
		if (s->fold_case)
			build_upper_buffer(s);
		else if (s->translate)
			re_string_translate_buffer(s);
	} else
		s->valid_len = s->len;
	return REG_SUCCESS;
}

/* ------------------------------------------------------------ construction */

int re_string_construct(InputString *s, const char *pattern, int32_t length,
			const unsigned char *translate, bool fold, const Automaton *automaton)
{
	std::memset(s, 0, sizeof *s);
	re_string_construct_common(s, pattern, length, translate, fold, automaton);
	if (length > 0 && re_string_realloc_buffers(s, length + 1) != REG_SUCCESS)
		return REG_ESPACE;
	if (!s->buffer_owned)
		s->buffer = const_cast<unsigned char *>(s->raw);
	if (fold && s->max_char_bytes > 1) {
		for (;;) {
			if (build_wcs_upper_buffer(s) != REG_SUCCESS)
				return REG_ESPACE;
			// Folding can lengthen the text beyond length + 1 bytes, so the buffer is doubled
			// until all raw bytes are converted. If more than max_char_bytes are still free, lack
			// of room did not stop the builder and growing would not help.
			if (s->valid_raw_len >= s->raw_len || s->buffer_len > s->valid_len + s->max_char_bytes)
				break;
			if (re_string_realloc_buffers(s, s->buffer_len * 2) != REG_SUCCESS)
				return REG_ESPACE;
		}
	} else if (s->max_char_bytes > 1 || s->buffer_owned)
		return re_string_build(s);
	else
		s->valid_len = s->valid_raw_len = s->buffer_len;
	return REG_SUCCESS;
}

/* The subject's arrays are borrowed from the pattern's scratch, and given back by re_string_release. */
int re_string_allocate(InputString *s, const char *subject, int32_t length, int32_t initial_size,
		       const unsigned char *translate, bool fold, const Automaton *automaton)
{
	// The buffer must hold at least one whole character, or the multibyte builders could stop at
	// it without progress.
	if (initial_size < automaton->max_char_bytes)
		initial_size = automaton->max_char_bytes;
	// Nothing is cleared here, unlike in re_string_construct: raw_index, offsets_needed and
	// shift_state keep what the caller left in them, and offsets_needed is read while the buffers
	// are sized.
	re_string_construct_common(s, subject, length, translate, fold, automaton);
	SearchScratch *scratch = &automaton->scratch;
	s->wide = scratch->wide;
	s->wide_capacity = scratch->wide_capacity;
	s->offsets = scratch->offsets;
	s->offsets_capacity = scratch->offsets_capacity;
	if (s->buffer_owned) {
		s->buffer = scratch->buffer;
		s->buffer_capacity = scratch->buffer_capacity;
	}
	// The scratch gives up its pointers so that each array has one holder. A failure below returns
	// with the arrays still in s.
	scratch->wide = nullptr;
	scratch->offsets = nullptr;
	if (s->buffer_owned)
		scratch->buffer = nullptr;
	int32_t size = length + 1 < initial_size ? length + 1 : initial_size;
	if (re_string_realloc_buffers(s, size) != REG_SUCCESS)
		return REG_ESPACE;
	s->word_chars = automaton->word_chars;
	s->word_ops_used = automaton->word_ops_used;
	if (!s->buffer_owned)
		s->buffer = const_cast<unsigned char *>(s->raw);
	bool direct = !s->buffer_owned && s->max_char_bytes == 1;
	s->valid_len = s->valid_raw_len = direct ? length : 0;
	return REG_SUCCESS;
}

// Pointers and capacities return together, as the arrays may have been reallocated since they were
// borrowed. A buffer that is not owned points into the subject and must not reach the scratch.
void re_string_release(InputString *s, SearchScratch *scratch)
{
	scratch->wide = s->wide;
	scratch->wide_capacity = s->wide_capacity;
	scratch->offsets = s->offsets;
	scratch->offsets_capacity = s->offsets_capacity;
	if (s->buffer_owned) {
		scratch->buffer = s->buffer;
		scratch->buffer_capacity = s->buffer_capacity;
	}
	s->wide = nullptr;
	s->offsets = nullptr;
	s->buffer = nullptr;
}

void re_string_destruct(InputString *s)
{
	std::free(s->wide);
	std::free(s->offsets);
	if (s->buffer_owned)
		std::free(s->buffer);
	s->wide = nullptr;
	s->offsets = nullptr;
	s->buffer = nullptr;
}

/* ----------------------------------------------------------------- reading */

bool re_string_is_single_byte_char(const InputString *s, int32_t index)
{
	if (s->wide == nullptr)
		return true;
	return s->wide[index] != WIDE_CONTINUATION &&
	       (index + 1 >= s->valid_len || s->wide[index + 1] != WIDE_CONTINUATION);
}

// In UTF-8 a lone byte of 0x80 or more is no character, so 0xC3 without its continuation is
// invalid; elsewhere btowc decides. Bytes of longer characters and positions not yet built give
// false.
bool re_string_invalid_byte_at(const InputString *s, int32_t index)
{
	if (s->max_char_bytes == 1 || index >= s->valid_len || !re_string_is_single_byte_char(s, index))
		return false;
	unsigned char byte = s->buffer[index];
	if (s->is_utf8)
		return byte >= 0x80;
	return btowc(byte) == WEOF;
}

// The index must be a character's first byte: from the middle only the remaining bytes would be
// counted.
int32_t re_string_char_size_at(const InputString *s, int32_t index)
{
	if (s->max_char_bytes == 1)
		return 1;
	int32_t size = 1;
	while (index + size < s->valid_len && s->wide[index + size] == WIDE_CONTINUATION)
		size++;
	return size;
}

wint_t re_string_wchar_at(const InputString *s, int32_t index)
{
	if (s->max_char_bytes == 1)
		return s->buffer[index];
	return s->wide[index];
}

// Gives the raw byte, before table and folding, for a character of one byte, and the built byte
// inside longer characters.
unsigned char re_string_peek_byte_case(const InputString *s, int32_t distance)
{
	int32_t index = s->cursor + distance;
	if (!s->buffer_owned)
		return s->buffer[index];
	if (s->max_char_bytes > 1 && !re_string_is_single_byte_char(s, index))
		return s->buffer[index];
	int32_t raw_offset = s->offsets_needed ? s->offsets[index] : index;
	unsigned char byte = s->raw[s->raw_index + raw_offset];
	// A one-byte built character may come from a longer raw one, as two-byte ı folds to I; its raw
	// byte is then only part of a sequence, so the built byte is returned.
	if (s->offsets_needed && byte >= 0x80)
		return s->buffer[index];
	return byte;
}

unsigned char re_string_fetch_byte_case(InputString *s)
{
	if (!s->buffer_owned)
		return s->buffer[s->cursor++];
	if (s->max_char_bytes > 1) {
		if (!re_string_is_single_byte_char(s, s->cursor))
			return s->buffer[s->cursor++];
		if (s->offsets_needed) {
			unsigned char byte = s->raw[s->raw_index + s->offsets[s->cursor]];
			if (byte >= 0x80)
				return s->buffer[s->cursor++];
			s->cursor += re_string_char_size_at(s, s->cursor);
			return byte;
		}
	}
	return s->raw[s->raw_index + s->cursor++];
}

int32_t re_string_raw_offset(const InputString *s, int32_t index)
{
	if (!s->offsets_needed)
		return index;
	// Beyond the built part bytes are counted one for one: with valid_len 6 and valid_raw_len 5,
	// index 8 gives 5 + 2 = 7.
	return index >= s->valid_len ? s->valid_raw_len + (index - s->valid_len) : s->offsets[index];
}

int32_t re_string_index_of_raw(const InputString *s, int32_t raw_offset)
{
	if (!s->offsets_needed)
		return raw_offset;
	if (raw_offset >= s->valid_raw_len)
		return s->valid_len + (raw_offset - s->valid_raw_len);
	/* The offsets never decrease; a character's first byte holds its own raw offset. */
	int32_t low = 0, high = s->valid_len;
	// Finds the first built index whose offset is not below raw_offset, which matters where a
	// lengthened character repeats one. With offsets 0, 1, 1, 2, raw offset 2 gives index 3.
	while (low < high) {
		int32_t mid = low + (high - low) / 2;
		if (s->offsets[mid] < raw_offset)
			low = mid + 1;
		else
			high = mid;
	}
	return low;
}

/* ----------------------------------------------------------------- context */

static uint32_t wide_context(const InputString *s, wint_t wide, bool invalid)
{
	if (s->word_ops_used && !invalid && (iswalnum(wide) || wide == L'_'))
		return CTX_WORD;
	return wide == L'\n' && s->anchors_at_newline ? CTX_NEWLINE : 0;
}

static uint32_t byte_context(const InputString *s, unsigned char byte)
{
	if (s->word_chars && bitset_contain(s->word_chars, byte))
		return CTX_WORD;
	return byte == '\n' && s->anchors_at_newline ? CTX_NEWLINE : 0;
}

// Index -1 names the character before the start, whose context was saved in tip_context when the
// start moved. Index len counts as a line end unless EXEC_NOT_EOL is set. Other indexes must lie
// in the built part.
uint32_t re_string_context_at(const InputString *s, int32_t index, int flags)
{
	if (index < 0)
		return s->tip_context;
	if (index == s->len)
		return (flags & EXEC_NOT_EOL) ? CTX_ENDBUF : CTX_NEWLINE | CTX_ENDBUF;
	if (s->max_char_bytes == 1)
		return byte_context(s, s->buffer[index]);
	// Steps back to the character's first byte, which holds its value. If only markers precede,
	// the character began before the start and tip_context describes it.
	while (s->wide[index] == WIDE_CONTINUATION) {
		if (--index < 0)
			return s->tip_context;
	}
	return wide_context(s, s->wide[index], re_string_invalid_byte_at(s, index));
}

/* ------------------------------------------------------- moving the start */

static void reset_to_text_start(InputString *s, int flags)
{
	std::memset(&s->shift_state, 0, sizeof s->shift_state);
	// Resized characters may have changed len and stop, so both return to the raw lengths when the
	// built part is dropped.
	s->len = s->raw_len;
	s->stop = s->raw_stop;
	s->valid_len = s->valid_raw_len = s->raw_index = 0;
	s->offsets_needed = 0;
	s->tip_context = (flags & EXEC_NOT_BOL) ? CTX_BEGBUF : CTX_NEWLINE | CTX_BEGBUF;
	if (!s->buffer_owned)
		s->buffer = const_cast<unsigned char *>(s->raw);
}

static void shift_built_part(InputString *s, int32_t offset)
{
	// This works only where offset means the same position in built and raw bytes. shift_state
	// needs no change, as it belongs to the end of the built part.
	if (s->max_char_bytes > 1)
		std::memmove(s->wide, s->wide + offset, (s->valid_len - offset) * sizeof(wint_t));
	if (s->buffer_owned)
		std::memmove(s->buffer, s->buffer + offset, s->valid_len - offset);
	s->valid_len -= offset;
	s->valid_raw_len -= offset;
}

/* The trailing bytes of a character begun before the new start: no match starts there. */
static void mark_character_tail(InputString *s, int32_t count)
{
	s->valid_len = count;
	for (int32_t i = 0; i < count; i++)
		s->wide[i] = WIDE_CONTINUATION;
	if (s->buffer_owned && count > 0)
		std::memset(s->buffer, 0xff, count);
	s->valid_raw_len = count;
}

static void move_within_offsets(InputString *s, int32_t idx, int32_t offset, int flags)
{
	int32_t low = 0, high = s->valid_len, mid = 0;
	while (low < high) {
		mid = low + (high - low) / 2;
		if (s->offsets[mid] > offset)
			high = mid;
		else if (s->offsets[mid] < offset)
			low = mid + 1;
		else
			break;
	}
	// No entry equals offset when it falls on a raw byte that a shortened character lost; low is
	// then the first built byte beyond it.
	if (low >= high)
		mid = low;
	s->tip_context = re_string_context_at(s, mid - 1, flags);
	// When built and raw positions agree here, the built part is shifted and its offsets rebased;
	// otherwise it is dropped and converted again from the new start.
	if (mid == offset) {
		shift_built_part(s, offset);
		for (int32_t i = 0; i < s->valid_len; i++)
			s->offsets[i] = s->offsets[i + offset] - offset;
		return;
	}
	// re_string_reconstruct subtracts offset afterwards, leaving raw_len - idx. With raw_len 10,
	// raw_index 2 and idx 5, offset is 3: len becomes 8 here and 5 in the end.
	s->len = s->raw_len - idx + offset;
	s->stop = s->raw_stop - idx + offset;
	s->offsets_needed = 0;
	while (mid > 0 && s->offsets[mid - 1] == offset)
		mid--;
	while (mid < s->valid_len && s->wide[mid] == WIDE_CONTINUATION)
		mid++;
	// Take a two-byte character folded to three, offsets 0, 1, 1, 2 and offset 1: the search hits
	// index 2, the loops go back to 1 and on to 3, and the tail is 2 - 1 = 1 raw byte.
	mark_character_tail(s, mid == s->valid_len ? 0 : s->offsets[mid] - offset);
}

/* Converts from the end of the built part up to the raw offset; the raw position reached. */
static int32_t re_string_skip_chars(InputString *s, int32_t raw_offset, wint_t *last,
				    bool *invalid)
{
	unsigned char bytes[MB_LEN_MAX];
	// shift_state fits exactly this position, so raw_index and valid_raw_len must still be those
	// from before the move. The last character may straddle raw_offset, and the result then lies
	// beyond it.
	int32_t pos = s->raw_index + s->valid_raw_len;
	wint_t wide = WEOF;
	while (pos < raw_offset) {
		int32_t remain = s->raw_len - pos;
		mbstate_t previous = s->shift_state;
		const unsigned char *p = s->raw + pos;
		if (s->translate) {
			p = translated_bytes(s, pos - s->raw_index, remain, bytes);
			if (remain > s->max_char_bytes)
				remain = s->max_char_bytes;
		}
		wchar_t converted;
		size_t length = mbrtowc(&converted, reinterpret_cast<const char *>(p), remain, &s->shift_state);
		if (length == size_t(-1) || length == size_t(-2) || length == 0) {
			wide = (length == 0 || remain == 0) ? 0 : p[0];
			*invalid = length != 0;
			length = 1;
			s->shift_state = previous;
		} else {
			wide = wint_t(converted);
			*invalid = false;
		}
		pos += int32_t(length);
	}
	*last = wide;
	return pos;
}

/* UTF-8: the character holding or ending just before raw offset idx, found by looking back. */
static wint_t utf8_char_before(InputString *s, int32_t idx, int32_t *tail)
{
	int32_t low = idx - s->max_char_bytes > 0 ? idx - s->max_char_bytes : 0;
	for (int32_t p = idx - 1; p >= low; p--) {
		if ((s->raw[p] & 0xc0) == 0x80)
			continue;
		unsigned char bytes[6];
		int32_t remain = s->raw_len - p;
		const unsigned char *from = s->raw + p;
		if (s->translate) {
			int32_t n = remain < 6 ? remain : 6;
			for (int32_t i = 0; i < n; i++)
				bytes[i] = s->translate[s->raw[p + i]];
			from = bytes;
			remain = n;
		}
		mbstate_t state;
		std::memset(&state, 0, sizeof state);
		wchar_t wide;
		size_t length = mbrtowc(&wide, reinterpret_cast<const char *>(from), remain, &state);
		// The character must reach idx; if it ends earlier, WEOF sends the caller to the forward
		// scan. A three-byte character at 4 with idx 6 is accepted and leaves a tail of 3 - 2 = 1.
		if (length < size_t(-2) && length > 0 && size_t(idx - p) <= length) {
			std::memset(&s->shift_state, 0, sizeof s->shift_state);
			*tail = int32_t(length) - (idx - p);
			return wint_t(wide);
		}
		return WEOF;
	}
	return WEOF;
}

static void move_past_built_part(InputString *s, int32_t idx, int32_t offset, int flags)
{
	if (s->offsets_needed) {
		s->len = s->raw_len - idx + offset;
		s->stop = s->raw_stop - idx + offset;
		s->offsets_needed = 0;
	}
	// On the multibyte path valid_raw_len is left alone until mark_character_tail, because
	// re_string_skip_chars starts from it.
	int32_t previous_valid = s->valid_len;
	s->valid_len = 0;
	if (s->max_char_bytes == 1) {
		unsigned char byte = s->raw[idx - 1];
		if (s->translate)
			byte = s->translate[byte];
		s->tip_context = byte_context(s, byte);
		s->valid_raw_len = 0;
		return;
	}
	int32_t tail = 0;
	bool invalid = false;
	wint_t wide = s->is_utf8 ? utf8_char_before(s, idx, &tail) : WEOF;
	if (wide == WEOF) {
		int32_t reached = re_string_skip_chars(s, idx, &wide, &invalid);
		tail = reached - idx;
	}
	// WEOF after the scan means that idx is exactly the end of the built part, so the last built
	// character supplies the context.
	if (wide == WEOF)
		s->tip_context = re_string_context_at(s, previous_valid - 1, flags);
	else
		s->tip_context = wide_context(s, wide, invalid);
	mark_character_tail(s, tail);
}

// idx is an absolute raw position. A forward move keeps what is built beyond it where positions
// allow; a backward one starts over from raw position 0.
int re_string_reconstruct(InputString *s, int32_t idx, int flags)
{
	int32_t offset = idx - s->raw_index;
	if (offset < 0) {
		reset_to_text_start(s, flags);
		offset = idx;
	}
	if (offset != 0) {
		if (offset < s->valid_raw_len) {
			if (s->offsets_needed)
				move_within_offsets(s, idx, offset, flags);
			else {
				s->tip_context = re_string_context_at(s, offset - 1, flags);
				shift_built_part(s, offset);
			}
		} else
			move_past_built_part(s, idx, offset, flags);
		// These updates follow the helpers, which still work with the old raw_index.
		s->raw_index = idx;
		s->len -= offset;
		s->stop -= offset;
		if (!s->buffer_owned)
			s->buffer += offset;
	}
	int error = re_string_build(s);
	s->cursor = 0;
	return error;
}
