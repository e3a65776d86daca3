// Whole online sessions in one process: two to five GameShells joined by the in-memory network
// of mem_net.hpp, from the lobby through play to the result, with loss, duplicates, reordering,
// the relay path, leaving peers and rematches.
#include "game/model/constants.hpp"
#include "mem_net.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

using test::Browser;
using test::Conditions;
using test::MemNet;

// A host and guests on one network; the host opens its room at once.
struct Room {
  explicit Room(int count, Conditions c = {}, int killGoal = 5) : net(c) {
    for (int i = 0; i < count; ++i) browsers.push_back(&net.add(static_cast<std::uint64_t>(i + 1)));
    host().shell->hostOnline(std::string("duel"), killGoal);
    net.frame();
  }
  Browser& host() { return *browsers[0]; }
  Browser& at(std::size_t i) { return *browsers[i]; }
  std::string code() { return host().net()->code; }

  // Every guest types the code; resolves once the host's roster holds them all.
  void joinAll() {
    for (std::size_t i = 1; i < browsers.size(); ++i) {
      std::string typed = "code ";
      typed += code();
      at(i).shell->joinOnline(typed);
    }
    ASSERT_TRUE(
        net.until([&] { return host().net()->roster == static_cast<int>(browsers.size()); }));
  }
  bool all(Screen screen) {
    return std::all_of(browsers.begin(), browsers.end(),
                       [&](Browser* b) { return b->sim().screen == screen; });
  }
  void startMatch() {
    host().shell->startOnline();
    ASSERT_TRUE(net.until([&] { return all(Screen::Playing); }));
  }

  // The host's world: once archer `victim` is back in play, an arrow of archer `killer`
  // appears on it and kills it in the host's next step.
  void killOnHost(int victim, int killer) {
    Simulation& sim = host().sim();
    auto v = [&]() -> Actor& { return sim.players[static_cast<std::size_t>(victim)]; };
    ASSERT_TRUE(net.until([&] { return !v().dead && v().spawnT <= 0; }));
    v().invuln = 0;
    v().hp = 1;
    Arrow a;
    a.id = sim.nextId();
    a.x = v().cx() - 7;
    a.y = v().cy() - 3;
    a.vx = 1;
    a.kind = "bolt";
    a.owner = sim.players[static_cast<std::size_t>(killer)].id;
    a.life = 1;
    sim.arrows.push_back(a);
    ASSERT_TRUE(net.until([&] { return v().dead; }, 10));
  }

  MemNet net;
  std::vector<Browser*> browsers;
};

bool anyTile(const TileGrid& tiles, double x, double y) {
  int cells = 0;
  tiles.visit(x - 2, y - 2, 4, 4, [&](const TileCell&) {
    cells += 1;
    return true;
  });
  return cells > 0;
}

std::string winsLabel(int slot) {
  return std::string(playerColor(slot).name) + " wins";
}

struct MatchCase {
  const char* name;
  int count;
  bool direct;
};

class WholeMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WholeMatch, FromLobbyToResultOnEveryBrowser) {
  const MatchCase c = GetParam();
  Conditions cond;
  cond.direct = c.direct;
  Room room(c.count, cond);
  ASSERT_EQ(room.host().sim().screen, Screen::Lobby);
  EXPECT_EQ(room.host().shell->hud().netStatus, "waiting");
  room.joinAll();
  for (std::size_t i = 1; i < room.browsers.size(); ++i) {
    EXPECT_EQ(room.at(i).net()->code, room.code());
    EXPECT_EQ(room.at(i).sim().screen, Screen::Lobby);
  }
  if (c.count == 4) {
    // A full room starts by itself.
    ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  } else {
    ASSERT_TRUE(room.net.until([&] { return room.host().shell->hud().canStart; }));
    room.startMatch();
  }
  std::vector<std::string> guestIds;
  for (std::size_t i = 1; i < room.browsers.size(); ++i)
    guestIds.push_back(room.at(i).net()->selfId);
  std::sort(guestIds.begin(), guestIds.end());
  for (std::size_t i = 0; i < room.browsers.size(); ++i) {
    Browser& b = room.at(i);
    EXPECT_EQ(b.sim().netMode, i == 0 ? NetMode::Host : NetMode::Guest);
    const auto rank = std::find(guestIds.begin(), guestIds.end(), b.net()->selfId);
    EXPECT_EQ(b.sim().localSlot, i == 0 ? 0 : static_cast<int>(rank - guestIds.begin()) + 1)
        << "seats follow the sorted ids";
    EXPECT_EQ(b.sim().players.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(b.sim().killGoal, 5) << "the host's kill goal";
    EXPECT_EQ(b.shell->hud().netStatus, "connected");
  }
  // The last seat wins on the host; every browser shows it from its own seat.
  const int winner = c.count - 1;
  for (int k = 0; k < 5; ++k) room.killOnHost(0, winner);
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Results); }))
      << screenId(room.host().sim().screen) << " " << screenId(room.at(1).sim().screen) << " "
      << room.host().sim().players[static_cast<std::size_t>(winner)].kills << " "
      << room.host().sim().killGoal << " snaps " << room.at(1).net()->snaps.size() << " last "
      << (room.at(1).net()->snaps.empty() ? -1 : room.at(1).net()->snaps.back().tick) << " "
      << (room.at(1).net()->snaps.empty() ? "" : room.at(1).net()->snaps.back().result)
      << " host tick " << room.host().net()->tick << " floor " << room.at(1).net()->floorTick;
  for (std::size_t i = 0; i < room.browsers.size(); ++i) {
    const Simulation& sim = room.at(i).sim();
    EXPECT_EQ(sim.resultKey, slotKey(winner)) << i;
    EXPECT_EQ(sim.result, sim.localSlot == winner ? "You win" : winsLabel(winner)) << i;
    EXPECT_EQ(sim.players[static_cast<std::size_t>(winner)].kills, 5) << i;
  }
  if (!c.direct) {
    EXPECT_EQ(room.net.stateSent, 0) << "no channel ever opened";
  }
}

INSTANTIATE_TEST_SUITE_P(Online, WholeMatch,
                         ::testing::Values(MatchCase{"two", 2, true}, MatchCase{"three", 3, true},
                                           MatchCase{"four", 4, true},
                                           MatchCase{"two over the relay", 2, false}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(OnlineSync, GuestsConvergeDespiteLossDuplicatesAndReordering) {
  Conditions cond;
  cond.loss = 0.2;
  cond.duplicate = 0.2;
  cond.reorder = 0.3;
  Room room(3, cond);
  room.joinAll();
  room.startMatch();
  const std::vector<std::vector<std::string>> script = {
      {"KeyD"}, {"KeyA", "Space"}, {"KeyD", "KeyJ"}, {"KeyA"}, {}};
  for (std::size_t step = 0; step < script.size(); ++step) {
    for (std::size_t i = 0; i < room.browsers.size(); ++i) {
      // Each browser plays the script shifted by its index, so the archers part ways.
      room.at(i).input().setKeys(script[(step + i) % script.size()]);
    }
    room.net.frames(40);
  }
  for (Browser* b : room.browsers) b->input().setKeys({});
  room.net.frames(90);
  const Simulation& host = room.host().sim();
  ASSERT_EQ(host.screen, Screen::Playing);
  for (std::size_t g = 1; g < room.browsers.size(); ++g) {
    const Simulation& guest = room.at(g).sim();
    for (std::size_t i = 0; i < host.players.size(); ++i) {
      const Actor& h = host.players[i];
      const Actor& v = guest.players[i];
      const double tolerance = static_cast<int>(i) == guest.localSlot ? 24 : 0.2;
      EXPECT_NEAR(wrapDelta(h.x, v.x, ArenaW), 0, tolerance) << "guest " << g << " archer " << i;
      EXPECT_NEAR(wrapDelta(h.y, v.y, ArenaH), 0, tolerance) << "guest " << g << " archer " << i;
      EXPECT_EQ(h.hp, v.hp);
      EXPECT_EQ(h.dead, v.dead);
    }
  }
  // The archers did move: the host's picture of each guest is not where it spawned.
  for (std::size_t i = 1; i < host.players.size(); ++i) {
    const SpawnPoint sp = spawnPoint(host.arena(), static_cast<int>(i));
    EXPECT_GT(std::hypot(host.players[i].x - sp.x, host.players[i].y - sp.y), 30) << i;
  }
}

TEST(OnlineSync, ARematchDoesNotEndAtOnce) {
  for (const bool guestAsks : {false, true}) {
    Room room(2);
    room.joinAll();
    room.startMatch();
    for (int k = 0; k < 5; ++k) room.killOnHost(1, 0);
    ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Results); }));
    ASSERT_FALSE(room.at(1).net()->snaps.empty());
    EXPECT_EQ(room.at(1).net()->snaps.back().result, "p0") << "the final snapshot is buffered";
    (guestAsks ? room.at(1) : room.host()).shell->retry();
    ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
    room.net.frames(120);
    for (Browser* b : room.browsers) {
      EXPECT_EQ(b->sim().screen, Screen::Playing) << guestAsks;
      EXPECT_EQ(b->sim().resultKey, "") << guestAsks;
      EXPECT_EQ(b->sim().players[0].kills, 0) << guestAsks;
    }
    EXPECT_GT(room.at(1).shell->snapsApplied(), 60) << "the new match's snapshots are shown";
  }
}

