/*
 * context.cpp: compilation contexts and their instruction pools. Single
 * instructions come from a free list refilled 127 at a time; a wide
 * instruction gets a block of its own. A context (the main program, or a
 * debugger eval or condition) owns its pool, its rule and source lists
 * and the list of symbols installed while it was current; contexts form
 * a stack with the main context at the bottom.
 */
#include "core/awk.h"

#include <cassert>
#include <cstring>

void (*regex_free_hook)(CompiledRegex *rp);

enum { POOL_BLOCK_SLOTS = 127 };

/* The first slot of every pool block is its header. */
static Instruction *&next_block(Instruction *header) { return header->next; }
static long &slot_count(Instruction *header) { return header->operand1; }

static Instruction *new_block(long slots)
{
	Instruction *block;
	emalloc(block, Instruction *, (slots + 1) * sizeof(Instruction), "bcalloc");
	slot_count(block) = slots;
	next_block(block) = symbol_state.pool_list->block_list;
	symbol_state.pool_list->block_list = block;
	return block;
}

Instruction *bcalloc(OpCode op, int size, int srcline)
{
	/* the accessors of core/instr.h reach no further than the opcode's width */
	assert(size <= opcode_slots(op));
	Instruction *cp;
	if (size < 2) {
		if (symbol_state.pool_list->free_list == nullptr) {
			Instruction *block = new_block(POOL_BLOCK_SLOTS);
			for (int i = 1; i <= POOL_BLOCK_SLOTS; i++) {
				block[i].opcode = Op_illegal;
				block[i].next = i < POOL_BLOCK_SLOTS ? &block[i + 1] : nullptr;
			}
			symbol_state.pool_list->free_list = &block[1];
		}
		cp = symbol_state.pool_list->free_list;
		symbol_state.pool_list->free_list = cp->next;
		size = 1;
	} else
		cp = new_block(size) + 1;
	memset(cp, 0, size * sizeof(Instruction));
	cp->opcode = op;
	cp->source_line = srcline;
	return cp;
}

void bcfree(Instruction *cp)
{
	cp->opcode = Op_illegal;
	cp->next = symbol_state.pool_list->free_list;
	symbol_state.pool_list->free_list = cp;
}

/* Frees a regex node of a match or push instruction. */
static void free_regex_node(Node *m)
{
	if (m == nullptr)
		return;
	regex_free_hook(m->regex_compiled);
	regex_free_hook(m->regex_prev_compiled);
	unref(m->regex_expr);
	unref(m->regex_text);
	unref(m->regex_prev_text);
	freenode(m);
}

/* What an instruction owns, by opcode, from the opcode list. */
enum OwnedOperand : uint8_t { OWNS_nothing, OWNS_value, OWNS_regex, OWNS_name, OWNS_constant };

static const OwnedOperand owned_operand[] = {
#define OPCODE_OWNS(op, text, slots, handler, owns, print, list) OWNS_##owns,
	TESK_OPCODES(OPCODE_OWNS)
#undef OPCODE_OWNS
};

static void free_bc_internal(Instruction *cp)
{
	if (cp->opcode == Op_illegal || cp->opcode >= Op_final)
		cant_happen();
	switch (owned_operand[cp->opcode]) {
	case OWNS_nothing:
		break;
	case OWNS_value:
		unref(cp->memory);
		break;
	case OWNS_regex:
		free_regex_node(cp->memory);
		break;
	case OWNS_name:
		efree(cp->func_name);
		break;
	case OWNS_constant:
		unref(cp->const_value);
		break;
	}
}

void free_bcpool(InstructionPool *pool)
{
	Instruction *next;
	for (Instruction *block = pool->block_list; block != nullptr; block = next) {
		next = next_block(block);
		long slots = slot_count(block);
		if (slots == POOL_BLOCK_SLOTS) {
			for (long i = 1; i <= slots; i++)
				if (block[i].opcode != Op_illegal)
					free_bc_internal(&block[i]);
		} else if (block[1].opcode != Op_illegal)
			free_bc_internal(&block[1]);
		efree(block);
	}
	pool->block_list = nullptr;
	pool->free_list = nullptr;
}

Context *new_context()
{
	Context *ctxt;
	ezalloc(ctxt, Context *, sizeof(Context), "new_context");
	SourceFile *head;
	ezalloc(head, SourceFile *, sizeof(SourceFile), "new_context");
	head->next = head->prev = head;
	ctxt->sources = head;
	ctxt->rules.opcode = Op_list;
	ctxt->rules.lasti = &ctxt->rules;
	return ctxt;
}

void set_context(Context *ctxt)
{
	symbol_state.pool_list = &ctxt->pool;
	symbol_state.symbol_list = &ctxt->symbols;
	symbol_state.rule_list = &ctxt->rules;
	symbol_state.srcfiles = ctxt->sources;
	symbol_state.install_func = ctxt->install_hook;
	symbol_state.curr_ctxt = ctxt;
}

void push_context(Context *ctxt)
{
	ctxt->prev = symbol_state.curr_ctxt;
	if (symbol_state.curr_ctxt != nullptr) {
		symbol_state.curr_ctxt->saved_line = core_state.sourceline;
		symbol_state.curr_ctxt->saved_source = const_cast<char *>(core_state.source);
	}
	core_state.sourceline = 0;
	core_state.source = nullptr;
	set_context(ctxt);
	symbol_state.ctxt_level++;
}

void pop_context()
{
	Context *ctxt = symbol_state.curr_ctxt->prev;
	if (ctxt == nullptr)
		fatal(_("can not pop main context"));
	core_state.sourceline = ctxt->saved_line;
	core_state.source = ctxt->saved_source;
	set_context(ctxt);
	symbol_state.ctxt_level--;
}

bool in_main_context()
{
	return symbol_state.ctxt_level == 1;
}

void append_symbol(Node *r)
{
	Node *cell = getnode();
	memset(cell, 0, sizeof(*cell));
	cell->cell_symbol = r;
	cell->link = symbol_state.symbol_list->link;
	symbol_state.symbol_list->link = cell;
}

void release_symbols(Node *symlist, bool keep_globals)
{
	Node *next;
	for (Node *cell = symlist->link; cell != nullptr; cell = next) {
		next = cell->link;
		if (!keep_globals)
			destroy_symbol(cell->cell_symbol);
		freenode(cell);
	}
	symlist->link = nullptr;
}

void free_source_entries(SourceFile *head)
{
	for (SourceFile *s = head->next, *next; s != head; s = next) {
		next = s->next;
		efree(s->name);
		efree(s->path);
		efree(s->buf);
		efree(s->line_offset);
		efree(s);
	}
	head->next = head->prev = head;
}

void free_context(Context *ctxt, bool keep_globals)
{
	if (ctxt == nullptr)
		return;
	free_bcpool(&ctxt->pool);
	release_symbols(&ctxt->symbols, keep_globals);
	/* the sources of a context (an eval's or a condition's text) go with it */
	free_source_entries(ctxt->sources);
	efree(ctxt->sources);
	efree(ctxt);
}
