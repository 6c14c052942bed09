/*
 * items.cpp: display items and watchpoints, the variables, elements and
 * fields the debugger shows at every stop or watches for a change: display,
 * undisplay, watch and unwatch, the change test the pre-execution hook
 * runs, the watchpoint part of a stop report, the info listings and the
 * removal of items of parameters when their function returns. Conditions
 * are compiled in eval.cpp, command lists are in cmdlist.cpp.
 */
#include "debug/debug_int.h"
#include "array/array.h"
#include "interp/interp.h"
#include "io/io.h"

#include <cassert>
#include <cstring>

// Numbers start at 1. The walk ends at the list head without comparing it, which matters because
// the head of the display list keeps the last number given out in its own number field.
TrackedItem *find_item(TrackedItem *list, long num)
{
	if (num < 1)
		return nullptr;
	for (TrackedItem *d = list->next; d != list; d = d->next)
		if (d->number == num)
			return d;
	return nullptr;
}

TrackedItem *add_item(TrackedItem *list, ArgType kind, Node *symbol, const char *name, bool is_param)
{
	// The choice of number source below tells the two lists apart by address, so no other list
	// head may be passed.
	assert(list == &dbg.display_list || list == &dbg.watch_list);
	TrackedItem *d;
	// The item must start zeroed: flags are only added to below, and the delete code tests
	// pointers that may never have been set.
	ezalloc(d, TrackedItem *, sizeof(TrackedItem), "add_item");
	/* watch items share their numbers with breakpoints */
	d->number = list == &dbg.watch_list ? ++dbg.item_counter : ++list->number;
	// For a field this is a counted node holding the field number, which the item owns; for other
	// kinds it is a borrowed pointer to the variable or frame slot.
	d->symbol = symbol;
	init_command_list(&d->commands);
	if (name != nullptr)
		d->sname = estrdup(name, std::strlen(name));
	if (is_param) {
		d->flags |= ITEM_PARAMETER;
		// The depth is counted from the main program, so it stays the same while the function
		// calls others. With fcall_count 3 and frame 1 selected it is 2; after one more call the
		// frame has number 2 and 4 - 2 is still 2.
		d->frame_depth = run_state.fcall_count - dbg.cur_frame;
	}
	if (kind == ARG_FIELD)
		d->flags |= ITEM_FIELD;
	else if (kind == ARG_SUBSCRIPT)
		d->flags |= ITEM_ELEMENT;
	// New items go in right after the head, so walking by prev visits them oldest first.
	d->next = list->next;
	d->prev = list;
	list->next->prev = d;
	list->next = d;
	return d;
}

void delete_item(TrackedItem *d)
{
	for (int i = 0; i < d->num_subs; i++)
		unref(d->subs[i]);
	if (d->subs != nullptr)
		efree(d->subs);
	// Only a field's symbol was taken with a reference of its own, so only that one is given back.
	if ((d->flags & ITEM_FIELD) != 0)
		unref(d->symbol);
	// With a count flag set the state is an element count and there is no value node to release;
	// the same holds for the old state.
	if ((d->flags & ITEM_NEW_COUNT) == 0)
		unref(d->cur_value);
	if ((d->flags & ITEM_OLD_COUNT) == 0)
		unref(d->old_value);
	delete_command_list(&d->commands);
	free_condition(&d->cndn);
	if (d->sname != nullptr)
		efree(d->sname);
	// The item leaves the ring and is freed, so a loop that deletes while walking must fetch the
	// neighbour beforehand.
	d->prev->next = d->next;
	d->next->prev = d->prev;
	efree(d);
}

/* Text copies of the count subscript values that follow arg. */
static void copy_subscripts(TrackedItem *d, CmdArg *sub, int count)
{
	// The item outlives the command, so it keeps its own strings and does not point into the
	// argument list.
	emalloc(d->subs, Node **, count * sizeof(Node *), "copy_subscripts");
	for (int i = 0; i < count; i++, sub = sub->next) {
		Node *s = force_string(sub->a_node);
		d->subs[i] = make_string(s->stptr, s->stlen);
	}
	d->num_subs = count;
}

