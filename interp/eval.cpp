/*
 * eval.cpp: the interpreter's run-time state: the evaluation stack and
 * its typed pops, call frames and the active-call list, saved execution
 * states, value comparison and truth, the interpreter's start-up and the
 * registration of execution hooks. The instruction loop itself is in
 * interpret.cpp; the special-variable hooks are in hooks.cpp.
 */
#include "interp/interp.h"

#include "array/array.h"
#include "builtin/builtin.h"
#include "debug/debug.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>

/* ------------------------------------------------------------- globals */

StackItem *stack_bottom;
StackItem *stack_ptr;
StackItem *stack_top;
long STACK_SIZE = 256;
Node **args_array;

Node *frame_ptr;
Node **fcall_list;
long fcall_count;
long fcall_capacity;

Node *node_Boolean[2];

int exit_val;
bool exiting;
RuleKind currule;
const char *source;
int sourceline;

int (*interpret)(Instruction *code) = r_interpret;
PreExecHook pre_execute[10];
int num_exec_hook;
PostExecHook post_execute;

/* Newest saved state first, chained through next. */
static ExecState exec_state_stack;

/* ----------------------------------------------------- evaluation stack */

/* Bytes for count stack items, or fatal when that does not fit a size. */
static size_t stack_bytes(long count, const char *where)
{
	size_t bytes;
	if (count <= 0 || __builtin_mul_overflow((size_t) count, sizeof(StackItem), &bytes) || bytes > LONG_MAX)
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), where, "stack_bottom", LONG_MAX, strerror(ENOMEM));
	return bytes;
}

StackItem *grow_stack()
{
	long old = STACK_SIZE;
	if (old > LONG_MAX / 2)
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), "grow_stack", "stack_bottom", LONG_MAX, strerror(ENOMEM));
	size_t bytes = stack_bytes(old * 2, "grow_stack");
	STACK_SIZE = old * 2;
	erealloc(stack_bottom, StackItem *, bytes, "grow_stack");
	stack_top = stack_bottom + STACK_SIZE - 1;
	stack_ptr = stack_bottom + old;
	return stack_ptr;
}

void PUSH_CODE(Instruction *pc)
{
	Node *r = getnode();
	r->type = Node_instruction;
	r->code_ptr = pc;
	PUSH(r);
}

Instruction *POP_CODE()
{
	Node *r = POP();
	Instruction *pc = r->code_ptr;
	freenode(r);
	return pc;
}

void scalar_context_fatal(Node *array)
{
	fatal(_("attempt to use array `%s' in a scalar context"), array_vname(array));
}

Node *POP_ARRAY()
{
	Node *t = POP();
	return t->type == Node_var_array ? t : force_array(t, true);
}

Node *POP_PARAM()
{
	Node *t = POP();
	return t->type == Node_var_array ? t : force_array(t, false);
}

/* --------------------------------------------------------------- frames */

/* Binds argument item arg to the new local cell. */
static void bind_argument(Node *local, Node *arg)
{
	if (arg->type == Node_param_list)
		arg = param_local(arg);
	switch (arg->type) {
	case Node_val:
		local->type = Node_var;
		/* A field argument is kept as its own copy, as a stored value is (POP_KEPT). */
		local->var_value = (arg->flags & MALLOC) != 0 ? arg : r_dupnode(arg);
		if (local->var_value != arg)
			DEREF(arg);
		break;
	case Node_var:
		local->type = Node_var;
		local->var_value = dupnode(Nnull_string);
		break;
	case Node_var_array:
	case Node_var_new:
		local->type = Node_array_ref;
		local->orig_array = local->prev_array = arg;
		break;
	case Node_array_ref:
		local->type = Node_array_ref;
		local->orig_array = arg->orig_array;
		local->prev_array = arg;
		break;
	default:
		cant_happen();
	}
}

/* Drops the topmost count items, releasing the values among them. */
static void drop_items(long count)
{
	while (count-- > 0) {
		Node *t = POP();
		if (t->type == Node_val)
			DEREF(t);
	}
}

/* Freed parameter arrays of up to POOLED_PARAMS entries, one chain per
 * length, linked through their first entry: a call takes one back. */
enum { POOLED_PARAMS = 32 };
static Node **param_pool[POOLED_PARAMS + 1];

static Node **alloc_params(long n)
{
	if (n <= POOLED_PARAMS && param_pool[n] != nullptr) {
		Node **sp = param_pool[n];
		param_pool[n] = reinterpret_cast<Node **>(sp[0]);
		return sp;
	}
	Node **sp;
	emalloc(sp, Node **, n * sizeof(Node *), "setup_frame");
	return sp;
}

