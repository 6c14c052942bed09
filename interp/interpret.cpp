/*
 * interpret.cpp: the instruction interpreter, built twice from the body
 * in interpret.h: r_interpret runs instructions plainly, h_interpret calls
 * the registered execution hooks around each one. The helpers here hold
 * the longer or rarer steps (variable, element and field access, calls,
 * for-in set-up, matching, exit) so that the loop body stays short; the
 * record-loop steps come from the input side through interp.h.
 */
#include "interp/frame.h"
#include "core/instr.h"

#include "array/array.h"
#include "builtin/builtin.h"
#include "extension/ext.h"
#include "io/io.h"
#include "parser/parser.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <malloc.h>

/* The array and subscript that an element assignment leaves for its store hook. */
struct PendingStore {
	Node *array;
	Node *subs;
};

/* A plain number owned by one slot may be changed in place. */
static inline bool in_place(const Node *t)
{
	return t->refcount == 1 && t->flags == (MALLOC | NUMCUR | NUMBER);
}

/* A value that is a machine number only: no text to consult, no conversion due. */
static inline bool plain_number(const Node *t)
{
	return (t->flags & (NUMBER | MAYBE_NUM | INTIND | MPFN | MPZN)) == NUMBER && t->type == Node_val;
}

/* make_number, built in place while the plain number back end is in use. */
static inline Node *new_number(double d)
{
	if (make_number != r_make_number)
		return make_number(d);
	return new_value_cell(MALLOC | NUMCUR | NUMBER, d);
}

/* DEREF that frees a plain number without leaving the loop. */
static inline void release(Node *t)
{
	if (t->refcount-- != 1)
		return;
	if ((t->flags & ~NUMINT) == (MALLOC | NUMCUR | NUMBER))
		freenode(t);
	else
		r_unref(t);
}

/* The truth of a condition value, a number decided on the spot. */
static inline bool truth(Node *t)
{
	return plain_number(t) ? t->numval != 0 : eval_condition(t);
}

/* fmod, by integer division when both operands are exact integers of at most 53 bits. */
static inline double awk_fmod(double x, double y)
{
	const double limit = 9007199254740992.0;
	if (x >= -limit && x <= limit && y >= -limit && y <= limit) {
		int64_t xi = (int64_t) x, yi = (int64_t) y;
		if ((double) xi == x && (double) yi == y && yi != 0)
			return std::copysign((double) (xi % yi), x);
	}
	return std::fmod(x, y);
}

/* The name is the one written in the program: a parameter's, not its caller's variable's. */
static inline void lint_uninitialized(const char *name, bool is_param)
{
	if (is_param)
		lintwarn(_("reference to uninitialized argument `%s'"), name);
	else
		lintwarn(_("reference to uninitialized variable `%s'"), name);
}

/* ------------------------------------------------------- variable access */

Node **r_get_lhs(Node *n, bool reference)
{
	bool is_param = false;
	if (n->type == Node_param_list) {
		n = param_local(n);
		is_param = true;
	}
	switch (n->type) {
	case Node_var:
		break;
	case Node_var_new:
		n->type = Node_var;
		n->var_value = dupnode(Nnull_string);
		break;
	case Node_var_array:
		fatal(_("attempt to use array `%s' in a scalar context"), array_vname(n));
	case Node_array_ref:
		if (n->orig_array->type == Node_var_array)
			fatal(_("attempt to use array `%s' in a scalar context"), array_vname(n));
		if (n->orig_array->type != Node_var) {
			n->orig_array->type = Node_var;
			n->orig_array->var_value = dupnode(Nnull_string);
		}
		n->type = Node_var;
		n->var_value = dupnode(Nnull_string);
		break;
	default:
		cant_happen();
	}
	if (do_lint() && reference && n->var_value == Nnull_string)
		lint_uninitialized(n->vname, is_param);
	return &n->var_value;
}

/* The value slot of a variable for a store: its own slot while it holds a value. */
static inline Node **var_slot(Node *m, bool reference, const Instruction *pc)
{
	if (m->type == Node_var && m->var_value != Nnull_string)
		return &m->var_value;
	record_line(pc);
	return r_get_lhs(m, reference);
}

