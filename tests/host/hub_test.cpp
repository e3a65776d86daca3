// The hub without sockets: joins, polls and posts through its "/api/rtc" handler, time from a fake
// clock, every request from a given address.
#include "host/hub.hpp"
#include "host/router.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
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

// Fixture that calls the handler directly, so a test is a chain of plain function calls. The
// helpers keep two records on the test's side, the secrets handed out and the rooms made, so a
// test can name a peer and leave its credentials to them. Time moves when a test calls advance, so
// rates and expiry can be checked to the nanosecond without sleeping.
class HubTest : public ::testing::Test {
protected:
  // Sets the zone before each test, so a conversion that went through local time gives the same
  // text on every machine. tzset makes the C library take up the changed variable.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // A poll carries its secret in this header, while a post carries it inside the JSON body. An
  // empty secret leaves the header unset, which is how the tests ask without one.
  static HttpRequest request(std::string method, std::string body, std::string secret = {},
                             std::string address = "10.0.0.1") {
    HttpRequest r;
    r.method = std::move(method);
    r.body = std::move(body);
    if (!secret.empty()) r.authorization = "Bearer " + secret;
    r.remoteAddress = std::move(address);
    return r;
  }
  // The handler takes the query text as its own argument, without the leading question mark.
  HttpReply get(const std::string& query, const std::string& secret = {},
                const std::string& address = "10.0.0.1") {
    return rtc(hub, request("GET", "", secret, address), query);
  }
  // Sends the body as it is, so a post that must prove its sender has to go through withSecret
  // first. The method can be replaced to try ones the handler refuses.
  HttpReply send(const std::string& body, const std::string& method = "POST",
                 const std::string& address = "10.0.0.1") {
    return rtc(hub, request(method, body, {}, address), "");
  }
  // Returns the raw reply so that refusals can be checked as well. The JSON is glued together
  // without escaping, so room, peer and name must hold no quote or backslash.
  HttpReply joinReply(const std::string& room, const std::string& peer, bool make,
                      const std::string& name = "", const std::string& address = "10.0.0.1") {
    return send(R"({"op":"join","room":")" + room + R"(","peer":")" + peer + R"(","name":")" +
                    name + R"(","make":)" + (make ? "true" : "false") + "}",
                "POST", address);
  }
  // Enters `peer` into `room` (making it when it is not there) and keeps its secret.
  std::string enter(const std::string& room, const std::string& peer, const std::string& name = "",
                    const std::string& address = "10.0.0.1") {
    // Decided from the test's own record, not by asking the hub. A room stays in `made` after it
    // has expired or been left, so entering it again this way would ask to join, not to make it.
    const bool make = !made.contains(room);
    const HttpReply reply = joinReply(room, peer, make, name, address);
    // Reports the refusal's text first; the parse below would otherwise end the test with just a
    // type error about a missing secret.
    EXPECT_EQ(reply.status, 200u) << reply.body;
    made.insert(room);
    // Keyed as "room/peer", since the same peer id may be used in several rooms with a different
    // secret in each. Entering again replaces the old entry.
    return secrets[room + "/" + peer] = json::parse(reply.body)["secret"].get<std::string>();
  }
  // An unknown pair gives an empty string, and the lookup adds that entry to the map. It therefore
  // counts as a write and must not run on several threads at once.
  std::string secretOf(const std::string& room, const std::string& peer) {
    return secrets[room + "/" + peer];
  }
  // Polls as the peer itself, with the secret kept by enter. `extra` is appended as it stands, so
  // it starts with "&" and must already be percent-encoded. A `since` in it is more than a filter:
  // it lets the hub drop the mail up to that id.
  json poll(const std::string& room, const std::string& peer, const std::string& extra = "") {
    const HttpReply reply = get("room=" + room + "&peer=" + peer + extra, secretOf(room, peer));
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return json::parse(reply.body);
  }
  // Takes off the closing brace and puts it back after the new member: {"op":"leave"} becomes
  // {"op":"leave","secret":"..."}. The body must end in that brace, with no space after it, and
  // hold at least one member, or the added comma makes it invalid JSON.
  std::string withSecret(std::string body, const std::string& secret) {
    body.pop_back();
    return body + R"(,"secret":")" + secret + "\"}";
  }
  // `payload` is raw JSON text, so a string has to bring its own quotes. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  void signal(const std::string& room, const std::string& from, const std::string& to,
              const std::string& payload = "1") {
    const HttpReply reply =
        send(withSecret(R"({"op":"signal","room":")" + room + R"(","from":")" + from +
                            R"(","to":")" + to + R"(","kind":"offer","payload":)" + payload + "}",
                        secretOf(room, from)));
    ASSERT_EQ(reply.status, 200u) << reply.body;
  }
  // Like signal, but for the room's shared bus: it has no addressee, and the hub shows the message
  // to the other peers of the room.
  void busPost(const std::string& room, const std::string& from, const std::string& payload = "0") {
    const HttpReply reply = send(withSecret(R"({"op":"bus","room":")" + room + R"(","from":")" +
                                                from + R"(","payload":)" + payload + "}",
                                            secretOf(room, from)));
    ASSERT_EQ(reply.status, 200u) << reply.body;
  }
  // Keeps the order of the reply, so comparing the result also checks that the hub lists messages
  // by ascending id.
  static std::vector<std::int64_t> ids(const json& list) {
    std::vector<std::int64_t> out;
    for (const auto& item : list) out.push_back(item["id"].get<std::int64_t>());
    return out;
  }
  // Sorted, so that tests compare who is present without depending on the order in which the hub
  // lists them.
  static std::vector<std::string> peerIds(const json& reply) {
    std::vector<std::string> out;
    for (const auto& peer : reply["peers"]) out.push_back(peer["id"]);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Moves both clocks by the same step, as time passing on a real machine would. The wall clock
  // needs the cast because its tick may be coarser than a nanosecond.
  void advance(nanoseconds step) {
    clock->wall += duration_cast<system_clock::duration>(step);
    clock->mono += step;
  }

  // Shared with the hubs: each one's time function holds a copy of this pointer, so one advance is
  // seen by `hub` and by any hub a test builds itself. It has to be declared before `hub`, whose
  // initializer captures it.
  std::shared_ptr<HubTime> clock = std::make_shared<HubTime>(HubTime{kStart, {}});
  // Still at its defaults when `hub` is built from it. A test that needs other limits changes them
  // here and then builds a hub of its own.
  HubLimits limits;
  Hub hub{[c = clock] { return *c; }, limits};
  std::map<std::string, std::string> secrets;
  std::set<std::string> made;
};

