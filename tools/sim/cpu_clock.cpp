#include "tools/sim/cpu_clock.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Emscripten's clock() counts wall time; node knows the processor time.
EM_JS(double, nodeCpuMicroseconds, (), {
  const used = process.cpuUsage();
  return used.user + used.system;
});
#else
#include <ctime>
#endif

namespace belvane {

double processCpuSeconds() {
#ifdef __EMSCRIPTEN__
  return nodeCpuMicroseconds() / 1e6;
#else
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
#endif
}

} // namespace belvane
