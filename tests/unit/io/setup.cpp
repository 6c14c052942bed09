/*
 * setup.cpp: brings up what the input tests run on, once, in the order
 * start-up uses. Every input buffer reads two bytes at a time, so record
 * ends fall on read boundaries everywhere.
 */
#include "io_helpers.h"
#include "tests/unit/support/runtime.h"

#include <cstdlib>

namespace {
struct StartUp : ::testing::Environment {
	void SetUp() override
	{
		setenv("AWKBUFSIZE", "2", 1);
		start_test_runtime();
		init_io();
	}
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);
}
