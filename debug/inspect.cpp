/*
 * inspect.cpp: looking at the stopped program: call frames (backtrace,
 * frame, up, down), names resolved to parameters or symbols, print of
 * variables, fields, arrays and elements, set, and info.
 */
#include "debug/debug_int.h"
#include "array/array.h"
#include "core/instr.h"
#include "interp/interp.h"
#include "io/io.h"

#include <cstring>

// Frames are numbered from the innermost outward: 0 is the running frame, kept in frame_ptr, and 1
// up to fcall_count are its callers, read from fcall_list. The range is not tested here, so num
// must already lie within 0 and fcall_count.
Node *find_frame(long num)
{
	return num == 0 ? eval_state.frame_ptr : run_state.fcall_list[num];
}

// AWK locals are extra parameters, so the list shows them too: a function written with one
// argument and a local i prints as f(x, i).
static void print_function_head(Node *func)
{
	std::fprintf(dbg.out_fp, "%s(", func->vname);
	for (long i = 0; i < func->param_cnt; i++)
		std::fprintf(dbg.out_fp, i == 0 ? "%s" : ", %s", func->parms[i]->vname);
	std::fprintf(dbg.out_fp, ")");
}

void print_frame(Node *func, const char *src, int srcline)
{
	// The outermost frame belongs to no function, and its null func_node is what marks the main
	// program.
	if (func == nullptr)
		std::fprintf(dbg.out_fp, "main()");
	else
		print_function_head(func);
	std::fprintf(dbg.out_fp, " at `%s':%d", src != nullptr ? src : "", srcline);
}

/* The file and line where frame k is: its call in progress, or the current place. */
static void frame_place(long k, const char **src, int *line)
{
	// A frame above 0 is waiting in a call, and the instruction of that call is kept in the frame
	// it created, one number lower. For k = 2 the line therefore comes from call_instr of frame 1,
	// while the file comes from frame 2 itself.
	if (k == 0) {
		*src = core_state.source;
		*line = core_state.sourceline;
	} else {
		*src = find_frame(k)->saved_source;
		*line = find_frame(k - 1)->call_instr->source_line;
	}
}

void print_numbered_frame(long num)
{
	const char *src;
	int line;
	frame_place(num, &src, &line);
	std::fprintf(dbg.out_fp, num == 0 ? "#%ld\t " : "#%ld\tin ", num);
	print_frame(find_frame(num)->func_node, src, line);
	std::fprintf(dbg.out_fp, "\n");
}

// Shared by frame, up and down after they have settled cur_frame, which must be a valid frame
// number by then.
static void print_cur_frame_and_sourceline()
{
	const char *src;
	int line;
	frame_place(dbg.cur_frame, &src, &line);
	print_numbered_frame(dbg.cur_frame);
	if (src != nullptr)
		print_lines(src, line, 1);
	dbg.listing.last_printed_line = line - dbg.options.list_size / 2;
	if (dbg.listing.last_printed_line < 0)
		dbg.listing.last_printed_line = 0;
}

// Commands that read frames call this first and give up when it answers false; the message has
// been printed by then.
static bool require_running()
{
	if (dbg.prog_running)
		return true;
	d_error(_("program not running."));
	return false;
}

int do_backtrace(CmdArg *arg, int)
{
	if (!require_running())
		return 0;
	// Both ends are inclusive, since the main program is frame fcall_count. With fcall_count 4, a
	// count of 2 shows frames 0 and 1, and -2 gives first = 4 - 2 + 1 = 3 and shows frames 3 and
	// 4. A count larger than the stack is cut to what exists, and 0 makes last -1, so that no
	// frame is printed.
	long first = 0, last = run_state.fcall_count;
	if (arg != nullptr && arg->type == ARG_INT) {
		long count = arg->a_int;
		if (count >= 0) {
			last = count - 1 < run_state.fcall_count ? count - 1 : run_state.fcall_count;
		} else {
			first = run_state.fcall_count + count + 1;
			if (first < 0)
				first = 0;
		}
	}
	for (long k = first; k <= last; k++)
		print_numbered_frame(k);
	// Only a positive or zero count can stop short of the main program; a negative one leaves last
	// at fcall_count and gets no such line.
	if (last < run_state.fcall_count)
		std::fprintf(dbg.out_fp, _("More stack frames follow ...\n"));
	return 0;
}

