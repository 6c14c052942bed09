/*
 * oldext.cpp: an old-style library for extension(): its init function
 * registers old_sum on Node cells through the functions that the tesk
 * executable exports and answers 42; its unload function says so.
 */
#include "extension/ext.h"

#include <cstdio>

/* old_sum(a [, b]): the sum of its arguments; a is required. */
static Node *do_old_sum(int nargs)
{
	double sum = 0;
	for (int i = 0; i < (nargs > 2 ? nargs : 2); i++) {
		Node *t = get_actual_argument(i, i > 0, false);
		if (t != nullptr)
			sum += force_number(t)->numval;
	}
	return make_number(sum);
}

extern "C" Node *dlload(Node *obj, void *handle)
{
	make_old_builtin("old_sum", do_old_sum, 2);
	return make_number(42);
}

extern "C" void dlunload()
{
	std::printf("oldext unloaded\n");
}
