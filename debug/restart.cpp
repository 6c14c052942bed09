/*
 * restart.cpp: the debugger's state across a restart. Before the process
 * image is replaced, the breakpoints, watch and display items with their
 * command lists and conditions, and the options are written into DTESK_*
 * environment variables; the new image takes them out of the environment
 * at start-up (so that neither ENVIRON nor a child sees them) and
 * recreates the objects once the program is parsed. A record ends with
 * RECORD_END, each of its fields with FIELD_END; the lines of a command
 * list are separated by LINE_SEP.
 */
#include "debug/debug_int.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

// Fields and records are ended, not separated, by their marks, so an empty field still counts and
// keeps the later ones at their index.
enum : char { FIELD_END = '\x1F', RECORD_END = '\x1E', LINE_SEP = '\x1D' };

/* Indexed by the kinds of state. */
static const char *const env_variable[KIND_COUNT] = {
	"", "DTESK_BREAK", "DTESK_WATCH", "DTESK_DISPLAY", "DTESK_HISTORY", "DTESK_OPTION"
};
static const char restart_variable[] = "DTESK_RESTART";

// The longest record is a watched array element: 4 fields, 2 for each subscript, then commands and
// an optional condition. With 11 subscripts and a condition that is 4 + 22 + 2 = 28.
enum { MAX_FIELDS = 29 };

/* ------------------------------------------------ writing */

static void add_field(std::string &out, std::string_view text)
{
	out.append(text);
	out.push_back(FIELD_END);
}

static void add_number(std::string &out, long n)
{
	add_field(out, std::to_string(n));
}

// Writes the list as the user would type it, for instance "commands 2", "silent" and "end" joined
// by LINE_SEP. The list is circular, and a head pointing to itself means no commands; the empty
// field then keeps the condition at its fixed index.
static void add_commands(std::string &out, int number, const StoredCommand *head)
{
	if (head->next == head) {
		add_field(out, "");
		return;
	}
	out.append("commands ").append(std::to_string(number)).push_back(LINE_SEP);
	for (const StoredCommand *c = head->next; c != head; c = c->next) {
		out.append(c->text).push_back(LINE_SEP);
		// An eval command holds its program text as an argument. It goes on lines of its own with
		// its own "end", apart from the "end" that closes the whole list.
		if (c->type == CMD_EVAL && c->args != nullptr && c->args->type == ARG_STRING) {
			out.append(c->args->a_string).push_back(LINE_SEP);
			out.append("end").push_back(LINE_SEP);
		}
	}
	out.append("end");
	out.push_back(FIELD_END);
}

// The condition comes last because it is written just when there is one; the reader detects it by
// the field count.
static void add_list_tail(std::string &out, int number, const StoredCommand *commands, const StopCondition *cndn)
{
	add_commands(out, number, commands);
	if (cndn->code != nullptr)
		add_field(out, cndn->expr);
}

// The order of these fields is the format that unserialize_breakpoint reads by index, from 0 for
// the source name to 5 for the number, then 6 for commands and 7 for the condition. Change both
// together.
static void serialize_breakpoints(std::string &out)
{
	for (BreakPoint *b = dbg.breakpoints.prev; b != &dbg.breakpoints; b = b->prev) {
		add_field(out, b->source_name);
		add_number(out, b->bpi->source_line);
		add_number(out, b->flags);
		add_number(out, b->ignore_count);
		add_number(out, b->hit_count);
		add_number(out, b->number);
		add_list_tail(out, b->number, &b->commands, &b->cndn);
		out.push_back(RECORD_END);
	}
}

// After the number and kind comes what identifies the item. Item 3 on $2 gives 3, ARG_FIELD, 2;
// item 4 on x["ab"] gives 4, ARG_SUBSCRIPT, x, 1, 2, ab, where 1 is the subscript count and 2 the
// length of "ab".
static void serialize_item_fields(std::string &out, const TrackedItem *d)
{
	add_number(out, d->number);
	if ((d->flags & ITEM_FIELD) != 0) {
		add_number(out, ARG_FIELD);
		add_number(out, (long) force_number(d->symbol)->numval);
	} else if ((d->flags & ITEM_ELEMENT) != 0) {
		add_number(out, ARG_SUBSCRIPT);
		add_field(out, d->sname);
		add_number(out, d->num_subs);
		for (int i = 0; i < d->num_subs; i++) {
			add_number(out, (long) d->subs[i]->stlen);
			add_field(out, std::string_view(d->subs[i]->stptr, d->subs[i]->stlen));
		}
	} else {
		add_number(out, ARG_VARIABLE);
		add_field(out, d->sname);
	}
}

