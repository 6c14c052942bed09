/*
 * int_array.cpp: the integer-keyed hash array (int_array_func). Keys
 * that are integers in the 32-bit signed range are kept as machine
 * integers, two to a bucket; any other subscript goes to a string-keyed
 * overflow sub-array (xarray). Also the type test is_integer, which the
 * compact variant shares.
 */
#include "array/variant.h"

#include <cctype>
#include <cstring>

static Node **int_array_init(Node *symbol, Node *unused);
static Node **int_lookup(Node *symbol, Node *subs);
static Node **int_exists(Node *symbol, Node *subs);
static Node **int_clear(Node *symbol, Node *unused);
static Node **int_remove(Node *symbol, Node *subs);
static Node **int_list(Node *symbol, Node *kind);
static Node **int_copy(Node *symbol, Node *newsymb);
static Node **int_dump(Node *symbol, Node *unused);

const ArrayMethods int_array_func = {
	int_array_init,
	is_integer,
	null_length,
	int_lookup,
	int_exists,
	int_clear,
	int_remove,
	int_list,
	int_copy,
	int_dump,
	unbox_stored,
};

static Node **int_array_init(Node *symbol, Node *unused)
{
	if (symbol == nullptr) {
		long v = getenv_long("INT_CHAIN_MAX");
		if (v > 0)
			array_state.INT_CHAIN_MAX = v;
	} else
		null_array(symbol);
	return array_ok();
}

/* A text that is exactly a decimal integer in the 32-bit range, without
 * a sign other than a leading minus and without leading zeros. */
