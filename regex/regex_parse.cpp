/*
 * regex_parse.cpp: the pattern lexer and the recursive-descent parser that
 * turn a pattern into a parse tree under the syntax bits, with repetition
 * counts expanded into copies of their operand; also the tree nodes, their
 * copying and the walks over a tree without recursion. Bracket expressions
 * and class escapes are handed to regex_bracket.cpp.
 */
#include "regex/regex_internal.h"

#include <cctype>

/* ------------------------------------------------------------ tree nodes */

TreeNode *create_token_tree(Automaton *automaton, TreeNode *left, TreeNode *right,
			    const PatternToken *token)
{
	// Hitting the node limit and running out of memory both return nullptr; size_exceeded is what
	// tells the first from the second.
	if (automaton->tree_node_total >= RE_TREE_NODES_MAX) {
		automaton->size_exceeded = 1;
		return nullptr;
	}
	// Nodes are handed out in order from the newest block. While there is no block yet,
	// tree_block_used must already equal TREE_BLOCK_NODES, or the lines below would index a null
	// block.
	if (automaton->tree_block_used == TREE_BLOCK_NODES) {
		TreeBlock *block = re_malloc<TreeBlock>(1);
		if (block == nullptr)
			return nullptr;
		block->previous = automaton->tree_blocks;
		automaton->tree_blocks = block;
		automaton->tree_block_used = 0;
	}
	TreeNode *tree = &automaton->tree_blocks->nodes[automaton->tree_block_used++];
	automaton->tree_node_total++;
	tree->parent = nullptr;
	tree->left = left;
	tree->right = right;
	tree->first = nullptr;
	tree->follow = nullptr;
	tree->token = *token;
	// The token is copied whole, but both marks start cleared, so a copied node does not inherit
	// them; duplicate_tree sets duplicated again itself.
	tree->token.duplicated = 0;
	tree->token.optional_group = 0;
	tree->node_index = -1;
	if (left)
		left->parent = tree;
	if (right)
		right->parent = tree;
	return tree;
}

TreeNode *create_tree(Automaton *automaton, TreeNode *left, TreeNode *right, uint32_t type)
{
	PatternToken token{};
	token.type = type;
	return create_token_tree(automaton, left, right, &token);
}

// Visits children before their parent by following parent links, so deep trees use no stack. For a
// concatenation of a and b the order is a, b, concatenation. A nonzero result from visit stops the
// walk and is returned, which find_group uses as an early exit. The root must not be null.
int postorder(TreeNode *root, TreeVisitor visit, void *extra)
{
	TreeNode *node = root;
	for (;;) {
		// Goes down to a leaf, taking the left child first and the right one only where there is
		// no left.
		while (node->left || node->right)
			node = node->left ? node->left : node->right;
		TreeNode *previous;
		do {
			int error = visit(extra, node);
			if (error)
				return error;
			// The walk ends by comparing with root and not by meeting a null parent, so it also
			// works on a subtree that is already linked into a larger tree.
			if (node == root)
				return REG_SUCCESS;
			previous = node;
			node = node->parent;
		} while (node->right == previous || node->right == nullptr);
		node = node->right;
	}
}

// Visits a node before its children, otherwise under the same rules as postorder.
int preorder(TreeNode *root, TreeVisitor visit, void *extra)
{
	TreeNode *node = root;
	for (;;) {
		int error = visit(extra, node);
		if (error)
			return error;
		if (node->left) {
			node = node->left;
			continue;
		}
		// Starting from null lets a node without a left child still enter its right one: the loop
		// climbs only when there is no right child or the walk has just come out of it.
		TreeNode *previous = nullptr;
		while (node->right == previous || node->right == nullptr) {
			if (node == root)
				return REG_SUCCESS;
			previous = node;
			node = node->parent;
		}
		node = node->right;
	}
}

static int free_tree_visit(void *, TreeNode *node)
{
	free_token(&node->token);
	return REG_SUCCESS;
}

// Releases what the tokens hold. The nodes stay in their blocks and tree_node_total is not
// lowered, so discarded subtrees still count towards the limit.
void free_subtree(TreeNode *root)
{
	if (root)
		postorder(root, free_tree_visit, nullptr);
}

static int count_visit(void *extra, TreeNode *)
{
	++*static_cast<int64_t *>(extra);
	return REG_SUCCESS;
}

static int64_t count_tree_nodes(TreeNode *root)
{
	int64_t count = 0;
	preorder(root, count_visit, &count);
	return count;
}