int do_frame(CmdArg *arg, int)
{
	if (!require_running())
		return 0;
	if (arg != nullptr && arg->type == ARG_INT) {
		// A bad number leaves the selected frame as it was, whereas up and down cut an overshoot
		// to the nearest end.
		if (arg->a_int < 0 || arg->a_int > run_state.fcall_count) {
			d_error(_("invalid frame number"));
			return 0;
		}
		dbg.cur_frame = arg->a_int;
	}
	print_cur_frame_and_sourceline();
	return 0;
}

static int move_frame(CmdArg *arg, int direction)
{
	if (!require_running())
		return 0;
	long n = (arg != nullptr && arg->type == ARG_INT) ? arg->a_int : 1;
	// Moving up adds to the frame number because callers have higher numbers. With fcall_count 3
	// and frame 1 selected, up 5 gives 6 and is cut to 3; a negative count moves the other way.
	dbg.cur_frame += direction * n;
	if (dbg.cur_frame < 0)
		dbg.cur_frame = 0;
	else if (dbg.cur_frame > run_state.fcall_count)
		dbg.cur_frame = run_state.fcall_count;
	print_cur_frame_and_sourceline();
	return 0;
}

int do_up(CmdArg *arg, int) { return move_frame(arg, 1); }
int do_down(CmdArg *arg, int) { return move_frame(arg, -1); }

/* ------------------------------------------------ names and values */

static Node *find_param(const char *name, long num)
{
	// The lookup works on a given frame number, and one outside the stack simply finds nothing,
	// which sends find_symbol on to the globals.
	if (num < 0 || num > run_state.fcall_count)
		return nullptr;
	Node *frame = find_frame(num);
	Node *func = frame->func_node;
	if (func == nullptr)
		return nullptr;
	for (long i = 0; i < func->param_cnt; i++)
		if (std::strcmp(func->parms[i]->vname, name) == 0) {
			Node *slot = frame->stack[i];
			// An array that came in as an argument is held as a reference. The array behind it is
			// returned, so that callers can test for Node_var_array without knowing how it was
			// passed.
			return slot->type == Node_array_ref ? slot->orig_array : slot;
		}
	return nullptr;
}

// Parameters of the selected frame hide globals of the same name, as they do in the running
// function. The is_param answer matters to callers: the update and assign hooks are for globals
// only. A failed search is reported here, so callers just stop on null.
Node *find_symbol(const char *name, bool *is_param)
{
	*is_param = false;
	Node *r = nullptr;
	if (dbg.prog_running && (r = find_param(name, dbg.cur_frame)) != nullptr)
		*is_param = true;
	if (r == nullptr)
		r = lookup(name);
	if (r == nullptr)
		std::fprintf(dbg.out_fp, _("no symbol `%s' in current context\n"), name);
	return r;
}

Node *find_array(const char *name)
{
	bool is_param;
	Node *r = find_symbol(name, &is_param);
	// An untyped variable is refused as well, even though the program could still turn it into an
	// array.
	if (r != nullptr && r->type != Node_var_array) {
		std::fprintf(dbg.out_fp, _("`%s' is not an array\n"), name);
		return nullptr;
	}
	return r;
}

void print_symbol(Node *r, bool is_param)
{
	switch (r->type) {
	case Node_var:
		// The stored value of a global with an update hook may lag behind, so the hook runs before
		// the value is read.
		if (!is_param && r->update_func != nullptr)
			r->update_func();
		valinfo(r->var_value, std::fprintf, dbg.out_fp);
		break;
	case Node_var_array:
		std::fprintf(dbg.out_fp, _("array, %ld elements\n"), (long) assoc_length(r));
		break;
	case Node_var_new:
		std::fprintf(dbg.out_fp, _("untyped variable\n"));
		break;
	case Node_func:
		std::fprintf(dbg.out_fp, _("`function'\n"));
		break;
	default:
		break;
	}
}

