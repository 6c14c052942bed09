/*
 * setup.cpp: brings up what the array tests run on, once, in the order
 * start-up uses.
 */
#include "helpers.h"
#include "tests/unit/support/runtime.h"

void test_startup()
{
	start_test_runtime();
}

namespace {
struct StartUp : ::testing::Environment {
	void SetUp() override { test_startup(); }
};
const auto *env = ::testing::AddGlobalTestEnvironment(new StartUp);
}