/* Op_push and Op_push_arg: the value (one more reference) or, for an argument, an array. */
static Node *push_variable(Node *m, bool as_arg)
{
	bool is_param = false;
	const char *name = m->vname;
	if (m->type == Node_param_list) {
		m = param_local(m);
		is_param = true;
		name = m->vname;
		if (m->type == Node_array_ref) {
			if (m->orig_array->type == Node_var)
				m->type = Node_var_new;
			else
				m = m->orig_array;
		}
	}
	switch (m->type) {
	case Node_var:
		if (do_lint() && m->var_value == Nnull_string)
			lint_uninitialized(name, is_param);
		return dupnode(m->var_value);
	case Node_var_new:
		m->type = Node_var;
		m->var_value = dupnode(Nnull_string);
		if (do_lint())
			lint_uninitialized(name, is_param);
		return dupnode(Nnull_string);
	case Node_var_array:
		if (as_arg)
			return m;
		fatal(_("attempt to use array `%s' in a scalar context"), array_vname(m));
	default:
		cant_happen();
	}
}

/* Op_push_param: a scalar parameter's value, else the symbol for the callee to resolve. */
static Node *push_param(Node *m)
{
	Node *cell = m->type == Node_param_list ? param_local(m) : m;
	if (cell->type == Node_var)
		return dupnode(cell->var_value);
	return m;
}

static Node *push_constant(Node *m)
{
	if ((m->flags & INTLSTR) != 0 && !do_traditional()) {
		const char *text = dgettext(run_state.TEXTDOMAIN, m->stptr);
		return make_string(text, std::strlen(text));
	}
	return dupnode(m);
}

/* ------------------------------------------------------------- fields */

Node **r_get_field(Node *t, VarHook *assign, bool reference)
{
	if (assign != nullptr)
		*assign = nullptr;
	if (do_lint() && (t->flags & NUMBER) == 0) {
		lintwarn(_("attempt to field reference from non-numeric value"));
		if (force_string(t)->stlen == 0)
			lintwarn(_("attempt to field reference from null string"));
	}
	double d = force_number(t)->numval;
	int64_t n;
	if (!double_to_bounded_int(d, 0, MAX_FIELD, &n)) {
		/* A field past the last one a record can have reads as empty. */
		if (!(d > 0))
			fatal(_("attempt to access field %ld"),
			      (long) (std::isnan(d) ? -1 : (d < LONG_MIN ? LONG_MIN : double_to_int(d))));
		n = MAX_FIELD;
	}
	/* A read of a field already split, or of a current $0, takes the slot. */
	Node **lhs;
	if (assign == nullptr && n <= io_state.parse_high_water && (n > 0 || io_state.field0_valid))
		lhs = &io_state.fields_arr[n];
	else
		lhs = get_field(n, assign);
	if (do_lint() && reference && (*lhs == Null_field || *lhs == Nnull_string))
		lintwarn(_("reference to uninitialized field `$%ld'"), n);
	return lhs;
}

/* The slot of a field read by a machine number, when the reference has
 * nothing to report (r_get_field's checks would all pass); else null. */
static inline Node **read_field_slot(const Node *t)
{
	if (!plain_number(t) || do_lint())
		return nullptr;
	double d = t->numval;
	if (!(d >= 0 && d <= (double) MAX_FIELD))
		return nullptr;
	long n = (long) d;
	if (n <= io_state.parse_high_water && (n > 0 || io_state.field0_valid))
		return &io_state.fields_arr[n];
	return get_field(n, nullptr);
}

/* ----------------------------------------------------------- elements */

static inline Node *pop_subscript(long count)
{
	return count == 1 ? POP_SCALAR() : concat_exp((int) count, true);
}

static void lint_missing_element(Node *array, Node *subs, bool reference)
{
	if (in_array(array, subs) != nullptr)
		return;
	force_string(subs);
	if (reference)
		lintwarn(_("reference to uninitialized element `%s[\"%.*s\"]'"), array_vname(array), (int) subs->stlen, subs->stptr);
	if (subs->stlen == 0)
		lintwarn(_("subscript of array `%s' is null string"), array_vname(array));
}

