// The hub without sockets: polls and posts through its "/api/rtc" handler, time from a fake clock.
#include "host/hub.hpp"
#include "host/router.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace belvane {
namespace {

using namespace std::chrono;
using nlohmann::json;

// 2024-03-05T06:07:08.1234567Z
const WallTime kStart =
    sys_days{year{2024} / 3 / 5} + hours(6) + minutes(7) + seconds(8) + nanoseconds(123456700);

class HubTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  HttpReply get(const std::string& query) {
    return rtc(hub, HttpRequest{"GET", "/api/rtc?" + query, "", false, ""}, query);
  }
  HttpReply send(const std::string& body, const std::string& method = "POST") {
    return rtc(hub, HttpRequest{method, "/api/rtc", "", false, body}, "");
  }
  json poll(const std::string& query) {
    const HttpReply reply = get(query);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return json::parse(reply.body);
  }
  void signal(const std::string& room, const std::string& from, const std::string& to,
              const std::string& payload = "1") {
    ASSERT_EQ(send(R"({"op":"signal","room":")" + room + R"(","from":")" + from + R"(","to":")" +
                   to + R"(","kind":"offer","payload":)" + payload + "}")
                  .status,
              200u);
  }
  void busPost(const std::string& room, const std::string& from) {
    ASSERT_EQ(send(R"({"op":"bus","room":")" + room + R"(","from":")" + from + R"(","payload":0})")
                  .status,
              200u);
  }
  static std::vector<std::int64_t> ids(const json& list) {
    std::vector<std::int64_t> out;
    for (const auto& item : list) out.push_back(item["id"].get<std::int64_t>());
    return out;
  }
  static std::vector<std::string> peerIds(const json& reply) {
    std::vector<std::string> out;
    for (const auto& peer : reply["peers"]) out.push_back(peer["id"]);
    std::sort(out.begin(), out.end());
    return out;
  }
  void advance(nanoseconds step) {
    clock->wall += duration_cast<system_clock::duration>(step);
    clock->mono += step;
  }

  std::shared_ptr<HubTime> clock = std::make_shared<HubTime>(HubTime{kStart, {}});
  Hub hub{[c = clock] { return *c; }};
};

TEST_F(HubTest, FirstPollListsOnlyThePollerAndIsExact) {
  const HttpReply reply = get("room=bv12345&peer=p1&name=Ann");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"bus":[],"peers":[{"id":"p1","name":"Ann",)"
                        R"("Seen":"2024-03-05T06:07:08.1234567Z"}],"signals":[]})"
                        "\n");
  EXPECT_EQ(reply.header("Content-Type"), "application/json");
  EXPECT_EQ(reply.header("Cache-Control"), "no-store");
}

TEST_F(HubTest, PostAnswersOkExactly) {
  const HttpReply reply = send(R"({"op":"bus","room":"r","from":"a","payload":1})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"ok":true})");
  EXPECT_EQ(reply.header("Content-Type"), "application/json");
  EXPECT_EQ(reply.header("Cache-Control"), "no-store");
}

