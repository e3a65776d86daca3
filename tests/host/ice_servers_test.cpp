// The ICE server setting: the entries it takes, the ones it refuses (with a reason that never
// quotes the entry, which may hold a password), the /api/ice body and its route.
#include "host/ice_servers.hpp"
#include "host/router.hpp"
#include "host/settings.hpp"
#include "test_pack.hpp"

#include <gtest/gtest.h>
#include <map>

namespace belvane {
namespace {

TEST(IceServers, ParsesStunAndTurnEntries) {
  using Servers = std::vector<IceServer>;
  const struct {
    const char* text;
    Servers servers;
  } cases[] = {
      {"stun:stun.example.org:3478", {{"stun:stun.example.org:3478", "", ""}}},
      {"stun:stun.example.org", {{"stun:stun.example.org", "", ""}}},
      {"STUNS:10.0.0.1:5349", {{"stuns:10.0.0.1:5349", "", ""}}},
      {"stun:[2001:db8::1]:3478", {{"stun:[2001:db8::1]:3478", "", ""}}},
      {"turn:user:pass@turn.example.org:3478", {{"turn:turn.example.org:3478", "user", "pass"}}},
      {"turns:ann:p:a@ss@turn.example.org?transport=tcp",
       {{"turns:turn.example.org?transport=tcp", "ann", "p:a@ss"}}},
      {"turn:u:p@[::1]:3479?transport=udp", {{"turn:[::1]:3479?transport=udp", "u", "p"}}},
      {"stun:stun.example.org:3478,turn:user:pass@turn.example.org:3478",
       {{"stun:stun.example.org:3478", "", ""}, {"turn:turn.example.org:3478", "user", "pass"}}},
      {" stun:a.example , stun:b.example ",
       {{"stun:a.example", "", ""}, {"stun:b.example", "", ""}}},
      {"none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Servers parsed = parseIceServers(c.text, "--ice");
    ASSERT_EQ(parsed.size(), c.servers.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(parsed[i].url, c.servers[i].url);
      EXPECT_EQ(parsed[i].username, c.servers[i].username);
      EXPECT_EQ(parsed[i].credential, c.servers[i].credential);
    }
  }
}

// Every malformed list carries the password "Hush9": the error says which entry and why,
// and holds no part of the entry.
TEST(IceServers, MalformedEntriesAreStartUpErrorsThatQuoteNothing) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "the list is empty"},
      {"stun:a.example,,turn:u:Hush9@b.example", "server 2: it is empty"},
      {"turn:u:Hush9@b.example,", "server 2: it is empty"},
      {"Hush9", "server 1: it has no scheme"},
      {"http://u:Hush9@b.example", "server 1: its scheme is not stun:, stuns:, turn: or turns:"},
      {"turn:u:Hush9.b.example:3478", "server 1: a TURN server needs USER:PASSWORD@"},
      {"turn:uHush9@b.example", "server 1: a TURN server needs a user and a password"},
      {"turn::Hush9@b.example", "server 1: a TURN server needs a user and a password"},
      {"turn:Hush9:@b.example", "server 1: a TURN server needs a user and a password"},
      {"turn:b.example:3478", "server 1: a TURN server needs USER:PASSWORD@"},
      {"turn://u:Hush9@b.example", "server 1: write it without \"//\""},
      {"stun:u:Hush9@b.example", "server 1: a STUN server takes no user or password"},
      {"stun:a.example?transport=udp", "server 1: a STUN server takes no ?transport="},
      {"turn:u:Hush9@b.example?transport=sctp", "server 1: the only query a TURN server takes"},
      {"turn:u:Hush9@b.example:0", "server 1: its port is not a whole number from 1 to 65535"},
      {"turn:u:Hush9@b.example:65536", "its port is not a whole number"},
      {"turn:u:Hush9@b.example:34x", "its port is not a whole number"},
      {"turn:u:Hush9@b.example:", "its port is not a whole number"},
      {"turn:u:Hush9@", "server 1: its host is not a host name"},
      {"turn:u:Hush9@-b.example", "its host is not a host name"},
      {"turn:u:Hush9@b..example", "its host is not a host name"},
      {"turn:u:Hush9@b example", "its host is not a host name"},
      {"turn:u:Hush9@[b.example]", "its host is not a host name"},
      {"turn:u:Hu\nsh9@b.example", "its user or password holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseIceServers(c.text, "BELVANE_ICE");
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      const std::string text = e.what();
      EXPECT_TRUE(text.starts_with("bad ICE servers from BELVANE_ICE: ")) << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
      EXPECT_NE(text.find("turn:USER:PASSWORD@HOST[:PORT]"), std::string::npos) << text;
      EXPECT_EQ(text.find("Hush"), std::string::npos) << text;
      EXPECT_EQ(text.find("b.example"), std::string::npos) << text;
    }
  }
}