/* A copy of the subtree whose tokens share the sets of the tokens they copy. */
static TreeNode *duplicate_tree(TreeNode *root, Automaton *automaton)
{
	TreeNode *copy_root = nullptr;
	// slot is the link in the copy that the next new node fills: first the result itself, then the
	// left or right field of a copied parent.
	TreeNode **slot = &copy_root;
	TreeNode *copy_parent = nullptr;
	for (const TreeNode *node = root;;) {
		*slot = create_token_tree(automaton, nullptr, nullptr, &node->token);
		if (*slot == nullptr)
			return nullptr;
		(*slot)->parent = copy_parent;
		(*slot)->token.duplicated = 1;
		// copy_parent is the copy of the node being looked at and has to move up and down in step
		// with it, or the next slot would belong to the wrong parent.
		copy_parent = *slot;
		if (node->left) {
			node = node->left;
			slot = &copy_parent->left;
			continue;
		}
		const TreeNode *previous = nullptr;
		while (node->right == previous || node->right == nullptr) {
			// Returning here, before climbing, keeps the walk from following the parent of root,
			// which may be part of a larger tree.
			if (node == root)
				return copy_root;
			previous = node;
			node = node->parent;
			copy_parent = copy_parent->parent;
		}
		node = node->right;
		slot = &copy_parent->right;
	}
}

// Marks just the nodes that carry the given group number; other groups nested in the same operand
// stay unmarked.
static int mark_opt_subexp(void *extra, TreeNode *node)
{
	int32_t group = *static_cast<int32_t *>(extra);
	if (node->token.type == RX_GROUP && node->token.operand.group == group)
		node->token.optional_group = 1;
	return REG_SUCCESS;
}

/* ------------------------------------------------------------------ lexer */

/* A byte that is no character on its own is no word character, in the pattern as in the subject. */
static bool is_pattern_word_char(const InputString *input, int32_t index)
{
	wint_t wide = re_string_wchar_at(input, index);
	return !re_string_invalid_byte_at(input, index) && (iswalnum(wide) || wide == L'_');
}

// Refines a token that arrives as RX_CHAR. Where the syntax bits do not enable an escape the type
// is left alone, so the escaped character stands for itself.
static void classify_escape(PatternToken *token, unsigned char byte, RegexSyntax syntax)
{
	bool tav = !(syntax & RE_NO_TAV_OPS);
	switch (byte) {
	case '|':
		if (!(syntax & RE_LIMITED_OPS) && !(syntax & RE_NO_BK_VBAR))
			token->type = RX_ALT;
		break;
	case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
		if (!(syntax & RE_NO_BK_REFS)) {
			token->type = RX_BACKREF;
			// Groups are numbered from zero, so \1 refers to group 0 and \9 to group 8.
			token->operand.group = byte - '1';
		}
		break;
	case '<': case '>': case 'b': case 'B': case '`': case '\'':
		if (tav) {
			// The two arrays run in parallel and must keep the same order: b is at index 2 of
			// letters, and index 2 of kinds is ANCHOR_WORD_DELIM.
			static const char letters[] = "<>bB`'";
			static const uint32_t kinds[] = {ANCHOR_WORD_FIRST, ANCHOR_WORD_LAST, ANCHOR_WORD_DELIM,
							 ANCHOR_NOT_WORD_DELIM, ANCHOR_BUF_FIRST, ANCHOR_BUF_LAST};
			token->type = RX_ANCHOR;
			token->operand.anchor = kinds[std::strchr(letters, byte) - letters];
		}
		break;
	case 'w': case 'W': case 's': case 'S':
		if (tav)
			token->type = byte == 'w' ? RX_WORD : byte == 'W' ? RX_NOT_WORD
				    : byte == 's' ? RX_SPACE : RX_NOT_SPACE;
		break;
	case '(': case ')':
		if (!(syntax & RE_NO_BK_PARENS))
			token->type = byte == '(' ? RX_OPEN_GROUP : RX_CLOSE_GROUP;
		break;
	case '+': case '?':
		if (!(syntax & RE_LIMITED_OPS) && (syntax & RE_BK_PLUS_QM))
			token->type = byte == '+' ? RX_PLUS : RX_QUESTION;
		break;
	case '{': case '}':
		if ((syntax & RE_INTERVALS) && !(syntax & RE_NO_BK_BRACES))
			token->type = byte == '{' ? RX_OPEN_INTERVAL : RX_CLOSE_INTERVAL;
		break;
	default:
		break;
	}
}