void print_field(long num)
{
	Node *f = *get_field(num, nullptr);
	// The two nodes are compared by address, not by text: they are the shared nodes that stand for
	// a field without a value, so an ordinary field that happens to hold empty text can still
	// print as a value.
	if (f == Null_field || f == Nnull_string) {
		std::fprintf(dbg.out_fp, _("$%ld = uninitialized field\n"), num);
		return;
	}
	std::fprintf(dbg.out_fp, "$%ld = ", num);
	valinfo(f, std::fprintf, dbg.out_fp);
}

static void print_array(Node *array, const char *name)
{
	if (assoc_empty(array)) {
		gprintf(dbg.out_fp, _("array `%s' is empty\n"), name);
		return;
	}
	size_t count = 0;
	// The list holds the indices in ascending string order, not the values, so every value is
	// looked up again below. The indices and the list itself are released at the end.
	Node **list = assoc_list(array, "@ind_str_asc", SORT_FOR_IN, &count);
	for (size_t i = 0; i < count; i++) {
		Node *subs = force_string(list[i]);
		Node *r = in_array(array, subs);
		if (r == nullptr)
			continue;
		// A subarray is printed in place by recursion, under its own vname instead of the name of
		// the array that holds it.
		if (r->type == Node_var_array) {
			print_array(r, r->vname);
		} else {
			gprintf(dbg.out_fp, "%s[\"%.*s\"] = ", name, (int) subs->stlen, subs->stptr);
			valinfo(r, gprintf, dbg.out_fp);
		}
	}
	for (size_t i = 0; i < count; i++)
		unref(list[i]);
	efree(list);
}

static void print_subscript(Node *array, const char *name, CmdArg *sub, int count)
{
	// The count is the number of subscripts still to apply, sub included. For a["x"]["y"] it
	// starts at 2; the subarray found under x becomes the array, count drops to 1 and y is looked
	// up in it.
	for (;;) {
		Node *subs = force_string(sub->a_node);
		Node *r = in_array(array, subs);
		if (r == nullptr) {
			std::fprintf(dbg.out_fp, _("[\"%.*s\"] not in array `%s'\n"), (int) subs->stlen, subs->stptr, name);
			return;
		}
		if (r->type != Node_var_array) {
			std::fprintf(dbg.out_fp, "%s[\"%.*s\"] = ", name, (int) subs->stlen, subs->stptr);
			valinfo(r, std::fprintf, dbg.out_fp);
			return;
		}
		// When the last subscript leads to an array, print_symbol gives only its element count;
		// listing the elements takes the "@" form.
		if (count == 1) {
			std::fprintf(dbg.out_fp, "%s = ", r->vname);
			print_symbol(r, false);
			return;
		}
		array = r;
		name = r->vname;
		sub = sub->next;
		count--;
	}
}

/* The subarray an "@" argument names; null after a message. */
static Node *follow_subscripts(CmdArg *arg)
{
	Node *array = find_array(arg->a_string);
	const char *name = arg->a_string;
	CmdArg *sub = arg->next;
	// With no subscripts the loop does not run and the named array itself is the answer. Unlike
	// print_subscript, a scalar is an error here at every level, because the result must be an
	// array.
	for (int i = 0; array != nullptr && i < arg->a_count; i++, sub = sub->next) {
		Node *subs = force_string(sub->a_node);
		Node *r = in_array(array, subs);
		if (r == nullptr) {
			std::fprintf(dbg.out_fp, _("[\"%.*s\"] not in array `%s'\n"), (int) subs->stlen, subs->stptr, name);
			return nullptr;
		}
		if (r->type != Node_var_array) {
			std::fprintf(dbg.out_fp, _("`%s[\"%.*s\"]' is not an array\n"), name, (int) subs->stlen, subs->stptr);
			return nullptr;
		}
		array = r;
		name = r->vname;
	}
	return array;
}

