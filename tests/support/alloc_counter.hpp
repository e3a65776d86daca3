#pragma once
// Counts every global allocation of the test binary that links alloc_counter.cpp, for the
// proofs that hot paths allocate nothing.

namespace belvane::test {

// Allocations made through the global operator new since the program started.
long allocationCount();

} // namespace belvane::test