TEST_F(HubTest, SignalsGoToTheirRecipientInOrderAfterSince) {
  signal("r", "a", "b");
  signal("r", "b", "a");
  signal("r", "a", "b");
  signal("other", "a", "b");
  signal("r", "a", "a"); // addressed to oneself: delivered too
  EXPECT_EQ(ids(poll("room=r&peer=b")["signals"]), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(ids(poll("room=r&peer=b&since=1")["signals"]), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(ids(poll("room=r&peer=b&since=3")["signals"]), (std::vector<std::int64_t>{}));
  EXPECT_EQ(ids(poll("room=r&peer=a")["signals"]), (std::vector<std::int64_t>{2, 5}));
  const std::string body = get("room=r&peer=b&since=2").body;
  EXPECT_NE(body.find(R"("signals":[{"id":3,"from":"a","kind":"offer","payload":1,"To":"b"}])"),
            std::string::npos)
      << body;
}

TEST_F(HubTest, BusSkipsOwnMessages) {
  busPost("r", "a");
  busPost("r", "b");
  busPost("r", "a");
  busPost("s", "b");
  EXPECT_EQ(ids(poll("room=r&peer=a")["bus"]), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(ids(poll("room=r&peer=b")["bus"]), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(ids(poll("room=r&peer=c&busSince=2")["bus"]), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(get("room=r&peer=c&busSince=3").body.substr(0, 9), R"({"bus":[])");
}

TEST_F(HubTest, CursorParsing) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"7", 7},
      {"5x", 5},
      {"12abc", 12},
      {"abc", 0},
      {"-3", 0},
      {"+3", 0},
      {" 4", 0},
      {"007", 7},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999999", kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCursor(c.text), c.value) << c.text;
}

TEST_F(HubTest, CursorsFilterThroughThePoll) {
  for (int i = 0; i < 6; ++i) signal("r", "a", "b");
  for (int i = 0; i < 6; ++i) busPost("r", "a");
  const struct {
    const char* since;
    std::size_t count;
  } cases[] = {
      {"", 6}, {"abc", 6}, {"5x", 1}, {"-2", 6}, {"6", 0}, {"4", 2}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    const json reply = poll(std::string("room=r&peer=b&since=") + c.since + "&busSince=" + c.since);
    EXPECT_EQ(reply["signals"].size(), c.count) << c.since;
    EXPECT_EQ(reply["bus"].size(), c.count) << c.since;
  }
}

TEST_F(HubTest, TrimmingKeepsTheNewestAndIdsGoOn) {
  for (int i = 0; i < 400; ++i) signal("r", "a", "b");
  EXPECT_EQ(poll("room=r&peer=b")["signals"].size(), 400u);
  signal("r", "a", "b"); // the 401st
  auto got = ids(poll("room=r&peer=b")["signals"]);
  ASSERT_EQ(got.size(), 200u);
  EXPECT_EQ(got.front(), 202);
  EXPECT_EQ(got.back(), 401);
  signal("r", "a", "b");
  got = ids(poll("room=r&peer=b")["signals"]);
  EXPECT_EQ(got.size(), 201u);
  EXPECT_EQ(got.back(), 402);

  for (int i = 0; i < 120; ++i) busPost("r", "a");
  EXPECT_EQ(poll("room=r&peer=b")["bus"].size(), 120u);
  busPost("r", "a"); // the 121st
  auto bus = ids(poll("room=r&peer=b")["bus"]);
  ASSERT_EQ(bus.size(), 60u);
  EXPECT_EQ(bus.front(), 62);
  EXPECT_EQ(bus.back(), 121);
  busPost("other", "a"); // one counter for all rooms
  EXPECT_EQ(ids(poll("room=other&peer=b")["bus"]), (std::vector<std::int64_t>{122}));
}

TEST_F(HubTest, PresenceExpiresAfterThirtySeconds) {
  const struct {
    nanoseconds after;
    bool listed;
  } cases[] = {{seconds(29), true},
               {seconds(30), true},
               {seconds(30) + nanoseconds(1), false},
               {seconds(31), false}};
  for (const auto& c : cases) {
    Hub fresh{[c2 = clock] { return *c2; }};
    auto reply = rtc(fresh, HttpRequest{"GET", "", "", false, ""}, "room=r&peer=old");
    advance(c.after);
    // A poll in another room prunes too.
    rtc(fresh, HttpRequest{"GET", "", "", false, ""}, "room=elsewhere&peer=x");
    reply = rtc(fresh, HttpRequest{"GET", "", "", false, ""}, "room=r&peer=new");
    const bool listed = reply.body.find(R"("id":"old")") != std::string::npos;
    EXPECT_EQ(listed, c.listed) << c.after.count();
  }
}

TEST_F(HubTest, LatestPollSetsNameAndSeen) {
  poll("room=r&peer=a&name=first");
  advance(seconds(20));
  poll("room=r&peer=a&name=second");
  advance(seconds(20)); // 40 s after the first poll, 20 s after the second
  const json reply = poll("room=r&peer=b");
  EXPECT_EQ(peerIds(reply), (std::vector<std::string>{"a", "b"}));
  for (const auto& peer : reply["peers"]) {
    if (peer["id"] == "a") {
      EXPECT_EQ(peer["name"], "second");
    }
  }
}

TEST_F(HubTest, LeaveRemovesOnlyThatPeer) {
  poll("room=r&peer=a");
  poll("room=r&peer=b");
  EXPECT_EQ(send(R"({"op":"leave","room":"r","peer":"a"})").body, R"({"ok":true})");
  EXPECT_EQ(send(R"({"op":"leave","room":"nobody-here","peer":"a"})").body, R"({"ok":true})");
  EXPECT_EQ(send(R"({"op":"leave"})").body, R"({"ok":true})");
  EXPECT_EQ(peerIds(poll("room=r&peer=c")), (std::vector<std::string>{"b", "c"}));
}

TEST_F(HubTest, ErrorRepliesAreExact) {
  const struct {
    const char* method;
    const char* query;
    const char* body;
    unsigned status;
    const char* text;
  } cases[] = {
      {"GET", "", "", 400, R"({"error":"invalid query"})"},
      {"GET", "room=r", "", 400, R"({"error":"invalid query"})"},
      {"GET", "peer=p", "", 400, R"({"error":"invalid query"})"},
      {"GET", "room=&peer=p", "", 400, R"({"error":"invalid query"})"},
      {"POST", "", "", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", "   ", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", "[]", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", R"("signal")", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", "42", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", R"({"op":"bus")", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", R"({"op":"bus",})", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", R"({'op':'bus'})", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", R"({"op":"bus","payload":01})", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", "{\"op\":\"bus\",\"from\":\"a\tb\"}", 400, R"({"error":"invalid JSON"})"},
      {"POST", "", "null", 400, R"({"error":"invalid request"})"},
      {"POST", "", "{}", 400, R"({"error":"invalid request"})"},
      {"POST", "", R"({"op":"shout"})", 400, R"({"error":"invalid request"})"},
      {"POST", "", R"({"op":7})", 400, R"({"error":"invalid request"})"},
      {"POST", "", R"({"op":"Signal"})", 400, R"({"error":"invalid request"})"},
      {"PUT", "", "", 405, R"({"error":"method not allowed"})"},
      {"HEAD", "room=r&peer=p", "", 405, R"({"error":"method not allowed"})"},
      {"OPTIONS", "", "", 405, R"({"error":"method not allowed"})"},
      {"get", "room=r&peer=p", "", 405, R"({"error":"method not allowed"})"},
  };
  for (const auto& c : cases) {
    const HttpReply reply = rtc(hub, HttpRequest{c.method, "", "", false, c.body}, c.query);
    SCOPED_TRACE(std::string(c.method) + " " + c.query + " " + c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, std::string(c.text) + "\n");
    EXPECT_EQ(reply.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply.header("Cache-Control"), "no-store");
    EXPECT_EQ(reply.header("Content-Length"), "");
  }
  // None of them changed the hub: ids start at 1 and nobody but the poller is listed.
  signal("r", "a", "b");
  EXPECT_EQ(ids(poll("room=r&peer=b")["signals"]), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(peerIds(poll("room=r&peer=b")), (std::vector<std::string>{"b"}));
}

TEST_F(HubTest, PostBodyIsReadLeniently) {
  const struct {
    const char* body;
    const char* signals; // what b's poll then shows
  } cases[] = {
      // Trailing text after the first value is ignored.
      {R"({"op":"signal","room":"r","to":"b","from":"a","payload":1} trailing [)",
       R"({"id":1,"from":"a","kind":"","payload":1,"To":"b"})"},
      // Members that are not strings count as empty; the operation still runs.
      {R"({"op":"signal","room":"r","to":"b","from":5,"kind":null})",
       R"({"id":2,"from":"","kind":"","payload":null,"To":"b"})"},
      // A repeated member keeps its last value.
      {R"({"op":"bus","op":"signal","room":"r","to":"x","to":"b","payload":"p"})",
       R"({"id":3,"from":"","kind":"","payload":"p","To":"b"})"},
      // White space around the members and escapes in names and values.
      {" \n{ \"\\u006fp\" : \"signal\" , \"room\":\"r\",\"to\":\"\\u0062\",\"kind\":\"\\u00e9\"}",
       R"({"id":4,"from":"","kind":"é","payload":null,"To":"b"})"},
  };
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_EQ(send(c.body).body, R"({"ok":true})") << c.body;
    if (!expected.empty()) expected += ',';
    expected += c.signals;
  }
  const std::string body = get("room=r&peer=b").body;
  EXPECT_NE(body.find("\"signals\":[" + expected + "]}"), std::string::npos) << body;
  // A signal without "to" is stored but reaches nobody; it still takes an id.
  EXPECT_EQ(send(R"({"op":"signal","room":"r"})").body, R"({"ok":true})");
  signal("r", "a", "b");
  EXPECT_EQ(ids(poll("room=r&peer=b&since=4")["signals"]), (std::vector<std::int64_t>{6}));
}

TEST_F(HubTest, PayloadIsKeptVerbatimButCompact) {
  const struct {
    const char* posted;
    const char* shown;
  } cases[] = {
      {"1.0", "1.0"},
      {"1e400", "1e400"},
      {"-0.000", "-0.000"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"{ \"b\" : [ 1 , 2 ] ,\n \"a\" : { } }", R"({"b":[1,2],"a":{}})"},
      {R"("\u00e9 \/ é")", R"("\u00e9 \/ é")"},
      {R"("a b")", R"("a b")"},
      {R"("\" <b>&")", R"("\" \u003cb\u003e\u0026")"},
      {"\"\xE2\x80\xA8\xE2\x80\xA9\"", R"("\u2028\u2029")"},
      {"\"bad \xFF byte\"", "\"bad \xFF byte\""},
      {"null", "null"},
      {"[true,false,null]", "[true,false,null]"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(send(std::string(R"({"op":"bus","room":"p","from":"a","payload":)") + c.posted + "}")
                  .status,
              200u)
        << c.posted;
  }
  ASSERT_EQ(send(R"({"op":"bus","room":"p","from":"a"})").status, 200u);
  std::string expected = R"({"bus":[)";
  int id = 0;
  for (const auto& c : cases) {
    expected += R"({"id":)" + std::to_string(++id) + R"(,"from":"a","payload":)" + c.shown + "},";
  }
  expected += R"({"id":)" + std::to_string(++id) + R"(,"from":"a","payload":null}],"peers")";
  EXPECT_EQ(get("room=p&peer=b").body.substr(0, expected.size()), expected);
}

TEST_F(HubTest, StringMembersAreEscapedHtmlSafe) {
  // Query text: name with markup, separators, control bytes and an invalid byte.
  const std::string reply =
      get("room=r&peer=a&name=%3Cb%3E%26%E2%80%A8%E2%80%A9%0A%01%22%5C%FFok%C3%A9").body;
  EXPECT_NE(reply.find(R"("name":"\u003cb\u003e\u0026\u2028\u2029\n\u0001\"\\\ufffdoké")"),
            std::string::npos)
      << reply;
  // Posted text: an invalid byte inside a JSON string is read as U+FFFD.
  send("{\"op\":\"signal\",\"room\":\"r\",\"to\":\"a\",\"from\":\"x\xC3(y\",\"kind\":\"<\"}");
  const std::string mail = get("room=r&peer=a").body;
  EXPECT_NE(mail.find("\"from\":\"x\xEF\xBF\xBD(y\",\"kind\":\"\\u003c\""), std::string::npos)
      << mail;
}

TEST_F(HubTest, ConcurrentPostsGetDistinctIds) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 40; ++i) {
        rtc(hub,
            HttpRequest{"POST", "", "", false,
                        R"({"op":"signal","room":"r)" + std::to_string(t % 2) +
                            R"(","to":"b","payload":0})"},
            "");
        rtc(hub, HttpRequest{"GET", "", "", false, ""}, "room=r0&peer=p" + std::to_string(t));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto all = ids(poll("room=r0&peer=b")["signals"]);
  const auto more = ids(poll("room=r1&peer=b")["signals"]);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_TRUE(std::is_sorted(more.begin(), more.end()));
  all.insert(all.end(), more.begin(), more.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 320u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<std::int64_t>(i + 1));
}

} // namespace
} // namespace belvane
