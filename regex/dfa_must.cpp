/*
 * dfa_must.cpp: the string that every match of a pattern contains, found
 * from the DFA's postfix token array; a search may answer "no match" at
 * once for a text without it. Bytes are taken as they stand, so patterns
 * compiled with case folding get none.
 */
#include "regex/dfa_internal.h"

#include <cstdlib>

namespace {

/* Strings are cut to this length: a part of a string every match holds is one too. */
constexpr int MUST_MAX = 32;

struct MustText {
	int len;
	char bytes[MUST_MAX];
};

/*
 * What is known of the matches of a subexpression: when exact, the one
 * text they all are; else a text each begins with (left), one each ends
 * with (right) and one each holds (in).
 */
struct MustFacts {
	bool exact;
	MustText whole, left, right, in;
};

MustText text_of(const char *bytes, int len)
{
	MustText t;
	t.len = len < MUST_MAX ? len : MUST_MAX;
	std::memcpy(t.bytes, bytes, (size_t) t.len);
	return t;
}

/* The first bytes of a followed by b, as many as fit. */
MustText joined(const MustText &a, const MustText &b)
{
	MustText t = a;
	int room = MUST_MAX - t.len;
	int n = b.len < room ? b.len : room;
	std::memcpy(t.bytes + t.len, b.bytes, (size_t) n);
	t.len += n;
	return t;
}

/* The last bytes of a followed by b, as many as fit. */
MustText joined_tail(const MustText &a, const MustText &b)
{
	char all[2 * MUST_MAX];
	std::memcpy(all, a.bytes, (size_t) a.len);
	std::memcpy(all + a.len, b.bytes, (size_t) b.len);
	int len = a.len + b.len;
	int from = len > MUST_MAX ? len - MUST_MAX : 0;
	return text_of(all + from, len - from);
}

bool same(const MustText &a, const MustText &b)
{
	return a.len == b.len && std::memcmp(a.bytes, b.bytes, (size_t) a.len) == 0;
}

const MustText &longer(const MustText &a, const MustText &b)
{
	return b.len > a.len ? b : a;
}

MustText common_prefix(const MustText &a, const MustText &b)
{
	int n = 0;
	while (n < a.len && n < b.len && a.bytes[n] == b.bytes[n])
		n++;
	return text_of(a.bytes, n);
}

MustText common_suffix(const MustText &a, const MustText &b)
{
	int n = 0;
	while (n < a.len && n < b.len && a.bytes[a.len - 1 - n] == b.bytes[b.len - 1 - n])
		n++;
	return text_of(a.bytes + a.len - n, n);
}

MustFacts exactly(const char *bytes, int len)
{
	MustText t = text_of(bytes, len);
	return {true, t, t, t, t};
}

MustFacts nothing_known()
{
	return {false, {}, {}, {}, {}};
}

MustFacts concatenation(const MustFacts &a, const MustFacts &b)
{
	MustFacts r = nothing_known();
	r.left = a.exact ? joined(a.whole, b.left) : a.left;
	r.right = b.exact ? joined_tail(a.right, b.whole) : b.right;
	r.in = longer(longer(a.in, b.in), joined(a.right, b.left));
	r.in = longer(longer(r.in, r.left), r.right);
	if (a.exact && b.exact && a.whole.len + b.whole.len <= MUST_MAX) {
		r.exact = true;
		r.whole = joined(a.whole, b.whole);
	}
	return r;
}

MustFacts alternation(const MustFacts &a, const MustFacts &b)
{
	if (a.exact && b.exact && same(a.whole, b.whole))
		return a;
	MustFacts r = nothing_known();
	r.left = common_prefix(a.left, b.left);
	r.right = common_suffix(a.right, b.right);
	r.in = longer(r.left, r.right);
	if (same(a.in, b.in))
		r.in = longer(r.in, a.in);
	return r;
}

bool zero_width(int32_t t)
{
	return t < 0 || t == DFA_EMPTY || (t >= DFA_LINE_START && t <= DFA_NOT_WORD_EDGE);
}

/* The facts of the whole token array, or false when it cannot be followed. */
bool whole_pattern_facts(const DfaMatcher *d, MustFacts *out)
{
	int32_t room = d->max_depth + 2;
	MustFacts *stack = static_cast<MustFacts *>(xnmalloc((size_t) room, sizeof(MustFacts)));
	int32_t top = 0;
	bool ok = true;
	for (int32_t i = 0; i < d->token_count && ok; i++) {
		int32_t t = d->tokens[i];
		if (t == DFA_CAT || t == DFA_OR) {
			if (top < 2) {
				ok = false;
				break;
			}
			top--;
			stack[top - 1] = t == DFA_CAT ? concatenation(stack[top - 1], stack[top])
						      : alternation(stack[top - 1], stack[top]);
		} else if (t == DFA_STAR || t == DFA_OPTIONAL || t == DFA_PLUS) {
			if (top < 1) {
				ok = false;
				break;
			}
			MustFacts &a = stack[top - 1];
			MustFacts r = nothing_known();
			if (t == DFA_PLUS) {
				r.left = a.left;
				r.right = a.right;
				r.in = a.in;
			}
			a = r;
		} else if (top >= room) {
			ok = false;
		} else if (t >= 0 && t < DFA_EMPTY) {
			char c = (char) t;
			stack[top++] = exactly(&c, 1);
		} else {
			stack[top++] = zero_width(t) ? exactly("", 0) : nothing_known();
		}
	}
	ok = ok && top == 1;
	if (ok)
		*out = stack[0];
	std::free(stack);
	return ok;
}

} // namespace

/* Patterns past this many tokens are not worth the walk. */
static constexpr int32_t MUST_MAX_TOKENS = 1 << 14;

void dfamust(DfaMatcher *d)
{
	if (d->too_big || d->cannot_decide || dfa_shared.case_fold || dfa_shared.fold_table != nullptr ||
	    d->token_count > MUST_MAX_TOKENS)
		return;
	MustFacts facts;
	if (!whole_pattern_facts(d, &facts) || facts.in.len < 2)
		return;
	DfaMust *must = static_cast<DfaMust *>(xzalloc(sizeof(DfaMust)));
	must->exact = facts.exact && same(facts.whole, facts.in);
	must->text = static_cast<char *>(xnmalloc((size_t) facts.in.len + 1, 1));
	std::memcpy(must->text, facts.in.bytes, (size_t) facts.in.len);
	must->text[facts.in.len] = '\0';
	must->length = (size_t) facts.in.len;
	d->musts = must;
}
