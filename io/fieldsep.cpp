/*
 * fieldsep.cpp: the field splitters that need no regular expression
 * (runs of blanks, one character, every character, fixed widths) and
 * the assign hooks of FS, FIELDWIDTHS and FPAT, which choose the record
 * splitter and publish it in PROCINFO["FS"]. The regular-expression and
 * FPAT splitters are in rematch.cpp.
 */
#include "io/io_int.h"
#include "array/array.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static long start_count(long up_to)
{
	return up_to == FIELDS_UNBOUNDED ? 0 : io_state.parse_high_water;
}

/* The bytes that separate fields under the default FS: blanks and tabs,
 * and newlines too unless posix. */
struct BlankTable {
	bool separates[256];
	constexpr explicit BlankTable(bool newline) : separates()
	{
		separates[static_cast<unsigned char>(' ')] = true;
		separates[static_cast<unsigned char>('\t')] = true;
		separates[static_cast<unsigned char>('\n')] = newline;
	}
};
static constexpr BlankTable awk_blanks(true), posix_blanks(false);

/* The store of a record's field, and of split's pieces. */
struct RecordStore {
	void operator()(long num, char *str, long len) const { store_field(num, str, len); }
};
/* split's pieces go straight to the refilled array. */
struct RefillStore {
	Node *array;
	void operator()(long num, char *str, long len) const { refill_set(array, num, str, static_cast<size_t>(len)); }
};
struct CallbackStore {
	SetFunc set;
	Node *array;
	void operator()(long num, char *str, long len) const { (*set)(num, str, len, array); }
};

/*
 * The end of a field under the default FS: the first separator at or
 * after p; the caller has put a separator at end. Eight bytes at a time
 * while they lie before end: the lowest byte below 0x21 (all three
 * separators are) is found from the word's mask; another control byte
 * there is passed and the search goes on.
 */
static inline char *field_end(char *p, const char *end, const bool *separates)
{
	const uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
	while (end - p >= 8) {
		uint64_t word;
		memcpy(&word, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
		word = __builtin_bswap64(word);
#endif
		uint64_t low = (word - ones * 0x21) & ~word & highs;
		if (low == 0) {
			p += 8;
			continue;
		}
		/* The lowest mask bit is the first such byte. */
		p += __builtin_ctzll(low) / 8;
		if (separates[static_cast<unsigned char>(*p)])
			return p;
		p++;
	}
	while (!separates[static_cast<unsigned char>(*p)])
		p++;
	return p;
}

template <bool posix, typename Store>
static long blank_split(long up_to, char **buf, size_t len, Node *fs, Store store, Node *sep_arr)
{
	long nf = start_count(up_to);
	if (len == 0)
		return nf;
	char *scan = *buf;
	char *end = scan + len;
	if (fs->stlen == 0) {
		store(++nf, scan, static_cast<long>(len));
		*buf = end;
		return nf;
	}
	const bool *separates = (posix ? posix_blanks : awk_blanks).separates;
	auto at = [separates](const char *p) { return separates[static_cast<unsigned char>(*p)]; };
	/* The blank sentinel ends the last field; blank runs test the end. */
	char sav = *end;
	*end = ' ';
	while (nf < up_to) {
		char *sep = scan;
		while (scan < end && at(scan))
			scan++;
		if (!posix && sep_arr != nullptr && scan > sep)
			set_element(nf, sep, scan - sep, sep_arr);
		if (scan == end)
			break;
		char *field = scan;
		scan = field_end(scan, end, separates);
		store(++nf, field, scan - field);
		if (scan == end)
			break;
	}
	*end = sav;
	*buf = scan;
	return nf;
}

long def_parse_field(long up_to, char **buf, size_t len, Node *fs, CompiledRegex *, SetFunc set, Node *n,
		     Node *sep_arr, bool)
{
	if (set == set_field)
		return blank_split<false>(up_to, buf, len, fs, RecordStore(), nullptr);
	return blank_split<false>(up_to, buf, len, fs, CallbackStore{set, n}, sep_arr);
}

long posix_def_parse_field(long up_to, char **buf, size_t len, Node *fs, CompiledRegex *, SetFunc set, Node *n,
			   Node *, bool)
{
	if (set == set_field)
		return blank_split<true>(up_to, buf, len, fs, RecordStore(), nullptr);
	return blank_split<true>(up_to, buf, len, fs, CallbackStore{set, n}, nullptr);
}

/* In UTF-8 a byte below 0x80 is always a character of its own. */
static bool ascii_stands_alone()
{
	return core_state.tesk_mb_cur_max == 1 || core_state.text_utf8;
}

/*
 * The first c at or after from, in a text from start to end whose byte
 * at end is c: 16 bytes at a time while they lie before the end, then
 * the last 16 bytes of the text once, without a call for the short
 * pieces that fields are. The blocks stop short of the byte at end, just
 * written: a load that took it in would wait for the store.
 */
static inline char *find_separator(char *from, const char *start, char *end, char c)
{
#if defined(__SSE2__)
	const __m128i sep = _mm_set1_epi8(c);
	auto hits_at = [sep](const char *p) {
		return (unsigned) _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), sep));
	};
	for (; end - from >= 16; from += 16)
		if (unsigned hits = hits_at(from); hits != 0)
			return from + __builtin_ctz(hits);
	if (end - start >= 16) {	/* the last block, its bits before from dropped */
		unsigned hits = hits_at(end - 16) >> (from - (end - 16));
		return hits != 0 ? from + __builtin_ctz(hits) : end;
	}
