/*
 * regex_internal.h: the private records of the automaton regex engine and
 * the functions its files share: byte sets, pattern tokens and node types,
 * the parse tree, node sets and automaton states, the Automaton record,
 * the input string buffer, and the match, sift and back-reference records
 * of a search. The public interface is regex.h.
 */
#ifndef TESK_REGEX_REGEX_INTERNAL_H
#define TESK_REGEX_REGEX_INTERNAL_H

#include "regex/regex.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

/* ------------------------------------------------------------- allocation */

/* Engine allocations return null on failure; callers turn that into REG_ESPACE. */
template <typename T> T *re_malloc(size_t count)
{
	if (count > SIZE_MAX / sizeof(T))
		return nullptr;
	return static_cast<T *>(std::malloc(count * sizeof(T) + (count == 0)));
}

template <typename T> T *re_calloc(size_t count)
{
	return static_cast<T *>(std::calloc(count + (count == 0), sizeof(T)));
}

/* Resizes *p to count entries; false (and *p untouched) on failure. */
template <typename T> bool re_resize(T *&p, size_t count)
{
	if (count > SIZE_MAX / sizeof(T))
		return false;
	T *grown = static_cast<T *>(std::realloc(p, count * sizeof(T) + (count == 0)));
	if (grown == nullptr)
		return false;
	p = grown;
	return true;
}

/* Grows *p to at least count entries, keeping what it holds; false on failure. */
template <typename T> bool re_reserve(T *&p, int32_t &capacity, int32_t count)
{
	if (count <= capacity)
		return true;
	if (!re_resize(p, size_t(count)))
		return false;
	capacity = count;
	return true;
}

/* Limits that keep untrusted patterns from exhausting memory or the stack. */
inline constexpr int32_t RE_NESTING_MAX = 512;		/* groups inside groups */
inline constexpr int32_t RE_TREE_NODES_MAX = 1 << 20;	/* parse-tree nodes */
inline constexpr int32_t RE_AUTOMATON_NODES_MAX = 1 << 20;
inline constexpr int64_t RE_CLOSURE_TOTAL_MAX = int64_t(1) << 25;	/* closure entries */

/* ---------------------------------------------------------------- bitsets */

inline constexpr int BITSET_WORDS = 8;
using Bitset = uint32_t[BITSET_WORDS];

inline void bitset_set(uint32_t *set, int byte) { set[byte / 32] |= uint32_t(1) << (byte % 32); }
inline void bitset_clear(uint32_t *set, int byte) { set[byte / 32] &= ~(uint32_t(1) << (byte % 32)); }
inline bool bitset_contain(const uint32_t *set, int byte) { return (set[byte / 32] >> (byte % 32)) & 1; }
inline void bitset_empty(uint32_t *set) { std::memset(set, 0, sizeof(Bitset)); }
inline void bitset_set_all(uint32_t *set) { std::memset(set, 0xff, sizeof(Bitset)); }
inline void bitset_copy(uint32_t *dest, const uint32_t *src) { std::memcpy(dest, src, sizeof(Bitset)); }
void bitset_not(uint32_t *set);
void bitset_merge(uint32_t *dest, const uint32_t *src);
void bitset_mask(uint32_t *dest, const uint32_t *src);
bool bitset_is_empty(const uint32_t *set);

/* ------------------------------------------------- token and node types */

enum TokenType : uint32_t {
	RX_NONE = 0,
	RX_CHAR = 1,
	RX_END = 2,
	RX_BYTE_SET = 3,
	RX_BACKREF = 4,
	RX_ANY = 5,
	RX_CHAR_SET = 6,
	RX_UTF8_ANY = 7,
	RX_OPEN_GROUP = 8,	/* 8 to 12 consume no input */
	RX_CLOSE_GROUP = 9,
	RX_ALT = 10,
	RX_STAR = 11,
	RX_ANCHOR = 12,
	RX_CONCAT = 16,		/* tree only */
	RX_GROUP = 17,
	RX_PLUS = 18,		/* tokens only */
	RX_QUESTION = 19,
	RX_OPEN_BRACKET = 20,
	RX_CLOSE_BRACKET = 21,
	RX_RANGE_DASH = 22,
	RX_OPEN_INTERVAL = 23,
	RX_CLOSE_INTERVAL = 24,
	RX_NOT_LIST = 25,
	RX_OPEN_COLL = 26,
	RX_OPEN_EQUIV = 28,
	RX_OPEN_CLASS = 30,
	RX_WORD = 32,
	RX_NOT_WORD = 33,
	RX_SPACE = 34,
	RX_NOT_SPACE = 35,
	RX_BACKSLASH = 36
};

