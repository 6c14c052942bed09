/*
 * breakpoint.cpp: breakpoint records and their instructions linked into
 * the program's instruction list, the decision to stop at one, and the
 * commands break, tbreak, clear, enable, disable, delete and ignore.
 */
#include "debug/debug_int.h"
#include "core/instr.h"

#include <cassert>
#include <cstring>

/* The Op_rule or Op_func of the rule or function of a file holding a line. */
Instruction *find_rule(const char *src, long lineno)
{
	for (Instruction *entry = symbol_state.rule_list->next; entry != nullptr; entry = entry->next) {
		Instruction *rp = rule_of_entry(entry);
		const char *file = rule_source_file(rp);
		if (file != nullptr && std::strcmp(file, src) == 0
				&& lineno >= rule_first_line(rp) && lineno <= rule_last_line(rp))
			return rp;
	}
	return nullptr;
}

// The breakpoints form a ring closed by the head dbg.breakpoints, so a walk ends on coming back to
// the head, not on null. An empty ring ends at once.
BreakPoint *find_breakpoint(long num)
{
	if (num < 1)
		return nullptr;
	for (BreakPoint *b = dbg.breakpoints.next; b != &dbg.breakpoints; b = b->next)
		if (b->number == num)
			return b;
	return nullptr;
}

// Flags are not looked at, so a disabled breakpoint counts as well. The line compared is the one
// the breakpoint was placed on, which may lie after the line asked for.
bool line_has_breakpoint(const SourceFile *s, int line)
{
	for (BreakPoint *b = dbg.breakpoints.next; b != &dbg.breakpoints; b = b->next)
		if (std::strcmp(b->source_name, s->name) == 0 && b->bpi->source_line == line)
			return true;
	return false;
}

// Makes the instruction and its record pointing at each other, and puts the record in the ring.
// Linking the instruction into the code is left to add_breakpoint. The src pointer is kept as
// given and delete_breakpoint does not free it, so it must outlive the record.
static Instruction *mk_breakpoint(char *src, int line)
{
	Instruction *bp = bcalloc(Op_breakpoint, 1, line);
	BreakPoint *b;
	ezalloc(b, BreakPoint *, sizeof(BreakPoint), "mk_breakpoint");
	b->number = ++dbg.item_counter;
	b->source_name = src;
	b->bpi = bp;
	b->flags = BREAK_ENABLED;
	init_command_list(&b->commands);
	breakpoint_record(bp) = b;
	// New records go in right behind the head, so the ring runs from newest to oldest.
	// has_break_or_watch_point takes the first one as the latest, and for_each_breakpoint walks
	// backwards to go from oldest to newest.
	b->next = dbg.breakpoints.next;
	b->prev = &dbg.breakpoints;
	dbg.breakpoints.next->prev = b;
	dbg.breakpoints.next = b;
	return bp;
}

void delete_breakpoint(BreakPoint *b)
{
	Instruction *pc = b->bpi;
	/* the instruction stays linked in; it no longer stops anything */
	assert(breakpoint_record(pc) == b);
	// Jumps may have been aimed at this instruction by retarget_jumps, and the clear loops still
	// read its next pointer after the deletion. Turning it into a no-op keeps both working, which
	// unlinking would not.
	pc->opcode = Op_no_op;
	pc->source_line = 0;
	pc->operand1 = 0;
	pc->operand2 = 0;
	// The record owns its commands and its condition, so both are released before the record
	// itself.
	delete_command_list(&b->commands);
	free_condition(&b->cndn);
	b->prev->next = b->next;
	b->next->prev = b->prev;
	efree(b);
}

static void note_existing(const BreakPoint *b, const char *src, int line)
{
	bool enabled = (b->flags & BREAK_ENABLED) != 0;
	if ((b->flags & BREAK_IGNORING) != 0)
		std::fprintf(dbg.out_fp, enabled ? _("Note: breakpoint %d (enabled, ignore next %ld hits), also set at %s:%d")
				: _("Note: breakpoint %d (disabled, ignore next %ld hits), also set at %s:%d"),
			b->number, b->ignore_count, src, line);
	else
		std::fprintf(dbg.out_fp, enabled ? _("Note: breakpoint %d (enabled), also set at %s:%d")
				: _("Note: breakpoint %d (disabled), also set at %s:%d"),
			b->number, src, line);
}