static void lint_extension_table(const char *name)
{
	static bool funtab_warned, symtab_warned;
	bool *warned = std::strcmp(name, "FUNCTAB") == 0 ? &funtab_warned : &symtab_warned;
	if (!*warned) {
		*warned = true;
		lintwarn(_("%s is a tesk extension"), name);
	}
}

/* Op_subscript: the element's value (one more reference) or its sub-array. */
static Node *subscript_value(long count)
{
	Node *subs = pop_subscript(count);
	Node *array = POP_ARRAY();
	if (do_lint())
		lint_missing_element(array, subs, true);
	if (array == symbol_state.func_table) {
		if (do_lint())
			lint_extension_table("FUNCTAB");
		return subs;
	}
	if (array == symbol_state.symbol_table)
		update_global_values();
	Node *r = assoc_value(array, subs);
	DEREF(subs);
	if (array == symbol_state.symbol_table) {
		if (do_lint())
			lint_extension_table("SYMTAB");
		if (r->type == Node_var) {
			r = r->var_value;
			r->refcount++;
		}
	}
	return r;
}

[[noreturn]] static void scalar_as_array(Node *array, Node *subs)
{
	force_string(subs);
	fatal(_("attempt to use scalar `%s[\"%.*s\"]' as an array"), array_vname(array), (int) subs->stlen, subs->stptr);
}

[[noreturn]] static void element_array_fatal(Node *array, Node *subs)
{
	force_string(subs);
	fatal(_("attempt to use array `%s[\"%.*s\"]' in a scalar context"), array_vname(array), (int) subs->stlen, subs->stptr);
}

/* Op_sub_array: the sub-array at the subscript, made when absent. */
static Node *sub_array(long count)
{
	Node *subs = pop_subscript(count);
	Node *array = POP_ARRAY();
	Node *r = in_array(array, subs);
	if (r == nullptr) {
		r = make_array();
		r->parent_array = array;
		force_string(subs);
		r->vname = estrdup(subs->stptr, subs->stlen);
		Node **lhs = assoc_lookup(array, subs);
		unref(*lhs);
		*lhs = r;
		if (array->array_func->store != nullptr)
			array->array_func->store(array, subs);
	} else if (r->type != Node_var_array)
		scalar_as_array(array, subs);
	DEREF(subs);
	return r;
}

/* The slot of a SYMTAB element that names a variable is the variable's own. */
static Node **symtab_slot(Node **lhs)
{
	Node *v = *lhs;
	if (v->type != Node_var && v->type != Node_var_new)
		return lhs;
	update_global_values();
	if (v->type == Node_var_new) {
		v->type = Node_var;
		v->var_value = dupnode(Nnull_string);
	}
	return &v->var_value;
}

/* Op_subscript_lhs: the element's value slot. */
/* The value slot of array[subs] for an assignment. */
static Node **element_slot(Node *array, Node *subs)
{
	Node **lhs = assoc_lookup(array, subs);
	if ((*lhs)->type == Node_var_array)
		element_array_fatal(array, subs);
	if (array == symbol_state.func_table)
		fatal(_("cannot assign to elements of FUNCTAB"));
	if (array == symbol_state.symbol_table)
		lhs = symtab_slot(lhs);
	return lhs;
}

static Node **subscript_slot(Instruction *pc, PendingStore *pending)
{
	Node *subs = pop_subscript(pc->sub_count);
	Node *array = POP_ARRAY();
	if (do_lint())
		lint_missing_element(array, subs, pc->do_reference != 0);
	Node **lhs = element_slot(array, subs);
	if (array->array_func->store != nullptr) {
		/* a store left pending by code that a getline ran in between is dropped */
		if (pending->subs != nullptr)
			DEREF(pending->subs);
		pending->array = array;
		pending->subs = subs;
	} else
		DEREF(subs);
	return lhs;
}