inline bool is_epsilon_type(uint32_t type) { return (type & 8) != 0 && type <= RX_ANCHOR; }

/* Constraint bits: PREV bits test the context before a position, NEXT bits after it. */
inline constexpr uint32_t CON_PREV_WORD = 0x1;
inline constexpr uint32_t CON_PREV_NOTWORD = 0x2;
inline constexpr uint32_t CON_NEXT_WORD = 0x4;
inline constexpr uint32_t CON_NEXT_NOTWORD = 0x8;
inline constexpr uint32_t CON_PREV_NEWLINE = 0x10;
inline constexpr uint32_t CON_NEXT_NEWLINE = 0x20;
inline constexpr uint32_t CON_PREV_BEGBUF = 0x40;
inline constexpr uint32_t CON_NEXT_ENDBUF = 0x80;
inline constexpr uint32_t CON_WORD_DELIM = 0x100;
inline constexpr uint32_t CON_NOT_WORD_DELIM = 0x200;

/* Anchor kinds, each equal to the constraint it imposes. */
inline constexpr uint32_t ANCHOR_INSIDE_WORD = CON_PREV_WORD | CON_NEXT_WORD;
inline constexpr uint32_t ANCHOR_WORD_FIRST = CON_PREV_NOTWORD | CON_NEXT_WORD;
inline constexpr uint32_t ANCHOR_WORD_LAST = CON_PREV_WORD | CON_NEXT_NOTWORD;
inline constexpr uint32_t ANCHOR_INSIDE_NOTWORD = CON_PREV_NOTWORD | CON_NEXT_NOTWORD;
inline constexpr uint32_t ANCHOR_LINE_FIRST = CON_PREV_NEWLINE;
inline constexpr uint32_t ANCHOR_LINE_LAST = CON_NEXT_NEWLINE;
inline constexpr uint32_t ANCHOR_BUF_FIRST = CON_PREV_BEGBUF;
inline constexpr uint32_t ANCHOR_BUF_LAST = CON_NEXT_ENDBUF;
inline constexpr uint32_t ANCHOR_WORD_DELIM = CON_WORD_DELIM;
inline constexpr uint32_t ANCHOR_NOT_WORD_DELIM = CON_NOT_WORD_DELIM;

/* Context bits of a position. */
inline constexpr uint32_t CTX_WORD = 1;
inline constexpr uint32_t CTX_NEWLINE = 2;
inline constexpr uint32_t CTX_BEGBUF = 4;
inline constexpr uint32_t CTX_ENDBUF = 8;

inline bool prev_constraint_fails(uint32_t constraint, uint32_t context)
{
	return ((constraint & CON_PREV_WORD) && !(context & CTX_WORD)) ||
	       ((constraint & CON_PREV_NOTWORD) && (context & CTX_WORD)) ||
	       ((constraint & CON_PREV_NEWLINE) && !(context & CTX_NEWLINE)) ||
	       ((constraint & CON_PREV_BEGBUF) && !(context & CTX_BEGBUF));
}

inline bool next_constraint_fails(uint32_t constraint, uint32_t context)
{
	return ((constraint & CON_NEXT_WORD) && !(context & CTX_WORD)) ||
	       ((constraint & CON_NEXT_NOTWORD) && (context & CTX_WORD)) ||
	       ((constraint & CON_NEXT_NEWLINE) && !(context & CTX_NEWLINE)) ||
	       ((constraint & CON_NEXT_ENDBUF) && !(context & CTX_ENDBUF));
}

/* ------------------------------------------------------ tokens and trees */

