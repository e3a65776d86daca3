// The host's settings from a command line and an environment given as tables: defaults, the
// flag's two forms, the flag over the variable, and every malformed value a start-up error.
#include "host/settings.hpp"

#include <gtest/gtest.h>
#include <map>

namespace belvane {
namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string, std::less<>>;

// Runs readSettings on tables in place of a real command line and environment, so no test depends
// on the variables of the machine it runs on. The lookup passed in returns nothing for a name
// missing from the table, and the text, even if empty, for one that is there. Good input is
// checked through the returned HostSettings, bad input through the text of the SettingsError
// thrown.
HostSettings read(const Args& args, const Env& env) {
  return readSettings(args, [&](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(name);
    // Unset and empty must stay apart: an unset BELVANE_PORT leaves the default 7847, an empty one
    // is an error.
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
}

TEST(Settings, PortFromFlagOrVariable) {
  const struct {
    const char* what;
    Args args;
    Env env;
    unsigned short port;
  } cases[] = {
      {"nothing given", {}, {}, 7847},
      {"flag", {"--port", "8000"}, {}, 8000},
      {"flag with =", {"--port=9"}, {}, 9},
      {"variable", {}, {{"BELVANE_PORT", "8123"}}, 8123},
      {"flag over variable", {"--port", "8001"}, {{"BELVANE_PORT", "8002"}}, 8001},
      {"flag over a malformed variable", {"--port", "8001"}, {{"BELVANE_PORT", "x"}}, 8001},
      {"any free port", {"--port", "0"}, {}, 0},
      {"highest", {}, {{"BELVANE_PORT", "65535"}}, 65535},
      {"leading zeros", {"--port", "00080"}, {}, 80},
      {"last flag wins", {"--port", "1", "--port", "2"}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A given flag settles the port without the variable being judged, so --port 8001 works even
    // beside BELVANE_PORT=x. Digits are read as decimal despite leading zeros: 00080 is 80.
    EXPECT_EQ(read(c.args, c.env).port, c.port);
  }
}

TEST(Settings, LimitsByName) {
  const HostSettings defaults = read({}, {});
  // Each --limit sets one name and they add up. In the one-argument form the first = ends the flag
  // and the second splits name from value: header-seconds=2 sets two seconds.
  const HostSettings set = read({"--limit", "rooms=9", "--limit=header-seconds=2", "--limit",
                                 "guess-burst=5", "--limit", "connections-per-address=3"},
                                {});
  EXPECT_EQ(defaults.limits.hub.rooms, 256u);
  EXPECT_EQ(set.limits.hub.rooms, 9u);
  EXPECT_EQ(set.limits.connections.header, std::chrono::seconds(2));
  EXPECT_EQ(set.limits.hub.guessBurst, 5);
  EXPECT_EQ(set.limits.connections.perAddress, 3u);
  // Compared with the defaults rather than a number, so a changed default does not break this
  // check.
  EXPECT_EQ(set.limits.hub.peersPerRoom, defaults.limits.hub.peersPerRoom) << "the rest stay";
}

TEST(Settings, MalformedIsAStartUpErrorThatSaysWhy) {
  const struct {
    Args args;
    Env env;
    const char* says; // part of the error's text
  } cases[] = {
      {{"--port"}, {}, "--port needs a value"},
      {{"--port", ""}, {}, "bad port \"\" from --port"},
      {{"--port", "abc"}, {}, "bad port \"abc\" from --port: give a whole number from 0 to 65535"},
      {{"--port", "65536"}, {}, "bad port \"65536\""},
      {{"--port", "123456"}, {}, "bad port \"123456\""},
      {{"--port", "-1"}, {}, "bad port \"-1\""},
      {{"--port", "+80"}, {}, "bad port \"+80\""},
      {{"--port", " 80"}, {}, "bad port \" 80\""},
      {{"--port", "80x"}, {}, "bad port \"80x\""},
      {{"--port=8.5"}, {}, "bad port \"8.5\""},
      {{}, {{"BELVANE_PORT", "http"}}, "bad port \"http\" from BELVANE_PORT"},
      {{}, {{"BELVANE_PORT", ""}}, "bad port \"\" from BELVANE_PORT"},
      {{"8000"}, {}, "unknown argument \"8000\"; usage: belvane [--port N"},
      {{"-port", "8000"}, {}, "unknown argument \"-port\""},
      {{"--portx=1"}, {}, "unknown argument \"--portx\""},
      {{"--limit", "rooms"}, {}, "bad --limit \"rooms\": give NAME=VALUE"},
      {{"--limit", "rooms=0"}, {}, "bad --limit \"rooms=0\""},
      {{"--limit", "rooms=-3"}, {}, "bad --limit"},
      {{"--limit", "room=3"}, {}, "NAME one of rooms, rooms-per-address"},
      {{"--limit=header-seconds=1.5"}, {}, "bad --limit \"header-seconds=1.5\""},
  };
  // The port rows sit on both sides of the limits: 65535 is accepted in the test above, 65536 is
  // refused here. Signs, spaces and trailing letters are refused too, not skipped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      read(c.args, c.env);
      // Reached only if read did not throw; without it an accepted bad value would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      // Only a part of the message is looked for, so the rest of its wording may change.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

} // namespace
} // namespace belvane
