/*
 * regex_compile.cpp: the public entry points of the automaton engine:
 * the syntax word, the compile driver, the fastmap of bytes that can
 * begin a match, the search and match calls with their register copying,
 * the POSIX-style calls and the table of error texts. Parsing, analysis
 * and matching are in the other regex_*.cpp files.
 */
#include "regex/regex_internal.h"

#include <cctype>
#include <initializer_list>
#include <climits>
#include <libintl.h>

// Process-wide state shared by every pattern: re_set_syntax writes its syntax word and
// re_compile_pattern reads it, while regcomp derives its own syntax from its flags and ignores
// this one.
RegexEngineState regex_engine;

/* The error texts, one block of NUL-terminated strings indexed by code. */
static const char __re_error_msgid[] =
	"Success\0"
	"No match\0"
	"Invalid regular expression\0"
	"Invalid collation character\0"
	"Invalid character class name\0"
	"Trailing backslash\0"
	"Invalid back reference\0"
	"Unmatched [ or [^\0"
	"Unmatched ( or \\(\0"
	"Unmatched \\{\0"
	"Invalid content of \\{\\}\0"
	"Invalid range end\0"
	"Memory exhausted\0"
	"Invalid preceding regular expression\0"
	"Premature end of regular expression\0"
	"Regular expression too big\0"
	"Unmatched ) or \\)";

// Byte offset of each text in __re_error_msgid, in the same order. Code 2 starts at 17, after the
// 8 bytes of "Success" and the 9 of "No match", NULs counted. Changing a text shifts every later
// offset.
static const size_t __re_error_msgid_idx[] = {0,   8,   17,  44,  72,  101, 120, 143, 161,
					      179, 192, 216, 234, 251, 288, 324, 351};

// The result goes through gettext, so it may be a translation and must not be modified or freed.
static const char *error_text(int code)
{
	// Keeps the index inside the offset table; a code out of range gets the text of REG_BADPAT.
	if (code < REG_SUCCESS || code > REG_UNMATCHED_RPAREN)
		code = REG_BADPAT;
	return gettext(__re_error_msgid + __re_error_msgid_idx[code]);
}

// Returns the old word so that a caller can put it back after compiling with another syntax.
RegexSyntax re_set_syntax(RegexSyntax bits)
{
	RegexSyntax previous = regex_engine.re_syntax_options;
	regex_engine.re_syntax_options = bits;
	return previous;
}

/* -------------------------------------------------------------- compiling */

static void reset_pattern_record(PatternBuffer *buffer, RegexSyntax syntax)
{
	// Clearing this makes the next forward search through re_search_stub rebuild the fastmap for
	// the new pattern.
	buffer->fastmap_valid = 0;
	buffer->not_at_line_start = 0;
	buffer->not_at_line_end = 0;
	buffer->can_match_empty = 0;
	buffer->syntax = syntax;
	// Once this is 0, a compile that fails early cannot lead the next one to free the same
	// automaton parts again.
	buffer->engine_used = 0;
	buffer->group_count = 0;
	// The next register copy will ignore the arrays a caller's registers point to and allocate new
	// ones.
	buffer->register_mode = REGISTERS_NONE;
}

// Zeroing engine_allocated along with the pointer makes the next compile allocate a new record
// instead of writing through a null one.
static void drop_automaton(PatternBuffer *buffer)
{
	free_dfa_content(buffer->engine);
	buffer->engine = nullptr;
	buffer->engine_allocated = 0;
	buffer->engine_used = 0;
}

/* Parse, analysis and initial states; the tree and pattern buffer are released by the caller. */
static int build_automaton(PatternBuffer *buffer, InputString *pattern, RegexSyntax syntax)
{
	Automaton *automaton = buffer->engine;
	int error;
	automaton->tree = parse(pattern, buffer, syntax, &error);
	if (automaton->tree == nullptr)
		return error;
	error = analyze(buffer);
	if (error != REG_SUCCESS)
		return error;
	// The UTF-8 shortcut is tried only when neither case folding nor a translation table alters
	// the characters to compare.
	if (automaton->is_utf8 && !(syntax & RE_ICASE) && buffer->translate == nullptr)
		optimize_utf8(automaton);
	return create_initial_state(automaton);
}

