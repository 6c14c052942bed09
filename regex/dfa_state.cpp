/*
 * dfa_state.cpp: the DFA pre-matcher's automaton: position sets, the
 * follow sets of the postfix token array, the closure over empty-width
 * positions, states and their starts after each kind of character, and
 * the row of transitions of a state, built when a search (dfa_exec.cpp)
 * first reaches it. Sizes stay bounded: past the bounds a transition
 * hands the decision to the engine.
 */
#include "regex/dfa_internal.h"

#include <cstdlib>

/* ---------------------------------------------------- position sets */

void alloc_position_set(PositionSet *s, int32_t capacity)
{
	s->items = static_cast<DfaPosition *>(xnmalloc(capacity > 0 ? capacity : 1, sizeof(DfaPosition)));
	s->count = 0;
	s->capacity = capacity > 0 ? capacity : 1;
}

static void copy_set(const PositionSet *src, PositionSet *dst)
{
	if (dst->capacity < src->count)
		DFA_GROW(dst->items, dst->capacity, src->count);
	std::memcpy(dst->items, src->items, src->count * sizeof(DfaPosition));
	dst->count = src->count;
}

/* Inserts p in decreasing index order; an index already present gets the constraint or-ed in. */
static void insert(DfaPosition p, PositionSet *s)
{
	int32_t lo = 0, hi = s->count;
	while (lo < hi) {
		int32_t mid = (lo + hi) / 2;
		if (s->items[mid].index > p.index)
			lo = mid + 1;
		else
			hi = mid;
	}
	if (lo < s->count && s->items[lo].index == p.index) {
		s->items[lo].constraint |= p.constraint;
		return;
	}
	if (s->capacity <= s->count)
		DFA_GROW(s->items, s->capacity, s->count + 1);
	std::memmove(s->items + lo + 1, s->items + lo, (s->count - lo) * sizeof(DfaPosition));
	s->items[lo] = p;
	s->count++;
}

/* out = a | b, in decreasing index order; out is neither a nor b. */
static void merge(const PositionSet *a, const PositionSet *b, PositionSet *out)
{
	if (out->capacity <= a->count + b->count)
		DFA_GROW(out->items, out->capacity, a->count + b->count);
	int32_t i = 0, j = 0, n = 0;
	while (i < a->count && j < b->count) {
		if (a->items[i].index > b->items[j].index)
			out->items[n++] = a->items[i++];
		else if (a->items[i].index < b->items[j].index)
			out->items[n++] = b->items[j++];
		else {
			out->items[n] = a->items[i++];
			out->items[n++].constraint |= b->items[j++].constraint;
		}
	}
	while (i < a->count)
		out->items[n++] = a->items[i++];
	while (j < b->count)
		out->items[n++] = b->items[j++];
	out->count = n;
}

/* dst |= src, through the scratch set. */
static void merge_into(const PositionSet *src, PositionSet *dst, PositionSet *scratch)
{
	merge(src, dst, scratch);
	copy_set(scratch, dst);
}

static void free_set(PositionSet *s)
{
	std::free(s->items);
	s->items = nullptr;
	s->count = s->capacity = 0;
}

/* ------------------------------------------------------- contexts */

static int state_separate_contexts(const PositionSet *s)
{
	int separate = 0;
	for (int32_t i = 0; i < s->count; i++) {
		int32_t c = s->items[i].constraint;
		if (((c >> 2) & 0x111) != (c & 0x111))
			separate |= DFA_CTX_NEWLINE;
		if (((c >> 1) & 0x111) != (c & 0x111))
			separate |= DFA_CTX_LETTER;
	}
	return separate;
}

static bool empty_width(int32_t t)
{
	return t == DFA_EMPTY || (t >= DFA_LINE_START && t <= DFA_NOT_WORD_EDGE);
}