// Compares the whole text, so the order of the members, the spelling of "Seen" and the final
// newline are all fixed. The time shows seven decimals: 123456700 ns after the second is written
// as .1234567.
TEST_F(HubTest, FirstPollListsOnlyThePollerAndItsHostAndIsExact) {
  const std::string secret = enter("bv12345", "p1", "Ann");
  // joinRoom in the socket tests cuts exactly this many characters out of the reply, so another
  // length would break it too.
  EXPECT_EQ(secret.size(), 32u);
  const HttpReply reply = get("room=bv12345&peer=p1&name=Ann", secret);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"bus":[],"host":"p1","peers":[{"id":"p1","name":"Ann",)"
                        R"("Seen":"2024-03-05T06:07:08.1234567Z"}],"signals":[]})"
                        "\n");
  EXPECT_EQ(reply.header("Content-Type"), "application/json");
  EXPECT_EQ(reply.header("Cache-Control"), "no-store");
}

// The rows run in order on one hub and build on each other: the first makes bv1 with h1 as its
// host, and the later ones meet that room and the peers already in it.
TEST_F(HubTest, JoiningMakesOrEntersARoomAndSaysWhoMadeIt) {
  // One past the longest peer id. The last row shows the other side of the limit, with 16
  // characters accepted; names likewise pass at 32 and fail at 33.
  const std::string tooLong(17, 'a');
  const struct {
    const char* room;
    std::string peer;
    bool make;
    std::string name;
    unsigned status;
    const char* body; // the error, or the host named on success
  } cases[] = {
      {"bv1", "h1", true, "Host", 200, "h1"},
      {"bv1", "g1", false, "Guest", 200, "h1"},
      {"bv1", "x1", true, "", 409, R"({"error":"room taken"})"},
      {"bv2", "g2", false, "", 404, R"({"error":"no such room"})"},
      {"bv1", "g1", false, "", 409, R"({"error":"peer id taken"})"},
      {"bv1", "h1", false, "", 409, R"({"error":"peer id taken"})"},
      {"bv1", "", false, "", 400, R"({"error":"invalid room, peer or name"})"},
      {"bv1", tooLong, false, "", 400, R"({"error":"invalid room, peer or name"})"},
      {"bv1", "a b", false, "", 400, R"({"error":"invalid room, peer or name"})"},
      {"bv1", "\xC3\xA9", false, "", 400, R"({"error":"invalid room, peer or name"})"},
      {"bv1", "g3", false, std::string(33, 'n'), 400, R"({"error":"invalid room, peer or name"})"},
      {"", "g3", true, "", 400, R"({"error":"invalid room, peer or name"})"},
      {"bv1", std::string(16, 'g'), false, std::string(32, 'n'), 200, "h1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " " + c.peer);
    const HttpReply reply = joinReply(c.room, c.peer, c.make, c.name);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
      const json body = json::parse(reply.body);
      // The room's maker is named to every joiner, so a guest learns from the join itself which
      // peer is the host.
      EXPECT_EQ(body["host"], c.body);
      EXPECT_EQ(body["secret"].get<std::string>().size(), 32u);
    } else {
      EXPECT_EQ(reply.body, std::string(c.body) + "\n");
    }
  }
  // Every join has its own secret.
  EXPECT_NE(enter("bv3", "a"), enter("bv3", "b"));
}

