/*
 * display.cpp: display items, the variables, elements and fields the
 * debugger shows at every stop: display, undisplay, their info listing
 * and their removal when the function whose parameter they name returns.
 */
#include "debug/debug_int.h"
#include "array/array.h"
#include "interp/interp.h"
#include "io/io.h"

#include <cstring>

// Keeps the items in a circular doubly linked list whose head, display_list, marks the end of
// every walk and holds the last number given out. A display command resolves its argument to a
// variable, element or field, links a new item right after the head and prints it at once;
// display_all prints the same items later. For a parameter, fcall_count minus cur_frame, taken
// when the item is made, identifies the call it belongs to. That value decides whether the item
// shows in the selected frame and whether frame_popped removes it.
enum ItemFlag { ITEM_PARAMETER = 1, ITEM_ELEMENT = 2, ITEM_FIELD = 4 };

struct TrackedItem {
	TrackedItem *next, *prev;
	int number;		/* in the head: the list's counter */
	Node *symbol;		/* variable or array; for a field its number value */
	Node **subs;		/* element: owned text copies, outermost first */
	int num_subs;
	char *sname;		/* owned copy of the name */
	long frame_depth;	/* parameter: call depth minus the selected frame */
	int flags;
};

/* Circular list head; the newest follows it, so walking prev visits the oldest first. */
static TrackedItem display_list = {&display_list, &display_list, 0, nullptr, nullptr, 0, nullptr, 0, 0};

// Numbers start at 1, so smaller ones are refused without a walk. A number whose item is already
// deleted also gives null.
static TrackedItem *find_item(TrackedItem *list, long num)
{
	if (num < 1)
		return nullptr;
	for (TrackedItem *d = list->next; d != list; d = d->next)
		if (d->number == num)
			return d;
	return nullptr;
}

static TrackedItem *add_item(TrackedItem *list, ArgType kind, Node *symbol, const char *name, bool is_param)
{
	TrackedItem *d;
	// The zeroed record lets the flags be added with |= and lets delete_item skip a name or
	// subscripts that were not set.
	ezalloc(d, TrackedItem *, sizeof(TrackedItem), "add_item");
	// Numbers are not reused, as delete_item leaves the counter alone: after items 1 to 3,
	// deleting 3 still makes the next one 4.
	d->number = ++list->number;
	d->symbol = symbol;
	if (name != nullptr)
		d->sname = estrdup(name, std::strlen(name));
	if (is_param) {
		d->flags |= ITEM_PARAMETER;
		// With fcall_count 3 and frame 1 selected this is 2, and the same call still yields 2 when
		// deeper calls raise both values.
		d->frame_depth = fcall_count - cur_frame;
	}
	if (kind == ARG_FIELD)
		d->flags |= ITEM_FIELD;
	else if (kind == ARG_SUBSCRIPT)
		d->flags |= ITEM_ELEMENT;
	d->next = list->next;
	d->prev = list;
	list->next->prev = d;
	list->next = d;
	return d;
}

static void delete_item(TrackedItem *d)
{
	for (int i = 0; i < d->num_subs; i++)
		unref(d->subs[i]);
	if (d->subs != nullptr)
		efree(d->subs);
	// Only a field's symbol is a reference the item holds itself, taken by dupnode in do_add_item;
	// variables and arrays are merely pointed to and outlive the item.
	if ((d->flags & ITEM_FIELD) != 0)
		unref(d->symbol);
	if (d->sname != nullptr)
		efree(d->sname);
	d->prev->next = d->next;
	d->next->prev = d->prev;
	efree(d);
}

/* Text copies of the count subscript values that follow arg. */
static void copy_subscripts(TrackedItem *d, CmdArg *sub, int count)
{
	// The list after the argument must hold at least count values, since the loop does not test
	// for its end.
	emalloc(d->subs, Node **, count * sizeof(Node *), "copy_subscripts");
	for (int i = 0; i < count; i++, sub = sub->next) {
		Node *s = force_string(sub->a_node);
		d->subs[i] = make_string(s->stptr, s->stlen);
	}
	d->num_subs = count;
}

// All checks come before add_item, so a refused argument uses up no number and leaves no
// half-built item.
static TrackedItem *do_add_item(TrackedItem *list, CmdArg *arg)
{
	if (arg->type == ARG_FIELD)
		return add_item(list, ARG_FIELD, dupnode(arg->a_node), nullptr, false);
	bool is_param;
	Node *symbol = find_symbol(arg->a_string, &is_param);
	if (symbol == nullptr)
		return nullptr;
	if (symbol->type == Node_func) {
		d_error(_("`%s' is a function"), arg->a_string);
		return nullptr;
	}
	if (arg->type == ARG_SUBSCRIPT && symbol->type != Node_var_array) {
		d_error(_("`%s' is not an array\n"), arg->a_string);
		return nullptr;
	}
	TrackedItem *d = add_item(list, arg->type, symbol, arg->a_string, is_param);
	if (arg->type == ARG_SUBSCRIPT)
		copy_subscripts(d, arg->next, arg->a_count);
	return d;
}

