/*
 * str_array.cpp: the string-keyed hash array (str_array_func), the
 * general variant: every subscript is kept as its string form in chains
 * of buckets, the table growing through a fixed list of primes. Past its
 * first elements, a bucket holds its key's text (up to 16 bytes itself,
 * else the first 8 and a copy of the whole) with the flags its index
 * value gets back, so index values are made only when the array is
 * listed; a key whose number its text does not tell keeps its value node
 * instead, as the first elements' keys do. Also the string hash
 * functions that the parser's function table shares.
 */
#include "array/variant.h"

#include <cmath>
#include <cstring>
#include <iterator>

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
	unbox_stored,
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
			array_state.STR_CHAIN_MAX = v;
		const char *h = getenv("AWK_HASH");
		if (h != nullptr && strcmp(h, "zub") == 0)
			array_state.hash = zub_hash_string;
	} else
		null_array(symbol);
	return array_ok();
}

static Bucket **buckets(Node *symbol)
{
	return static_cast<Bucket **>(symbol->nodes);
}

/* ------------------------------------------------------------ keys */

/*
 * A bucket's meta word: the key's length in the low 24 bits (all ones
 * for a longer key, which is always kept), the index value's flags in
 * the next 7, packed, and KEY_KEPT when the bucket holds the value
 * itself. A key of up to INLINE_KEY bytes that is not kept lies in key;
 * otherwise key holds its first KEY_PREFIX bytes and then a pointer: to
 * the kept value, or to an owned copy of the whole text.
 */
static constexpr uint32_t KEY_LEN_MASK = 0xffffff, KEY_FLAGS_SHIFT = 24;
static constexpr size_t INLINE_KEY = 16, KEY_PREFIX = 8;
static constexpr uint32_t key_flag_bits[] = { STRING, NUMCUR, NUMBER, MAYBE_NUM, INTLSTR, NUMINT, INTIND };
static constexpr uint32_t KEY_FLAGS = STRING | NUMCUR | NUMBER | MAYBE_NUM | INTLSTR | NUMINT | INTIND;

static uint32_t pack_flags(uint32_t flags)
{
	uint32_t packed = 0;
	for (size_t i = 0; i < std::size(key_flag_bits); i++)
		if ((flags & key_flag_bits[i]) != 0)
			packed |= 1u << i;
	return packed << KEY_FLAGS_SHIFT;
}

static uint32_t unpack_flags(uint32_t meta)
{
	uint32_t flags = 0;
	for (size_t i = 0; i < std::size(key_flag_bits); i++)
		if ((meta & (1u << (i + KEY_FLAGS_SHIFT))) != 0)
			flags |= key_flag_bits[i];
	return flags;
}

/* No sign but a minus, no leading zero, not "-0", at most 15 digits. */
bool integer_text(const char *s, size_t len, double *value)
{
	size_t i = len > 0 && s[0] == '-' ? 1 : 0;
	size_t digits = len - i;
	if (digits == 0 || digits > 15 || (s[i] == '0' && (digits > 1 || i == 1)))
		return false;
	int64_t v = 0;
	for (; i < len; i++) {
		unsigned d = static_cast<unsigned char>(s[i]) - '0';
		if (d > 9)
			return false;
		v = v * 10 + d;
	}
	*value = static_cast<double>(s[0] == '-' ? -v : v);
	return true;
}

static char *key_pointer(const char *key)
{
	char *p;
	memcpy(&p, key + KEY_PREFIX, sizeof(p));
	return p;
}

static Node *kept_key(const Bucket *b)
{
	return reinterpret_cast<Node *>(key_pointer(b->s.key));
}

static size_t key_length(const Bucket *b)
{
	size_t len = b->s.meta & KEY_LEN_MASK;
	return len == KEY_LEN_MASK ? kept_key(b)->stlen : len;
}

static bool key_inline(uint32_t meta)
{
	return (meta & KEY_KEPT) == 0 && (meta & KEY_LEN_MASK) <= INLINE_KEY;
}

static const char *key_text(const Bucket *b)
{
	if ((b->s.meta & KEY_KEPT) != 0)
		return kept_key(b)->stptr;
	return key_inline(b->s.meta) ? b->s.key : key_pointer(b->s.key);
}

static bool same_key(const Bucket *b, const char *text, size_t len)
{
	uint32_t meta = b->s.meta & (KEY_KEPT | KEY_LEN_MASK);
	if (meta == len && len <= INLINE_KEY)	/* a short key held in the bucket */
		return same_bytes(b->s.key, text, len);
	if ((meta & KEY_LEN_MASK) != (len < KEY_LEN_MASK ? len : KEY_LEN_MASK) || key_inline(b->s.meta))
		return false;
	size_t head = len < KEY_PREFIX ? len : KEY_PREFIX;
	if (!same_bytes(b->s.key, text, head))
		return false;
	return key_length(b) == len && same_bytes(key_text(b) + head, text + head, len - head);
}