// What a stranger with the room's code can try, and what the pages then see: nothing changes.
TEST_F(HubTest, ForgedPostsPollsAndLeavesAreRefusedAndChangeNothing) {
  // The first to enter makes the room, so h1 is its host; enter then lets the other two join it.
  enter("bv1", "h1");
  enter("bv1", "g1");
  const std::string stranger = enter("bv1", "s1"); // has the code, so it may join as itself
  // Real mail and a real bus message are put in place first, so that a forged request which
  // removed or replaced something would show in the comparison.
  signal("bv1", "h1", "g1", R"({"sdp":"real"})");
  busPost("bv1", "h1", R"({"t":"go"})");
  // What both real peers see. These polls send no cursor and so acknowledge nothing, which lets
  // the same view be taken twice. "Seen" is removed because it tells when a peer was last there,
  // not what it may read.
  const auto view = [&] {
    json h = poll("bv1", "h1");
    json g = poll("bv1", "g1");
    for (json* v : {&h, &g}) {
      for (auto& peer : (*v)["peers"]) peer.erase("Seen");
    }
    return std::make_pair(h, g);
  };
  const auto before = view();
  const std::string g1 = secretOf("bv1", "g1");
  // A secret that is absent or belongs to another peer or room gives 403. The last two rows meet
  // an id and a room that are already held, which gives 409.
  const struct {
    const char* what;
    std::string body;  // a POST, or empty for the poll below
    std::string query; // a poll
    std::string secret;
    unsigned status;
  } cases[] = {
      {"bye on the bus under the guest's id",
       withSecret(R"({"op":"bus","room":"bv1","from":"g1","payload":{"t":"bye"}})", stranger), "",
       "", 403},
      {"pause on the bus under the host's id",
       withSecret(R"({"op":"bus","room":"bv1","from":"h1","payload":{"t":"pause"}})", stranger), "",
       "", 403},
      {"junk offer under the host's id",
       withSecret(
           R"({"op":"signal","room":"bv1","from":"h1","to":"g1","kind":"offer","payload":{"sdp":"junk"}})",
           stranger),
       "", "", 403},
      {"a signal with no secret",
       R"({"op":"signal","room":"bv1","from":"h1","to":"g1","kind":"offer"})", "", "", 403},
      {"a made-up secret",
       withSecret(R"({"op":"bus","room":"bv1","from":"h1","payload":1})", std::string(32, '0')), "",
       "", 403},
      {"the guest's secret in another room",
       withSecret(R"({"op":"bus","room":"bv2","from":"g1","payload":1})", g1), "", "", 403},
      {"leave for the guest", withSecret(R"({"op":"leave","room":"bv1","peer":"g1"})", stranger),
       "", "", 403},
      {"leave for the guest, no secret", R"({"op":"leave","room":"bv1","peer":"g1"})", "", "", 403},
      {"leave for a made-up peer",
       withSecret(R"({"op":"leave","room":"bv1","peer":"zz"})", stranger), "", "", 403},
      {"poll as the guest with the stranger's secret", "", "room=bv1&peer=g1&name=Mallory",
       stranger, 403},
      {"poll as the guest with no secret", "", "room=bv1&peer=g1", "", 403},
      {"poll as a made-up peer", "", "room=bv1&peer=hzzzzzz", stranger, 403},
      {"a second host by its id",
       withSecret(R"({"op":"join","room":"bv1","peer":"h1","make":false})", stranger), "", "", 409},
      {"the room made anew", R"({"op":"join","room":"bv1","peer":"h9","make":true})", "", "", 409},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpReply reply = c.body.empty() ? get(c.query, c.secret) : send(c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
  }
  // The view includes the peers' names, so it would also show if the refused poll had renamed g1
  // to Mallory.
  EXPECT_EQ(view(), before);
  // The hub writes the sender itself: the stranger's own offer is the stranger's.
  const HttpReply own = send(
      withSecret(R"({"op":"signal","room":"bv1","from":"s1","to":"g1","kind":"offer","payload":1})",
                 stranger));
  EXPECT_EQ(own.status, 200u);
  // The real offer has id 1 and is acknowledged here, so just the stranger's own offer is left.
  // That there is a single one shows that the refused signals left nothing in the mailbox.
  const json mail = poll("bv1", "g1", "&since=1")["signals"];
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]["from"], "s1");
  EXPECT_EQ(poll("bv1", "g1")["host"], "h1");
}

