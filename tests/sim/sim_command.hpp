#pragma once
// Runs a built belvane-sim command line (native, or the WebAssembly build under node) and reads
// its JSON summary without the timing figures, which differ from run to run.
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace belvane::test {

struct SimRun {
  int status = -1;
  std::string out;
};

// `command` is the runner (with its interpreter, if any); `args` its options.
inline SimRun runCommand(const std::string& command, const std::string& args) {
  const std::string line = command + " " + args + " 2>&1";
  SimRun run;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    run.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline nlohmann::json untimed(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return j;
  for (const char* key : {"seconds", "ticksPerSecond"}) j.erase(key);
  for (const char* key : {"seconds", "ticksPerSecond", "cpuSeconds", "ticksPerCpuSecond"}) {
    j["totals"].erase(key);
  }
  return j;
}

} // namespace belvane::test