static TrackedItem *make_item(TrackedItem *list, CmdArg *arg)
{
	// The field number is kept as a node, and the field is fetched anew each time the item is
	// shown or tested.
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
	// Only a subscript demands an array now. A plain untyped variable is accepted, and its state
	// counts as having no value.
	if (arg->type == ARG_SUBSCRIPT && symbol->type != Node_var_array) {
		d_error(_("`%s' is not an array\n"), arg->a_string);
		return nullptr;
	}
	TrackedItem *d = add_item(list, arg->type, symbol, arg->a_string, is_param);
	if (arg->type == ARG_SUBSCRIPT)
		copy_subscripts(d, arg->next, arg->a_count);
	return d;
}

/* The common part of display and watch; a watchpoint takes a condition after the item. */
static TrackedItem *do_add_item(TrackedItem *list, CmdArg *arg)
{
	// The item has to be in the list before its condition is parsed, because parse_condition finds
	// it by number.
	TrackedItem *d = make_item(list, arg);
	if (d == nullptr || list != &dbg.watch_list)
		return d;
	// The condition text follows the subscripts, if there are any, so they are stepped over first.
	CmdArg *cond = arg->next;
	if (arg->type == ARG_SUBSCRIPT)
		for (int i = 0; i < arg->a_count; i++)
			cond = cond->next;
	if (cond == nullptr || cond->type != ARG_STRING)
		return d;
	// On success the condition keeps the text, so the pointer is cleared to stop the argument from
	// owning it too. After an error the watchpoint stays, without a condition.
	if (parse_condition(CMD_WATCH, d->number, cond->a_string) == 0)
		cond->a_string = nullptr;
	else
		std::fprintf(dbg.out_fp, _("watchpoint %d is unconditional\n"), d->number);
	return d;
}

static bool out_of_frame(const TrackedItem *d)
{
	// A parameter's item applies only while the selected frame has the depth it was made at. For
	// depth 2 and fcall_count 4 that is frame 2; with frame 0 selected the depth is 4 and the item
	// is out of frame. Globals, and elements of global arrays, pass in every frame.
	return (d->flags & ITEM_PARAMETER) != 0 && d->frame_depth != run_state.fcall_count - dbg.cur_frame;
}

/* ------------------------------------------------ display */

static void display_element(TrackedItem *d)
{
	Node *array = d->symbol;
	for (int i = 0; i < d->num_subs; i++) {
		Node *s = d->subs[i];
		// The type is tested on the way in because the symbol may not be an array at this moment;
		// that reads as a missing element.
		Node *r = array->type == Node_var_array ? in_array(array, s) : nullptr;
		bool last = i == d->num_subs - 1;
		if (r == nullptr) {
			std::fprintf(dbg.out_fp, _("%d: [\"%.*s\"] not in array `%s'\n"),
				d->number, (int) s->stlen, s->stptr, d->sname);
			return;
		}
		// A scalar met before the last subscript ends the item without any output.
		if (r->type != Node_var_array) {
			if (last) {
				std::fprintf(dbg.out_fp, "%d: %s[\"%.*s\"] = ", d->number, d->sname, (int) s->stlen, s->stptr);
				valinfo(r, std::fprintf, dbg.out_fp);
			}
			return;
		}
		if (last) {
			std::fprintf(dbg.out_fp, "%d: %s = ", d->number, d->sname);
			print_symbol(r, false);
		}
		array = r;
	}
}

static void display(TrackedItem *d)
{
	// The item is skipped without a word but stays in the list, and it shows again when its frame
	// is selected.
	if (out_of_frame(d))
		return;
	if ((d->flags & ITEM_ELEMENT) != 0) {
		display_element(d);
	} else if ((d->flags & ITEM_FIELD) != 0) {
		std::fprintf(dbg.out_fp, "%d: ", d->number);
		print_field((long) force_number(d->symbol)->numval);
	} else {
		std::fprintf(dbg.out_fp, "%d: %s = ", d->number, d->sname);
		print_symbol(d->symbol, (d->flags & ITEM_PARAMETER) != 0);
	}
}

void display_all()
{
	for (TrackedItem *d = dbg.display_list.prev; d != &dbg.display_list; d = d->prev)
		display(d);
}