TEST(OnlineSession, ByeInTheLobbyAndInPlay) {
  {
    Room room(2);
    room.joinAll();
    room.at(1).shell->toMenu();
    ASSERT_TRUE(room.net.until([&] { return room.host().net()->status == "failed"; }));
    const HudState h = room.host().shell->hud();
    EXPECT_EQ(h.netError, "Friend disconnected");
    EXPECT_EQ(h.screen, "lobby");
    EXPECT_EQ(room.at(1).shell->hud().netStatus, "idle");
    EXPECT_EQ(room.at(1).sim().screen, Screen::Menu);
  }
  for (const bool direct : {true, false}) {
    Conditions cond;
    cond.direct = direct;
    Room room(3, cond);
    room.joinAll();
    room.startMatch();
    room.at(2).shell->toMenu();
    ASSERT_TRUE(room.net.until([&] {
      return room.host().sim().screen == Screen::Results &&
             room.at(1).sim().screen == Screen::Results;
    })) << direct;
    EXPECT_EQ(room.host().sim().result, "Friend left");
    EXPECT_EQ(room.at(1).sim().result, "Friend left");
  }
}

// A tab closed mid-match: its channels go down with it, so only the relayed "bye" arrives, and
// the others end the match although their `state` channels are open. When both copies of a
// goodbye arrive, the second changes nothing.
TEST(OnlineSession, AGoodbyeCountsByEitherPathAndOnce) {
  Room room(4);
  room.joinAll();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  room.net.unload(room.at(3));
  ASSERT_TRUE(room.net.until([&] {
    for (std::size_t i = 0; i < 3; ++i) {
      if (room.at(i).sim().screen != Screen::Results) return false;
    }
    return true;
  }));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(room.at(i).sim().result, "Friend left") << i;

  // The two who stay play on at once; the leaver's relayed copy, a hub poll behind the direct
  // one, must not end their new match.
  Room trio(3);
  trio.joinAll();
  trio.startMatch();
  trio.at(2).shell->toMenu();
  ASSERT_TRUE(trio.net.until([&] { return trio.host().sim().screen == Screen::Results; }));
  trio.host().shell->retry();
  ASSERT_TRUE(trio.net.until([&] {
    return trio.host().sim().screen == Screen::Playing &&
           trio.at(1).sim().screen == Screen::Playing;
  }));
  trio.net.frames(200);
  EXPECT_EQ(trio.host().sim().screen, Screen::Playing) << trio.host().sim().result;
  EXPECT_EQ(trio.at(1).sim().screen, Screen::Playing) << trio.at(1).sim().result;
}