/* Whether an instruction of this opcode may go on at its target_jmp. */
static bool jumps_to_target(OpCode op)
{
	// retarget_jumps looks at target_jmp only for the opcodes accepted here. Any further opcode
	// that can jump to an instruction has to be listed, or its jump would go past a breakpoint put
	// in front of that instruction.
	switch (op) {
	case Op_jmp:
	case Op_jmp_true:
	case Op_jmp_false:
	case Op_K_break:
	case Op_K_continue:
	case Op_K_case:
	case Op_line_range:
	case Op_cond_pair:
	case Op_arrayfor_init:
	case Op_arrayfor_incr:
		return true;
	default:
		return false;
	}
}

/*
 * The jumps of a rule that land on ip land on bp, now linked in front of
 * it: an else part, a case body or a loop condition is entered by a jump,
 * and the breakpoint must be met that way too.
 */
static void retarget_jumps(Instruction *rp, Instruction *ip, Instruction *bp)
{
	// The last instruction is examined before the loop stops, so a jump there is redirected too.
	// The walk stays inside this one rule.
	Instruction *last = rule_code_end(rp);
	for (Instruction *jp = rp->next; jp != nullptr; jp = jp->next) {
		if (jumps_to_target(jp->opcode) && jp->target_jmp == ip)
			jp->target_jmp = bp;
		if (jp == last)
			break;
	}
}

/* A breakpoint in front of ip, chained after prevp, in the rule or function rp. */
static BreakPoint *add_breakpoint(Instruction *rp, Instruction *prevp, Instruction *ip, bool silent)
{
	assert(prevp->next == ip);
	char *src = rule_source_file(rp);
	Instruction *first = ip;
	int line = ip->source_line;
	// Breakpoints already on this line stay in front and the new one goes behind them. With
	// numbers 1 and 2 in place, both are noted and number 3 is linked third, directly before the
	// real instruction.
	while (ip->opcode == Op_breakpoint && ip->source_line == line) {
		if (!silent)
			note_existing(breakpoint_record(ip), src, line);
		prevp = ip;
		ip = ip->next;
	}
	Instruction *bp = mk_breakpoint(src, line);
	prevp->next = bp;
	bp->next = ip;
	/* jumps into a run of breakpoints already land on its first */
	if (first == ip)
		retarget_jumps(rp, ip, bp);
	if (!silent)
		std::fprintf(dbg.out_fp, _("Breakpoint %d set at file `%s', line %d\n"),
			breakpoint_record(bp)->number, src, line);
	return breakpoint_record(bp);
}

/* The instruction chained in front of ip inside the rule or function rp. */
static Instruction *chain_predecessor(Instruction *rp, Instruction *ip)
{
	// The chain has links in one direction only, so the predecessor is found by walking from the
	// head. The answer is rp itself when ip is the first instruction.
	Instruction *prevp = rp;
	while (prevp->next != ip) {
		prevp = prevp->next;
		assert(prevp != nullptr);	/* ip lies inside the rule */
	}
	return prevp;
}

/* A breakpoint for a line inside a case body: its first instruction counts too. */
static BreakPoint *set_breakpoint_in_case(Instruction *rp, Instruction *casep, int line, bool silent)
{
	// A body is reached through target_jmp, so its first instruction has no predecessor at hand
	// and is tested apart. The loop below looks one instruction ahead and so would miss it.
	Instruction *first = casep->target_jmp;
	if (first->source_line >= line)
		return add_breakpoint(rp, chain_predecessor(rp, first), first, silent);
	for (Instruction *cp = first; cp != nullptr && cp != casep->body_end; cp = cp->next)
		if (cp->next->source_line >= line)
			return add_breakpoint(rp, cp, cp->next, silent);
	return nullptr;
}

BreakPoint *set_breakpoint_at(Instruction *rp, int line, bool silent)
{
	Instruction *last = rule_code_end(rp);
	for (Instruction *prevp = rp; prevp != nullptr;) {
		Instruction *ip = prevp->next;
		if (ip->opcode == Op_K_case) {
			BreakPoint *b = set_breakpoint_in_case(rp, ip, line, silent);
			if (b != nullptr)
				return b;
		}
		if (ip->source_line >= line)
			return add_breakpoint(rp, prevp, ip, silent);
		if (ip == last)
			break;
		prevp = ip;
	}
	return nullptr;
}

// Takes the next instruction that carries any line, without comparing it to a wanted line, and
// searches no further than the last one of the rule.
static BreakPoint *set_breakpoint_next(Instruction *rp, Instruction *ip)
{
	Instruction *last = rule_code_end(rp);
	if (ip == last)
		return nullptr;
	/* From a breakpoint instruction add_breakpoint walks past those of its line. */
	Instruction *prevp = ip;
	if (ip->opcode != Op_breakpoint)
		ip = ip->next;
	for (; ip != nullptr; prevp = ip, ip = ip->next) {
		if (ip->source_line > 0)
			return add_breakpoint(rp, prevp, ip, false);
		if (ip == last)
			break;
	}
	return nullptr;
}

