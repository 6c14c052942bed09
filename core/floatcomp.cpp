/*
 * floatcomp.cpp: the rounding functions of the integer built-ins and the
 * hook that narrows unsigned integers before bit operations (nothing to
 * narrow on this platform).
 */
#include "core/awk.h"

#include <cmath>

double Floor(double d)
{
	return std::floor(d);
}

double Ceil(double d)
{
	return std::ceil(d);
}

uintmax_t adjust_uint(uintmax_t n)
{
	return n;
}