/* Op_store_sub: a[i] = value fused into one step. */
static void store_element(Instruction *pc)
{
	Node *array = force_array(pc->memory, true);
	Node *subs = pop_subscript(pc->expr_count > 0 ? pc->expr_count : 1);
	Node **lhs = element_slot(array, subs);
	unref(*lhs);
	*lhs = POP_KEPT();
	if (array->array_func->store != nullptr)
		array->array_func->store(array, subs);
	DEREF(subs);
}

/* Whether the hook after an assignment runs, by the statement that assigned. */
static bool hook_due(long ctxt)
{
	if (ctxt == Op_sub_builtin)
		return (long) force_number(TOP())->numval != 0;
	if (ctxt == Op_K_getline || ctxt == Op_K_getline_redir)
		return (long) force_number(TOP())->numval > 0;
	return true;
}

static void subscript_assign(Instruction *pc, PendingStore *pending)
{
	if (pending->subs == nullptr)
		return;
	if (stack_empty() || hook_due(pc->assign_ctxt))
		pending->array->array_func->store(pending->array, pending->subs);
	DEREF(pending->subs);
	pending->subs = nullptr;
	pending->array = nullptr;
}

/* ------------------------------------------------------- concatenation */

/* Room for len + 2 bytes in t1's own buffer, grown geometrically so that a
 * run of appends copies each byte a bounded number of times. */
static void reserve_text(Node *t1, size_t len)
{
	size_t need = len + 2;
	if (malloc_usable_size(t1->stptr) >= need)
		return;
	size_t room = t1->stlen + t1->stlen / 2 + 16;
	if (room < need)
		room = need;
	erealloc(t1->stptr, char *, room, "r_interpret");
}

/* Op_assign_concat: x = x y, extending x in place while it holds the only reference. */
static void assign_concat(Instruction *pc)
{
	Node **lhs = var_slot(pc->memory, false, pc);
	Node *t1 = force_string(*lhs);
	Node *t2 = POP_STRING();
	size_t len = t1->stlen + t2->stlen;

	if (t1 != t2 && t1->refcount == 1 && (t1->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR)) {
		reserve_text(t1, len);
		std::memcpy(t1->stptr + t1->stlen, t2->stptr, t2->stlen);
		t1->stlen = len;
		t1->stptr[len] = '\0';
		t1->flags &= ~(NUMCUR | NUMBER | NUMINT | MAYBE_NUM);
		t1->flags |= STRING;
		t1->stfmt = -1;
		append_text_forms(t1, t2);
	} else {
		char *p;
		emalloc(p, char *, len + 2, "r_interpret");
		std::memcpy(p, t1->stptr, t1->stlen);
		std::memcpy(p + t1->stlen, t2->stptr, t2->stlen);
		unref(*lhs);
		*lhs = make_str_node(p, len, STR_ADOPT);
	}
	DEREF(t2);
}

/* ----------------------------------------------------------- comparison */

/* Pops both operands of a comparison and answers their order. */
static int cmp_scalars()
{
	Node *t2 = POP_SCALAR();
	Node *t1 = POP();
	if (t1->type == Node_var_array) {
		DEREF(t2);
		scalar_context_fatal(t1);
	}
	int d = cmp_nodes(t1, t2);
	DEREF(t1);
	DEREF(t2);
	return d;
}

/* ------------------------------------------------------------- matching */

/* Op_match, Op_nomatch: pops the subject (and a dynamic pattern's text). */
static bool match_operator(Node *re)
{
	if (re->type == Node_dynregex) {
		/* The pattern's text outlives the statement: a field's is copied. */
		Node *pattern = force_string(POP_KEPT());
		unref(re->regex_expr);
		re->regex_expr = pattern;
	}
	Node *t1 = TOP_STRING();
	bool found = match_regex(re, t1);
	eval_state.stack_ptr--;
	DEREF(t1);
	return found;
}

static bool match_record(Node *re)
{
	Node *t1 = force_string(*get_field(0, nullptr));
	return match_regex(re, t1);
}

static Node *push_regex(Node *re)
{
	if (re->type == Node_dynregex) {
		/* The pattern's text outlives the statement: a field's is copied. */
		Node *t1 = force_string(POP_KEPT());
		unref(re->regex_expr);
		re->regex_expr = t1;
	}
	return re;
}

