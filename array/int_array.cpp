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
	nullptr,
};

long INT_CHAIN_MAX = 2;

static Node **int_array_init(Node *symbol, Node *unused)
{
	if (symbol == nullptr) {
		long v = getenv_long("INT_CHAIN_MAX");
		if (v > 0)
			INT_CHAIN_MAX = v;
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

static Node **int_find(Node *symbol, int32_t k, size_t chain)
{
	for (Bucket *b = buckets(symbol)[chain]; b != nullptr; b = b->next)
		for (size_t j = 0; j < b->i.count; j++)
			if (b->i.key[j] == k)
				return &b->i.value[j];
	return nullptr;
}

/* Adds k with the null value; only a chain's head may hold one pair. */
static Node **int_insert(Node *symbol, int32_t k, size_t chain)
{
	Bucket *b = buckets(symbol)[chain];
	if (b == nullptr || b->i.count != 1) {
		b = getbucket();
		b->i.count = 0;
		b->next = buckets(symbol)[chain];
		buckets(symbol)[chain] = b;
	}
	size_t j = b->i.count++;
	b->i.key[j] = k;
	b->i.value[j] = dupnode(Nnull_string);
	return &b->i.value[j];
}

/* Moves every pair to a table of the next size. */
static void grow_int_table(Node *symbol)
{
	size_t oldsize = symbol->array_size;
	size_t newsize = next_hash_size(symbol, oldsize);
	if (newsize == 0)
		return;
	Bucket **old = buckets(symbol);
	Bucket **table;
	ezalloc(table, Bucket **, newsize * sizeof(Bucket *), "grow_int_table");
	symbol->nodes = table;
	symbol->array_size = newsize;
	for (size_t i = 0; old != nullptr && i < oldsize; i++) {
		Bucket *next;
		for (Bucket *b = old[i]; b != nullptr; b = next) {
			next = b->next;
			for (size_t j = 0; j < b->i.count; j++) {
				int32_t k = b->i.key[j];
				Node **slot = int_insert(symbol, k, int_hash(static_cast<uint32_t>(k), newsize));
				unref(*slot);
				*slot = b->i.value[j];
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

static Node **int_lookup(Node *symbol, Node *subs)
{
	if (is_integer(symbol, subs) == nullptr) {
		Node *xn = symbol->xarray;
		if (xn != nullptr) {
			Node **slot = xn->array_func->exists(xn, subs);
			if (slot != nullptr)
				return slot;
		} else
			xn = make_xarray(symbol);
		symbol->table_size++;
		return xn->array_func->lookup(xn, subs);
	}

	int32_t k = static_cast<int32_t>(subs->numval);
	if (symbol->nodes == nullptr)
		grow_int_table(symbol);
	size_t chain = int_hash(static_cast<uint32_t>(k), symbol->array_size);
	Node **slot = int_find(symbol, k, chain);
	if (slot != nullptr)
		return slot;
	symbol->table_size++;
	size_t xsize = symbol->xarray != nullptr ? symbol->xarray->table_size : 0;
	if ((symbol->flags & ARRAYMAXED) == 0
	    && static_cast<long>((symbol->table_size - xsize) / symbol->array_size) > INT_CHAIN_MAX) {
		grow_int_table(symbol);
		chain = int_hash(static_cast<uint32_t>(k), symbol->array_size);
	}
	return int_insert(symbol, k, chain);
}

static Node **int_exists(Node *symbol, Node *subs)
{
	if (is_integer(symbol, subs) == nullptr) {
		Node *xn = symbol->xarray;
		return xn != nullptr ? xn->array_func->exists(xn, subs) : nullptr;
	}
	if (symbol->nodes == nullptr)
		return nullptr;
	int32_t k = static_cast<int32_t>(subs->numval);
	return int_find(symbol, k, int_hash(static_cast<uint32_t>(k), symbol->array_size));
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
		size_t j = b->i.count == 2 && b->i.key[1] == k ? 1 : 0;
		if (b->i.key[j] != k)
			continue;
		if (j == 0 && b->i.count == 2) {
			b->i.key[0] = b->i.key[1];
			b->i.value[0] = b->i.value[1];
		}
		b->i.count--;
		if (b->i.count == 1 && b != *head) {
			/* refill from the head, so that only the head holds one pair */
			Bucket *h = *head;
			size_t last = --h->i.count;
			b->i.key[1] = h->i.key[last];
			b->i.value[1] = h->i.value[last];
			b->i.count = 2;
			if (h->i.count == 0) {
				*head = h->next;
				freebucket(h);
			}
		} else if (b->i.count == 0) {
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

void release_value(Node *value)
{
	if (value->type == Node_var_array)
		free_subarray(value);
	else
		unref(value);
}

static Node **int_clear(Node *symbol, Node *unused)
{
	free_xarray(symbol);
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++) {
		Bucket *next;
		for (Bucket *b = table[i]; b != nullptr; b = next) {
			next = b->next;
			for (size_t j = 0; j < b->i.count; j++)
				release_value(b->i.value[j]);
			freebucket(b);
		}
	}
	efree(table);
	symbol->nodes = nullptr;
	symbol->array_func->init(symbol, nullptr);
	return nullptr;
}

Node *copy_element(Node *value, Node *newsymb)
{
	if (value->type == Node_var_array)
		return copy_subarray(value, estrdup(value->vname, strlen(value->vname)), newsymb);
	return dupnode(value);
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
			nb->i.count = b->i.count;
			for (size_t j = 0; j < b->i.count; j++) {
				nb->i.key[j] = b->i.key[j];
				nb->i.value[j] = copy_element(b->i.value[j], newsymb);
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
			for (size_t j = 0; j < b->i.count && k < want * elem; j++) {
				list[k++] = make_int_index(b->i.key[j], (kind & LIST_INDEX_STR) != 0);
				if ((kind & LIST_VALUE) != 0)
					list[k++] = list_value(b->i.value[j], kind);
			}
	return list;
}

static Node **int_dump(Node *symbol, Node *unused)
{
	Bucket **table = buckets(symbol);
	fprintf(output_fp, "array `%s': integer-keyed, INT_CHAIN_MAX %ld, %zu buckets, %zu elements\n",
		make_aname(symbol), INT_CHAIN_MAX, symbol->array_size, symbol->table_size);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			for (size_t j = 0; j < b->i.count; j++)
				fprintf(output_fp, "\t[%d]%s\n", b->i.key[j],
					b->i.value[j]->type == Node_var_array ? " (array)" : "");
	if (symbol->xarray != nullptr)
		symbol->xarray->array_func->dump(symbol->xarray, nullptr);
	return nullptr;
}
