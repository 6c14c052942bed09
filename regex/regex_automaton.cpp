/*
 * regex_automaton.cpp: the life of the Automaton record behind a compiled
 * pattern: its preparation at the start of each compilation, the table
 * of word characters, and the release of the compilation work area and
 * of the whole record. Node sets and states are in regex_state.cpp.
 */
#include "regex/regex_internal.h"

#include <cctype>
#include <clocale>
#include <langinfo.h>

/* In UTF-8 the one-byte characters are exactly 0 to 127; shared by all patterns. */
static const Bitset utf8_single_byte_chars = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
					      0, 0, 0, 0};

// Accepts UTF-8 and UTF8 with letters of either case. A shorter name fails at its terminating
// zero, so nothing past its end is read.
bool codeset_is_utf8(const char *codeset)
{
	if (codeset == nullptr)
		return false;
	if (std::tolower(static_cast<unsigned char>(codeset[0])) != 'u' ||
	    std::tolower(static_cast<unsigned char>(codeset[1])) != 't' ||
	    std::tolower(static_cast<unsigned char>(codeset[2])) != 'f')
		return false;
	const char *rest = codeset + 3;
	if (*rest == '-')
		rest++;
	return rest[0] == '8' && rest[1] == '\0';
}

static int init_single_byte_chars(Automaton *automaton)
{
	if (automaton->is_utf8) {
		// The shared table stays constant in spite of the cast: it must be neither written nor
		// freed through this pointer.
		automaton->single_byte_chars = const_cast<uint32_t *>(utf8_single_byte_chars);
		return REG_SUCCESS;
	}
	automaton->single_byte_chars = re_calloc<uint32_t>(BITSET_WORDS);
	if (automaton->single_byte_chars == nullptr)
		return REG_ESPACE;
	for (int byte = 0; byte < 256; byte++) {
		wint_t wide = btowc(byte);
		if (wide != WEOF)
			bitset_set(automaton->single_byte_chars, byte);
		// Records that some byte below 128 doesn't map to the wide character of the same value in
		// this locale.
		if (byte < 128 && wide != wint_t(byte))
			automaton->ascii_differs = 1;
	}
	return REG_SUCCESS;
}

// Clears the record first, so that free_dfa_parts finds null pointers for whatever a failed step
// didn't allocate.
int init_dfa(Automaton *automaton, size_t pattern_length)
{
	std::memset(automaton, 0, sizeof *automaton);
	automaton->tree_block_used = TREE_BLOCK_NODES;
	if (pattern_length >= size_t(INT32_MAX) - 1)
		return REG_ESPACE;
	automaton->node_capacity = uint32_t(pattern_length) + 1;
	automaton->node_array = re_malloc<PatternToken>(automaton->node_capacity);
	uint32_t buckets = 1;
	// Finds the lowest power of two above the pattern length, so that a mask can pick the bucket:
	// length 5 gives 8 buckets and mask 7. The limit on the length keeps the shift from
	// overflowing.
	while (buckets <= pattern_length)
		buckets <<= 1;
	automaton->state_table = re_calloc<StateBucket>(buckets);
	automaton->state_hash_mask = buckets - 1;
	if (automaton->node_array == nullptr || automaton->state_table == nullptr)
		return REG_ESPACE;
	automaton->max_char_bytes = int32_t(MB_CUR_MAX);
	automaton->is_utf8 = codeset_is_utf8(nl_langinfo(CODESET));
	// In a single-byte locale the table isn't built and its pointer stays null.
	if (automaton->max_char_bytes > 1)
		return init_single_byte_chars(automaton);
	return REG_SUCCESS;
}

void init_word_char(Automaton *automaton)
{
	automaton->word_ops_used = 1;
	// isalnum goes by the locale in force now; a later change of locale doesn't alter the table.
	for (int byte = 0; byte < 256; byte++)
		if (std::isalnum(byte) || byte == '_')
			bitset_set(automaton->word_chars, byte);
}

void free_charset(BracketCharset *set)
{
	std::free(set->wide_chars);
	std::free(set->range_starts);
	std::free(set->range_ends);
	std::free(set->char_classes);
	std::free(set);
}