struct BracketCharset {
	wchar_t *wide_chars;
	wchar_t *range_starts;
	wchar_t *range_ends;
	wctype_t *char_classes;
	unsigned non_matching : 1;
	int32_t wide_char_count;
	int32_t collating_count;
	int32_t equivalence_count;
	int32_t range_count;
	int32_t class_count;
};

struct PatternToken {
	union {
		unsigned char byte;		/* RX_CHAR */
		uint32_t *bytes;		/* RX_BYTE_SET */
		BracketCharset *charset;	/* RX_CHAR_SET */
		int32_t group;			/* RX_BACKREF, RX_OPEN_GROUP, RX_CLOSE_GROUP, RX_GROUP */
		uint32_t anchor;		/* RX_ANCHOR */
	} operand;
	uint32_t type;
	unsigned constraint : 10;
	unsigned duplicated : 1;	/* shares its sets with the token it copies */
	unsigned constraint_copy : 1;	/* made to carry an anchor's constraint */
	unsigned optional_group : 1;
	unsigned accepts_multibyte : 1;
	unsigned partial_char : 1;
	unsigned is_word_char : 1;
};

struct TreeNode {
	TreeNode *parent;
	TreeNode *left;
	TreeNode *right;
	TreeNode *first;
	TreeNode *follow;
	PatternToken token;
	int32_t node_index;
};

inline constexpr int32_t TREE_BLOCK_NODES = 28;

struct TreeBlock {
	TreeBlock *previous;
	TreeNode nodes[TREE_BLOCK_NODES];
};

/* ------------------------------------------------------ sets and states */

struct NodeSet {
	int32_t capacity;
	int32_t size;
	int32_t *elements;
};

struct AutomatonState {
	uint32_t hash_value;
	NodeSet members;
	NodeSet non_epsilon_members;
	NodeSet inverse_closure;
	NodeSet *requested_members;
	AutomatonState **transitions;
	AutomatonState **word_transitions;
	unsigned context : 4;
	unsigned halt : 1;
	unsigned accepts_multibyte : 1;
	unsigned has_backref : 1;
	unsigned has_constraint : 1;
};

struct StateBucket {
	int32_t count;
	int32_t capacity;
	AutomatonState **states;
};

/* ----------------------------------------------------- search scratch */

struct TableWorkArea;

/* Per node, what the register walk notes at the position it is at. */
struct WalkMark {
	uint32_t visited;	/* the generation of the position last visited at */
	int32_t passed_size;	/* how many nodes had been passed then */
	uint32_t searched;	/* the generation of the position the detour search last reached it at */
};

/* One step of the detour search: a node and the next of its destinations to try. */
struct WalkStep {
	int32_t node;
	int32_t next_dest;
};

/*
 * The work arrays of one pattern's searches, kept from one search to the
 * next and grown only when a longer subject arrives, so that a warm search
 * allocates nothing. A search borrows the arrays and gives them back.
 */
struct SearchScratch {
	unsigned char *buffer;		/* the subject's owned buffer */
	wint_t *wide;
	int32_t *offsets;
	AutomatonState **state_log;
	AutomatonState **sifted;	/* the sifted log of the registers */
	AutomatonState **limited;
	int32_t buffer_capacity;
	int32_t wide_capacity;
	int32_t offsets_capacity;
	int32_t state_log_capacity;
	int32_t sifted_capacity;
	int32_t limited_capacity;
	NodeSet joined;			/* unions made while merging states */
	TableWorkArea *table_work;	/* grouping work area of build_trtable */
	RegisterPair *walk_pairs;	/* the register walk's fallback copy and snapshot */
	int32_t walk_pairs_capacity;
	WalkMark *walk_marks;		/* one per node */
	WalkStep *walk_steps;		/* one per node */
	int32_t walk_marks_capacity;
	uint32_t walk_generation;	/* counts the positions walked, over all searches */
};

void free_search_scratch(SearchScratch *scratch);
void free_table_work_area(TableWorkArea *work);

/* ------------------------------------------------------- the automaton */

