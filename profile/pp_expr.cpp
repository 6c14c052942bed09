/*
 * pp_expr.cpp: the printer's text stack and the expression forms. The
 * instruction list is postfix code, so each instruction that computes a
 * value pops the texts of its operands and pushes the text of the whole
 * expression, parenthesizing operands as the precedence rules require.
 * Also the quoting of strings and regular expressions and the printing
 * of numbers. Statements, rules and functions are in pprint.cpp.
 */
#include "profile/pp_int.h"
#include "core/instr.h"
#include "interp/interp.h"
#include "parser/parser.h"
#include "io/io.h"

#include <cctype>
#include <cstring>

/* ------------------------------------------------------ the text stack */

void pp_push(OpCode type, char *text, int flag)
{
	// A stack entry is a plain Node whose type field holds an opcode instead of a NodeType. That
	// opcode is what the precedence tests later read to decide on parentheses.
	Node *n = getnode();
	n->type = static_cast<NodeType>(type);
	n->flags = static_cast<uint32_t>(flag);
	n->pp_text = text;
	n->pp_len = std::strlen(text);
	n->link = pp_state.pp_stack;
	pp_state.pp_stack = n;
}

// The entry passes to the caller, who must release it with pp_free. An empty stack means that the
// pushes and pops of the forms do not match.
Node *pp_pop()
{
	Node *n = pp_state.pp_stack;
	if (n == nullptr)
		cant_happen();
	pp_state.pp_stack = n->link;
	return n;
}

void pp_free(Node *n)
{
	// Borrowed texts, such as variable names and the empty literal, belong to others and must
	// outlive the entry.
	if ((n->flags & PP_OWNED) != 0)
		efree(n->pp_text);
	freenode(n);
}

void pp_drop()
{
	pp_free(pp_pop());
}

// Answers a new string the caller must free. Empty parts are fine, so with two of them it serves
// as a plain copy.
char *pp_concat(const char *s1, const char *s2, const char *s3)
{
	size_t l1 = std::strlen(s1), l2 = std::strlen(s2), l3 = std::strlen(s3);
	char *str;
	emalloc(str, char *, l1 + l2 + l3 + 1, "pp_concat");
	std::memcpy(str, s1, l1);
	std::memcpy(str + l1, s2, l2);
	std::memcpy(str + l1 + l2, s3, l3 + 1);
	return str;
}

/* Pops n entries into pp_args[1..n], the deepest first. */
void pop_args(long n)
{
	// The array only grows and is reused by later calls. Slot 0 is unused: 3 entries need indexes
	// 1 to 3, and 5 slots are asked for.
	if (n + 2 > pp_state.npp_args) {
		pp_state.npp_args = n + 2;
		if (pp_state.pp_args == nullptr)
			emalloc(pp_state.pp_args, Node **, pp_state.npp_args * sizeof(Node *), "pp_list");
		else
			erealloc(pp_state.pp_args, Node **, pp_state.npp_args * sizeof(Node *), "pp_list");
	}
	// The last operand is on top of the stack, so filling from the end restores source order.
	for (long i = n; i > 0; i--)
		pp_state.pp_args[i] = pp_pop();
}

/* Joins pp_args[1..n] and frees them. */
char *join_args(long n, const char *brackets, const char *separator)
{
	size_t seplen = std::strlen(separator);
	// The length is summed before anything is written. For "a" and "b" with "()" and ", " it is 2
	// + 1 + 2 + 1 = 6, the length of "(a, b)"; with no entries just the brackets remain.
	size_t len = brackets != nullptr ? 2 : 0;
	for (long i = 1; i <= n; i++)
		len += pp_state.pp_args[i]->pp_len + (i > 1 ? seplen : 0);
	char *str;
	emalloc(str, char *, len + 1, "pp_list");
	char *s = str;
	if (brackets != nullptr)
		*s++ = brackets[0];
	for (long i = 1; i <= n; i++) {
		if (i > 1) {
			std::memcpy(s, separator, seplen);
			s += seplen;
		}
		std::memcpy(s, pp_state.pp_args[i]->pp_text, pp_state.pp_args[i]->pp_len);
		s += pp_state.pp_args[i]->pp_len;
		pp_free(pp_state.pp_args[i]);
	}
	if (brackets != nullptr)
		*s++ = brackets[1];
	*s = '\0';
	return str;
}