// Snapshots on the `state` channel can overtake the seats on the slower `reliable` one: a guest
// plays only once it knows its seat, from its very first frame of play.
TEST(OnlineSession, GuestsPlayOnlyOnceTheyKnowTheirSeats) {
  Conditions cond;
  cond.connectMs = 20;
  cond.reliableLagMs = 600;
  Room room(4, cond);
  room.joinAll();
  std::vector<bool> checked(4, false);
  ASSERT_TRUE(room.net.until([&] {
    for (std::size_t i = 1; i < 4; ++i) {
      Browser& g = room.at(i);
      if (g.sim().screen != Screen::Playing || checked[i]) continue;
      checked[i] = true;
      EXPECT_EQ(g.sim().localSlot, room.host().net()->seatOf(g.net()->selfId)) << i;
    }
    return room.all(Screen::Playing);
  }));
  std::vector<int> slots;
  for (Browser* b : room.browsers) slots.push_back(b->sim().localSlot);
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
}

TEST(OnlineSession, AFifthPeerHasNoSeatAndMovesNobody) {
  Room room(4);
  room.joinAll();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  // A fifth page whose id sorts after the others', so that the seats stay as they are.
  std::string highest;
  for (std::size_t i = 1; i < room.browsers.size(); ++i) {
    highest = std::max(highest, room.at(i).net()->selfId);
  }
  std::uint64_t seed = 100;
  for (;; ++seed) {
    Browser probe(seed);
    probe.shell->joinOnline(room.code());
    if (probe.net()->selfId > highest) break;
  }
  Browser& fifth = room.net.add(seed);
  fifth.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return fifth.sim().screen == Screen::Playing; }));
  EXPECT_EQ(room.host().net()->seatOf(fifth.net()->selfId), -1);
  EXPECT_EQ(fifth.sim().localSlot, 1) << "it believes it plays slot 1";
  room.net.frames(60);
  const double before = room.host().sim().players[1].x;
  const long long sent = fifth.net()->seq;
  fifth.input().setKeys(std::vector<std::string>{"KeyD", "Space"});
  room.net.frames(60);
  EXPECT_GE(fifth.net()->seq - sent, 55) << "it sends an input every step";
  EXPECT_EQ(room.host().net()->lastRemote[1].moveX, 0);
  EXPECT_FALSE(room.host().net()->lastRemote[1].jump);
  EXPECT_NEAR(room.host().sim().players[1].x, before, 1e-9) << "the host's slot 1 stands";
}

TEST(OnlineSession, SeatsAreReassignedWhenAPeerLeaves) {
  Room room(3);
  room.joinAll();
  room.startMatch();
  Browser& leaving = room.at(1);
  Browser& staying = room.at(2);
  ASSERT_EQ(staying.net()->localSlot, 2);
  room.net.vanish(leaving);
  ASSERT_TRUE(room.net.until([&] { return staying.net()->localSlot == 1; }, 600));
  const NetSession& host = *room.host().net();
  EXPECT_EQ(host.seats.size(), 2u);
  EXPECT_EQ(host.seatOf(staying.net()->selfId), 1);
  EXPECT_EQ(host.seatOf(leaving.net()->selfId), -1);
  EXPECT_EQ(staying.net()->seats, host.seats) << "the host repeats \"hello\"";
  EXPECT_EQ(staying.sim().localSlot, 1) << "it steers the archer its input now drives";
  room.net.frames(60); // past any respawn
  const double before = room.host().sim().players[1].x;
  const bool left = before > 480;
  staying.input().setKeys(std::vector<std::string>{left ? "KeyA" : "KeyD"});
  room.net.frames(40);
  const auto walked = [&](Browser& b) { return (b.sim().players[1].x - before) * (left ? -1 : 1); };
  EXPECT_GT(walked(room.host()), 20) << "its input moves slot 1 on the host";
  EXPECT_GT(walked(staying), 20) << "and on its own screen";
}