static bool out_of_frame(const TrackedItem *d)
{
	return (d->flags & ITEM_PARAMETER) != 0 && d->frame_depth != fcall_count - cur_frame;
}

// Each subscript but the last must lead to a subarray, which the next one indexes: for a[1][2] the
// first pass finds a["1"] and the second looks up "2" in it.
static void display_element(TrackedItem *d)
{
	Node *array = d->symbol;
	for (int i = 0; i < d->num_subs; i++) {
		Node *s = d->subs[i];
		Node *r = in_array(array, s);
		bool last = i == d->num_subs - 1;
		if (r == nullptr) {
			std::fprintf(out_fp, _("%d: [\"%.*s\"] not in array `%s'\n"), d->number, (int) s->stlen, s->stptr, d->sname);
			return;
		}
		// A plain value cannot be indexed further, so it ends the walk and is printed only when no
		// subscripts remain.
		if (r->type != Node_var_array) {
			if (last) {
				std::fprintf(out_fp, "%d: %s[\"%.*s\"] = ", d->number, d->sname, (int) s->stlen, s->stptr);
				valinfo(r, std::fprintf, out_fp);
			}
			return;
		}
		if (last) {
			std::fprintf(out_fp, "%d: %s = ", d->number, d->sname);
			print_symbol(r, false);
		}
		array = r;
	}
}

static void display(TrackedItem *d)
{
	if (out_of_frame(d))
		return;
	// The element flag is tested first because an element of a parameter array carries both flags.
	if ((d->flags & ITEM_ELEMENT) != 0) {
		display_element(d);
	} else if ((d->flags & ITEM_FIELD) != 0) {
		std::fprintf(out_fp, "%d: ", d->number);
		// The cast drops a fraction, so an item made with 2.7 shows field 2.
		print_field((long) force_number(d->symbol)->numval);
	} else {
		std::fprintf(out_fp, "%d: %s = ", d->number, d->sname);
		print_symbol(d->symbol, (d->flags & ITEM_PARAMETER) != 0);
	}
}

void display_all()
{
	for (TrackedItem *d = display_list.prev; d != &display_list; d = d->prev)
		display(d);
}

int do_display(CmdArg *arg, int)
{
	if (arg == nullptr) {
		display_all();
		return 0;
	}
	TrackedItem *d = do_add_item(&display_list, arg);
	if (d != nullptr)
		display(d);
	return 0;
}

static void delete_range(TrackedItem *list, long from, long to)
{
	// Clamping to the highest number given keeps a huge upper bound from causing a long loop. Gaps
	// inside the range are passed over silently, unlike a single unknown number.
	if (to > list->number)
		to = list->number;
	for (long i = from; i <= to; i++) {
		TrackedItem *d = find_item(list, i);
		if (d != nullptr)
			delete_item(d);
	}
}

static void do_delete_item(TrackedItem *list, CmdArg *arg)
{
	if (arg == nullptr) {
		while (list->next != list)
			delete_item(list->next);
		return;
	}
	for (; arg != nullptr; arg = arg->next) {
		// A range takes two records, the start here and the end in the next; the extra step keeps
		// the end from being read as an item number.
		if (arg->type == ARG_RANGE) {
			delete_range(list, arg->a_int, arg->next->a_int);
			arg = arg->next;
			continue;
		}
		TrackedItem *d = find_item(list, arg->a_int);
		if (d != nullptr)
			delete_item(d);
		else
			d_error(_("No display item numbered %ld"), arg->a_int);
	}
}

int do_undisplay(CmdArg *arg, int)
{
	do_delete_item(&display_list, arg);
	return 0;
}

void info_display()
{
	gprintf(out_fp, _("Auto-display variables:\n\n"));
	for (TrackedItem *d = display_list.prev; d != &display_list; d = d->prev) {
		if ((d->flags & ITEM_ELEMENT) != 0) {
			gprintf(out_fp, "%d:\t%s", d->number, d->sname);
			for (int i = 0; i < d->num_subs; i++)
				gprintf(out_fp, "[\"%.*s\"]", (int) d->subs[i]->stlen, d->subs[i]->stptr);
			gprintf(out_fp, "\n");
		} else if ((d->flags & ITEM_FIELD) != 0) {
			gprintf(out_fp, "%d:\t$%ld\n", d->number, (long) force_number(d->symbol)->numval);
		} else {
			gprintf(out_fp, "%d:\t%s\n", d->number, d->sname);
		}
	}
}

void frame_popped()
{
	TrackedItem *d = display_list.prev;
	while (d != &display_list) {
		// The neighbour is fetched before delete_item can free d.
		TrackedItem *older = d->prev;
		// This relies on fcall_count already being lowered: with 2 calls left, a parameter item of
		// depth 3 goes and one of depth 2 stays.
		if ((d->flags & ITEM_PARAMETER) != 0 && d->frame_depth > fcall_count) {
			std::fprintf(out_fp, _("Display %d deleted because parameter is out of scope.\n"), d->number);
			delete_item(d);
		}
		d = older;
	}
}
