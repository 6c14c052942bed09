/*
 * str_array.cpp: the string-keyed hash array (str_array_func), the
 * general variant: every subscript is kept as its string form in chains
 * of buckets, the table growing through a fixed list of primes. Also the
 * string hash functions that the parser's function table shares.
 */
#include "array/variant.h"

#include <cstring>

static Node **str_array_init(Node *symbol, Node *unused);
static Node **str_lookup(Node *symbol, Node *subs);
static Node **str_exists(Node *symbol, Node *subs);
static Node **str_clear(Node *symbol, Node *unused);
static Node **str_remove(Node *symbol, Node *subs);
static Node **str_list(Node *symbol, Node *kind);
static Node **str_copy(Node *symbol, Node *newsymb);
static Node **str_dump(Node *symbol, Node *unused);

const ArrayMethods str_array_func = {
	str_array_init,
	nullptr,
	null_length,
	str_lookup,
	str_exists,
	str_clear,
	str_remove,
	str_list,
	str_copy,
	str_dump,
	nullptr,
};

const size_t hash_sizes[] = {
	13, 127, 1021, 8191, 16381, 32749, 65497, 131101, 262147, 524309,
	1048583, 2097169, 4194319, 8388617, 16777259, 33554467, 67108879,
	134217757, 268435459, 536870923, 1073741827
};
const int num_hash_sizes = sizeof(hash_sizes) / sizeof(hash_sizes[0]);

size_t next_hash_size(Node *symbol, size_t size)
{
	for (int i = 0; i < num_hash_sizes; i++)
		if (hash_sizes[i] > size)
			return hash_sizes[i];
	symbol->flags |= ARRAYMAXED;
	return 0;
}

long STR_CHAIN_MAX = 2;
HashFunc hash = awk_hash;

static size_t chain_of(uint32_t code, size_t hsize)
{
	return code < hsize ? code : code % hsize;
}

size_t awk_hash(const char *text, size_t len, size_t hsize, size_t *code)
{
	uint32_t h = 0;
	for (size_t i = 0; i < len; i++)
		h = static_cast<uint32_t>(static_cast<signed char>(text[i])) + 65599u * h;
	if (code != nullptr)
		*code = h;
	return chain_of(h, hsize);
}

uint32_t scramble(uint32_t x)
{
	int32_t y = static_cast<int32_t>(~x);
	x += (static_cast<uint32_t>(y) << 10) | static_cast<uint32_t>(y >> 22);
	x += (x << 6) | (x >> 26);
	x -= (x << 16) | (x >> 16);
	return x;
}

size_t zub_hash_string(const char *text, size_t len, size_t hsize, size_t *code)
{
	uint32_t h = 0x593AE6E1u;
	for (size_t i = 0; i < len; i++) {
		h += static_cast<uint32_t>(static_cast<signed char>(text[i]));
		h += h << 10;
		h ^= h >> 6;
	}
	h = scramble(h);
	if (code != nullptr)
		*code = h;
	return chain_of(h, hsize);
}

static Node **str_array_init(Node *symbol, Node *unused)
{
	if (symbol == nullptr) {
		long v = getenv_long("STR_CHAIN_MAX");
		if (v > 0)
			STR_CHAIN_MAX = v;
		const char *h = getenv("AWK_HASH");
		if (h != nullptr && strcmp(h, "zub") == 0)
			hash = zub_hash_string;
	} else
		null_array(symbol);
	return array_ok();
}

static Bucket **buckets(Node *symbol)
{
	return static_cast<Bucket **>(symbol->nodes);
}

/*
 * A subscript of up to 8 bytes is held in the bucket's str word itself,
 * so that finding it reads no other memory; a longer one is borrowed
 * from name's text.
 */
static bool held_in_bucket(size_t len)
{
	return len <= sizeof(char *);
}

static const char *key_text(const Bucket *b)
{
	return held_in_bucket(b->s.len) ? reinterpret_cast<const char *>(&b->s.str) : b->s.str;
}

static void set_key(Bucket *b, const Node *name)
{
	b->s.len = static_cast<uint32_t>(name->stlen);
	b->s.str = nullptr;
	if (held_in_bucket(name->stlen))
		memcpy(&b->s.str, name->stptr, name->stlen);
	else
		b->s.str = name->stptr;
}

static bool same_key(const Bucket *b, const Node *subs)
{
	return b->s.len == subs->stlen && memcmp(key_text(b), subs->stptr, subs->stlen) == 0;
}

/* Moves every bucket to a table of the next size; codes spare rehashing. */
static void grow_table(Node *symbol)
{
	size_t oldsize = symbol->array_size;
	size_t newsize = next_hash_size(symbol, oldsize);
	if (newsize == 0)
		return;
	Bucket **table;
	ezalloc(table, Bucket **, newsize * sizeof(Bucket *), "grow_table");
	Bucket **old = buckets(symbol);
	if (old != nullptr) {
		for (size_t i = 0; i < oldsize; i++) {
			Bucket *next;
			for (Bucket *b = old[i]; b != nullptr; b = next) {
				next = b->next;
				size_t h = b->s.code % newsize;
				b->next = table[h];
				table[h] = b;
			}
		}
		efree(old);
	} else
		symbol->table_size = 0;
	symbol->nodes = table;
	symbol->array_size = newsize;
}

static Node **str_find(Node *symbol, const Node *subs, size_t code, size_t chain)
{
	for (Bucket *b = buckets(symbol)[chain]; b != nullptr; b = b->next)
		if (b->s.code == code && same_key(b, subs))
			return &b->s.value;
	return nullptr;
}