TEST(OnlineSession, PauseOnOneBrowserPausesAll) {
  Room room(3);
  room.joinAll();
  room.startMatch();
  room.at(2).shell->pause();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Paused); }));
  room.host().shell->resume();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  // A guest's pause key travels too.
  room.at(1).input().setKeys(std::vector<std::string>{"KeyP"});
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Paused); }));
}

TEST(OnlineSession, HiddenPagesKeepAnOnlineMatchGoing) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  room.host().shell->onHidden();
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
}

TEST(OnlineSession, TrapsAndSuddenDeathShowAsTheHostHoldsThem) {
  Room room(2);
  room.host().shell->setRule("traps", true);
  room.host().shell->setRule("crown", true);
  room.host().shell->hostOnline(std::string("duel"), 5);
  room.net.frame();
  room.joinAll();
  room.startMatch();
  Simulation& host = room.host().sim();
  Simulation& guest = room.at(1).sim();
  ASSERT_TRUE(guest.rules.traps && guest.rules.crown) << "the host's rules";
  room.net.frames(10);
  int trapped = -1;
  for (std::size_t i = 0; i < host.platforms.size(); ++i) {
    EXPECT_EQ(host.platforms[i].trap, guest.platforms[i].trap) << i;
    if (trapped < 0 && host.platforms[i].trap && *host.platforms[i].trap == "crack") {
      trapped = static_cast<int>(i);
    }
  }
  ASSERT_GE(trapped, 0) << "the duel arena deals at least one crack with this seed";
  Platform& hp = host.platforms[static_cast<std::size_t>(trapped)];
  const double cx = hp.x + hp.w / 2;
  const double cy = hp.y + 2;
  ASSERT_TRUE(anyTile(guest.tiles, cx, cy));
  hp.trapT = 0.05;
  ASSERT_TRUE(room.net.until(
      [&] { return guest.platforms[static_cast<std::size_t>(trapped)].trapT == 0; }));
  room.net.frames(3);
  EXPECT_FALSE(anyTile(guest.tiles, cx, cy)) << "the collapsed platform is gone on the guest too";

  host.clock = 69.9;
  ASSERT_TRUE(room.net.until([&] { return guest.sudden; }));
  room.net.frames(3);
  EXPECT_TRUE(guest.crown.alive);
  EXPECT_NEAR(guest.clock, host.clock, 0.2);
  const HudState h = room.at(1).shell->hud();
  EXPECT_TRUE(h.sudden && h.showClock);
}

TEST(OnlineSession, JoinCodesKeepTheirDigits) {
  struct Case {
    const char* typed;
    const char* code;
  };
  const Case cases[] = {{"12a34-5", "12345"}, {"1234", ""}, {"123456", "12345"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(joinCodeOf(c.typed), c.code) << c.typed;
  MemNet net;
  Browser& b = net.add(3);
  b.shell->joinOnline("1234");
  EXPECT_EQ(b.net(), nullptr);
  EXPECT_EQ(b.sim().screen, Screen::Menu);
  b.shell->joinOnline("12a34-5");
  ASSERT_NE(b.net(), nullptr);
  EXPECT_EQ(b.net()->code, "12345");
  EXPECT_EQ(b.sim().screen, Screen::Lobby);
  EXPECT_EQ(b.shell->hud().netStatus, "connecting");
}

TEST(OnlineSession, StartNeedsTwoAndGoCountsOnce) {
  Room room(2);
  room.host().shell->startOnline();
  room.net.frames(5);
  EXPECT_EQ(room.host().sim().screen, Screen::Lobby) << "a roster of one does not start";
  EXPECT_FALSE(room.host().shell->hud().canStart);
  room.joinAll();
  room.startMatch();
  // "go" arrives twice (channel and relay) and once more by hand: one start.
  const long long applied = room.at(1).sim().players[1].id;
  room.at(1).net()->onMessage(room.host().net()->selfId, Json{{"t", "go"}}, room.net.now);
  EXPECT_EQ(room.at(1).sim().players[1].id, applied);
}

} // namespace
} // namespace belvane
