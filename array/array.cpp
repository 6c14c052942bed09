/*
 * array.cpp: the array front end: the registry of variants and the
 * empty array that picks one at its first element, array copying, the
 * printable names of arrays, turning untyped variables into arrays (and
 * the fatal error of a typed pop that finds an array), the SUBSEP hook,
 * subscript joining, and delete with the protection of the array
 * parameters of active calls; the unboxed numbers of elements, the raw
 * element access behind the in operator and element reads, the for-in
 * snapshots. The variants are in str_array.cpp, int_array.cpp
 * and cint_array.cpp (with split's refill); sorted listing is in
 * sort.cpp.
 */
#include "array/variant.h"

#include <cstring>

static Node **null_lookup(Node *symbol, Node *subs);
static Node **null_dump(Node *symbol, Node *unused);

const ArrayMethods null_array_func = {
	nullptr,
	nullptr,
	null_length,
	null_lookup,
	null_afunc,
	null_afunc,
	null_afunc,
	null_afunc,
	null_afunc,
	null_dump,
	nullptr,
};

ArrayState array_state;

Node **null_afunc(Node *symbol, Node *arg)
{
	return nullptr;
}

Node **null_length(Node *symbol, Node *unused)
{
	static Node *length_cell;
	length_cell = symbol;
	return &length_cell;
}

/* The first element chooses the variant: the last registered that takes it. */
static const ArrayMethods *choose_variant(Node *symbol, Node *subs)
{
	for (int i = array_state.num_array_types - 1; i >= 1; i--)
		if (array_state.array_types[i]->type_test(symbol, subs) != nullptr)
			return array_state.array_types[i];
	return array_state.array_types[0];
}

static Node **null_lookup(Node *symbol, Node *subs)
{
	symbol->array_func = choose_variant(symbol, subs);
	return symbol->array_func->lookup(symbol, subs);
}

static Node **null_dump(Node *symbol, Node *unused)
{
	fprintf(core_state.output_fp, "array `%s' is empty\n", make_aname(symbol));
	return nullptr;
}

bool register_array_func(const ArrayMethods *afunc)
{
	if (afunc == nullptr || array_state.num_array_types == MAX_ARRAY_TYPES)
		return false;
	if (afunc != &str_array_func && afunc->type_test == nullptr)
		return false;
	array_state.array_types[array_state.num_array_types++] = afunc;
	afunc->init(nullptr, nullptr);
	return true;
}

/* The stand-ins read as the null value; their count never reaches 0. */
static void init_stand_ins()
{
	static char empty_text[2];
	for (Node &n : unboxed_number) {
		memset(&n, 0, sizeof(n));
		n.type = Node_val;
		n.flags = MALLOC | STRING | STRCUR | NUMCUR | NUMBER;
		n.stptr = empty_text;
		n.refcount = INT32_MAX / 2;
		n.stfmt = -1;
	}
}

void array_init()
{
	make_array_hook = make_array;
	null_array_hook = null_array;
	assoc_list_hook = assoc_list;
	init_stand_ins();
	register_array_func(&str_array_func);
	if (!do_bignum()) {
		register_array_func(&int_array_func);
		register_array_func(&cint_array_func);
	}
}

Node *make_array()
{
	Node *array = getnode();
	memset(array, 0, sizeof(*array));
	array->type = Node_var_array;
	array->array_func = &null_array_func;
	return array;
}

void null_array(Node *symbol)
{
	symbol->type = Node_var_array;
	symbol->array_func = &null_array_func;
	symbol->nodes = nullptr;
	symbol->array_size = 0;
	symbol->table_size = 0;
	symbol->array_capacity = 0;
	symbol->flags = 0;
}

Node *assoc_copy(Node *symbol, Node *newsymb)
{
	newsymb->array_func->clear(newsymb, nullptr);
	symbol->array_func->copy(symbol, newsymb);
	newsymb->array_func = symbol->array_func;
	newsymb->flags = symbol->flags;
	return newsymb;
}

