/*
 * helpers.h: the compile helper of the parser tests and the listing of
 * compiled code they compare.
 */
#ifndef TESK_TESTS_UNIT_PARSER_HELPERS_H
#define TESK_TESTS_UNIT_PARSER_HELPERS_H

#include "parser/parser.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

struct Compiled {
	int status = 0;
	std::string listing;	/* print_code_listing of the whole program */
	std::string diagnostics;	/* what went to standard error */
};

/* Drops the sources and user functions of the current context. */
void forget_program();
/* Compiles command-line program text under the given run modes. */
Compiled compile(const std::string &text, uint32_t flags = 0);
/*
 * The listing of the BEGIN rule "BEGIN { body }" alone, from the line
 * after its Op_rule to the line before the END marker.
 */
std::string begin_code(const std::string &body, uint32_t flags = 0);
/* Compiles the given sources (kind, name or text) in order. */
Compiled compile_sources(const std::vector<std::pair<int, std::string>> &sources, uint32_t flags = 0);

/*
 * Writes a compact listing of the instruction chain starting at code,
 * one instruction a line (opcode name and its operands), and of every
 * user function after it.
 */
void print_code_listing(FILE *fp, Instruction *code);

#endif