static int32_t narrowing(int32_t t)
{
	switch (t) {
	case DFA_LINE_START: return CONSTRAINT_LINE_START;
	case DFA_LINE_END: return CONSTRAINT_LINE_END;
	case DFA_WORD_START: return CONSTRAINT_WORD_START;
	case DFA_WORD_END: return CONSTRAINT_WORD_END;
	case DFA_WORD_EDGE: return CONSTRAINT_WORD_EDGE;
	case DFA_NOT_WORD_EDGE: return CONSTRAINT_NOT_WORD_EDGE;
	default: return CONSTRAINT_NONE;
	}
}

/* ------------------------------------------------------- closure */

/* Replaces every empty-width position by what follows it, narrowing the constraint. */
static void epsclosure(PositionSet *s, DfaMatcher *d, char *visited)
{
	std::memset(visited, 0, d->token_count);
	int32_t i = 0;
	while (i < s->count) {
		DfaPosition p = s->items[i];
		int32_t t = d->tokens[p.index];
		if (!empty_width(t)) {
			i++;
			continue;
		}
		std::memmove(s->items + i, s->items + i + 1, (s->count - i - 1) * sizeof(DfaPosition));
		s->count--;
		if (visited[p.index])
			continue;
		visited[p.index] = 1;
		int32_t c = p.constraint & narrowing(t);
		const PositionSet *f = &d->follows[p.index];
		for (int32_t k = 0; k < f->count; k++)
			insert({f->items[k].index, c}, s);
		i = 0;
	}
}

/* ------------------------------------------------------- states */

static bool same_positions(const PositionSet *a, const PositionSet *b)
{
	return a->count == b->count && std::memcmp(a->items, b->items, a->count * sizeof(DfaPosition)) == 0;
}

/* The state with these positions and context, made when new; DFA_GIVE_UP past the bounds. */
static int32_t state_index(DfaMatcher *d, const PositionSet *s, int context)
{
	uint32_t hash = 0;
	for (int32_t i = 0; i < s->count; i++)
		hash ^= (uint32_t) (s->items[i].index + s->items[i].constraint);
	for (int32_t j = 0; j < d->state_count; j++) {
		const DfaState &st = d->states[j];
		if (st.hash == hash && st.positions.count == s->count && st.context == context &&
		    same_positions(&st.positions, s))
			return j;
	}
	if (d->state_count >= DFA_MAX_STATES || d->positions_held + s->count > DFA_MAX_POSITIONS)
		return DFA_GIVE_UP;
	DFA_GROW(d->states, d->state_capacity, d->state_count + 1);
	DfaState &st = d->states[d->state_count];
	std::memset(&st, 0, sizeof st);
	st.hash = hash;
	alloc_position_set(&st.positions, s->count);
	copy_set(s, &st.positions);
	d->positions_held += s->count;
	st.context = (uint8_t) context;
	for (int32_t i = 0; i < s->count; i++) {
		int32_t t = d->tokens[s->items[i].index];
		int32_t c = s->items[i].constraint;
		if (t < 0) {
			if (((c | c >> 4 | c >> 8) & context) != 0)
				st.constraint |= (uint16_t) c;
			if (st.first_end == 0)
				st.first_end = t;
		} else if (t == DFA_BACKREF) {
			st.constraint = CONSTRAINT_NONE;
			st.has_backref = 1;
		} else if (t >= DFA_SET && d->partial_sets[t - DFA_SET]) {
			st.partial = 1;
		}
	}
	return d->state_count++;
}

static int initial_context(int separate)
{
	return (separate & DFA_CTX_NEWLINE) ? DFA_CTX_NEWLINE : DFA_CTX_ANY & ~separate;
}

/* -------------------------------------------------- position analysis */

struct StackEntry {
	bool nullable;
	int32_t nfirst;
	int32_t nlast;
};

/* An alternation: the first and last positions of both, nullable when either is. */
static void join_alternatives(StackEntry *stk, int32_t *sp)
{
	StackEntry r = stk[--*sp];
	StackEntry &l = stk[*sp - 1];
	l.nfirst += r.nfirst;
	l.nlast += r.nlast;
	l.nullable = l.nullable || r.nullable;
}