Node *copy_subarray(Node *sub, char *name, Node *parent)
{
	Node *copy = make_array();
	copy->vname = name;
	copy->parent_array = parent;
	return assoc_copy(sub, copy);
}

/* ------------------------------------------------- holds during sorting */

static void defer_subarray(Node *sub)
{
	if (array_state.ndeferred == array_state.deferred_cap) {
		array_state.deferred_cap = array_state.deferred_cap == 0 ? 8 : 2 * array_state.deferred_cap;
		erealloc(array_state.deferred, Node **, array_state.deferred_cap * sizeof(Node *), "defer_subarray");
	}
	sub->parent_array = nullptr;
	array_state.deferred[array_state.ndeferred++] = sub;
}

static void destroy_subarray(Node *sub)
{
	sub->array_func->clear(sub, nullptr);
	efree(sub->vname);
	freenode(sub);
}

/*
 * While a sort lends the values of an array to a user function, a
 * sub-array that the function deletes is emptied but its node is kept
 * until the last sort ends, so the list never points at a freed node.
 */
void free_subarray(Node *sub)
{
	if (array_state.sort_hold_depth > 0) {
		sub->array_func->clear(sub, nullptr);
		defer_subarray(sub);
	} else
		destroy_subarray(sub);
}

void end_sort_hold()
{
	if (--array_state.sort_hold_depth > 0)
		return;
	while (array_state.ndeferred > 0)
		destroy_subarray(array_state.deferred[--array_state.ndeferred]);
}

/* ---------------------------------------------------- unboxed numbers */

Node unboxed_number[2];

bool unboxable_with_text(const Node *v)
{
	if (v->type != Node_val || (v->flags & ~(NUMINT | STRCUR | WSTRCUR)) != (MALLOC | NUMCUR | NUMBER)
	    || (v->flags & STRCUR) == 0)
		return false;
	if (v->stfmt != -1)
		return true;
	double d;
	return integer_text(v->stptr, v->stlen, &d) && d == v->numval;
}

/* Below this many elements an array keeps its values boxed: the cells
 * are few, and a hot element is not boxed again at each update. */
static constexpr size_t UNBOX_MIN = 256;

/*
 * Only the store that follows a lookup of the same element unboxes: no
 * other code holds that value without a reference. Under the debugger
 * nothing is unboxed, since a command may run between any two steps.
 */
Node **unbox_stored(Node *symbol, Node *subs)
{
	if (symbol->table_size < UNBOX_MIN || array_state.last_lookup.array != symbol || array_state.last_lookup.subs != subs)
		return nullptr;
	const ElementRef &e = array_state.last_lookup.element;
	Node *v = *e.slot;
	if (v == nullptr || !unboxable(v) || do_debug())
		return nullptr;
	double *num = e.leaf != nullptr ? make_leaf_number(e.leaf, e.slot) : number_word(e);
	*num = v->numval;
	*e.slot = &unboxed_number[(v->flags & NUMINT) != 0 ? 1 : 0];
	if (v->refcount-- == 1) {
		if ((v->flags & ~NUMINT) == (MALLOC | NUMCUR | NUMBER))
			freenode(v);
		else
			r_unref(v);
	}
	return nullptr;
}

/* ---------------------------------------------------- raw element access */

/* The first element chooses the variant, and is made there. */
static ElementRef null_element(Node *symbol, Node *subs, bool create)
{
	if (!create)
		return {};
	symbol->array_func = choose_variant(symbol, subs);
	return raw_of(symbol)->element(symbol, subs, true);
}

static void null_keys(Node *, ForInList *)
{
}

static const VariantRaw null_array_raw = { &null_array_func, null_element, null_keys };

const VariantRaw *raw_of(const Node *symbol)
{
	const ArrayMethods *t = symbol->array_func;
	if (t == &cint_array_func)
		return &cint_array_raw;
	if (t == &str_array_func)
		return &str_array_raw;
	if (t == &int_array_func)
		return &int_array_raw;
	if (t == &cint_piece_array_func)
		return &cint_piece_raw;
	return t == &null_array_func ? &null_array_raw : nullptr;
}