// Reuses the caller's record where it can, then runs setup, input construction and build_automaton
// in turn. The work area and input are released whether or not the build succeeded; the automaton
// survives only on success.
static int re_compile_internal(PatternBuffer *buffer, const char *pattern, int32_t length,
			       RegexSyntax syntax)
{
	/* A record compiled before is emptied, not leaked, when compiled again in place. */
	if (buffer->engine != nullptr && buffer->engine_used != 0)
		free_dfa_parts(buffer->engine);
	reset_pattern_record(buffer, syntax);
	// A record already large enough is reused as it stands; init_dfa then sets it up for the new
	// pattern.
	if (buffer->engine_allocated < sizeof(Automaton)) {
		Automaton *grown = static_cast<Automaton *>(std::realloc(buffer->engine, sizeof(Automaton)));
		if (grown == nullptr)
			return REG_ESPACE;
		buffer->engine = grown;
		buffer->engine_allocated = sizeof(Automaton);
	}
	buffer->engine_used = sizeof(Automaton);
	Automaton *automaton = buffer->engine;
	// A negative length counts as 0 here, since converting it to size_t would give a huge size.
	int error = init_dfa(automaton, size_t(length < 0 ? 0 : length));
	if (error != REG_SUCCESS) {
		drop_automaton(buffer);
		return error;
	}
	InputString input;
	error = re_string_construct(&input, pattern, length, buffer->translate, (syntax & RE_ICASE) != 0,
				    automaton);
	if (error == REG_SUCCESS)
		error = build_automaton(buffer, &input, syntax);
	// Passing a size limit also surfaces as REG_ESPACE, and the flag tells it from a real lack of
	// memory. It has to be read before drop_automaton releases the automaton.
	if (error == REG_ESPACE && automaton->size_exceeded)
		error = REG_TOO_BIG;
	free_workarea_compile(buffer);
	re_string_destruct(&input);
	if (error != REG_SUCCESS)
		drop_automaton(buffer);
	return error;
}

// Returns null on success, else the error text. The engine fields, fastmap and translate must be
// set up before the call, since they are used or kept as found. The fastmap is not filled here but
// by the first search that scans forward.
const char *re_compile_pattern(const char *pattern, int32_t length, PatternBuffer *buffer)
{
	buffer->no_registers = (regex_engine.re_syntax_options & RE_NO_SUB) != 0;
	buffer->anchors_at_newline = 1;
	int error = re_compile_internal(buffer, pattern, length, regex_engine.re_syntax_options);
	return error == REG_SUCCESS ? nullptr : error_text(error);
}

/* ---------------------------------------------------------------- fastmap */

static void re_set_fastmap(unsigned char *fastmap, bool fold, int byte)
{
	fastmap[byte] = 1;
	// tolower is meaningful for one-byte characters only, so callers pass fold only when
	// max_char_bytes is 1.
	if (fold)
		fastmap[std::tolower(byte)] = 1;
}

/* With RE_ICASE in a multibyte locale: the lower-case form of a pattern character. */
static void mark_lower_of_char(const Automaton *automaton, unsigned char *fastmap, uint32_t node)
{
	char bytes[MB_LEN_MAX];
	size_t count = 0;
	bytes[count++] = char(automaton->node_array[node].operand.byte);
	// A multibyte character is stored as one RX_CHAR node per byte, so the following partial_char
	// nodes are gathered to get it whole.
	while (++node < automaton->node_count && count < MB_LEN_MAX &&
	       automaton->node_array[node].type == RX_CHAR && automaton->node_array[node].partial_char)
		bytes[count++] = char(automaton->node_array[node].operand.byte);
	mbstate_t state;
	std::memset(&state, 0, sizeof state);
	wchar_t wide;
	// Anything but one character using all the gathered bytes is given up, leaving only the mark
	// the caller already made.
	if (mbrtowc(&wide, bytes, count, &state) != count)
		return;
	char lower[MB_LEN_MAX];
	// The lower-case form may begin with another byte: in UTF-8, U+0178 is C5 B8 but its lower
	// case U+00FF is C3 BF, so C3 must be marked too.
	if (wcrtomb(lower, wchar_t(towlower(wint_t(wide))), &state) != size_t(-1))
		fastmap[static_cast<unsigned char>(lower[0])] = 1;
}

/*
 * Every byte that is no complete character by itself: the lead bytes of
 * multibyte characters and the invalid bytes, which a class, a range or
 * a non-matching list may match as a character of their own.
 */