void free_token(PatternToken *token)
{
	// A duplicated token shares its set with the token it was copied from, so freeing it here
	// would free the set twice.
	if (token->duplicated)
		return;
	if (token->type == RX_BYTE_SET)
		std::free(token->operand.bytes);
	else if (token->type == RX_CHAR_SET)
		free_charset(token->operand.charset);
	else
		return;
	// Makes a second call for the same token do nothing.
	token->type = RX_NONE;
}

/* Leaves that never became automaton nodes still own their sets. */
static void free_unplaced_leaves(TreeBlock *block, int32_t used)
{
	// A leaf with an index was copied into node_array, and free_node_arrays frees its set there.
	for (int32_t i = 0; i < used; i++)
		if (block->nodes[i].node_index == -1)
			free_token(&block->nodes[i].token);
}

void free_workarea_compile(PatternBuffer *buffer)
{
	Automaton *automaton = buffer->engine;
	int32_t used = automaton->tree_block_used;
	for (TreeBlock *block = automaton->tree_blocks; block != nullptr;) {
		TreeBlock *previous = block->previous;
		free_unplaced_leaves(block, used);
		std::free(block);
		block = previous;
		// Only the newest block can be partly filled; the ones before it are full.
		used = TREE_BLOCK_NODES;
	}
	automaton->tree_blocks = nullptr;
	automaton->tree_block_used = TREE_BLOCK_NODES;
	automaton->tree = nullptr;
	std::free(automaton->copied_from);
	automaton->copied_from = nullptr;
}

static void free_node_arrays(Automaton *automaton)
{
	// Compilation can stop before some arrays exist, hence the tests. Tokens of constraint copies
	// are marked duplicated, so a shared set is freed once.
	for (uint32_t i = 0; i < automaton->node_count; i++) {
		free_token(&automaton->node_array[i]);
		if (automaton->epsilon_dests)
			re_node_set_free(&automaton->epsilon_dests[i]);
		if (automaton->closures)
			re_node_set_free(&automaton->closures[i]);
		if (automaton->inverse_closures)
			re_node_set_free(&automaton->inverse_closures[i]);
	}
	std::free(automaton->node_array);
	std::free(automaton->next_node);
	std::free(automaton->copied_from);
	std::free(automaton->epsilon_dests);
	std::free(automaton->closures);
	std::free(automaton->inverse_closures);
}

static void free_state_table(Automaton *automaton)
{
	if (automaton->state_table == nullptr)
		return;
	// The mask is the number of the last bucket, not the count, hence the <=.
	for (uint32_t b = 0; b <= automaton->state_hash_mask; b++) {
		StateBucket *bucket = &automaton->state_table[b];
		for (int32_t i = 0; i < bucket->count; i++)
			free_state(bucket->states[i]);
		std::free(bucket->states);
	}
	std::free(automaton->state_table);
}

void free_search_scratch(SearchScratch *scratch)
{
	// The plain pointers aren't cleared here, so the scratch must be zeroed before it is used or
	// freed again, as free_dfa_parts does.
	std::free(scratch->buffer);
	std::free(scratch->wide);
	std::free(scratch->offsets);
	std::free(scratch->state_log);
	std::free(scratch->sifted);
	std::free(scratch->limited);
	re_node_set_free(&scratch->joined);
	free_table_work_area(scratch->table_work);
	std::free(scratch->walk_pairs);
	std::free(scratch->walk_marks);
	std::free(scratch->walk_steps);
}

void free_dfa_parts(Automaton *automaton)
{
	free_search_scratch(&automaton->scratch);
	free_node_arrays(automaton);
	free_state_table(automaton);
	// Compares the pointer instead of testing is_utf8, because optimize_utf8 clears that flag
	// while the table in use is still the shared one.
	if (automaton->single_byte_chars != utf8_single_byte_chars)
		std::free(automaton->single_byte_chars);
	std::free(automaton->group_map);
	std::free(automaton->group_last_inner);
	// The record itself stays allocated; free_dfa_content releases that as well.
	std::memset(automaton, 0, sizeof *automaton);
}

void free_dfa_content(Automaton *automaton)
{
	if (automaton == nullptr)
		return;
	free_dfa_parts(automaton);
	std::free(automaton);
}