char *pp_list(long nargs, const char *brackets, const char *separator)
{
	// The entries wait in the shared pp_args between these two calls, so no other pop_args may
	// come between them.
	pop_args(nargs);
	return join_args(nargs, brackets, separator);
}

void pp_parenthesize(Node *n)
{
	// The new text is built before the old one is freed. The entry then owns its text even if it
	// was borrowed before, while its opcode stays that of the inner expression.
	char *str = pp_concat("(", n->pp_text, ")");
	if ((n->flags & PP_OWNED) != 0)
		efree(n->pp_text);
	n->pp_text = str;
	n->pp_len += 2;
	n->flags = PP_OWNED;
}

/* ------------------------------------------------------------ precedence */

static const struct {
	// A higher level binds tighter. Shorter rows are filled up with zeros, and prec_level refuses
	// to match Op_illegal.
	int level;
	OpCode ops[13];
} prec_rows[] = {
	{15, {Op_subscript, Op_match_rec, Op_K_delete_loop, Op_builtin, Op_func_call, Op_push, Op_push_i,
	      Op_push_re, Op_push_array, Op_push_param, Op_push_lhs, Op_subscript_lhs}},
	{14, {Op_field_spec, Op_field_spec_lhs}},
	{13, {Op_exp, Op_exp_i}},
	{12, {Op_preincrement, Op_predecrement, Op_postincrement, Op_postdecrement}},
	{11, {Op_unary_minus, Op_not}},
	{10, {Op_times, Op_times_i, Op_quotient, Op_quotient_i, Op_mod, Op_mod_i}},
	{9, {Op_plus, Op_plus_i, Op_minus, Op_minus_i}},
	{8, {Op_concat, Op_assign_concat}},
	{7, {Op_equal, Op_notequal, Op_greater, Op_leq, Op_geq, Op_match, Op_nomatch}},
	{6, {Op_K_getline_redir, Op_K_getline}},
	{5, {Op_less, Op_in_array}},
	{4, {Op_and}},
	{3, {Op_or}},
	{2, {Op_cond_exp}},
	{1, {Op_assign, Op_assign_times, Op_assign_quotient, Op_assign_mod, Op_assign_plus, Op_assign_minus,
	     Op_assign_exp}},
};

int prec_level(OpCode type)
{
	for (const auto &row : prec_rows)
		for (OpCode op : row.ops)
			if (op == type && op != Op_illegal)
				return row.level;
	// An opcode in no row, such as Op_sub_builtin, gets the lowest level. That alone brings no
	// parentheses, because the callers also ask is_binary.
	return 0;
}

// Tells which texts a neighbouring operator could split, so it also covers assignment, getline and
// the conditional. Calls, constants and unary forms answer false.
bool is_binary(OpCode type)
{
	switch (type) {
	case Op_times: case Op_times_i: case Op_quotient: case Op_quotient_i: case Op_mod: case Op_mod_i:
	case Op_plus: case Op_plus_i: case Op_minus: case Op_minus_i: case Op_exp: case Op_exp_i:
	case Op_concat:
	case Op_equal: case Op_notequal: case Op_less: case Op_greater: case Op_leq: case Op_geq:
	case Op_match:
	case Op_assign: case Op_assign_times: case Op_assign_quotient: case Op_assign_mod:
	case Op_assign_plus: case Op_assign_minus: case Op_assign_exp: case Op_assign_concat:
	case Op_and:
	case Op_or:
	case Op_nomatch:
	case Op_K_getline_redir:
	case Op_K_getline:
	case Op_in_array:
	case Op_cond_exp:
		return true;
	default:
		return false;
	}
}

