/*
 * split.cpp: the built-ins split and patsplit, which cut a string with
 * the record's field splitters and store the pieces, numbered from 1,
 * in an array, and optionally the separators in a second one.
 */
#include "io/io_int.h"
#include "array/array.h"
#include "builtin/builtin.h"
#include "regex/re.h"

/* The target array was prepared by refill_begin; the pieces come in order. */
void set_element(long num, char *s, long len, Node *n)
{
	refill_set(n, num, s, static_cast<size_t>(len));
}

static bool is_inside(const Node *inner, const Node *outer)
{
	for (const Node *p = inner->parent_array; p != nullptr; p = p->parent_array)
		if (p == outer)
			return true;
	return false;
}

/* Untranslated texts, translated only when one is reported. */
struct ArrayMessages {
	const char *same;
	const char *sub_of_second;
	const char *sub_of_fourth;
};

/* Parameters of active calls that hold a sub-array of it are detached first. */
static void clear_array(Node *arr)
{
	adjust_fcall_stack(arr, 0);
	assoc_clear(arr);
}

/* The target and separators arrays must be apart; then the separators
 * are cleared and the target prepared for its refill. */
static inline void check_and_clear(Node *arr, Node *sep_arr, const ArrayMessages &m)
{
	if (sep_arr != nullptr) {
		if (sep_arr == arr)
			fatal("%s", _(m.same));
		if (is_inside(sep_arr, arr))
			fatal("%s", _(m.sub_of_second));
		if (is_inside(arr, sep_arr))
			fatal("%s", _(m.sub_of_fourth));
		clear_array(sep_arr);
	}
	refill_begin(arr);
}

/* message is untranslated. */
static Node *pop_array_arg(const char *message)
{
	Node *a = POP_PARAM();
	if (a->type != Node_var_array)
		fatal("%s", _(message));
	return a;
}

/* Ends the target's refill, pops and releases the string argument;
 * answers the count as a value. */
[[gnu::always_inline]] static inline Node *split_result(Node *arr, long count)
{
	refill_end(arr);
	return number_in_cell(POP(), static_cast<double>(count));
}

Node *do_split(int nargs)
{
	static bool warned_lint, warned_old, warned_null;
	Node *sep_arr = nullptr;
	if (nargs == 4) {
		if (do_traditional() || do_posix())
			fatal(_("split: fourth argument is a tesk extension"));
		sep_arr = pop_array_arg(N_("split: fourth argument is not an array"));
		if (do_lint() && !warned_lint) {
			warned_lint = true;
			lintwarn(_("split: fourth argument is a tesk extension"));
		}
		if (do_lint_old() && !warned_old) {
			warned_old = true;
			warning(_("split: fourth argument is a tesk extension"));
		}
	}
	Node *sep = POP();
	Node *arr = pop_array_arg(N_("split: second argument is not an array"));
	static constexpr ArrayMessages messages = {
		N_("split: cannot use the same array for second and fourth args"),
		N_("split: cannot use a subarray of second arg for fourth arg"),
		N_("split: cannot use a subarray of fourth arg for second arg")};
	check_and_clear(arr, sep_arr, messages);

	Node *src = TOP_STRING();
	if (src->stlen == 0)
		return split_result(arr, 0);

	Splitter parseit;
	Node *fs;
	CompiledRegex *rp = nullptr;
	if ((sep->regex_flags & REGEX_FS_DEFAULT) != 0 && current_field_sep() != USING_FIELDWIDTHS && !io_state.RS_is_null) {
		parseit = io_state.parse_field;
		fs = force_string(FS_node->var_value);
		rp = io_state.FS_regexp;
	} else {
		fs = force_string(sep->regex_expr);
		if (fs->stlen == 0) {
			if (do_lint() && !warned_null) {
				warned_null = true;
				lintwarn(_("split: null string for third arg is a tesk extension"));
			}
			parseit = null_parse_field;
		} else if (fs->stlen == 1 && (sep->regex_flags & REGEX_CONSTANT) == 0) {
			if (fs->stptr[0] != ' ') {
				char *s = src->stptr;
				return split_result(arr, sc_split_array(&s, src->stlen, fs->stptr[0], arr, sep_arr));
			}
			parseit = do_posix() ? posix_def_parse_field : def_parse_field;
		} else {
			parseit = re_parse_field;
			rp = re_update(sep);
		}
	}
	char *s = src->stptr;
	long count = (*parseit)(FIELDS_UNBOUNDED, &s, src->stlen, fs, rp, set_element, arr,
				sep_arr, false);
	return split_result(arr, count);
}

Node *do_patsplit(int nargs)
{
	Node *sep_arr = nullptr;
	if (nargs == 4)
		sep_arr = pop_array_arg(N_("patsplit: fourth argument is not an array"));
	Node *sep = POP();
	Node *arr = pop_array_arg(N_("patsplit: second argument is not an array"));
	Node *src = TOP_STRING();
	Node *fpat = force_string(sep->regex_expr);
	if (fpat->stlen == 0)
		fatal(_("patsplit: third argument must be non-null"));
	static constexpr ArrayMessages messages = {
		N_("patsplit: cannot use the same array for second and fourth args"),
		N_("patsplit: cannot use a subarray of second arg for fourth arg"),
		N_("patsplit: cannot use a subarray of fourth arg for second arg")};
	check_and_clear(arr, sep_arr, messages);
	long count = 0;
	if (src->stlen > 0) {
		char *s = src->stptr;
		count = fpat_parse_field(FIELDS_UNBOUNDED, &s, src->stlen, fpat, re_update(sep),
					 set_element, arr, sep_arr, false);
	}
	return split_result(arr, count);
}
