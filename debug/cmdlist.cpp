/*
 * cmdlist.cpp: the command lists of breakpoints and watchpoints (commands,
 * silent and end, and running a list at a stop), the choice of the item a
 * number names, and the printf command, which formats values with the
 * program's printf engine onto the debugger's own stream.
 */
#include "debug/debug.h"
#include "debug/debug_int.h"
#include "array/array.h"
#include "builtin/builtin.h"
#include "io/io.h"

#include <cstring>

void init_command_list(StoredCommand *head)
{
	head->next = head->prev = head;
}

static void delete_commands_item(StoredCommand *c)
{
	efree(c->text);
	free_cmdarg(c->args);
	c->prev->next = c->next;
	c->next->prev = c->prev;
	efree(c);
}

void delete_command_list(StoredCommand *head)
{
	while (head->next != head)
		delete_commands_item(head->next);
}

int has_break_or_watch_point(int *num, bool any)
{
	if (!any) {
		if (find_breakpoint(*num) != nullptr)
			return CMD_BREAK;
		return find_item(&dbg.watch_list, *num) != nullptr ? CMD_WATCH : 0;
	}
	BreakPoint *b = dbg.breakpoints.next != &dbg.breakpoints ? dbg.breakpoints.next : nullptr;
	TrackedItem *w = dbg.watch_list.next != &dbg.watch_list ? dbg.watch_list.next : nullptr;
	if (w != nullptr && (b == nullptr || w->number > b->number)) {
		*num = w->number;
		return CMD_WATCH;
	}
	if (b == nullptr)
		return 0;
	*num = b->number;
	return CMD_BREAK;
}

/* The command list and silent flag of breakpoint or watchpoint num. */
static bool item_list(int kind, int num, StoredCommand **list, bool **silent)
{
	if (kind == CMD_BREAK) {
		BreakPoint *b = find_breakpoint(num);
		if (b == nullptr)
			return false;
		*list = &b->commands;
		*silent = &b->silent;
		return true;
	}
	TrackedItem *w = kind == CMD_WATCH ? find_item(&dbg.watch_list, num) : nullptr;
	if (w == nullptr)
		return false;
	*list = &w->commands;
	*silent = &w->silent;
	return true;
}

/* A typed command joins the list: its first argument is the line as typed. */
static void store_command(CmdArg *arg, int type)
{
	StoredCommand *c;
	ezalloc(c, StoredCommand *, sizeof(StoredCommand), "store_command");
	c->type = type;
	c->text = arg->a_string;
	c->args = arg->next;
	efree(arg);
	c->next = dbg.typing_list;
	c->prev = dbg.typing_list->prev;
	dbg.typing_list->prev->next = c;
	dbg.typing_list->prev = c;
}

int do_commands(CmdArg *arg, int type)
{
	switch (type) {
	case CMD_COMMANDS: {
		int num = arg != nullptr && arg->type == ARG_INT ? (int) arg->a_int : 0;
		int kind = has_break_or_watch_point(&num, arg == nullptr);
		StoredCommand *list;
		bool *silent;
		if (!item_list(kind, num, &list, &silent))
			return 0;
		delete_command_list(list);
		dbg.typing_list = list;
		dbg.typing_silent = silent;
		begin_commands_typing(kind == CMD_BREAK ? "breakpoint" : "watchpoint", num);
		return 0;
	}
	case CMD_END:
		free_cmdarg(arg);
		dbg.typing_list = nullptr;
		dbg.typing_silent = nullptr;
		end_commands_typing();
		/* the replay of a list saved across a restart ends here */
		return dbg.read_a_line == read_commands_string ? 1 : 0;
	case CMD_SILENT:
		*dbg.typing_silent = true;
		store_command(arg, type);
		return 0;
	default:
		store_command(arg, type);
		return 0;
	}
}

bool execute_commands(int kind, int num)
{
	StoredCommand *list;
	bool *silent;
	if (!item_list(kind, num, &list, &silent))
		return false;
	for (StoredCommand *c = list->next; c != list; c = c->next) {
		if (c->type == CMD_SILENT)
			continue;
		if (get_command(c->type)(c->args, c->type) != 0)
			return true;
		if (!item_list(kind, num, &list, &silent))	/* a command deleted its own item */
			return false;
	}
	return false;
}

/* ------------------------------------------------ printf */

/* The value of an element argument; null after a message. */
static Node *element_value(CmdArg *arg)
{
	Node *array = find_array(arg->a_string);
	if (array == nullptr)
		return nullptr;
	const char *name = arg->a_string;
	CmdArg *sub = arg->next;
	for (int i = 0; i < arg->a_count; i++, sub = sub->next) {
		Node *subs = force_string(sub->a_node);
		Node *r = in_array(array, subs);
		if (i == arg->a_count - 1) {
			if (r != nullptr && r->type == Node_var_array) {
				d_error(_("attempt to use array `%s[\"%.*s\"]' in a scalar context"),
					name, (int) subs->stlen, subs->stptr);
				return nullptr;
			}
			return r != nullptr ? r : Nnull_string;
		}
		if (r == nullptr) {
			d_error(_("[\"%.*s\"] not in array `%s'"), (int) subs->stlen, subs->stptr, name);
			return nullptr;
		}
		if (r->type != Node_var_array) {
			d_error(_("attempt to use scalar `%s[\"%.*s\"]' as array"), name, (int) subs->stlen, subs->stptr);
			return nullptr;
		}
		array = r;
		name = r->vname;
	}
	return nullptr;
}

/* The value of one printf argument; null after a message. */
static Node *printf_value(CmdArg *arg)
{
	switch (arg->type) {
	case ARG_VALUE:
		return arg->a_node;
	case ARG_FIELD:
		return *get_field((long) force_number(arg->a_node)->numval, nullptr);
	case ARG_SUBSCRIPT:
		return element_value(arg);
	default: {
		bool is_param;
		Node *r = find_symbol(arg->a_string, &is_param);
		if (r == nullptr)
			return nullptr;
		if (r->type == Node_var_new)
			return Nnull_string;
		if (r->type == Node_var) {
			if (!is_param && r->update_func != nullptr)	/* NR, FNR and NF as print shows them */
				r->update_func();
			return r->var_value;
		}
		d_error(_("`%s' is not a scalar variable"), arg->a_string);
		return nullptr;
	}
	}
}

int do_print_f(CmdArg *arg, int)
{
	long count = 0;
	for (CmdArg *a = arg; a != nullptr; a = a->next)
		count++;
	Node **values;
	emalloc(values, Node **, count * sizeof(Node *), "do_print_f");
	long n = 0;
	for (; arg != nullptr; arg = arg->next) {
		Node *v = printf_value(arg);
		if (v == nullptr) {
			efree(values);
			return 0;
		}
		values[n++] = v;
		if (arg->type == ARG_SUBSCRIPT)
			for (int i = 0; i < arg->a_count; i++)
				arg = arg->next;
	}
	Node *format = force_string(values[0]);
	jmp_buf saved;
	arm_fatal_tag(saved);
	Node *volatile r = nullptr;
	if (setjmp(fatal_tag) == 0)
		r = format_tree(format->stptr, format->stlen, values, n);
	else
		core_state.exit_val = 0;
	disarm_fatal_tag(saved);
	if (r != nullptr) {
		std::fwrite(r->stptr, 1, r->stlen, dbg.out_fp);
		unref(r);
	}
	efree(values);
	return 0;
}