static bool leads_with_minus(const Node *n)
{
	// The text is tested too, because a negative constant such as -3 is pushed as Op_push_i and
	// its opcode does not show the sign.
	return n->pp_text[0] == '-' || pp_type(n) == Op_unary_minus;
}

/*
 * The left operand of ^ is parenthesized also at the same level, and when
 * it is a unary or negative operand, since ^ groups to the right and binds
 * tighter than the unary operators.
 */
static bool left_needs_parens(OpCode type, const Node *left)
{
	int lprec = prec_level(pp_type(left));
	int prec = prec_level(type);
	if (prec == prec_level(Op_exp))
		return (is_binary(pp_type(left)) && lprec <= prec) || pp_type(left) == Op_not || leads_with_minus(left);
	// Other operators group to the left here, so an equal level needs nothing: a - b - c stays as
	// it is, while (a + b) * c has 9 < 10 and keeps its parentheses.
	return lprec < prec && is_binary(pp_type(left));
}

static bool is_comparison(OpCode type)
{
	switch (type) {
	case Op_equal: case Op_notequal: case Op_less: case Op_greater: case Op_leq: case Op_geq:
	case Op_match: case Op_nomatch:
		return true;
	default:
		return false;
	}
}

/* Comparisons do not group with one another, so one inside another keeps its parentheses. */
void parenthesize(OpCode type, Node *left, Node *right)
{
	// Levels alone do not settle this, since < is at 5 and the other comparisons are at 7: the
	// left side of (a == b) < c would lose its parentheses.
	bool compare = is_comparison(type);
	if (left_needs_parens(type, left) || (compare && is_comparison(pp_type(left))))
		pp_parenthesize(left);
	// An equal level counts on the right: without parentheses a - (b - c) would print as a - b -
	// c, which groups the other way.
	if ((prec_level(type) >= prec_level(pp_type(right)) && is_binary(pp_type(right)))
	    || (compare && is_comparison(pp_type(right))))
		pp_parenthesize(right);
}

/*
 * Concatenation has no operator text, so an operand of lower precedence
 * would take its neighbours into itself, and a later operand starting
 * with a minus or ! would read as subtraction or be invalid.
 */
void pp_concat_operand(Node *n, long pos)
{
	// Concatenation is at level 8, so a + b at 9 stays bare, while a < b at 5 is parenthesized. A
	// leading minus matters from the second operand on, as in a (-1).
	OpCode t = pp_type(n);
	if ((is_binary(t) && prec_level(t) < prec_level(Op_concat))
	    || (pos > 1 && (leads_with_minus(n) || t == Op_not)))
		pp_parenthesize(n);
}

/* ---------------------------------------------------- strings and numbers */

char *pp_string(const char *in_str, size_t len, int delim)
{
	// The two arrays run in parallel: the position of a byte in escapes picks its letter, so a new
	// entry must go into both at the same place.
	static const char escapes[] = "\a\b\f\n\r\t\v";
	static const char letters[] = "abfnrtv";
	size_t ofre = len + 5;
	char *obuf;
	emalloc(obuf, char *, ofre, "pp_string");
	size_t olen = 0;
	// Here ofre is the whole capacity, not what is left; it doubles until need more bytes fit.
	auto room = [&](size_t need) {
		while (ofre - olen < need) {
			ofre *= 2;
			erealloc(obuf, char *, ofre, "pp_string");
		}
	};
	obuf[olen++] = static_cast<char>(delim);
	for (size_t i = 0; i < len; i++) {
		unsigned char c = static_cast<unsigned char>(in_str[i]);
		// strchr also finds the terminator, so a zero byte would match past the last letter. It is
		// kept out and written in octal.
		const char *e = c != '\0' ? std::strchr(escapes, c) : nullptr;
		room(8);
		if (delim == '"' && c == '"') {
			obuf[olen++] = '\\';
			obuf[olen++] = '"';
		} else if (e != nullptr) {
			obuf[olen++] = '\\';
			obuf[olen++] = letters[e - escapes];
		} else if (delim == '"' && c == '\\') {
			// Done only between double quotes. In a regular expression a backslash falls through
			// to the plain copy below, since the text already carries its own escapes and doubling
			// would change them.
			obuf[olen++] = '\\';
			obuf[olen++] = '\\';
		} else if (c < 0x80 && (std::isalnum(c) || std::ispunct(c) || c == ' ')) {
			obuf[olen++] = static_cast<char>(c);
		} else {
			// Three digits are always written, so byte 1 becomes \001 and a digit that follows in
			// the text is not read as part of the escape. escape_length relies on this width.
			olen += std::snprintf(obuf + olen, 8, "\\%03o", c);
		}
	}
	room(2);
	obuf[olen++] = static_cast<char>(delim);
	obuf[olen] = '\0';
	return obuf;
}

