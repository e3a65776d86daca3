// Wine for the black-box tests of the Windows host: Debian's wine64 with a prefix of the tests'
// own, so the Windows program runs over the machine's real sockets.
#pragma once

#include "host_process.hpp"

#include <string>
#include <vector>

namespace belvane::test {

// The wine64 loader, or empty when Wine is not installed.
inline std::string findWine64() {
  for (const char* candidate : {"/usr/bin/wine64", "/usr/lib/wine/wine64"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// Besides the prefix: quiet unless asked, and no offer to install .NET or a browser engine.
inline std::vector<std::string> wineEnv(const fs::path& prefix, const std::string& debug) {
  return {"WINEPREFIX=" + prefix.string(), "WINEDEBUG=" + debug,
          "WINEDLLOVERRIDES=mscoree,mshtml=d"};
}

// The Windows host under Wine. A cold Wine session starts its own services first, which takes
// seconds on a small machine, hence the longer wait for the start-up line.
inline HostCommand wineHost(const std::string& wine, const fs::path& exe, const fs::path& prefix,
                            const std::string& debug = "-all") {
  return {{wine, exe.string()}, wineEnv(prefix, debug), std::chrono::seconds(90)};
}

// Makes the prefix on first use ("wineboot --init"); empty when it is there, else why not.
inline std::string ensureWinePrefix(const std::string& wine, const fs::path& prefix) {
  if (fs::exists(prefix / "system.reg")) return {};
  fs::create_directories(prefix);
  std::vector<std::string> env = wineEnv(prefix, "-all");
  env.push_back("PATH=/usr/bin:/bin");
  env.push_back("HOME=/nonexistent");
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  std::string program = wine;
  char boot[] = "wineboot";
  char init[] = "--init";
  char* argv[] = {program.data(), boot, init, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return "cannot start " + wine;
  }
  // The registry files are written when that Wine session ends, so only the status tells.
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "wineboot --init failed (status " + std::to_string(status) + ")";
  }
  return {};
}

} // namespace belvane::test