/* The subscript as kept in a bucket: shared unless its text follows CONVFMT. */
static Node *keep_subscript(Node *subs)
{
	if (subs->stfmt == -1)
		return dupnode(subs);
	Node *kept = make_string(subs->stptr, subs->stlen);
	if ((subs->flags & NUMCUR) != 0) {
		kept->numval = subs->numval;
		kept->flags |= NUMCUR;
	}
	return kept;
}

static Node **str_lookup(Node *symbol, Node *subs)
{
	subs = force_string(subs);
	if (symbol->nodes == nullptr)
		grow_table(symbol);
	size_t code;
	size_t chain = hash(subs->stptr, subs->stlen, symbol->array_size, &code);
	Node **found = str_find(symbol, subs, code, chain);
	if (found != nullptr)
		return found;

	symbol->table_size++;
	if ((symbol->flags & ARRAYMAXED) == 0
	    && static_cast<long>(symbol->table_size / symbol->array_size) > STR_CHAIN_MAX) {
		grow_table(symbol);
		chain = code % symbol->array_size;
	}
	Node *name = keep_subscript(subs);
	Bucket *b = getbucket();
	b->s.name = name;
	set_key(b, name);
	b->s.code = static_cast<uint32_t>(code);
	b->s.value = dupnode(Nnull_string);
	b->next = buckets(symbol)[chain];
	buckets(symbol)[chain] = b;
	return &b->s.value;
}

static Node **str_exists(Node *symbol, Node *subs)
{
	if (symbol->table_size == 0)
		return nullptr;
	subs = force_string(subs);
	size_t code;
	size_t chain = hash(subs->stptr, subs->stlen, symbol->array_size, &code);
	return str_find(symbol, subs, code, chain);
}

static Node **str_remove(Node *symbol, Node *subs)
{
	if (symbol->table_size == 0)
		return nullptr;
	subs = force_string(subs);
	size_t chain = hash(subs->stptr, subs->stlen, symbol->array_size, nullptr);
	Bucket **prev = &buckets(symbol)[chain];
	for (Bucket *b = *prev; b != nullptr; prev = &b->next, b = b->next) {
		if (!same_key(b, subs))
			continue;
		unref(b->s.name);
		*prev = b->next;
		freebucket(b);
		if (--symbol->table_size == 0) {
			efree(symbol->nodes);
			symbol->nodes = nullptr;
			symbol->array_func->init(symbol, nullptr);
		}
		return array_ok();
	}
	return nullptr;
}

static Node **str_clear(Node *symbol, Node *unused)
{
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++) {
		Bucket *next;
		for (Bucket *b = table[i]; b != nullptr; b = next) {
			next = b->next;
			release_value(b->s.value);
			unref(b->s.name);
			freebucket(b);
		}
	}
	efree(table);
	symbol->nodes = nullptr;
	symbol->array_func->init(symbol, nullptr);
	return nullptr;
}

static Node **str_copy(Node *symbol, Node *newsymb)
{
	size_t size = symbol->array_size;
	Bucket **table;
	ezalloc(table, Bucket **, size * sizeof(Bucket *), "str_copy");
	Bucket **old = buckets(symbol);
	for (size_t i = 0; i < size; i++) {
		Bucket **tail = &table[i];
		for (Bucket *b = old[i]; b != nullptr; b = b->next) {
			Bucket *nb = getbucket();
			nb->s.name = dupnode(b->s.name);
			set_key(nb, nb->s.name);
			nb->s.code = b->s.code;
			nb->s.value = copy_element(b->s.value, newsymb);
			nb->next = nullptr;
			*tail = nb;
			tail = &nb->next;
		}
	}
	newsymb->table_size = symbol->table_size;
	newsymb->nodes = table;
	newsymb->array_size = size;
	newsymb->flags = symbol->flags;
	return nullptr;
}

static Node **str_list(Node *symbol, Node *t)
{
	if (symbol->table_size == 0)
		return nullptr;
	uint32_t kind = t->flags;
	size_t elem = (kind & LIST_VALUE) != 0 ? 2 : 1;
	size_t count = list_count(symbol, kind);
	Node **list;
	emalloc(list, Node **, count * elem * sizeof(Node *), "str_list");
	size_t k = 0;
	Bucket **table = buckets(symbol);
	for (size_t i = 0; i < symbol->array_size && k < count * elem; i++)
		for (Bucket *b = table[i]; b != nullptr && k < count * elem; b = b->next) {
			Node *index = dupnode(b->s.name);
			if ((kind & LIST_INDEX_NUM) != 0)
				force_number(index);
			list[k++] = index;
			if ((kind & LIST_VALUE) != 0)
				list[k++] = list_value(b->s.value, kind);
		}
	return list;
}

static Node **str_dump(Node *symbol, Node *unused)
{
	size_t longest = 0;
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++) {
		size_t len = 0;
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			len++;
		if (len > longest)
			longest = len;
	}
	fprintf(output_fp, "array `%s': string-keyed, STR_CHAIN_MAX %ld, %zu buckets, %zu elements, longest chain %zu\n",
		make_aname(symbol), STR_CHAIN_MAX, symbol->array_size, symbol->table_size, longest);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			fprintf(output_fp, "\t[\"%.*s\"]%s\n", static_cast<int>(b->s.len), key_text(b),
				b->s.value->type == Node_var_array ? " (array)" : "");
	return nullptr;
}