/* Op_K_case: true when the case matches the switch value on top. */
static bool case_matches(Instruction *pc)
{
	if (case_match_exp(pc)) {
		Node *re = POP();
		Node *t1 = TOP_STRING();
		return match_regex(re, t1);
	}
	Node *t2 = POP_SCALAR();
	Node *t1 = TOP_SCALAR();
	bool eq = cmp_nodes(t1, t2) == 0;
	DEREF(t2);
	return eq;
}

/* ---------------------------------------------------------------- for-in */

static Node *sorted_in_key;

static const char *sorted_in_order()
{
	if (sorted_in_key == nullptr)
		sorted_in_key = make_string("sorted_in", 9);
	if (do_posix() || PROCINFO_node == nullptr)
		return "@unsorted";
	Node *v = in_array(PROCINFO_node, sorted_in_key);
	if (v == nullptr || v->type != Node_val)
		return "@unsorted";
	v = force_string(v);
	return v->stlen > 0 ? v->stptr : "@unsorted";
}

/* Op_arrayfor_init: pushes the loop state; false when there is nothing to visit. */
static bool arrayfor_init()
{
	Node *array = POP_ARRAY();
	size_t num_elems = assoc_length(array);
	ForInList *list = nullptr;
	if (num_elems > 0)
		list = forin_list(array, sorted_in_order());
	Node *r = getnode();
	std::memset(r, 0, sizeof(Node));
	r->type = Node_arrayfor;
	r->for_list = list;
	r->for_list_size = num_elems;
	r->cur_idx = -1;
	r->for_array = array;
	/* A sub-array deleted in the loop body stays readable until the loop ends. */
	if (array->parent_array != nullptr) {
		array_state.sort_hold_depth++;
		r->for_hold = 1;
	}
	PUSH(r);
	return num_elems > 0;
}

/* Op_arrayfor_incr: false at the end of the list. */
static bool arrayfor_next(Instruction *pc)
{
	Node *r = TOP();
	if (++r->cur_idx == (long) r->for_list_size) {
		Node *array = r->for_array;
		record_line(pc);
		if (do_lint() && assoc_length(array) != r->for_list_size)
			lintwarn(_("for loop: array `%s' changed size from %ld to %ld during loop execution"),
				array_vname(array), (long) r->for_list_size, (long) assoc_length(array));
		return false;
	}
	Node **lhs = var_slot(pc->array_var, false, pc);
	unref(*lhs);
	*lhs = forin_index(r->for_list, r->cur_idx);
	return true;
}

/* ---------------------------------------------------------------- calls */

/* Op_func_call: the function's first instruction, or pc itself once
 * rewritten into an extension call. */
static Instruction *call_function(Instruction *pc)
{
	record_line(pc);
	Node *f = pc->func_node;
	if (f == nullptr) {
		f = lookup(pc->func_name);
		if (f == nullptr || (f->type != Node_func && f->type != Node_ext_func && f->type != Node_old_ext_func))
			fatal(_("function `%s' not defined"), pc->func_name);
		pc->func_node = f;
	}
	if (f->type == Node_func)
		return setup_frame(pc);
	Instruction *sym = f->code_ptr;
	char *name = pc->func_name;
	long nargs = call_arg_count(pc);
	pc->opcode = f->type == Node_ext_func ? Op_ext_builtin : Op_old_ext_builtin;
	pc->builtin = sym->builtin;
	pc->expr_count = nargs;
	ext_builtin_name(pc) = name;
	ext_builtin_declared_args(pc) = sym->declared_args;
	return pc;
}

static Instruction *call_indirect(Instruction *pc)
{
	long nargs = call_arg_count(pc);
	Node *name = PEEK(nargs);
	if (name->type != Node_val)
		fatal(_("indirect function call requires a simple scalar value"));
	name = force_string(name);
	Node *f = pc->func_node;
	if (name->stlen == 0)
		f = nullptr;
	else if (f == nullptr || std::strlen(f->vname) != name->stlen || std::memcmp(f->vname, name->stptr, name->stlen) != 0) {
		char save = name->stptr[name->stlen];
		name->stptr[name->stlen] = '\0';
		f = lookup(name->stptr);
		name->stptr[name->stlen] = save;
	}
	if (f == nullptr || f->type != Node_func) {
		if (f != nullptr && (f->type == Node_ext_func || f->type == Node_old_ext_func))
			fatal(_("cannot (yet) call extension functions indirectly"));
		fatal(_("function called indirectly through `%s' does not exist"), pc->func_name);
	}
	pc->func_node = f;
	return setup_frame(pc);
}

