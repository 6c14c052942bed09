/*
 * interpret.h: the body of the instruction loop, included twice by
 * interpret.cpp: with INTERPRET_HOOKED 0 as r_interpret (no hook is
 * tested at all) and with INTERPRET_HOOKED 1 as h_interpret, which runs
 * the pre-execution hooks before and the post-execution hook after each
 * instruction. Dispatch goes through a table of label addresses indexed
 * by opcode, made from the handler column of the opcode list
 * (core/opcodes.h); each handler ends by naming the next instruction.
 *
 * The hooked build records each instruction's line before it runs, as the
 * debugger expects. The plain build records a line only where it is read:
 * a handler records its own line before anything that may report
 * (RECORD_LINE), and the marks set at the end of the parse (line_mark,
 * jump_mark) make an instruction record it where code without a line
 * follows, so that a report there names the last line that ran.
 */

#if INTERPRET_HOOKED
#define INTERP_POST(i) do { if (run_state.post_execute != nullptr) run_state.post_execute(i); } while (0)
#else
#define INTERP_POST(i) do { } while (0)
#endif

#if INTERPRET_HOOKED
#define DISPATCH() goto top
#define RECORD_LINE() do { } while (0)
#define RECORD_LINE_AT_JUMP() do { } while (0)
#else
/* A marked instruction (or an opcode out of range) takes the detour. */
#define DISPATCH() do { \
	key = dispatch_key(pc); \
	if (key >= (unsigned) Op_final) \
		goto marked_or_bad; \
	goto *dispatch[key]; \
} while (0)
#define RECORD_LINE() record_line(pc)
#define RECORD_LINE_AT_JUMP() do { if (pc->jump_mark) record_line(pc); } while (0)
#endif

#define NEXT_AT(target) do { Instruction *ni_ = (target); INTERP_POST(pc); pc = ni_; DISPATCH(); } while (0)
#define NEXT() NEXT_AT(pc->next)

/* The plain build folds an instruction with the Op_pop or Op_jmp_false
 * after it, unless that one is to record its line; the hooked build runs
 * each one so that every hook sees it. */
#if INTERPRET_HOOKED
#define FOLDS_POP() false
#define FOLDS_JMP_FALSE() false
#define FOLDS_LENGTH() false
#else
#define FOLDS_POP() (dispatch_key(pc->next) == Op_pop)
#define FOLDS_JMP_FALSE() (dispatch_key(pc->next) == Op_jmp_false)
/* the length() call after Op_field_length, unless it is to record its line */
#define FOLDS_LENGTH() (dispatch_key(pc->next) == Op_builtin)
#endif

/* Typed pops that record the line before an array in a scalar's place is fatal. */
#define CHECK_SCALAR(t) do { if ((t)->type == Node_var_array) { RECORD_LINE(); scalar_context_fatal(t); } } while (0)
#define LOOP_POP_SCALAR() ({ Node *s_ = POP(); CHECK_SCALAR(s_); s_; })
#define LOOP_TOP_SCALAR() ({ Node *s_ = TOP(); CHECK_SCALAR(s_); s_; })
#define LOOP_POP_NUMBER() ({ Node *n_ = LOOP_POP_SCALAR(); double v_ = force_number(n_)->numval; release(n_); v_; })
/* The slot of the field t names, read: at once when there is nothing to report, else through r_get_field. */
#define LOOP_FIELD_SLOT(t) ({ Node **f_ = read_field_slot(t); \
	if (f_ == nullptr) { RECORD_LINE(); CHECK_SCALAR(t); f_ = r_get_field(t, nullptr, true); } f_; })

/* Binary arithmetic on the two top items, or on the top and a constant;
 * a left number held by the stack alone takes the result in place. */
#define BINARY(right, expr) do { \
	double y_ = (right); \
	Node *l_ = LOOP_TOP_SCALAR(); \
	double x_ = force_number(l_)->numval; \
	double r_ = (expr); \
	if (in_place(l_)) \
		l_->numval = r_; \
	else { \
		REPLACE(new_number(r_)); \
		release(l_); \
	} \
	NEXT(); \
} while (0)

