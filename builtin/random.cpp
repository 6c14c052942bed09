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

namespace {

/* Table types 0 .. 4: degree (table length) and distance between the taps. */
const int degrees[5] = {0, 7, 15, 31, 63};
const int seps[5] = {0, 3, 1, 3, 1};
const int max_types = 5;

/* The type-3 table in use until a table is installed; its word 0 records type 3. */
uint32_t randtbl[32] = {3};

uint32_t *state = &randtbl[1];
int rand_type = 3;
int rand_deg = 31;
int rand_sep = 3;
uint32_t *fptr = &randtbl[4];
uint32_t *rptr = &randtbl[1];
uint32_t *end_ptr = &randtbl[32];

/* The built-ins' own table (64 words), installed at the first rand or srand. */
uint32_t istate[64];
bool firstrand = true;
int32_t save_seed = 1;

/* The current table's type and rear position, kept in the word before it. */
void save_position()
{
	state[-1] = rand_type == 0 ? 0 : (uint32_t) (max_types * (rptr - state) + rand_type);
}

void ensure_table()
{
	if (!firstrand)
		return;
	(void) tesk_initstate(1, istate, sizeof(istate));
	firstrand = false;
	(void) tesk_setstate(istate);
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
	state[0] = seed;
	if (rand_type == 0) {
		for (int i = 0; i < 50; i++)
			(void) tesk_random();
		return;
	}
	for (int i = 1; i < rand_deg; i++)
		state[i] = (uint32_t) good_rand((int32_t) state[i - 1]);
	fptr = &state[rand_sep];
	rptr = &state[0];
	for (int i = 0; i < 10 * rand_deg; i++)
		(void) tesk_random();
}

uint32_t *tesk_initstate(uint32_t seed, uint32_t *arg_state, long n)
{
	uint32_t *ostate = &state[-1];
	save_position();
	if (n < 8) {
		std::fprintf(stderr, "random: not enough state (%ld bytes); ignored.\n", n);
		return nullptr;
	}
	rand_type = n < 32 ? 0 : n < 64 ? 1 : n < 128 ? 2 : n < 256 ? 3 : 4;
	rand_deg = degrees[rand_type];
	rand_sep = seps[rand_type];
	state = &arg_state[1];
	end_ptr = &state[rand_deg];
	tesk_srandom(seed);
	save_position();
	return ostate;
}

uint32_t *tesk_setstate(uint32_t *arg_state)
{
	uint32_t *ostate = &state[-1];
	save_position();
	uint32_t w = arg_state[0];
	rand_type = (int) (w % max_types);
	uint32_t rear = w / max_types;
	rand_deg = degrees[rand_type];
	rand_sep = seps[rand_type];
	state = &arg_state[1];
	if (rand_type > 0) {
		rptr = &state[rear];
		fptr = &state[(rear + rand_sep) % rand_deg];
	}
	end_ptr = &state[rand_deg];
	return ostate;
}

uint32_t tesk_random()
{
	if (rand_type == 0) {
		state[0] = (uint32_t) good_rand((int32_t) state[0]) & 0x7fffffff;
		return state[0];
	}
	*fptr += *rptr;
	uint32_t i = *fptr >> 1;
	if (++fptr >= end_ptr) {
		fptr = state;
		++rptr;
	} else if (++rptr >= end_ptr)
		rptr = state;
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
	int32_t previous = save_seed;
	if (nargs == 0)
		save_seed = (int32_t) double_to_uint32((double) std::time(nullptr));
	else {
		Node *t = POP_SCALAR();
		if (do_lint() && (t->flags & (NUMBER | NUMCUR)) == 0)
			lintwarn(_("srand: received non-numeric argument"));
		save_seed = (int32_t) double_to_uint32(force_number(t)->numval);
		DEREF(t);
	}
	tesk_srandom((uint32_t) save_seed);
	return make_number((double) previous);
}