/*
 * While the follows are computed, each follow set is kept in increasing
 * index order, and reversed once at the end. A concatenation adds the
 * first positions of its right side, all of them beyond every position of
 * its left side, to follow sets of the left side: appended, not merged,
 * so that a chain of optional items costs what its follow sets hold.
 */
static void add_ascending(PositionSet *f, const DfaPosition *list, int32_t n, PositionSet *scratch)
{
	if (n == 0)
		return;
	if (f->capacity <= f->count + n)
		DFA_GROW(f->items, f->capacity, f->count + n);
	if (f->count == 0 || f->items[f->count - 1].index < list[0].index) {
		std::memcpy(f->items + f->count, list, n * sizeof(DfaPosition));
		f->count += n;
		return;
	}
	if (scratch->capacity <= f->count + n)
		DFA_GROW(scratch->items, scratch->capacity, f->count + n);
	int32_t i = 0, j = 0, k = 0;
	while (i < f->count && j < n) {
		if (f->items[i].index < list[j].index)
			scratch->items[k++] = f->items[i++];
		else if (f->items[i].index > list[j].index)
			scratch->items[k++] = list[j++];
		else {
			scratch->items[k] = f->items[i++];
			scratch->items[k++].constraint |= list[j++].constraint;
		}
	}
	while (i < f->count)
		scratch->items[k++] = f->items[i++];
	while (j < n)
		scratch->items[k++] = list[j++];
	std::memcpy(f->items, scratch->items, k * sizeof(DfaPosition));
	f->count = k;
}

static void reverse_set(PositionSet *s)
{
	for (int32_t i = 0, j = s->count - 1; i < j; i++, j--) {
		DfaPosition t = s->items[i];
		s->items[i] = s->items[j];
		s->items[j] = t;
	}
}

/* A pool list (increasing index order) as a set in decreasing order. */
static void list_to_set(const DfaPosition *list, int32_t n, PositionSet *out)
{
	if (out->capacity <= n)
		DFA_GROW(out->items, out->capacity, n);
	for (int32_t i = 0; i < n; i++)
		out->items[i] = list[n - 1 - i];
	out->count = n;
}

/* Adds the positions of firsts to the follow set of every position in lasts; false past the bound. */
static bool add_follows(DfaMatcher *d, const DfaPosition *lasts, int32_t nlast, const DfaPosition *firsts,
			int32_t nfirst, PositionSet *scratch)
{
	for (int32_t i = 0; i < nlast; i++) {
		PositionSet *f = &d->follows[lasts[i].index];
		int32_t before = f->count;
		add_ascending(f, firsts, nfirst, scratch);
		d->positions_held += f->count - before;
		if (d->positions_held > DFA_MAX_POSITIONS)
			return false;
	}
	return true;
}

/*
 * A bound on the positions the follow sets will hold, from the sizes of
 * the first and last lists alone: every operator that adds follows adds
 * at most the product of the two lists. It lets a pattern whose follow
 * sets would pass the bound go to the engine before they are built.
 */
static int64_t follow_positions_bound(const DfaMatcher *d)
{
	StackEntry *stk = static_cast<StackEntry *>(xnmalloc(d->max_depth + 1, sizeof(StackEntry)));
	int32_t sp = 0;
	int64_t bound = 0;
	for (int32_t i = 0; i < d->token_count; i++) {
		int32_t t = d->tokens[i];
		if (t == DFA_EMPTY) {
			stk[sp++] = {true, 0, 0};
		} else if (t == DFA_STAR || t == DFA_PLUS) {
			bound += (int64_t) stk[sp - 1].nlast * stk[sp - 1].nfirst;
			stk[sp - 1].nullable |= t == DFA_STAR;
		} else if (t == DFA_OPTIONAL) {
			stk[sp - 1].nullable = true;
		} else if (t == DFA_CAT) {
			StackEntry r = stk[--sp];
			StackEntry &l = stk[sp - 1];
			bound += (int64_t) l.nlast * r.nfirst;
			l.nfirst += l.nullable ? r.nfirst : 0;
			l.nlast = r.nlast + (r.nullable ? l.nlast : 0);
			l.nullable = l.nullable && r.nullable;
		} else if (t == DFA_OR) {
			join_alternatives(stk, &sp);
		} else {
			stk[sp++] = {t == DFA_BACKREF, 1, 1};
			bound++;
		}
	}
	std::free(stk);
	return bound;
}

