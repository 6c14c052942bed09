/*
 * sort.cpp: sorted listing of arrays (assoc_list) with the named orders
 * and user comparison functions, the string comparison they share, and
 * the built-ins asort and asorti. A user comparison function is run
 * through the interpreter (the interpret pointer, which interp/ sets)
 * with a call instruction pushed on the stack.
 */
#include "array/variant.h"
#include "core/instr.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

using Comparator = int (*)(const void *, const void *);

struct SortOrder {
	const char *name;
	Comparator comparator;
	uint32_t kind;
};

int cmp_strings(const Node *t1, const Node *t2)
{
	if (t1->stlen == 0)
		return t2->stlen == 0 ? 0 : -1;
	if (t2->stlen == 0)
		return 1;
	size_t n = t1->stlen < t2->stlen ? t1->stlen : t2->stlen;
	const unsigned char *a = reinterpret_cast<const unsigned char *>(t1->stptr);
	const unsigned char *b = reinterpret_cast<const unsigned char *>(t2->stptr);
	if (core_state.IGNORECASE) {
		if (core_state.tesk_mb_cur_max > 1) {
			int ret = strncasecmpmbs(t1->stptr, t2->stptr, n);
			if (ret != 0)
				return ret;
		} else
			for (size_t i = 0; i < n; i++) {
				signed char c1 = static_cast<signed char>(casetable[a[i]]);
				signed char c2 = static_cast<signed char>(casetable[b[i]]);
				if (c1 != c2)
					return c1 - c2;
			}
	}
	int ret = memcmp(a, b, n);
	if (ret != 0)
		return ret;
	if (t1->stlen == t2->stlen)
		return 0;
	return t1->stlen < t2->stlen ? -1 : 1;
}

static Node *item_index(const void *p) { return static_cast<Node *const *>(p)[0]; }
static Node *item_value(const void *p) { return static_cast<Node *const *>(p)[1]; }

/* Sub-arrays sort after every scalar; two sub-arrays are equal. Answers 2 for two scalars. */
static int cmp_arrays(const Node *v1, const Node *v2)
{
	bool a1 = v1->type == Node_var_array, a2 = v2->type == Node_var_array;
	if (a1)
		return a2 ? 0 : 1;
	return a2 ? -1 : 2;
}

static int cmp_as_strings(Node *t1, Node *t2)
{
	return cmp_strings(force_string(t1), force_string(t2));
}

static int sort_up_index_string(const void *p1, const void *p2)
{
	return cmp_as_strings(item_index(p1), item_index(p2));
}

static int sort_up_index_number(const void *p1, const void *p2)
{
	Node *t1 = item_index(p1), *t2 = item_index(p2);
	int ret = cmp_numbers(t1, t2);
	return ret != 0 ? ret : cmp_as_strings(t1, t2);
}

static int sort_up_value_string(const void *p1, const void *p2)
{
	Node *v1 = item_value(p1), *v2 = item_value(p2);
	int ret = cmp_arrays(v1, v2);
	return ret != 2 ? ret : cmp_as_strings(v1, v2);
}

static int sort_up_value_number(const void *p1, const void *p2)
{
	Node *v1 = item_value(p1), *v2 = item_value(p2);
	int ret = cmp_arrays(v1, v2);
	if (ret != 2)
		return ret;
	ret = cmp_numbers(v1, v2);
	return ret != 0 ? ret : cmp_as_strings(v1, v2);
}

/* Numbers before strings. */
static int sort_up_value_type(const void *p1, const void *p2)
{
	Node *v1 = item_value(p1), *v2 = item_value(p2);
	int ret = cmp_arrays(v1, v2);
	if (ret != 2)
		return ret;
	for (Node *v : { v1, v2 }) {
		if ((v->flags & MAYBE_NUM) != 0)
			force_number(v);
		if ((v->flags & INTIND) != 0)
			force_string(v);
	}
	bool n1 = (v1->flags & NUMBER) != 0, n2 = (v2->flags & NUMBER) != 0;
	if (n1 && n2)
		return cmp_numbers(v1, v2);
	if (n1 && (v2->flags & STRING) != 0)
		return -1;
	if ((v1->flags & STRING) != 0 && n2)
		return 1;
	return cmp_as_strings(v1, v2);
}