struct Automaton {
	PatternToken *node_array;
	uint32_t node_capacity;
	uint32_t node_count;
	int32_t *next_node;
	int32_t *copied_from;
	NodeSet *epsilon_dests;
	NodeSet *closures;
	NodeSet *inverse_closures;
	StateBucket *state_table;
	AutomatonState *initial_state;
	AutomatonState *initial_state_word;
	AutomatonState *initial_state_newline;
	AutomatonState *initial_state_begbuf;
	TreeNode *tree;
	TreeBlock *tree_blocks;
	int32_t tree_block_used;
	uint32_t *single_byte_chars;
	uint32_t state_hash_mask;
	int32_t initial_node;
	int32_t backref_count;
	uint32_t used_backref_groups;
	uint32_t completed_groups;
	unsigned has_alternatives : 1;
	unsigned has_empty_loop : 1;	/* an epsilon path leads from a node back to itself */
	unsigned has_multibyte_node : 1;
	unsigned is_utf8 : 1;
	unsigned ascii_differs : 1;
	unsigned word_ops_used : 1;
	unsigned size_exceeded : 1;	/* a limit above was passed: REG_TOO_BIG */
	int32_t max_char_bytes;
	Bitset word_chars;
	RegexSyntax syntax;
	int32_t *group_map;
	int32_t *group_last_inner;	/* per group: the last group inside it, itself when none */
	int32_t group_last_inner_capacity;
	mutable unsigned tables_anchor_newline : 1;	/* the transition tables hold newlines as line boundaries */
	int32_t tree_node_total;	/* tree nodes made in this compilation */
	int32_t fastmap_only_byte;	/* the one byte of the fastmap, -1 when it holds more */
	mutable SearchScratch scratch;	/* searches see the automaton as const */
};

/* ----------------------------------------------------- the input string */

struct InputString {
	const unsigned char *raw;
	unsigned char *buffer;
	wint_t *wide;
	int32_t *offsets;
	mbstate_t shift_state;
	int32_t raw_index;
	int32_t valid_len;
	int32_t valid_raw_len;
	int32_t buffer_len;
	int32_t buffer_capacity;	/* entries allocated in the owned buffer */
	int32_t wide_capacity;
	int32_t offsets_capacity;
	int32_t cursor;
	int32_t raw_len;
	int32_t len;
	int32_t raw_stop;
	int32_t stop;
	uint32_t tip_context;
	const unsigned char *translate;
	const uint32_t *word_chars;
	unsigned char fold_case;
	unsigned char is_utf8;
	unsigned char ascii_differs;
	unsigned char buffer_owned;
	unsigned char offsets_needed;
	unsigned char anchors_at_newline;
	unsigned char word_ops_used;
	int32_t max_char_bytes;
};

inline constexpr wint_t WIDE_CONTINUATION = static_cast<wint_t>(-1);

/* --------------------------------------------------- the search records */

struct BackrefEntry {
	int32_t node;
	int32_t position;
	int32_t group_from;
	int32_t group_to;
	unsigned char more;
	uint16_t eps_reachable_groups;
};

struct StatePath {
	int32_t next_index;
	int32_t capacity;
	AutomatonState **states;
};

struct SubexpLast {
	int32_t node;
	int32_t position;
	StatePath path;
};

struct SubexpTop {
	int32_t position;
	int32_t node;
	StatePath *path;
	int32_t last_capacity;
	int32_t last_count;
	SubexpLast **lasts;
};

struct MatchContext {
	InputString input;
	const Automaton *automaton;
	int exec_flags;
	int32_t match_last;
	int32_t last_node;
	AutomatonState **state_log;
	int32_t state_log_capacity;
	int32_t state_log_top;
	int32_t backref_entry_count;
	int32_t backref_entry_capacity;
	BackrefEntry *backref_entries;
	int32_t max_element_len;
	int32_t sub_top_count;
	int32_t sub_top_capacity;
	SubexpTop **sub_tops;
};

struct SiftContext {
	AutomatonState **sifted_states;
	AutomatonState **limited_states;
	int32_t last_node;
	int32_t last_str_index;
	NodeSet limits;
};