static void mark_non_character_bytes(unsigned char *fastmap)
{
	for (int byte = 0; byte < 256; byte++) {
		mbstate_t state;
		// Each byte is tried from a fresh state, or an incomplete lead byte would affect how the
		// next one is read.
		std::memset(&state, 0, sizeof state);
		char c = char(byte);
		size_t length = mbrtowc(nullptr, &c, 1, &state);
		// In UTF-8, 0x41 gives 1 and stays unmarked, 0xC3 gives -2 as an incomplete character and
		// 0x80 gives -1 as invalid, so both of those are marked.
		if (length == size_t(-1) || length == size_t(-2))
			fastmap[byte] = 1;
	}
}

static void mark_charset(const Automaton *automaton, const PatternBuffer *buffer,
			 unsigned char *fastmap, const BracketCharset *set, bool fold)
{
	// Classes, ranges and negated lists do not spell out their members, so all possible lead bytes
	// are marked rather than risk skipping a match.
	if (automaton->max_char_bytes > 1 && (set->class_count || set->non_matching || set->range_count)) {
		mark_non_character_bytes(fastmap);
		return;
	}
	// In a single-byte locale fold already covers the lower-case form.
	bool icase = (buffer->syntax & RE_ICASE) && automaton->max_char_bytes > 1;
	for (int32_t i = 0; i < set->wide_char_count; i++) {
		char bytes[MB_LEN_MAX];
		mbstate_t state;
		std::memset(&state, 0, sizeof state);
		if (wcrtomb(bytes, set->wide_chars[i], &state) != size_t(-1))
			re_set_fastmap(fastmap, fold, static_cast<unsigned char>(bytes[0]));
		if (icase && wcrtomb(bytes, wchar_t(towlower(wint_t(set->wide_chars[i]))), &state) != size_t(-1))
			fastmap[static_cast<unsigned char>(bytes[0])] = 1;
	}
}

/* Marks the bytes that can begin a match from one initial state; true when all are marked. */
static bool re_compile_fastmap_iter(PatternBuffer *buffer, const AutomatonState *state,
				    unsigned char *fastmap)
{
	const Automaton *automaton = buffer->engine;
	// Bytewise folding would be wrong for parts of a multibyte character; those locales go through
	// mark_lower_of_char instead.
	bool fold = automaton->max_char_bytes == 1 && (buffer->syntax & RE_ICASE);
	for (int32_t i = 0; i < state->members.size; i++) {
		uint32_t node = uint32_t(state->members.elements[i]);
		const PatternToken &token = automaton->node_array[node];
		switch (token.type) {
		case RX_CHAR:
			re_set_fastmap(fastmap, fold, token.operand.byte);
			if ((buffer->syntax & RE_ICASE) && automaton->max_char_bytes > 1)
				mark_lower_of_char(automaton, fastmap, node);
			break;
		case RX_BYTE_SET:
			for (int byte = 0; byte < 256; byte++)
				if (bitset_contain(token.operand.bytes, byte))
					re_set_fastmap(fastmap, fold, byte);
			break;
		case RX_CHAR_SET:
			mark_charset(automaton, buffer, fastmap, token.operand.charset, fold);
			break;
		case RX_ANY:
		case RX_UTF8_ANY:
		case RX_END:
			// Any byte may begin a match here. For RX_END the pattern can match the empty string,
			// so no position may be skipped whatever byte stands there.
			std::memset(fastmap, 1, 256);
			if (token.type == RX_END)
				buffer->can_match_empty = 1;
			return true;
		default:
			break;
		}
	}
	return false;
}

/* The byte when the fastmap holds exactly one, which the search then finds with memchr. */
static int32_t only_byte(const unsigned char *fastmap)
{
	// An empty map also yields -1, so -1 means "not exactly one byte" rather than "several".
	int32_t found = -1;
	for (int32_t byte = 0; byte < 256; byte++) {
		if (!fastmap[byte])
			continue;
		if (found >= 0)
			return -1;
		found = byte;
	}
	return found;
}