/* The value a key is kept as: the subscript shared, unless its text follows CONVFMT. */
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

/* Whether the index value of a subscript can be made again from its text and flags. */
static bool compact_key(const Node *subs, uint32_t flags)
{
	if ((flags & ~(KEY_FLAGS | STRCUR)) != 0 || subs->stlen >= KEY_LEN_MASK)
		return false;
	if ((flags & NUMCUR) == 0)
		return true;
	double v;
	return integer_text(subs->stptr, subs->stlen, &v) && v == subs->numval
		&& std::signbit(v) == std::signbit(subs->numval);
}

static void set_key_pointer(Bucket *b, const void *p)
{
	memcpy(b->s.key + KEY_PREFIX, &p, sizeof(p));
}

/* The first elements of an array keep their keys as values, as listing
 * them would make them: a small array walked again and again shares them. */
static constexpr size_t KEPT_KEYS = 256;

/* Gives the new element number count of an array the key of a subscript
 * forced to a string. */
static void set_key(Bucket *b, Node *subs, size_t count)
{
	size_t len = subs->stlen;
	uint32_t flags = subs->stfmt == -1 ? subs->flags & ~(MALLOC | FIELD | WSTRCUR | VIEW | CHARCNT | WALKED)
		: STRING | STRCUR | (subs->flags & NUMCUR);
	if (count <= KEPT_KEYS || !compact_key(subs, flags)) {
		b->s.meta = KEY_KEPT | static_cast<uint32_t>(len < KEY_LEN_MASK ? len : KEY_LEN_MASK);
		memcpy(b->s.key, subs->stptr, len < KEY_PREFIX ? len : KEY_PREFIX);
		set_key_pointer(b, keep_subscript(subs));
		return;
	}
	b->s.meta = static_cast<uint32_t>(len) | pack_flags(flags);
	if (len <= INLINE_KEY) {
		memcpy(b->s.key, subs->stptr, len);
		return;
	}
	memcpy(b->s.key, subs->stptr, KEY_PREFIX);
	char *text;
	emalloc(text, char *, len, "str_lookup");
	memcpy(text, subs->stptr, len);
	set_key_pointer(b, text);
}

/* Gives nb a copy of b's key. */
static void copy_key(Bucket *nb, const Bucket *b)
{
	nb->s.meta = b->s.meta;
	memcpy(nb->s.key, b->s.key, sizeof(b->s.key));
	if ((b->s.meta & KEY_KEPT) != 0)
		set_key_pointer(nb, dupnode(kept_key(b)));
	else if (!key_inline(b->s.meta)) {
		size_t len = key_length(b);
		char *text;
		emalloc(text, char *, len, "str_copy");
		memcpy(text, key_pointer(b->s.key), len);
		set_key_pointer(nb, text);
	}
}

static void free_key(Bucket *b)
{
	if ((b->s.meta & KEY_KEPT) != 0)
		unref(kept_key(b));
	else if (!key_inline(b->s.meta))
		efree(key_pointer(b->s.key));
}

/* The index value of a key that is not kept, made from its text. */
static Node *make_index(const char *text, uint32_t meta)
{
	size_t len = meta & KEY_LEN_MASK;
	Node *n = make_string(text, len);
	n->flags = MALLOC | STRCUR | unpack_flags(meta);
	if ((n->flags & NUMCUR) != 0)
		integer_text(text, len, &n->numval);
	return n;
}

/* The index value of a bucket's key, one reference for the caller. */
static Node *key_index(const Bucket *b)
{
	if ((b->s.meta & KEY_KEPT) != 0)
		return dupnode(kept_key(b));
	return make_index(key_text(b), b->s.meta);
}

/* ------------------------------------------------------------ table */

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

static Bucket *str_find(Node *symbol, const Node *subs, uint32_t code, size_t chain)
{
	for (Bucket *b = buckets(symbol)[chain]; b != nullptr; b = b->next)
		if (b->s.code == code && same_key(b, subs->stptr, subs->stlen))
			return b;
	return nullptr;
}

static ElementRef bucket_element(Bucket *b)
{
	return { &b->s.cell.value, nullptr };
}