static int sort_down_index_string(const void *p1, const void *p2) { return -sort_up_index_string(p1, p2); }
static int sort_down_index_number(const void *p1, const void *p2) { return -sort_up_index_number(p1, p2); }
static int sort_down_value_string(const void *p1, const void *p2) { return -sort_up_value_string(p1, p2); }
static int sort_down_value_number(const void *p1, const void *p2) { return -sort_up_value_number(p1, p2); }
static int sort_down_value_type(const void *p1, const void *p2) { return -sort_up_value_type(p1, p2); }

/* Runs the call that assoc_list pushed, on the two pairs. */
static int sort_user_func(const void *p1, const void *p2)
{
	Instruction *code = TOP()->code_ptr;
	Node *v1 = item_value(p1), *v2 = item_value(p2);
	PUSH(dupnode(item_index(p1)));
	PUSH(v1->type == Node_val ? dupnode(v1) : v1);
	PUSH(dupnode(item_index(p2)));
	PUSH(v2->type == Node_val ? dupnode(v2) : v2);
	eval_state.interpret(code);
	Node *r = POP_SCALAR();
	double d = force_number(r)->numval;
	DEREF(r);
	return d < 0 ? -1 : d > 0 ? 1 : 0;
}

static const SortOrder sort_order_table[] = {
	{ "@ind_str_asc", sort_up_index_string, LIST_ASCENDING | LIST_INDEX_STR | LIST_INDEX },
	{ "@ind_num_asc", sort_up_index_number, LIST_ASCENDING | LIST_INDEX_NUM | LIST_INDEX },
	{ "@val_str_asc", sort_up_value_string, LIST_ASCENDING | LIST_VALUE_STR | LIST_VALUE },
	{ "@val_num_asc", sort_up_value_number, LIST_ASCENDING | LIST_VALUE_NUM | LIST_VALUE },
	{ "@ind_str_desc", sort_down_index_string, LIST_DESCENDING | LIST_INDEX_STR | LIST_INDEX },
	{ "@ind_num_desc", sort_down_index_number, LIST_DESCENDING | LIST_INDEX_NUM | LIST_INDEX },
	{ "@val_str_desc", sort_down_value_string, LIST_DESCENDING | LIST_VALUE_STR | LIST_VALUE },
	{ "@val_num_desc", sort_down_value_number, LIST_DESCENDING | LIST_VALUE_NUM | LIST_VALUE },
	{ "@val_type_asc", sort_up_value_type, LIST_ASCENDING | LIST_VALUE },
	{ "@val_type_desc", sort_down_value_type, LIST_DESCENDING | LIST_VALUE },
	{ "@unsorted", nullptr, LIST_INDEX },
};

/* The call of one comparison function: an Op_func_call (two slots) and an
 * Op_stop, made at its first sort and kept for the rest of the run. */
struct UserCall {
	UserCall *next;
	Instruction code[opcode_slots(Op_func_call) + 1];
};

static Instruction *user_call_code(Node *f)
{
	for (UserCall *c = array_state.user_calls; c != nullptr; c = c->next)
		if (c->code[0].func_node == f)
			return c->code;
	UserCall *c;
	ezalloc(c, UserCall *, sizeof(UserCall), "push_user_call");
	Instruction *code = c->code;
	code->opcode = Op_func_call;
	code->func_name = nullptr;
	code->func_node = f;
	call_arg_count(code) = 4;
	Instruction *stop = code + opcode_slots(Op_func_call);
	code->next = stop;
	stop->opcode = Op_stop;
	c->next = array_state.user_calls;
	array_state.user_calls = c;
	return code;
}