int do_print_var(CmdArg *arg, int)
{
	for (; arg != nullptr; arg = arg->next) {
		switch (arg->type) {
		case ARG_VARIABLE: {
			bool is_param;
			Node *r = find_symbol(arg->a_string, &is_param);
			if (r != nullptr) {
				std::fprintf(dbg.out_fp, "%s = ", arg->a_string);
				print_symbol(r, is_param);
			}
			break;
		}
		case ARG_FIELD:
			print_field((long) force_number(arg->a_node)->numval);
			break;
		case ARG_ARRAY: {
			Node *array = follow_subscripts(arg);
			if (array != nullptr)
				print_array(array, array->vname);
			// The subscripts are ordinary nodes of the same argument list, so they are stepped
			// over even when the lookup failed; otherwise they would be taken for items of their
			// own. With two subscripts arg ends on the second, and the outer loop moves to the
			// next item.
			for (int i = 0; i < arg->a_count; i++)
				arg = arg->next;
			break;
		}
		case ARG_SUBSCRIPT: {
			Node *array = find_array(arg->a_string);
			if (array != nullptr)
				print_subscript(array, arg->a_string, arg->next, arg->a_count);
			for (int i = 0; i < arg->a_count; i++)
				arg = arg->next;
			break;
		}
		default:
			break;
		}
	}
	return 0;
}

/* ------------------------------------------------ set */

static void set_variable(const char *name, Node *value)
{
	// Only scalars can be set. The variable gets its own counted reference to the value, and the
	// argument keeps its own.
	bool is_param;
	Node *r = find_symbol(name, &is_param);
	if (r == nullptr)
		return;
	// An untyped variable becomes a scalar holding the null string first, so that the common path
	// below has an old value to release.
	if (r->type == Node_var_new) {
		r->type = Node_var;
		r->var_value = dupnode(Nnull_string);
	}
	if (r->type != Node_var) {
		d_error(_("`%s' is not a scalar variable"), name);
		return;
	}
	unref(r->var_value);
	r->var_value = dupnode(value);
	// The hook takes no argument, so it can run only once the new value is stored. Parameters are
	// left out, as in print_symbol.
	if (!is_param && r->assign_func != nullptr)
		r->assign_func();
	std::fprintf(dbg.out_fp, "%s = ", name);
	print_symbol(r, is_param);
}

static void set_field(long num, Node *value)
{
	VarHook assign = nullptr;
	// Asking with a hook pointer marks this as a store: get_field hands back whatever must run
	// after the assignment, and that may be null.
	Node **lhs = get_field(num, &assign);
	unref(*lhs);
	*lhs = dupnode(value);
	if (assign != nullptr)
		assign();
	// The field is fetched again instead of read through lhs, since the hook has run in between.
	print_field(num);
}

/* The subarray under subs, made when missing; null after a message when a scalar stands there. */
static Node *subarray_for_set(Node *array, const char *name, Node *subs)
{
	// Missing levels are made on the way down. A new array is empty, so once one level has been
	// made the levels below it cannot meet a scalar, and a refused set leaves no new subarrays
	// behind.
	Node *r = in_array(array, subs);
	if (r == nullptr) {
		r = make_array();
		r->parent_array = array;
		r->vname = estrdup(subs->stptr, subs->stlen);
		// The lookup creates the slot under subs; what it holds at first is released before the
		// array takes its place.
		Node **lhs = assoc_lookup(array, subs);
		unref(*lhs);
		*lhs = r;
		return r;
	}
	if (r->type != Node_var_array) {
		d_error(_("attempt to use scalar `%s[\"%.*s\"]' as array"), name, (int) subs->stlen, subs->stptr);
		return nullptr;
	}
	return r;
}