/* The length of the escape sequence that starts at s (a backslash). */
static size_t escape_length(const char *s)
{
	return s[1] >= '0' && s[1] <= '7' ? 4 : 2;
}

/*
 * Long strings are cut every 70 characters into literals that the reader
 * joins again; a cut never falls inside an escape sequence, where the
 * closing delimiter would be taken as part of the escape.
 */
void pp_string_fp(int (*print_func)(FILE *, const char *, ...), FILE *fp, const char *in_str,
		  size_t len, int delim, bool breaklines)
{
	char *s = pp_string(in_str, len, delim);
	size_t slen = std::strlen(s);
	size_t inside_escape = 0;
	bool cut_due = false;
	for (size_t i = 0; i < slen; i++) {
		// The cut is only noted here and made at the next byte outside an escape. If \n occupies
		// positions 68 and 69, the cut falls due at 69 and is made before 70.
		if (breaklines && (i + 1) % 70 == 0)
			cut_due = true;
		if (inside_escape > 0) {
			inside_escape--;
		} else {
			if (cut_due) {
				print_func(fp, "%c\n%c", delim, delim);
				cut_due = false;
			}
			// The backslash itself is printed in this pass, so only the rest of the escape is
			// counted.
			if (s[i] == '\\' && i + 1 < slen)
				inside_escape = escape_length(s + i) - 1;
		}
		print_func(fp, "%c", s[i]);
	}
	efree(s);
}

char *pp_number(Node *n)
{
	char *str;
	// Six significant digits need at most 13 characters, as in -1.23457e+308, so 16 bytes hold the
	// text and its terminator.
	emalloc(str, char *, 16, "pp_number");
	std::snprintf(str, 16, "%0.*g", 6, n->numval);
	return str;
}

// The answer is a new string in both cases, which the caller frees. A value flagged as a number
// prints as one even if it has a string too.
char *pp_node(Node *n)
{
	if ((n->flags & NUMBER) != 0)
		return pp_number(n);
	return pp_string(n->stptr, n->stlen, '"');
}

const char *redir2str(int redirtype)
{
	// Indexed by the redirection type, so the order must follow its values. The spaces are part of
	// the texts and callers add none.
	static const char *const redirtab[] = {"", " > ", " >> ", " | ", " | ", " < ", " |& "};
	if (redirtype < 0 || redirtype > REDIR_TWO_WAY)
		fatal(_("redir2str: unknown redirection type %d"), redirtype);
	return redirtab[redirtype];
}

/* ------------------------------------------------------------- operands */

const char *pp_var_name(const Node *m)
{
	const char *name = m->vname;
	// While a function is printed, a parameter takes its name from the function's own list by
	// index. The name answered is borrowed, not copied.
	if (m->type == Node_param_list && pp_state.func_params != nullptr)
		name = pp_state.func_params[m->param_index]->vname;
	if (name == nullptr)
		fatal(_("internal error: %s with null vname"), nodetype2str(m->type));
	return name;
}