// Marks the union of the bytes for all four initial states, because the context at the start
// position decides which state a match begins in. Without a fastmap or a compiled automaton it
// does nothing and still returns 0.
int re_compile_fastmap(PatternBuffer *buffer)
{
	Automaton *automaton = buffer->engine;
	unsigned char *fastmap = buffer->fastmap;
	if (fastmap == nullptr || automaton == nullptr || buffer->engine_used == 0)
		return 0;
	std::memset(fastmap, 0, 256);
	const AutomatonState *plain = automaton->initial_state;
	re_compile_fastmap_iter(buffer, plain, fastmap);
	for (const AutomatonState *state : {automaton->initial_state_word, automaton->initial_state_newline,
					    automaton->initial_state_begbuf})
		if (state != plain)
			re_compile_fastmap_iter(buffer, state, fastmap);
	automaton->fastmap_only_byte = only_byte(fastmap);
	buffer->fastmap_valid = 1;
	return 0;
}

/* ---------------------------------------------------------------- searching */

static int re_copy_regs(MatchRegisters *registers, const RegisterPair *pairs, uint32_t n, int mode)
{
	// One pair more than the groups need: with two groups n is 3, four entries are ensured, and
	// entry 3 is set to -1 below.
	uint32_t needed = n + 1;
	if (mode == REGISTERS_NONE || registers->count < needed) {
		// In this mode the pointers may hold anything, so they are nulled before realloc sees
		// them.
		if (mode == REGISTERS_NONE) {
			registers->start = registers->end = nullptr;
			registers->count = 0;
		}
		int32_t *start = registers->start, *end = registers->end;
		bool grown = re_resize(start, needed);
		// Stored back at once, since realloc may have moved the block; the failure path below then
		// frees valid pointers even if only the first array grew.
		registers->start = start;
		grown = grown && re_resize(end, needed);
		registers->end = end;
		if (!grown) {
			std::free(registers->start);
			std::free(registers->end);
			registers->start = registers->end = nullptr;
			registers->count = 0;
			return REGISTERS_NONE;
		}
		registers->count = needed;
	}
	uint32_t i = 0;
	for (; i < n; i++) {
		registers->start[i] = pairs[i].start;
		registers->end[i] = pairs[i].end;
	}
	// Clears the spare entry and any left from a pattern with more groups, so no stale offsets
	// remain.
	for (; i < registers->count; i++)
		registers->start[i] = registers->end[i] = -1;
	return REGISTERS_GROWN;
}

/* Pairs for the common small cases stay on the stack. */
inline constexpr size_t LOCAL_PAIRS = 16;

/* groups: the registers get every group's pair, else pair 0 alone and -1 for the others. */
static int32_t re_search_stub(PatternBuffer *buffer, const char *subject, int32_t length,
			      int32_t start, int32_t range, int32_t stop, MatchRegisters *registers,
			      bool want_length, bool groups = true)
{
	if (start < 0 || start > length)
		return -1;
	// Computed in 64 bits because start plus range can overflow. With length 10 and start 4, a
	// range of 20 becomes 6 and one of -9 becomes -4.
	int64_t last = int64_t(start) + range;
	if (last > length)
		range = length - start;
	else if (last < 0)
		range = -start;
	// A range of 0 tries one position and a negative one walks backwards, so neither triggers
	// building the map.
	if (range > 0 && buffer->fastmap && !buffer->fastmap_valid)
		re_compile_fastmap(buffer);
	if (buffer->no_registers)
		registers = nullptr;
	// Pair 0 is needed even without registers, as the return value is computed from it.
	size_t count = registers ? size_t(buffer->group_count) + 1 : 1;
	size_t n = groups ? count : 1;
	RegisterPair local[LOCAL_PAIRS];
	// The heap is used from 16 groups on, when count reaches 17.
	RegisterPair *pairs = count <= LOCAL_PAIRS ? local : re_malloc<RegisterPair>(count);
	if (pairs == nullptr)
		return -2;
	int flags = (buffer->not_at_line_start ? EXEC_NOT_BOL : 0) |
		    (buffer->not_at_line_end ? EXEC_NOT_EOL : 0);
	int error = re_search_internal(buffer, subject, length, start, range, stop, n, pairs, flags);
	int32_t result = 0;
	// Every error code from the search is reported as -1, like a plain mismatch; -2 is kept for
	// allocations that fail in this function.
	if (error != REG_SUCCESS)
		result = -1;
	else if (registers) {
		for (size_t i = n; i < count; i++)
			pairs[i].start = pairs[i].end = -1;
		buffer->register_mode = re_copy_regs(registers, pairs, uint32_t(count), buffer->register_mode);
		if (buffer->register_mode == REGISTERS_NONE)
			result = -2;
	}
	// A match call returns the length: starting at 3 and ending at 7 gives 4. A search returns the
	// start offset.
	if (result == 0)
		result = want_length ? pairs[0].end - start : pairs[0].start;
	if (pairs != local)
		std::free(pairs);
	return result;
}