static void set_element(CmdArg *arg, Node *value)
{
	Node *array = find_array(arg->a_string);
	const char *name = arg->a_string;
	CmdArg *sub = arg->next;
	// The count starts at 1 so that the last subscript is left for the element itself. For
	// a["x"]["y"] the loop runs once, for x, and sub then stands on y.
	for (int i = 1; array != nullptr && i < arg->a_count; i++, sub = sub->next) {
		array = subarray_for_set(array, name, force_string(sub->a_node));
		if (array != nullptr)
			name = array->vname;
	}
	if (array == nullptr)
		return;
	Node *subs = force_string(sub->a_node);
	Node *r = in_array(array, subs);
	// Storing a scalar over a subarray would lose its elements, so it is refused before the slot
	// is touched.
	if (r != nullptr && r->type == Node_var_array) {
		d_error(_("attempt to use array `%s[\"%.*s\"]' in a scalar context"), name, (int) subs->stlen, subs->stptr);
		return;
	}
	Node **lhs = assoc_lookup(array, subs);
	unref(*lhs);
	*lhs = dupnode(value);
	std::fprintf(dbg.out_fp, "%s[\"%.*s\"] = ", name, (int) subs->stlen, subs->stptr);
	valinfo(*lhs, std::fprintf, dbg.out_fp);
}

int do_set_var(CmdArg *arg, int)
{
	// The value follows the target directly, except for an element, where a_count subscripts stand
	// between them. Both target and value must be present in the list.
	CmdArg *value = arg->next;
	if (arg->type == ARG_SUBSCRIPT)
		for (int i = 0; i < arg->a_count; i++)
			value = value->next;
	switch (arg->type) {
	case ARG_VARIABLE:
		set_variable(arg->a_string, value->a_node);
		break;
	case ARG_FIELD:
		set_field((long) force_number(arg->a_node)->numval, value->a_node);
		break;
	case ARG_SUBSCRIPT:
		set_element(arg, value->a_node);
		break;
	default:
		break;
	}
	return 0;
}

/* ------------------------------------------------ info */

static void info_break()
{
	gprintf(dbg.out_fp, _("Number  Disp  Enabled  Location\n\n"));
	for (BreakPoint *b = dbg.breakpoints.prev; b != &dbg.breakpoints; b = b->prev) {
		// BREAK_ONCE is tested first, so a breakpoint with both flags is shown as dis.
		const char *disp = (b->flags & BREAK_ONCE) != 0 ? _("dis") : (b->flags & BREAK_DELETE) != 0 ? _("del") : _("keep");
		// The precision in the formats cuts translated words to the column width, which keeps the
		// table aligned.
		gprintf(dbg.out_fp, "%-6d  %-4.4s  %-7.7s  file %s, line #%d\n", b->number, disp,
			(b->flags & BREAK_ENABLED) != 0 ? _("yes") : _("no"), b->source_name, b->bpi->source_line);
		if (b->hit_count > 0)
			gprintf(dbg.out_fp, _("\tno of hits = %ld\n"), b->hit_count);
		if ((b->flags & BREAK_IGNORING) != 0)
			gprintf(dbg.out_fp, _("\tignore next %ld hit(s)\n"), b->ignore_count);
		info_condition_and_commands(&b->cndn, &b->commands);
	}
}

/* An eval command shows its statements: the text between the braces of @eval. */
static void info_eval_text(const StoredCommand *c)
{
	if (c->args == nullptr || c->args->type != ARG_STRING)
		return;
	const char *text = c->args->a_string;
	// The first opening and the last closing brace are taken, so braces inside the statements
	// survive: from "{ if (x) { y = 1 } }" the text " if (x) { y = 1 } " is shown.
	const char *open = std::strchr(text, '{');
	const char *close = std::strrchr(text, '}');
	if (open != nullptr && close != nullptr && close > open)
		gprintf(dbg.out_fp, "%.*s", (int) (close - open - 1), open + 1);
}

void info_condition_and_commands(const StopCondition *cndn, const StoredCommand *commands)
{
	if (cndn->code != nullptr)
		gprintf(dbg.out_fp, _("\tstop condition: %s\n"), cndn->expr);
	// The command list is a ring through its head, so a head that points to itself means there are
	// no commands.
	if (commands->next == commands)
		return;
	gprintf(dbg.out_fp, _("\tcommands:\n"));
	for (const StoredCommand *c = commands->next; c != commands; c = c->next) {
		gprintf(dbg.out_fp, "\t%s\n", c->text);
		if (c->type == CMD_EVAL)
			info_eval_text(c);
	}
}