// Signal ids count across the whole hub, not per room or mailbox. The five posts below get 1 to 5
// in order, so b in r holds 1 and 3, a holds 2 and 5, and b in the other room holds 4.
TEST_F(HubTest, APollReturnsOnlyTheCallersMailAndDropsWhatItAcknowledged) {
  enter("r", "a");
  enter("r", "b");
  enter("other", "b");
  signal("r", "a", "b");
  signal("r", "b", "a");
  signal("r", "a", "b");
  signal("other", "b", "b"); // another room's mail stays there
  signal("r", "a", "a");     // addressed to oneself: delivered too
  EXPECT_EQ(ids(poll("r", "b")["signals"]), (std::vector<std::int64_t>{1, 3}));
  const std::size_t held = hub.storedBytes();
  // The cursor is the last id the caller has handled: with 1, message 1 is dropped and 3 comes
  // again. A page that loses a reply can therefore ask once more with its old cursor.
  EXPECT_EQ(ids(poll("r", "b", "&since=1")["signals"]), (std::vector<std::int64_t>{3}));
  EXPECT_LT(hub.storedBytes(), held) << "what b acknowledged is gone";
  EXPECT_EQ(ids(poll("r", "b", "&since=3")["signals"]), (std::vector<std::int64_t>{}));
  // The cursors b sent have not touched a's mail, nor the mail of the b in the other room checked
  // next.
  EXPECT_EQ(ids(poll("r", "a")["signals"]), (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(ids(poll("other", "b")["signals"]), (std::vector<std::int64_t>{4}));
  signal("r", "a", "b");
  // Checks the raw text because the order of the members and the capital in "To" would be lost in
  // parsing. The post gets id 6, the next one in the hub.
  const std::string body = get("room=r&peer=b&since=3", secretOf("r", "b")).body;
  EXPECT_NE(body.find(R"("signals":[{"id":6,"from":"a","kind":"offer","payload":1,"To":"b"}])"),
            std::string::npos)
      << body;
}

// Bus ids also run across rooms: r gets 1, 2 and 3, and s gets 4. That is why the later posts to r
// start at 5.
TEST_F(HubTest, BusSkipsOwnMessagesAndKeepsTheNewest) {
  for (const char* p : {"a", "b", "c"}) enter("r", p);
  enter("s", "b");
  busPost("r", "a");
  busPost("r", "b");
  busPost("r", "a");
  busPost("s", "b");
  EXPECT_EQ(ids(poll("r", "a")["bus"]), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(ids(poll("r", "b")["bus"]), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(ids(poll("r", "c", "&busSince=2")["bus"]), (std::vector<std::int64_t>{3}));
  for (int i = 0; i < 117; ++i) busPost("r", "a"); // 120 in all, one of them b's
  // All 120 messages are still held; b's own one, id 2, is what is left out.
  EXPECT_EQ(poll("r", "b")["bus"].size(), 119u);
  busPost("r", "a"); // the 121st
  const auto bus = ids(poll("r", "b")["bus"]);
  // Going past 120 cuts the bus back to its newest 60 in one go, not by one message. The 117 posts
  // took ids 5 to 121 and the last took 122, so 63 to 122 remain, all of them from a.
  ASSERT_EQ(bus.size(), 60u);
  EXPECT_EQ(bus.front(), 63);
  EXPECT_EQ(bus.back(), 122);
}

// Leading digits count and the rest is ignored, so a sign, a space or a letter in front gives 0,
// which asks for everything. A number too large for the type stops at the maximum instead of
// wrapping round to a negative cursor.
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

// The six posts have ids 1 to 6, so "5x" is read as 5 and leaves one, and "4" leaves two. The rows
// can come in any order because a bus cursor only filters: after a poll with 6, a poll with 4
// still finds its messages.
TEST_F(HubTest, BusCursorsFilterThroughThePoll) {
  enter("r", "a");
  enter("r", "b");
  for (int i = 0; i < 6; ++i) busPost("r", "a");
  const struct {
    const char* since;
    std::size_t count;
  } cases[] = {
      {"", 6}, {"abc", 6}, {"5x", 1}, {"-2", 6}, {"6", 0}, {"4", 2}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(poll("r", "b", std::string("&busSince=") + c.since)["bus"].size(), c.count)
        << c.since;
  }
}

TEST_F(HubTest, CapsAnswerWithClearErrors) {
  // Set low and different from each other, so that each refusal below can be traced to a single
  // limit.
  limits.rooms = 3;
  limits.roomsPerAddress = 2;
  limits.peersPerRoom = 3;
  limits.messageBytes = 100;
  limits.mailbox = 12; // a share of 4 for each of 3 peers
  limits.roomBytes = 1000;
  Hub small{[c = clock] { return *c; }, limits};
  const auto post = [&](const std::string& body, const std::string& address = "10.0.0.1") {
    return rtc(small, request("POST", body, {}, address), "");
  };
  // Gives the status with the secret on success, or with the error text on a refusal, so one
  // helper serves both kinds of check.
  const auto join = [&](const std::string& room, const std::string& peer, bool make,
                        const std::string& address = "10.0.0.1") {
    const HttpReply reply = post(R"({"op":"join","room":")" + room + R"(","peer":")" + peer +
                                     R"(","make":)" + (make ? "true" : "false") + "}",
                                 address);
    return std::make_pair(reply.status, reply.status == 200
                                            ? json::parse(reply.body)["secret"].get<std::string>()
                                            : reply.body);
  };
  EXPECT_EQ(join("r1", "h", true).first, 200u);
  EXPECT_EQ(join("r2", "h", true).first, 200u);
  EXPECT_EQ(join("r3", "h", true), std::make_pair(503u, std::string(R"({"error":"too many rooms"})"
                                                                    "\n")))
      << "two rooms from one address";
  // Shows that the refusal just before was about the address: the same room is made at once from
  // another one.
  EXPECT_EQ(join("r3", "h", true, "10.0.0.2").first, 200u);
  // This address holds no room yet, so here it is the hub's total that refuses.
  EXPECT_EQ(join("r4", "h", true, "10.0.0.3").first, 503u) << "three rooms in all";

  const std::string a = join("r1", "a", false).second;
  const std::string b = join("r1", "b", false).second;
  // The peer that made the room counts as well: h, a and b fill the three places.
  EXPECT_EQ(join("r1", "c", false).second, R"({"error":"room full"})"
                                           "\n");
  const auto signalTo = [&](const std::string& to, const std::string& payload) {
    return post(withSecret(R"({"op":"signal","room":"r1","from":"a","to":")" + to +
                               R"(","kind":"ice","payload":)" + payload + "}",
                           a));
  };
  // The size is that of the JSON text with its quotes: 98 characters and 2 quotes make exactly the
  // 100 allowed, and one more character is refused.
  const std::string fits = '"' + std::string(98, 'x') + '"';
  const std::string over = '"' + std::string(99, 'x') + '"';
  EXPECT_EQ(signalTo("b", over).body, R"({"error":"message too large"})"
                                      "\n");
  EXPECT_EQ(signalTo("b", over).status, 413u);
  EXPECT_EQ(signalTo("nobody", "1").status, 404u);
  // All four of a's places are still free here, so the posts refused above, too large or to
  // nobody, took up none of them.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(signalTo("b", fits).status, 200u);
  EXPECT_EQ(signalTo("b", fits).body, R"({"error":"mailbox full"})"
                                      "\n")
      << "a's share is full";
  EXPECT_EQ(signalTo("b", fits).status, 429u);
  // b reads its mail: room again.
  ASSERT_EQ(rtc(small, request("GET", "", b), "room=r1&peer=b&since=99").status, 200u);
  // The cursor of 99 lies past all the ids given out, so that poll acknowledged the whole mailbox
  // and a's share is free again.
  EXPECT_EQ(signalTo("b", fits).status, 200u);
  // The room's bytes: the bus makes room by dropping its oldest; a mailbox past them is full.
  for (int i = 0; i < 20; ++i) {
    // Twenty payloads of 100 bytes make 2000 against a room limit of 1000. Each post is still
    // accepted, as the bus gives up old messages instead of refusing new ones.
    EXPECT_EQ(
        post(withSecret(R"({"op":"bus","room":"r1","from":"a","payload":)" + fits + "}", a)).status,
        200u);
  }
  EXPECT_LE(small.storedBytes(), 1000u);
  const json bus = json::parse(rtc(small, request("GET", "", b), "room=r1&peer=b").body)["bus"];
  EXPECT_GT(bus.size(), 0u);
  EXPECT_LT(bus.size(), 20u);
  // Bus ids have a counter apart from the signals': five signals were stored before, yet the
  // twentieth bus post has id 20. It also shows that the newest message is the one kept.
  EXPECT_EQ(bus.back()["id"], 20);
}

