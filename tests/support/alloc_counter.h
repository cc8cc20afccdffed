// Counts heap allocations made through operator new, for tests and benchmarks that hold
// a steady frame to allocating nothing. Linked into the test and benchmark binaries only.
#pragma once
#include <cstdint>

namespace af::testing {

// Allocations made by any thread since the process started.
std::uint64_t allocationCount();

}  // namespace af::testing
