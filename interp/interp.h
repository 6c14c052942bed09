/*
 * interp.h: what the interpreter offers the rest of tesk: call frames
 * and the active-call list, saved execution states, the interpreter
 * bodies behind interpret and their execution hooks, value comparison
 * and truth, the variable and field access used by the instructions,
 * the special-variable hooks (IGNORECASE, BINMODE, LINT, CONVFMT, OFMT,
 * OFS, ORS, TEXTDOMAIN, NR, FNR, NF, ERRNO), and the handlers of the
 * record-loop instructions that the input side supplies, and the
 * interpreter's state record run_state. The evaluation stack is
 * core/awk.h's (eval_state), its typed pops array/array.h's.
 */
#ifndef TESK_INTERP_INTERP_H
#define TESK_INTERP_INTERP_H

#include "core/awk.h"

/* A saved execution state, for the BEGINFILE, ENDFILE, nextfile and getline transitions. */
struct ExecState {
	ExecState *next;
	Instruction *resume_instr;
	RuleKind saved_rule;
	long stack_depth;
	const char *saved_source;
};

using PreExecHook = bool (*)(Instruction **pc);
using PostExecHook = void (*)(Instruction *pc);

struct FrameSlot;
struct SubarrayHold;

/* ----------------------------------------------------------- run state */

/*
 * The interpreter's mutable state, one record reached through run_state:
 * the callers' frames and the frame table, the saved execution states,
 * the execution hooks, and what the special-variable hooks of the
 * interpreter keep. The stack, the running frame and the interpreter
 * entry are eval_state's (core/awk.h). init_interpret fills it at start-up.
 */
struct RunState {
	/* Call frames (eval.cpp, frame.h). */
	Node **fcall_list = nullptr;	/* the callers' frames, kept while profiling or debugging */
	long fcall_count = 0;
	long fcall_capacity = 0;
	FrameSlot *frame_slots = nullptr;	/* index: call depth - 1 */
	long frame_slot_count = 0;
	long call_depth = 0;		/* user-function calls in progress */
	/* Sub-arrays waiting on the stack while a call runs (take_subarray_hold). */
	SubarrayHold *holds = nullptr;
	long subarray_holds = 0;
	long holds_cap = 0;

	/* Saved execution states: newest first, chained through next. */
	ExecState exec_state_stack = {};

	/* The execution hooks of the hooked interpreter. */
	PreExecHook pre_execute[10] = {};
	int num_exec_hook = 0;
	PostExecHook post_execute = nullptr;

	/* Kept by the special-variable hooks (hooks.cpp). */
	int BINMODE = 0;
	char *TEXTDOMAIN = nullptr;
	int format_slots = 0;		/* room in fmt_list */
	int format_count = 0;
};

extern RunState run_state;

/* ------------------------------------------------------------ frames */

void free_arrayfor(Node *r);
Instruction *unwind_stack(long depth);
void push_frame(Node *fp);
/* Takes the running call off the active-call list; the debugger hears of it. */
void pop_frame();
/* Told when a function frame is removed while debugging (debug/, init_debug). */
extern void (*frame_popped_hook)();
void dump_fcall_stack(FILE *fp);

/* ---------------------------------------------------- execution states */

void push_exec_state(Instruction *pc, RuleKind rule, const char *src, StackItem *sp);
Instruction *pop_exec_state(RuleKind *rule, const char **src, long *depth);

/* The two shared truth values: node_Boolean[0] false, [1] true. */
extern Node *node_Boolean[2];
inline Node *make_boolean(bool b)
{
	Node *r = node_Boolean[b ? 1 : 0];
	r->refcount++;
	return r;
}

/* ------------------------------------------------------- the interpreter */

int r_interpret(Instruction *code);
int h_interpret(Instruction *code);
void init_interpret();
int register_exec_hook(PreExecHook pre, PostExecHook post);

/* The running instruction's line becomes the one diagnostics name; a
 * line-less instruction leaves the last one. The plain interpreter calls
 * this only where a line may be read (interpret.h). */
inline void record_line(const Instruction *pc)
{
	if (pc->source_line > 0)
		core_state.sourceline = pc->source_line;
}

/* Marks where the plain interpreter must record a line (lines.cpp). */
void mark_line_records(Instruction *code);

/* --------------------------------------------- values, access, comparison */

int cmp_nodes(Node *t1, Node *t2);
int posix_compare(Node *s1, Node *s2);
bool eval_condition(Node *t);
double calc_exp(double x, double y);

/* Whether a regex node matches anywhere in the subject's text. */
bool match_regex(Node *re, Node *subject);

Node **r_get_lhs(Node *n, bool reference);
Node **r_get_field(Node *t, VarHook *assign, bool reference);

/* ------------------------------------------------ special-variable hooks */

void set_IGNORECASE();
void set_BINMODE();
void set_OFS();
void set_ORS();
void set_OFMT();
void set_CONVFMT();
void set_LINT();
void set_TEXTDOMAIN();
void update_NR();
void update_FNR();
void update_NF();
void update_ERRNO_int(int errcode);
void update_ERRNO_string(const char *text);
void unset_ERRNO();
int fmt_index(Node *n);
bool fmt_ok(Node *n);

/* ----------------------------------------------------------- name tables */

struct FlagName {
	uint32_t val;
	const char *name;
};

const char *opcode2str(OpCode op);
const char *op2str(OpCode op);
const char *nodetype2str(NodeType type);
const char *flags2str(uint32_t flags);
const char *genflags2str(uint32_t flags, const FlagName *tab);

/* --------------------------------------------------- record-loop handlers */

/* Each runs one record-loop instruction and answers the next one. */
Instruction *op_newfile(Instruction *pc);
Instruction *op_after_beginfile(Instruction *pc);
Instruction *op_get_record(Instruction *pc);
Instruction *op_after_endfile(Instruction *pc);
Instruction *op_K_getline(Instruction *pc);
Instruction *op_K_getline_redir(Instruction *pc);
Instruction *op_K_nextfile(Instruction *pc);
Instruction *op_atexit(Instruction *pc);

#endif