int do_display(CmdArg *arg, int)
{
	if (arg == nullptr) {
		display_all();
		return 0;
	}
	// A new item is shown at once, so the user sees its value before the next stop.
	TrackedItem *d = do_add_item(&dbg.display_list, arg);
	if (d != nullptr)
		display(d);
	return 0;
}

/* ------------------------------------------------ undisplay and unwatch */

static void delete_range(TrackedItem *list, long from, long to)
{
	// The upper end is cut to the highest number given out, so a range such as 2-1000 with highest
	// 5 tries only 2 to 5. Numbers without an item are passed over silently; among watchpoints
	// these include the breakpoints, which share the counter.
	long highest = list == &dbg.watch_list ? dbg.item_counter : list->number;
	if (to > highest)
		to = highest;
	for (long i = from; i <= to; i++) {
		TrackedItem *d = find_item(list, i);
		if (d != nullptr)
			delete_item(d);
	}
}

static void do_delete_item(TrackedItem *list, CmdArg *arg)
{
	// Without arguments the whole list is emptied, always taking the item after the head until the
	// head points to itself.
	if (arg == nullptr) {
		while (list->next != list)
			delete_item(list->next);
		return;
	}
	for (; arg != nullptr; arg = arg->next) {
		// A range takes two nodes, the lower bound here and the upper in the next one, which is
		// then stepped over.
		if (arg->type == ARG_RANGE) {
			delete_range(list, arg->a_int, arg->next->a_int);
			arg = arg->next;
			continue;
		}
		TrackedItem *d = find_item(list, arg->a_int);
		if (d != nullptr)
			delete_item(d);
		else if (list == &dbg.watch_list)
			d_error(_("No watch item numbered %ld"), arg->a_int);
		else
			d_error(_("No display item numbered %ld"), arg->a_int);
	}
}

int do_undisplay(CmdArg *arg, int)
{
	do_delete_item(&dbg.display_list, arg);
	return 0;
}

int do_unwatch(CmdArg *arg, int)
{
	do_delete_item(&dbg.watch_list, arg);
	return 0;
}

/* ------------------------------------------------ watchpoints */

/* The element an item names: 0 with the value, array or null when missing; -1 when a scalar is in the way. */
static int find_subscript(const TrackedItem *w, Node **val)
{
	*val = nullptr;
	Node *array = w->symbol;
	for (int i = 0; i < w->num_subs; i++) {
		/* an array restored across a restart may not have been made yet */
		Node *r = array->type == Node_var_array ? in_array(array, w->subs[i]) : nullptr;
		// A gap at any level counts as a missing element, not an error: for a["x"]["y"] the answer
		// is 0 with null whether x or y is absent. Only a scalar under x gives -1.
		if (r == nullptr)
			return 0;
		bool last = i == w->num_subs - 1;
		if (r->type == Node_var_array) {
			if (last)
				*val = r;
			array = r;
			continue;
		}
		if (!last)
			return -1;
		*val = r;
	}
	return 0;
}

/* NR, FNR and NF are brought up to date first, as print does. */
static Node *variable_value(const TrackedItem *w)
{
	// A parameter's slot is read directly; the hook is for globals only.
	if ((w->flags & ITEM_PARAMETER) == 0 && w->symbol->update_func != nullptr)
		w->symbol->update_func();
	return w->symbol->var_value;
}

static Node *watched_field(const TrackedItem *w)
{
	return *get_field((long) force_number(w->symbol)->numval, nullptr);
}

/* The current state becomes a copy of a value, an element count, or none. */
static void take_state(TrackedItem *w, Node *state)
{
	// Of an array only the element count is remembered, so storing a new value in an existing
	// element is not seen as a change. The former cur_value is overwritten without being released:
	// the caller must have moved it away, or the item must be new.
	if (state != nullptr && state->type == Node_var_array) {
		w->flags |= ITEM_NEW_COUNT;
		w->cur_count = (long) assoc_length(state);
		w->cur_value = nullptr;
		return;
	}
	w->flags &= ~ITEM_NEW_COUNT;
	w->cur_value = state != nullptr ? dupnode(state) : nullptr;
}