// Expects the cursor to be still on the caret. The parser passes RE_CARET_ANCHORS_HERE for the
// first token of the pattern, of a group and of an alternative, which is how a caret in those
// places becomes an anchor.
static bool caret_is_anchor(const InputString *input, RegexSyntax syntax)
{
	if ((syntax & (RE_CONTEXT_INDEP_ANCHORS | RE_CARET_ANCHORS_HERE)) || input->cursor == 0)
		return true;
	return (syntax & RE_NEWLINE_ALT) && re_string_byte_at(input, input->cursor - 1) == '\n';
}

static bool dollar_is_anchor(InputString *input, RegexSyntax syntax)
{
	if ((syntax & RE_CONTEXT_INDEP_ANCHORS) || input->cursor + 1 == input->len)
		return true;
	/* A dollar never ends a branch, so a run of them needs no deeper look-ahead. */
	if (re_string_byte_at(input, input->cursor + 1) == '$')
		return false;
	PatternToken next;
	// The following token is read by moving the cursor and putting it back, so the input is
	// unchanged on return. The check for a second dollar above is what keeps this mutual recursion
	// with peek_token shallow.
	input->cursor++;
	peek_token(&next, input, syntax);
	input->cursor--;
	return next.type == RX_ALT || next.type == RX_CLOSE_GROUP;
}

static void classify_byte(PatternToken *token, InputString *input, unsigned char byte,
			  RegexSyntax syntax)
{
	switch (byte) {
	case '\n':
		if (syntax & RE_NEWLINE_ALT)
			token->type = RX_ALT;
		break;
	case '|':
		if (!(syntax & RE_LIMITED_OPS) && (syntax & RE_NO_BK_VBAR))
			token->type = RX_ALT;
		break;
	case '*':
		token->type = RX_STAR;
		break;
	case '+': case '?':
		if (!(syntax & RE_LIMITED_OPS) && !(syntax & RE_BK_PLUS_QM))
			token->type = byte == '+' ? RX_PLUS : RX_QUESTION;
		break;
	case '{': case '}':
		if ((syntax & RE_INTERVALS) && (syntax & RE_NO_BK_BRACES))
			token->type = byte == '{' ? RX_OPEN_INTERVAL : RX_CLOSE_INTERVAL;
		break;
	case '(': case ')':
		if (syntax & RE_NO_BK_PARENS)
			token->type = byte == '(' ? RX_OPEN_GROUP : RX_CLOSE_GROUP;
		break;
	case '[':
		token->type = RX_OPEN_BRACKET;
		break;
	case '.':
		token->type = RX_ANY;
		break;
	case '^':
		if (caret_is_anchor(input, syntax)) {
			token->type = RX_ANCHOR;
			token->operand.anchor = ANCHOR_LINE_FIRST;
		}
		break;
	case '$':
		if (dollar_is_anchor(input, syntax)) {
			token->type = RX_ANCHOR;
			token->operand.anchor = ANCHOR_LINE_LAST;
		}
		break;
	default:
		break;
	}
}

// Classifies the token at the cursor without advancing and returns its length in bytes: 2 for an
// escape, 0 at the end, otherwise 1. The zero means that fetching at the end yields RX_END again
// each time.
int32_t peek_token(PatternToken *token, InputString *input, RegexSyntax syntax)
{
	*token = PatternToken{};
	if (re_string_eoi(input)) {
		token->type = RX_END;
		return 0;
	}
	unsigned char byte = re_string_peek_byte(input, 0);
	token->operand.byte = byte;
	token->type = RX_CHAR;
	bool multibyte = input->max_char_bytes > 1;
	// A later byte of a multibyte character is returned as a plain character before any
	// classification, because in some encodings such a byte can have the value of a backslash or
	// another operator.
	if (multibyte && !re_string_first_byte(input, input->cursor)) {
		token->partial_char = 1;
		return 1;
	}
	if (byte == '\\') {
		// A backslash with nothing after it gets a type of its own, which parse_atom turns into
		// REG_EESCAPE.
		if (input->cursor + 1 >= input->len) {
			token->type = RX_BACKSLASH;
			return 1;
		}
		unsigned char escaped = re_string_peek_byte_case(input, 1);
		token->operand.byte = escaped;
		token->is_word_char = multibyte ? is_pattern_word_char(input, input->cursor + 1)
						: std::isalnum(escaped) || escaped == '_';
		classify_escape(token, escaped, syntax);
		/* The escape is read untranslated (\w is not \W); a character that stands
		 * for itself is translated and folded like the subject it is matched against. */
		if (token->type == RX_CHAR)
			token->operand.byte = re_string_peek_byte(input, 1);
		return 2;
	}
	token->is_word_char = multibyte ? is_pattern_word_char(input, input->cursor)
					: std::isalnum(byte) || byte == '_';
	classify_byte(token, input, byte, syntax);
	return 1;
}

