// The settings of the real host programs over real sockets: the port comes from --port or
// BELVANE_PORT (the flag wins, 0 lets the system pick), and the start-up line, the browser
// launch and the LAN list all name the port actually bound. A malformed value ends the start
// with status 1 before anything listens or opens, and never repeats a password it was given.
// These hosts never touch the default port.
#include "host_process.hpp"
#include "wine.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace belvane {
namespace {

using namespace belvane::test;

const std::string kOpener = "#!/bin/sh\necho \"$@\" >> \"$BELVANE_TEST_MARK\"\n";

std::string waitForFile(const fs::path& path) {
  std::string text;
  for (int i = 0; i < 200 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = readFile(path);
  }
  return text;
}

class PortSetting : public ::testing::Test {
protected:
  void SetUp() override { writeScript(dir_.path / "xdg-open", kOpener); }

  HostCommand linuxHost(std::vector<std::string> args, std::vector<std::string> env) const {
    HostCommand command{{BELVANE_BINARY}, std::move(env)};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env.push_back("BELVANE_TEST_MARK=" + mark().string());
    return command;
  }
  fs::path mark() const { return dir_.path / "opened"; }

  // Starts the host and checks that everything names the port it bound; returns that port.
  unsigned short startsOnItsPort(const HostCommand& command) {
    HostProcess host(command, dir_.path);
    const std::string line = host.readLine(" Belvane http");
    const unsigned short port = portOfStartLine(line);
    EXPECT_NE(port, 0) << "no start-up line: " << line << host.readAll(std::chrono::seconds(1));
    if (port == 0) return 0;
    Client client(port);
    EXPECT_EQ(client.send("GET", "/").result_int(), 200u);
    const auto urls = nlohmann::json::parse(client.send("GET", "/api/lan").body())["urls"];
    for (const auto& url : urls) {
      EXPECT_TRUE(url.get<std::string>().ends_with(":" + std::to_string(port))) << url;
    }
    EXPECT_EQ(waitForFile(mark()), "http://127.0.0.1:" + std::to_string(port) + "/\n");
    return port;
  }

  TempDir dir_;
};

TEST_F(PortSetting, ListensLogsAndOpensOnTheChosenPort) {
  const unsigned short fromVariable = freePort();
  unsigned short fromFlag = freePort();
  while (fromFlag == fromVariable) fromFlag = freePort();
  const std::string variable = "BELVANE_PORT=" + std::to_string(fromVariable);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    unsigned short port; // 0: any but the default
  } cases[] = {
      {"the system's pick", {"--port", "0"}, {}, 0},
      {"the variable", {}, {variable}, fromVariable},
      {"the flag over the variable", {"--port=" + std::to_string(fromFlag)}, {variable}, fromFlag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(mark());
    const unsigned short port = startsOnItsPort(linuxHost(c.args, c.env));
    if (c.port != 0) {
      EXPECT_EQ(port, c.port);
    }
    EXPECT_NE(port, 7847);
  }
}

TEST_F(PortSetting, MalformedValueEndsTheStartWithStatusOne) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* says;
  } cases[] = {
      {{"--port", "78470"}, {}, "bad port \"78470\" from --port: give a whole number"},
      {{"--port"}, {}, "--port needs a value"},
      {{}, {"BELVANE_PORT=x"}, "bad port \"x\" from BELVANE_PORT"},
      {{"--colour", "red"}, {}, "unknown argument \"--colour\""},
      {{},
       {"BELVANE_ICE=turn:ann:Hush9.turn.example"},
       "bad ICE servers from BELVANE_ICE: server 1"},
      {{"--ice=stun:a.example,stun:ann:Hush9@b.example"}, {}, "from --ice: server 2: a STUN"},
      {{"--ise=turn:ann:Hush9@b.example"}, {}, "unknown argument \"--ise\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    fs::remove(mark());
    HostProcess host(linuxHost(c.args, c.env), dir_.path);
    EXPECT_EQ(host.waitExit(std::chrono::seconds(10)), 1);
    const std::string err = host.readAll(std::chrono::seconds(1));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(err.find("Belvane http"), std::string::npos) << err;
    EXPECT_EQ(err.find("Hush9"), std::string::npos) << err;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readFile(mark()), "");
  }
}

// The Windows program reads the same flag (its command line arrives through Wine).
TEST_F(PortSetting, WindowsHostTakesTheFlag) {
  const std::string wine = findWine64();
  if (wine.empty()) GTEST_SKIP() << "wine64 is not installed: the Windows host is not run";
  ASSERT_EQ(ensureWinePrefix(wine, BELVANE_WINE_PREFIX), "");
  const unsigned short wanted = freePort();
  HostCommand command = wineHost(wine, BELVANE_WINDOWS_EXE, BELVANE_WINE_PREFIX);
  command.argv.push_back("--port");
  command.argv.push_back(std::to_string(wanted));
  command.env.push_back("BELVANE_TEST_MARK=" + mark().string());
  EXPECT_EQ(startsOnItsPort(command), wanted);
}

} // namespace
} // namespace belvane