void pp_push_constant(Node *m)
{
	// Tested by address before the flags are looked at, so this shared value always gives an empty
	// text.
	if (m == Nnull_string) {
		pp_push(Op_push_i, const_cast<char *>(""), PP_BORROWED);
	} else if ((m->flags & NUMBER) != 0) {
		pp_push(Op_push_i, pp_number(m), PP_OWNED);
	} else {
		char *str = pp_string(m->stptr, m->stlen, '"');
		// A string marked for translation is written with a leading underscore, as in _"text".
		if ((m->flags & INTLSTR) != 0) {
			char *tmp = pp_concat("_", str, "");
			efree(str);
			str = tmp;
		}
		pp_push(Op_push_i, str, PP_OWNED);
	}
}

static char *regex_text(const Node *re)
{
	return pp_string(re->regex_text->stptr, re->regex_text->stlen, '/');
}

/* Pushes the joined texts of two entries, freeing them. */
static void push_joined(OpCode type, Node *left, const char *op, Node *right)
{
	// The joined text must be built before the entries are freed, because it copies from both.
	pp_push(type, pp_concat(left->pp_text, op, right->pp_text), PP_OWNED);
	pp_free(left);
	pp_free(right);
}

/* ------------------------------------------------------ expression forms */

Instruction *pp_push_i(Instruction *pc, bool)
{
	pp_push_constant(pc->memory);
	// Forms that need just this instruction answer pc. Those that also print a nested range, such
	// as pp_boolean, answer the instruction where that range stops.
	return pc;
}

Instruction *pp_push_var(Instruction *pc, bool)
{
	pp_push(pc->opcode, const_cast<char *>(pp_var_name(pc->memory)), PP_BORROWED);
	return pc;
}

Instruction *pp_push_re(Instruction *pc, bool)
{
	// Only a constant regex has its text here. For a dynamic one nothing is pushed, and pp_match
	// pops the pattern's text from the stack.
	if (pc->memory->type == Node_regex)
		pp_push(pc->opcode, regex_text(pc->memory), PP_OWNED);
	return pc;
}

Instruction *pp_match(Instruction *pc, bool)
{
	// A dynamic pattern was pushed after the subject, so it must be popped first.
	Node *pattern = pc->memory->type == Node_dynregex ? pp_pop() : nullptr;
	Node *subject = pp_pop();
	if (is_binary(pp_type(subject)))
		pp_parenthesize(subject);
	char *rtext;
	if (pattern != nullptr) {
		if (is_binary(pp_type(pattern)))
			pp_parenthesize(pattern);
		// Copied so that both branches leave a string that is freed in the same way below.
		rtext = pp_concat(pattern->pp_text, "", "");
		pp_free(pattern);
	} else {
		rtext = regex_text(pc->memory);
	}
	char *str = pp_concat(subject->pp_text, op2str(pc->opcode), rtext);
	efree(rtext);
	pp_free(subject);
	pp_push(pc->opcode, str, PP_OWNED);
	return pc;
}

Instruction *pp_binary(Instruction *pc, bool)
{
	Node *right = pp_pop();
	Node *left = pp_pop();
	parenthesize(pc->opcode, left, right);
	push_joined(pc->opcode, left, op2str(pc->opcode), right);
	return pc;
}

Instruction *pp_binary_const(Instruction *pc, bool)
{
	Node *left = pp_pop();
	if (left_needs_parens(pc->opcode, left))
		pp_parenthesize(left);
	// The right operand is held in the instruction itself and was never pushed, so only the left
	// one is popped.
	char *c = pp_node(pc->memory);
	pp_push(pc->opcode, pp_concat(left->pp_text, op2str(pc->opcode), c), PP_OWNED);
	efree(c);
	pp_free(left);
	return pc;
}

Instruction *pp_concat_op(Instruction *pc, bool)
{
	long n = pc->expr_count;
	// Parts joined as a multiple subscript are set apart by commas and need no parentheses;
	// ordinary operands are separated by just a space.
	bool subsep = (pc->concat_flag & CSUBSEP) != 0;
	pop_args(n);
	for (long i = 1; !subsep && i <= n; i++)
		pp_concat_operand(pp_state.pp_args[i], i);
	pp_push(pc->opcode, join_args(n, nullptr, subsep ? ", " : " "), PP_OWNED);
	return pc;
}

