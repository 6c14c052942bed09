/*
 * sub.cpp: sub, gsub and gensub through the one substitution routine
 * do_sub: taking the arguments, cutting the replacement text into
 * literal pieces and insertions by the rules of each mode, and the one
 * pass over the target that builds the new text. Searching is the
 * regular-expression front end's (regex/re.h).
 */
#include "builtin/builtin.h"
#include "array/array.h"
#include "regex/re.h"

#include <cctype>
#include <cstring>

void index_multibyte_buffer(const char *text, char *map, size_t length)
{
	for (size_t i = 0; i < length;) {
		size_t n = char_byte_length(text + i, length - i);
		for (size_t k = 0; k < n; k++)
			map[i + k] = (char) (k + 1);
		i += n;
	}
}

/* ------------------------------------------------- replacement text */

/* One piece of a replacement: literal bytes, or (text null) a group's match. */
struct Piece {
	const char *text;
	size_t len;
	int group;
};

struct Replacement {
	const char *text;
	size_t len;
	const char *map;	/* multibyte locale: 1 where a character starts */
	Piece *pieces;
	size_t count;
	size_t literal_len;	/* bytes of all literal pieces */
	size_t insertions;	/* pieces that insert matched text */
	bool groups;		/* some piece inserts a group's match */
};

static bool is_special(const Replacement &r, size_t i)
{
	char c = r.text[i];
	return (c == '&' || c == '\\') && (r.map == nullptr || r.map[i] == 1);
}

static size_t literal(Piece *p, const char *text, size_t len, size_t next)
{
	*p = { text, len, 0 };
	return next;
}

static size_t insertion(Piece *p, int group, size_t next)
{
	*p = { nullptr, 0, group };
	return next;
}

/* How backslashes in the replacement read: sub and gsub, the same in POSIX mode, gensub. */
enum ReplMode { REPL_AWK, REPL_POSIX, REPL_GENSUB };

/* The escape at the backslash text[i] in each mode; answers where scanning goes on. */
using EscapeRule = size_t (*)(const Replacement &r, size_t i, Piece *p);

/* gensub: \N inserts group N, \q is q for any other q. */
static size_t gensub_escape(const Replacement &r, size_t i, Piece *p)
{
	if (i + 1 >= r.len)
		return literal(p, r.text + i, 1, i + 1);
	char q = r.text[i + 1];
	if (std::isdigit((unsigned char) q))
		return insertion(p, q - '0', i + 2);
	return literal(p, r.text + i + 1, 1, i + 2);
}

/* POSIX sub and gsub: only \& and \\ are escapes. */
static size_t posix_escape(const Replacement &r, size_t i, Piece *p)
{
	if (i + 1 < r.len && (r.text[i + 1] == '&' || r.text[i + 1] == '\\'))
		return literal(p, r.text + i + 1, 1, i + 2);
	return literal(p, r.text + i, 1, i + 1);
}

/* sub and gsub: \\\& is \&, \\& is \ then the match, \& is &; other backslashes stay. */
static size_t awk_escape(const Replacement &r, size_t i, Piece *p)
{
	const char *s = r.text + i;
	size_t left = r.len - i;
	if (left >= 4 && s[1] == '\\' && s[2] == '\\' && s[3] == '&')
		return literal(p, s + 2, 2, i + 4);
	if (left >= 3 && s[1] == '\\' && s[2] == '&')
		return literal(p, s, 1, i + 2);	/* the '&' after it inserts the match */
	if (left >= 2 && s[1] == '&')
		return literal(p, s + 1, 1, i + 2);
	return literal(p, s, 1, i + 1);
}

/* Cuts the replacement into pieces once; the arrays are kept for the next call. */
static void parse_replacement(Replacement &r, EscapeRule escape)
{
	static Piece *pieces = nullptr;
	static size_t pieces_size = 0;
	static char *map = nullptr;
	static size_t map_size = 0;
	if (r.len + 1 > pieces_size) {
		pieces_size = r.len + 1;
		erealloc(pieces, Piece *, pieces_size * sizeof(Piece), "do_sub");
	}
	r.map = nullptr;
	if (core_state.tesk_mb_cur_max > 1 && r.len > 0) {
		if (r.len > map_size) {
			map_size = r.len;
			erealloc(map, char *, map_size, "do_sub");
		}
		index_multibyte_buffer(r.text, map, r.len);
		r.map = map;
	}
	r.pieces = pieces;
	r.count = r.literal_len = r.insertions = 0;
	r.groups = false;
	for (size_t i = 0; i < r.len;) {
		Piece *p = &r.pieces[r.count++];
		if (r.text[i] == '&' && is_special(r, i)) {
			i = insertion(p, 0, i + 1);
		} else if (is_special(r, i)) {
			i = escape(r, i, p);
		} else {
			size_t j = i + 1;
			while (j < r.len && !is_special(r, j))
				j++;
			i = literal(p, r.text + i, j - i, j);
		}
		if (p->text != nullptr)
			r.literal_len += p->len;
		else
			r.insertions++;
		r.groups |= p->text == nullptr && p->group > 0;
	}
}