// A stranger with the code joins and floods: the real guest's signals and relayed messages all
// reach the host, which polls every 80 ms as a page without a direct channel does.
TEST_F(HubTest, AFloodInsideARoomCostsTheRealPeersNothing) {
  enter("bv1", "h1");
  enter("bv1", "g1");
  const std::string stranger = enter("bv1", "s1");
  // One round is 40 signals and 40 bus posts, all at the same instant of the fake clock. They come
  // from an address of their own, so what they use up there is not taken from the real peers, who
  // send from the default one.
  const auto flood = [&] {
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
      const HttpReply a = send(
          withSecret(
              R"({"op":"signal","room":"bv1","from":"s1","to":"h1","kind":"offer","payload":"junk"})",
              stranger),
          "POST", "10.6.6.6");
      const HttpReply b = send(
          withSecret(R"({"op":"bus","room":"bv1","from":"s1","payload":{"t":"bye"}})", stranger),
          "POST", "10.6.6.6");
      refused += (a.status == 429) + (b.status == 429);
    }
    return refused;
  };
  int refused = 0;
  std::int64_t since = 0;
  std::int64_t busSince = 0;
  std::vector<std::string> signals;
  std::vector<std::string> relayed;
  for (int i = 0; i < 30; ++i) {
    // The flood goes first in each round, so the guest's messages arrive when the stranger has
    // already used what it can. Thirty rounds of 80 posts make 2400, of which more than 2000 have
    // to be refused.
    refused += flood();
    signal("bv1", "g1", "h1", '"' + std::to_string(i) + '"');
    busPost("bv1", "g1", '"' + std::to_string(i) + '"');
    advance(milliseconds(80));
    const json reply = poll("bv1", "h1",
                            std::string("&since=") + std::to_string(since) +
                                std::string("&busSince=") + std::to_string(busSince));
    for (const auto& s : reply["signals"]) {
      // The cursor moves past the stranger's messages too. If it followed g1's alone, junk with a
      // higher id would come back with each poll and go on filling the mailbox.
      since = std::max(since, s["id"].get<std::int64_t>());
      if (s["from"] == "g1") signals.push_back(s["payload"]);
    }
    for (const auto& m : reply["bus"]) {
      busSince = std::max(busSince, m["id"].get<std::int64_t>());
      if (m["from"] == "g1") relayed.push_back(m["payload"]);
    }
  }
  EXPECT_GT(refused, 2000) << "the flood met its limits";
  // One from each round: none lost to the flood, and none delivered twice although every poll asks
  // again from a cursor.
  EXPECT_EQ(signals.size(), 30u);
  EXPECT_EQ(relayed.size(), 30u);
  EXPECT_EQ(signals.back(), "29");
  EXPECT_EQ(relayed.back(), "29");
}