/* Finds or builds the call of a user comparison function and pushes it. */
static Instruction *push_user_call(const char *name)
{
	bool blank = *name == '\0';
	for (const char *p = name; *p != '\0'; p++)
		if (isspace(static_cast<unsigned char>(*p)))
			blank = true;
	if (blank)
		fatal(_("`%s' is invalid as a function name"), name);
	Node *f = lookup(name);
	if (f == nullptr || f->type != Node_func)
		fatal(_("sort comparison function `%s' is not defined"), name);
	Instruction *code = user_call_code(f);
	PUSH_CODE(code);
	return code;
}

/* The values of a list of pairs get one more reference each. */
static void hold_values(Node **list, size_t n, int delta)
{
	for (size_t i = 0; i < n; i++) {
		Node *v = list[2 * i + 1];
		if (v->type != Node_val)
			continue;
		if (delta > 0)
			v->refcount++;
		else
			unref(v);
	}
}

/* A list as the variant made it and the sort left it. */
struct Listing {
	Node **list;
	size_t count;	/* items */
	size_t elem;	/* pointers per item: 2 for pairs */
	bool held;	/* the values are held until release_holds */
};

/*
 * The listing itself. With a user comparison function the scalar values
 * of the list are held by one reference each, and deleted sub-arrays are
 * kept, from before the sort until release_holds, so that a function
 * that deletes elements never makes the sort read freed values.
 */
static Listing list_held(Node *symbol, const char *sort_str, int sort_ctxt)
{
	const SortOrder *order = nullptr;
	for (const SortOrder &row : sort_order_table)
		if (strcmp(row.name, sort_str) == 0) {
			order = &row;
			break;
		}

	Listing l = { nullptr, 0, 1, false };
	Comparator cmp;
	uint32_t kind;
	Instruction *code = nullptr;
	RuleKind save_rule = core_state.currule;
	if (order != nullptr) {
		cmp = order->comparator;
		kind = order->kind;
		if (symbol->array_func != &cint_array_func && symbol->array_func != &cint_piece_array_func)
			kind &= ~(LIST_ASCENDING | LIST_DESCENDING);
		if (sort_ctxt != SORT_FOR_IN || (kind & LIST_VALUE) != 0) {
			kind |= LIST_INDEX | LIST_VALUE;
			l.elem = 2;
		}
	} else {
		code = push_user_call(sort_str);
		core_state.currule = RULE_NONE;
		cmp = sort_user_func;
		kind = LIST_INDEX | LIST_VALUE;
		l.elem = 2;
	}

	Node akind;
	akind.flags = kind;
	l.list = symbol->array_func->list(symbol, &akind);
	kind = akind.flags;
	l.count = l.list != nullptr ? symbol->table_size : 0;

	if (l.list != nullptr && cmp != nullptr && (kind & (LIST_ASCENDING | LIST_DESCENDING)) == 0) {
		if (code != nullptr) {
			hold_values(l.list, l.count, 1);
			array_state.sort_hold_depth++;
			l.held = true;
		}
		qsort(l.list, l.count, l.elem * sizeof(Node *), cmp);
	}
	if (code != nullptr) {
		POP_CODE();
		core_state.currule = save_rule;
	}
	return l;
}

static void release_holds(Listing *l)
{
	if (!l->held)
		return;
	hold_values(l->list, l->count, -1);
	l->held = false;
	end_sort_hold();
}

Node **assoc_list(Node *symbol, const char *sort_str, int sort_ctxt, size_t *count)
{
	Listing l = list_held(symbol, sort_str, sort_ctxt);
	release_holds(&l);
	if (count != nullptr)
		*count = l.count;
	if (l.list != nullptr && sort_ctxt == SORT_FOR_IN && l.elem == 2) {
		/* a value order listed pairs; for-in wants the indices */
		for (size_t i = 0; i < l.count; i++)
			l.list[i] = l.list[2 * i];
		erealloc(l.list, Node **, l.count * sizeof(Node *), "assoc_list");
	}
	return l.list;
}