#endif
	while (*from != c)
		from++;
	return from;
}

template <typename Store>
[[gnu::always_inline]] static inline long single_char_split(long up_to, char **buf, size_t len, char fschar, Store store, Node *sep_arr)
{
	long nf = start_count(up_to);
	if (len == 0)
		return nf;
	char *scan = *buf;
	char *end = scan + len;
	char sav = *end;
	*end = fschar;
	/* A separator byte inside a multibyte character does not count; where
	 * that cannot happen the bytes are searched directly. */
	bool bytewise = static_cast<unsigned char>(fschar) < 0x80 ? ascii_stands_alone() : core_state.tesk_mb_cur_max == 1;
	while (nf < up_to) {
		char *field = scan;
		if (!bytewise) {
			while (*scan != fschar)
				scan += char_length(scan, end - scan);
		} else	/* the sentinel at end stops the search */
			scan = find_separator(scan, *buf, end, fschar);
		store(++nf, field, scan - field);
		if (scan == end)
			break;
		if (sep_arr != nullptr)
			set_element(nf, scan, 1, sep_arr);
		scan++;
		if (scan == end) {
			store(++nf, scan, 0);
			break;
		}
	}
	*end = sav;
	*buf = scan;
	return nf;
}

long sc_parse_field(long up_to, char **buf, size_t len, Node *fs, CompiledRegex *, SetFunc set, Node *n,
		    Node *sep_arr, bool)
{
	char fschar = (io_state.RS_is_null && fs->stlen == 0) ? '\n' : fs->stptr[0];
	if (set == set_field)
		return single_char_split(up_to, buf, len, fschar, RecordStore(), nullptr);
	if (set == set_element && up_to == FIELDS_UNBOUNDED)
		return sc_split_array(buf, len, fschar, n, sep_arr);
	return single_char_split(up_to, buf, len, fschar, CallbackStore{set, n}, sep_arr);
}

long sc_split_array(char **buf, size_t len, char fschar, Node *arr, Node *sep_arr)
{
	return single_char_split(FIELDS_UNBOUNDED, buf, len, fschar, RefillStore{arr}, sep_arr);
}

long null_parse_field(long up_to, char **buf, size_t len, Node *, CompiledRegex *, SetFunc set, Node *n,
		      Node *sep_arr, bool)
{
	long nf = start_count(up_to);
	char *scan = *buf;
	char *end = scan + len;
	bool multibyte = core_state.tesk_mb_cur_max > 1;
	while (nf < up_to && scan < end) {
		size_t clen = multibyte ? char_length(scan, end - scan) : 1;
		if (sep_arr != nullptr && nf > 0)
			set_element(nf, scan, 0, sep_arr);
		(*set)(++nf, scan, clen, n);
		scan += clen;
	}
	*buf = scan;
	return nf;
}

long fw_parse_field(long up_to, char **buf, size_t len, Node *, CompiledRegex *, SetFunc set, Node *n, Node *,
		    bool)
{
	long nf = start_count(up_to);
	if (len == 0)
		return nf;
	char *scan = *buf;
	char *end = scan + len;
	bool multibyte = core_state.tesk_mb_cur_max > 1;
	while (nf < up_to && io_state.FIELDWIDTHS[nf + 1] != -1) {
		long width = io_state.FIELDWIDTHS[nf + 1];
		char *p = scan;
		if (multibyte) {
			for (long i = 0; i < width && p < end; i++)
				p += char_length(p, end - p);
		} else
			p += width < end - scan ? width : end - scan;
		(*set)(++nf, scan, p - scan, n);
		scan = p;
	}
	*buf = io_state.FIELDWIDTHS[nf + 1] == -1 ? end : scan;
	return nf;
}