#define DIVISOR(right, message) ({ double divisor_ = (right); if (divisor_ == 0) { RECORD_LINE(); fatal(message); } divisor_; })

/* Compound assignment: the slot on top, the right value below it. */
#define ASSIGN_OP(expr, zero_check) do { \
	Node **lhs_ = POP_ADDRESS(); \
	Node *t1_ = *lhs_; \
	double x_ = force_number(t1_)->numval; \
	Node *t2_ = LOOP_TOP_SCALAR(); \
	double y_ = force_number(t2_)->numval; \
	release(t2_); \
	zero_check; \
	double r_ = (expr); \
	if (in_place(t1_)) \
		t1_->numval = r_; \
	else { \
		*lhs_ = new_number(r_); \
		release(t1_); \
	} \
	if (FOLDS_POP()) { \
		eval_state.stack_ptr--; \
		NEXT_AT(pc->next->next); \
	} \
	(*lhs_)->refcount++; \
	REPLACE(*lhs_); \
	NEXT(); \
} while (0)

/* Increment or decrement of the slot on top; post forms answer the old number. */
#define INCREMENT(inc, post) do { \
	Node **lhs_ = TOP_ADDRESS(); \
	Node *t1_ = *lhs_; \
	double old_ = force_number(t1_)->numval; \
	bool dropped_ = FOLDS_POP(); \
	Node *r_ = (post) && !dropped_ ? new_number(old_) : nullptr; \
	if (in_place(t1_)) \
		t1_->numval = old_ + (inc); \
	else { \
		*lhs_ = new_number(old_ + (inc)); \
		release(t1_); \
	} \
	if (dropped_) { \
		eval_state.stack_ptr--; \
		NEXT_AT(pc->next->next); \
	} \
	if (r_ == nullptr) { \
		r_ = *lhs_; \
		r_->refcount++; \
	} \
	REPLACE(r_); \
	NEXT(); \
} while (0)

/* A comparison; two machine numbers are ordered on the spot, and a jump
 * on false that follows is taken at once. */
#define COMPARE(test) do { \
	Node *t2_ = TOP(); \
	Node *t1_ = PEEK(1); \
	int c_; \
	if (plain_number(t1_) && plain_number(t2_)) { \
		c_ = number_order(t1_->numval, t2_->numval); \
		eval_state.stack_ptr -= 2; \
		release(t1_); \
		release(t2_); \
	} else { \
		RECORD_LINE(); \
		c_ = cmp_scalars(); \
	} \
	bool b_ = (test); \
	if (FOLDS_JMP_FALSE()) { \
		pc = pc->next; \
		if (b_) \
			NEXT(); \
		RECORD_LINE_AT_JUMP(); \
		NEXT_AT(pc->target_jmp); \
	} \
	PUSH(make_boolean(b_)); \
	NEXT(); \
} while (0)

