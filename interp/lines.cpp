/*
 * lines.cpp: the line marks of the plain interpreter. It records no line
 * per instruction: a handler records its own line before it may report.
 * That leaves the code without a line of its own (jumps, closing no-ops,
 * an implicit return, the input steps): a report there names the last
 * line that ran, so the instruction that may run just before such code
 * is marked, when the code may report, to record its line as it runs
 * (line_mark) or as its conditional jump is taken (jump_mark). The same
 * pass turns length($n) into Op_field_length and, in UTF-8, tells the
 * reader whether the program counts characters.
 */
#include "interp/interp.h"
#include "builtin/builtin.h"
#include "io/io.h"

#include <unordered_map>
#include <vector>

namespace {

/* Line-less instructions that only pass control on: they report nothing. */
bool passes_on(OpCode op)
{
	switch (op) {
	case Op_no_op:
	case Op_jmp:
	case Op_arrayfor_final:
	case Op_push_i:
	case Op_exec_count:
	case Op_K_default:
	case Op_K_do:
	case Op_K_for:
	case Op_K_arrayfor:
	case Op_K_while:
	case Op_K_switch:
	case Op_K_if:
	case Op_K_else:
	case Op_cond_exp:
		return true;
	default:
		return false;
	}
}

/* Instructions that never continue with the next one. */
bool never_falls_through(OpCode op)
{
	switch (op) {
	case Op_jmp:
	case Op_K_break:
	case Op_K_continue:
	case Op_cond_pair:
	case Op_K_return:
	case Op_K_next:
	case Op_K_exit:
	case Op_K_nextfile:
	case Op_stop:
		return true;
	default:
		return false;
	}
}

/* Conditional jumps, which record a line only when the jump is taken. */
bool jumps_conditionally(OpCode op)
{
	switch (op) {
	case Op_jmp_true:
	case Op_jmp_false:
	case Op_and:
	case Op_or:
	case Op_K_case:
	case Op_line_range:
	case Op_arrayfor_init:
	case Op_arrayfor_incr:
		return true;
	default:
		return false;
	}
}

class LineMarker {
public:
	/* Whether code reached here may report, or read the line, before an
	 * instruction with a line of its own runs. */
	bool needs_line(const Instruction *ip)
	{
		std::vector<const Instruction *> path;
		bool needs = false;
		while (ip != nullptr && ip->source_line <= 0) {
			if (!passes_on(ip->opcode)) {
				needs = true;
				break;
			}
			auto known = answer.find(ip);
			if (known != answer.end()) {
				needs = known->second;
				break;
			}
			/* Met again on this path: a loop of such code reports nothing. */
			answer[ip] = false;
			path.push_back(ip);
			ip = ip->opcode == Op_jmp ? ip->target_jmp : ip->next;
		}
		for (const Instruction *p : path)
			answer[p] = needs;
		return needs;
	}

	void mark(Instruction *ip)
	{
		bool at_run = !never_falls_through(ip->opcode) && needs_line(ip->next);
		bool at_jump = false;
		switch (ip->opcode) {
		case Op_jmp:
		case Op_K_break:
		case Op_K_continue:
			at_run = at_run || needs_line(ip->target_jmp);
			break;
		case Op_cond_pair:
			at_run = needs_line(ip->target_jmp) || needs_line(ip->line_range->target_jmp);
			break;
		case Op_and:
		case Op_or:
			at_jump = needs_line(ip->target_jmp->next);
			break;
		default:
			if (jumps_conditionally(ip->opcode))
				at_jump = needs_line(ip->target_jmp);
			break;
		}
		ip->line_mark = at_run ? 1 : 0;
		ip->jump_mark = at_jump && !at_run ? 1 : 0;
	}

private:
	std::unordered_map<const Instruction *, bool> answer;
};

} // namespace

/*
 * A field read that length() of it follows, as in length($0), becomes
 * Op_field_length, which counts the field in its own cell; the printer,
 * the profiler and the debugger see the code as it was parsed.
 */
static void mark_field_lengths(Instruction *code)
{
	if (do_debug() || do_profile() || do_pretty_print())
		return;
	for (Instruction *ip = code; ip != nullptr; ip = ip->next) {
		Instruction *next = ip->next;
		if (ip->opcode == Op_field_spec && next != nullptr && next->opcode == Op_builtin &&
		    next->builtin == do_length && next->expr_count == 1)
			ip->opcode = Op_field_length;
	}
}

/* The built-ins that take a count of all the characters of their text: substr and index walk only to the place they need. */
static bool counts_chars(const Instruction *ip)
{
	if (ip->opcode != Op_builtin)
		return false;
	Node *(*b)(int) = ip->builtin;
	return b == do_length || b == do_toupper || b == do_tolower;
}

/* In UTF-8 a program that counts characters has the reader note the records of ASCII only. */
static void note_char_counts(Instruction *code)
{
	if (!core_state.text_utf8)
		return;
	for (Instruction *ip = code; ip != nullptr && !io_state.note_ascii_records; ip = ip->next)
		if (ip->opcode == Op_field_length || counts_chars(ip))
			io_state.note_ascii_records = true;
}

void mark_line_records(Instruction *code)
{
	LineMarker marker;
	for (Instruction *ip = code; ip != nullptr; ip = ip->next)
		if (ip->source_line > 0)
			marker.mark(ip);
	mark_field_lengths(code);
	note_char_counts(code);
}