/* A breakpoint at the place of the selected frame. */
static BreakPoint *break_here(bool temporary)
{
	if (!dbg.prog_running) {
		d_error(_("program not running."));
		return nullptr;
	}
	Instruction *pc = dbg.cur_pc;
	const char *src = core_state.source;
	// For an outer frame the place is the call instruction held by the frame one further in, while
	// the source name is held by the frame itself: frame 2 uses call_instr of frame 1 and
	// saved_source of frame 2.
	if (dbg.cur_frame > 0) {
		pc = find_frame(dbg.cur_frame - 1)->call_instr;
		src = find_frame(dbg.cur_frame)->saved_source;
	}
	Instruction *rp = src != nullptr ? find_rule(src, pc->source_line) : nullptr;
	BreakPoint *b = rp != nullptr ? set_breakpoint_next(rp, pc) : nullptr;
	if (b == nullptr) {
		std::fprintf(dbg.out_fp, _("Can't set breakpoint in file `%s'\n"), src != nullptr ? src : "");
		return nullptr;
	}
	// In the innermost frame the new breakpoint lies just ahead of where the program stands.
	// Ignoring one crossing keeps it from stopping again straight away. In an outer frame the stop
	// after the call returns is wanted, so nothing is ignored.
	if (dbg.cur_frame == 0) {
		b->flags |= BREAK_IGNORING;
		b->ignore_count = 1;
	}
	if (temporary)
		b->flags |= BREAK_DELETE;
	return b;
}

static BreakPoint *break_line(SourceFile *s, long line)
{
	// The range is checked on the long value, before the line is narrowed to int below.
	if (line < 1 || line > s->line_count) {
		d_error(_("line number %d in file `%s' out of range"), (int) line, s->name);
		return nullptr;
	}
	Instruction *rp = find_rule(s->name, line);
	BreakPoint *b = nullptr;
	if (rp == nullptr)
		std::fprintf(dbg.out_fp, _("Can't find rule!!!\n"));
	else
		b = set_breakpoint_at(rp, (int) line, false);
	if (b == nullptr)
		std::fprintf(dbg.out_fp, _("Can't set breakpoint at `%s':%d\n"), s->name, (int) line);
	return b;
}

static BreakPoint *break_function(Node *f)
{
	// Asking for the function's own first line selects the first instruction at or after it, which
	// is the entry to the body.
	Instruction *rp = f->code_ptr;
	BreakPoint *b = set_breakpoint_at(rp, rp->source_line, false);
	if (b == nullptr)
		std::fprintf(dbg.out_fp, _("Can't set breakpoint in function `%s'\n"), f->vname);
	return b;
}

/* A leading file-name argument picks the source; false when it names none or nothing follows. */
static bool take_source_argument(CmdArg **arg, SourceFile **s)
{
	// Without a file name, *s keeps the current source file that the caller put there.
	if ((*arg)->type != ARG_STRING)
		return true;
	*s = source_find((*arg)->a_string);
	*arg = (*arg)->next;
	// By now *arg has moved past the name, so the caller finds the line or function as its first
	// argument.
	return *s != nullptr && *arg != nullptr;
}

static int set_breakpoint(CmdArg *arg, bool temporary)
{
	if (arg == nullptr) {
		(void) break_here(temporary);
		return 0;
	}
	SourceFile *s = dbg.cur_srcfile;
	if (!take_source_argument(&arg, &s))
		return 0;
	BreakPoint *b = nullptr;
	int asked = 0;
	if (arg->type == ARG_INT) {
		asked = (int) arg->a_int;
		b = break_line(s, arg->a_int);
	} else if (arg->type == ARG_FUNCTION) {
		b = break_function(arg->a_node);
		if (b != nullptr)
			asked = b->bpi->source_line;
	}
	if (b == nullptr)
		return 0;
	if (temporary)
		b->flags |= BREAK_DELETE;
	CmdArg *cond = arg->next;
	if (cond == nullptr || cond->type != ARG_STRING)
		return 0;
	// A result of 0 means the condition has taken over the string, so the argument must let go of
	// it before free_cmdarg runs. On failure the breakpoint stays, without a condition.
	if (parse_condition(CMD_BREAK, b->number, cond->a_string) == 0)
		cond->a_string = nullptr;
	else
		std::fprintf(dbg.out_fp, _("breakpoint %d set at file `%s', line %d is unconditional\n"),
			b->number, b->source_name, asked);
	return 0;
}