int INTERPRET_NAME(Instruction *code)
{
	static void *const dispatch[] = {
#define DISPATCH_LABEL(op, text, slots, handler, owns, print, list) &&L_##handler,
		TESK_OPCODES(DISPATCH_LABEL)
#undef DISPATCH_LABEL
		&&L_bad,		/* Op_final */
	};
	static_assert(offsetof(Instruction, line_mark) == offsetof(Instruction, opcode) + 1, "the dispatch key is one load");
	Instruction *pc = code;
	PendingStore pending = { nullptr, nullptr };
#if !INTERPRET_HOOKED
	unsigned key;
#endif

#if INTERPRET_HOOKED
top:
	if (pc->source_line > 0)
		core_state.sourceline = pc->source_line;
	for (int i = 0; i < run_state.num_exec_hook; i++)
		if (!run_state.pre_execute[i](&pc))
			goto top;
	if ((uint32_t) pc->opcode > (uint32_t) Op_final)
		unknown_opcode(pc);
	goto *dispatch[pc->opcode];
#else
	DISPATCH();

marked_or_bad:
	record_line(pc);
	key &= 0xff;
	if (key >= (unsigned) Op_final)
		unknown_opcode(pc);
	goto *dispatch[key];
#endif

L_bad:
	RECORD_LINE();
	unknown_opcode(pc);

	/* ------------------------------------------------ arithmetic */
L_times:	BINARY(LOOP_POP_NUMBER(), x_ * y_);
L_times_i:	BINARY(force_number(pc->memory)->numval, x_ * y_);
L_quotient:	BINARY(DIVISOR(LOOP_POP_NUMBER(), _("division by zero attempted")), x_ / y_);
L_quotient_i:	BINARY(DIVISOR(force_number(pc->memory)->numval, _("division by zero attempted")), x_ / y_);
L_mod:		BINARY(DIVISOR(LOOP_POP_NUMBER(), _("division by zero attempted in `%%'")), awk_fmod(x_, y_));
L_mod_i:	BINARY(DIVISOR(force_number(pc->memory)->numval, _("division by zero attempted in `%%'")), awk_fmod(x_, y_));
L_plus:		BINARY(LOOP_POP_NUMBER(), x_ + y_);
L_plus_i:	BINARY(force_number(pc->memory)->numval, x_ + y_);
L_minus:	BINARY(LOOP_POP_NUMBER(), x_ - y_);
L_minus_i:	BINARY(force_number(pc->memory)->numval, x_ - y_);
L_exp:		BINARY(LOOP_POP_NUMBER(), calc_exp(x_, y_));
L_exp_i:	BINARY(force_number(pc->memory)->numval, calc_exp(x_, y_));

L_unary_minus: {
	Node *t1 = LOOP_TOP_SCALAR();
	REPLACE(make_number(-force_number(t1)->numval));
	DEREF(t1);
	NEXT();
}

L_preincrement:		INCREMENT(1, false);
L_predecrement:		INCREMENT(-1, false);
L_postincrement:	INCREMENT(1, true);
L_postdecrement:	INCREMENT(-1, true);

L_assign_times:		ASSIGN_OP(x_ * y_, (void) 0);
L_assign_quotient:	ASSIGN_OP(x_ / y_, if (y_ == 0) { RECORD_LINE(); fatal(_("division by zero attempted in `/='")); });
L_assign_mod:		ASSIGN_OP(awk_fmod(x_, y_), if (y_ == 0) { RECORD_LINE(); fatal(_("division by zero attempted in `%%='")); });
L_assign_plus:		ASSIGN_OP(x_ + y_, (void) 0);
L_assign_minus:		ASSIGN_OP(x_ - y_, (void) 0);
L_assign_exp:		ASSIGN_OP(calc_exp(x_, y_), (void) 0);

L_concat:
	RECORD_LINE();
	PUSH(concat_exp((int) pc->expr_count, (pc->concat_flag & CSUBSEP) != 0));
	NEXT();

L_assign_concat:
	RECORD_LINE();
	assign_concat(pc);
	NEXT();

	/* ------------------------------------------------ comparison and logic */
L_equal:	COMPARE(c_ == 0);
L_notequal:	COMPARE(c_ != 0);
L_less:		COMPARE(c_ < 0);
L_greater:	COMPARE(c_ > 0);
L_leq:		COMPARE(c_ <= 0);
L_geq:		COMPARE(c_ >= 0);

L_and: {
	Node *t1 = LOOP_POP_SCALAR();
	bool b = eval_condition(t1);
	DEREF(t1);
	if (b)
		NEXT();
	PUSH(make_boolean(false));
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp->next);
}

L_or: {
	Node *t1 = LOOP_POP_SCALAR();
	bool b = eval_condition(t1);
	DEREF(t1);
	if (!b)
		NEXT();
	PUSH(make_boolean(true));
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp->next);
}