int initialize_watch_item(TrackedItem *w)
{
	// This sets the state that the first check compares with. An untyped variable matches no
	// branch and keeps the null value it was created with.
	if ((w->flags & ITEM_ELEMENT) != 0) {
		Node *r;
		if (find_subscript(w, &r) == -1) {
			d_error(_("attempt to use scalar value as array"));
			return -1;
		}
		take_state(w, r);
	} else if ((w->flags & ITEM_FIELD) != 0) {
		take_state(w, watched_field(w));
	} else if (w->symbol->type == Node_var) {
		take_state(w, variable_value(w));
	} else if (w->symbol->type == Node_var_array) {
		take_state(w, w->symbol);
	}
	return 0;
}

/* The state now: a value, an array, or null for a missing element or an untyped variable. */
static Node *watched_state(const TrackedItem *w)
{
	if ((w->flags & ITEM_ELEMENT) != 0) {
		Node *r;
		// A scalar in the way was refused when the watchpoint was set, but one that appears later
		// just counts as a missing element.
		return find_subscript(w, &r) == 0 ? r : nullptr;
	}
	if ((w->flags & ITEM_FIELD) != 0)
		return watched_field(w);
	switch (w->symbol->type) {
	case Node_var:
		return variable_value(w);
	case Node_var_array:
		return w->symbol;
	case Node_var_new:
		return nullptr;
	default:
		// Functions were turned away in make_item, so no other type is expected here.
		cant_happen();
	}
}

static bool cmp_val(const TrackedItem *w, Node *now)
{
	// When the last state was a count, a change is a different count, or the array having gone or
	// become a scalar. With 3 elements remembered, adding one makes 4 and triggers, while deleting
	// one and adding another between two checks leaves 3 and does not.
	if ((w->flags & ITEM_NEW_COUNT) != 0)
		return now == nullptr || now->type != Node_var_array || (long) assoc_length(now) != w->cur_count;
	if (w->cur_value == nullptr && now == nullptr)
		return false;
	// Exactly one side without a value, or a value that has become an array, is a change by
	// itself; comparing nodes makes sense only for two values.
	if (w->cur_value == nullptr || now == nullptr || now->type == Node_var_array)
		return true;
	return cmp_nodes(w->cur_value, now) != 0;
}

static int watchpoint_triggered(TrackedItem *w)
{
	// The condition comes before the comparison, and when it fails the remembered state is left
	// alone. If x goes from 1 to 2 while the condition is false, the change is reported at the
	// first check where it holds, with 1 as the old value.
	if (out_of_frame(w) || !condition_triggered(&w->cndn))
		return 0;
	Node *now = watched_state(w);
	if (!cmp_val(w, now))
		return 0;
	if ((w->flags & ITEM_OLD_COUNT) == 0)
		unref(w->old_value);
	// The reference moves from the current to the old state, so it is neither counted again nor
	// released. This has to happen before take_state overwrites cur_value, and the count flag has
	// to move along with it.
	w->old_value = w->cur_value;
	w->old_count = w->cur_count;
	w->flags &= ~ITEM_OLD_COUNT;
	if ((w->flags & ITEM_NEW_COUNT) != 0)
		w->flags |= ITEM_OLD_COUNT;
	take_state(w, now);
	return w->number;
}

bool check_watchpoint()
{
	for (TrackedItem *w = dbg.watch_list.prev; w != &dbg.watch_list; w = w->prev) {
		int num = watchpoint_triggered(w);
		if (num > 0) {
			// The first watchpoint that triggers, oldest first, ends the search. The later ones
			// keep their remembered state, so their changes are found at the next check.
			dbg.stop.watch_point = num;
			dbg.stop.show_frame = true;
			return true;
		}
	}
	return false;
}

static void print_item_name(const TrackedItem *w)
{
	if ((w->flags & ITEM_ELEMENT) != 0) {
		std::fprintf(dbg.out_fp, "%s", w->sname);
		for (int i = 0; i < w->num_subs; i++)
			std::fprintf(dbg.out_fp, "[\"%.*s\"]", (int) w->subs[i]->stlen, w->subs[i]->stptr);
		std::fprintf(dbg.out_fp, "\n");
	} else if ((w->flags & ITEM_FIELD) != 0) {
		std::fprintf(dbg.out_fp, "$%ld\n", (long) force_number(w->symbol)->numval);
	} else {
		std::fprintf(dbg.out_fp, "%s\n", w->sname);
	}
}

