/*
 * interp.h: what the interpreter offers the rest of tesk: the evaluation
 * stack with its push and pop inlines, call frames and the active-call
 * list, saved execution states, the interpreter entry and its execution
 * hooks, value comparison and truth, the variable and field access used
 * by the instructions, the special-variable hooks (IGNORECASE, BINMODE,
 * LINT, CONVFMT, OFMT, OFS, ORS, TEXTDOMAIN, NR, FNR, NF, ERRNO), and the
 * handlers of the record-loop instructions that the input side supplies.
 */
#ifndef TESK_INTERP_INTERP_H
#define TESK_INTERP_INTERP_H

#include "core/awk.h"

/* ------------------------------------------------------ evaluation stack */

/* One stack item: a value (one reference), a symbol, a slot address
 * (a Node ** stored as a Node *), a frame marker, a for-in state or a
 * saved instruction pointer. */
using StackItem = Node *;

extern StackItem *stack_bottom;
extern StackItem *stack_ptr;
extern StackItem *stack_top;
extern long STACK_SIZE;

StackItem *grow_stack();

inline void PUSH(Node *n)
{
	if (stack_ptr < stack_top)
		*++stack_ptr = n;
	else
		*grow_stack() = n;
}

inline Node *POP() { return *stack_ptr--; }
inline Node *TOP() { return *stack_ptr; }
inline Node *PEEK(long i) { return *(stack_ptr - i); }
inline void REPLACE(Node *n) { *stack_ptr = n; }
inline long stack_items() { return stack_ptr - stack_bottom + 1; }
inline bool stack_empty() { return stack_ptr < stack_bottom; }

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

/*
 * A built-in's answer may take the cell of a value it popped when the
 * stack held the only reference to it: the value's text goes as
 * releasing it would free it, and the cell is not given back only to be
 * taken again. Otherwise the value is released and a new cell made.
 */
inline bool cell_reusable(const Node *v)
{
	return v->refcount == 1 && v->type == Node_val && (v->flags & FIELD) == 0;
}

inline void drop_text(Node *v)
{
	if ((v->flags & (MALLOC | STRCUR)) == (MALLOC | STRCUR))
		free_text(v->stptr);
	else if ((v->flags & VIEW) != 0)
		unref(v->text_owner);
	if ((v->flags & WSTRCUR) != 0)
		efree(v->wstptr);
	v->stfmt = -1;
	v->wstptr = nullptr;
	v->wstlen = 0;
}

/* The number d, in v's cell when it may be taken. */
inline Node *number_in_cell(Node *v, double d)
{
	if (!cell_reusable(v) || make_number != r_make_number) {
		DEREF(v);
		return make_number(d);
	}
	drop_text(v);
	v->flags = MALLOC | NUMCUR | NUMBER;
	v->numval = d;
	v->stptr = nullptr;
	v->stlen = 0;
	return v;
}

/* A string adopting text, of len bytes and a NUL after them, in v's cell when it may be taken. */
inline Node *text_in_cell(Node *v, char *text, size_t len)
{
	if (!cell_reusable(v)) {
		DEREF(v);
		return make_str_node(text, len, STR_ADOPT);
	}
	drop_text(v);
	v->flags = MALLOC | STRING | STRCUR;
	v->numval = 0;
	v->stptr = text;
	v->stlen = len;
	return v;
}

/* An untyped variable becomes an array; POP_ARRAY refuses a scalar. */
Node *POP_ARRAY();
Node *POP_PARAM();

/* Scratch list sized by the parser: max_args + 2 entries. */
extern Node **args_array;

/* ------------------------------------------------------------ frames */

extern Node *frame_ptr;
extern Node **fcall_list;
extern long fcall_count;
extern long fcall_capacity;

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
inline Node *param_local(Node *param) { return frame_ptr->stack[param->param_index]; }

/* ---------------------------------------------------- execution states */

struct ExecState {
	ExecState *next;
	Instruction *resume_instr;
	RuleKind saved_rule;
	long stack_depth;
	const char *saved_source;
};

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

using PreExecHook = bool (*)(Instruction **pc);
using PostExecHook = void (*)(Instruction *pc);

extern int (*interpret)(Instruction *code);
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
		sourceline = pc->source_line;
}

/* Marks where the plain interpreter must record a line (lines.cpp). */
void mark_line_records(Instruction *code);

extern PreExecHook pre_execute[10];
extern int num_exec_hook;
extern PostExecHook post_execute;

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

extern int BINMODE;
extern char *TEXTDOMAIN;
extern Node **fmt_list;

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
