// Lua for tests that need the collector to run where a script cannot normally
// make it run: at any allocation, with a finalizer pending at every collection.
#pragma once

#include <string>

namespace testing_support {

// Defines the global function provokeCollector(onCollect). Once called, every
// allocation that may step the collector runs a whole cycle, and each cycle
// runs one finalizer that calls onCollect() and arms the next one. The engine
// stops the collector again at the end of the scenario pass, so a test
// provokes it in the frame where it wants the collections.
std::string ProvokedCollectorLua();

}  // namespace testing_support