TEST_F(HubTest, PeersExpireAndARoomNobodyPollsIsFreed) {
  // The limit itself still counts as present: at exactly 30 s the peer is listed, and one
  // nanosecond later it is gone.
  const struct {
    nanoseconds after;
    bool listed;
  } cases[] = {{seconds(29), true},
               {seconds(30), true},
               {seconds(30) + nanoseconds(1), false},
               {seconds(31), false}};
  for (const auto& c : cases) {
    // A new hub for each row, so that what expired in one cannot affect the next. The clock simply
    // runs on, since only the time since the join matters.
    Hub fresh{[c2 = clock] { return *c2; }};
    const auto post = [&](const std::string& body) {
      return json::parse(rtc(fresh, request("POST", body), "").body);
    };
    post(R"({"op":"join","room":"r","peer":"old","make":true})");
    // Leaves out "make", which the hub takes as a wish to join a room that exists.
    const std::string secret = post(R"({"op":"join","room":"r","peer":"new"})")["secret"];
    advance(c.after);
    const std::string body = rtc(fresh, request("GET", "", secret), "room=r&peer=new").body;
    EXPECT_EQ(body.find(R"("id":"old")") != std::string::npos, c.listed) << c.after.count();
  }

  // Many rooms with mail and bus, then silence: the sweep frees every one of them.
  for (int room = 0; room < 50; ++room) {
    const std::string name = std::string("r") + std::to_string(room);
    const std::string address =
        std::string("10.2.0.") + std::to_string(room); // 16 rooms at most from one
    enter(name, "a", "", address);
    enter(name, "b", "", address);
    // Each payload is 1002 bytes with its quotes. Two in each of 50 rooms make 100,200, just over
    // the figure checked below.
    signal(name, "a", "b", '"' + std::string(1000, 'x') + '"');
    busPost(name, "b", '"' + std::string(1000, 'y') + '"');
  }
  EXPECT_EQ(hub.roomCount(), 50u);
  EXPECT_GT(hub.storedBytes(), 100'000u);
  advance(seconds(31));
  EXPECT_EQ(hub.roomCount(), 50u) << "freed at the next request's sweep";
  // The join itself triggers the sweep, after which the room it makes is the only one left.
  enter("fresh", "z");
  EXPECT_EQ(hub.roomCount(), 1u);
  // Zero although a room with a peer exists: the count covers stored messages, not rooms or peers.
  EXPECT_EQ(hub.storedBytes(), 0u);
}

// A peer's time runs from its latest poll, not from its join. Without the poll at 20 s, a would
// have been silent for 40 s at the end and be gone from the list.
TEST_F(HubTest, LatestPollSetsNameAndSeen) {
  enter("r", "a");
  enter("r", "b");
  poll("r", "a", "&name=first");
  advance(seconds(20));
  poll("r", "a", "&name=second");
  // b has to poll here too, or it would itself be 40 s silent when it asks at the end.
  poll("r", "b");
  advance(seconds(20)); // 40 s after the first poll, 20 s after the second
  const json reply = poll("r", "b");
  EXPECT_EQ(peerIds(reply), (std::vector<std::string>{"a", "b"}));
  // Looks a up by its id, as the order of the list is not promised.
  for (const auto& peer : reply["peers"]) {
    if (peer["id"] == "a") {
      EXPECT_EQ(peer["name"], "second");
    }
  }
}

TEST_F(HubTest, LeaveRemovesOnlyTheLeaverAndTheLastOneFreesTheRoom) {
  enter("r", "a");
  enter("r", "b");
  enter("r", "c");
  // Success is answered without the final newline that the error texts carry.
  EXPECT_EQ(send(withSecret(R"({"op":"leave","room":"r","peer":"a"})", secretOf("r", "a"))).body,
            R"({"ok":true})");
  EXPECT_EQ(peerIds(poll("r", "c")), (std::vector<std::string>{"b", "c"}));
  // The secret ends with the membership, so polling on with it does not bring the peer back.
  EXPECT_EQ(get("room=r&peer=a", secretOf("r", "a")).status, 403u) << "gone for good";
  send(withSecret(R"({"op":"leave","room":"r","peer":"b"})", secretOf("r", "b")));
  send(withSecret(R"({"op":"leave","room":"r","peer":"c"})", secretOf("r", "c")));
  // The room goes with its last peer at once; the clock has not moved, so this is not expiry.
  EXPECT_EQ(hub.roomCount(), 0u);
  EXPECT_EQ(joinReply("r", "g", false).status, 404u);
}

TEST_F(HubTest, RatesPerAddressAndPerPeerAnswer429AndRefill) {
  // The address limits are the wider ones, so that each part below meets only the limit it is
  // about.
  limits.addressRate = 10;
  limits.addressBurst = 20;
  limits.peerRate = 5;
  limits.peerBurst = 8;
  Hub slow{[c = clock] { return *c; }, limits};
  const auto join = [&](const std::string& peer, bool make, const std::string& address) {
    return json::parse(rtc(slow,
                           request("POST",
                                   R"({"op":"join","room":"r","peer":")" + peer + R"(","make":)" +
                                       (make ? "true" : "false") + "}",
                                   {}, address),
                           "")
                           .body)["secret"]
        .get<std::string>();
  };
  const std::string a = join("a", true, "10.0.0.1");
  const std::string b = join("b", false, "10.0.0.2");
  const auto pollAs = [&](const std::string& peer, const std::string& secret,
                          const std::string& address) {
    return rtc(slow, request("GET", "", secret, address), "room=r&peer=" + peer);
  };
  // A peer's own rate: its burst, then 429 with Retry-After.
  int answered = 0;
  // The clock stands still, so nothing refills: 8 of the 12 polls use up the peer's burst. The
  // join before them cost the peer nothing. With it, the address has sent 13 of its 20 requests,
  // so it is not the address limit that refuses.
  for (int i = 0; i < 12; ++i) answered += pollAs("a", a, "10.0.0.1").status == 200;
  EXPECT_EQ(answered, 8);
  const HttpReply refused = pollAs("a", a, "10.0.0.1");
  EXPECT_EQ(refused.status, 429u);
  EXPECT_EQ(refused.body, R"({"error":"too many requests"})"
                          "\n");
  // At 5 a second the next token is only 0.2 s away, but the header counts in whole seconds, so 1
  // is the smallest useful value.
  EXPECT_EQ(refused.header("Retry-After"), "1");
  EXPECT_EQ(pollAs("b", b, "10.0.0.2").status, 200u) << "another peer keeps its pace";
  advance(milliseconds(400)); // two tokens back
  EXPECT_EQ(pollAs("a", a, "10.0.0.1").status, 200u);
  // An address's rate covers everything it sends, whoever it claims to be.
  advance(seconds(10));
  int fromOne = 0;
  // Counts the replies other than 429. The peer is unknown, so even a request that passes the
  // limit is refused, but for that other reason. Thirty at one instant against a burst of 20 leave
  // 20.
  for (int i = 0; i < 30; ++i) fromOne += pollAs("nobody", "x", "10.0.0.3").status != 429;
  EXPECT_EQ(fromOne, 20);
  EXPECT_EQ(pollAs("b", b, "10.0.0.2").status, 200u) << "another address is not slowed";
}

TEST_F(HubTest, WrongCodesAndSecretsSpendTheGuessersBudgetNotTheRooms) {
  enter("bv55555", "h1");
  int refused = 0;
  // Thirty codes that no room has. The first 20 are answered as wrong and the last 10 are not
  // looked at any more.
  for (int code = 10000; code < 10030; ++code) {
    const HttpReply reply =
        joinReply(std::string("bv") + std::to_string(code), "gx", false, "", "10.9.9.9");
    refused += reply.status == 429;
  }
  EXPECT_EQ(refused, 10) << "20 wrong codes, then the guesser is slowed";
  EXPECT_EQ(joinReply("bv55555", "gx", false, "", "10.9.9.9").status, 429u)
      << "even the right code, for now";
  // A wrong secret draws on the same budget as a wrong code, so with that spent the answer is 429
  // and no longer says whether the secret was right.
  EXPECT_EQ(get("room=bv55555&peer=h1", "wrong", "10.9.9.9").status, 429u);
  // The room and its real guests are not touched.
  EXPECT_EQ(joinReply("bv55555", "g1", false, "", "10.0.0.7").status, 200u);
  // h1 and g1: none of the guesses left a peer behind in the room.
  EXPECT_EQ(poll("bv55555", "h1")["peers"].size(), 2u);
  advance(seconds(2)); // one guess back
  // The same request that was refused two seconds earlier; it was the wait that was missing, not
  // the code.
  EXPECT_EQ(joinReply("bv55555", "gx", false, "", "10.9.9.9").status, 200u);
}

TEST_F(HubTest, ErrorRepliesAreExact) {
  // Two errors are kept apart here: "invalid JSON" for text that does not parse or is not an
  // object, "invalid request" for a missing or unknown operation. A bare null falls under the
  // second, like an empty object. Methods and operations are matched by case, so "get" and
  // "Signal" are refused.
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
      {"GET", "room=r&peer=p", "", 403, R"({"error":"not in room"})"},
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
      {"POST", "", R"({"op":"bus","room":"r","from":"a"})", 403, R"({"error":"not in room"})"},
      {"POST", "", R"({"op":"leave"})", 403, R"({"error":"not in room"})"},
      {"PUT", "", "", 405, R"({"error":"method not allowed"})"},
      {"HEAD", "room=r&peer=p", "", 405, R"({"error":"method not allowed"})"},
      {"OPTIONS", "", "", 405, R"({"error":"method not allowed"})"},
      {"get", "room=r&peer=p", "", 405, R"({"error":"method not allowed"})"},
  };
  for (const auto& c : cases) {
    // Sent from an address of its own, so that the wrong guesses among the rows are not counted
    // against the peers that enter below.
    const HttpReply reply = rtc(hub, request(c.method, c.body, {}, "10.0.0.5"), c.query);
    SCOPED_TRACE(std::string(c.method) + " " + c.query + " " + c.body);
    EXPECT_EQ(reply.status, c.status);
    // Errors are JSON by content but are sent as plain text with a newline at the end, and nosniff
    // keeps a browser from reading them as something else.
    EXPECT_EQ(reply.body, std::string(c.text) + "\n");
    EXPECT_EQ(reply.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply.header("Cache-Control"), "no-store");
    EXPECT_EQ(reply.header("Content-Length"), "");
  }
  // None of them changed the hub: no room was made, and ids start at 1.
  EXPECT_EQ(hub.roomCount(), 0u);
  enter("r", "a");
  enter("r", "b");
  signal("r", "a", "b");
  EXPECT_EQ(ids(poll("r", "b")["signals"]), (std::vector<std::int64_t>{1}));
}