static bool compute_follows(DfaMatcher *d, PositionSet *firsts_out, PositionSet *scratch)
{
	StackEntry *stk = static_cast<StackEntry *>(xnmalloc(d->max_depth + 1, sizeof(StackEntry)));
	DfaPosition *fpool = static_cast<DfaPosition *>(xnmalloc(d->leaf_count + 1, sizeof(DfaPosition)));
	DfaPosition *lpool = static_cast<DfaPosition *>(xnmalloc(d->leaf_count + 1, sizeof(DfaPosition)));
	int32_t sp = 0, fused = 0, lused = 0;
	bool ok = true;
	for (int32_t i = 0; i < d->token_count && ok; i++) {
		int32_t t = d->tokens[i];
		if (t == DFA_EMPTY) {
			stk[sp++] = {true, 0, 0};
		} else if (t == DFA_STAR || t == DFA_PLUS) {
			StackEntry &top = stk[sp - 1];
			ok = add_follows(d, lpool + lused - top.nlast, top.nlast, fpool + fused - top.nfirst, top.nfirst,
					 scratch);
			if (t == DFA_STAR)
				top.nullable = true;
		} else if (t == DFA_OPTIONAL) {
			stk[sp - 1].nullable = true;
		} else if (t == DFA_CAT) {
			StackEntry r = stk[--sp];
			StackEntry &l = stk[sp - 1];
			ok = add_follows(d, lpool + lused - r.nlast - l.nlast, l.nlast, fpool + fused - r.nfirst, r.nfirst,
					 scratch);
			if (l.nullable)
				l.nfirst += r.nfirst;
			else
				fused -= r.nfirst;
			if (r.nullable) {
				l.nlast += r.nlast;
			} else {
				std::memmove(lpool + lused - r.nlast - l.nlast, lpool + lused - r.nlast,
					     r.nlast * sizeof(DfaPosition));
				lused -= l.nlast;
				l.nlast = r.nlast;
			}
			l.nullable = l.nullable && r.nullable;
		} else if (t == DFA_OR) {
			join_alternatives(stk, &sp);
		} else {
			stk[sp++] = {t == DFA_BACKREF, 1, 1};
			fpool[fused++] = {i, CONSTRAINT_NONE};
			lpool[lused++] = {i, CONSTRAINT_NONE};
			alloc_position_set(&d->follows[i], 1);
		}
	}
	if (ok)
		list_to_set(fpool, stk[sp - 1].nfirst, firsts_out);
	for (int32_t i = 0; i < d->token_count; i++)
		reverse_set(&d->follows[i]);
	std::free(stk);
	std::free(fpool);
	std::free(lpool);
	return ok;
}

void dfaanalyze(DfaMatcher *d, int searching)
{
	d->searching = searching;
	d->follows = static_cast<PositionSet *>(xzalloc(d->token_count * sizeof(PositionSet)));
	PositionSet firsts, scratch;
	alloc_position_set(&firsts, 1);
	alloc_position_set(&scratch, 1);
	char *visited = static_cast<char *>(xnmalloc(d->token_count, 1));
	bool ok = follow_positions_bound(d) <= DFA_MAX_POSITIONS && compute_follows(d, &firsts, &scratch);
	for (int32_t i = 0; ok && i < d->token_count; i++) {
		int32_t t = d->tokens[i];
		if (d->follows[i].items == nullptr || empty_width(t))
			continue;
		int32_t before = d->follows[i].count;
		epsclosure(&d->follows[i], d, visited);
		d->positions_held += d->follows[i].count - before;
		ok = d->positions_held <= DFA_MAX_POSITIONS;
	}
	if (ok) {
		epsclosure(&firsts, d, visited);
		d->state_count = 0;
		d->start_states[0] = d->start_states[1] = DFA_UNBUILT;
		state_index(d, &firsts, initial_context(state_separate_contexts(&firsts)));
	} else {
		d->too_big = true;
	}
	std::free(visited);
	free_set(&firsts);
	free_set(&scratch);
}

