// A test fixture with one Linux host of its own: a temporary folder for its PATH and marker
// files, and the host started on a port of the system's choosing with the test's arguments.
#pragma once

#include "host_process.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace belvane::test {

class OwnHostTest : public ::testing::Test {
protected:
  // Starts the host with `args` after its port, `opener` as the only browser opener on its PATH
  // and `env` besides PATH; a host that does not start fails the test.
  void startOwnHost(const std::vector<std::string>& args,
                    const std::string& opener = "#!/bin/sh\nexit 0\n",
                    std::vector<std::string> env = {}) {
    writeScript(dir_.path / "xdg-open", opener);
    HostCommand command{{BELVANE_BINARY}, std::move(env)};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    StartedHost started = startHost(onAnyPort(command), dir_.path);
    ASSERT_NE(started.port, 0) << "the host did not start: " << started.line << started.log;
    host_ = std::move(started.process);
    port_ = started.port;
  }

  TempDir dir_;
  std::unique_ptr<HostProcess> host_;
  unsigned short port_ = 0;
};

} // namespace belvane::test
