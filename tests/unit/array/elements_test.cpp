/*
 * elements_test.cpp: what the variants keep of an element beside its
 * node: string keys held in the bucket with the flags their index values
 * get back, plain numbers kept unboxed beside their slots, the for-in
 * snapshots of the indices, and split's refill of its target.
 */
#include "array/variant.h"
#include "helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

namespace {

constexpr uint32_t VALUE_FLAGS = STRING | STRCUR | NUMCUR | NUMBER | MAYBE_NUM | INTLSTR | NUMINT | INTIND;

/* a[subs] = value as an assignment stores it: lookup, store, then the store slot. */
void assign(Node *a, Node *subs, Node *value)
{
	Node **lhs = assoc_lookup(a, subs);
	unref(*lhs);
	*lhs = value;
	if (a->array_func->store != nullptr)
		a->array_func->store(a, subs);
	unref(subs);
}

/* The slot as the variant keeps it, stand-in and all. */
Node *raw_value(Node *a, Node *subs)
{
	Node *v = *raw_of(a)->element(a, subs, false).slot;
	unref(subs);
	return v;
}

Node *strnum(const char *text)
{
	Node *n = S(text);
	n->flags = (n->flags & ~STRING) | MAYBE_NUM;
	return n;
}

/* The index value a kept subscript gives back: its own flags when its
 * text does not follow CONVFMT, else a string that keeps its number. */
uint32_t kept_flags(const Node *subs)
{
	if (subs->stfmt == -1)
		return subs->flags & VALUE_FLAGS;
	return STRING | STRCUR | (subs->flags & NUMCUR);
}

/* Every index of a listing or a for-in snapshot, by text. */
std::vector<Node *> indices_listed(Node *a)
{
	Node kind;
	kind.flags = LIST_INDEX;
	Node **list = a->array_func->list(a, &kind);
	std::vector<Node *> out(list, list + a->table_size);
	efree(list);
	return out;
}

std::vector<Node *> indices_walked(Node *a, const char *order)
{
	ForInList *list = forin_list(a, order);
	std::vector<Node *> out;
	for (size_t i = 0; i < a->table_size; i++)
		out.push_back(forin_index(list, i));
	free_forin_list(list);
	return out;
}

std::vector<Node *> indices_walked_unsorted(Node *a)
{
	return indices_walked(a, "@unsorted");
}

using Walk = std::vector<Node *> (*)(Node *);
const Walk walks[] = { indices_listed, indices_walked_unsorted };

void release_all(std::vector<Node *> &v)
{
	for (Node *n : v)
		unref(n);
	v.clear();
}

/* ------------------------------------------------------------- keys */

/* The first keys of an array are kept as values: these come first, so
 * that the keys a test looks at are held in the buckets. */
constexpr size_t FILLER_KEYS = 300;

void fill_with_keys(Node *a)
{
	for (size_t i = 0; i < FILLER_KEYS; i++)
		set(a, S(("\001filler" + std::to_string(i)).c_str()), N(0));
}

bool is_filler(const std::string &text)
{
	return text.compare(0, 7, "\001filler") == 0;
}

struct KeyCase {
	const char *what;
	std::function<Node *()> make;	/* the subscript, forced as lookup forces it */
};

/* The index value of each kind of subscript comes back with the text,
 * flags and number that the subscript was kept with. */
TEST(ArrayElements, StringKeysComeBackWithTheirFlags)
{
	const KeyCase cases[] = {
		{ "string", [] { return S("abc"); } },
		{ "integer-looking string", [] { return S("10"); } },
		{ "number", [] { return N(12); } },
		{ "negative number", [] { return N(-7); } },
		{ "big integer", [] { return N(123456789012345.0); } },
		{ "fraction", [] { return N(2.5); } },
		{ "input text", [] { return strnum("42"); } },
		{ "input text, not a number", [] { return strnum("x1"); } },
		{ "input number read", [] { Node *n = strnum("3.0"); force_number(n); return n; } },
		{ "input integer read", [] { Node *n = strnum("77"); force_number(n); return n; } },
		{ "string read as number", [] { Node *n = S("2.50"); force_number(n); return n; } },
		{ "long string", [] { return S("a string key of well over sixteen bytes"); } },
		{ "long input number", [] { Node *n = strnum("12345678901234567890"); force_number(n); return n; } },
	};
	Node *a = new_array("a");
	fill_with_keys(a);
	ASSERT_EQ(a->array_func, &str_array_func);
	std::vector<std::pair<std::string, std::pair<uint32_t, double>>> want;
	for (const KeyCase &c : cases) {
		Node *subs = force_string(c.make());
		want.push_back({ text_of(subs), { kept_flags(subs), subs->numval } });
		set(a, subs, S(c.what));
	}
	for (Walk walk : walks) {
		std::vector<Node *> got = walk(a);
		ASSERT_EQ(got.size(), std::size(cases) + FILLER_KEYS);
		for (const auto &[text, flags] : want) {
			bool found = false;
			for (Node *n : got) {
				if (std::string(n->stptr, n->stlen) != text)
					continue;
				found = true;
				EXPECT_EQ(n->flags & VALUE_FLAGS, flags.first) << text;
				if ((n->flags & NUMCUR) != 0) {
					EXPECT_EQ(n->numval, flags.second) << text;
				}
			}
			EXPECT_TRUE(found) << text;
		}
		release_all(got);
	}
	free_array(a);
}

/* Keys around the lengths a bucket and a snapshot hold themselves, alike
 * in their first bytes, with NULs anywhere, joined by SUBSEP. */
TEST(ArrayElements, KeysOfEveryLengthAndByte)
{
	std::vector<std::string> keys;
	for (size_t len : { 0, 1, 7, 8, 9, 11, 12, 13, 15, 16, 17, 24, 100, 1000 }) {
		std::string k(len, 'k');
		keys.push_back(k);
		for (size_t at : { size_t(0), len / 2, len - 1 }) {
			if (len == 0)
				continue;
			std::string z = k;
			z[at] = '\0';
			keys.push_back(z);
		}
	}
	keys.push_back(std::string(16, '\0'));
	keys.push_back(std::string(17, '\0'));
	for (const char *joined : { "1\0342", "1\0342\0343", "a\034b", "12345678\034x" })	/* SUBSEP keys */
		keys.push_back(joined);
	std::sort(keys.begin(), keys.end());
	keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
	auto key = [](const std::string &k) { return make_string(k.data(), k.size()); };
	Node *a = new_array("a");
	fill_with_keys(a);
	for (size_t i = 0; i < keys.size(); i++)
		set(a, key(keys[i]), N(static_cast<double>(i)));
	ASSERT_EQ(a->table_size, keys.size() + FILLER_KEYS);
	for (size_t i = 0; i < keys.size(); i++)
		EXPECT_EQ(get(a, key(keys[i])), std::to_string(i)) << i;
	EXPECT_FALSE(has(a, key(std::string(1000, 'k') + "k")));
	EXPECT_FALSE(has(a, key(std::string(999, 'k'))));
	for (Walk walk : walks) {
		std::vector<Node *> got = walk(a);
		std::vector<std::string> texts;
		for (Node *n : got)
			if (!is_filler(std::string(n->stptr, n->stlen)))
				texts.emplace_back(n->stptr, n->stlen);
		std::sort(texts.begin(), texts.end());
		EXPECT_EQ(texts, keys);
		release_all(got);
	}
	for (size_t i = 0; i < keys.size(); i += 2)
		ASSERT_TRUE(del(a, key(keys[i]))) << i;
	for (size_t i = 0; i < keys.size(); i++)
		EXPECT_EQ(has(a, key(keys[i])), i % 2 == 1) << i;
	free_array(a);
}

/* ------------------------------------------------------ unboxed numbers */

struct NumberCase {
	const char *what;
	std::function<Node *()> make;
	bool unboxed;
};

Node *number_with_text(double d)
{
	Node *n = N(d);
	force_string(n);
	return n;
}

const NumberCase number_cases[] = {
	{ "integer", [] { return N(14); }, true },
	{ "integer known as such", [] { Node *n = N(15); n->flags |= NUMINT; return n; }, true },
	{ "fraction", [] { return N(0.1); }, true },
	{ "minus zero", [] { return N(-0.0); }, true },
	{ "infinity", [] { return N(INFINITY); }, true },
	{ "not a number", [] { return N(NAN); }, true },
	{ "integer with its text", [] { return number_with_text(-123); }, true },
	{ "big integer with its text", [] { return number_with_text(4e12); }, true },
	{ "fraction with its text", [] { return number_with_text(1.0 / 3); }, true },
	{ "input text", [] { return strnum("3"); }, false },
	{ "input number read", [] { Node *n = strnum("3.0"); force_number(n); return n; }, false },
	{ "string", [] { return S("3"); }, false },
	{ "integer index", [] { return make_int_index(9, false); }, false },
};

/* A plain number stored in a large array leaves its node; every read
 * makes one again with the same number and flags. */
TEST(ArrayElements, PlainNumbersAreKeptUnboxed)
{
	Node *(*subscript[])(int) = {
		[](int i) { return N(i); }, [](int i) { return N(-1 - i); }, [](int i) { return S(("k" + std::to_string(i)).c_str()); },
	};
	for (auto sub : subscript) {
		Node *a = new_array("a");
		for (int i = 0; i < 300; i++)
			assign(a, sub(i), S("filler"));
		for (size_t c = 0; c < std::size(number_cases); c++) {
			const NumberCase &nc = number_cases[c];
			Node *v = nc.make();
			uint32_t flags = v->flags & (NUMCUR | NUMBER | MAYBE_NUM | STRING | NUMINT | INTIND);
			double d = v->numval;
			assign(a, sub(static_cast<int>(c)), v);
			EXPECT_EQ(is_unboxed(raw_value(a, sub(static_cast<int>(c)))), nc.unboxed) << nc.what;
			Node *r = assoc_value(a, sub(static_cast<int>(c)));
			EXPECT_EQ(r->flags & (NUMCUR | NUMBER | MAYBE_NUM | STRING | NUMINT | INTIND), flags) << nc.what;
			EXPECT_EQ(std::memcmp(&r->numval, &d, sizeof(d)), 0) << nc.what;
			unref(r);
			Node *slot_value = in_array(a, sub(static_cast<int>(c)));
			EXPECT_FALSE(is_unboxed(slot_value)) << nc.what;
			EXPECT_EQ(std::memcmp(&slot_value->numval, &d, sizeof(d)), 0) << nc.what;
		}
		free_array(a);
	}
}

TEST(ArrayElements, SmallArraysAndOtherStoresKeepTheirNodes)
{
	Node *a = new_array("a");
	assign(a, N(1), N(5));
	EXPECT_FALSE(is_unboxed(raw_value(a, N(1))));
	for (int i = 2; i <= 300; i++)
		assign(a, N(i), N(i));
	EXPECT_TRUE(is_unboxed(raw_value(a, N(300))));
	/* a store after another lookup is not the lookup's own */
	Node *subs = N(7), *other = N(8);
	Node **lhs = assoc_lookup(a, subs);
	unref(*lhs);
	*lhs = N(70);
	assoc_lookup(a, other);
	a->array_func->store(a, subs);
	EXPECT_FALSE(is_unboxed(raw_value(a, N(7))));
	unref(subs);
	unref(other);
	free_array(a);
}

/* Copies, listings, the in operator and removal all see the numbers. */
TEST(ArrayElements, UnboxedNumbersThroughEveryOperation)
{
	Node *(*firsts[])() = { [] { return N(0); }, [] { return N(-1); }, [] { return S("s"); } };
	for (auto first : firsts) {
		Node *a = new_array("a");
		set(a, first(), N(0));
		for (int i = 1; i <= 400; i++)
			assign(a, N(i), N(i * 2));
		for (int i = 1; i <= 400; i++)
			assign(a, S(("x" + std::to_string(i)).c_str()), N(-i));
		EXPECT_TRUE(is_unboxed(raw_value(a, N(400))));
		EXPECT_TRUE(is_unboxed(raw_value(a, S("x400"))));
		Node *k = N(399);
		EXPECT_TRUE(assoc_has(a, k));	/* the in operator leaves the number unboxed */
		unref(k);
		EXPECT_TRUE(is_unboxed(raw_value(a, N(399))));

		Node *b = new_array("b");
		assoc_copy(a, b);
		assign(a, N(400), N(1));
		EXPECT_EQ(get(b, N(400)), "800");
		EXPECT_EQ(get(b, S("x399")), "-399");

		Node kind;
		kind.flags = LIST_INDEX | LIST_VALUE;
		Node **list = b->array_func->list(b, &kind);
		double sum = 0;
		for (size_t i = 0; i < b->table_size; i++) {
			EXPECT_FALSE(is_unboxed(list[2 * i + 1]));
			sum += force_number(list[2 * i + 1])->numval;
			unref(list[2 * i]);
		}
		efree(list);
		EXPECT_EQ(sum, 400 * 401 - 400 * 401 / 2);

		for (int i = 1; i <= 400; i += 2) {
			ASSERT_TRUE(del(a, N(i))) << i;
			ASSERT_TRUE(del(a, S(("x" + std::to_string(i)).c_str()))) << i;
		}
		EXPECT_EQ(get(a, N(398)), "796");
		EXPECT_EQ(get(a, S("x398")), "-398");
		EXPECT_EQ(get(a, N(400)), "1");
		EXPECT_EQ(a->table_size, 401u);
		free_array(a);
		free_array(b);
	}
}

/* Unboxed numbers move with their pairs when an integer table grows and
 * when removal refills a bucket, and with the overflow part that takes
 * an array's place. */
TEST(ArrayElements, UnboxedNumbersAcrossConversions)
{
	Node *b = new_array("b");
	for (int i = 1; i <= 3000; i++)
		assign(b, N(-i), N(i));
	for (int i = 1; i <= 300; i++)
		assign(b, S(("s" + std::to_string(i)).c_str()), N(i + 0.5));
	ASSERT_EQ(b->array_func, &int_array_func);
	for (int i = 1; i <= 3000; i += 3)
		ASSERT_TRUE(del(b, N(-i)));
	for (int i = 1; i <= 3000; i++)
		ASSERT_EQ(has(b, N(-i)), i % 3 != 1) << i;
	for (int i = 2; i <= 3000; i += 3)
		ASSERT_EQ(get(b, N(-i)), std::to_string(i)) << i;
	for (int i = 1; i <= 3000; i++) {
		if (i % 3 != 1) {
			ASSERT_TRUE(del(b, N(-i)));
		}
	}
	EXPECT_EQ(b->array_func, &str_array_func);
	EXPECT_EQ(b->table_size, 300u);
	EXPECT_TRUE(is_unboxed(raw_value(b, S("s300"))));
	EXPECT_EQ(get(b, S("s300")), "300.5");

	Node *c = new_array("c");
	for (int i = 0; i < 300; i++)
		assign(c, N(i), N(i));
	assign(c, N(-5), N(-5));
	for (int i = 0; i < 300; i++)
		assign(c, N(-100 - i), N(i));
	ASSERT_EQ(c->array_func, &cint_array_func);
	for (int i = 0; i < 300; i++)
		ASSERT_TRUE(del(c, N(i)));
	EXPECT_EQ(c->array_func, &int_array_func);
	EXPECT_EQ(get(c, N(-5)), "-5");
	EXPECT_EQ(get(c, N(-399)), "299");
	free_array(b);
	free_array(c);
}

/* --------------------------------------------------- for-in snapshots */

/* A snapshot lists what the unsorted listing lists, in its order, and
 * keeps every index however the array changes after it was taken. */
TEST(ArrayElements, SnapshotsFollowTheUnsortedListing)
{
	std::function<void(Node *)> fills[] = {
		[](Node *a) { for (int i = 0; i < 50; i++) set(a, N(i * 3), N(i)); },
		[](Node *a) { for (int i = 0; i < 50; i++) set(a, N(-i), N(i)); },
		[](Node *a) { for (int i = 0; i < 50; i++) set(a, S(("k" + std::to_string(i)).c_str()), N(i)); },
		[](Node *a) {
			set(a, N(1), N(1));
			set(a, N(2000000), N(2));
			set(a, N(-3), N(3));
			set(a, S("x"), N(4));
			set(a, S("a key longer than twelve bytes"), N(5));
			set(a, N(2.5), N(6));
		},
	};
	for (auto &fill : fills) {
		Node *a = new_array("a");
		fill(a);
		std::vector<Node *> listed = indices_listed(a);
		ForInList *snapshot = forin_list(a, "@unsorted");
		size_t n = a->table_size;
		assoc_clear(a);
		for (size_t i = 0; i < n; i++) {
			Node *walked = forin_index(snapshot, i);
			EXPECT_EQ(text_of(walked), text_of(listed[i])) << i;
			EXPECT_EQ(walked->flags & VALUE_FLAGS, listed[i]->flags & VALUE_FLAGS) << i;
			unref(walked);
		}
		free_forin_list(snapshot);
		release_all(listed);
		free_array(a);
	}
}

TEST(ArrayElements, SortedSnapshotsAndUnvisitedIndices)
{
	Node *a = new_array("a");
	for (int i = 0; i < 20; i++)
		set(a, N(i * 7 % 20), N(i));
	std::vector<Node *> got = indices_walked(a, "@ind_num_desc");
	ASSERT_EQ(got.size(), 20u);
	for (int i = 0; i < 20; i++)
		EXPECT_EQ(got[i]->numval, 19 - i);
	release_all(got);
	set(a, S("a key longer than twelve bytes"), N(1));
	ForInList *partly = forin_list(a, "@unsorted");
	unref(forin_index(partly, 0));
	free_forin_list(partly);	/* the indices not taken are released with it */
	free_array(a);
}

/* ------------------------------------------------------------- refill */

/* The array a fill of pieces 1..n leaves, built by lookups from empty. */
Node *fresh_fill(const std::vector<std::string> &pieces)
{
	Node *b = new_array("b");
	for (size_t i = 0; i < pieces.size(); i++) {
		Node *v = make_string(pieces[i].data(), pieces[i].size());
		v->flags |= MAYBE_NUM;
		set(b, N(static_cast<double>(i + 1)), v);
	}
	return b;
}

/* A refilled array may keep the piece form, which walks as the tree
 * does; a listing turns it into the tree that a fresh fill makes. */
void expect_same_array(Node *a, Node *b)
{
	EXPECT_EQ(a->table_size, b->table_size);
	std::vector<Node *> wa = indices_walked_unsorted(a), wb = indices_walked_unsorted(b);
	ASSERT_EQ(wa.size(), wb.size());
	for (size_t i = 0; i < wa.size(); i++)
		EXPECT_EQ(text_of(wa[i]), text_of(wb[i])) << i;
	release_all(wa);
	release_all(wb);
	EXPECT_EQ(keys(a, "@unsorted"), keys(b, "@unsorted"));
	EXPECT_EQ(a->array_func, b->array_func);
	EXPECT_EQ(a->table_size, b->table_size);
	EXPECT_EQ(a->array_capacity, b->array_capacity);
	EXPECT_EQ(a->xarray == nullptr, b->xarray == nullptr);
	Node kind;
	kind.flags = LIST_INDEX | LIST_VALUE;
	Node **la = a->array_func->list(a, &kind);
	Node **lb = b->array_func->list(b, &kind);
	for (size_t i = 0; la != nullptr && lb != nullptr && i < a->table_size && i < b->table_size; i++) {
		EXPECT_EQ(text_of(la[2 * i + 1]), text_of(lb[2 * i + 1])) << i;
		EXPECT_EQ(la[2 * i + 1]->flags & VALUE_FLAGS, lb[2 * i + 1]->flags & VALUE_FLAGS) << i;
		unref(la[2 * i]);
		unref(lb[2 * i]);
	}
	efree(la);
	efree(lb);
}

void refill(Node *a, const std::vector<std::string> &pieces)
{
	refill_begin(a);
	for (size_t i = 0; i < pieces.size(); i++)
		refill_set(a, static_cast<long>(i + 1), pieces[i].data(), pieces[i].size());
	refill_end(a);
}

/* Whatever the array held, a refill leaves the array a fresh fill makes. */
TEST(ArrayElements, RefillEndsAsAFreshFill)
{
	const int sizes[] = { 5, 40, 1, 3000, 2, 0, 33, 1025, 1024, 7 };
	std::function<void(Node *)> extras[] = {
		[](Node *) {},
		[](Node *a) { set(a, S("x"), N(1)); },
		[](Node *a) { set(a, N(0), S("zero")); set(a, N(5000000), S("far")); },
		[](Node *a) { set(a, N(-1), N(1)); },
		[](Node *a) { Node *sub = sub_array(a, N(2)); set(sub, N(1), S("in")); },
		[](Node *a) { assign(a, N(1), N(1.5)); assign(a, N(3), S("text")); },
	};
	Node *a = new_array("a");
	for (auto &extra : extras)
		for (int n : sizes) {
			std::vector<std::string> pieces;
			for (int i = 1; i <= n; i++)
				pieces.push_back(std::string(static_cast<size_t>(i % 23), 'p') + std::to_string(i));
			extra(a);
			refill(a, pieces);
			Node *b = fresh_fill(pieces);
			expect_same_array(a, b);
			free_array(b);
		}
	free_array(a);
}

/* A piece's old value that is held elsewhere is left to its holder. */
TEST(ArrayElements, RefillLeavesHeldValuesAlone)
{
	Node *a = new_array("a");
	refill(a, { "first", "second" });
	Node *held = dupnode(in_array(a, N(1)));
	refill(a, { "x" });
	EXPECT_EQ(text_of(held), "first");
	EXPECT_EQ(get(a, N(1)), "x");
	unref(held);
	/* any other array takes its pieces through lookups */
	Node *other = new_array("o");
	refill_begin(a);
	refill_set(other, 0, "sep", 3);
	refill_set(a, 1, "p", 1);
	refill_end(a);
	EXPECT_EQ(get(other, N(0)), "sep");
	EXPECT_EQ(get(a, N(1)), "p");
	free_array(a);
	free_array(other);
}

/* Pieces that fit in the first leaf leave the piece form: only they are
 * there, above them the hidden values of longer fills are not. */
TEST(ArrayElements, PieceFormHoldsOnlyThePieces)
{
	Node *a = new_array("a");
	refill(a, { "p1", "p2", "p3", "p4", "p5" });
	refill(a, { "x", "y" });
	EXPECT_EQ(a->array_func, &cint_piece_array_func);
	EXPECT_EQ(a->table_size, 2u);
	EXPECT_EQ(get(a, N(2)), "y");
	EXPECT_FALSE(has(a, N(3)));
	EXPECT_FALSE(has(a, N(0)));
	EXPECT_FALSE(has(a, S("x")));
	EXPECT_TRUE(has(a, S("2")));
	EXPECT_FALSE(has(a, S("02")));
	EXPECT_EQ(a->array_func, &cint_piece_array_func);
	std::vector<Node *> walked = indices_walked_unsorted(a);
	ASSERT_EQ(walked.size(), 2u);
	EXPECT_EQ(text_of(walked[0]), "1");
	EXPECT_EQ(text_of(walked[1]), "2");
	release_all(walked);
	/* a number stored into a piece is kept unboxed, as in the tree */
	assign(a, N(1), N(42));
	EXPECT_EQ(get(a, N(1)), "42");
	refill(a, { "a", "b", "c" });
	EXPECT_EQ(get(a, N(1)), "a");
	EXPECT_EQ(get(a, N(3)), "c");
	EXPECT_FALSE(has(a, N(4)));
	free_array(a);
}

/* Any other element turns the piece form into its tree, keeping the
 * pieces' slots where they were; the hidden values stay out. */
TEST(ArrayElements, PieceFormTurnsIntoTheTree)
{
	std::function<void(Node *)> changes[] = {
		[](Node *a) { set(a, N(7), S("seven")); },
		[](Node *a) { set(a, S("k"), S("key")); },
		[](Node *a) { set(a, N(0), S("zero")); },
		[](Node *a) { EXPECT_TRUE(del(a, N(1))); },
		[](Node *a) { Node *sub = sub_array(a, N(4)); set(sub, N(1), S("in")); },
	};
	for (auto &change : changes) {
		Node *a = new_array("a");
		refill(a, { "p1", "p2", "p3", "p4", "p5", "p6" });
		refill(a, { "x", "y", "z" });
		ASSERT_EQ(a->array_func, &cint_piece_array_func);
		Node *two = N(2);
		Node **slot2 = assoc_lookup(a, two);
		change(a);
		EXPECT_EQ(a->array_func, &cint_array_func);
		EXPECT_EQ(assoc_lookup(a, two), slot2);
		unref(two);
		EXPECT_EQ(get(a, N(2)), "y");
		EXPECT_FALSE(has(a, N(5)));
		EXPECT_FALSE(has(a, N(6)));
		/* and a refill takes it back */
		refill(a, { "q" });
		EXPECT_EQ(a->array_func, &cint_piece_array_func);
		EXPECT_EQ(a->table_size, 1u);
		EXPECT_EQ(get(a, N(1)), "q");
		free_array(a);
	}
}

/* A refill of the piece form with more pieces than its leaf holds. */
TEST(ArrayElements, PieceFormRefilledBeyondItsLeaf)
{
	Node *a = new_array("a");
	refill(a, { "a", "b" });
	ASSERT_EQ(a->array_func, &cint_piece_array_func);
	std::vector<std::string> pieces;
	for (int i = 1; i <= 100; i++)
		pieces.push_back("v" + std::to_string(i));
	refill(a, pieces);
	Node *b = fresh_fill(pieces);
	expect_same_array(a, b);
	free_array(b);
	free_array(a);
}

}
