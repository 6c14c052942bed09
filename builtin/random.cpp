/*
 * random.cpp: rand and srand, and the generator behind them: an additive
 * lagged-feedback generator over a table of 32-bit words (the BSD
 * random() family), its table filled from the seed by the Park-Miller
 * minimal-standard generator. The word before a table records its type
 * and rear position while another table is in use.
 */
#include "builtin/builtin.h"

#include "array/array.h"

#include <ctime>

BuiltinState builtin_state;

namespace {

/* Table types 0 .. 4: degree (table length) and distance between the taps. */
const int degrees[5] = {0, 7, 15, 31, 63};
const int seps[5] = {0, 3, 1, 3, 1};
const int max_types = 5;

/* The current table's type and rear position, kept in the word before it. */
void save_position()
{
	BuiltinState &b = builtin_state;
	b.state[-1] = b.rand_type == 0 ? 0 : (uint32_t) (max_types * (b.rptr - b.state) + b.rand_type);
}

void ensure_table()
{
	if (!builtin_state.firstrand)
		return;
	(void) tesk_initstate(1, builtin_state.istate, sizeof(builtin_state.istate));
	builtin_state.firstrand = false;
	(void) tesk_setstate(builtin_state.istate);
}

}

/* 16807 * x mod (2^31 - 1) in Schrage's form, which never overflows 32 bits. */
int32_t good_rand(int32_t x)
{
	if (x == 0)
		return 520932930;
	int32_t hi = x / 127773;
	int32_t lo = x % 127773;
	x = 16807 * lo - 2836 * hi;
	if (x < 0)
		x += 0x7fffffff;
	return x;
}

void tesk_srandom(uint32_t seed)
{
	builtin_state.state[0] = seed;
	if (builtin_state.rand_type == 0) {
		for (int i = 0; i < 50; i++)
			(void) tesk_random();
		return;
	}
	for (int i = 1; i < builtin_state.rand_deg; i++)
		builtin_state.state[i] = (uint32_t) good_rand((int32_t) builtin_state.state[i - 1]);
	builtin_state.fptr = &builtin_state.state[builtin_state.rand_sep];
	builtin_state.rptr = &builtin_state.state[0];
	for (int i = 0; i < 10 * builtin_state.rand_deg; i++)
		(void) tesk_random();
}

uint32_t *tesk_initstate(uint32_t seed, uint32_t *arg_state, long n)
{
	uint32_t *ostate = &builtin_state.state[-1];
	save_position();
	if (n < 8) {
		std::fprintf(stderr, "random: not enough state (%ld bytes); ignored.\n", n);
		return nullptr;
	}
	builtin_state.rand_type = n < 32 ? 0 : n < 64 ? 1 : n < 128 ? 2 : n < 256 ? 3 : 4;
	builtin_state.rand_deg = degrees[builtin_state.rand_type];
	builtin_state.rand_sep = seps[builtin_state.rand_type];
	builtin_state.state = &arg_state[1];
	builtin_state.end_ptr = &builtin_state.state[builtin_state.rand_deg];
	tesk_srandom(seed);
	save_position();
	return ostate;
}

uint32_t *tesk_setstate(uint32_t *arg_state)
{
	uint32_t *ostate = &builtin_state.state[-1];
	save_position();
	uint32_t w = arg_state[0];
	builtin_state.rand_type = (int) (w % max_types);
	uint32_t rear = w / max_types;
	builtin_state.rand_deg = degrees[builtin_state.rand_type];
	builtin_state.rand_sep = seps[builtin_state.rand_type];
	builtin_state.state = &arg_state[1];
	if (builtin_state.rand_type > 0) {
		builtin_state.rptr = &builtin_state.state[rear];
		builtin_state.fptr = &builtin_state.state[(rear + builtin_state.rand_sep) % builtin_state.rand_deg];
	}
	builtin_state.end_ptr = &builtin_state.state[builtin_state.rand_deg];
	return ostate;
}

uint32_t tesk_random()
{
	if (builtin_state.rand_type == 0) {
		builtin_state.state[0] = (uint32_t) good_rand((int32_t) builtin_state.state[0]) & 0x7fffffff;
		return builtin_state.state[0];
	}
	*builtin_state.fptr += *builtin_state.rptr;
	uint32_t i = *builtin_state.fptr >> 1;
	if (++builtin_state.fptr >= builtin_state.end_ptr) {
		builtin_state.fptr = builtin_state.state;
		++builtin_state.rptr;
	} else if (++builtin_state.rptr >= builtin_state.end_ptr)
		builtin_state.rptr = builtin_state.state;
	return i;
}

Node *do_rand(int)
{
	ensure_table();
	return make_number((tesk_random() % 2147483647) / 2147483647.0);
}

Node *do_srand(int nargs)
{
	ensure_table();
	int32_t previous = builtin_state.save_seed;
	if (nargs == 0)
		builtin_state.save_seed = (int32_t) double_to_uint32((double) std::time(nullptr));
	else {
		Node *t = POP_SCALAR();
		if (do_lint() && (t->flags & (NUMBER | NUMCUR)) == 0)
			lintwarn(_("srand: received non-numeric argument"));
		builtin_state.save_seed = (int32_t) double_to_uint32(force_number(t)->numval);
		DEREF(t);
	}
	tesk_srandom((uint32_t) builtin_state.save_seed);
	return make_number((double) previous);
}