/* Items of parameters belong to a frame of this run: they are left out. */
static void serialize_items(std::string &out, const TrackedItem *list)
{
	for (const TrackedItem *d = list->prev; d != list; d = d->prev) {
		if ((d->flags & ITEM_PARAMETER) != 0)
			continue;
		serialize_item_fields(out, d);
		// Display items carry no commands or condition, so their records end after the item's own
		// fields.
		if (list == &dbg.watch_list)
			add_list_tail(out, d->number, &d->commands, &d->cndn);
		out.push_back(RECORD_END);
	}
}

static void serialize_options(std::string &out)
{
	for (const option_row *o = option_list; o->name != nullptr; o++) {
		add_field(out, o->name);
		if (o->str_val != nullptr)
			add_field(out, *o->str_val);
		else
			add_number(out, *o->num_val);
		out.push_back(RECORD_END);
	}
}

static void serialize(int kind)
{
	std::string out;
	switch (kind) {
	case KIND_BREAK:
		serialize_breakpoints(out);
		break;
	case KIND_WATCH:
		serialize_items(out, &dbg.watch_list);
		break;
	case KIND_DISPLAY:
		serialize_items(out, &dbg.display_list);
		break;
	case KIND_OPTION:
		serialize_options(out);
		break;
	default:	/* no command history is kept */
		break;
	}
	// A kind with nothing to save leaves its variable unset, and take_restart_state then leaves it
	// marked as absent.
	if (!out.empty())
		setenv(env_variable[kind], out.c_str(), 1);
}

// Returns to no caller: either execv replaces the process or the process exits. The state is
// serialized first, while the lists are still intact, and reaches the new image through the
// environment that execv passes on.
void restart(bool run)
{
	for (int kind = KIND_BREAK; kind < KIND_COUNT; kind++)
		serialize(kind);
	setenv(restart_variable, run ? "true" : "false", 1);
	close_all();
	// execv discards whatever is still in stdio buffers, so pending output has to be written now.
	std::fflush(nullptr);
	/* the running binary itself, not whatever argv[0] finds along PATH */
	execv("/proc/self/exe", run_modes.d_argv);
	std::fprintf(dbg.out_fp, _("Failed to restart debugger"));
	std::exit(1);
}

/* ------------------------------------------------ reading */

bool take_restart_state()
{
	// The restart variable is set on each restart, even with nothing to save, so its absence means
	// an ordinary start.
	const char *flag = getenv(restart_variable);
	if (flag == nullptr)
		return false;
	dbg.restart_state.run_at_once = std::strcmp(flag, "true") == 0;
	unsetenv(restart_variable);
	for (int kind = KIND_BREAK; kind < KIND_COUNT; kind++) {
		const char *value = getenv(env_variable[kind]);
		if (value == nullptr)
			continue;
		// Copied into the string before unsetenv, because the pointer from getenv need not stay
		// valid once the environment changes.
		dbg.restart_state.saved_state[kind] = value;
		dbg.restart_state.state_present[kind] = true;
		unsetenv(env_variable[kind]);
	}
	return true;
}

using Fields = std::string_view[MAX_FIELDS];

static std::string field_text(std::string_view f)
{
	return std::string(f);
}

// A field is a view into a longer string with no terminator of its own, so it is copied before
// strtol reads it. An empty field gives 0.
static long field_number(std::string_view f)
{
	return std::strtol(field_text(f).c_str(), nullptr, 0);
}