Instruction *pp_subscript(Instruction *pc, bool)
{
	// The subscripts lie above the array on the stack and come off first, giving a text such as
	// a[i, j].
	char *subs = pp_list(pc->sub_count, "[]", ", ");
	Node *array = pp_pop();
	pp_push(pc->opcode, pp_concat(array->pp_text, subs, ""), PP_OWNED);
	efree(subs);
	pp_free(array);
	return pc;
}

Instruction *pp_prefix(Instruction *pc, bool)
{
	Node *t = pp_pop();
	pp_push(pc->opcode, pp_concat(op2str(pc->opcode), t->pp_text, ""), PP_OWNED);
	pp_free(t);
	return pc;
}

Instruction *pp_postfix(Instruction *pc, bool)
{
	Node *t = pp_pop();
	pp_push(pc->opcode, pp_concat(t->pp_text, op2str(pc->opcode), ""), PP_OWNED);
	pp_free(t);
	return pc;
}

/* -x, ! x, $x: "--x" and "$x++" would read otherwise, so those operands get parentheses too. */
Instruction *pp_unary(Instruction *pc, bool)
{
	Node *t = pp_pop();
	OpCode type = pp_type(t);
	bool field = pc->opcode == Op_field_spec || pc->opcode == Op_field_spec_lhs;
	// A binary operand is parenthesized whatever its level: $(i + 1) without them would take the
	// field i and then add 1.
	if (is_binary(type) || (pc->opcode == Op_unary_minus && leads_with_minus(t))
	    || (field && (type == Op_postincrement || type == Op_postdecrement)))
		pp_parenthesize(t);
	pp_push(pc->opcode, pp_concat(op2str(pc->opcode), t->pp_text, ""), PP_OWNED);
	pp_free(t);
	return pc;
}

Instruction *pp_assign(Instruction *pc, bool)
{
	// The target is on top because the value is computed before it, the reverse of pp_binary.
	// Assignment groups to the right, so a = b = c needs no parentheses.
	Node *target = pp_pop();
	Node *value = pp_pop();
	push_joined(pc->opcode, target, op2str(pc->opcode), value);
	return pc;
}

Instruction *pp_boolean(Instruction *pc, bool in_for_header)
{
	// On entry only the left operand's text is on the stack. The code of the right one lies
	// between here and the jump target, and printing it pushes the second text popped below.
	pprint(pc->next, pc->target_jmp, in_for_header);
	Node *right = pp_pop();
	Node *left = pp_pop();
	parenthesize(pc->opcode, left, right);
	push_joined(pc->opcode, left, op2str(pc->opcode), right);
	return pc->target_jmp;
}

Instruction *pp_in_array(Instruction *pc, bool)
{
	Node *array = pp_pop();
	char *subs;
	// Several subscripts need the parentheses of (i, j) in a. A single one is copied, so that subs
	// can be freed in either case.
	if (pc->expr_count > 1) {
		subs = pp_list(pc->expr_count, "()", ", ");
	} else {
		Node *sub = pp_pop();
		subs = pp_concat(sub->pp_text, "", "");
		pp_free(sub);
	}
	pp_push(pc->opcode, pp_concat(subs, op2str(pc->opcode), array->pp_text), PP_OWNED);
	efree(subs);
	pp_free(array);
	return pc;
}

static void push_call(OpCode type, const char *prefix, const char *name, long nargs)
{
	char *args = pp_list(nargs, "()", ", ");
	char *fname = pp_concat(prefix, name, "");
	pp_push(type, pp_concat(fname, args, ""), PP_OWNED);
	efree(fname);
	efree(args);
}

Instruction *pp_builtin(Instruction *pc, bool)
{
	const char *name = pc->opcode == Op_builtin ? getfname(pc->builtin) : ext_builtin_name(pc);
	if (name == nullptr)
		fatal(_("internal error: builtin with null fname"));
	// Pushed as Op_builtin for both kinds, so an extension function gets the same precedence level
	// as a built-in one.
	push_call(Op_builtin, "", name, pc->expr_count);
	return pc;
}