bool assoc_has(Node *array, Node *subs)
{
	const VariantRaw *raw = raw_of(array);
	if (raw == nullptr)
		return in_array(array, subs) != nullptr;
	return raw->element(array, subs, false).slot != nullptr;
}

Node *assoc_value(Node *array, Node *subs)
{
	const VariantRaw *raw = raw_of(array);
	Node *r;
	if (raw == nullptr)
		r = *assoc_lookup(array, subs);
	else {
		ElementRef e = raw->element(array, subs, true);
		r = *e.slot;
		if (is_unboxed(r))
			return box_number(r, *number_word(e));
	}
	if (r->type == Node_val)
		r->refcount++;
	return r;
}

/* --------------------------------------------------- for-in snapshots */

void forin_reserve(ForInList *list, size_t strs, size_t ints)
{
	if (list->nstrs + strs > list->strs_cap) {
		list->strs_cap = list->nstrs + strs;
		erealloc(list->strs, ForInKey *, list->strs_cap * sizeof(ForInKey), "forin_reserve");
	}
	if (list->nints + ints > list->ints_cap) {
		list->ints_cap = list->nints + ints;
		erealloc(list->ints, long *, list->ints_cap * sizeof(long), "forin_reserve");
	}
}

ForInKey *forin_add_str(ForInList *list)
{
	if (list->nstrs == list->strs_cap)
		forin_reserve(list, list->nstrs + 1, 0);
	return &list->strs[list->nstrs++];
}

void forin_add_int(ForInList *list, long k)
{
	if (list->nints == list->ints_cap)
		forin_reserve(list, 0, list->nints + 1);
	list->ints[list->nints++] = k;
}

/* The unsorted order is the variant's own; it is snapshot by keys, and
 * the index values are made as the loop reaches them. */
ForInList *forin_list(Node *array, const char *order)
{
	if (array->table_size == 0)
		return nullptr;
	ForInList *list;
	ezalloc(list, ForInList *, sizeof(ForInList), "forin_list");
	const VariantRaw *raw = raw_of(array);
	if (raw != nullptr && strcmp(order, "@unsorted") == 0)
		raw->keys(array, list);
	else
		list->sorted = assoc_list(array, order, SORT_FOR_IN, &list->nsorted);
	return list;
}

Node *forin_index(ForInList *list, size_t i)
{
	if (list->sorted != nullptr) {
		Node *n = list->sorted[i];
		list->sorted[i] = nullptr;
		return n;
	}
	if (i < list->nstrs)
		return str_key_index(&list->strs[i]);
	return make_int_index(list->ints[i - list->nstrs], false);
}

void free_forin_list(ForInList *list)
{
	if (list == nullptr)
		return;
	for (size_t i = 0; list->sorted != nullptr && i < list->nsorted; i++)
		unref(list->sorted[i]);
	for (size_t i = 0; i < list->nstrs; i++)
		if (list->strs[i].meta == KEY_KEPT)
			unref(list->strs[i].node);
	efree(list->sorted);
	efree(list->strs);
	efree(list->ints);
	efree(list);
}

/* ------------------------------------------------------------ names */

static char *grow_buffer(char **buf, size_t *cap, size_t need)
{
	if (need > *cap) {
		*cap = need;
		erealloc(*buf, char *, need, "make_aname");
	}
	return *buf;
}

static size_t aname_length(const Node *array)
{
	size_t len = strlen(array->vname);
	if (array->parent_array != nullptr)
		len += aname_length(array->parent_array) + 4;
	return len;
}

static char *aname_fill(const Node *array, char *p)
{
	if (array->parent_array != nullptr) {
		p = aname_fill(array->parent_array, p);
		return p + sprintf(p, "[\"%s\"]", array->vname);
	}
	return p + sprintf(p, "%s", array->vname);
}

const char *make_aname(const Node *array)
{
	static char *buf;
	static size_t cap;
	if (array->parent_array == nullptr)
		return array->vname;
	grow_buffer(&buf, &cap, aname_length(array) + 1);
	aname_fill(array, buf);
	return buf;
}