static void free_params(Node **sp, long n)
{
	if (n > POOLED_PARAMS) {
		efree(sp);
		return;
	}
	sp[0] = reinterpret_cast<Node *>(param_pool[n]);
	param_pool[n] = sp;
}

/*
 * A sub-array on the stack is a bare pointer, so a call made while one
 * waits there (for the other arguments, say) could delete it. Such a call
 * takes a hold, released once control is back in the frame that pushed
 * it (or a shallower one) and the stack is below the waiting item.
 */
struct SubarrayHold {
	long floor;	/* stack index of the lowest waiting sub-array */
	long owner;	/* frame_depth of the frame it waits in */
};

static SubarrayHold *holds;
static long nholds, holds_cap;

static long frame_depth(const Node *fp)
{
	return fp->func_node != nullptr ? fp->marker_index : -1;
}

static void hold_waiting_subarrays(long args)
{
	long from = frame_depth(frame_ptr) + 1;
	StackItem *end = stack_ptr - args;
	for (StackItem *p = stack_bottom + from; p <= end; p++) {
		Node *t = *p;
		if (t == nullptr || t->type != Node_var_array || t->parent_array == nullptr)
			continue;
		if (nholds == holds_cap) {
			holds_cap = holds_cap == 0 ? 8 : 2 * holds_cap;
			erealloc(holds, SubarrayHold *, holds_cap * sizeof(SubarrayHold), "setup_frame");
		}
		holds[nholds++] = { p - stack_bottom, frame_depth(frame_ptr) };
		sort_hold_depth++;
		return;
	}
}

static void release_subarray_holds()
{
	while (nholds > 0) {
		const SubarrayHold &h = holds[nholds - 1];
		if (stack_ptr - stack_bottom >= h.floor || frame_depth(frame_ptr) > h.owner)
			return;
		nholds--;
		end_sort_hold();
	}
}

Instruction *setup_frame(Instruction *pc)
{
	Node *f = pc->func_node;
	long n = f->param_cnt;
	long a = (pc + 1)->arg_count;
	Node **sp = nullptr;

	if (n > 0)
		sp = alloc_params(n);
	hold_waiting_subarrays(a + (pc->opcode == Op_indirect_func_call ? 1 : 0));
	if (a > n) {
		warning(_("function `%s' called with more arguments than declared"), f->vname);
		drop_items(a - n);
		a = n;
	}
	for (long j = 0; j < n; j++) {
		Node *local = getnode();
		std::memset(local, 0, sizeof(Node));
		sp[j] = local;
		if (j < a)
			bind_argument(local, stack_ptr[-(a - 1 - j)]);
		else
			local->type = Node_var_new;
		local->vname = f->parms[j]->vname;
	}
	stack_ptr -= a;
	if (pc->opcode == Op_indirect_func_call)
		DEREF(POP());

	frame_ptr->saved_source = const_cast<char *>(source);
	if (do_profile() || do_debug())
		push_frame(frame_ptr);
	PUSH(frame_ptr);

	Node *frame = getnode();
	std::memset(frame, 0, sizeof(Node));
	frame->type = Node_frame;
	frame->stack = sp;
	frame->marker_index = stack_ptr - stack_bottom;
	frame->func_node = f;
	frame->call_instr = pc;
	frame_ptr = frame;
	return f->code_ptr;
}

Instruction *restore_frame(Node *fp)
{
	Node *frame = frame_ptr;
	long n = frame->func_node->param_cnt;
	for (long j = 0; j < n; j++) {
		Node *local = frame->stack[j];
		if (local->type == Node_var)
			DEREF(local->var_value);
		else if (local->type == Node_var_array)
			assoc_clear(local);
		freenode(local);
	}
	if (n > 0)
		free_params(frame->stack, n);
	Instruction *ci = frame->call_instr;
	freenode(frame);
	if (do_profile() || do_debug())
		pop_frame();
	frame_ptr = fp;
	source = fp->saved_source;
	fp->saved_source = nullptr;
	if (nholds > 0)
		release_subarray_holds();
	return ci->next;
}

Node *caller_frame(Node *fp)
{
	if (fp->func_node == nullptr)
		return nullptr;
	return stack_bottom[fp->marker_index];
}

void free_arrayfor(Node *r)
{
	free_forin_list(r->for_list);
	bool held = r->for_hold != 0;
	freenode(r);
	if (held)
		end_sort_hold();
}

