/*
 * regex_bracket.cpp: bracket expressions and the class escapes \w \W \s
 * \S: the lexer inside brackets, the twelve class names, ranges,
 * equivalence classes and collating symbols, turned into a byte-set leaf
 * and, for whole multibyte characters, a character-set leaf.
 */
#include "regex/byte_class.h"
#include "regex/regex_internal.h"

#include <cctype>
#include <initializer_list>

namespace {

// The kind tells which field of BracketElement holds the value: byte for ELEM_BYTE, wide_char for
// ELEM_WIDE_CHAR, and name for the other three.
enum ElementKind { ELEM_BYTE, ELEM_WIDE_CHAR, ELEM_EQUIV_CLASS, ELEM_COLLATING, ELEM_CHAR_CLASS };

// Includes the terminating zero, so a name can have up to 31 bytes.
inline constexpr int BRACKET_NAME_SIZE = 32;

struct BracketElement {
	ElementKind kind;
	unsigned char byte;
	wchar_t wide_char;
	char name[BRACKET_NAME_SIZE];
};

/* The sets under construction with the room allocated in each charset array. */
struct BracketBuilder {
	// The builder owns both sets until a leaf takes them over; whichever set is still here on
	// failure has to be freed.
	uint32_t *bytes;
	BracketCharset *charset;
	int32_t wide_char_room;
	int32_t range_room;
	int32_t class_room;
};

struct CharClass {
	const char *name;
	int (*test)(int);
};

}

static const CharClass char_classes[] = {
	{"alnum", re_isalnum}, {"cntrl", re_iscntrl}, {"lower", re_islower}, {"space", re_isspace},
	{"alpha", re_isalpha}, {"digit", re_isdigit}, {"print", re_isprint}, {"upper", re_isupper},
	{"blank", re_isblank}, {"graph", re_isgraph}, {"punct", re_ispunct}, {"xdigit", re_isxdigit},
};

/* Makes room for one more entry in a charset array that grows to 2n + 1. */
template <typename T> static bool room_for_one(T *&array, int32_t count, int32_t *room)
{
	// The room goes 0, 1, 3, 7 as entries are added. It is updated after the resize has succeeded,
	// so on failure it still describes the old array.
	if (count < *room)
		return true;
	int32_t grown = 2 * count + 1;
	if (!re_resize(array, size_t(grown)))
		return false;
	*room = grown;
	return true;
}

/* ------------------------------------------------------------------ lexer */

static int32_t peek_token_bracket(PatternToken *token, InputString *input, RegexSyntax syntax)
{
	*token = PatternToken{};
	// Classifies the token at the cursor and returns its length without consuming it, apart from
	// the backslash of an escape. The end of the input gives RX_END with length 0.
	if (re_string_eoi(input)) {
		token->type = RX_END;
		return 0;
	}
	unsigned char byte = re_string_peek_byte(input, 0);
	token->operand.byte = byte;
	token->type = RX_CHAR;
	// A later byte of a multibyte character can have the value of a bracket or backslash, as in
	// Shift_JIS, and must not be taken for one.
	if (input->max_char_bytes > 1 && !re_string_first_byte(input, input->cursor))
		return 1;
	if (byte == '\\' && (syntax & RE_BACKSLASH_ESCAPE_IN_LISTS) && input->cursor + 1 < input->len) {
		/* The escaped byte is the token; the backslash is consumed here already. */
		input->cursor++;
		token->operand.byte = re_string_peek_byte(input, 0);
		return 1;
	}
	if (byte == '[') {
		unsigned char next = input->cursor + 1 < input->len ? re_string_peek_byte(input, 1) : 0;
		if (next == '.')
			token->type = RX_OPEN_COLL;
		else if (next == '=')
			token->type = RX_OPEN_EQUIV;
		else if (next == ':' && (syntax & RE_CHAR_CLASSES))
			token->type = RX_OPEN_CLASS;
		else
			return 1;
		// The delimiter is kept in the token because parse_bracket_symbol looks for the same byte
		// followed by a closing bracket.
		token->operand.byte = next;
		return 2;
	}
	if (byte == '-')
		token->type = RX_RANGE_DASH;
	else if (byte == ']')
		token->type = RX_CLOSE_BRACKET;
	else if (byte == '^')
		token->type = RX_NOT_LIST;
	// RX_NOT_LIST matters just for the first token, which parse_bracket_exp examines; further on,
	// parse_bracket_element takes the caret as an ordinary byte.
	return 1;
}