static bool text_is_integer(const char *s, size_t len, long *value)
{
	if (len == 0 || !(isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'))
		return false;
	if (len == 1) {
		if (s[0] == '-')
			return false;
		*value = s[0] - '0';
		return true;
	}
	if (s[0] == '0' || (s[0] == '-' && s[1] == '0'))
		return false;
	if (len > 11)	/* no 32-bit integer needs more: a minus and ten digits */
		return false;
	bool negative = s[0] == '-';
	long v = 0;
	for (size_t i = negative ? 1 : 0; i < len; i++) {
		unsigned d = static_cast<unsigned char>(s[i]) - '0';
		if (d > 9)
			return false;
		v = v * 10 + d;
	}
	if (negative)
		v = -v;
	if (v < INT32_MIN || v > INT32_MAX)
		return false;
	*value = v;
	return true;
}

Node **is_integer(Node *symbol, Node *subs)
{
	if (subs == Nnull_string || do_bignum())
		return nullptr;
	if ((subs->flags & (NUMINT | NUMBER)) != 0) {
		/* a known integer is also checked: NUMINT does not promise 32 bits */
		double d = subs->numval;
		if (!(d >= INT32_MIN && d <= INT32_MAX) || d != static_cast<double>(static_cast<int32_t>(d)))
			return nullptr;
		subs->flags |= NUMINT;
		return array_ok();
	}
	long v;
	if ((subs->flags & (STRING | STRCUR)) == 0 || !text_is_integer(subs->stptr, subs->stlen, &v))
		return nullptr;
	subs->numval = static_cast<double>(v);
	subs->flags |= NUMCUR | NUMINT;
	if ((subs->flags & MAYBE_NUM) != 0) {
		subs->flags &= ~MAYBE_NUM;
		subs->flags |= NUMBER;
	}
	return array_ok();
}

static size_t int_hash(uint32_t k, size_t hsize)
{
	k ^= k << 3;
	k += k >> 5;
	k ^= k << 4;
	k += k >> 17;
	k ^= k << 25;
	k += k >> 6;
	return k < hsize ? k : k % hsize;
}

static Bucket **buckets(Node *symbol)
{
	return static_cast<Bucket **>(symbol->nodes);
}

static size_t pairs_in(const Bucket *b)
{
	return b->i.pair[0].value == nullptr ? 0 : b->i.pair[1].value == nullptr ? 1 : 2;
}

static ElementRef pair_element(ElementSlot *pair)
{
	return { &pair->value, nullptr };
}

static ElementSlot *int_find(Node *symbol, int32_t k, size_t chain)
{
	for (Bucket *b = buckets(symbol)[chain]; b != nullptr; b = b->next)
		for (size_t j = 0, n = pairs_in(b); j < n; j++)
			if (b->i.key[j] == k)
				return &b->i.pair[j];
	return nullptr;
}

/* A pair for k, value unset; only a chain's head may hold one pair. */
static ElementSlot *int_place(Node *symbol, int32_t k, size_t chain)
{
	Bucket *b = buckets(symbol)[chain];
	size_t j = b != nullptr ? pairs_in(b) : 2;
	if (j != 1) {
		b = getbucket();
		b->i.pair[0].value = b->i.pair[1].value = nullptr;
		b->next = buckets(symbol)[chain];
		buckets(symbol)[chain] = b;
		j = 0;
	}
	b->i.key[j] = k;
	return &b->i.pair[j];
}

/* Adds k with the null value. */
static ElementSlot *int_insert(Node *symbol, int32_t k, size_t chain)
{
	ElementSlot *pair = int_place(symbol, k, chain);
	pair->value = dupnode(Nnull_string);
	return pair;
}

/* Moves every pair to a table of the next size. */
static void grow_int_table(Node *symbol)
{
	size_t oldsize = symbol->array_size;
	size_t newsize = next_hash_size(symbol, oldsize);
	if (newsize == 0)
		return;
	forget_lookup();
	Bucket **old = buckets(symbol);
	Bucket **table;
	ezalloc(table, Bucket **, newsize * sizeof(Bucket *), "grow_int_table");
	symbol->nodes = table;
	symbol->array_size = newsize;
	for (size_t i = 0; old != nullptr && i < oldsize; i++) {
		Bucket *next;
		for (Bucket *b = old[i]; b != nullptr; b = next) {
			next = b->next;
			for (size_t j = 0, n = pairs_in(b); j < n; j++) {
				int32_t k = b->i.key[j];
				*int_place(symbol, k, int_hash(static_cast<uint32_t>(k), newsize)) = b->i.pair[j];
			}
			freebucket(b);
		}
	}
	efree(old);
}

/* The overflow sub-array: it shares the array's name and has no parent. */
Node *make_xarray(Node *symbol)
{
	Node *xn = make_array();
	xn->vname = symbol->vname;
	xn->flags |= XARRAY;
	symbol->xarray = xn;
	return xn;
}

static ElementRef int_element(Node *symbol, Node *subs, bool create)
{
	if (is_integer(symbol, subs) == nullptr) {
		Node *xn = symbol->xarray;
		if (xn != nullptr) {
			ElementRef e = raw_of(xn)->element(xn, subs, false);
			if (e.slot != nullptr || !create)
				return e;
		} else if (!create)
			return {};
		else
			xn = make_xarray(symbol);
		symbol->table_size++;
		return raw_of(xn)->element(xn, subs, true);
	}

	int32_t k = static_cast<int32_t>(subs->numval);
	if (symbol->nodes == nullptr) {
		if (!create)
			return {};
		grow_int_table(symbol);
	}
	size_t chain = int_hash(static_cast<uint32_t>(k), symbol->array_size);
	ElementSlot *pair = int_find(symbol, k, chain);
	if (pair != nullptr || !create)
		return pair != nullptr ? pair_element(pair) : ElementRef{};
	symbol->table_size++;
	size_t xsize = symbol->xarray != nullptr ? symbol->xarray->table_size : 0;
	if ((symbol->flags & ARRAYMAXED) == 0
	    && static_cast<long>((symbol->table_size - xsize) / symbol->array_size) > array_state.INT_CHAIN_MAX) {
		grow_int_table(symbol);
		chain = int_hash(static_cast<uint32_t>(k), symbol->array_size);
	}
	return pair_element(int_insert(symbol, k, chain));
}

static Node **int_lookup(Node *symbol, Node *subs)
{
	return remember_lookup(symbol, subs, int_element(symbol, subs, true));
}

static Node **int_exists(Node *symbol, Node *subs)
{
	return boxed_slot(int_element(symbol, subs, false));
}

/*
 * After an integer element went: an array left with nothing becomes
 * empty; one whose overflow sub-array holds all that is left becomes
 * that sub-array, under the same name and parent.
 */
void settle_after_remove(Node *symbol)
{
	Node *xn = symbol->xarray;
	if (xn == nullptr && symbol->table_size == 0) {
		efree(symbol->nodes);
		symbol->nodes = nullptr;
		symbol->array_func->init(symbol, nullptr);
	} else if (xn != nullptr && xn->table_size == symbol->table_size) {
		efree(symbol->nodes);
		xn->flags &= ~XARRAY;
		xn->parent_array = symbol->parent_array;
		*symbol = *xn;
		freenode(xn);
	}
}

/* Takes a non-integer subscript out of the overflow sub-array. */
Node **remove_from_xarray(Node *symbol, Node *subs)
{
	Node *xn = symbol->xarray;
	if (xn == nullptr || xn->array_func->remove(xn, subs) == nullptr)
		return nullptr;
	if (xn->table_size == 0) {
		freenode(xn);
		symbol->xarray = nullptr;
	}
	symbol->table_size--;
	return array_ok();
}

static bool int_take_out(Node *symbol, int32_t k)
{
	Bucket **head = &buckets(symbol)[int_hash(static_cast<uint32_t>(k), symbol->array_size)];
	for (Bucket **link = head; *link != nullptr; link = &(*link)->next) {
		Bucket *b = *link;
		size_t n = pairs_in(b);
		size_t j = n == 2 && b->i.key[1] == k ? 1 : 0;
		if (b->i.key[j] != k)
			continue;
		if (j == 0 && n == 2) {
			b->i.key[0] = b->i.key[1];
			b->i.pair[0] = b->i.pair[1];
		}
		b->i.pair[--n].value = nullptr;
		if (n == 1 && b != *head) {
			/* refill from the head, so that only the head holds one pair */
			Bucket *h = *head;
			size_t last = h->i.pair[1].value != nullptr ? 1 : 0;
			b->i.key[1] = h->i.key[last];
			b->i.pair[1] = h->i.pair[last];
			h->i.pair[last].value = nullptr;
			if (last == 0) {
				*head = h->next;
				freebucket(h);
			}
		} else if (n == 0) {
			*link = b->next;
			freebucket(b);
		}
		return true;
	}
	return false;
}

static Node **int_remove(Node *symbol, Node *subs)
{
	if (symbol->table_size == 0 || symbol->nodes == nullptr)
		return nullptr;
	forget_lookup();
	if (is_integer(symbol, subs) == nullptr)
		return remove_from_xarray(symbol, subs);
	if (!int_take_out(symbol, static_cast<int32_t>(subs->numval)))
		return nullptr;
	symbol->table_size--;
	settle_after_remove(symbol);
	return array_ok();
}

/* Clears and frees an overflow sub-array; its name is its owner's. */
void free_xarray(Node *symbol)
{
	Node *xn = symbol->xarray;
	if (xn == nullptr)
		return;
	xn->array_func->clear(xn, nullptr);
	freenode(xn);
	symbol->xarray = nullptr;
}

/* A stand-in holds nothing to release. */
void release_value(Node *value)
{
	if (value->type == Node_var_array)
		free_subarray(value);
	else if (!is_unboxed(value))
		unref(value);
}

static Node **int_clear(Node *symbol, Node *unused)
{
	forget_lookup();
	free_xarray(symbol);
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++) {
		Bucket *next;
		for (Bucket *b = table[i]; b != nullptr; b = next) {
			next = b->next;
			for (size_t j = 0, n = pairs_in(b); j < n; j++)
				release_value(b->i.pair[j].value);
			freebucket(b);
		}
	}
	efree(table);
	symbol->nodes = nullptr;
	symbol->array_func->init(symbol, nullptr);
	return nullptr;
}

/* A stand-in is copied as it is, with the number word beside it. */
Node *copy_element(Node *value, Node *newsymb)
{
	if (value->type == Node_var_array)
		return copy_subarray(value, estrdup(value->vname, strlen(value->vname)), newsymb);
	return is_unboxed(value) ? value : dupnode(value);
}

/* Copies an overflow sub-array into a node that shares the copy's name. */
void copy_xarray(Node *symbol, Node *newsymb)
{
	if (symbol->xarray == nullptr)
		return;
	Node *nx = make_array();
	nx->vname = newsymb->vname;
	assoc_copy(symbol->xarray, nx);
	newsymb->xarray = nx;
}

static Node **int_copy(Node *symbol, Node *newsymb)
{
	size_t size = symbol->array_size;
	Bucket **table;
	ezalloc(table, Bucket **, size * sizeof(Bucket *), "int_copy");
	Bucket **old = buckets(symbol);
	for (size_t i = 0; old != nullptr && i < size; i++) {
		Bucket **tail = &table[i];
		for (Bucket *b = old[i]; b != nullptr; b = b->next) {
			Bucket *nb = getbucket();
			nb->i.pair[1].value = nullptr;
			for (size_t j = 0, n = pairs_in(b); j < n; j++) {
				nb->i.key[j] = b->i.key[j];
				nb->i.pair[j].value = copy_element(b->i.pair[j].value, newsymb);
				nb->i.pair[j].num = b->i.pair[j].num;
			}
			nb->next = nullptr;
			*tail = nb;
			tail = &nb->next;
		}
	}
	copy_xarray(symbol, newsymb);
	newsymb->table_size = symbol->table_size;
	newsymb->nodes = table;
	newsymb->array_size = size;
	newsymb->flags = symbol->flags;
	return nullptr;
}

/*
 * Starts a list with the overflow sub-array's entries. Answers the list,
 * and in *done whether it is already complete.
 */
Node **start_list(Node *symbol, Node *t, size_t want, size_t elem, size_t *filled, bool *done)
{
	Node *xn = symbol->xarray;
	*filled = 0;
	*done = false;
	Node **list;
	if (xn == nullptr) {
		emalloc(list, Node **, want * elem * sizeof(Node *), "start_list");
		return list;
	}
	list = xn->array_func->list(xn, t);
	if (want == 1 || xn->table_size == symbol->table_size) {
		*done = true;
		return list;
	}
	erealloc(list, Node **, want * elem * sizeof(Node *), "start_list");
	*filled = xn->table_size * elem;
	return list;
}

/* The number of entries a list holds: one with LIST_ONE_INDEX alone. */
size_t list_count(const Node *symbol, uint32_t kind)
{
	return (kind & (LIST_INDEX | LIST_ONE_INDEX | LIST_VALUE)) == (LIST_INDEX | LIST_ONE_INDEX)
		? 1 : symbol->table_size;
}

static Node **int_list(Node *symbol, Node *t)
{
	if (symbol->table_size == 0)
		return nullptr;
	uint32_t kind = t->flags;
	size_t elem = (kind & LIST_VALUE) != 0 ? 2 : 1;
	size_t want = list_count(symbol, kind);
	size_t k;
	bool done;
	Node **list = start_list(symbol, t, want, elem, &k, &done);
	if (done)
		return list;
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size && k < want * elem; i++)
		for (Bucket *b = table[i]; b != nullptr && k < want * elem; b = b->next)
			for (size_t j = 0, n = pairs_in(b); j < n && k < want * elem; j++) {
				list[k++] = make_int_index(b->i.key[j], (kind & LIST_INDEX_STR) != 0);
				if ((kind & LIST_VALUE) != 0)
					list[k++] = list_value(*boxed_slot(pair_element(&b->i.pair[j])), kind);
			}
	return list;
}