void fetch_token(PatternToken *token, InputString *input, RegexSyntax syntax)
{
	input->cursor += peek_token(token, input, syntax);
}

/* ----------------------------------------------------------------- parser */

namespace {

// token is the one token of look-ahead and the cursor stands just past it. A parse function that
// returns nullptr has failed only if error is set; with REG_SUCCESS it means an empty expression,
// so callers have to test error and not the pointer.
struct Parser {
	InputString *input;
	PatternBuffer *buffer;
	Automaton *automaton;
	RegexSyntax syntax;
	PatternToken token;
	int error;
};

}

static TreeNode *parse_reg_exp(Parser *p, int32_t nest);

// Records the error and releases the partial tree the caller still holds, so that one return
// statement does both. After it the caller must not use built again.
static TreeNode *fail(Parser *p, int error, TreeNode *built = nullptr)
{
	free_subtree(built);
	p->error = error;
	return nullptr;
}

/* Reads interval digits up to a comma or the close; -1 no digit, -2 invalid. */
static int32_t fetch_number(Parser *p)
{
	int32_t number = -1;
	for (;;) {
		fetch_token(&p->token, p->input, p->syntax);
		unsigned char byte = p->token.operand.byte;
		if (p->token.type == RX_END)
			return -2;
		if (p->token.type == RX_CLOSE_INTERVAL || (p->token.type == RX_CHAR && byte == ','))
			return number;
		// Once invalid, the number stays invalid, but reading goes on to the comma, the close or
		// the end, so the caller can tell a bad interval from an unclosed one.
		if (p->token.type != RX_CHAR || byte < '0' || byte > '9' || number == -2)
			number = -2;
		else {
			number = number == -1 ? byte - '0' : number * 10 + byte - '0';
			// Testing after each digit stops the value from growing past RE_DUP_MAX, however many
			// digits follow.
			if (number > RE_DUP_MAX)
				number = -2;
		}
	}
}

// Called with the opening brace as the current token. On success the close is the current token;
// maximum is -1 for no upper bound. So {3} gives 3 and 3, {3,} gives 3 and -1, and {,5} gives 0
// and 5.
static bool read_interval(Parser *p, int32_t *minimum, int32_t *maximum, bool *literal)
{
	// Kept so that an invalid interval can be undone and its brace read again as an ordinary
	// character.
	PatternToken start_token = p->token;
	int32_t start_cursor = p->input->cursor;
	*literal = false;
	int32_t low = fetch_number(p), high = 0;
	if (low == -1) {
		if (!(p->token.type == RX_CHAR && p->token.operand.byte == ',')) {
			p->error = REG_BADBR;
			return false;
		}
		low = 0;
	}
	if (low != -2) {
		if (p->token.type == RX_CLOSE_INTERVAL)
			high = low;
		else if (p->token.type == RX_CHAR && p->token.operand.byte == ',')
			high = fetch_number(p);
		else
			high = -2;
	}
	if (low == -2 || high == -2) {
		if (!(p->syntax & RE_INVALID_INTERVAL_ORD)) {
			p->error = p->token.type == RX_END ? REG_EBRACE : REG_BADBR;
			return false;
		}
		// Back to just after the brace, with the brace itself turned into RX_CHAR. That type ends
		// the repetition loop in parse_expression, and the brace then becomes the next atom.
		p->input->cursor = start_cursor;
		p->token = start_token;
		p->token.type = RX_CHAR;
		*literal = true;
		return true;
	}
	// The second test catches a second comma, as in {1,2,3}, where fetch_number stops before
	// reaching the close.
	if ((high != -1 && low > high) || p->token.type != RX_CLOSE_INTERVAL) {
		p->error = REG_BADBR;
		return false;
	}
	*minimum = low;
	*maximum = high;
	return true;
}

/* Refuses an expansion that would pass the tree limit before making any of it. */
static bool expansion_fits(Parser *p, TreeNode *operand, int32_t minimum, int32_t maximum)
{
	int64_t copies = maximum == -1 ? int64_t(minimum) + 1 : maximum;
	// An upper bound, allowing two joining nodes for each copy. For a{2,4} the operand has one
	// node, so it reserves (1 + 2) * 4 = 12, while the expansion adds 8. The 64-bit arithmetic
	// keeps the product from overflowing.
	int64_t needed = (count_tree_nodes(operand) + 2) * copies;
	if (p->automaton->tree_node_total + needed <= RE_TREE_NODES_MAX)
		return true;
	p->automaton->size_exceeded = 1;
	p->error = REG_TOO_BIG;
	return false;
}