int32_t re_search(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
		  int32_t range, MatchRegisters *registers)
{
	return re_search_stub(buffer, subject, length, start, range, length, registers, false);
}

int32_t re_search_whole(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
			int32_t range, MatchRegisters *registers)
{
	return re_search_stub(buffer, subject, length, start, range, length, registers, false, false);
}

// Fills the registers for a match whose bounds the caller already knows, without searching. Groups
// other than 0 get -1, and the result is 0, or -2 when memory runs out.
int re_set_whole_match(PatternBuffer *buffer, MatchRegisters *registers, int32_t start, int32_t end)
{
	size_t count = size_t(buffer->group_count) + 1;
	RegisterPair local[LOCAL_PAIRS];
	RegisterPair *pairs = count <= LOCAL_PAIRS ? local : re_malloc<RegisterPair>(count);
	if (pairs == nullptr)
		return -2;
	pairs[0] = {start, end};
	for (size_t i = 1; i < count; i++)
		pairs[i].start = pairs[i].end = -1;
	buffer->register_mode = re_copy_regs(registers, pairs, uint32_t(count), buffer->register_mode);
	if (pairs != local)
		std::free(pairs);
	return buffer->register_mode == REGISTERS_NONE ? -2 : 0;
}

// A range of 0 ties the match to start; the result is its length, which may be 0.
int32_t re_match(PatternBuffer *buffer, const char *subject, int32_t length, int32_t start,
		 MatchRegisters *registers)
{
	return re_search_stub(buffer, subject, length, start, 0, length, registers, true);
}

static int32_t re_search_2_stub(PatternBuffer *buffer, const char *text1, int32_t length1,
				const char *text2, int32_t length2, int32_t start, int32_t range,
				MatchRegisters *registers, int32_t stop, bool want_length)
{
	// The sum is checked in 64 bits, as the joined length must fit an int32_t.
	if (length1 < 0 || length2 < 0 || stop < 0 || int64_t(length1) + length2 > INT32_MAX)
		return -2;
	int32_t length = length1 + length2;
	char *joined = nullptr;
	// When one part is empty the other is searched in place, and only two non-empty parts are
	// copied together. Offsets count from the beginning of the combined text either way.
	const char *subject = length2 > 0 ? text2 : text1;
	if (length1 > 0 && length2 > 0) {
		joined = re_malloc<char>(size_t(length));
		if (joined == nullptr)
			return -2;
		std::memcpy(joined, text1, size_t(length1));
		std::memcpy(joined + length1, text2, size_t(length2));
		subject = joined;
	}
	int32_t result = re_search_stub(buffer, subject, length, start, range, stop, registers, want_length);
	std::free(joined);
	return result;
}

int32_t re_search_2(PatternBuffer *buffer, const char *text1, int32_t length1, const char *text2,
		    int32_t length2, int32_t start, int32_t range, MatchRegisters *registers,
		    int32_t stop)
{
	return re_search_2_stub(buffer, text1, length1, text2, length2, start, range, registers, stop,
				false);
}

int32_t re_match_2(PatternBuffer *buffer, const char *text1, int32_t length1, const char *text2,
		   int32_t length2, int32_t start, MatchRegisters *registers, int32_t stop)
{
	return re_search_2_stub(buffer, text1, length1, text2, length2, start, 0, registers, stop, true);
}

// Hands caller-owned arrays of count entries to later searches. They must come from malloc,
// because re_copy_regs passes them to realloc when they are too small. A count of 0 asks for new
// arrays instead.
void re_set_registers(PatternBuffer *buffer, MatchRegisters *registers, uint32_t count,
		      int32_t *starts, int32_t *ends)
{
	if (count) {
		buffer->register_mode = REGISTERS_GROWN;
		registers->count = count;
		registers->start = starts;
		registers->end = ends;
	} else {
		buffer->register_mode = REGISTERS_NONE;
		registers->count = 0;
		registers->start = registers->end = nullptr;
	}
}

/* ------------------------------------------------------------ POSIX calls */

