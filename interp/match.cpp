/*
 * match.cpp: the one search that the match operators and the regular
 * expression cases of switch make: a regex node against a whole text,
 * through the regular-expression front end.
 */
#include "interp/interp.h"

#include "regex/re.h"

bool match_regex(Node *re, Node *subject)
{
	return research(re_update(re), subject->stptr, 0, subject->stlen, 0) >= 0;
}