static void info_sources()
{
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next) {
		bool named = s->kind == SOURCE_FILE || s->kind == SOURCE_INCLUDE;
		std::fprintf(dbg.out_fp, _("Source file (lines): %s (%d)\n"), named ? s->name : "cmd. line", s->line_count);
	}
}

static void info_frame()
{
	std::fprintf(dbg.out_fp, _("Current frame: "));
	print_numbered_frame(dbg.cur_frame);
	// The caller has the next higher number and the frame this one called the next lower, so the
	// outermost frame has no first line and frame 0 no second.
	if (dbg.cur_frame < run_state.fcall_count) {
		std::fprintf(dbg.out_fp, _("Called by frame: "));
		print_numbered_frame(dbg.cur_frame + 1);
	}
	if (dbg.cur_frame > 0) {
		std::fprintf(dbg.out_fp, _("Caller of frame: "));
		print_numbered_frame(dbg.cur_frame - 1);
	}
}

/* Parameters [from, to) of the selected frame; answers how many were shown. */
static int show_params(Node *frame, long from, long to)
{
	int shown = 0;
	for (long i = from; i < to; i++) {
		Node *slot = frame->stack[i];
		// The reference is replaced by its array, as in find_param, because print_symbol prints
		// nothing for a reference.
		if (slot->type == Node_array_ref)
			slot = slot->orig_array;
		std::fprintf(dbg.out_fp, "%s = ", frame->func_node->parms[i]->vname);
		print_symbol(slot, true);
		shown++;
	}
	return shown;
}

static void info_args_locals(bool args)
{
	Node *frame = find_frame(dbg.cur_frame);
	Node *func = frame->func_node;
	if (func == nullptr) {
		std::fprintf(dbg.out_fp, _("None in main().\n"));
		return;
	}
	// Arguments and locals are told apart by the number of values the call passed. For f(a, b, c)
	// called with one value, a is an argument and b and c are locals. The cut keeps the index
	// within the frame's slots if the call passed more.
	long n = call_arg_count(frame->call_instr);
	if (n > func->param_cnt)
		n = func->param_cnt;
	int shown = args ? show_params(frame, 0, n) : show_params(frame, n, func->param_cnt);
	if (shown == 0)
		std::fprintf(dbg.out_fp, args ? _("No arguments.\n") : _("No locals.\n"));
}

static int print_function_def(Instruction *fi, void *)
{
	print_function_head(fi->func_node);
	std::fprintf(dbg.out_fp, _(" in file `%s', line %d\n"), rule_source_file(fi), fi->source_line);
	return 0;
}

int do_info(CmdArg *arg, int)
{
	if (arg == nullptr || arg->type != ARG_KEYWORD)
		return 0;
	// Only frame, args and locals need a running program; the other keywords read tables that
	// exist without one.
	switch (arg->a_int) {
	case A_SOURCE:
		std::fprintf(dbg.out_fp, _("Current source file: %s\n"), dbg.cur_srcfile->name);
		std::fprintf(dbg.out_fp, _("Number of lines: %d\n"), dbg.cur_srcfile->line_count);
		break;
	case A_SOURCES:
		info_sources();
		break;
	case A_BREAK:
		info_break();
		break;
	case A_VARIABLES: {
		gprintf(dbg.out_fp, _("All defined variables:\n\n"));
		// The list is allocated for the caller, so it is freed here; the variables it points to
		// are not.
		Node **vars = variable_list();
		print_vars(vars, gprintf, dbg.out_fp);
		efree(vars);
		break;
	}
	case A_FUNCTIONS: {
		gprintf(dbg.out_fp, _("All defined functions:\n\n"));
		Node **funcs = function_list(true);
		foreach_func(funcs, print_function_def, nullptr);
		efree(funcs);
		break;
	}
	case A_FRAME:
		if (require_running())
			info_frame();
		break;
	case A_ARGS:
	case A_LOCALS:
		if (require_running())
			info_args_locals(arg->a_int == A_ARGS);
		break;
	case A_DISPLAY:
		info_items(&dbg.display_list);
		break;
	case A_WATCH:
		info_items(&dbg.watch_list);
		break;
	default:
		break;
	}
	return 0;
}
