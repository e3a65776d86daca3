#pragma once
// Processor time of the whole process, for throughput figures on a shared machine where wall
// time depends on the other loads. Natively the kernel's count for this process; under node
// (the WebAssembly build of the runner) node's own count, which includes its compiler and
// garbage-collector threads.

namespace belvane {

double processCpuSeconds();

} // namespace belvane
