/*
 * parse_fuzz.cpp: fuzz target of the lexer and parser. Input: one byte
 * of run modes (bit 0 lint, bit 1 POSIX, bit 2 traditional, bit 3
 * intervals, bit 4 pretty-print layout, bit 5 old-awk lint, bit 6
 * non-decimal data), then the program text. The parse must end in
 * success, in reported errors or in a clean fatal error, without a
 * crash, an internal error or a leak (a leak after a fatal error, which
 * ends tesk, is none). Every input is parsed in the
 * main context, whose instructions, sources, functions and variables are
 * dropped afterwards. @include and @load are left out: they would read
 * or load files by name; so are texts whose regular expressions would
 * expand too far (fuzz_too_many_copies).
 */
#include "tests/fuzz/fuzz_support.h"
#include "parser/parser.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

/* The variables that exist before any program: they stay. */
std::set<Node *> initial_variables;

uint32_t modes_of(uint8_t bits)
{
	uint32_t flags = fuzz_dialect_modes(bits);
	if ((bits & 8) != 0)
		flags |= DF_RE_INTERVAL;
	if ((bits & 16) != 0)
		flags |= DF_PRETTY_PRINT;
	if ((bits & 32) != 0)
		flags |= DF_LINT_OLD;
	if ((bits & 64) != 0 && (flags & DF_TRADITIONAL) == 0)
		flags |= DF_NON_DECIMAL_DATA;
	return flags;
}

void remember_initial_variables()
{
	Node **vars = variable_list();
	for (Node **v = vars; *v != nullptr; v++)
		initial_variables.insert(*v);
	efree(vars);
}

/* PROCINFO and ENVIRON are made once per run, when a program first names them. */
bool made_once(const Node *var)
{
	return std::strcmp(var->vname, "PROCINFO") == 0 || std::strcmp(var->vname, "ENVIRON") == 0;
}

/*
 * A parse that failed inside a function leaves its parameters installed;
 * they are taken out unreleased, as the function owns them.
 */
void forget_parameters()
{
	size_t count;
	Node **list = assoc_list(symbol_state.param_table, "@unsorted", SORT_ASORTI, &count);
	for (size_t i = 0; i < count; i++) {
		symbol_state.param_table->array_func->remove(symbol_state.param_table, list[2 * i]);
		unref(list[2 * i]);
	}
	efree(list);
}

void forget_program()
{
	free_source_entries(symbol_state.srcfiles);
	forget_parameters();
	Node **funcs = function_list(false);
	for (Node **f = funcs; *f != nullptr; f++)
		if ((*f)->type == Node_func)
			destroy_symbol(*f);
	efree(funcs);
	Node **vars = variable_list();
	for (Node **v = vars; *v != nullptr; v++)
		if (initial_variables.count(*v) == 0 && !made_once(*v))
			destroy_symbol(*v);
	efree(vars);
	free_bcpool(&symbol_state.curr_ctxt->pool);
	symbol_state.curr_ctxt->rules.next = nullptr;
	symbol_state.curr_ctxt->rules.lasti = &symbol_state.curr_ctxt->rules;
	code_block = nullptr;
}

int parse_text(std::string &text)
{
	reset_parser();
	add_srcfile(SOURCE_CMDLINE, text.data(), symbol_state.srcfiles, nullptr, nullptr);
	return parse_program(&code_block);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_runtime();
	if (initial_variables.empty())
		remember_initial_variables();
	if (size < 1)
		return 0;
	std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
	text.resize(std::strlen(text.c_str()));
	if (text.find("@include") != std::string::npos || text.find("@load") != std::string::npos ||
	    fuzz_too_many_copies(text.data(), text.size()))
		return 0;
	fuzz_begin_input();
	run_modes.do_flags = modes_of(data[0]);
	resetup();
	bool fatal = fuzz_ends_in_fatal([&] { (void) parse_text(text); });
	forget_program();
	if (!fatal) {
		(void) parse_text(text);
		forget_program();
	}
	run_modes.do_flags = 0;
	resetup();
	return 0;
}