int regcomp(PatternBuffer *buffer, const char *pattern, int flags)
{
	RegexSyntax syntax = (flags & COMPILE_EXTENDED) ? RE_SYNTAX_POSIX_EXTENDED : RE_SYNTAX_POSIX_BASIC;
	// Whatever the record held is ignored, so it may be uninitialized; a pattern compiled earlier
	// must go through regfree first.
	buffer->engine = nullptr;
	buffer->engine_allocated = 0;
	buffer->engine_used = 0;
	buffer->fastmap = re_malloc<unsigned char>(256);
	if (buffer->fastmap == nullptr)
		return REG_ESPACE;
	if (flags & COMPILE_ICASE)
		syntax |= RE_ICASE;
	if (flags & COMPILE_NEWLINE) {
		// In newline mode neither a dot nor a negated list may match a newline, and
		// anchors_at_newline below is set to go with it.
		syntax &= ~RE_DOT_NEWLINE;
		syntax |= RE_HAT_LISTS_NOT_NEWLINE;
	}
	buffer->anchors_at_newline = (flags & COMPILE_NEWLINE) != 0;
	buffer->no_registers = (flags & COMPILE_NO_SUB) != 0;
	buffer->translate = nullptr;
	size_t length = std::strlen(pattern);
	// The engine counts in int32_t, so a longer pattern is refused before the conversion could
	// truncate it.
	int error = length > size_t(INT32_MAX) ? REG_ESPACE
					       : re_compile_internal(buffer, pattern, int32_t(length), syntax);
	// Callers of regcomp see one code for both kinds of unbalanced parenthesis.
	if (error == REG_UNMATCHED_RPAREN)
		error = REG_EPAREN;
	// Built now because regexec takes the record as const and does not pass through
	// re_search_stub, which would build it on demand.
	if (error == REG_SUCCESS)
		re_compile_fastmap(buffer);
	else {
		std::free(buffer->fastmap);
		buffer->fastmap = nullptr;
	}
	return error;
}

int regexec(const PatternBuffer *buffer, const char *subject, size_t count, RegisterPair *pairs,
	    int flags)
{
	if (flags & ~(EXEC_NOT_BOL | EXEC_NOT_EOL | EXEC_START_END))
		return REG_BADPAT;
	int32_t start = 0, length;
	// Here pairs[0] is input, so it must be set even if the pattern reports no registers. Its end
	// is an offset from subject, not a count from start, and no terminating NUL is needed to find
	// the length.
	if (flags & EXEC_START_END) {
		start = pairs[0].start;
		length = pairs[0].end;
	} else {
		size_t size = std::strlen(subject);
		if (size > size_t(INT32_MAX))
			return REG_NOMATCH;
		length = int32_t(size);
	}
	if (buffer->no_registers)
		count = 0;
	int error = re_search_internal(buffer, subject, length, start, length - start, length, count,
				       count ? pairs : nullptr, flags & (EXEC_NOT_BOL | EXEC_NOT_EOL));
	// Any error becomes 1, so a caller cannot tell a failed search from a mismatch.
	return error != REG_SUCCESS;
}

// Asks for no pairs, so only whether a match exists is reported. end serves as both the subject's
// length and the stop position.
bool re_search_exists(const PatternBuffer *buffer, const char *subject, int32_t start, int32_t end,
		      bool not_bol)
{
	return re_search_internal(buffer, subject, end, start, end - start, end, 0, nullptr,
				  not_bol ? EXEC_NOT_BOL : 0) == REG_SUCCESS;
}

// Returns the size the whole message needs, NUL included, so a call with size 0 can measure first.
// With size 5, "No match" is stored as "No m" plus a NUL and 9 is returned.
size_t regerror(int code, const PatternBuffer *, char *text, size_t size)
{
	const char *message = error_text(code);
	size_t message_size = std::strlen(message) + 1;
	if (size != 0) {
		size_t copied = message_size;
		if (message_size > size) {
			copied = size - 1;
			text[copied] = '\0';
		}
		std::memcpy(text, message, copied);
	}
	return message_size;
}

// Releases what the record owns but not the record itself or any register arrays. The translate
// table is freed too, so it must be null or come from malloc.
void regfree(PatternBuffer *buffer)
{
	free_dfa_content(buffer->engine);
	buffer->engine = nullptr;
	buffer->engine_allocated = 0;
	buffer->engine_used = 0;
	std::free(buffer->fastmap);
	buffer->fastmap = nullptr;
	std::free(const_cast<unsigned char *>(buffer->translate));
	buffer->translate = nullptr;
}
