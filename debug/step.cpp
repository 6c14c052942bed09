/*
 * step.cpp: stopping the program: the execution hooks the interpreter
 * calls around each instruction, the stepping request with its tests,
 * the stop report with the nested command loop, and the commands that
 * resume the program (continue, step, next, stepi, nexti, finish, until,
 * return). Breakpoint records are in breakpoint.cpp, watch items in
 * items.cpp.
 */
#include "debug/debug.h"
#include "debug/debug_int.h"
#include "interp/interp.h"

#include <cstring>
#include <unistd.h>

StepState stop;
Instruction *cur_pc;
int cur_rule;
static bool stop_blocked;	/* inside an assignment whose hook must run first */
static int last_rule;		/* rule kind named by the last stop report */

static bool same_source(const char *a, const char *b)
{
	return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

static void clear_request()
{
	stop.command = 0;
	stop.check = nullptr;
}

/* "count": one more change seen; stop when it was the last one wanted. */
static bool count_down()
{
	return stop.repeat_count-- <= 1;
}

static void take_position()
{
	stop.frame_depth = fcall_count;
	stop.sourceline = sourceline;
	stop.source = source;
}

/* Same depth: another file or line counts. */
static bool line_changed()
{
	if (!same_source(source, stop.source)) {
		take_position();
		return count_down();
	}
	if (sourceline == stop.sourceline)
		return false;
	stop.sourceline = sourceline;
	return count_down();
}

static bool check_step(Instruction **)
{
	if (fcall_count != stop.frame_depth) {
		take_position();
		stop.show_frame = true;
		return count_down();
	}
	return line_changed();
}

static bool check_stepi(Instruction **)
{
	return count_down();
}

static bool check_next(Instruction **)
{
	if (fcall_count < stop.frame_depth) {
		take_position();
		stop.show_frame = true;
		return count_down();
	}
	if (fcall_count > stop.frame_depth)
		return false;
	return line_changed();
}

static bool check_nexti(Instruction **)
{
	if (fcall_count < stop.frame_depth) {
		stop.frame_depth = fcall_count;
		stop.show_frame = true;
	}
	if (fcall_count != stop.frame_depth)
		return false;
	return count_down();
}

static bool check_finish(Instruction **)
{
	if (fcall_count != stop.frame_depth)
		return false;
	stop.show_frame = true;
	return true;
}

static bool check_until(Instruction **)
{
	if (fcall_count < stop.frame_depth) {
		stop.show_frame = true;
		return true;
	}
	if (fcall_count != stop.frame_depth)
		return false;
	if (stop.target != nullptr && stop.target == cur_pc)
		return true;
	return stop.sourceline > 0 && same_source(source, stop.source) && sourceline > stop.sourceline;
}

/* The closing return of the function a frame runs. */
static Instruction *closing_return(Node *frame)
{
	return (frame->func_node->code_ptr + 1)->code_end;
}

static bool check_return(Instruction **pc)
{
	if (fcall_count == stop.frame_depth) {
		stop.show_frame = true;
		return true;
	}
	if (fcall_count > stop.frame_depth)
		*pc = closing_return(frame_ptr);
	return false;
}

static bool check_breakpoint(Instruction **pc)
{
	if (stop.command == CMD_RETURN || cur_pc->opcode != Op_breakpoint)
		return false;
	*pc = cur_pc->next;
	int num = breakpoint_triggered(cur_pc->bp_record);
	if (num <= 0)
		return false;
	stop.break_point = num;
	stop.show_frame = true;
	return true;
}

/* The stop report, then commands until one resumes the program. */
static void next_command()
{
	if (source == nullptr) {
		clear_request();
		return;
	}
	BreakPoint *b = stop.break_point > 0 ? find_breakpoint(stop.break_point) : nullptr;
	TrackedItem *w = stop.watch_point > 0 ? find_item(&watch_list, stop.watch_point) : nullptr;
	bool silent = (b != nullptr && b->silent) || (w != nullptr && w->silent);
	if (!silent) {
		if (cur_rule != last_rule) {
			std::fprintf(out_fp, _("Stopping in %s ...\n"), ruletab[cur_rule]);
			last_rule = cur_rule;
		}
		if (b != nullptr) {
			std::fprintf(out_fp, "Breakpoint %d, ", b->number);
		} else if (w != nullptr) {
			std::fprintf(out_fp, "Watchpoint %d: ", w->number);
			print_watch_item(w);
		}
		if (stop.show_frame) {
			print_frame(frame_ptr->func_node, source, sourceline);
			std::fprintf(out_fp, "\n");
			stop.show_frame = false;
		}
		print_lines(source, sourceline, 1);
		display_all();
	}
	last_printed_line = sourceline - list_size / 2;
	if (last_printed_line < 0)
		last_printed_line = 0;
	SourceFile *s = source_find(source);
	if (s != nullptr && s != cur_srcfile) {
		if (cur_srcfile->fd > -1) {
			close(cur_srcfile->fd);
			cur_srcfile->fd = -1;
		}
		cur_srcfile = s;
	}
	clear_request();
	bool resumed = false;
	if (b != nullptr) {
		int num = b->number;
		resumed = execute_commands(CMD_BREAK, num);
		/* the list may have deleted the breakpoint itself */
		b = find_breakpoint(num);
		if (b != nullptr && (b->flags & BREAK_DELETE) != 0)
			delete_breakpoint(b);
	} else if (w != nullptr) {
		resumed = execute_commands(CMD_WATCH, w->number);
	}
	if (!resumed)
		zzparse();
}

bool debug_pre_execute(Instruction **pc)
{
	if (!in_main_context())
		return pre_execute_code(pc);
	cur_pc = *pc;
	stop.break_point = 0;
	stop.watch_point = 0;
	cur_frame = 0;
	if (do_trace && cur_pc->opcode != Op_breakpoint && stop.command != CMD_RETURN)
		(void) print_instruction(cur_pc, std::fprintf, out_fp, false);

	switch (cur_pc->opcode) {
	case Op_field_spec_lhs:
		stop_blocked = true;
		break;
	case Op_field_assign:
	case Op_var_assign:
		stop_blocked = false;
		return true;
	case Op_push_lhs:
		if (cur_pc->memory->type == Node_var && cur_pc->memory->assign_func != nullptr)
			stop_blocked = true;
		break;
	case Op_arrayfor_incr:
		if (cur_pc->array_var->type == Node_var && cur_pc->array_var->assign_func != nullptr)
			stop_blocked = true;
		break;
	case Op_rule:
		cur_rule = (int) cur_pc->in_rule;
		return true;
	case Op_func:
	case Op_var_update:
		return true;
	case Op_breakpoint:
		break;
	default:
		if (cur_pc->source_line <= 0)
			return true;
		break;
	}
	if (stop_blocked)
		return true;
	if (check_breakpoint(pc) || (stop.command != CMD_RETURN && check_watchpoint())
			|| (stop.check != nullptr && stop.check(pc))) {
		next_command();
		if (stop.command == CMD_RETURN)
			*pc = stop.target;
	}
	return *pc == cur_pc;
}

void debug_post_execute(Instruction *pc)
{
	if (!in_main_context())
		return;
	switch (pc->opcode) {
	case Op_K_next:
	case Op_K_exit:
	case Op_K_nextfile:
		if (stop.command == CMD_FINISH) {
			stop.show_return = false;
			std::fprintf(out_fp, _("'finish' not meaningful with non-local jump '%s'\n"), op2str(pc->opcode));
		} else if (stop.command == CMD_UNTIL) {
			std::fprintf(out_fp, _("'until' not meaningful with non-local jump '%s'\n"), op2str(pc->opcode));
		} else {
			break;
		}
		stop.show_frame = false;
		clear_request();
		break;
	case Op_K_return:
		if (stop.command == CMD_FINISH && fcall_count == stop.frame_depth && stop.show_return) {
			std::fprintf(out_fp, "Returned value = ");
			valinfo(TOP(), std::fprintf, out_fp);
			stop.show_return = false;
		}
		break;
	default:
		break;
	}
}

/* ------------------------------------------------ resuming commands */

static bool require_running()
{
	if (prog_running)
		return true;
	d_error(_("program not running."));
	return false;
}

static int next_step(CmdArg *arg, int cmd)
{
	if (!require_running())
		return 0;
	stop.repeat_count = (arg != nullptr && arg->type == ARG_INT) ? (int) arg->a_int : 1;
	stop.command = cmd;
	switch (cmd) {
	case CMD_STEP:
		take_position();
		stop.check = check_step;
		break;
	case CMD_STEPI:
		stop.check = check_stepi;
		break;
	case CMD_NEXT:
		take_position();
		stop.check = check_next;
		break;
	default:
		stop.frame_depth = fcall_count;
		stop.check = check_nexti;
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
	if (stop.break_point == 0) {
		std::fprintf(out_fp, _("Not stopped at any breakpoint; argument ignored.\n"));
		return 1;
	}
	BreakPoint *b = find_breakpoint(stop.break_point);
	if (b == nullptr) {
		d_error(_("invalid breakpoint number %d."), stop.break_point);
		return 0;
	}
	b->flags |= BREAK_IGNORING;
	b->ignore_count = arg->a_int;
	std::fprintf(out_fp, _("Will ignore next %ld crossings of breakpoint %d.\n"), arg->a_int, b->number);
	return 1;
}

int do_finish(CmdArg *, int cmd)
{
	if (!require_running())
		return 0;
	if (cur_frame == fcall_count) {
		std::fprintf(out_fp, _("'finish' not meaningful in the outermost frame main()\n"));
		return 0;
	}
	stop.frame_depth = fcall_count - cur_frame - 1;
	std::fprintf(out_fp, _("Run till return from "));
	print_numbered_frame(cur_frame);
	stop.check = check_finish;
	stop.command = cmd;
	stop.show_return = true;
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
	Instruction *last = (rp + 1)->code_end;
	for (Instruction *ip = rp->next; ip != nullptr; ip = ip->next) {
		if (ip->opcode != Op_breakpoint && ip->source_line >= line) {
			stop.target = ip;
			return true;
		}
		if (ip == last)
			break;
	}
	std::fprintf(out_fp, _("Can't find specified location %d in file `%s'\n"), (int) line, s->name);
	return false;
}

static bool until_function(Node *f)
{
	for (Instruction *ip = f->code_ptr; ip != nullptr; ip = ip->next)
		if (ip->opcode != Op_breakpoint && ip->source_line > 0) {
			stop.target = ip;
			return true;
		}
	std::fprintf(out_fp, _("Can't find specified location in function `%s'\n"), f->vname);
	return false;
}

/* The place of an until argument list; false when it was refused. */
static bool until_place(CmdArg *arg)
{
	if (arg == nullptr) {
		stop.source = source;
		stop.sourceline = sourceline;
		return true;
	}
	if (arg->type == ARG_INT)
		return until_line(cur_srcfile, arg->a_int);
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
	stop.target = nullptr;
	stop.sourceline = 0;
	if (!until_place(arg))
		return 0;
	stop.frame_depth = fcall_count - cur_frame;
	stop.check = check_until;
	stop.command = cmd;
	return 1;
}

int do_return(CmdArg *arg, int cmd)
{
	if (!require_running())
		return 0;
	Node *frame = find_frame(cur_frame);
	if (frame->func_node == nullptr) {
		std::fprintf(out_fp, _("'return' not meaningful in the outermost frame main()\n"));
		return 0;
	}
	stop.frame_depth = fcall_count - cur_frame - 1;
	stop.target = closing_return(frame);
	stop.command = cmd;
	stop.check = check_return;
	PUSH(dupnode(arg != nullptr && arg->type == ARG_VALUE ? arg->a_node : Nnull_string));
	return 1;
}