/* --------------------------------------------------------------- elements */

static int parse_bracket_symbol(BracketElement *element, InputString *input,
				const PatternToken *token)
{
	// Reads a name up to its delimiter and closing bracket, with the cursor already behind the
	// opening pair. A delimiter not followed by a bracket belongs to the name, so [...] inside a
	// list names the single character '.'.
	unsigned char delimiter = token->operand.byte;
	if (re_string_eoi(input))
		return REG_EBRACK;
	int i = 0;
	for (;; i++) {
		if (i >= BRACKET_NAME_SIZE)
			return REG_EBRACK;
		unsigned char byte = token->type == RX_OPEN_CLASS ? re_string_fetch_byte_case(input)
								  : re_string_fetch_byte(input);
		// At least the closing bracket must follow the byte just read, so reaching the end here
		// means that the symbol is not closed.
		if (re_string_eoi(input))
			return REG_EBRACK;
		if (byte == delimiter && re_string_peek_byte(input, 0) == ']')
			break;
		element->name[i] = static_cast<char>(byte);
	}
	// The closing bracket was merely peeked at and still has to be consumed.
	input->cursor++;
	element->name[i] = '\0';
	element->kind = token->type == RX_OPEN_COLL ? ELEM_COLLATING
		      : token->type == RX_OPEN_EQUIV ? ELEM_EQUIV_CLASS : ELEM_CHAR_CLASS;
	return REG_SUCCESS;
}

// Consumes one member. accept_dash is true for the first member and for the end of a range, where
// a dash stands for itself.
static int parse_bracket_element(BracketElement *element, InputString *input,
				 const PatternToken *token, int32_t token_len, RegexSyntax syntax,
				 bool accept_dash)
{
	int32_t size = re_string_char_size_at(input, input->cursor);
	// A multibyte character is taken whole, whatever the token says about its first byte.
	if (size > 1) {
		element->kind = ELEM_WIDE_CHAR;
		element->wide_char = wchar_t(re_string_wchar_at(input, input->cursor));
		input->cursor += size;
		return REG_SUCCESS;
	}
	input->cursor += token_len;
	if (token->type == RX_OPEN_COLL || token->type == RX_OPEN_EQUIV || token->type == RX_OPEN_CLASS)
		return parse_bracket_symbol(element, input, token);
	// In [a-c-e] the second dash follows a complete range and is not last, so it gives REG_ERANGE,
	// while [a-c-] is accepted.
	if (token->type == RX_RANGE_DASH && !accept_dash) {
		/* Elsewhere a dash may only stand just before the closing bracket. */
		PatternToken next;
		peek_token_bracket(&next, input, syntax);
		if (next.type != RX_CLOSE_BRACKET)
			return REG_ERANGE;
	}
	element->kind = ELEM_BYTE;
	element->byte = token->operand.byte;
	return REG_SUCCESS;
}

/* ---------------------------------------------------------------- members */

static int build_charclass(const unsigned char *translate, BracketBuilder *b, const char *name,
			   RegexSyntax syntax)
{
	// When case is ignored, upper and lower must accept letters of either case, so both become
	// alpha.
	if ((syntax & RE_ICASE) && (std::strcmp(name, "upper") == 0 || std::strcmp(name, "lower") == 0))
		name = "alpha";
	const CharClass *found = nullptr;
	for (const CharClass &row : char_classes)
		if (std::strcmp(row.name, name) == 0)
			found = &row;
	if (found == nullptr)
		return REG_ECTYPE;
	BracketCharset *set = b->charset;
	if (!room_for_one(set->char_classes, set->class_count, &b->class_room))
		return REG_ESPACE;
	// The class is recorded twice: here for wide characters, and below as bits for single bytes.
	set->char_classes[set->class_count++] = wctype(name);
	// With a translation table the mapped byte is set, not the one tested: if 'A' maps to 'a', the
	// class upper sets 'a'.
	for (int byte = 0; byte < 256; byte++)
		if (found->test(byte))
			bitset_set(b->bytes, translate ? translate[byte] : byte);
	return REG_SUCCESS;
}

