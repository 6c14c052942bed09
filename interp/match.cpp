/*
 * match.cpp: the one search that the match operators and the regular
 * expression cases of switch make: a regex node against a whole text,
 * through the regular-expression front end.
 */
#include "interp/interp.h"

#include "regex/re.h"

bool match_regex(Node *re, Node *subject)
{
	CompiledRegex *rp = re_update(re);
	int flags = avoid_dfa(re, subject->stptr, subject->stlen) ? SEARCH_WANT_POSITION : 0;
	return research(rp, subject->stptr, 0, subject->stlen, flags) >= 0;
}