/* ---------------------------------------------------- the new text */

struct Output {
	char *buf;
	size_t size;
	size_t len;
};

/* Room for more bytes, doubling the buffer. */
static void reserve(Output &o, size_t more)
{
	size_t need = o.len + more;
	if (need <= o.size)
		return;
	while (o.size < need)
		o.size *= 2;
	erealloc(o.buf, char *, o.size, "do_sub");
}

static void append(Output &o, const char *text, size_t len)
{
	std::memcpy(o.buf + o.len, text, len);
	o.len += len;
}

static void insert_replacement(Output &o, const Replacement &r, const MatchRegisters &regs, const char *text)
{
	for (size_t i = 0; i < r.count; i++) {
		const Piece &p = r.pieces[i];
		if (p.text != nullptr)
			append(o, p.text, p.len);
		else if ((uint32_t) p.group < regs.count && regs.start[p.group] >= 0)
			append(o, text + regs.start[p.group], (size_t) (regs.end[p.group] - regs.start[p.group]));
	}
}

/* What a substitution asks for: every match, or the how_many-th. */
struct SubRequest {
	bool global;
	long how_many;
};

/* The new text's buffer, of the text's length and 4 bytes to start with; the result adopts it. */
static Output new_output(size_t textlen)
{
	Output o = { new_text(textlen + 4, "do_sub"), textlen + 4, 0 };
	return o;
}

/* The rest of the text after the last match, and a NUL. */
static void finish_output(Output &o, const char *rest, size_t len)
{
	reserve(o, len + 2);
	append(o, rest, len);
	o.buf[o.len] = '\0';
}

/*
 * A plain string's every match is the string itself, so the replacement
 * inserts the same bytes each time: the string for '&', nothing for a
 * group, which a plain string does not have. The matches are found where
 * the string's bytes are, as the search would find them.
 */
static long substitute_literal(const CompiledRegex *rp, Node *target, const Replacement &r, SubRequest req,
			       Output *result)
{
	static Output fixed = { nullptr, 0, 0 };
	const char *text = target->stptr, *pat = rp->text;
	size_t textlen = target->stlen, plen = rp->text_length;
	auto find = [&](size_t from) -> const char * {
		const void *hit = plen == 1 ? std::memchr(text + from, pat[0], textlen - from)
					    : memmem(text + from, textlen - from, pat, plen);
		return static_cast<const char *>(hit);
	};
	const char *hit = find(0);
	if (hit == nullptr)
		return 0;
	target->flags |= STRING;
	if (fixed.buf == nullptr) {
		fixed.size = 64;
		emalloc(fixed.buf, char *, fixed.size, "do_sub");
	}
	fixed.len = 0;
	for (size_t i = 0; i < r.count; i++) {
		const Piece &p = r.pieces[i];
		if (p.text != nullptr || p.group == 0) {
			reserve(fixed, p.text != nullptr ? p.len : plen);
			append(fixed, p.text != nullptr ? p.text : pat, p.text != nullptr ? p.len : plen);
		}
	}
	Output o = new_output(textlen);
	size_t scan = 0;
	long current = 0, count = 0;
	do {
		size_t ms = (size_t) (hit - text);
		bool wanted = req.global || ++current == req.how_many;
		reserve(o, ms - scan + (wanted ? fixed.len : plen));
		append(o, text + scan, ms - scan);
		if (wanted) {
			append(o, fixed.buf, fixed.len);
			count++;
		} else
			append(o, pat, plen);
		scan = ms + plen;
		if (!req.global && current >= req.how_many)
			break;
	} while (scan < textlen && (hit = find(scan)) != nullptr);
	finish_output(o, text + scan, textlen - scan);
	*result = o;
	return count;
}

/*
 * Replaces the wanted matches of rp in the target; answers the count of
 * replacements and, when there was a match, the new text in *result, a
 * buffer of its own.
 */