// Both commands answer 0 in every case, which makes zzparse go on reading commands instead of
// returning.
int do_breakpoint(CmdArg *arg, int) { return set_breakpoint(arg, false); }
int do_tmp_breakpoint(CmdArg *arg, int) { return set_breakpoint(arg, true); }

// Answers the breakpoint's number when the program is to stop, else 0. The order of the tests
// matters: a disabled breakpoint does not use up its ignore count, and an ignored crossing does
// not evaluate the condition.
int breakpoint_triggered(BreakPoint *b)
{
	if ((b->flags & BREAK_ENABLED) == 0)
		return 0;
	if ((b->flags & BREAK_IGNORING) != 0) {
		// With a count of 3, three crossings pass while it goes 2, 1, 0. The third clears the
		// flag, and the fourth is the first that can stop.
		if (--b->ignore_count <= 0)
			b->flags &= ~BREAK_IGNORING;
		return 0;
	}
	if (!condition_triggered(&b->cndn))
		return 0;
	// Only real stops are counted, not crossings that were ignored or whose condition failed.
	b->hit_count++;
	// A breakpoint enabled once switches itself off at its first stop, and loses the mark so that
	// it does not linger.
	if ((b->flags & BREAK_ONCE) != 0)
		b->flags &= ~(BREAK_ONCE | BREAK_ENABLED);
	return b->number;
}

/* ------------------------------------------------ clear */

static void report_deleted(int count, int number)
{
	// count is how many numbers were printed before this one, so the output grows as "Deleted
	// breakpoint 3, 5". The caller ends the line.
	if (count == 0)
		std::fprintf(dbg.out_fp, _("Deleted breakpoint %d"), number);
	else
		std::fprintf(dbg.out_fp, ", %d", number);
}

static void clear_line(SourceFile *s, long line)
{
	if (line < 1 || line > s->line_count) {
		d_error(_("line number %d in file `%s' out of range"), (int) line, s->name);
		return;
	}
	int count = 0;
	Instruction *rp = find_rule(s->name, line);
	if (rp != nullptr) {
		Instruction *last = rule_code_end(rp);
		// The line must match exactly, unlike when setting: a breakpoint asked for at 5 but placed
		// at 7 is cleared by 7. Stepping on after a deletion works because the instruction stays
		// in the chain.
		for (Instruction *ip = rp->next; ip != nullptr; ip = ip->next) {
			if (ip->opcode == Op_breakpoint && ip->source_line == line) {
				// The number has to be read before the deletion, which frees the record.
				report_deleted(count++, breakpoint_record(ip)->number);
				delete_breakpoint(breakpoint_record(ip));
			}
			if (ip == last)
				break;
		}
	}
	if (count > 0)
		std::fprintf(dbg.out_fp, "\n");
	else
		std::fprintf(dbg.out_fp, _("No breakpoint at file `%s', line #%d\n"), s->name, (int) line);
}

static void clear_function(Node *f)
{
	int count = 0;
	// Only breakpoints at the very entry are removed. Instructions without a line are skipped, and
	// the first one that has a line but is no breakpoint ends the search.
	for (Instruction *ip = f->code_ptr->next; ip != nullptr; ip = ip->next) {
		if (ip->source_line <= 0)
			continue;
		if (ip->opcode != Op_breakpoint)
			break;
		report_deleted(count++, breakpoint_record(ip)->number);
		delete_breakpoint(breakpoint_record(ip));
	}
	if (count > 0)
		std::fprintf(dbg.out_fp, "\n");
	else
		std::fprintf(dbg.out_fp, _("No breakpoint(s) at entry to function `%s'\n"), f->vname);
}

int do_clear(CmdArg *arg, int)
{
	if (arg == nullptr) {
		if (!dbg.prog_running) {
			d_error(_("program not running."));
			return 0;
		}
		// The place of the selected frame is found as in break_here: the call's line from the
		// frame one further in, the source from the frame itself.
		long line = dbg.cur_frame > 0 ? find_frame(dbg.cur_frame - 1)->call_instr->source_line : core_state.sourceline;
		const char *src = dbg.cur_frame > 0 ? find_frame(dbg.cur_frame)->saved_source : core_state.source;
		SourceFile *s = src != nullptr ? source_find(src) : nullptr;
		if (s != nullptr)
			clear_line(s, line);
		return 0;
	}
	SourceFile *s = dbg.cur_srcfile;
	if (!take_source_argument(&arg, &s))
		return 0;
	if (arg->type == ARG_INT) {
		clear_line(s, arg->a_int);
	} else if (arg->type == ARG_FUNCTION) {
		clear_function(arg->a_node);
	}
	return 0;
}