// Builds the required copies first and then an optional tail. a+ becomes a a*, and a{2,4} becomes
// a a ((a|)a|), where an RX_ALT without a right child offers the empty choice. On failure it
// returns nullptr and leaves the operand for the caller to release.
static TreeNode *expand_repetition(Parser *p, TreeNode *operand, int32_t minimum, int32_t maximum)
{
	Automaton *automaton = p->automaton;
	TreeNode *required = nullptr;
	TreeNode *tree = operand;
	if (minimum > 0) {
		required = operand;
		for (int32_t i = 2; i <= minimum; i++) {
			// Each copy is taken from the previous one. That one is already linked under a
			// concatenation, but duplicate_tree stops at the root it is given and so does not copy
			// what is above it.
			tree = duplicate_tree(tree, automaton);
			required = tree ? create_tree(automaton, required, tree, RX_CONCAT) : nullptr;
			if (required == nullptr)
				return nullptr;
		}
		if (minimum == maximum)
			return required;
		// The last required copy already has a parent, and a node can have only one, so the
		// optional part needs a copy of its own.
		tree = duplicate_tree(tree, automaton);
		if (tree == nullptr)
			return nullptr;
	}
	if (tree->token.type == RX_GROUP) {
		int32_t group = tree->token.operand.group;
		postorder(tree, mark_opt_subexp, &group);
	}
	TreeNode *copy = tree;
	TreeNode *tail = create_tree(automaton, tree, nullptr, maximum == -1 ? RX_STAR : RX_ALT);
	// One optional copy exists already, hence the start at minimum + 2. With a maximum of -1 the
	// loop does not run, as the star covers all further turns.
	for (int32_t i = minimum + 2; tail && i <= maximum; i++) {
		copy = duplicate_tree(copy, automaton);
		tail = copy ? create_tree(automaton, tail, copy, RX_CONCAT) : nullptr;
		tail = tail ? create_tree(automaton, tail, nullptr, RX_ALT) : nullptr;
	}
	if (tail == nullptr)
		return nullptr;
	return required ? create_tree(automaton, required, tail, RX_CONCAT) : tail;
}

static int find_group(void *, TreeNode *node)
{
	return node->token.type == RX_GROUP ? 1 : REG_SUCCESS;
}

static bool is_simple_repetition(uint32_t type)
{
	return type == RX_STAR || type == RX_PLUS || type == RX_QUESTION;
}

/*
 * Operators stacked on an operand without groups (a+*, a?+, a{1,}?) make
 * one repetition: at least once only when each asks for it, at most once
 * only when each allows no more. Expanded one by one, every + would double the
 * copies of what it repeats. An operand with groups keeps them apart, as
 * its registers tell its turns apart.
 */
static void merge_stacked_operators(Parser *p, const TreeNode *operand, int32_t *minimum, int32_t *maximum)
{
	// A nonzero result from postorder means that find_group met a group, and the operators are
	// then left to be applied one at a time.
	if (operand == nullptr || postorder(const_cast<TreeNode *>(operand), find_group, nullptr) != REG_SUCCESS)
		return;
	// Where RE_CONTEXT_INVALID_DUP forbids a star here, it is left as the current token so that
	// parse_expression can reject it.
	while (is_simple_repetition(p->token.type) &&
	       !((p->syntax & RE_CONTEXT_INVALID_DUP) && p->token.type == RX_STAR)) {
		// For a+? the bounds start at 1 and -1; the question mark lowers the minimum to 0 and
		// leaves the maximum, giving a*. For a?+ they start at 0 and 1, and the plus lifts the
		// maximum to -1, again giving a*.
		if (p->token.type != RX_PLUS)
			*minimum = 0;
		if (p->token.type != RX_QUESTION)
			*maximum = -1;
		fetch_token(&p->token, p->input, p->syntax);
	}
}

