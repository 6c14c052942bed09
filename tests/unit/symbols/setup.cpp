/*
 * setup.cpp: brings up what the symbol-table tests run on, once: the
 * whole runtime, since the special variables name the hooks of every
 * layer.
 */
#include "tests/unit/array/helpers.h"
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