TEST(IceServers, FlagOverVariable) {
  const std::map<std::string, std::string, std::less<>> env{
      {"BELVANE_ICE", "turn:v:Var1@v.example"}};
  const Environment lookup = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
  const auto urlsOf = [](const HostSettings& settings) {
    std::vector<std::string> urls;
    for (const auto& server : settings.ice.value()) urls.push_back(server.url);
    return urls;
  };
  EXPECT_EQ(urlsOf(readSettings({}, lookup)), std::vector<std::string>{"turn:v.example"});
  EXPECT_EQ(urlsOf(readSettings({"--ice", "stun:f.example"}, lookup)),
            std::vector<std::string>{"stun:f.example"});
  EXPECT_EQ(urlsOf(readSettings({"--ice=none"}, lookup)), std::vector<std::string>{});
  EXPECT_FALSE(readSettings({}, [](std::string_view) { return std::nullopt; }).ice.has_value());
  // A mistyped flag is named without its value.
  try {
    readSettings({"--ices=turn:u:Hush9@b.example"}, lookup);
    ADD_FAILURE() << "accepted";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()).find("Hush9"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("unknown argument \"--ices\""), std::string::npos);
  }
}

TEST(IceServers, LogNamesServersWithoutCredentials) {
  const auto servers = parseIceServers("stun:s.example:3478,turn:ann:Hush9@t.example", "--ice");
  EXPECT_EQ(describeIceServers(servers),
            "stun:s.example:3478, turn:t.example (with user and password)");
  EXPECT_EQ(describeIceServers({}), "none");
}

// The route answers every method alike, never cached, in the browser's RTCIceServer form.
TEST(IceServers, RouteAnswersTheSetting) {
  const std::string pack = test::makePack({{"index.html", "<!doctype html>"}});
  const WebRoot root = WebRoot::mount(pack);
  Hub hub;
  const auto none = [] { return std::nullopt; };
  const Router unset(root, hub, "7847", none);
  const Router empty(root, hub, "7847", none, std::vector<IceServer>{});
  const Router set(root, hub, "7847", none,
                   parseIceServers(R"(stun:s.example,turn:a"<b:p\w&d@t.example:3478)", "--ice"));
  const struct {
    const Router* router;
    const char* method;
    const char* body;
  } cases[] = {
      {&unset, "GET", "{\"iceServers\":null}\n"},
      {&empty, "GET", "{\"iceServers\":[]}\n"},
      {&set, "GET",
       R"({"iceServers":[{"urls":"stun:s.example"},{"urls":"turn:t.example:3478",)"
       R"("username":"a\"\u003cb","credential":"p\\w\u0026d"}]})"
       "\n"},
      {&set, "POST", nullptr},
      {&set, "HEAD", nullptr},
  };
  const std::string setBody(set.handle({"GET", "/api/ice", "", false, ""}).content());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + (c.body ? c.body : ""));
    const HttpReply reply = c.router->handle({c.method, "/api/ice?x=1", "", false, "body"});
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.content(), c.body ? std::string(c.body) : setBody);
    EXPECT_EQ(reply.headOnly, std::string(c.method) == "HEAD");
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    EXPECT_EQ(reply.header("Cache-Control"), "no-store");
  }
  // Near misses are the page, as every other unknown path.
  EXPECT_EQ(set.handle({"GET", "/api/ice/", "", false, ""}).content(), "<!doctype html>");
}

} // namespace
} // namespace belvane