/* ------------------------------------------------ enable, disable, delete */

using BreakAction = void (*)(BreakPoint *b, int disposition);

static void enable_one(BreakPoint *b, int disposition)
{
	// Earlier marks are dropped first, so a plain enable turns a temporary breakpoint into a
	// lasting one.
	b->flags &= ~(BREAK_ONCE | BREAK_DELETE);
	b->flags |= BREAK_ENABLED | disposition;
}

static void disable_one(BreakPoint *b, int) { b->flags &= ~BREAK_ENABLED; }
static void delete_one(BreakPoint *b, int) { delete_breakpoint(b); }

/* Applies the action to every breakpoint named by numbers and ranges. */
static void for_each_listed(CmdArg *arg, BreakAction action, int disposition)
{
	for (; arg != nullptr; arg = arg->next) {
		if (arg->type == ARG_INT) {
			BreakPoint *b = find_breakpoint(arg->a_int);
			if (b == nullptr)
				d_error(_("invalid breakpoint number"));
			else
				action(b, disposition);
		} else if (arg->type == ARG_RANGE && arg->next != nullptr) {
			// The parser stores a range as two records, the start marked ARG_RANGE and the end in
			// the record after it.
			long last = arg->next->a_int;
			// No number above item_counter has been given out, so a range 2-1000000 with the
			// counter at 7 tries only 2 to 7.
			if (last > dbg.item_counter)
				last = dbg.item_counter;
			for (long i = arg->a_int; i <= last; i++) {
				// Looking each number up afresh lets the action delete records. Gaps within a
				// range pass silently, whereas a single unknown number gets a message.
				BreakPoint *b = find_breakpoint(i);
				if (b != nullptr)
					action(b, disposition);
			}
			// Steps over the end record, which would otherwise be handled once more as a single
			// number.
			arg = arg->next;
		}
	}
}

static void for_each_breakpoint(BreakAction action, int disposition)
{
	for (BreakPoint *b = dbg.breakpoints.prev; b != &dbg.breakpoints;) {
		// The neighbour is fetched before the action, because delete_one frees b.
		BreakPoint *prev = b->prev;
		action(b, disposition);
		b = prev;
	}
}

int do_enable_breakpoint(CmdArg *arg, int)
{
	int disposition = 0;
	if (arg != nullptr && arg->type == ARG_KEYWORD) {
		// With once the breakpoint goes off after its next stop. The other keyword marks it for
		// deletion.
		disposition = arg->a_int == A_ONCE ? BREAK_ONCE : BREAK_DELETE;
		arg = arg->next;
	}
	if (arg == nullptr)
		for_each_breakpoint(enable_one, disposition);
	else
		for_each_listed(arg, enable_one, disposition);
	return 0;
}

int do_disable_breakpoint(CmdArg *arg, int)
{
	if (arg == nullptr)
		for_each_breakpoint(disable_one, 0);
	else
		for_each_listed(arg, disable_one, 0);
	return 0;
}

int do_delete_breakpoint(CmdArg *arg, int)
{
	if (arg != nullptr) {
		for_each_listed(arg, delete_one, 0);
		return 0;
	}
	// The question is asked only when no numbers were given, since then every breakpoint goes.
	if (prompt_yes_no(N_("Delete all breakpoints? (y or n) "), _("y")[0], true, dbg.out_fp))
		for_each_breakpoint(delete_one, 0);
	return 0;
}

int do_ignore_breakpoint(CmdArg *arg, int)
{
	if (arg == nullptr || arg->type != ARG_INT || arg->next == nullptr || arg->next->type != ARG_INT)
		return 0;
	BreakPoint *b = find_breakpoint(arg->a_int);
	if (b == nullptr) {
		d_error(_("invalid breakpoint number"));
		return 0;
	}
	b->ignore_count = arg->next->a_int;
	// A count of 0 or less cancels ignoring, so "ignore 2 0" lets breakpoint 2 stop again at its
	// next crossing, provided it is enabled and its condition holds.
	if (b->ignore_count < 1) {
		b->flags &= ~BREAK_IGNORING;
		std::fprintf(dbg.out_fp, _("Will stop next time breakpoint %d is reached.\n"), b->number);
	} else {
		b->flags |= BREAK_IGNORING;
		std::fprintf(dbg.out_fp, _("Will ignore next %ld crossing(s) of breakpoint %d.\n"),
			b->ignore_count, b->number);
	}
	return 0;
}