struct FailStackEntry {
	int32_t position;
	int32_t node;
	RegisterPair *registers;
	NodeSet epsilon_via;
};

struct FailStack {
	int32_t count;
	int32_t capacity;
	FailStackEntry *entries;
};

/* ------------------------------------------------ record and lifetime */

int init_dfa(Automaton *automaton, size_t pattern_length);
void init_word_char(Automaton *automaton);
void free_token(PatternToken *token);
void free_charset(BracketCharset *set);
void free_workarea_compile(PatternBuffer *buffer);
void free_dfa_parts(Automaton *automaton);	/* everything but the record itself */
void free_dfa_content(Automaton *automaton);
bool codeset_is_utf8(const char *codeset);

/* ---------------------------------------------- node sets and states */

int re_node_set_alloc(NodeSet *set, int32_t n);
int re_node_set_init_1(NodeSet *set, int32_t element);
int re_node_set_init_2(NodeSet *set, int32_t a, int32_t b);
int re_node_set_init_copy(NodeSet *dest, const NodeSet *src);
int re_node_set_init_union(NodeSet *dest, const NodeSet *a, const NodeSet *b);
int re_node_set_assign_union(NodeSet *dest, const NodeSet *a, const NodeSet *b);
int re_node_set_merge(NodeSet *dest, const NodeSet *src);
int re_node_set_add_intersect(NodeSet *dest, const NodeSet *a, const NodeSet *b);
int re_node_set_insert(NodeSet *set, int32_t element);
int re_node_set_insert_last(NodeSet *set, int32_t element);
bool re_node_set_compare(const NodeSet *a, const NodeSet *b);
int32_t re_node_set_contains(const NodeSet *set, int32_t element);
void re_node_set_remove_at(NodeSet *set, int32_t index);
inline void re_node_set_empty(NodeSet *set) { set->size = 0; }
inline void re_node_set_free(NodeSet *set)
{
	std::free(set->elements);
	set->elements = nullptr;
	set->size = set->capacity = 0;
}

int32_t re_dfa_add_node(Automaton *automaton, PatternToken token);
AutomatonState *re_acquire_state(int *error, const Automaton *automaton, const NodeSet *nodes);
AutomatonState *re_acquire_state_context(int *error, const Automaton *automaton,
					 const NodeSet *nodes, uint32_t context);
void free_state(AutomatonState *state);

/* ------------------------------------------------------- input string */

int re_string_construct(InputString *string, const char *pattern, int32_t length,
			const unsigned char *translate, bool fold, const Automaton *automaton);
int re_string_allocate(InputString *string, const char *subject, int32_t length,
		       int32_t initial_size, const unsigned char *translate, bool fold,
		       const Automaton *automaton);
int re_string_realloc_buffers(InputString *string, int32_t n);
int re_string_reconstruct(InputString *string, int32_t raw_offset, int flags);
int re_string_build(InputString *string);
uint32_t re_string_context_at(const InputString *string, int32_t index, int flags);
unsigned char re_string_peek_byte_case(const InputString *string, int32_t distance);
unsigned char re_string_fetch_byte_case(InputString *string);
int32_t re_string_char_size_at(const InputString *string, int32_t index);
wint_t re_string_wchar_at(const InputString *string, int32_t index);
/* The raw offset (from raw_index) of a buffer position, and the buffer position of a raw offset. */
int32_t re_string_raw_offset(const InputString *string, int32_t index);
int32_t re_string_index_of_raw(const InputString *string, int32_t raw_offset);
void re_string_destruct(InputString *string);
void re_string_release(InputString *string, SearchScratch *scratch);

inline bool re_string_eoi(const InputString *s) { return s->cursor >= s->stop; }
inline unsigned char re_string_peek_byte(const InputString *s, int32_t distance)
{
	return s->buffer[s->cursor + distance];
}
inline unsigned char re_string_fetch_byte(InputString *s) { return s->buffer[s->cursor++]; }
inline bool re_string_first_byte(const InputString *s, int32_t index)
{
	return s->wide == nullptr || index >= s->valid_len || s->wide[index] != WIDE_CONTINUATION;
}
inline unsigned char re_string_byte_at(const InputString *s, int32_t index) { return s->buffer[index]; }
bool re_string_is_single_byte_char(const InputString *string, int32_t index);
bool re_string_invalid_byte_at(const InputString *string, int32_t index);