static long substitute(CompiledRegex *rp, Node *target, Replacement &r, EscapeRule escape, SubRequest req,
		       Output *result)
{
	char *text = target->stptr;
	size_t textlen = target->stlen;
	parse_replacement(r, escape);
	if (rp->literal && rp->text_length > 0)
		return substitute_literal(rp, target, r, req, result);
	int flags = SEARCH_WANT_POSITION | (r.groups ? SEARCH_GROUPS : 0);
	int res = research(rp, text, 0, textlen, flags);
	if (res < 0 || (size_t) res > textlen)
		return 0;
	target->flags |= STRING;
	Output o = new_output(textlen);

	const MatchRegisters &regs = rp->registers;
	size_t scan = 0;
	long current = 0, count = 0;
	bool last_nonempty = false;
	for (;;) {
		current++;
		size_t ms = (size_t) regs.start[0], me = (size_t) regs.end[0];
		bool wanted = req.global || current == req.how_many;
		size_t body = wanted ? r.literal_len + r.insertions * (me - ms) : me - ms;
		reserve(o, ms - scan + body + 1);
		append(o, text + scan, ms - scan);
		if (!wanted) {
			append(o, text + ms, me - ms);
		} else if (ms == me && last_nonempty && ms == scan) {
			/* The empty match right after a replaced one is not a new match. */
			last_nonempty = false;
		} else {
			insert_replacement(o, r, regs, text);
			count++;
			if (ms != me)
				last_nonempty = true;
		}
		scan = me;
		if (ms == me && me < textlen) {
			/* Step over one whole character, never into one. */
			size_t step = core_state.tesk_mb_cur_max > 1 ? char_byte_length(text + me, textlen - me) : 1;
			reserve(o, step);
			append(o, text + me, step);
			scan += step;
		}
		if ((!req.global && current >= req.how_many) || (ms == me && ms == textlen) ||
		    research(rp, text, (int) scan, textlen - scan, flags) < 0)
			break;
	}
	finish_output(o, text + scan, textlen - scan);
	*result = o;
	return count;
}

/* ------------------------------------------------------- arguments */

/* gensub's third argument: "g" or "G" for every match, else which match. */
static SubRequest pop_gensub_request()
{
	Node *t = POP_SCALAR();
	SubRequest req = { false, 1 };
	bool is_string = (t->flags & (STRING | STRCUR)) != 0;
	if (is_string && t->stlen > 0 && (t->stptr[0] == 'g' || t->stptr[0] == 'G')) {
		req.global = true;
	} else {
		force_number(t);
		if (!is_string || (t->flags & NUMCUR) != 0) {
			double d = t->numval;
			if (d == 0)
				warning(_("gensub: third argument of 0 treated as 1"));
			if (d < 1)
				req.how_many = 1;
			else if (d < 2147483647.0)
				req.how_many = (long) d;
			else
				req.how_many = 2147483647;
		}
	}
	DEREF(t);
	return req;
}

Node *do_sub(int, unsigned int flags)
{
	static const EscapeRule rules[] = { awk_escape, posix_escape, gensub_escape };	/* by ReplMode */
	CompiledRegex *rp;
	Node **lhs = nullptr;
	Node *target;
	SubRequest req;
	ReplMode mode;
	if ((flags & GENSUB) != 0) {
		rp = re_update(PEEK(3));
		target = POP_STRING();
		req = pop_gensub_request();
		mode = REPL_GENSUB;
	} else {
		rp = re_update(PEEK(2));
		if ((flags & LITERAL) != 0) {
			target = POP_STRING();
		} else {
			lhs = POP_ADDRESS();
			target = force_string(*lhs);
		}
		req = { (flags & GSUB) != 0, 1 };
		mode = do_posix() ? REPL_POSIX : REPL_AWK;
	}
	Node *repl = POP_STRING();
	(void) POP();	/* the regular expression, pushed without a reference */

	Replacement r = { repl->stptr, repl->stlen, nullptr, nullptr, 0, 0, 0, false };
	Output o = { nullptr, 0, 0 };
	long count = substitute(rp, target, r, rules[mode], req, &o);
	DEREF(repl);

	if ((flags & GENSUB) != 0) {
		if (count == 0) {
			if (o.buf != nullptr)
				free_text(o.buf);
			return target;
		}
		return text_in_cell(target, o.buf, o.len);
	}
	if (lhs != nullptr && count > 0) {
		unref(*lhs);
		*lhs = make_str_node(o.buf, o.len, STR_ADOPT);
	} else if (o.buf != nullptr)
		free_text(o.buf);
	if (lhs == nullptr)
		return number_in_cell(target, (double) count);
	return make_number((double) count);
}