static const char *full_name(const Node *n)
{
	return n->type == Node_var_array && n->parent_array != nullptr ? make_aname(n) : n->vname;
}

const char *array_vname(const Node *symbol)
{
	if (symbol->type != Node_array_ref || symbol->orig_array->type != Node_var_array)
		return full_name(symbol);

	static char *buf;
	static size_t cap;
	const char *from = _("from %s");
	const Node *n = symbol->prev_array;
	size_t len = strlen(symbol->vname) + 3;
	for (; n->type == Node_array_ref; n = n->prev_array)
		len += strlen(from) + strlen(n->vname) + 2;
	const char *target = full_name(n);
	len += strlen(from) + strlen(target);
	grow_buffer(&buf, &cap, len + 1);

	char *p = buf + sprintf(buf, "%s (", symbol->vname);
	for (n = symbol->prev_array; n->type == Node_array_ref; n = n->prev_array) {
		p += sprintf(p, from, n->vname);
		p += sprintf(p, ", ");
	}
	p += sprintf(p, from, target);
	sprintf(p, ")");
	return buf;
}

/* ------------------------------------------------- variables as arrays */

Node *force_array(Node *symbol, bool canfatal)
{
	bool isparam = false;
	if (symbol->type == Node_param_list) {
		symbol = param_local(symbol);
		isparam = true;
		if (symbol->type == Node_array_ref)
			symbol = symbol->orig_array;
	}
	if (symbol->type == Node_var_new) {
		null_array(symbol);
		symbol->parent_array = nullptr;
		return symbol;
	}
	if (symbol->type == Node_var_array || !canfatal)
		return symbol;
	if (symbol->type == Node_val)
		fatal(_("attempt to use a scalar value as array"));
	if (isparam)
		fatal(_("attempt to use scalar parameter `%s' as an array"), symbol->vname);
	fatal(_("attempt to use scalar `%s' as an array"), symbol->vname);
}

/* The typed pops of array.h refuse an array where a scalar is needed. */
void scalar_context_fatal(Node *array)
{
	fatal(_("attempt to use array `%s' in a scalar context"), array_vname(array));
}

void set_SUBSEP()
{
	static Node *held;
	Node *v = hold_text(SUBSEP_node, &held);
	core_state.SUBSEP = v->stptr;
	core_state.SUBSEPlen = v->stlen;
}

/* ---------------------------------------------------- joining values */

Node *concat_exp(int nargs, bool do_subsep)
{
	if (nargs == 1)
		return force_string(POP_SCALAR());

	Node **argv = eval_state.args_array;
	size_t len = 0;
	for (int i = 1; i <= nargs; i++) {
		Node *r = POP();
		if (r->type == Node_var_array) {
			while (--i > 0)
				DEREF(argv[i]);
			fatal(_("attempt to use array `%s' in a scalar context"), array_vname(r));
		}
		r = force_string(r);
		len += r->stlen;
		argv[i] = r;
	}
	if (do_subsep)
		len += (nargs - 1) * core_state.SUBSEPlen;

	char *str;
	emalloc(str, char *, len + 2, "concat_exp");
	char *p = str;
	for (int i = nargs; i >= 1; i--) {
		Node *r = argv[i];
		if (r->stlen > 0)
			memcpy(p, r->stptr, r->stlen);
		p += r->stlen;
		if (do_subsep && i > 1 && core_state.SUBSEPlen > 0) {
			memcpy(p, core_state.SUBSEP, core_state.SUBSEPlen);
			p += core_state.SUBSEPlen;
		}
		DEREF(r);
	}
	*p = '\0';
	return make_str_node(str, len, STR_ADOPT);
}

/* ------------------------------------------------------------ deletion */

static void make_own_empty_array(Node *local)
{
	null_array(local);
	local->parent_array = nullptr;
	local->xarray = nullptr;
}