static void print_state(const TrackedItem *w, Node *value, long count, bool is_count)
{
	// The count flag is looked at first, because the value is null for a count as well. Without a
	// count, null means a missing element or an untyped variable, depending on the item's kind.
	if (is_count)
		std::fprintf(dbg.out_fp, _("array, %ld elements\n"), count);
	else if (value != nullptr)
		valinfo(value, std::fprintf, dbg.out_fp);
	else if ((w->flags & ITEM_ELEMENT) != 0)
		std::fprintf(dbg.out_fp, _("element not in array\n"));
	else
		std::fprintf(dbg.out_fp, _("untyped variable\n"));
}

void print_watch_item(TrackedItem *w)
{
	print_item_name(w);
	std::fprintf(dbg.out_fp, "  Old value: ");
	print_state(w, w->old_value, w->old_count, (w->flags & ITEM_OLD_COUNT) != 0);
	std::fprintf(dbg.out_fp, "  New value: ");
	print_state(w, w->cur_value, w->cur_count, (w->flags & ITEM_NEW_COUNT) != 0);
}

int do_watch(CmdArg *arg, int)
{
	TrackedItem *w = do_add_item(&dbg.watch_list, arg);
	if (w == nullptr)
		return 0;
	// The item is already in the list, with its condition, when the starting state is taken, so a
	// failure has to remove it again.
	if (initialize_watch_item(w) == -1) {
		delete_item(w);
		return 0;
	}
	std::fprintf(dbg.out_fp, "Watchpoint %d: ", w->number);
	print_item_name(w);
	return 0;
}

/* ------------------------------------------------ listings and scope */

void info_items(TrackedItem *list)
{
	gprintf(dbg.out_fp, list == &dbg.watch_list ? _("Watch variables:\n\n") : _("Auto-display variables:\n\n"));
	for (TrackedItem *d = list->prev; d != list; d = d->prev) {
		if ((d->flags & ITEM_ELEMENT) != 0) {
			gprintf(dbg.out_fp, "%d:\t%s", d->number, d->sname);
			for (int i = 0; i < d->num_subs; i++)
				gprintf(dbg.out_fp, "[\"%.*s\"]", (int) d->subs[i]->stlen, d->subs[i]->stptr);
			gprintf(dbg.out_fp, "\n");
		} else if ((d->flags & ITEM_FIELD) != 0) {
			gprintf(dbg.out_fp, "%d:\t$%ld\n", d->number, (long) force_number(d->symbol)->numval);
		} else {
			gprintf(dbg.out_fp, "%d:\t%s\n", d->number, d->sname);
		}
		info_condition_and_commands(&d->cndn, &d->commands);
	}
}

/* Items of parameters of frames deeper than the current call depth go, with a message. */
static void drop_out_of_scope(TrackedItem *list)
{
	TrackedItem *d = list->prev;
	while (d != list) {
		// The neighbour is fetched first because delete_item frees d.
		TrackedItem *older = d->prev;
		// For an item made at depth 2, a return that brings fcall_count to 1 gives 2 > 1 and drops
		// it; deeper calls only raise the count and keep it.
		if ((d->flags & ITEM_PARAMETER) != 0 && d->frame_depth > run_state.fcall_count) {
			if (list == &dbg.watch_list)
				std::fprintf(dbg.out_fp, _("Watchpoint %d deleted because parameter is out of scope.\n"),
					d->number);
			else
				std::fprintf(dbg.out_fp, _("Display %d deleted because parameter is out of scope.\n"), d->number);
			delete_item(d);
		}
		d = older;
	}
}

// Must run after fcall_count has gone down: before that, an item of the returning function still
// has a depth equal to the count and would stay, with its symbol pointing into the popped frame.
void frame_popped()
{
	drop_out_of_scope(&dbg.watch_list);
	drop_out_of_scope(&dbg.display_list);
}