TEST_F(HubTest, PostBodyIsReadLeniently) {
  // Kept at hand because these bodies are written out by hand: withSecret needs a plain closing
  // brace at the end, which some of them do not have.
  const std::string a = enter("r", "a");
  enter("r", "b");
  const struct {
    std::string body;
    const char* signals; // what b's poll then shows
  } cases[] = {
      // Trailing text after the first value is ignored.
      {R"({"op":"signal","room":"r","to":"b","from":"a","payload":1,"secret":")" + a +
           R"("} trailing [)",
       R"({"id":1,"from":"a","kind":"","payload":1,"To":"b"})"},
      // A kind that is not a string counts as empty; the operation still runs.
      {R"({"op":"signal","room":"r","to":"b","from":"a","kind":null,"secret":")" + a + R"("})",
       R"({"id":2,"from":"a","kind":"","payload":null,"To":"b"})"},
      // A repeated member keeps its last value.
      {R"({"op":"bus","op":"signal","room":"r","to":"x","to":"b","from":"a","payload":"p","secret":")" +
           a + R"("})",
       R"({"id":3,"from":"a","kind":"","payload":"p","To":"b"})"},
      // White space around the members and escapes in names and values.
      {" \n{ \"\\u006fp\" : \"signal\" , \"room\":\"r\",\"to\":\"\\u0062\",\"kind\":\"\\u00e9\""
       ",\"from\":\"a\",\"secret\":\"" +
           a + "\"}",
       R"({"id":4,"from":"a","kind":"é","payload":null,"To":"b"})"},
  };
  // b sends no cursor, so its mailbox keeps all the messages and one poll at the end can show them
  // in a row, with ids 1 to 4.
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_EQ(send(c.body).body, R"({"ok":true})") << c.body;
    if (!expected.empty()) expected += ',';
    expected += c.signals;
  }
  const std::string body = get("room=r&peer=b", secretOf("r", "b")).body;
  // The closing "]}" belongs to the search: it shows that no fifth message follows.
  EXPECT_NE(body.find("\"signals\":[" + expected + "]}"), std::string::npos) << body;
}