// Applies the operator at the current token to operand and takes over its ownership. It may return
// nullptr without an error, when the operand is empty or repeated zero times.
static TreeNode *parse_dup_op(Parser *p, TreeNode *operand)
{
	int32_t minimum, maximum;
	if (p->token.type == RX_OPEN_INTERVAL) {
		bool literal;
		if (!read_interval(p, &minimum, &maximum, &literal))
			return fail(p, p->error, operand);
		if (literal)
			return operand;
	} else {
		minimum = p->token.type == RX_PLUS ? 1 : 0;
		maximum = p->token.type == RX_QUESTION ? 1 : -1;
	}
	fetch_token(&p->token, p->input, p->syntax);
	// Only bounds that a star, plus or question mark could also produce, or {1}, can be merged;
	// a{2,} followed by a plus keeps its own expansion.
	if (minimum <= 1 && (maximum == -1 || maximum == 1))
		merge_stacked_operators(p, operand, &minimum, &maximum);
	// An operator on an empty operand has no effect, but it had to be read first so that parsing
	// moves on.
	if (operand == nullptr)
		return nullptr;
	if (minimum == 0 && maximum == 0) {
		free_subtree(operand);
		return nullptr;
	}
	// A star, {0,1} and {1} reuse the operand itself, so no size check is needed for them.
	bool copies_operand = minimum > 1 || maximum > 1 || (minimum == 1 && maximum == -1);
	if (copies_operand && !expansion_fits(p, operand, minimum, maximum))
		return fail(p, REG_TOO_BIG, operand);
	TreeNode *tree = expand_repetition(p, operand, minimum, maximum);
	if (tree == nullptr)
		return fail(p, REG_ESPACE, operand);
	return tree;
}

/* The groups inside a group are the ones numbered after it up to last; the registers need them. */
static bool note_inner_groups(Automaton *automaton, int32_t group, int32_t last)
{
	int32_t &capacity = automaton->group_last_inner_capacity;
	// Doubling keeps regrowth rare, and the added 2 makes the new capacity larger than group even
	// when group is 0.
	if (group >= capacity && !re_reserve(automaton->group_last_inner, capacity, 2 * group + 2))
		return false;
	automaton->group_last_inner[group] = last;
	return true;
}

static TreeNode *parse_sub_exp(Parser *p, int32_t nest)
{
	// Each level of parentheses recurses through parse_reg_exp, so this limit bounds the stack
	// depth.
	if (nest > RE_NESTING_MAX) {
		p->automaton->size_exceeded = 1;
		return fail(p, REG_TOO_BIG);
	}
	// The number is taken at the opening parenthesis, before the body is parsed, so groups are
	// numbered by where they open.
	int32_t group = int32_t(p->buffer->group_count++);
	fetch_token(&p->token, p->input, p->syntax | RE_CARET_ANCHORS_HERE);
	TreeNode *body = nullptr;
	if (p->token.type != RX_CLOSE_GROUP) {
		body = parse_reg_exp(p, nest);
		if (p->error != REG_SUCCESS)
			return nullptr;
		if (p->token.type != RX_CLOSE_GROUP)
			return fail(p, REG_EPAREN, body);
	}
	// Set only after the close, so a back reference inside its own group is refused. Groups above
	// 8 are left out because \9 is the highest reference.
	if (group <= 8)
		p->automaton->completed_groups |= uint32_t(1) << group;
	// By now group_count includes every group opened in the body. For ((a)(b)) the outer group is
	// 0 and last is 2; without inner groups last equals group itself.
	if (!note_inner_groups(p->automaton, group, int32_t(p->buffer->group_count) - 1))
		return fail(p, REG_ESPACE, body);
	TreeNode *tree = create_tree(p->automaton, body, nullptr, RX_GROUP);
	if (tree == nullptr)
		return fail(p, REG_ESPACE, body);
	tree->token.operand.group = group;
	return tree;
}

static TreeNode *anchor_pair(Automaton *automaton, uint32_t first, uint32_t second)
{
	PatternToken token{};
	token.type = RX_ANCHOR;
	token.operand.anchor = first;
	TreeNode *left = create_token_tree(automaton, nullptr, nullptr, &token);
	token.operand.anchor = second;
	TreeNode *right = create_token_tree(automaton, nullptr, nullptr, &token);
	if (left == nullptr || right == nullptr)
		return nullptr;
	return create_tree(automaton, left, right, RX_ALT);
}

// Unlike the atoms, an anchor fetches the token after it and skips the repetition loop. An
// operator after an anchor therefore reaches parse_atom as the start of a new expression, where
// the syntax bits decide what it means.
static TreeNode *parse_anchor(Parser *p)
{
	Automaton *automaton = p->automaton;
	uint32_t kind = p->token.operand.anchor;
	bool word_anchor = kind & (ANCHOR_WORD_FIRST | ANCHOR_WORD_LAST | ANCHOR_WORD_DELIM |
				   ANCHOR_NOT_WORD_DELIM);
	if (word_anchor && !automaton->word_ops_used)
		init_word_char(automaton);
	TreeNode *tree;
	// A word boundary is either the start or the end of a word, so it becomes an alternation of
	// the two simpler anchors; its negation is split in the same way.
	if (kind == ANCHOR_WORD_DELIM)
		tree = anchor_pair(automaton, ANCHOR_WORD_FIRST, ANCHOR_WORD_LAST);
	else if (kind == ANCHOR_NOT_WORD_DELIM)
		tree = anchor_pair(automaton, ANCHOR_INSIDE_WORD, ANCHOR_INSIDE_NOTWORD);
	else
		tree = create_token_tree(automaton, nullptr, nullptr, &p->token);
	if (tree == nullptr)
		return fail(p, REG_ESPACE);
	fetch_token(&p->token, p->input, p->syntax);
	return tree;
}

