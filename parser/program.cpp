/*
 * program.cpp: the parse entry and the layout of the program: the fixed
 * steps that drive the input (new-file, get-record, at-exit and the rule
 * markers), the closing of each rule under its kind (append_rule), and
 * the joining of the kinds in execution order (mk_program).
 */
#include "parser/parse_int.h"
#include "core/instr.h"

#include <climits>

const char *const ruletab[RULE_KIND_COUNT] = {
#define X(kind, name) name,
	TESK_RULE_KINDS(X)
#undef X
};

ParserState parse_state;

void reset_parser()
{
	reset_lexer();
	ParserState fresh{};
	fresh.ftable = parse_state.ftable;
	fresh.ftable_records = parse_state.ftable_records;
	fresh.deferred_variables = parse_state.deferred_variables;
	parse_state = fresh;
}

/* The smallest positive, or the largest, source line of a pattern's code. */
static int find_line(Instruction *pattern, bool first)
{
	int lineno = 0;
	for (Instruction *ip = pattern->next; ip != nullptr; ip = ip == pattern->lasti ? nullptr : ip->next) {
		if (ip->source_line <= 0)
			continue;
		if (lineno == 0 || (first ? ip->source_line < lineno : ip->source_line > lineno))
			lineno = ip->source_line;
	}
	return lineno;
}

static Instruction *close_main_rule(Instruction *rp, Instruction *pattern, Instruction *action)
{
	Instruction *end = instruction(Op_no_op, 0);
	if (pattern == nullptr) {
		if (do_pretty_print())
			list_prepend(action, mk_exec_count(parse_state.action_first_line));
		rule_action_start(rp) = action->next;
		rule_code_end(rp) = end;
		rule_first_line(rp) = parse_state.action_first_line;
		rule_last_line(rp) = lexer.lastline;
		rp->source_line = parse_state.action_first_line;
		return list_prepend(list_append(action, end), rp);
	}
	list_append(pattern, instruction(Op_jmp_false, end_line(pattern)));
	pattern->lasti->target_jmp = end;
	rule_first_line(rp) = find_line(pattern, true);
	rp->source_line = rule_first_line(rp);
	if (action == nullptr) {
		rule_last_line(rp) = find_line(pattern, false);
		action = list_create(instruction(Op_K_print_rec, (int) rule_last_line(rp)));
		if (do_pretty_print())
			list_prepend(action, mk_exec_count(rp->source_line));
	} else {
		rule_last_line(rp) = lexer.lastline;
	}
	if (do_pretty_print()) {
		list_prepend(pattern, mk_exec_count(rp->source_line));
		list_prepend(action, mk_exec_count(rp->source_line));
	}
	rule_action_start(rp) = action->next;
	rule_code_end(rp) = end;
	return list_append(list_merge(list_prepend(pattern, rp), action), end);
}

Instruction *append_rule(Instruction *pattern, Instruction *action)
{
	Instruction *rp;
	Instruction *ip;
	if (parse_state.rule != RULE_MAIN) {
		rp = pattern;
		if (do_pretty_print())
			list_append(action, instruction(Op_no_op, 0));
		rule_action_start(rp) = action->next;
		rule_code_end(rp) = action->lasti;
		rule_first_line(rp) = pattern->source_line;
		rule_last_line(rp) = lexer.lastline;
		ip = list_prepend(action, rp);
	} else {
		rp = bcalloc(Op_rule, opcode_slots(Op_rule), 0);
		rp->in_rule = RULE_MAIN;
		rule_source_file(rp) = const_cast<char *>(core_state.source);
		ip = close_main_rule(rp, pattern, action);
	}
	list_append(symbol_state.rule_list, rule_entry(rp));
	Instruction *&block = parse_state.rule_block[parse_state.rule];
	if (block == nullptr)
		block = ip;
	else
		list_merge(block, ip);
	return block;
}

/* Appends l2 to l1 when both exist; answers the joined list. */
static Instruction *join(Instruction *l1, Instruction *l2)
{
	if (l1 == nullptr)
		return l2;
	if (l2 == nullptr)
		return l1;
	return list_merge(l1, l2);
}

static Instruction *with_marker(Instruction *block, Instruction *marker)
{
	return block == nullptr ? list_create(marker) : list_prepend(block, marker);
}

/* Only BEGIN rules: the input steps are dropped; the file parts serve a plain getline. */
static Instruction *begin_only_program(Instruction *begin_block, Instruction *end_block,
				       Instruction *beginfile_block, Instruction *endfile_block)
{
	bcfree(parse_state.ip_rec);
	bcfree(parse_state.ip_newfile);
	parse_state.ip_rec = parse_state.ip_newfile = nullptr;
	list_append(beginfile_block, instruction(Op_after_beginfile, 0));
	list_append(endfile_block, instruction(Op_after_endfile, 0));
	Instruction *cp = join(begin_block, end_block);
	list_append(cp, parse_state.ip_atexit);
	list_append(cp, instruction(Op_stop, 0));
	list_merge(cp, beginfile_block);
	return list_merge(cp, endfile_block);
}

/*
 * The regex of a line filter: the main rules are one rule whose pattern
 * is a regex constant matched against $0, so that the get-record step may
 * pass over the lines it does not match. Never when profiling or
 * debugging, which count or stop at every pattern test.
 */
