/*
 * recloop.cpp: the record-loop instructions that the interpreter loop
 * hands to the input side: the new-file step, the after-BEGINFILE and
 * after-ENDFILE steps, the get-record step, plain and redirected
 * getline, the nextfile statement and the at-exit step. Each runs one
 * instruction and answers the next; saved execution states carry the
 * loop through the BEGINFILE and ENDFILE parts.
 */
#include "io/io.h"
#include "core/instr.h"
#include "interp/interp.h"
#include "parser/parser.h"
#include "extension/ext.h"

#include <cstring>

Instruction *op_newfile(Instruction *pc)
{
	int ret = nextfile(&io_state.curfile, false);
	if (ret < 0)
		return pc->target_jmp;
	if (ret == 0)
		return newfile_target_get_record(pc);
	push_exec_state(pc, core_state.currule, core_state.source, eval_state.stack_ptr);
	return io_state.curfile != nullptr ? pc->next : pc->target_endfile;
}

Instruction *op_after_beginfile(Instruction *pc)
{
	after_beginfile(&io_state.curfile);
	Instruction *ni = pop_exec_state(&core_state.currule, &core_state.source, nullptr);
	if (ni->opcode == Op_K_getline || io_state.curfile == nullptr)
		return ni;
	return pc->next;
}

Instruction *op_get_record(Instruction *pc)
{
	if (io_state.curfile == nullptr)
		return pc->target_newfile->target_jmp;
	/* The hooked interpreter (the debugger's) sees every pattern test. */
	Node *filter = get_record_line_filter(pc);
	if (filter != nullptr && run_state.num_exec_hook == 0)
		skip_unmatched_lines(io_state.curfile, filter);
	if (read_buffered_record(io_state.curfile))
		return pc->next;
	int errcode = 0;
	if (inrec(io_state.curfile, &errcode) == 0)
		return pc->next;
	if (errcode > 0 && (do_traditional() || pc->has_endfile == 0))
		fatal(_("error reading input file `%s': %s"), io_state.curfile->name, strerror(errcode));
	return pc->target_newfile;
}

Instruction *op_after_endfile(Instruction *)
{
	return pop_exec_state(&core_state.currule, &core_state.source, nullptr);
}

Instruction *op_K_getline(Instruction *pc)
{
	if (core_state.currule == RULE_NONE || core_state.currule == RULE_BEGINFILE || core_state.currule == RULE_ENDFILE)
		fatal(_("non-redirected `getline' invalid inside `%s' rule"), ruletab[core_state.currule]);
	for (;;) {
		int ret = nextfile(&io_state.curfile, false);
		if (ret > 0) {
			/* Run the BEGINFILE or ENDFILE part, then this getline again. */
			push_exec_state(pc, core_state.currule, core_state.source, eval_state.stack_ptr);
			return io_state.curfile != nullptr ? getline_target_beginfile(pc) : getline_target_endfile(pc);
		}
		Node *r = do_getline(static_cast<int>(pc->into_var), io_state.curfile);
		if (r != nullptr) {
			PUSH(r);
			return pc->next;
		}
	}
}

Instruction *op_K_getline_redir(Instruction *pc)
{
	if ((core_state.currule == RULE_BEGINFILE || core_state.currule == RULE_ENDFILE) && pc->into_var == 0 &&
	    pc->redir_type == REDIR_INPUT)
		fatal(_("`getline' invalid inside `%s' rule"), ruletab[core_state.currule]);
	PUSH(do_getline_redir(static_cast<int>(pc->into_var), static_cast<int>(pc->redir_type)));
	return pc->next;
}

Instruction *op_K_nextfile(Instruction *pc)
{
	if (core_state.currule != RULE_MAIN && core_state.currule != RULE_BEGINFILE)
		fatal(_("`nextfile' cannot be called from a `%s' rule"), ruletab[core_state.currule]);
	int ret = nextfile(&io_state.curfile, true);
	if (core_state.currule == RULE_BEGINFILE) {
		long depth = 0;
		Instruction *ni = pop_exec_state(&core_state.currule, &core_state.source, &depth);
		(void) unwind_stack(depth);
		/* A file that could not be opened has no ENDFILE part. */
		if (ret == 0)
			return ni;
		push_exec_state(ni, core_state.currule, core_state.source, eval_state.stack_ptr);
		return pc->target_endfile;
	}
	(void) unwind_stack(0);
	push_exec_state(pc->target_newfile, core_state.currule, core_state.source, eval_state.stack_ptr);
	return pc->target_endfile;
}

Instruction *op_atexit(Instruction *pc)
{
	core_state.source = nullptr;
	core_state.sourceline = 0;
	(void) nextfile(&io_state.curfile, true);
	bool output_lost = false;
	(void) close_io(&output_lost);
	if (output_lost && !core_state.exiting && core_state.exit_val == 0)
		core_state.exit_val = 1;
	close_extensions();
	return pc->next;
}