static TreeNode *parse_char(Parser *p)
{
	TreeNode *tree = create_token_tree(p->automaton, nullptr, nullptr, &p->token);
	if (tree == nullptr)
		return fail(p, REG_ESPACE);
	if (p->input->max_char_bytes == 1)
		return tree;
	// The remaining bytes of a multibyte character are joined here into one subtree, so that a
	// following operator repeats the whole character and not its last byte. Three bytes give ((b1
	// b2) b3).
	while (!re_string_eoi(p->input) && !re_string_first_byte(p->input, p->input->cursor)) {
		fetch_token(&p->token, p->input, p->syntax);
		TreeNode *piece = create_token_tree(p->automaton, nullptr, nullptr, &p->token);
		tree = piece ? create_tree(p->automaton, tree, piece, RX_CONCAT) : nullptr;
		if (tree == nullptr)
			return fail(p, REG_ESPACE);
	}
	return tree;
}

static TreeNode *parse_leaf(Parser *p)
{
	TreeNode *tree = create_token_tree(p->automaton, nullptr, nullptr, &p->token);
	return tree ? tree : fail(p, REG_ESPACE);
}

static TreeNode *parse_backref(Parser *p)
{
	Automaton *automaton = p->automaton;
	int32_t group = p->token.operand.group;
	// The group must already be closed: \1 is accepted only once bit 0 of completed_groups is set.
	if (!(automaton->completed_groups & (uint32_t(1) << group)))
		return fail(p, REG_ESUBREG);
	automaton->used_backref_groups |= uint32_t(1) << group;
	automaton->backref_count++;
	automaton->has_multibyte_node = 1;
	return parse_leaf(p);
}

/* The atom at the current token; *empty tells that the token starts no expression. */
static TreeNode *parse_atom(Parser *p, int32_t nest, bool *empty)
{
	*empty = false;
	// Loops only where RE_CONTEXT_INDEP_OPS makes a leading operator be skipped. The other cases
	// return, leaving the last token of the atom current for parse_expression to step over.
	for (;;) {
		switch (p->token.type) {
		case RX_CHAR:
			return parse_char(p);
		case RX_OPEN_GROUP:
			return parse_sub_exp(p, nest + 1);
		case RX_OPEN_BRACKET:
			return parse_bracket_exp(p->input, p->automaton, &p->token, p->syntax, &p->error);
		case RX_BACKREF:
			return parse_backref(p);
		case RX_OPEN_INTERVAL:
			if (p->syntax & RE_CONTEXT_INVALID_DUP)
				return fail(p, REG_BADRPT);
			[[fallthrough]];
		case RX_STAR:
		case RX_PLUS:
		case RX_QUESTION:
			if (p->syntax & RE_CONTEXT_INVALID_OPS)
				return fail(p, REG_BADRPT);
			if (p->syntax & RE_CONTEXT_INDEP_OPS) {
				fetch_token(&p->token, p->input, p->syntax);
				continue;
			}
			[[fallthrough]];
		case RX_CLOSE_GROUP:
			// The operators above fall through to this case too, so the type is tested again
			// before reporting an unmatched parenthesis.
			if (p->token.type == RX_CLOSE_GROUP && !(p->syntax & RE_UNMATCHED_RIGHT_PAREN_ORD))
				return fail(p, REG_UNMATCHED_RPAREN);
			[[fallthrough]];
		case RX_CLOSE_INTERVAL:
			// An operator, parenthesis or brace that has no special meaning here becomes an
			// ordinary character; operand.byte still holds its byte.
			p->token.type = RX_CHAR;
			return parse_leaf(p);
		case RX_ANY:
			if (p->input->max_char_bytes > 1)
				p->automaton->has_multibyte_node = 1;
			return parse_leaf(p);
		case RX_WORD:
		case RX_NOT_WORD:
			return build_charclass_op(p->automaton, p->buffer->translate, "alnum", "_",
						  p->token.type == RX_NOT_WORD, &p->error);
		case RX_SPACE:
		case RX_NOT_SPACE:
			return build_charclass_op(p->automaton, p->buffer->translate, "space", "",
						  p->token.type == RX_NOT_SPACE, &p->error);
		case RX_BACKSLASH:
			return fail(p, REG_EESCAPE);
		default:
			*empty = true;
			return nullptr;
		}
	}
}