/* ------------------------------------------------------ asort, asorti */

static Node *pop_array_arg(int sort_ctxt, bool first)
{
	Node *r = POP_PARAM();
	if (r->type != Node_var_array) {
		if (sort_ctxt == SORT_ASORT)
			fatal(first ? _("asort: first argument not an array") : _("asort: second argument not an array"));
		fatal(first ? _("asorti: first argument not an array") : _("asorti: second argument not an array"));
	}
	return r;
}

static bool on_parent_chain(const Node *symbol, const Node *target)
{
	for (const Node *p = symbol->parent_array; p != nullptr; p = p->parent_array)
		if (p == target)
			return true;
	return false;
}

static void check_subarrays(Node *array, Node *dest, int sort_ctxt)
{
	bool asort = sort_ctxt == SORT_ASORT;
	if (on_parent_chain(dest, array))
		fatal(asort ? _("asort: cannot use a subarray of first arg for second arg")
			: _("asorti: cannot use a subarray of first arg for second arg"));
	if (on_parent_chain(array, dest))
		fatal(asort ? _("asort: cannot use a subarray of second arg for first arg")
			: _("asorti: cannot use a subarray of second arg for first arg"));
}

/* Stores pair i of the list as element i of result. */
static void store_pair(Node *result, Node *holder, Node **pair, long i, int sort_ctxt)
{
	Node *subs = make_number(static_cast<double>(i));
	Node **lhs = assoc_lookup(result, subs);
	unref(*lhs);
	if (sort_ctxt == SORT_ASORTI)
		*lhs = pair[0];
	else {
		unref(pair[0]);
		Node *value = pair[1];
		if (value->type == Node_var_array) {
			subs = force_string(subs);
			*lhs = copy_subarray(value, estrdup(subs->stptr, subs->stlen), holder);
		} else
			*lhs = dupnode(value);
	}
	if (result->array_func->store != nullptr)
		result->array_func->store(result, subs);
	unref(subs);
}

/* Clears an array whose sub-arrays parameters of active calls may hold. */
static void clear_array(Node *symbol)
{
	adjust_fcall_stack(symbol, 0);
	assoc_clear(symbol);
}

static Node *asort_actual(int nargs, int sort_ctxt)
{
	Node *how = nullptr;
	if (nargs == 3)
		how = force_string(POP_SCALAR());
	const char *sort_str = how != nullptr ? how->stptr : "";
	if (*sort_str == '\0')
		sort_str = sort_ctxt == SORT_ASORT ? "@val_type_asc" : "@ind_str_asc";

	Node *dest = nargs >= 2 ? pop_array_arg(sort_ctxt, false) : nullptr;
	Node *array = pop_array_arg(sort_ctxt, true);
	if (dest != nullptr)
		check_subarrays(array, dest, sort_ctxt);

	Listing l = list_held(array, sort_str, sort_ctxt);
	unref(how);
	size_t n = l.count;
	if (n == 0) {
		if (dest != nullptr && dest != array)
			clear_array(dest);
		release_holds(&l);
		efree(l.list);
		return make_number(0);
	}

	Node *result;
	if (dest != nullptr && dest != array) {
		result = dest;
		clear_array(result);
	} else {
		result = make_array();
		result->vname = array->vname;
		result->parent_array = array->parent_array;
	}
	Node *holder = dest != nullptr ? dest : array;
	for (size_t i = 0; i < n; i++)
		store_pair(result, holder, l.list + 2 * i, static_cast<long>(i) + 1, sort_ctxt);
	release_holds(&l);
	efree(l.list);

	if (result != dest) {
		clear_array(array);
		*array = *result;
		freenode(result);
	}
	return make_number(static_cast<double>(n));
}

Node *do_asort(int nargs)
{
	return asort_actual(nargs, SORT_ASORT);
}

Node *do_asorti(int nargs)
{
	return asort_actual(nargs, SORT_ASORTI);
}