/* Whether a local refers to the array, or below it, when that is freed. */
static bool refers_into(const Node *ref, const Node *symbol, int nsubs)
{
	const Node *n = ref->orig_array;
	if (n->type != Node_var_array)
		return false;
	if (n == symbol && symbol->parent_array != nullptr && nsubs > 0)
		return true;
	for (const Node *p = n->parent_array; p != nullptr; p = p->parent_array)
		if (p == symbol)
			return true;
	return false;
}

/*
 * Before an array or sub-array is cleared or freed, every array
 * parameter that would be left referring to a freed sub-array becomes
 * an empty array of its own. All active calls are examined, not only
 * the running one: a caller may hold a sub-array that a callee deletes.
 */
void adjust_fcall_stack(Node *symbol, int nsubs)
{
	for (Node *fp = eval_state.frame_ptr; fp != nullptr && fp->func_node != nullptr; fp = caller_frame(fp)) {
		long pcount = fp->func_node->param_cnt;
		for (long j = 0; j < pcount; j++) {
			Node *local = frame_local(fp, j);
			if (local->type == Node_array_ref && refers_into(local, symbol, nsubs))
				make_own_empty_array(local);
		}
	}
}

static void release_items(Node **items, int count)
{
	for (int i = 0; i < count; i++)
		DEREF(items[i]);
}

void do_delete(Node *symbol, int nsubs)
{
	if (nsubs == 0) {
		adjust_fcall_stack(symbol, 0);
		assoc_clear(symbol);
		return;
	}

	Node **subs = eval_state.stack_ptr - nsubs + 1;	/* the first written is deepest */
	for (int i = 0; i < nsubs; i++) {
		Node *sub = subs[i];
		if (sub->type != Node_val) {
			release_items(subs + i + 1, nsubs - i - 1);
			fatal(_("attempt to use array `%s' in a scalar context"), array_vname(sub));
		}
		Node *val = in_array(symbol, sub);
		if (val == nullptr) {
			if (do_lint()) {
				sub = force_string(sub);
				lintwarn(_("delete: index `%.*s' not in array `%s'"), static_cast<int>(sub->stlen),
					 sub->stptr, array_vname(symbol));
			}
			release_items(subs + i, nsubs - i);
			return;
		}
		if (i < nsubs - 1) {
			if (val->type != Node_var_array) {
				sub = force_string(sub);
				fatal(_("attempt to use scalar `%s[\"%.*s\"]' as an array"), array_vname(symbol),
					static_cast<int>(sub->stlen), sub->stptr);
			}
			DEREF(sub);
			symbol = val;
			continue;
		}
		if (val->type == Node_var_array) {
			adjust_fcall_stack(val, nsubs);
			free_subarray(val);
		} else
			unref(val);
		symbol->array_func->remove(symbol, sub);
		DEREF(sub);
	}
}

void do_delete_loop(Node *symbol, Node **lhs)
{
	Node akind;
	akind.flags = LIST_INDEX | LIST_ONE_INDEX;
	Node **list = symbol->array_func->list(symbol, &akind);
	if (list == nullptr)
		return;
	unref(*lhs);
	*lhs = list[0];
	efree(list);
	adjust_fcall_stack(symbol, 0);
	assoc_clear(symbol);
}

/* ------------------------------------------------ shared list helpers */

Node *make_int_index(long k, bool as_string)
{
	if (!as_string) {
		Node *n = make_number(static_cast<double>(k));
		n->flags |= NUMINT | INTIND;
		return n;
	}
	char buf[24];
	int len = snprintf(buf, sizeof(buf), "%ld", k);
	Node *n = make_string(buf, static_cast<size_t>(len));
	n->numval = static_cast<double>(k);
	n->flags |= NUMCUR | NUMINT;
	return n;
}

Node *list_value(Node *value, uint32_t kind)
{
	if (value->type != Node_val)
		return value;
	if ((kind & LIST_VALUE_NUM) != 0)
		return force_number(value);
	if ((kind & LIST_VALUE_STR) != 0)
		return force_string(value);
	return value;
}