/* ------------------------------------------------------- transitions */

struct Group {
	Charclass label;
	PositionSet members;
};

static void add_group(Group **groups, int32_t *count, int32_t *capacity, const Charclass &label,
		      const PositionSet *members)
{
	/* members may lie in the array that grows. */
	PositionSet source = *members;
	DFA_GROW(*groups, *capacity, *count + 1);
	Group &g = (*groups)[(*count)++];
	g.label = label;
	alloc_position_set(&g.members, source.count);
	copy_set(&source, &g.members);
}

/* The bytes a position can read from a state of the given context. */
static bool position_bytes(const DfaMatcher *d, DfaPosition pos, int context, Charclass *m)
{
	int32_t t = d->tokens[pos.index];
	if (t >= 0 && t < DFA_EMPTY) {
		zeroset(*m);
		setbit(t, *m);
	} else if (t >= DFA_SET) {
		*m = d->sets[t - DFA_SET];
	} else {
		return false;
	}
	int32_t c = pos.constraint;
	if (c != CONSTRAINT_NONE) {
		bool nl = succeeds_in_context(c, context, DFA_CTX_NEWLINE);
		bool letter = succeeds_in_context(c, context, DFA_CTX_LETTER);
		bool other = succeeds_in_context(c, context, DFA_CTX_NONE);
		for (int i = 0; i < 8; i++) {
			uint32_t keep = (nl ? dfa_shared.newline.w[i] : 0) | (letter ? dfa_shared.letters.w[i] : 0) |
					(other ? ~(dfa_shared.letters.w[i] | dfa_shared.newline.w[i]) : 0);
			m->w[i] &= keep;
		}
	}
	return !empty_set(*m);
}

/* Splits the bytes of the state's positions into groups that behave alike. */
static int32_t group_bytes(const DfaMatcher *d, const DfaState &st, Group **groups, int32_t *capacity)
{
	int32_t count = 0;
	PositionSet one;
	alloc_position_set(&one, 1);
	for (int32_t i = 0; i < st.positions.count; i++) {
		DfaPosition pos = st.positions.items[i];
		Charclass m;
		if (!position_bytes(d, pos, st.context, &m))
			continue;
		int32_t existing = count;
		for (int32_t g = 0; g < existing; g++) {
			Charclass &label = (*groups)[g].label;
			Charclass common, outside;
			bool meet = false, rest = false;
			for (int k = 0; k < 8; k++) {
				common.w[k] = label.w[k] & m.w[k];
				outside.w[k] = label.w[k] & ~m.w[k];
				meet |= common.w[k] != 0;
				rest |= outside.w[k] != 0;
			}
			if (!meet)
				continue;
			if (rest) {
				add_group(groups, &count, capacity, outside, &(*groups)[g].members);
				(*groups)[g].label = common;
			}
			insert(pos, &(*groups)[g].members);
			for (int k = 0; k < 8; k++)
				m.w[k] &= ~common.w[k];
			if (empty_set(m))
				break;
		}
		if (!empty_set(m)) {
			one.items[0] = pos;
			one.count = 1;
			add_group(groups, &count, capacity, m, &one);
		}
	}
	free_set(&one);
	return count;
}

