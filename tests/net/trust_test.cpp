// What a page takes from whom: host words only from the peer the hub names as the room's maker,
// pause, rematch and goodbye only from the match's players, a guest's inputs no faster than
// the host steps, and a message the core cannot parse dropped without the rest of its batch.
#include "game/model/json.hpp"
#include "game/net/net_session.hpp"
#include "game/net/queue_transport.hpp"
#include "game/sim/seeded_random.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

struct Heard {
  int starts = 0;
  int lost = 0;
  std::vector<bool> pauses;
};

struct GuestParts {
  QueueTransport transport;
  SeededRandom random{11};
  double now = 0;
  Heard heard;
  NetSession make(NetMode role) {
    NetCallbacks callbacks;
    callbacks.onStart = [this] { heard.starts += 1; };
    callbacks.onLost = [this] { heard.lost += 1; };
    callbacks.onPause = [this](bool paused) { heard.pauses.push_back(paused); };
    return NetSession(
        role, "12345", transport, [this] { return random(); }, [this] { return now; }, callbacks);
  }
};

Json snapshot(long long k) {
  std::vector<long long> pose(15, 0);
  pose[4] = 2;
  pose[6] = 1;
  return Json{{"t", "s"}, {"k", k}, {"p", {pose}}, {"a", Json::array()}, {"r", ""}};
}

// A peer whose id looks like a host's, but which did not make the room: it neither seats, starts
// nor feeds the world; and once the match runs, a peer without a seat neither pauses nor ends it.
TEST(Trust, HostWordsComeOnlyFromTheRoomsMakerAndTheRestOnlyFromPlayers) {
  GuestParts parts;
  NetSession guest = parts.make(NetMode::Guest);
  const std::string self = guest.selfId;
  guest.onRoster({"hreal000", "hfake000", self}, "hreal000");
  const struct {
    const char* from;
    Json message;
  } ignored[] = {
      {"hfake000", {{"t", "hello"}, {"seats", {{"hfake000", 0}, {self, 2}}}}},
      {"hfake000", {{"t", "go"}, {"k", 5}, {"seats", {{"hfake000", 0}, {self, 1}}}}},
      {"hfake000", snapshot(40)},
  };
  for (const auto& c : ignored) guest.onMessage(c.from, c.message, 0);
  EXPECT_TRUE(guest.seats.empty());
  EXPECT_EQ(guest.localSlot, 1);
  EXPECT_EQ(parts.heard.starts, 0);
  EXPECT_TRUE(guest.snaps.empty());
  EXPECT_TRUE(parts.heard.pauses.empty());
  EXPECT_EQ(parts.heard.lost, 0);

  // The real host seats this page and starts; the seats do not make the stranger a player.
  guest.onMessage("hreal000", {{"t", "hello"}, {"seats", {{"hreal000", 0}, {self, 2}}}}, 0);
  EXPECT_EQ(guest.localSlot, 2);
  guest.onMessage("hreal000", {{"t", "go"}, {"k", 5}, {"seats", {{"hreal000", 0}, {self, 2}}}}, 0);
  EXPECT_EQ(parts.heard.starts, 1);
  guest.onMessage("hfake000", {{"t", "pause"}, {"q", 7}}, 0);
  guest.onMessage("hfake000", {{"t", "bye"}, {"q", 8}}, 0);
  EXPECT_TRUE(parts.heard.pauses.empty());
  EXPECT_EQ(parts.heard.lost, 0);
  guest.onMessage("hreal000", {{"t", "pause"}, {"q", 9}}, 0);
  EXPECT_EQ(parts.heard.pauses, std::vector<bool>{true});
  guest.onMessage("hreal000", {{"t", "bye"}, {"q", 10}}, 0);
  EXPECT_EQ(parts.heard.lost, 1);
}

// A guest page that sends two inputs per host step (120 a second) gets no more steps than one
// that sends one per step, bar a small margin: it cannot run at double speed.
TEST(Trust, AGuestsInputsStepNoFasterThanTheHost) {
  constexpr int kSteps = 600;
  const struct {
    int perStep;
    long long atLeast;
    long long atMost;
  } cases[] = {{1, kSteps - 2, kSteps},
               {2, kSteps, static_cast<long long>(kSteps * InputsPerStep + MaxInputCredit)}};
  for (const auto& c : cases) {
    GuestParts parts;
    NetSession host = parts.make(NetMode::Host);
    host.onRoster({host.selfId, "gaaaaaaa"});
    long long n = 0;
    long long stepped = 0;
    for (int step = 0; step < kSteps; ++step) {
      for (int k = 0; k < c.perStep; ++k) {
        n += 1;
        host.onMessage(
            "gaaaaaaa",
            Json{{"t", "i"}, {"n", n}, {"s", 1}, {"x", 100}, {"y", 0}, {"d", 0}, {"b", 0}},
            parts.now);
      }
      host.takeInputs();
      stepped += 1 + (host.catchUp[1] ? 1 : 0);
      host.consumeEdges();
      parts.now += 1000.0 / 60;
    }
    EXPECT_GE(stepped, c.atLeast) << c.perStep << " per step";
    EXPECT_LE(stepped, c.atMost) << c.perStep << " per step";
  }
}

// One message nested past what the core parses, in the same batch as the host's seats: the
// seats are taken all the same.
TEST(Trust, AMessageTooDeepIsDroppedAloneNotWithItsBatch) {
  GuestParts parts;
  NetSession guest = parts.make(NetMode::Guest);
  parts.transport.drain();
  std::string deep = "1";
  for (int i = 0; i < 400; ++i) deep = "[" + deep + "]";
  const Json hello = {{"t", "hello"}, {"seats", {{"hreal000", 0}, {guest.selfId, 3}}}};
  const Json batch = {
      {"n", parts.transport.serial()},
      {"open", {true, true}},
      {"direct", {"hreal000"}},
      {"ev",
       {{{"k", "roster"}, {"ids", {"hreal000", guest.selfId}}, {"host", "hreal000"}},
        {{"k", "msg"}, {"from", "hreal000"}, {"m", R"({"t":"d","deep":)" + deep + "}"}},
        {{"k", "msg"}, {"from", "hreal000"}, {"m", "{not json"}},
        {{"k", "msg"}, {"from", "hreal000"}, {"m", dumpJson(hello)}}}}};
  deliverNetEvents(guest, parts.transport, parseJson(dumpJson(batch)), 0);
  EXPECT_EQ(guest.localSlot, 3);
}

// A room whose code another room holds already is no room for this host: it says so.
TEST(Trust, ARefusedJoinFailsTheLobbyWithAReason) {
  for (const NetMode role : {NetMode::Host, NetMode::Guest}) {
    GuestParts parts;
    NetSession session = parts.make(role);
    session.onRefused();
    EXPECT_EQ(session.status, "failed");
    EXPECT_EQ(session.error,
              role == NetMode::Host ? "That code is in use: host again" : "That room is full");
  }
}

} // namespace
} // namespace belvane
