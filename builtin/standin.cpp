/*
 * standin.cpp: stand-ins for the built-in functions that are not built
 * yet. Each ends the run with a fatal "not available" message; whoever
 * builds a built-in deletes its stand-in here.
 */
#include "builtin/builtin.h"

#include <cctype>

#define STANDIN(fn, word) \
	Node *fn(int) { fatal(_("%s: not available"), word); }
