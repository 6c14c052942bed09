/*
 * mpfr.cpp: the hooks of arbitrary-precision numbers. This build has no
 * arbitrary precision (-M is accepted and ignored), so they do nothing.
 */
#include "core/awk.h"

void set_PREC()
{
}

void set_ROUNDMODE()
{
}