/* Op_ext_builtin, Op_old_ext_builtin: the arguments stay on the stack during the call. */
static Node *call_extension(Instruction *pc)
{
	long nargs = pc->expr_count;
	/* Extensions take texts as NUL-terminated strings; a field's is not. */
	for (long i = 0; i < nargs; i++) {
		Node **item = eval_state.stack_ptr - i;
		if ((*item)->type == Node_val && ((*item)->flags & MALLOC) == 0) {
			Node *copy = r_dupnode(*item);
			DEREF(*item);
			*item = copy;
		}
	}
	PUSH_CODE(pc);
	Node *r = pc->opcode == Op_ext_builtin ? ext_call(pc, (int) nargs) : pc->builtin((int) nargs);
	(void) POP_CODE();
	while (nargs-- > 0) {
		Node *t = POP();
		if (t->type == Node_val)
			DEREF(t);
	}
	return r;
}

/* --------------------------------------------------------- next and exit */

/* The exit status from a value: its number truncated, taken modulo 2^32;
 * a NaN or an infinity gives 0. */
static int exit_status(double d)
{
	if (!std::isfinite(d))
		return 0;
	d = double_to_int(d);
	if (d >= INT32_MIN && d <= INT32_MAX)
		return (int) d;
	return (int) (uint32_t) (uint64_t) (int64_t) std::fmod(d, 4294967296.0);
}

static Instruction *do_exit(Instruction *pc)
{
	if (core_state.currule == RULE_NONE)
		fatal(_("`exit' cannot be called in the current context"));
	Node *t1 = POP_SCALAR();
	/* A bare exit leaves the status of an earlier exit as it was. */
	if (!(core_state.exiting && exit_expr_count(pc) == 0))
		core_state.exit_val = exit_status(force_number(t1)->numval);
	core_state.exiting = true;
	DEREF(t1);
	if (core_state.currule == RULE_BEGINFILE || core_state.currule == RULE_ENDFILE)
		(void) pop_exec_state(&core_state.currule, &core_state.source, nullptr);
	(void) unwind_stack(0);
	return core_state.currule == RULE_END ? pc->target_atexit : pc->target_end;
}

static Instruction *do_next(Instruction *pc)
{
	if (core_state.currule != RULE_MAIN)
		fatal(_("`next' cannot be called from a `%s' rule"), ruletab[core_state.currule]);
	(void) unwind_stack(0);
	return pc->target_jmp;
}

static void do_lint_step(Instruction *pc)
{
	if (!do_lint())
		return;
	if (pc->lint_type == LINT_assign_in_cond)
		lintwarn(_("assignment used in conditional context"));
	else if (pc->lint_type == LINT_no_effect)
		lintwarn(_("statement has no effect"));
	else
		cant_happen();
}

/* The opcode and the line mark in one load: an unmarked instruction's key is its opcode. */
static inline unsigned dispatch_key(const Instruction *pc)
{
	return pc->opcode | (unsigned) pc->line_mark << 8;
}

[[noreturn]] static void unknown_opcode(Instruction *pc)
{
	fatal(_("Sorry, don't know how to interpret `%s'"), opcode2str(pc->opcode));
}

/* ------------------------------------------------------- the two builds */

#define INTERPRET_HOOKED 0
#define INTERPRET_NAME r_interpret
#include "interp/interpret.h"
#undef INTERPRET_NAME
#undef INTERPRET_HOOKED

#define INTERPRET_HOOKED 1
#define INTERPRET_NAME h_interpret
#include "interp/interpret.h"
#undef INTERPRET_NAME
#undef INTERPRET_HOOKED
