/*
 * interp.h: what the interpreter offers the rest of tesk: its state
 * record run_state, the evaluation stack with its push and pop inlines, call frames and the active-call
 * list, saved execution states, the interpreter entry and its execution
 * hooks, value comparison and truth, the variable and field access used
 * by the instructions, the special-variable hooks (IGNORECASE, BINMODE,
 * LINT, CONVFMT, OFMT, OFS, ORS, TEXTDOMAIN, NR, FNR, NF, ERRNO), and the
 * handlers of the record-loop instructions that the input side supplies.
 */
#ifndef TESK_INTERP_INTERP_H
#define TESK_INTERP_INTERP_H

#include "core/awk.h"

/* One stack item: a value (one reference), a symbol, a slot address
 * (a Node ** stored as a Node *), a frame marker, a for-in state or a
 * saved instruction pointer. */
using StackItem = Node *;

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

int r_interpret(Instruction *code);

struct FrameSlot;
struct SubarrayHold;

/* ----------------------------------------------------------- run state */

/*
 * The interpreter's mutable state, one record reached through run_state:
 * the evaluation stack, the call frames, the saved execution states, the
 * interpreter entry with its execution hooks, and what the special-variable
 * hooks of the interpreter keep. init_interpret fills it at start-up.
 */
struct RunState {
	/* The evaluation stack (eval.cpp): items stack_bottom .. stack_ptr in use. */
	StackItem *stack_ptr = nullptr;
	StackItem *stack_bottom = nullptr;
	StackItem *stack_top = nullptr;
	long STACK_SIZE = 256;		/* its first size; TESK_STACKSIZE changes it */
	Node **args_array = nullptr;	/* scratch list sized by the parser: max_args + 2 entries */

	/* Call frames (eval.cpp, frame.h). */
	Node *frame_ptr = nullptr;	/* the running frame */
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

	/* The interpreter entry and its execution hooks. */
	int (*interpret)(Instruction *code) = r_interpret;
	PreExecHook pre_execute[10] = {};
	int num_exec_hook = 0;
	PostExecHook post_execute = nullptr;

	/* Kept by the special-variable hooks (hooks.cpp). */
	int BINMODE = 0;
	char *TEXTDOMAIN = nullptr;
	Node **fmt_list = nullptr;	/* the formats OFMTidx and CONVFMTidx index */
	int format_slots = 0;
	int format_count = 0;
};

extern RunState run_state;

/* ------------------------------------------------------ evaluation stack */

StackItem *grow_stack();

inline void PUSH(Node *n)
{
	if (run_state.stack_ptr < run_state.stack_top)
		*++run_state.stack_ptr = n;
	else
		*grow_stack() = n;
}

inline Node *POP() { return *run_state.stack_ptr--; }
inline Node *TOP() { return *run_state.stack_ptr; }
inline Node *PEEK(long i) { return *(run_state.stack_ptr - i); }
inline void REPLACE(Node *n) { *run_state.stack_ptr = n; }
inline long stack_items() { return run_state.stack_ptr - run_state.stack_bottom + 1; }
inline bool stack_empty() { return run_state.stack_ptr < run_state.stack_bottom; }

inline void PUSH_ADDRESS(Node **slot) { PUSH(reinterpret_cast<Node *>(slot)); }
inline Node **POP_ADDRESS() { return reinterpret_cast<Node **>(POP()); }
inline Node **TOP_ADDRESS() { return reinterpret_cast<Node **>(TOP()); }

void PUSH_CODE(Instruction *pc);
Instruction *POP_CODE();

/* Typed pops: an array where a scalar is needed is fatal. */
[[noreturn]] void scalar_context_fatal(Node *array);
inline Node *POP_SCALAR()
{
	Node *t = POP();
	if (t->type == Node_var_array)
		scalar_context_fatal(t);
	return t;
}
inline Node *TOP_SCALAR()
{
	Node *t = TOP();
	if (t->type == Node_var_array)
		scalar_context_fatal(t);
	return t;
}
inline Node *POP_STRING() { return force_string(POP_SCALAR()); }
inline Node *TOP_STRING() { return force_string(TOP_SCALAR()); }
inline double POP_NUMBER()
{
	Node *t = POP_SCALAR();
	double d = force_number(t)->numval;
	DEREF(t);
	return d;
}
inline double TOP_NUMBER() { return force_number(TOP_SCALAR())->numval; }

/* A field is pushed as it stands in the record, its text borrowed; a
 * popped value that a variable, element, field or parameter keeps past
 * the statement owns its text, so such a field is copied here. */
inline Node *POP_KEPT()
{
	Node *t = POP_SCALAR();
	if ((t->flags & MALLOC) != 0)
		return t;
	Node *copy = r_dupnode(t);
	DEREF(t);
	return copy;
}

/* An untyped variable becomes an array; POP_ARRAY refuses a scalar. */
Node *POP_ARRAY();
Node *POP_PARAM();

/* ------------------------------------------------------------ frames */

void free_arrayfor(Node *r);
Instruction *unwind_stack(long depth);
void push_frame(Node *fp);
void pop_frame();
void dump_fcall_stack(FILE *fp);

/* The frame that made the call running in fp; null for the main frame.
 * Walks every active call, also when the active-call list is not kept. */
Node *caller_frame(Node *fp);

/* Value slot of local j of a frame, or of a parameter symbol in the running frame. */
inline Node *frame_local(Node *fp, long j) { return fp->stack[j]; }
inline Node *param_local(Node *param) { return run_state.frame_ptr->stack[param->param_index]; }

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
void load_casetable();
/* The variable's value made a string, and a copy of its text that the
 * caller's cache holds in *held (the previous copy released): the
 * variable's own text does not stay put, print reformats a number's
 * text in place with OFMT. */
Node *hold_text(Node *var, Node **held);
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