/* The next state of F for a byte of the given context, per the contexts F tells apart. */
static int32_t state_for(DfaMatcher *d, const PositionSet *f, int separate, int byte_context, int32_t *cache)
{
	int slot = byte_context == DFA_CTX_LETTER ? 0 : byte_context == DFA_CTX_NEWLINE ? 1 : 2;
	if (cache[slot] == DFA_NO_STATE) {
		int context = (separate & byte_context) ? byte_context : DFA_CTX_ANY & ~separate;
		cache[slot] = state_index(d, f, context);
	}
	return cache[slot];
}

static void dfastate(int32_t s, DfaMatcher *d, int32_t *table)
{
	int32_t capacity = 0;
	Group *groups = nullptr;
	int32_t count = group_bytes(d, d->states[s], &groups, &capacity);

	/* A searching matcher may start a match at every byte: state 0 by default.
	 * New states may move the state array, so state 0's positions are copied. */
	PositionSet start, f, scratch;
	alloc_position_set(&start, d->states[0].positions.count);
	copy_set(&d->states[0].positions, &start);
	alloc_position_set(&f, 1);
	alloc_position_set(&scratch, 1);
	int start_separate = state_separate_contexts(&start);
	int32_t defaults[3] = {DFA_NO_STATE, DFA_NO_STATE, DFA_NO_STATE};
	for (int b = 0; b < 256; b++)
		table[b] = d->searching ? state_for(d, &start, start_separate, dfa_shared.sbit[b], defaults)
					: DFA_NO_STATE;

	for (int32_t g = 0; g < count; g++) {
		f.count = 0;
		const PositionSet &members = groups[g].members;
		for (int32_t i = 0; i < members.count; i++)
			merge_into(&d->follows[members.items[i].index], &f, &scratch);
		if (d->searching)
			merge_into(&start, &f, &scratch);
		int separate = state_separate_contexts(&f);
		int32_t cache[3] = {DFA_NO_STATE, DFA_NO_STATE, DFA_NO_STATE};
		for (int b = 0; b < 256; b++)
			if (tstbit(b, groups[g].label))
				table[b] = state_for(d, &f, separate, dfa_shared.sbit[b], cache);
		free_set(&groups[g].members);
	}
	free_set(&start);
	free_set(&f);
	free_set(&scratch);
	std::free(groups);
}

/* ------------------------------------------------------- tables */

static void fill_row(DfaMatcher *d, int32_t s, int32_t code)
{
	int32_t *row = d->rows + (size_t) s * 256;
	for (int b = 0; b < 256; b++)
		row[b] = code;
}

static void grow_slots(DfaMatcher *d, int32_t state)
{
	if (state < d->table_slots)
		return;
	int32_t old = d->table_slots;
	int32_t slots = old > 0 ? old : 1;
	while (slots <= state)
		slots *= 2;
	d->rows = static_cast<int32_t *>(xnrealloc(d->rows, (size_t) slots * 256, sizeof(int32_t)));
	d->fails = static_cast<int32_t **>(xnrealloc(d->fails, slots, sizeof(int32_t *)));
	d->success = static_cast<int32_t *>(xnrealloc(d->success, slots, sizeof(int32_t)));
	d->newline_trans = static_cast<int32_t *>(xnrealloc(d->newline_trans, slots, sizeof(int32_t)));
	for (int32_t i = old; i < slots; i++) {
		fill_row(d, i, DFA_UNBUILT);
		d->fails[i] = nullptr;
		d->success[i] = 0;
		d->newline_trans[i] = DFA_NO_STATE;
	}
	d->table_slots = slots;
}

static void free_tables(DfaMatcher *d)
{
	for (int32_t i = 0; i < d->table_slots; i++) {
		fill_row(d, i, DFA_UNBUILT);
		std::free(d->fails[i]);
		d->fails[i] = nullptr;
	}
	d->tables_built = 0;
	d->zero_exits_known = false;
}

