// The ICE server setting: the entries it takes, the ones it refuses (with a reason that never
// quotes the entry, which may hold a password), the /api/ice body and its route, and the
// time-limited credentials signed with the TURN servers' shared secret.
#include "host/hmac_sha1.hpp"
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
      // Escapes: any character in a user or password, a comma above all.
      {"turn:duel:pa%2Css@t.example,stun:s.example",
       {{"turn:t.example", "duel", "pa,ss"}, {"stun:s.example", "", ""}}},
      {"turn:a%3Ab%25:%2c%40%20x@t.example", {{"turn:t.example", "a:b%", ",@ x"}}},
      {"turn:%C3%A9l%C3%A8ve:p@t.example", {{"turn:t.example", "\xC3\xA9l\xC3\xA8ve", "p"}}},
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
      {"turn:u:Hush9%0A@b.example", "its user or password holds a control character"},
      {"turn:u:Hush9%@b.example", "server 1: a % in its user or password starts no escape"},
      {"turn:u:Hush9%2@b.example", "a % in its user or password starts no escape"},
      {"turn:u%zz:Hush9@b.example", "a % in its user or password starts no escape"},
      // A comma written as it is splits the entry: said so, not "needs USER:PASSWORD@".
      {"turn:u:Hu,sh9@b.example", "server 1: a comma in its user or password splits it"},
      {"stun:a.example,turn:u:Hu,sh,9@b.example", "server 2: a comma in its user or password"},
      {"turn:u:Hu@sh,9@b.example", "server 1: a comma in its user or password"},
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
  const Router empty(root, hub, "7847", none, IceAnswer(std::vector<IceServer>{}));
  const Router set(
      root, hub, "7847", none,
      IceAnswer(parseIceServers(R"(stun:s.example,turn:a"<b:p\w&d@t.example:3478)", "--ice")));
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

std::string hex(const Sha1Digest& digest) {
  std::string out;
  for (const std::uint8_t byte : digest) {
    constexpr std::string_view digits = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// The published vectors of SHA-1 (FIPS 180) and HMAC-SHA1 (RFC 2202), padding edges included,
// and base64's padding (RFC 4648).
TEST(TurnSecret, Sha1HmacAndBase64MatchTheirStandards) {
  EXPECT_EQ(hex(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(hex(sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(hex(hmacSha1(std::string(20, '\x0b'), "Hi There")),
            "b617318655057264e28bc0b6fb378c8ef146be00");
  EXPECT_EQ(hex(hmacSha1("Jefe", "what do ya want for nothing?")),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(hex(hmacSha1(std::string(80, '\xaa'),
                         "Test Using Larger Than Block-Size Key - Hash Key First")),
            "aa4ae5e15272d00e95705637ce8a3b55ed402112");
  const struct {
    const char* text;
    const char* coded;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) {
    const std::string_view text = c.text;
    EXPECT_EQ(base64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), c.coded);
  }
}

// With the shared secret, a TURN server written without credentials gets a fresh account in
// every answer: the user name ends a day after the answer, the password is the user name signed.
TEST(TurnSecret, AnswersCarryFreshTimeLimitedCredentials) {
  const auto servers = parseIceServers(
      "stun:s.example,turn:t.example:3478,turn:ann:Fixed1@u.example", "--ice", true);
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_TRUE(servers[1].timeLimited);
  EXPECT_FALSE(servers[2].timeLimited);
  std::int64_t now = 1'700'000'000;
  const IceAnswer answer(servers, "Sekr1t", [&] { return now; });
  const auto [user, password] = timeLimitedCredentials("Sekr1t", now + TurnCredentialSeconds);
  EXPECT_EQ(user, "1700086400:belvane");
  // base64(HMAC-SHA1("Sekr1t", "1700086400:belvane")), as the TURN server computes it.
  const Sha1Digest mac = hmacSha1("Sekr1t", user);
  EXPECT_EQ(password, base64(mac.data(), mac.size()));
  EXPECT_EQ(answer.body(), R"({"iceServers":[{"urls":"stun:s.example"},)"
                           R"({"urls":"turn:t.example:3478","username":"1700086400:belvane",)"
                           R"("credential":")" +
                               password +
                               R"("},{"urls":"turn:u.example","username":"ann",)"
                               R"("credential":"Fixed1"}]})"
                               "\n");
  now += 60;
  EXPECT_NE(answer.body().find("\"1700086460:belvane\""), std::string::npos) << answer.body();
  EXPECT_EQ(describeIceServers(servers),
            "stun:s.example, turn:t.example:3478 (with time-limited credentials), turn:u.example "
            "(with user and password)");
}

// The secret and the list must fit together; neither the secret nor a password is ever quoted.
TEST(TurnSecret, SettingsRefuseASecretWithoutUseAndAServerWithoutEither) {
  const auto env = [](std::map<std::string, std::string, std::less<>> vars) -> Environment {
    return [vars](std::string_view name) -> std::optional<std::string> {
      const auto found = vars.find(name);
      if (found == vars.end()) return std::nullopt;
      return found->second;
    };
  };
  const HostSettings ok =
      readSettings({"--ice", "turn:t.example", "--turn-secret=Sekr1t"}, env({}));
  EXPECT_EQ(ok.turnSecret, "Sekr1t");
  EXPECT_TRUE(ok.ice.value().at(0).timeLimited);
  const HostSettings fromEnv =
      readSettings({}, env({{"BELVANE_ICE", "turn:t.example"}, {"BELVANE_TURN_SECRET", "Sekr1t"}}));
  EXPECT_EQ(fromEnv.turnSecret, "Sekr1t");
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string, std::less<>> vars;
    const char* says;
  } cases[] = {
      {{"--turn-secret", "Sekr1t"}, {}, "--turn-secret is given, but no TURN server"},
      {{"--ice", "turn:u:Hush9@t.example", "--turn-secret", "Sekr1t"},
       {},
       "no TURN server of the ICE list (--ice, BELVANE_ICE) takes it"},
      {{}, {{"BELVANE_TURN_SECRET", "Sekr1t"}}, "BELVANE_TURN_SECRET is given, but"},
      {{"--ice", "turn:t.example", "--turn-secret="}, {}, "bad TURN secret from --turn-secret"},
      {{"--ice", "turn:t.example"}, {}, "needs USER:PASSWORD@ before its host (or the host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      readSettings(c.args, env(c.vars));
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
      EXPECT_EQ(text.find("Sekr1t"), std::string::npos) << text;
      EXPECT_EQ(text.find("Hush9"), std::string::npos) << text;
    }
  }
}

} // namespace
} // namespace belvane