L_bool_final: {
	Node *t1 = LOOP_TOP_SCALAR();
	bool b = eval_condition(t1);
	DEREF(t1);
	REPLACE(make_boolean(b));
	NEXT();
}

L_not: {
	Node *t1 = LOOP_TOP_SCALAR();
	bool b = eval_condition(t1);
	DEREF(t1);
	REPLACE(make_boolean(!b));
	NEXT();
}

L_match:
	RECORD_LINE();
	PUSH(make_boolean(match_operator(pc->memory)));
	NEXT();
L_nomatch:
	RECORD_LINE();
	PUSH(make_boolean(!match_operator(pc->memory)));
	NEXT();
L_match_rec:
	RECORD_LINE();
	PUSH(make_boolean(match_record(pc->memory)));
	NEXT();
L_push_re:
	RECORD_LINE();
	PUSH(push_regex(pc->memory));
	NEXT();

L_in_array: {
	RECORD_LINE();
	Node *array = POP_ARRAY();
	Node *subs = pop_subscript(pc->expr_count);
	bool found = assoc_has(array, subs);
	DEREF(subs);
	PUSH(make_boolean(found));
	NEXT();
}

	/* ------------------------------------------------ variables and values */
L_push: {
	Node *m = pc->memory;
	Node *cell = m->type == Node_param_list ? param_local(m) : m;
	if (cell->type == Node_var && cell->var_value != Nnull_string)
		PUSH(dupnode(cell->var_value));
	else {
		RECORD_LINE();
		PUSH(push_variable(m, false));
	}
	NEXT();
}
L_push_arg:
	RECORD_LINE();
	PUSH(push_variable(pc->memory, true));
	NEXT();
L_push_param:
	PUSH(push_param(pc->memory));
	NEXT();
L_push_array:
	PUSH(pc->memory);
	NEXT();
L_push_i:
	if ((pc->memory->flags & INTLSTR) == 0)
		PUSH(dupnode(pc->memory));
	else
		PUSH(push_constant(pc->memory));
	NEXT();
L_push_lhs:
	PUSH_ADDRESS(var_slot(pc->memory, pc->do_reference != 0, pc));
	NEXT();

L_subscript:
	RECORD_LINE();
	PUSH(subscript_value(pc->sub_count));
	NEXT();
L_sub_array:
	RECORD_LINE();
	PUSH(sub_array(pc->sub_count));
	NEXT();
L_subscript_lhs:
	RECORD_LINE();
	PUSH_ADDRESS(subscript_slot(pc, &pending));
	NEXT();

L_field_spec: {
	Node *t1 = TOP();
	Node **lhs = LOOP_FIELD_SLOT(t1);
	/* A field stored in a variable at once is copied as the variable keeps it. */
	bool stored = pc->next->opcode == Op_store_var && pc->next->const_value == nullptr;
	Node *r = stored ? dupnode(*lhs) : field_value(*lhs);
	DEREF(t1);
	REPLACE(r);
	NEXT();
}

	/* Op_field_spec before length(): the plain build counts the field in its own cell. */
L_field_length: {
	Node *t1 = TOP();
	Node **lhs = LOOP_FIELD_SLOT(t1);
	if (FOLDS_LENGTH()) {
		if (Node *n = field_length(*lhs); n != nullptr) {
			DEREF(t1);
			REPLACE(n);
			NEXT_AT(pc->next->next);
		}
	}
	Node *r = field_value(*lhs);
	DEREF(t1);
	REPLACE(r);
	NEXT();
}

L_field_spec_lhs: {
	RECORD_LINE();
	Node *t1 = TOP_SCALAR();
	VarHook assign;
	Node **lhs = r_get_field(t1, &assign, pc->do_reference != 0);
	if (pc->target_assign != nullptr)
		pc->target_assign->assign_func = assign;
	DEREF(t1);
	REPLACE(reinterpret_cast<Node *>(lhs));
	NEXT();
}