/* ---------------------------------------------------- parser and brackets */

TreeNode *parse(InputString *pattern, PatternBuffer *buffer, RegexSyntax syntax, int *error);
int32_t peek_token(PatternToken *token, InputString *string, RegexSyntax syntax);
void fetch_token(PatternToken *token, InputString *string, RegexSyntax syntax);
TreeNode *create_tree(Automaton *automaton, TreeNode *left, TreeNode *right, uint32_t type);
TreeNode *create_token_tree(Automaton *automaton, TreeNode *left, TreeNode *right,
			    const PatternToken *token);
void free_subtree(TreeNode *root);
TreeNode *parse_bracket_exp(InputString *pattern, Automaton *automaton, PatternToken *token,
			    RegexSyntax syntax, int *error);
TreeNode *build_charclass_op(Automaton *automaton, const unsigned char *translate,
			     const char *class_name, const char *extra, bool negate, int *error);

using TreeVisitor = int (*)(void *extra, TreeNode *node);
int preorder(TreeNode *root, TreeVisitor visit, void *extra);
int postorder(TreeNode *root, TreeVisitor visit, void *extra);

/* ------------------------------------------------------------ analysis */

int analyze(PatternBuffer *buffer);
void optimize_utf8(Automaton *automaton);
int create_initial_state(Automaton *automaton);

/* -------------------------------------------------------------- search */

int re_search_internal(const PatternBuffer *buffer, const char *subject, int32_t length,
		       int32_t start, int32_t range, int32_t stop, size_t n, RegisterPair *pairs,
		       int flags);
int build_trtable(const Automaton *automaton, AutomatonState *state);
/* Makes the transition tables hold newlines as line boundaries or not, dropping those built the other way. */
void set_table_newline_anchoring(const Automaton *automaton, bool anchor);
bool check_node_accept(const MatchContext *mctx, const PatternToken *node, int32_t position);
int32_t check_node_accept_bytes(const Automaton *automaton, int32_t node_index,
				const InputString *input, int32_t position);
int32_t check_halt_state_context(const MatchContext *mctx, const AutomatonState *state,
				 int32_t position);
int clean_state_log_if_needed(MatchContext *mctx, int32_t position);
int extend_buffers(MatchContext *mctx, int32_t minimum);
void match_ctx_clean(MatchContext *mctx);

/* ------------------------------------------------------------ registers */

int prune_impossible_nodes(MatchContext *mctx);
int set_regs(const PatternBuffer *buffer, MatchContext *mctx, size_t n, RegisterPair *pairs,
	     bool backtrack);
int sift_states_backward(const MatchContext *mctx, SiftContext *sctx);
int merge_state_array(const Automaton *automaton, AutomatonState **dest, AutomatonState *const *src,
		      int32_t count);
void sift_ctx_init(SiftContext *sctx, AutomatonState **sifted, AutomatonState **limited,
		   int32_t last_node, int32_t last_index);

/* ------------------------------------------------------ back-references */

int match_ctx_init(MatchContext *mctx, int flags, int32_t n);
void match_ctx_free(MatchContext *mctx);
int check_subexp_matching_top(MatchContext *mctx, const NodeSet *nodes, int32_t position);
int transit_state_bkref(MatchContext *mctx, const NodeSet *nodes);
int32_t search_cur_bkref_entry(const MatchContext *mctx, int32_t position);
int sift_states_bkref(const MatchContext *mctx, SiftContext *sctx, int32_t position,
		      const NodeSet *candidates);
bool check_dst_limits(const MatchContext *mctx, const NodeSet *limits, int32_t dst_node,
		      int32_t dst_index, int32_t src_node, int32_t src_index);
int check_subexp_limits(const Automaton *automaton, NodeSet *dest, const NodeSet *candidates,
			const NodeSet *limits, const BackrefEntry *entries, int32_t position);

#endif