Instruction *pp_sub_builtin(Instruction *pc, bool)
{
	const char *name = (pc->sub_flags & GENSUB) != 0 ? "gensub" : (pc->sub_flags & GSUB) != 0 ? "gsub" : "sub";
	push_call(pc->opcode, "", name, pc->expr_count);
	return pc;
}

Instruction *pp_func_call(Instruction *pc, bool)
{
	bool indirect = pc->opcode == Op_indirect_func_call;
	char *args = pp_list(call_arg_count(pc), "()", ", ");
	// An indirect call has one more entry below its arguments. It is dropped, since the name
	// printed after the @ comes from the instruction.
	if (indirect)
		pp_drop();
	char *fname = pp_concat(indirect ? "@" : "", pc->func_name, "");
	pp_push(pc->opcode, pp_concat(fname, args, ""), PP_OWNED);
	efree(fname);
	efree(args);
	return pc;
}

Instruction *pp_getline(Instruction *pc, bool)
{
	// The variable lies above the source, so this order of pops matters. A kind of 0 is the plain
	// getline, which has no source entry.
	Node *var = pc->into_var != 0 ? pp_pop() : nullptr;
	long kind = pc->opcode == Op_K_getline_redir ? pc->redir_type : 0;
	Node *src = kind != 0 ? pp_pop() : nullptr;
	char *g = pp_concat(op2str(pc->opcode), var != nullptr ? " " : "", var != nullptr ? var->pp_text : "");
	// Without a source g itself is pushed and must not be freed; with one, a new text replaces it
	// and g is released.
	char *str = g;
	if (src != nullptr) {
		if (is_binary(pp_type(src)))
			pp_parenthesize(src);
		// For these two kinds the command comes first, as in cmd | getline x; otherwise the source
		// follows, as in getline x < file.
		if (kind == REDIR_PIPE_IN || kind == REDIR_TWO_WAY)
			str = pp_concat(src->pp_text, redir2str((int) kind), g);
		else
			str = pp_concat(g, redir2str((int) kind), src->pp_text);
		efree(g);
		pp_free(src);
	}
	if (var != nullptr)
		pp_free(var);
	pp_push(pc->opcode, str, PP_OWNED);
	return pc;
}

Instruction *pp_line_range(Instruction *pc, bool in_for_header)
{
	// Both ends are nested code: the first runs up to the left end, the second starts just after
	// it. Each leaves one text, which are then joined by a comma.
	pprint(pc->next, range_left_end(pc), in_for_header);
	pprint(range_left_end(pc)->next, range_right_end(pc), in_for_header);
	Node *right = pp_pop();
	Node *left = pp_pop();
	push_joined(pc->opcode, left, ", ", right);
	return range_right_end(pc);
}

Instruction *pp_cond_exp(Instruction *pc, bool in_for_header)
{
	pprint(pc->next, pc->then_start, in_for_header);
	pprint(pc->then_start->next, pc->then_end, in_for_header);
	// The second instruction after the end of the then part carries else_end, and the else code
	// starts right behind it.
	Instruction *e = pc->then_end->next->next;
	pprint(e->next, e->else_end, in_for_header);
	Node *f = pp_pop();
	Node *t = pp_pop();
	Node *c = pp_pop();
	// The fixed characters of the format come to 8 and the terminator to 1, so 10 is enough.
	size_t len = c->pp_len + t->pp_len + f->pp_len + 10;
	char *str;
	emalloc(str, char *, len, "pp_cond_exp");
	// The parentheses are written whatever surrounds the expression, so a conditional inside
	// another one keeps its grouping.
	std::snprintf(str, len, "(%s ? %s : %s)", c->pp_text, t->pp_text, f->pp_text);
	pp_free(c);
	pp_free(t);
	pp_free(f);
	pp_push(pc->opcode, str, PP_OWNED);
	return e->else_end;
}
