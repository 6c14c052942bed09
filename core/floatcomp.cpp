/*
 * floatcomp.cpp: the hook that narrows unsigned integers before bit
 * operations (nothing to narrow on this platform).
 */
#include "core/awk.h"

uintmax_t adjust_uint(uintmax_t n)
{
	return n;
}