FieldSep current_field_sep()
{
	if (io_state.parse_field == fw_parse_field)
		return USING_FIELDWIDTHS;
	if (io_state.parse_field == fpat_parse_field)
		return USING_FPAT;
	return USING_FS;
}

static void update_PROCINFO(const char *name, Node *value)
{
	Node *sub = make_string(name, strlen(name));
	Node **slot = assoc_lookup(PROCINFO_node, sub);
	unref(sub);
	unref(*slot);
	*slot = value;
}

void update_PROCINFO_str(const char *name, const char *text)
{
	if (PROCINFO_node != nullptr)
		update_PROCINFO(name, make_string(text, strlen(text)));
}

void update_PROCINFO_num(const char *name, double number)
{
	if (PROCINFO_node != nullptr)
		update_PROCINFO(name, make_number(number));
}

/* Splits the record in hand to its end with the splitter still in use. */
static void finish_record()
{
	if (io_state.fields_arr != nullptr)
		(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
}

/* The splitter for an FS of at most one character (step 4 of the FS rules);
 * pattern receives a bracket expression when one is needed. */
static Splitter short_fs_splitter(const Node *fs, char *pattern)
{
	char c = fs->stlen == 1 ? fs->stptr[0] : '\0';
	if (io_state.RS_is_null) {
		/* The blank splitter takes newlines as blanks too: the runs of
		 * blanks, tabs and newlines that paragraph mode asks for. */
		if (c == ' ') {
			io_state.default_FS = true;
			return def_parse_field;
		}
		if (c == '\\')
			strcpy(pattern, "[\\\\\n]");
		else if (c == '^')
			strcpy(pattern, "[\n^]");	/* "[^\n]" would negate */
		else if (fs->stlen == 1 && c != '\n')
			snprintf(pattern, 10, "[%c\n]", c);
		return sc_parse_field;
	}
	if (fs->stlen == 0)
		return do_posix() ? posix_def_parse_field : def_parse_field;
	if (c == ' ') {
		io_state.default_FS = true;
		return do_posix() ? posix_def_parse_field : def_parse_field;
	}
	if (c == '\\') {
		strcpy(pattern, "[\\\\]");
		return def_parse_field;
	}
	return sc_parse_field;
}

void set_FS()
{
	static Node *kept_fs, *kept_rs;
	static bool warned_null;

	finish_record();
	Node *fs = force_string(FS_node->var_value);
	Node *rs = force_string(RS_node->var_value);
	if (kept_fs != nullptr && same_text(fs, kept_fs) && same_text(rs, kept_rs)) {
		/* Only IGNORECASE may have changed; one character never folds. */
		if (io_state.FS_regexp != nullptr)
			io_state.FS_regexp = (core_state.IGNORECASE && fs->stlen > 1) ? io_state.FS_re_no_case : io_state.FS_re_yes_case;
		if (current_field_sep() == USING_FS)
			return;
	} else {
		unref(kept_fs);
		unref(kept_rs);
		/* Copies: print may reformat a number's own text in place. */
		kept_fs = make_string(fs->stptr, fs->stlen);
		kept_rs = make_string(rs->stptr, rs->stlen);
		io_state.resave_fs = true;
		free_pair(&io_state.FS_re_yes_case, &io_state.FS_re_no_case);
		io_state.FS_regexp = nullptr;
	}

	char pattern[10] = "";
	io_state.default_FS = false;
	Splitter splitter;
	if (fs->stlen == 0 && !do_traditional()) {
		if (do_lint() && !warned_null) {
			warned_null = true;
			lintwarn(_("null string for `FS' is a tesk extension"));
		}
		splitter = null_parse_field;
	} else if (fs->stlen > 1) {
		if (do_lint_old())
			warning(_("old awk does not support regexps as value of `FS'"));
		splitter = re_parse_field;
	} else
		splitter = short_fs_splitter(fs, pattern);

	if (pattern[0] != '\0' || splitter == re_parse_field) {
		if (io_state.FS_re_yes_case == nullptr) {
			if (pattern[0] != '\0')
				compile_pair(pattern, strlen(pattern), &io_state.FS_re_yes_case, &io_state.FS_re_no_case);
			else
				compile_pair(fs->stptr, fs->stlen, &io_state.FS_re_yes_case, &io_state.FS_re_no_case);
		}
		io_state.FS_regexp = (core_state.IGNORECASE && fs->stlen > 1) ? io_state.FS_re_no_case : io_state.FS_re_yes_case;
		splitter = re_parse_field;
	} else {
		free_pair(&io_state.FS_re_yes_case, &io_state.FS_re_no_case);
		io_state.FS_regexp = nullptr;
	}
	io_state.parse_field = splitter;
	update_PROCINFO_str("FS", "FS");
}

/* Room for entry index + 2 of the width list. */
static void widths_room(long index, long *room)
{
	if (io_state.FIELDWIDTHS == nullptr) {
		*room = 4;
		emalloc(io_state.FIELDWIDTHS, int32_t *, *room * sizeof(int32_t), "set_FIELDWIDTHS");
	}
	while (index + 2 >= *room) {
		*room *= 2;
		erealloc(io_state.FIELDWIDTHS, int32_t *, *room * sizeof(int32_t), "set_FIELDWIDTHS");
	}
}

void set_FIELDWIDTHS()
{
	static bool warned;
	static long room;
	if (do_lint() && !warned) {
		warned = true;
		lintwarn(_("`FIELDWIDTHS' is a tesk extension"));
	}
	if (do_traditional())
		return;
	finish_record();
	io_state.parse_field = fw_parse_field;

	Node *tmp = force_string(FIELDWIDTHS_node->var_value);
	char *text;
	emalloc(text, char *, tmp->stlen + 1, "set_FIELDWIDTHS");
	memcpy(text, tmp->stptr, tmp->stlen);
	text[tmp->stlen] = '\0';

	const char *scan = text;
	const char *bad = nullptr;
	long i = 1;
	widths_room(0, &room);
	io_state.FIELDWIDTHS[0] = 0;
	for (;; i++) {
		widths_room(i, &room);
		io_state.FIELDWIDTHS[i] = -1;
		while (is_blank(*scan))
			scan++;
		if (*scan == '-') {
			bad = scan;
			break;
		}
		if (*scan == '\0')
			break;
		errno = 0;
		char *end;
		unsigned long width = strtoul(scan, &end, 10);
		if (errno != 0 || end == scan || (*end != '\0' && !is_blank(*end)) || width < 1 ||
		    width > INT32_MAX) {
			bad = scan;
			break;
		}
		io_state.FIELDWIDTHS[i] = static_cast<int32_t>(width);
		scan = end;
		while (is_blank(*scan))
			scan++;
		if (*scan == '\0') {
			i++;
			break;
		}
	}
	widths_room(i, &room);
	io_state.FIELDWIDTHS[i] = -1;
	update_PROCINFO_str("FS", "FIELDWIDTHS");
	if (bad != nullptr)
		fatal(_("invalid FIELDWIDTHS value, near `%s'"), bad);
	efree(text);
}

void set_FPAT()
{
	static bool warned;
	static Node *kept_fpat;
	if (do_lint() && !warned) {
		warned = true;
		lintwarn(_("`FPAT' is a tesk extension"));
	}
	if (do_traditional())
		return;
	finish_record();

	Node *fpat = force_string(FPAT_node->var_value);
	if (kept_fpat != nullptr && same_text(fpat, kept_fpat)) {
		if (io_state.FPAT_regexp != nullptr)
			io_state.FPAT_regexp = core_state.IGNORECASE ? io_state.FPAT_re_no_case : io_state.FPAT_re_yes_case;
		if (current_field_sep() == USING_FPAT)
			return;
	} else {
		unref(kept_fpat);
		kept_fpat = make_string(fpat->stptr, fpat->stlen);	/* a copy, as in set_FS */
		free_pair(&io_state.FPAT_re_yes_case, &io_state.FPAT_re_no_case);
		io_state.FPAT_regexp = nullptr;
	}
	io_state.parse_field = fpat_parse_field;
	if (io_state.FPAT_re_yes_case == nullptr)
		compile_pair(fpat->stptr, fpat->stlen, &io_state.FPAT_re_yes_case, &io_state.FPAT_re_no_case);
	io_state.FPAT_regexp = core_state.IGNORECASE ? io_state.FPAT_re_no_case : io_state.FPAT_re_yes_case;
	update_PROCINFO_str("FS", "FPAT");
}