Instruction *unwind_stack(long depth)
{
	StackItem *bound = stack_bottom + depth;
	Instruction *cp = nullptr;

	if (stack_empty() || stack_ptr < bound)
		return nullptr;
	while (stack_ptr >= bound) {
		Node *r = POP();
		if (r == nullptr)
			break;
		switch (r->type) {
		case Node_val:
			DEREF(r);
			break;
		case Node_arrayfor:
			free_arrayfor(r);
			break;
		case Node_frame:
			cp = restore_frame(r);
			break;
		case Node_instruction:
			freenode(r);
			break;
		/* Arguments of a call still being gathered are symbols, pushed without a reference. */
		case Node_var:
		case Node_var_new:
		case Node_var_array:
		case Node_param_list:
		case Node_array_ref:
		case Node_regex:
		case Node_dynregex:
			break;
		default:
			if (in_main_context())
				fatal(_("unwind_stack: unexpected type `%s'"), nodetype2str(r->type));
			break;
		}
	}
	return cp;
}

void push_frame(Node *fp)
{
	fcall_count++;
	if (fcall_list == nullptr) {
		fcall_capacity = 10;
		emalloc(fcall_list, Node **, (fcall_capacity + 1) * sizeof(Node *), "push_frame");
	} else if (fcall_count == fcall_capacity) {
		fcall_capacity *= 2;
		erealloc(fcall_list, Node **, (fcall_capacity + 1) * sizeof(Node *), "push_frame");
	}
	if (fcall_count > 1)
		std::memmove(fcall_list + 2, fcall_list + 1, (fcall_count - 1) * sizeof(Node *));
	fcall_list[1] = fp;
}

void pop_frame()
{
	if (fcall_count > 1)
		std::memmove(fcall_list + 1, fcall_list + 2, (fcall_count - 1) * sizeof(Node *));
	fcall_count--;
	if (do_debug())
		frame_popped();
}

void dump_fcall_stack(FILE *fp)
{
	if (fcall_count == 0)
		return;
	std::fprintf(fp, _("\n\t# Function Call Stack:\n\n"));
	long k = 0;
	std::fprintf(fp, "\t# %3ld. %s\n", k++, frame_ptr->func_node->vname);
	for (long i = 1; i < fcall_count; i++)
		std::fprintf(fp, "\t# %3ld. %s\n", k++, fcall_list[i]->func_node->vname);
	std::fprintf(fp, "\t# %3ld. -- main --\n", k);
}

/* ---------------------------------------------------- execution states */

void push_exec_state(Instruction *pc, RuleKind rule, const char *src, StackItem *sp)
{
	ExecState *es;
	emalloc(es, ExecState *, sizeof(ExecState), "push_exec_state");
	es->resume_instr = pc;
	es->saved_rule = rule;
	es->stack_depth = sp - stack_bottom + 1;
	es->saved_source = src;
	es->next = exec_state_stack.next;
	exec_state_stack.next = es;
}

Instruction *pop_exec_state(RuleKind *rule, const char **src, long *depth)
{
	ExecState *es = exec_state_stack.next;
	if (es == nullptr)
		return nullptr;
	exec_state_stack.next = es->next;
	if (rule != nullptr)
		*rule = es->saved_rule;
	if (src != nullptr)
		*src = es->saved_source;
	if (depth != nullptr)
		*depth = es->stack_depth;
	Instruction *pc = es->resume_instr;
	efree(es);
	return pc;
}

/* ----------------------------------------------------------- comparison */

/* Byte comparison folded through casetable, the bytes taken as signed. */
static int casefold_compare(const char *s1, const char *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		signed char c1 = (signed char) casetable[(unsigned char) s1[i]];
		signed char c2 = (signed char) casetable[(unsigned char) s2[i]];
		if (c1 != c2)
			return c1 - c2;
	}
	return 0;
}

static int length_order(size_t l1, size_t l2)
{
	return l1 < l2 ? -1 : (l1 > l2 ? 1 : 0);
}

int cmp_nodes(Node *t1, Node *t2)
{
	if (t1 == t2)
		return 0;
	if ((t1->flags & MAYBE_NUM) != 0)
		force_number(t1);
	if ((t2->flags & MAYBE_NUM) != 0)
		force_number(t2);
	if ((t1->flags & INTIND) != 0)
		t1 = force_string(t1);
	if ((t2->flags & INTIND) != 0)
		t2 = force_string(t2);
	if ((t1->flags & NUMBER) != 0 && (t2->flags & NUMBER) != 0)
		return cmp_numbers(t1, t2);

	force_string(t1);
	force_string(t2);
	size_t l1 = t1->stlen, l2 = t2->stlen;
	if (l1 == 0 || l2 == 0)
		return length_order(l1, l2);
	if (do_posix())
		return posix_compare(t1, t2);

	size_t n = l1 < l2 ? l1 : l2;
	int ret;
	if (IGNORECASE && tesk_mb_cur_max == 1)
		ret = casefold_compare(t1->stptr, t2->stptr, n);
	else if (IGNORECASE)
		ret = strncasecmpmbs(t1->stptr, t2->stptr, n);
	else
		ret = std::memcmp(t1->stptr, t2->stptr, n);
	return ret != 0 ? ret : length_order(l1, l2);
}

