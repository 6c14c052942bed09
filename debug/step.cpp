/*
 * step.cpp: stopping the program: the execution hooks the interpreter
 * calls around each instruction, the stepping request with its tests,
 * the stop report with the nested command loop, and the commands that
 * resume the program (continue, step, next, stepi, nexti, finish, until,
 * return). Breakpoint records are in breakpoint.cpp, watch items in
 * items.cpp.
 */
#include "debug/debug_int.h"
#include "core/instr.h"
#include "interp/interp.h"

#include <cassert>
#include <cstring>
#include <unistd.h>

// Two null names count as the same source and a null never matches a real name, so strcmp is not
// reached with a null pointer.
static bool same_source(const char *a, const char *b)
{
	return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// Drops only the command and its check; depth, line and target keep their old values. With no
// check set, debug_pre_execute stops only for breakpoints and watch items.
static void clear_request()
{
	dbg.stop.command = 0;
	dbg.stop.check = nullptr;
}

/* "count": one more change seen; stop when it was the last one wanted. */
static bool count_down()
{
	// With a count of 3 the tests see 3, 2 and 1, so the third change stops. A count of 0 or less
	// stops at the first change.
	return dbg.stop.repeat_count-- <= 1;
}

// Records where the program is now as the point the next change is measured from. The checks call
// it again after a change, so that a repeat count does not count one move twice.
static void take_position()
{
	dbg.stop.frame_depth = run_state.fcall_count;
	dbg.stop.sourceline = core_state.sourceline;
	dbg.stop.source = core_state.source;
}

/* Same depth: another file or line counts. */
static bool line_changed()
{
	// The file is compared before the line, because equal line numbers in two files are still a
	// change.
	if (!same_source(core_state.source, dbg.stop.source)) {
		take_position();
		return count_down();
	}
	if (core_state.sourceline == dbg.stop.sourceline)
		return false;
	dbg.stop.sourceline = core_state.sourceline;
	return count_down();
}

// Entering and leaving a function both count as one change, whatever the line. show_frame is set
// even if the count is not used up yet, so the later stop still prints the frame.
static bool check_step(Instruction **)
{
	if (run_state.fcall_count != dbg.stop.frame_depth) {
		take_position();
		dbg.stop.show_frame = true;
		return count_down();
	}
	return line_changed();
}

static bool check_stepi(Instruction **)
{
	return count_down();
}

// Like check_step, except that deeper calls are run through without counting. A return below the
// recorded depth counts as a change and makes the caller the new reference.
static bool check_next(Instruction **)
{
	if (run_state.fcall_count < dbg.stop.frame_depth) {
		take_position();
		dbg.stop.show_frame = true;
		return count_down();
	}
	if (run_state.fcall_count > dbg.stop.frame_depth)
		return false;
	return line_changed();
}

// After a return the caller's depth becomes the reference and the same instruction is then
// counted, since the second test now finds equal depths. Instructions in deeper calls are not
// counted.
static bool check_nexti(Instruction **)
{
	if (run_state.fcall_count < dbg.stop.frame_depth) {
		dbg.stop.frame_depth = run_state.fcall_count;
		dbg.stop.show_frame = true;
	}
	if (run_state.fcall_count != dbg.stop.frame_depth)
		return false;
	return count_down();
}

// do_finish stored the depth of the selected frame's caller, so deeper calls cannot match and the
// first checked instruction back in that caller stops.
static bool check_finish(Instruction **)
{
	if (run_state.fcall_count != dbg.stop.frame_depth)
		return false;
	dbg.stop.show_frame = true;
	return true;
}

static bool check_until(Instruction **)
{
	if (run_state.fcall_count < dbg.stop.frame_depth) {
		dbg.stop.show_frame = true;
		return true;
	}
	if (run_state.fcall_count != dbg.stop.frame_depth)
		return false;
	// target is set only when until was given a place; otherwise the line test below decides.
	if (dbg.stop.target != nullptr && dbg.stop.target == dbg.cur_pc)
		return true;
	return dbg.stop.sourceline > 0 && same_source(core_state.source, dbg.stop.source) && core_state.sourceline > dbg.stop.sourceline;
}

/* The closing return of the function a frame runs. */
static Instruction *closing_return(Node *frame)
{
	return rule_code_end(frame->func_node->code_ptr);
}

// Unwinds the frames one by one: while the depth is above the wanted one, execution is sent to the
// closing return of the running function. The stop comes once the depth matches.
static bool check_return(Instruction **pc)
{
	if (run_state.fcall_count == dbg.stop.frame_depth) {
		dbg.stop.show_frame = true;
		return true;
	}
	if (run_state.fcall_count > dbg.stop.frame_depth) {
		assert(eval_state.frame_ptr->func_node != nullptr);	/* deeper than the request: inside a function */
		*pc = closing_return(eval_state.frame_ptr);
	}
	return false;
}

/* The interpreter has no handler for a breakpoint instruction: the pointer always moves past it. */
static bool pass_breakpoint(Instruction **pc)
{
	if (dbg.cur_pc->opcode != Op_breakpoint)
		return false;
	*pc = dbg.cur_pc->next;
	return true;
}

static bool check_breakpoint(Instruction **pc)
{
	// pass_breakpoint must be called first: the pointer has to move past the instruction even
	// while a return command unwinds and no stop is wanted.
	if (!pass_breakpoint(pc) || dbg.stop.command == CMD_RETURN)
		return false;
	int num = breakpoint_triggered(breakpoint_record(dbg.cur_pc));
	if (num <= 0)
		return false;
	dbg.stop.break_point = num;
	dbg.stop.show_frame = true;
	return true;
}

/* The stop report, then commands until one resumes the program. */
static void next_command()
{
	if (core_state.source == nullptr) {
		clear_request();
		return;
	}
	assert(dbg.cur_srcfile != nullptr);	/* start-up refuses a program without a file */
	BreakPoint *b = dbg.stop.break_point > 0 ? find_breakpoint(dbg.stop.break_point) : nullptr;
	TrackedItem *w = dbg.stop.watch_point > 0 ? find_item(&dbg.watch_list, dbg.stop.watch_point) : nullptr;
	// A silent stop skips the whole report, so last_rule and show_frame stay as they are and the
	// next stop that is not silent still prints them.
	bool silent = (b != nullptr && b->silent) || (w != nullptr && w->silent);
	if (!silent) {
		if (dbg.cur_rule != dbg.last_rule) {
			std::fprintf(dbg.out_fp, _("Stopping in %s ...\n"), ruletab[dbg.cur_rule]);
			dbg.last_rule = dbg.cur_rule;
		}
		if (b != nullptr) {
			std::fprintf(dbg.out_fp, "Breakpoint %d, ", b->number);
		} else if (w != nullptr) {
			std::fprintf(dbg.out_fp, "Watchpoint %d: ", w->number);
			print_watch_item(w);
		}
		if (dbg.stop.show_frame) {
			print_frame(eval_state.frame_ptr->func_node, core_state.source, core_state.sourceline);
			std::fprintf(dbg.out_fp, "\n");
			dbg.stop.show_frame = false;
		}
		print_lines(core_state.source, core_state.sourceline, 1);
		display_all();
	}
	dbg.listing.last_printed_line = core_state.sourceline - dbg.options.list_size / 2;
	if (dbg.listing.last_printed_line < 0)
		dbg.listing.last_printed_line = 0;
	SourceFile *s = source_find(core_state.source);
	if (s != nullptr && s != dbg.cur_srcfile) {
		// The descriptor of the file being left is closed, and -1 marks it as not open.
		if (dbg.cur_srcfile->fd > -1) {
			close(dbg.cur_srcfile->fd);
			dbg.cur_srcfile->fd = -1;
		}
		dbg.cur_srcfile = s;
	}
	// The finished request must go before any command runs. do_continue sets no check of its own,
	// so an old step request would otherwise stay in force after it.
	clear_request();
	bool resumed = false;
	if (b != nullptr) {
		int num = b->number;
		resumed = execute_commands(CMD_BREAK, num);
		/* the list may have deleted the breakpoint itself */
		b = find_breakpoint(num);
		// A breakpoint marked for deletion goes only after its command list has run, and before
		// commands are read from the user.
		if (b != nullptr && (b->flags & BREAK_DELETE) != 0)
			delete_breakpoint(b);
	} else if (w != nullptr) {
		resumed = execute_commands(CMD_WATCH, w->number);
	}
	if (!resumed)
		zzparse();
}

/* A for-in step assigns its variable unless the loop's list is used up (it then leaves the loop). */
static bool forin_assigns()
{
	const Node *r = TOP();
	return r->cur_idx + 1 < (long) r->for_list_size;
}

// Answers true when the instruction at *pc is to be executed, and false when the pointer was moved
// to another one. Outside the main context the work is left to pre_execute_code.
bool debug_pre_execute(Instruction **pc)
{
	if (!in_main_context())
		return pre_execute_code(pc);
	// The checks and the commands read the current instruction from here. The stop numbers are
	// reset for each instruction, so they describe only the present stop, and frame 0, the
	// innermost, is selected again.
	dbg.cur_pc = *pc;
	dbg.stop.break_point = 0;
	dbg.stop.watch_point = 0;
	dbg.cur_frame = 0;
	if (dbg.options.do_trace && dbg.cur_pc->opcode != Op_breakpoint && dbg.stop.command != CMD_RETURN)
		(void) print_instruction(dbg.cur_pc, std::fprintf, dbg.out_fp, false);

	switch (dbg.cur_pc->opcode) {
	case Op_field_spec_lhs:
		// No check runs from here until an Op_field_assign or Op_var_assign clears the flag, which
		// keeps commands from running in the middle of an assignment.
		dbg.stop_blocked = true;
		break;
	case Op_field_assign:
	case Op_var_assign:
		dbg.stop_blocked = false;
		return true;
	case Op_push_lhs:
		if (dbg.cur_pc->memory->type == Node_var && dbg.cur_pc->memory->assign_func != nullptr)
			dbg.stop_blocked = true;
		break;
	case Op_arrayfor_incr:
		// The flag may be set only if an assignment follows to clear it. With a list of 3, cur_idx
		// 1 still assigns (2 < 3), but cur_idx 2 leaves the loop and must not block later stops.
		if (forin_var(dbg.cur_pc)->type == Node_var && forin_var(dbg.cur_pc)->assign_func != nullptr
				&& forin_assigns())
			dbg.stop_blocked = true;
		break;
	case Op_rule:
		dbg.cur_rule = (int) dbg.cur_pc->in_rule;
		return true;
	case Op_func:
	case Op_var_update:
		return true;
	// Has its own case because the default would return true for one without a source line, and
	// the interpreter cannot execute it.
	case Op_breakpoint:
		break;
	default:
		if (dbg.cur_pc->source_line <= 0)
			return true;
		break;
	}
	if (dbg.stop_blocked) {
		(void) pass_breakpoint(pc);
		return *pc == dbg.cur_pc;
	}
	// The order matters: a breakpoint that stops here leaves the watch items and the request's
	// check untested, so a repeat count is not used up. During a return command only the request's
	// own check can stop.
	if (check_breakpoint(pc) || (dbg.stop.command != CMD_RETURN && check_watchpoint())
			|| (dbg.stop.check != nullptr && dbg.stop.check(pc))) {
		next_command();
		// do_return has been given in the command loop; execution goes straight to the closing
		// return it chose.
		if (dbg.stop.command == CMD_RETURN)
			*pc = dbg.stop.target;
	}
	return *pc == dbg.cur_pc;
}

void debug_post_execute(Instruction *pc)
{
	if (!in_main_context())
		return;
	switch (pc->opcode) {
	case Op_K_next:
	case Op_K_exit:
	case Op_K_nextfile:
		// These jumps leave functions without a return, so the depth that finish or until waits
		// for has lost its meaning and the request is dropped.
		if (dbg.stop.command == CMD_FINISH) {
			dbg.stop.show_return = false;
			std::fprintf(dbg.out_fp, _("'finish' not meaningful with non-local jump '%s'\n"), op2str(pc->opcode));
		} else if (dbg.stop.command == CMD_UNTIL) {
			std::fprintf(dbg.out_fp, _("'until' not meaningful with non-local jump '%s'\n"), op2str(pc->opcode));
		} else {
			break;
		}
		dbg.stop.show_frame = false;
		clear_request();
		break;
	case Op_K_return:
		// The return has already been executed, so the depth is the caller's and the value is on
		// top of the stack. Returns from deeper calls do not match the depth.
		if (dbg.stop.command == CMD_FINISH && run_state.fcall_count == dbg.stop.frame_depth && dbg.stop.show_return) {
			std::fprintf(dbg.out_fp, "Returned value = ");
			valinfo(TOP(), std::fprintf, dbg.out_fp);
			dbg.stop.show_return = false;
		}
		break;
	default:
		break;
	}
}

/* ------------------------------------------------ resuming commands */

static bool require_running()
{
	if (dbg.prog_running)
		return true;
	d_error(_("program not running."));
	return false;
}

// Sets up the request for the four stepping commands; answers 0 if it was refused and 1 if it was
// set. Without a number the count is 1.
static int next_step(CmdArg *arg, int cmd)
{
	if (!require_running())
		return 0;
	dbg.stop.repeat_count = (arg != nullptr && arg->type == ARG_INT) ? (int) arg->a_int : 1;
	dbg.stop.command = cmd;
	switch (cmd) {
	case CMD_STEP:
		take_position();
		dbg.stop.check = check_step;
		break;
	case CMD_STEPI:
		dbg.stop.check = check_stepi;
		break;
	case CMD_NEXT:
		take_position();
		dbg.stop.check = check_next;
		break;
	default:
		// Only the depth is recorded, as check_nexti does not look at lines.
		dbg.stop.frame_depth = run_state.fcall_count;
		dbg.stop.check = check_nexti;
		break;
	}
	return 1;
}

int do_step(CmdArg *arg, int cmd) { return next_step(arg, cmd); }
int do_stepi(CmdArg *arg, int cmd) { return next_step(arg, cmd); }
int do_next(CmdArg *arg, int cmd) { return next_step(arg, cmd); }
int do_nexti(CmdArg *arg, int cmd) { return next_step(arg, cmd); }

int do_continue(CmdArg *arg, int)
{
	if (!require_running())
		return 0;
	if (arg == nullptr || arg->type != ARG_INT)
		return 1;
	if (dbg.stop.break_point == 0) {
		std::fprintf(dbg.out_fp, _("Not stopped at any breakpoint; argument ignored.\n"));
		return 1;
	}
	// The breakpoint can be gone by now, for instance when next_command deleted it before reading
	// this command.
	BreakPoint *b = find_breakpoint(dbg.stop.break_point);
	if (b == nullptr) {
		d_error(_("invalid breakpoint number %d."), dbg.stop.break_point);
		return 0;
	}
	b->flags |= BREAK_IGNORING;
	b->ignore_count = arg->a_int;
	std::fprintf(dbg.out_fp, _("Will ignore next %ld crossings of breakpoint %d.\n"), arg->a_int, b->number);
	return 1;
}

int do_finish(CmdArg *, int cmd)
{
	if (!require_running())
		return 0;
	if (dbg.cur_frame == run_state.fcall_count) {
		std::fprintf(dbg.out_fp, _("'finish' not meaningful in the outermost frame main()\n"));
		return 0;
	}
	// The caller of the selected frame: at depth 3 with frame 1 selected this is 1. The outermost
	// frame was refused above, so the result is not negative.
	dbg.stop.frame_depth = run_state.fcall_count - dbg.cur_frame - 1;
	std::fprintf(dbg.out_fp, _("Run till return from "));
	print_numbered_frame(dbg.cur_frame);
	dbg.stop.check = check_finish;
	dbg.stop.command = cmd;
	dbg.stop.show_return = true;
	return 1;
}

static bool until_line(SourceFile *s, long line)
{
	if (line < 1 || line > s->line_count) {
		d_error(_("line number %d in file `%s' out of range"), (int) line, s->name);
		return false;
	}
	Instruction *rp = find_rule(s->name, line);
	if (rp == nullptr) {
		d_error(_("invalid source line %d in file `%s'"), (int) line, s->name);
		return false;
	}
	Instruction *last = rule_code_end(rp);
	for (Instruction *ip = rp->next; ip != nullptr; ip = ip->next) {
		// The first instruction at or after the line is taken, so a line without code leads to the
		// next one in the same rule that has some. The rule's last instruction is tested too.
		if (ip->opcode != Op_breakpoint && ip->source_line >= line) {
			dbg.stop.target = ip;
			return true;
		}
		if (ip == last)
			break;
	}
	std::fprintf(dbg.out_fp, _("Can't find specified location %d in file `%s'\n"), (int) line, s->name);
	return false;
}

static bool until_function(Node *f)
{
	// Instructions without a source line cannot be targets: debug_pre_execute lets them run before
	// it reaches the checks.
	for (Instruction *ip = f->code_ptr; ip != nullptr; ip = ip->next)
		if (ip->opcode != Op_breakpoint && ip->source_line > 0) {
			dbg.stop.target = ip;
			return true;
		}
	std::fprintf(dbg.out_fp, _("Can't find specified location in function `%s'\n"), f->vname);
	return false;
}

/* The place of an until argument list; false when it was refused. */
static bool until_place(CmdArg *arg)
{
	if (arg == nullptr) {
		dbg.stop.source = core_state.source;
		dbg.stop.sourceline = core_state.sourceline;
		return true;
	}
	if (arg->type == ARG_INT)
		return until_line(dbg.cur_srcfile, arg->a_int);
	if (arg->type == ARG_FUNCTION)
		return until_function(arg->a_node);
	if (arg->type != ARG_STRING)
		return false;
	SourceFile *s = source_find(arg->a_string);
	if (s == nullptr || arg->next == nullptr)
		return false;
	if (arg->next->type == ARG_INT)
		return until_line(s, arg->next->a_int);
	if (arg->next->type == ARG_FUNCTION)
		return until_function(arg->next->a_node);
	return false;
}

int do_until(CmdArg *arg, int cmd)
{
	if (!require_running())
		return 0;
	// until_place fills in either the target or the line, so both are cleared first; a value left
	// from an earlier command could stop the program at the wrong place.
	dbg.stop.target = nullptr;
	dbg.stop.sourceline = 0;
	if (!until_place(arg))
		return 0;
	// The selected frame's own depth, not its caller's as in do_finish: at depth 3 with frame 1
	// selected this is 2.
	dbg.stop.frame_depth = run_state.fcall_count - dbg.cur_frame;
	dbg.stop.check = check_until;
	dbg.stop.command = cmd;
	return 1;
}

int do_return(CmdArg *arg, int cmd)
{
	if (!require_running())
		return 0;
	Node *frame = find_frame(dbg.cur_frame);
	if (frame->func_node == nullptr) {
		std::fprintf(dbg.out_fp, _("'return' not meaningful in the outermost frame main()\n"));
		return 0;
	}
	dbg.stop.frame_depth = run_state.fcall_count - dbg.cur_frame - 1;
	dbg.stop.target = closing_return(frame);
	dbg.stop.command = cmd;
	dbg.stop.check = check_return;
	// The return value goes on the stack for the closing return to find; without an argument it is
	// the null string.
	PUSH(dupnode(arg != nullptr && arg->type == ARG_VALUE ? arg->a_node : Nnull_string));
	return 1;
}