static Node *line_filter(Instruction *prog_block)
{
	if (do_pretty_print() || do_profile() || do_debug())
		return nullptr;
	Instruction *rp = prog_block->next;
	if (rp->opcode != Op_rule || rule_code_end(rp) != prog_block->lasti)
		return nullptr;
	Instruction *pattern = rp->next;
	if (pattern->opcode != Op_match_rec || pattern->memory->type != Node_regex ||
	    pattern->next->opcode != Op_jmp_false)
		return nullptr;
	return pattern->memory;
}

static Instruction *main_program()
{
	Instruction *const *blocks = parse_state.rule_block;
	Instruction *end_block = blocks[RULE_END];
	Instruction *prog_block = blocks[RULE_MAIN];
	if (blocks[RULE_ENDFILE] != nullptr)
		parse_state.ip_rec->has_endfile = 1;
	Instruction *endfile_block = with_marker(blocks[RULE_ENDFILE], parse_state.ip_endfile);
	Instruction *beginfile_block = with_marker(blocks[RULE_BEGINFILE], parse_state.ip_beginfile);

	if (prog_block == nullptr) {
		if (end_block->next == end_block->lasti && blocks[RULE_BEGINFILE] == nullptr
		    && blocks[RULE_ENDFILE] == nullptr)
			return begin_only_program(blocks[RULE_BEGIN], end_block, beginfile_block, endfile_block);
		prog_block = list_create(instruction(Op_no_op, 0));
	} else {
		get_record_line_filter(parse_state.ip_rec) = line_filter(prog_block);
	}
	list_append(endfile_block, instruction(Op_after_endfile, 0));
	list_prepend(prog_block, parse_state.ip_rec);
	list_append(prog_block, instruction(Op_jmp, 0));
	prog_block->lasti->target_jmp = parse_state.ip_rec;
	list_append(beginfile_block, instruction(Op_after_beginfile, 0));

	Instruction *cp = list_merge(beginfile_block, prog_block);
	list_prepend(cp, parse_state.ip_newfile);
	list_merge(cp, endfile_block);
	list_merge(cp, end_block);
	cp = join(blocks[RULE_BEGIN], cp);
	list_append(cp, parse_state.ip_atexit);
	list_append(cp, instruction(Op_stop, 0));
	return cp;
}

Instruction *mk_program()
{
	Instruction **blocks = parse_state.rule_block;
	blocks[RULE_END] = with_marker(blocks[RULE_END], parse_state.ip_end);
	Instruction *cp;
	if (!in_main_context()) {
		cp = join(join(blocks[RULE_BEGIN], blocks[RULE_MAIN]), blocks[RULE_END]);
		list_append(cp, instruction(Op_stop, 0));
	} else {
		cp = main_program();
	}
	Instruction *first = cp->next;
	bcfree(cp);
	return first;
}

static void make_fixed_steps()
{
	parse_state.ip_end = instruction(Op_no_op, 0);
	if (!in_main_context()) {
		parse_state.ip_newfile = parse_state.ip_atexit = parse_state.ip_rec = nullptr;
		parse_state.ip_beginfile = parse_state.ip_endfile = nullptr;
		return;
	}
	parse_state.ip_endfile = instruction(Op_no_op, 0);
	parse_state.ip_beginfile = instruction(Op_no_op, 0);
	parse_state.ip_rec = bcalloc(Op_get_record, opcode_slots(Op_get_record), 0);
	parse_state.ip_newfile = bcalloc(Op_newfile, opcode_slots(Op_newfile), 0);
	parse_state.ip_newfile->target_jmp = parse_state.ip_end;
	parse_state.ip_newfile->target_endfile = parse_state.ip_endfile;
	newfile_target_get_record(parse_state.ip_newfile) = parse_state.ip_rec;
	parse_state.ip_rec->target_newfile = parse_state.ip_newfile;
	parse_state.ip_atexit = instruction(Op_atexit, 0);
}

/* What the debugger's breakpoints, the printer and the line filter take
 * for granted of each marker once a parse has succeeded: a main rule ends
 * at its closing no-op, a function at its implicit return. */
static void check_rule_markers()
{
	for (Instruction *entry = symbol_state.rule_list->next; entry != nullptr; entry = entry->next) {
		[[maybe_unused]] Instruction *rp = rule_of_entry(entry);
		assert(rp->opcode != Op_rule || rp->in_rule != RULE_MAIN || rule_code_end(rp)->opcode == Op_no_op);
		assert(rp->opcode != Op_func || rule_code_end(rp)->opcode == Op_K_return);
	}
}

int parse_program(Instruction **pcode)
{
	make_fixed_steps();
	SourceFile *first = symbol_state.srcfiles->next;
	while (first != symbol_state.srcfiles && first->kind == SOURCE_EXTLIB)
		first = first->next;
	parse_state.sourcefile = first;

	lexer_begin_parse();
	core_state.sourceline = 0;
	core_state.source = nullptr;
	for (auto &block : parse_state.rule_block)
		block = nullptr;
	parse_state.errcount = 0;
	parse_state.rule = RULE_NONE;
	parse_state.func_name_defined = nullptr;

	int ret = yyparse();
	*pcode = mk_program();
	finish_code_hook(*pcode);
	core_state.source = nullptr;
	core_state.sourceline = 0;
	if (ret == 0)
		check_funcs();
	if (ret == 0 && parse_state.errcount == 0)
		check_rule_markers();

	erealloc(eval_state.args_array, Node **, (parse_state.max_args + 2) * sizeof(Node *), "parse_program");
	return (ret != 0 || parse_state.errcount != 0) ? 1 : 0;
}
