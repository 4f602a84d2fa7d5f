#pragma once
// Counts the allocations made through the global operator new in this test executable.
#include <cstdint>

namespace engine_test {

// Allocations made since the program started.
uint64_t Allocations();

}  // namespace engine_test