L_assign: {
	Node **lhs = POP_ADDRESS();
	Node *t1 = LOOP_TOP_SCALAR();
	Node *old = *lhs;
	*lhs = dupnode(t1);
	unref(old);
	NEXT();
}

L_store_var: {
	Node **lhs = var_slot(pc->memory, false, pc);
	Node *old = *lhs;
	if (pc->const_value != nullptr)
		*lhs = dupnode(pc->const_value);
	else {
		CHECK_SCALAR(TOP());
		*lhs = POP_KEPT();
	}
	release(old);
	NEXT();
}

L_store_sub:
	RECORD_LINE();
	store_element(pc);
	NEXT();

L_store_field: {
	RECORD_LINE();
	Node *t1 = TOP_SCALAR();
	VarHook assign;
	Node **lhs = r_get_field(t1, &assign, false);
	eval_state.stack_ptr--;
	DEREF(t1);
	Node *old = *lhs;
	*lhs = POP_KEPT();
	unref(old);
	if (assign != nullptr)
		assign();
	NEXT();
}

L_var_update:
	RECORD_LINE();
	pc->update_func();
	NEXT();

L_var_assign:
	RECORD_LINE();
	if (pc->assign_func != nullptr && hook_due(pc->assign_ctxt))
		pc->assign_func();
	NEXT();

L_subscript_assign:
	RECORD_LINE();
	subscript_assign(pc, &pending);
	NEXT();

L_pop: {
	Node *t1 = LOOP_POP_SCALAR();
	release(t1);
	NEXT();
}

	/* ------------------------------------------------ built-in calls */
L_builtin:
	RECORD_LINE();
	PUSH(pc->builtin((int) pc->expr_count));
	NEXT();
L_sub_builtin:
	RECORD_LINE();
	PUSH(do_sub((int) pc->expr_count, (unsigned int) pc->sub_flags));
	NEXT();
L_ext_builtin:
	RECORD_LINE();
	PUSH(call_extension(pc));
	NEXT();

	/* ------------------------------------------------ jumps and statements */
L_jmp:
	assert(pc->target_jmp != nullptr);
	NEXT_AT(pc->target_jmp);

L_jmp_true: {
	Node *t1 = LOOP_POP_SCALAR();
	bool b = truth(t1);
	release(t1);
	if (!b)
		NEXT();
	assert(pc->target_jmp != nullptr);
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp);
}

L_jmp_false: {
	Node *t1 = LOOP_POP_SCALAR();
	bool b = truth(t1);
	release(t1);
	if (b)
		NEXT();
	assert(pc->target_jmp != nullptr);
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp);
}

L_case:
	RECORD_LINE();
	if (case_matches(pc)) {
		DEREF(POP());
		NEXT_AT(pc->target_jmp);
	}
	NEXT();

L_line_range:
	if (!pc->triggered)
		NEXT();
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp);

L_cond_pair: {
	Node *t1 = LOOP_TOP_SCALAR();
	bool d = eval_condition(t1);
	DEREF(t1);
	Instruction *ip = pc->line_range;
	if (!ip->triggered && d) {
		eval_state.stack_ptr--;
		ip->triggered = 1;
		NEXT_AT(ip->target_jmp);
	}
	REPLACE(make_boolean(ip->triggered || d));
	ip->triggered ^= d ? 1 : 0;
	NEXT_AT(pc->target_jmp);
}

L_arrayfor_init:
	RECORD_LINE();
	if (!arrayfor_init())
		NEXT_AT(pc->target_jmp);
	NEXT();

L_arrayfor_incr:
	if (arrayfor_next(pc))
		NEXT();
	RECORD_LINE_AT_JUMP();
	NEXT_AT(pc->target_jmp);

L_arrayfor_final:
	free_arrayfor(POP());
	NEXT();

L_delete: {
	RECORD_LINE();
	Node *array = POP_ARRAY();
	do_delete(array, (int) pc->expr_count);
	eval_state.stack_ptr -= pc->expr_count;
	NEXT();
}