// Equivalence classes and collating symbols are supported for a single byte; an empty or longer
// name gives REG_ECOLLATE.
static int build_single_byte_symbol(BracketBuilder *b, const char *name)
{
	if (std::strlen(name) != 1)
		return REG_ECOLLATE;
	bitset_set(b->bytes, static_cast<unsigned char>(name[0]));
	return REG_SUCCESS;
}

static int32_t element_value(const BracketElement *element)
{
	if (element->kind == ELEM_WIDE_CHAR)
		return int32_t(element->wide_char);
	if (element->kind == ELEM_COLLATING)
		return static_cast<unsigned char>(element->name[0]);
	return element->byte;
}

static int build_range_exp(const Automaton *automaton, RegexSyntax syntax, BracketBuilder *b,
			   const BracketElement *start, const BracketElement *end)
{
	for (const BracketElement *e : {start, end}) {
		if (e->kind == ELEM_EQUIV_CLASS || e->kind == ELEM_CHAR_CLASS)
			return REG_ERANGE;
		if (e->kind == ELEM_COLLATING && std::strlen(e->name) > 1)
			return REG_ECOLLATE;
	}
	int32_t low = element_value(start), high = element_value(end);
	// Without RE_NO_EMPTY_RANGES a reversed range is accepted and sets no bytes, as the loop below
	// ends at once.
	if (low > high && (syntax & RE_NO_EMPTY_RANGES))
		return REG_ERANGE;
	if (automaton->max_char_bytes > 1) {
		BracketCharset *set = b->charset;
		// Both arrays share one room counter. The ends are resized to it each time, so they have
		// as many slots as the starts even right after a growth.
		if (!room_for_one(set->range_starts, set->range_count, &b->range_room) ||
		    !re_resize(set->range_ends, size_t(b->range_room)))
			return REG_ESPACE;
		set->range_starts[set->range_count] = wchar_t(low);
		set->range_ends[set->range_count++] = wchar_t(high);
	}
	// Covers just the part of the range below 256. In a multibyte locale this can set bytes that
	// are no characters by themselves; parse_bracket_exp masks them out later.
	for (int32_t byte = low < 0 ? 0 : low; byte <= high && byte < 256; byte++)
		bitset_set(b->bytes, byte);
	return REG_SUCCESS;
}

static int add_element(const unsigned char *translate, RegexSyntax syntax, BracketBuilder *b,
		       const BracketElement *element)
{
	BracketCharset *set = b->charset;
	switch (element->kind) {
	case ELEM_BYTE:
		bitset_set(b->bytes, element->byte);
		return REG_SUCCESS;
	case ELEM_WIDE_CHAR:
		if (!room_for_one(set->wide_chars, set->wide_char_count, &b->wide_char_room))
			return REG_ESPACE;
		set->wide_chars[set->wide_char_count++] = element->wide_char;
		return REG_SUCCESS;
	case ELEM_EQUIV_CLASS:
	case ELEM_COLLATING:
		return build_single_byte_symbol(b, element->name);
	case ELEM_CHAR_CLASS:
		return build_charclass(translate, b, element->name, syntax);
	}
	return REG_SUCCESS;
}

/* --------------------------------------------------------------- the trees */

static bool start_builder(BracketBuilder *b, bool non_matching)
{
	// On failure one of the two may have been allocated, so the caller has to pass the builder to
	// discard_builder, which copes with either being null.
	b->bytes = re_calloc<uint32_t>(BITSET_WORDS);
	b->charset = re_calloc<BracketCharset>(1);
	b->wide_char_room = b->range_room = b->class_room = 0;
	if (b->bytes == nullptr || b->charset == nullptr)
		return false;
	b->charset->non_matching = non_matching;
	return true;
}

// Returns null so that a caller can report the error and leave in one statement.
static TreeNode *discard_builder(BracketBuilder *b, int *error, int code)
{
	std::free(b->bytes);
	if (b->charset)
		free_charset(b->charset);
	*error = code;
	return nullptr;
}

// If the leaf cannot be created the set still belongs to the caller, who has to free it.
static TreeNode *set_leaf(Automaton *automaton, uint32_t type, void *set)
{
	PatternToken token{};
	token.type = type;
	if (type == RX_BYTE_SET)
		token.operand.bytes = static_cast<uint32_t *>(set);
	else
		token.operand.charset = static_cast<BracketCharset *>(set);
	return create_token_tree(automaton, nullptr, nullptr, &token);
}