/* Adds the subscript, known to be absent, at the head of its chain. */
[[gnu::noinline]] static ElementRef str_insert(Node *symbol, Node *subs, size_t code, size_t chain)
{
	symbol->table_size++;
	if ((symbol->flags & ARRAYMAXED) == 0
	    && static_cast<long>(symbol->table_size / symbol->array_size) > array_state.STR_CHAIN_MAX) {
		grow_table(symbol);
		chain = code % symbol->array_size;
	}
	Bucket *b = getbucket();
	set_key(b, subs, symbol->table_size);
	b->s.code = static_cast<uint32_t>(code);
	b->s.cell.value = dupnode(Nnull_string);
	b->next = buckets(symbol)[chain];
	buckets(symbol)[chain] = b;
	return bucket_element(b);
}

[[gnu::always_inline]] inline static ElementRef str_element(Node *symbol, Node *subs, bool create)
{
	if (!create && symbol->table_size == 0)
		return {};
	subs = force_string(subs);
	if (symbol->nodes == nullptr)
		grow_table(symbol);
	size_t code;
	size_t chain = array_state.hash(subs->stptr, subs->stlen, symbol->array_size, &code);
	Bucket *found = str_find(symbol, subs, static_cast<uint32_t>(code), chain);
	if (found != nullptr)
		return bucket_element(found);
	return create ? str_insert(symbol, subs, code, chain) : ElementRef{};
}

static Node **str_lookup(Node *symbol, Node *subs)
{
	return remember_lookup(symbol, subs, str_element(symbol, subs, true));
}

static Node **str_exists(Node *symbol, Node *subs)
{
	return boxed_slot(str_element(symbol, subs, false));
}

static Node **str_remove(Node *symbol, Node *subs)
{
	if (symbol->table_size == 0)
		return nullptr;
	subs = force_string(subs);
	size_t chain = array_state.hash(subs->stptr, subs->stlen, symbol->array_size, nullptr);
	Bucket **prev = &buckets(symbol)[chain];
	for (Bucket *b = *prev; b != nullptr; prev = &b->next, b = b->next) {
		if (!same_key(b, subs->stptr, subs->stlen))
			continue;
		forget_lookup();
		free_key(b);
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
	forget_lookup();
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++) {
		Bucket *next;
		for (Bucket *b = table[i]; b != nullptr; b = next) {
			next = b->next;
			release_value(b->s.cell.value);
			free_key(b);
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
			copy_key(nb, b);
			nb->s.code = b->s.code;
			nb->s.cell.value = copy_element(b->s.cell.value, newsymb);
			nb->s.cell.num = b->s.cell.num;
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
			Node *index = key_index(b);
			if ((kind & LIST_INDEX_NUM) != 0)
				force_number(index);
			list[k++] = index;
			if ((kind & LIST_VALUE) != 0)
				list[k++] = list_value(*boxed_slot(bucket_element(b)), kind);
		}
	return list;
}

/* A snapshot's short key runs from head on into tail. */
static_assert(offsetof(ForInKey, tail) == offsetof(ForInKey, head) + sizeof(ForInKey::head));

/* The for-in snapshot: a key of up to 12 bytes is copied, a longer one made its index value. */
static void str_keys(Node *symbol, ForInList *list)
{
	forin_reserve(list, symbol->table_size, 0);
	Bucket **table = buckets(symbol);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next) {
			ForInKey *key = forin_add_str(list);
			size_t len = b->s.meta & KEY_LEN_MASK;
			if ((b->s.meta & KEY_KEPT) == 0 && len <= sizeof(key->head) + sizeof(key->tail)) {
				key->meta = b->s.meta;
				memcpy(reinterpret_cast<char *>(key) + offsetof(ForInKey, head), key_text(b), len);
			} else {
				key->meta = KEY_KEPT;
				key->node = key_index(b);
			}
		}
}

Node *str_key_index(ForInKey *key)
{
	if ((key->meta & KEY_KEPT) == 0)
		return make_index(reinterpret_cast<const char *>(key) + offsetof(ForInKey, head), key->meta);
	Node *n = key->node;
	key->node = nullptr;
	return n;
}

const VariantRaw str_array_raw = { &str_array_func, str_element, str_keys };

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
	fprintf(core_state.output_fp, "array `%s': string-keyed, STR_CHAIN_MAX %ld, %zu buckets, %zu elements, longest chain %zu\n",
		make_aname(symbol), array_state.STR_CHAIN_MAX, symbol->array_size, symbol->table_size, longest);
	for (size_t i = 0; table != nullptr && i < symbol->array_size; i++)
		for (Bucket *b = table[i]; b != nullptr; b = b->next)
			fprintf(core_state.output_fp, "\t[\"%.*s\"]%s\n", static_cast<int>(key_length(b)), key_text(b),
				b->s.cell.value->type == Node_var_array ? " (array)" : "");
	return nullptr;
}