L_delete_loop: {
	RECORD_LINE();
	Node *array = POP_ARRAY();
	Node **lhs = POP_ADDRESS();
	do_delete_loop(array, lhs);
	NEXT();
}

L_print:
	RECORD_LINE();
	do_print((int) pc->expr_count, (int) pc->redir_type);
	NEXT();
L_print_rec:
	RECORD_LINE();
	do_print_rec((int) pc->expr_count, (int) pc->redir_type);
	NEXT();
L_printf:
	RECORD_LINE();
	do_printf((int) pc->expr_count, (int) pc->redir_type);
	NEXT();

	/* ------------------------------------------------ functions */
L_func_call: {
	Node *f = pc->func_node;
	if (f == nullptr || f->type != Node_func)
		NEXT_AT(call_function(pc));
	NEXT_AT(setup_frame(pc));
}
L_indirect_func_call:
	RECORD_LINE();
	NEXT_AT(call_indirect(pc));

	/* Code after the call without a line of its own (a sort's stop, say)
	 * follows the return as the last line that ran. */
L_return: {
	Node *t1 = LOOP_POP_SCALAR();
	StackItem *marker = eval_state.stack_bottom + eval_state.frame_ptr->marker_index;
	Instruction *ni;
	if (eval_state.stack_ptr == marker) {
		/* The value takes the marker's item. */
		eval_state.stack_ptr--;
		ni = restore_frame(*marker);
		*marker = t1;
		eval_state.stack_ptr = marker;
	} else {
		RECORD_LINE();
		ni = unwind_stack(eval_state.frame_ptr->marker_index);
		PUSH(t1);
	}
	if (ni->source_line <= 0)
		RECORD_LINE();
	NEXT_AT(ni);
}

	/* ------------------------------------------------ record loop */
L_newfile:		NEXT_AT(op_newfile(pc));
L_after_beginfile:	NEXT_AT(op_after_beginfile(pc));
L_get_record:
	/* The next record is most often in the buffer already. */
	if (io_state.curfile != nullptr && get_record_line_filter(pc) == nullptr && read_buffered_record(io_state.curfile))
		NEXT();
	NEXT_AT(op_get_record(pc));
L_after_endfile:	NEXT_AT(op_after_endfile(pc));
L_getline:		RECORD_LINE(); NEXT_AT(op_K_getline(pc));
L_getline_redir:	RECORD_LINE(); NEXT_AT(op_K_getline_redir(pc));
L_nextfile:		RECORD_LINE(); NEXT_AT(op_K_nextfile(pc));
L_atexit:		NEXT_AT(op_atexit(pc));
L_next:			RECORD_LINE(); NEXT_AT(do_next(pc));
L_exit:			RECORD_LINE(); NEXT_AT(do_exit(pc));

	/* ------------------------------------------------ bookkeeping */
L_rule:
	core_state.currule = (RuleKind) pc->in_rule;
	core_state.source = rule_source_file(pc);
	NEXT();
L_func:
	core_state.source = rule_source_file(pc);
	NEXT();
L_exec_count:
	if (do_profile())
		pc->exec_count++;
	NEXT();
L_lint:
	RECORD_LINE();
	do_lint_step(pc);
	NEXT();
L_no_op:
	NEXT();
L_stop:
	return 0;
}

#undef INTERP_POST
#undef DISPATCH
#undef RECORD_LINE
#undef RECORD_LINE_AT_JUMP
#undef CHECK_SCALAR
#undef LOOP_POP_SCALAR
#undef LOOP_TOP_SCALAR
#undef LOOP_POP_NUMBER
#undef LOOP_FIELD_SLOT
#undef FOLDS_POP
#undef FOLDS_JMP_FALSE
#undef FOLDS_LENGTH
#undef NEXT_AT
#undef NEXT
#undef BINARY
#undef DIVISOR
#undef ASSIGN_OP
#undef INCREMENT
#undef COMPARE