/* The byte-set leaf, alone or joined with the character-set leaf. */
static TreeNode *finish_bracket(Automaton *automaton, BracketBuilder *b, bool with_charset,
				int *error)
{
	if (!with_charset) {
		free_charset(b->charset);
		// Cleared so that discard_builder does not free the set a second time if the leaf fails.
		b->charset = nullptr;
		TreeNode *tree = set_leaf(automaton, RX_BYTE_SET, b->bytes);
		return tree ? tree : discard_builder(b, error, REG_ESPACE);
	}
	automaton->has_multibyte_node = 1;
	TreeNode *chars = set_leaf(automaton, RX_CHAR_SET, b->charset);
	if (chars == nullptr)
		return discard_builder(b, error, REG_ESPACE);
	// The leaf owns the character set from here on.
	b->charset = nullptr;
	// An empty byte set would add an alternative that matches nothing, so the character-set leaf
	// stands alone.
	if (bitset_is_empty(b->bytes)) {
		std::free(b->bytes);
		return chars;
	}
	TreeNode *bytes = set_leaf(automaton, RX_BYTE_SET, b->bytes);
	TreeNode *tree = bytes ? create_tree(automaton, bytes, chars, RX_ALT) : nullptr;
	if (bytes == nullptr)
		std::free(b->bytes);
	if (tree == nullptr) {
		*error = REG_ESPACE;
		free_subtree(chars);
	}
	return tree;
}

/*
 * In UTF-8 every character below 0x80 is one byte, so a matching set whose
 * wide characters and ranges all stay below 0x80 accepts no longer
 * character: its byte set says everything, and the pattern can still be
 * searched byte by byte.
 */
static bool charset_is_ascii_only(const Automaton *automaton, const BracketCharset *set)
{
	// A negated set or a class can accept characters from 0x80 up, so neither can be reduced to
	// bytes.
	if (!automaton->is_utf8 || set->non_matching || set->class_count)
		return false;
	for (int32_t i = 0; i < set->wide_char_count; i++)
		if (set->wide_chars[i] >= 0x80)
			return false;
	// Checking the end is enough, because a range that starts above its end is empty. For [a-z]
	// the end is 0x7a, so the byte set suffices.
	for (int32_t i = 0; i < set->range_count; i++)
		if (set->range_ends[i] >= 0x80)
			return false;
	return true;
}

static bool charset_needs_leaf(const Automaton *automaton, const BracketCharset *set)
{
	if (charset_is_ascii_only(automaton, set))
		return false;
	if (set->wide_char_count || set->range_count || set->collating_count || set->equivalence_count)
		return true;
	// With one-byte characters, classes and negation are fully expressed in the byte set.
	return automaton->max_char_bytes > 1 && (set->class_count || set->non_matching);
}

/* Reads the members up to the closing bracket into the builder. */
static int parse_bracket_members(InputString *input, Automaton *automaton, PatternToken *token,
				 int32_t token_len, RegexSyntax syntax, BracketBuilder *b,
				 const unsigned char *translate)
{
	// On entry to each round the token has been peeked at but not consumed, and token_len is its
	// length. A round reads one member, then looks at the next token to see whether a range
	// follows.
	bool first = true;
	for (;;) {
		BracketElement start{}, end{};
		int error = parse_bracket_element(&start, input, token, token_len, syntax, first);
		if (error != REG_SUCCESS)
			return error;
		first = false;
		token_len = peek_token_bracket(token, input, syntax);
		bool range = false;
		PatternToken end_token;
		int32_t end_len = 0;
		// A character class or equivalence class cannot start a range. A dash after it is left for
		// the next round, so [[:alpha:]-z] fails there with REG_ERANGE.
		if (start.kind != ELEM_CHAR_CLASS && start.kind != ELEM_EQUIV_CLASS) {
			if (token->type == RX_END)
				return REG_EBRACK;
			if (token->type == RX_RANGE_DASH) {
				input->cursor += token_len;
				end_len = peek_token_bracket(&end_token, input, syntax);
				if (end_token.type == RX_END)
					return REG_EBRACK;
				if (end_token.type == RX_CLOSE_BRACKET) {
					/* A dash before the closing bracket is a member. */
					input->cursor -= token_len;
					// The cursor is back on the dash, and as an RX_CHAR the next round adds it
					// like any other byte. In [a-] the members are therefore 'a' and '-'.
					token->type = RX_CHAR;
				} else
					range = true;
			}
		}
		if (range) {
			// The end may itself be a dash: [+--] is the range from '+' to '-'.
			error = parse_bracket_element(&end, input, &end_token, end_len, syntax, true);
			if (error != REG_SUCCESS)
				return error;
			token_len = peek_token_bracket(token, input, syntax);
			error = build_range_exp(automaton, syntax, b, &start, &end);
		} else
			error = add_element(translate, syntax, b, &start);
		if (error != REG_SUCCESS)
			return error;
		if (token->type == RX_END)
			return REG_EBRACK;
		if (token->type == RX_CLOSE_BRACKET) {
			input->cursor += token_len;
			return REG_SUCCESS;
		}
	}
}