TEST_F(HubTest, PayloadIsKeptVerbatimButCompact) {
  enter("p", "a");
  enter("p", "b");
  // The payload is passed on as text and not as parsed values: 1e400 would overflow a double and
  // the long number would lose digits. Space outside strings goes, while the order of members and
  // existing escapes stay. Characters that could end a script or markup become escapes, and a bad
  // byte is left as it was.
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
  for (const auto& c : cases) busPost("p", "a", c.posted);
  // A post without any payload is accepted as well and is shown with null, as the end of the
  // expected text checks.
  ASSERT_EQ(send(withSecret(R"({"op":"bus","room":"p","from":"a"})", secretOf("p", "a"))).status,
            200u);
  std::string expected = R"({"bus":[)";
  int id = 0;
  for (const auto& c : cases) {
    expected += R"({"id":)" + std::to_string(++id) + R"(,"from":"a","payload":)" + c.shown + "},";
  }
  expected += R"({"id":)" + std::to_string(++id) + R"(,"from":"a","payload":null}],"host")";
  // Compares only as far as the "host" member. The bus comes first in the reply, so the peers and
  // their times stay out of it.
  EXPECT_EQ(get("room=p&peer=b", secretOf("p", "b")).body.substr(0, expected.size()), expected);
}

TEST_F(HubTest, StringMembersAreEscapedHtmlSafe) {
  const std::string a = enter("r", "a");
  // Query text: name with markup, separators, control bytes and an invalid byte.
  const std::string reply =
      get("room=r&peer=a&name=%3Cb%3E%26%E2%80%A8%E2%80%A9%0A%01%22%5C%FFok%C3%A9", a).body;
  EXPECT_NE(reply.find(R"("name":"\u003cb\u003e\u0026\u2028\u2029\n\u0001\"\\\ufffdoké")"),
            std::string::npos)
      << reply;
  // Posted text: an invalid byte inside a JSON string is read as U+FFFD.
  send("{\"op\":\"signal\",\"room\":\"r\",\"to\":\"a\",\"from\":\"a\",\"kind\":\"x\xC3(<\","
       "\"secret\":\"" +
       a + "\"}");
  const std::string mail = get("room=r&peer=a", a).body;
  // Here the replacement comes back as the three UTF-8 bytes of U+FFFD and not as an escape,
  // unlike in the name above. Only the broken lead byte is replaced; the "(" after it is kept.
  EXPECT_NE(mail.find("\"kind\":\"x\xEF\xBF\xBD(\\u003c\""), std::string::npos) << mail;
}

// Eight senders in two rooms post and poll at once. Even numbers go to r0 and odd ones to r1, so
// there is competition for one mailbox as well as between rooms.
TEST_F(HubTest, ConcurrentPostsGetDistinctIds) {
  enter("r0", "b");
  enter("r1", "b");
  for (int t = 0; t < 8; ++t)
    enter(std::string("r") + std::to_string(t % 2), std::string("p") + std::to_string(t));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    const std::string room = std::string("r") + std::to_string(t % 2);
    const std::string peer = std::string("p") + std::to_string(t);
    // Looked up before the thread starts, because secretOf may write to the map and the threads
    // must not share it.
    const std::string secret = secretOf(room, peer);
    // Takes copies, as the variables of this round are gone while the thread still runs. Only the
    // hub is shared, through `this`.
    threads.emplace_back([this, room, peer, secret, t] {
      // An address for each thread, so that their requests do not add up against the limit of a
      // single one.
      const std::string address = std::string("10.1.0.") + std::to_string(t);
      for (int i = 0; i < 30; ++i) { // within a sender's share of the mailbox
        rtc(hub,
            request("POST",
                    R"({"op":"signal","room":")" + room + R"(","from":")" + peer +
                        R"(","to":"b","payload":0,"secret":")" + secret + "\"}",
                    {}, address),
            "");
        // Polls in between, so that reading and expiry checks run alongside the other threads'
        // posts.
        rtc(hub, request("GET", "", secret, address), "room=" + room + "&peer=" + peer);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto all = ids(poll("r0", "b")["signals"]);
  const auto more = ids(poll("r1", "b")["signals"]);
  // Each mailbox must be in id order even with four senders. If a lower id were stored after a
  // higher one had been read, the reader's cursor would pass over it.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_TRUE(std::is_sorted(more.begin(), more.end()));
  all.insert(all.end(), more.begin(), more.end());
  std::sort(all.begin(), all.end());
  // Eight threads with 30 posts each. A refused or lost post would show here.
  ASSERT_EQ(all.size(), 240u);
  // Together the two mailboxes hold exactly 1 to 240: no id given twice and none skipped, although
  // the rooms share one counter.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<std::int64_t>(i + 1));
}

} // namespace
} // namespace belvane