// Hands out commands_string one line per call as a new heap copy, then null at the end. For
// "commands 2", "silent", "end" the lines start at 0, 11 and 18; the last has no separator, so it
// runs to the size, 21, and the position becomes 22.
char *read_commands_string(const char *)
{
	if (dbg.restart_state.commands_pos >= dbg.restart_state.commands_string.size())
		return nullptr;
	size_t end = dbg.restart_state.commands_string.find(LINE_SEP, dbg.restart_state.commands_pos);
	if (end == std::string::npos)
		end = dbg.restart_state.commands_string.size();
	size_t len = end - dbg.restart_state.commands_pos;
	char *line = estrdup(dbg.restart_state.commands_string.data() + dbg.restart_state.commands_pos, len);
	dbg.restart_state.commands_pos = end + 1;
	return line;
}

/* The lines "commands N", the stored commands and "end" run through the command loop. */
static void unserialize_commands(std::string_view text)
{
	if (text.empty())
		return;
	// The text and position are shared state that read_commands_string uses while zzparse runs, so
	// the string is cleared after the source is popped.
	dbg.restart_state.commands_string = std::string(text);
	dbg.restart_state.commands_pos = 0;
	push_cmd_src(-1, false, read_commands_string, nullptr, 0, END_FATAL);
	(void) zzparse();
	(void) pop_cmd_src();
	dbg.restart_state.commands_string.clear();
}

/* The condition field of a breakpoint or watch item, when present. */
static void unserialize_condition(int kind, int number, const Fields fields, int count, int index)
{
	if (count <= index)
		return;
	std::string text = field_text(fields[index]);
	char *copy = estrdup(text.c_str(), text.size());
	// A nonzero result means the condition was not taken, and the copy is freed here; on success
	// it is left with the condition.
	if (parse_condition(kind, number, copy) != 0)
		efree(copy);
}

// A breakpoint whose file is not found, whose line is outside the file or has no rule is dropped,
// and the remaining records are still read.
static void unserialize_breakpoint(const Fields fields, int count)
{
	if (count < 6)
		return;
	SourceFile *s = source_find(field_text(fields[0]).c_str());
	if (s == nullptr)
		return;
	long line = field_number(fields[1]);
	if (line < 1 || line > s->line_count)
		return;
	Instruction *rp = find_rule(s->name, line);
	// Creation may advance the counter, but the saved number replaces the new one. The counter is
	// therefore set from its earlier value: with 4 before, saved number 2 leaves it at 4 and saved
	// number 7 raises it to 7.
	int before = dbg.item_counter;
	BreakPoint *b = rp != nullptr ? set_breakpoint_at(rp, (int) line, true) : nullptr;
	if (b == nullptr)
		return;
	b->flags = (uint16_t) field_number(fields[2]);
	b->ignore_count = field_number(fields[3]);
	b->hit_count = field_number(fields[4]);
	// The number must be in place before the commands run, since their first line, "commands N",
	// refers to the item by it.
	b->number = (int) field_number(fields[5]);
	dbg.item_counter = std::max(before, b->number);
	if (count > 6)
		unserialize_commands(fields[6]);
	unserialize_condition(CMD_BREAK, b->number, fields, count, 7);
}

/* The symbol of an item record, its kind and the index of the field after the item's fields. */
static Node *item_symbol(const Fields fields, int count, ArgType kind, int *next)
{
	std::string name = field_text(fields[2]);
	*next = 3;
	// For a field item this is the field's number, wrapped in a new number node instead of looked
	// up by name.
	if (kind == ARG_FIELD)
		return make_number((double) field_number(fields[2]));
	bool is_param;
	Node *symbol = find_symbol(name.c_str(), &is_param);
	if (symbol == nullptr || kind != ARG_SUBSCRIPT)
		return symbol;
	// Each subscript takes a length and a text field, starting at index 4. With 2 subscripts they
	// fill 4 to 7 and the next field is 8; a count below 1 or running past the record rejects the
	// item.
	long subs = count > 3 ? field_number(fields[3]) : -1;
	*next = 4 + 2 * (int) subs;
	if (subs < 1 || *next > count || (symbol->type != Node_var_array && symbol->type != Node_var_new))
		return nullptr;
	return symbol;
}