/* The bytes that leave state 0; a newline inside the text is one unless it leads back to state 0. */
static void find_zero_exits(DfaMatcher *d)
{
	uint8_t member[256];
	for (int b = 0; b < 256; b++)
		member[b] = d->rows[b] != 0;
	member[dfa_shared.eolbyte] = d->newline_trans[0] != 0 && d->newline_trans[0] != DFA_NO_STATE;
	byte_finder_init(&d->zero_exits, member);
	d->zero_exits_known = true;
}

void build_state(int32_t s, DfaMatcher *d)
{
	if (d->tables_built >= DFA_MAX_TABLES)
		free_tables(d);
	d->tables_built++;
	const DfaState &st = d->states[s];
	d->success[s] = (succeeds_in_context(st.constraint, st.context, DFA_CTX_NEWLINE) ? DFA_CTX_NEWLINE : 0) |
			(succeeds_in_context(st.constraint, st.context, DFA_CTX_LETTER) ? DFA_CTX_LETTER : 0) |
			(succeeds_in_context(st.constraint, st.context, DFA_CTX_NONE) ? DFA_CTX_NONE : 0);
	/* dfastate may add states and move the array: st is not used after it. */
	bool partial = st.partial;
	int32_t *table = static_cast<int32_t *>(xnmalloc(256, sizeof(int32_t)));
	dfastate(s, d, table);
	for (int b = 0; b < 256; b++)
		if ((d->has_defer_bytes && tstbit(b, d->defer_bytes)) || (partial && tstbit(b, dfa_shared.lead_bytes)))
			table[b] = DFA_GIVE_UP;
	int32_t highest = s;
	for (int b = 0; b < 256; b++)
		if (table[b] > highest)
			highest = table[b];
	grow_slots(d, highest);
	d->newline_trans[s] = table[dfa_shared.eolbyte];
	table[dfa_shared.eolbyte] = DFA_NO_STATE;
	if (d->states[s].constraint != 0) {
		/* An accepting state is left through its own table, after the acceptance test. */
		d->fails[s] = table;
		fill_row(d, s, DFA_ACCEPTING);
	} else {
		int32_t *row = d->rows + (size_t) s * 256;
		for (int b = 0; b < 256; b++)
			row[b] = table[b] >= 0 ? dfa_row(table[b]) : table[b];
		std::free(table);
	}
	if (s == 0)
		find_zero_exits(d);
}

void build_state_zero(DfaMatcher *d)
{
	d->table_slots = 0;
	d->tables_built = 0;
	d->zero_exits_known = false;
	grow_slots(d, 0);
	build_state(0, d);
}

int32_t dfa_start_state(DfaMatcher *d, int context)
{
	/* State 0 is the start after a newline, the context of the text's start. */
	if (context == DFA_CTX_NEWLINE)
		return 0;
	int32_t &cached = d->start_states[context == DFA_CTX_LETTER ? 0 : 1];
	if (cached == DFA_UNBUILT) {
		/* New states may move the array, so state 0's positions are copied. */
		PositionSet start;
		alloc_position_set(&start, d->states[0].positions.count);
		copy_set(&d->states[0].positions, &start);
		int separate = state_separate_contexts(&start);
		cached = state_index(d, &start, (separate & context) ? context : DFA_CTX_ANY & ~separate);
		free_set(&start);
		if (cached >= 0)
			grow_slots(d, cached);
	}
	return cached;
}

void free_states(DfaMatcher *d)
{
	for (int32_t i = 0; i < d->state_count; i++)
		free_set(&d->states[i].positions);
	std::free(d->states);
	d->states = nullptr;
	d->state_count = d->state_capacity = 0;
	if (d->follows != nullptr)
		for (int32_t i = 0; i < d->token_count; i++)
			free_set(&d->follows[i]);
	std::free(d->follows);
	d->follows = nullptr;
	if (d->rows != nullptr)
		free_tables(d);
	std::free(d->rows);
	std::free(d->fails);
	std::free(d->success);
	std::free(d->newline_trans);
	d->rows = nullptr;
	d->fails = nullptr;
	d->success = d->newline_trans = nullptr;
	d->table_slots = 0;
}