static bool is_repetition(uint32_t type)
{
	return type == RX_STAR || type == RX_PLUS || type == RX_QUESTION || type == RX_OPEN_INTERVAL;
}

static TreeNode *parse_expression(Parser *p, int32_t nest)
{
	if (p->token.type == RX_ANCHOR)
		return parse_anchor(p);
	bool empty;
	TreeNode *tree = parse_atom(p, nest, &empty);
	// An empty atom has consumed nothing, so returning before the fetch leaves the alternation or
	// end token for the callers.
	if (empty || p->error != REG_SUCCESS)
		return nullptr;
	fetch_token(&p->token, p->input, p->syntax);
	// Each turn wraps the tree built so far, so operators that were not merged nest from left to
	// right.
	while (is_repetition(p->token.type)) {
		tree = parse_dup_op(p, tree);
		if (p->error != REG_SUCCESS)
			return nullptr;
		if ((p->syntax & RE_CONTEXT_INVALID_DUP) &&
		    (p->token.type == RX_STAR || p->token.type == RX_OPEN_INTERVAL))
			return fail(p, REG_BADRPT, tree);
	}
	return tree;
}

// At nesting level 0 a closing parenthesis does not end the branch; it goes on to parse_atom,
// which rejects it or takes it literally.
static bool ends_branch(const Parser *p, int32_t nest)
{
	uint32_t type = p->token.type;
	return type == RX_ALT || type == RX_END || (nest != 0 && type == RX_CLOSE_GROUP);
}

static TreeNode *parse_branch(Parser *p, int32_t nest)
{
	TreeNode *tree = parse_expression(p, nest);
	if (p->error != REG_SUCCESS)
		return nullptr;
	while (!ends_branch(p, nest)) {
		TreeNode *expression = parse_expression(p, nest);
		if (p->error != REG_SUCCESS)
			return fail(p, p->error, tree);
		// An empty expression, such as a{0}, adds no node. The others are chained to the left, so
		// abc becomes ((a b) c).
		if (tree && expression) {
			TreeNode *joined = create_tree(p->automaton, tree, expression, RX_CONCAT);
			if (joined == nullptr) {
				free_subtree(expression);
				return fail(p, REG_ESPACE, tree);
			}
			tree = joined;
		} else if (tree == nullptr)
			tree = expression;
	}
	return tree;
}

static TreeNode *parse_reg_exp(Parser *p, int32_t nest)
{
	TreeNode *tree = parse_branch(p, nest);
	if (p->error != REG_SUCCESS)
		return nullptr;
	while (p->token.type == RX_ALT) {
		fetch_token(&p->token, p->input, p->syntax | RE_CARET_ANCHORS_HERE);
		TreeNode *branch = nullptr;
		// An empty alternative, as in a| or a||b, keeps branch null, and the RX_ALT node then has
		// a missing side that stands for the empty match.
		if (!ends_branch(p, nest)) {
			branch = parse_branch(p, nest);
			if (p->error != REG_SUCCESS)
				return fail(p, p->error, tree);
		}
		TreeNode *alternation = create_tree(p->automaton, tree, branch, RX_ALT);
		if (alternation == nullptr) {
			free_subtree(branch);
			return fail(p, REG_ESPACE, tree);
		}
		tree = alternation;
	}
	return tree;
}

TreeNode *parse(InputString *pattern, PatternBuffer *buffer, RegexSyntax syntax, int *error)
{
	Parser p{pattern, buffer, buffer->engine, syntax, {}, REG_SUCCESS};
	p.automaton->syntax = syntax;
	fetch_token(&p.token, pattern, syntax | RE_CARET_ANCHORS_HERE);
	TreeNode *tree = parse_reg_exp(&p, 0);
	*error = p.error;
	if (p.error != REG_SUCCESS)
		return nullptr;
	// An RX_END leaf closes the tree after the last expression. For an empty pattern that leaf is
	// the root by itself.
	TreeNode *end = create_tree(p.automaton, nullptr, nullptr, RX_END);
	TreeNode *root = end && tree ? create_tree(p.automaton, tree, end, RX_CONCAT) : end;
	// Reached when either node could not be made; the parsed tree is still owned here and has to
	// be released.
	if (root == nullptr) {
		free_subtree(tree);
		*error = REG_ESPACE;
	}
	return root;
}