/* Collation character by character, for texts that hold NUL bytes. */
static int collate_bytes(const char *s1, const char *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		char a[2] = { s1[i], '\0' };
		char b[2] = { s2[i], '\0' };
		int ret = strcoll(a, b);
		if (ret != 0)
			return ret;
	}
	return 0;
}

static int collate_wide(const wchar_t *s1, const wchar_t *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		wchar_t a[2] = { s1[i], L'\0' };
		wchar_t b[2] = { s2[i], L'\0' };
		int ret = wcscoll(a, b);
		if (ret != 0)
			return ret;
	}
	return 0;
}

int posix_compare(Node *s1, Node *s2)
{
	char save1 = s1->stptr[s1->stlen];
	char save2 = s2->stptr[s2->stlen];
	s1->stptr[s1->stlen] = '\0';
	s2->stptr[s2->stlen] = '\0';

	int ret;
	size_t len1, len2;
	if (tesk_mb_cur_max == 1) {
		len1 = s1->stlen;
		len2 = s2->stlen;
		if (std::strlen(s1->stptr) == len1 && std::strlen(s2->stptr) == len2)
			ret = strcoll(s1->stptr, s2->stptr);
		else
			ret = collate_bytes(s1->stptr, s2->stptr, len1 < len2 ? len1 : len2);
	} else {
		str2wstr(s1, nullptr);
		str2wstr(s2, nullptr);
		len1 = s1->wstlen;
		len2 = s2->wstlen;
		if (std::wcslen(s1->wstptr) == len1 && std::wcslen(s2->wstptr) == len2)
			ret = wcscoll(s1->wstptr, s2->wstptr);
		else
			ret = collate_wide(s1->wstptr, s2->wstptr, len1 < len2 ? len1 : len2);
	}
	s1->stptr[s1->stlen] = save1;
	s2->stptr[s2->stlen] = save2;
	/* Texts that collate alike but differ in length are not equal. */
	return ret != 0 ? ret : length_order(len1, len2);
}

bool eval_condition(Node *t)
{
	if (t == node_Boolean[0])
		return false;
	if (t == node_Boolean[1])
		return true;
	if ((t->flags & MAYBE_NUM) != 0)
		force_number(t);
	else if ((t->flags & INTIND) != 0)
		force_string(t);
	if ((t->flags & NUMBER) != 0)
		return t->numval != 0;
	return t->stlen != 0;
}

/* x to the power n >= 1 by square and multiply. */
static double calc_exp_posint(double x, long n)
{
	double mult = 1;
	while (n > 1) {
		if ((n % 2) == 1)
			mult *= x;
		x *= x;
		n /= 2;
	}
	return mult * x;
}

double calc_exp(double x, double y)
{
	if (y >= INT32_MIN && y <= INT32_MAX) {
		long n = (int32_t) y;
		if ((double) n == y) {
			if (n == 0)
				return 1;
			double r = calc_exp_posint(x, n > 0 ? n : -n);
			return n > 0 ? r : 1 / r;
		}
	}
	return std::pow(x, y);
}

/* ------------------------------------------------------------ start-up */

void init_interpret()
{
	long newval = getenv_long("TESK_STACKSIZE");
	if (newval > 0)
		STACK_SIZE = newval;
	emalloc(stack_bottom, StackItem *, stack_bytes(STACK_SIZE, "grow_stack"), "grow_stack");
	stack_ptr = stack_bottom - 1;
	stack_top = stack_bottom + STACK_SIZE - 1;

	frame_ptr = getnode();
	std::memset(frame_ptr, 0, sizeof(Node));
	frame_ptr->type = Node_frame;

	node_Boolean[0] = make_number(0.0);
	node_Boolean[0]->flags |= NUMINT;
	node_Boolean[1] = make_number(1.0);
	node_Boolean[1]->flags |= NUMINT;

	interpret = num_exec_hook > 0 ? h_interpret : r_interpret;
}

int register_exec_hook(PreExecHook pre, PostExecHook post)
{
	if (pre == nullptr || (post != nullptr && post_execute != nullptr) || num_exec_hook == 10)
		return 0;
	int pos = (num_exec_hook > 0 && do_debug()) ? 1 : 0;
	for (int i = num_exec_hook; i > pos; i--)
		pre_execute[i] = pre_execute[i - 1];
	pre_execute[pos] = pre;
	num_exec_hook++;
	if (post != nullptr)
		post_execute = post;
	return 1;
}