/* The for-in snapshot, in the order of int_list. */
static void int_keys(Node *symbol, ForInList *list)
{
	Node *xn = symbol->xarray;
	if (xn != nullptr)
		raw_of(xn)->keys(xn, list);
	forin_reserve(list, 0, symbol->table_size - (xn != nullptr ? xn->table_size : 0));
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			for (size_t j = 0, n = pairs_in(b); j < n; j++)
				forin_add_int(list, b->i.key[j]);
}

const VariantRaw int_array_raw = { &int_array_func, int_element, int_keys };

static Node **int_dump(Node *symbol, Node *unused)
{
	Bucket **table = buckets(symbol);
	fprintf(core_state.output_fp, "array `%s': integer-keyed, INT_CHAIN_MAX %ld, %zu buckets, %zu elements\n",
		make_aname(symbol), array_state.INT_CHAIN_MAX, symbol->array_size, symbol->table_size);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			for (size_t j = 0, n = pairs_in(b); j < n; j++)
				fprintf(core_state.output_fp, "\t[%d]%s\n", b->i.key[j],
					b->i.pair[j].value->type == Node_var_array ? " (array)" : "");
	if (symbol->xarray != nullptr)
		symbol->xarray->array_func->dump(symbol->xarray, nullptr);
	return nullptr;
}