static void unserialize_list_item(TrackedItem *list, const Fields fields, int count)
{
	if (count < 3)
		return;
	int number = (int) field_number(fields[0]);
	ArgType kind = (ArgType) field_number(fields[1]);
	if (kind != ARG_VARIABLE && kind != ARG_FIELD && kind != ARG_SUBSCRIPT)
		return;
	int next;
	Node *symbol = item_symbol(fields, count, kind, &next);
	if (symbol == nullptr)
		return;
	std::string name = field_text(fields[2]);
	// Watch items share item_counter with breakpoints, while the display list keeps its own
	// counter in the number of its head.
	int before = list == &dbg.watch_list ? dbg.item_counter : list->number;
	TrackedItem *d = add_item(list, kind, symbol, kind == ARG_FIELD ? nullptr : name.c_str(), false);
	d->number = number;
	if (kind == ARG_SUBSCRIPT) {
		d->num_subs = (int) field_number(fields[3]);
		emalloc(d->subs, Node **, d->num_subs * sizeof(Node *), "unserialize_list_item");
		for (int i = 0; i < d->num_subs; i++) {
			std::string_view text = fields[5 + 2 * i];
			// The smaller of the field's real size and the recorded length is used, so make_string
			// does not read past the field.
			size_t len = std::min(text.size(), (size_t) field_number(fields[4 + 2 * i]));
			d->subs[i] = make_string(text.data(), len);
		}
	}
	if (list != &dbg.watch_list) {
		list->number = std::max(before, number);
		return;
	}
	dbg.item_counter = std::max(before, number);
	(void) initialize_watch_item(d);
	// The subscripts and number are set by now, as the "commands N" line needs the number. The
	// condition follows the commands field, hence next + 1.
	if (count > next)
		unserialize_commands(fields[next]);
	unserialize_condition(CMD_WATCH, number, fields, count, next + 1);
}

static void unserialize_option(const Fields fields, int count)
{
	if (count < 2)
		return;
	std::string value = field_text(fields[1]);
	// The name is still a view into the record, which is why restore_option takes its length.
	restore_option(fields[0].data(), fields[0].size(), value.c_str());
}

/* Splits a record at its field ends; -1 when it has too many fields. */
static int split_record(std::string_view record, Fields fields)
{
	int count = 0;
	size_t start = 0;
	// Text after the last FIELD_END is not counted as a field. The views point into the record and
	// are good just as long as its string is.
	for (size_t end; (end = record.find(FIELD_END, start)) != std::string_view::npos; start = end + 1) {
		if (count == MAX_FIELDS)
			return -1;
		fields[count++] = record.substr(start, end - start);
	}
	return count;
}

static void unserialize(int kind)
{
	if (!dbg.restart_state.state_present[kind])
		return;
	// The records are views into saved_state, so that string is cleared after the loop and not
	// before.
	std::string_view value = dbg.restart_state.saved_state[kind];
	size_t start = 0;
	for (size_t end; (end = value.find(RECORD_END, start)) != std::string_view::npos; start = end + 1) {
		if (kind == KIND_HISTORY)
			continue;
		Fields fields;
		int count = split_record(value.substr(start, end - start), fields);
		// A record with too many fields ends the loop: it and the records after it in this kind
		// are dropped.
		if (count < 0)
			break;
		if (kind == KIND_BREAK)
			unserialize_breakpoint(fields, count);
		else if (kind == KIND_WATCH)
			unserialize_list_item(&dbg.watch_list, fields, count);
		else if (kind == KIND_DISPLAY)
			unserialize_list_item(&dbg.display_list, fields, count);
		else
			unserialize_option(fields, count);
	}
	dbg.restart_state.saved_state[kind].clear();
	dbg.restart_state.state_present[kind] = false;
}

// Needs the parsed program, since breakpoints and items are matched to its rules and symbols.
// Options are restored after the items if KIND_OPTION follows them in the order of kinds. The
// result says whether the program should run at once.
bool restore_restart_state()
{
	for (int kind = KIND_BREAK; kind < KIND_COUNT; kind++)
		unserialize(kind);
	return dbg.restart_state.run_at_once;
}