TreeNode *parse_bracket_exp(InputString *input, Automaton *automaton, PatternToken *token,
			    RegexSyntax syntax, int *error)
{
	BracketBuilder b;
	if (!start_builder(&b, false))
		return discard_builder(&b, error, REG_ESPACE);
	int32_t token_len = peek_token_bracket(token, input, syntax);
	if (token->type == RX_END)
		return discard_builder(&b, error, REG_BADPAT);
	if (token->type == RX_NOT_LIST) {
		b.charset->non_matching = 1;
		// Put in before the complement is taken, so that the negated set ends up without the
		// newline.
		if (syntax & RE_HAT_LISTS_NOT_NEWLINE)
			bitset_set(b.bytes, '\n');
		input->cursor += token_len;
		token_len = peek_token_bracket(token, input, syntax);
		if (token->type == RX_END)
			return discard_builder(&b, error, REG_BADPAT);
	}
	// A closing bracket in first place, also after the caret, is a member: []a] accepts ']' and
	// 'a'.
	if (token->type == RX_CLOSE_BRACKET)
		token->type = RX_CHAR;
	int code = parse_bracket_members(input, automaton, token, token_len, syntax, &b,
					 input->translate);
	if (code != REG_SUCCESS)
		return discard_builder(&b, error, code);
	// The complement has to wait until all members are in. The mask must follow it, because the
	// complement also sets bytes that are not characters on their own in a multibyte encoding.
	if (b.charset->non_matching)
		bitset_not(b.bytes);
	if (automaton->max_char_bytes > 1)
		bitset_mask(b.bytes, automaton->single_byte_chars);
	return finish_bracket(automaton, &b, charset_needs_leaf(automaton, b.charset), error);
}

// Builds the set for a class escape from a named class plus the extra bytes, without a bracket
// expression to parse. In a multibyte locale the character-set leaf is added unconditionally,
// since a class can accept wide characters.
TreeNode *build_charclass_op(Automaton *automaton, const unsigned char *translate,
			     const char *class_name, const char *extra, bool negate, int *error)
{
	BracketBuilder b;
	if (!start_builder(&b, negate))
		return discard_builder(&b, error, REG_ESPACE);
	// Syntax 0 leaves out the case folding of upper and lower.
	int code = build_charclass(translate, &b, class_name, 0);
	if (code != REG_SUCCESS)
		return discard_builder(&b, error, code);
	for (; *extra; extra++)
		bitset_set(b.bytes, static_cast<unsigned char>(*extra));
	if (negate)
		bitset_not(b.bytes);
	if (automaton->max_char_bytes == 1)
		return finish_bracket(automaton, &b, false, error);
	bitset_mask(b.bytes, automaton->single_byte_chars);
	automaton->has_multibyte_node = 1;
	TreeNode *bytes = set_leaf(automaton, RX_BYTE_SET, b.bytes);
	if (bytes == nullptr)
		return discard_builder(&b, error, REG_ESPACE);
	TreeNode *chars = set_leaf(automaton, RX_CHAR_SET, b.charset);
	TreeNode *tree = chars ? create_tree(automaton, bytes, chars, RX_ALT) : nullptr;
	// No leaf took over the character set, so it is freed here; the byte set goes with its own
	// leaf below.
	if (chars == nullptr)
		free_charset(b.charset);
	if (tree == nullptr) {
		*error = REG_ESPACE;
		free_subtree(bytes);
		if (chars)
			free_subtree(chars);
	}
	return tree;
}
