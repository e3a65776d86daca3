// Whole online sessions in one process: two to five GameShells joined by the in-memory network
// of mem_net.hpp, from the lobby through play to the result, with loss, duplicates, reordering,
// the relay path, leaving peers and rematches.
#include "drawn_motion.hpp"
#include "game/model/arena_json.hpp"
#include "game/model/constants.hpp"
#include "game/model/map_ids.hpp"
#include "game/model/map_library.hpp"
#include "game/shell/pad_rumble.hpp"
#include "mem_net.hpp"
#include "room.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

using test::Browser;
using test::Conditions;
using test::MemNet;
using test::Room;

bool anyTile(const TileGrid& tiles, double x, double y) {
  int cells = 0;
  tiles.visit(x - 2, y - 2, 4, 4, [&](const TileCell&) {
    cells += 1;
    return true;
  });
  return cells > 0;
}

std::string winsLabel(int slot) {
  return std::string(playerColor(slot, ColourVision::Default).name) + " wins";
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
      // A guest's own archer follows its own input and is put right only when far off: an arrow's
      // knock-back, which only the host decides, may leave it up to that far from the host's.
      const double tolerance = static_cast<int>(i) == guest.localSlot ? 220 : 0.2;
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
    // With three, the two who stay play on without the leaver's archer.
    room.at(2).shell->toMenu();
    ASSERT_TRUE(room.net.until([&] {
      return room.host().sim().players[2].away && room.at(1).sim().players[2].away;
    })) << direct;
    EXPECT_EQ(room.host().sim().screen, Screen::Playing);
    EXPECT_EQ(room.at(1).sim().screen, Screen::Playing);
  }
}

// A tab closed mid-match: its channels go down with it, so only the relayed "bye" arrives, and
// the others drop its archer although their `state` channels are open. When both copies of a
// goodbye arrive, the second changes nothing.
TEST(OnlineSession, AGoodbyeCountsByEitherPathAndOnce) {
  Room room(4);
  room.joinAll();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  const auto slot = static_cast<std::size_t>(room.at(3).sim().localSlot);
  room.net.unload(room.at(3));
  ASSERT_TRUE(room.net.until([&] {
    for (std::size_t i = 0; i < 3; ++i) {
      if (!room.at(i).sim().players[slot].away) return false;
    }
    return true;
  }));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(room.at(i).sim().screen, Screen::Playing) << i;

  // The two who stay finish the match and play the next at once; the leaver's relayed copy, a
  // hub poll behind the direct one, must not end their new match.
  Room trio(3);
  trio.joinAll();
  trio.startMatch();
  trio.at(2).shell->toMenu();
  ASSERT_TRUE(trio.net.until([&] { return trio.host().sim().players[2].away; }));
  while (trio.host().sim().screen == Screen::Playing) trio.killOnHost(1, 0);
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

// Pages that arrive mid-match watch it: the host's snapshots reach them, on their channel or by
// the relay they read, whole (they acknowledge nothing), while the seated guest reads them against
// its baselines. Once the relayed watcher has crashed and counts as gone, no relay copies go out.
TEST(OnlineSession, StateCopiesGoToSeatedGuestsAndWatchersOnly) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  room.net.frames(30);
  Browser& direct = room.net.add(41);
  Browser& relayed = room.net.add(42);
  relayed.relayOnly = true;
  direct.shell->joinOnline(room.code());
  relayed.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until(
      [&] { return direct.shell->hud().netWatching && relayed.shell->hud().netWatching; }));
  room.net.frames(60);
  const int seatedSnaps = room.at(1).snapsIn;
  const long long seatedBytes = room.at(1).snapBytesIn;
  const int directSnaps = direct.snapsIn;
  const long long directBytes = direct.snapBytesIn;
  const int relayedSnaps = relayed.snapsIn;
  room.net.frames(120);
  const int seatedGot = room.at(1).snapsIn - seatedSnaps;
  const int directGot = direct.snapsIn - directSnaps;
  EXPECT_GT(seatedGot, 100);
  EXPECT_GT(directGot, 100) << "the watcher on a channel gets every snapshot";
  EXPECT_GT(relayed.snapsIn - relayedSnaps, 20) << "the watcher on the relay gets its copies";
  EXPECT_LT((room.at(1).snapBytesIn - seatedBytes) / seatedGot,
            (direct.snapBytesIn - directBytes) / directGot)
      << "watchers' copies are whole, the seated guest's are deltas";
  const long long hostTick = room.host().net()->tick;
  for (Browser* watcher : {&direct, &relayed}) {
    ASSERT_FALSE(watcher->net()->snaps.empty());
    EXPECT_GT(watcher->net()->snaps.back().tick, hostTick - 30) << "it reads what it gets";
  }

  room.net.crash(relayed);
  room.net.frames(static_cast<int>(SilentLostMs / TickMs) + 120);
  const int relaysBefore = room.net.snapsRelayed;
  room.net.frames(120);
  EXPECT_EQ(room.net.snapsRelayed, relaysBefore) << "no relay copies for a page that is gone";
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
}

// A peer that arrives while a match runs sorts before everyone else (a low id): it watches the
// match, nobody's seat moves, its inputs drive nothing; the next start seats it.
TEST(OnlineSession, APeerArrivingMidMatchWaitsForTheNext) {
  Room room(3);
  room.joinAll();
  room.startMatch();
  std::vector<std::pair<std::string, int>> seats = room.host().net()->seats;
  std::string lowest = room.host().net()->selfId;
  for (Browser* b : room.browsers) lowest = std::min(lowest, b->net()->selfId);
  std::uint64_t seed = 100;
  for (;; ++seed) {
    Browser probe(seed);
    probe.shell->joinOnline(room.code());
    if (probe.net()->selfId < lowest) break;
  }
  Browser& late = room.net.add(seed);
  late.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return late.shell->hud().netWatching; }));
  room.net.frames(120);
  EXPECT_EQ(room.host().net()->seats, seats) << "seats hold during the match";
  EXPECT_EQ(room.at(1).net()->seats, seats);
  EXPECT_EQ(late.sim().screen, Screen::Playing);
  const HudState waiting = late.shell->hud();
  EXPECT_TRUE(waiting.netWatching);
  EXPECT_FALSE(std::any_of(waiting.lobbySeats.begin(), waiting.lobbySeats.end(),
                           [](const LobbySeat& seat) { return seat.you; }));
  late.input().setKeys(std::vector<std::string>{"KeyD"});
  room.net.frames(30);
  EXPECT_EQ(late.net()->seq, 0) << "it sends no input";

  // The next start seats everyone present, in id order.
  for (int k = 0; k < 5; ++k) room.killOnHost(1, 0);
  ASSERT_TRUE(room.net.until([&] { return room.host().sim().screen == Screen::Results; }));
  room.host().shell->retry();
  // (The watcher and the guests may still show the old match as it ends: they play the new
  // one once each has four archers.)
  ASSERT_TRUE(room.net.until([&] {
    return room.all(Screen::Playing) && late.sim().screen == Screen::Playing &&
           late.sim().localSlot >= 0 &&
           std::all_of(room.browsers.begin(), room.browsers.end(),
                       [](Browser* b) { return b->sim().players.size() == 4; });
  }));
  EXPECT_EQ(room.host().net()->seatOf(late.net()->selfId), 1);
  EXPECT_EQ(late.sim().localSlot, 1);
  for (Browser* b : room.browsers) EXPECT_EQ(b->sim().players.size(), 4u);
  EXPECT_EQ(late.sim().players.size(), 4u);
  EXPECT_FALSE(late.shell->hud().netWaiting);
  room.net.frames(60); // past the spawn delay
  const double before = room.host().sim().players[1].x;
  const bool left = before > 480;
  late.input().setKeys(std::vector<std::string>{left ? "KeyA" : "KeyD"});
  room.net.frames(40);
  EXPECT_GT((room.host().sim().players[1].x - before) * (left ? -1 : 1), 20)
      << "its input moves its archer on the host";
}

// A fifth page never gets a seat: it waits, and what it sends claiming a seat is dropped.
TEST(OnlineSession, AFifthPeerHasNoSeatAndMovesNobody) {
  Room room(4);
  room.joinAll();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
  Browser& fifth = room.net.add(100);
  fifth.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return fifth.shell->hud().netWatching; }));
  EXPECT_EQ(room.host().net()->seatOf(fifth.net()->selfId), -1);
  room.host().net()->onMessage(fifth.net()->selfId,
                               Json{{"t", "i"}, {"n", 99999}, {"s", 1}, {"x", 100}, {"b", 3}},
                               room.net.now);
  EXPECT_EQ(room.host().net()->lastRemote[1].moveX, 0);
  EXPECT_FALSE(room.host().net()->lastRemote[1].jump);
  EXPECT_NE(room.host().net()->lastRemoteSeq[1], 99999);
}

// A peer that goes without a word, the hub forgetting it at once (its "leave" arrived, its "bye"
// did not): the mesh reports the lost link before the roster, and the match still ends.
TEST(OnlineSession, APeerGoneFromTheRosterEndsTheMatch) {
  for (const bool hostGoes : {false, true}) {
    Room room(2);
    room.joinAll();
    room.startMatch();
    room.net.vanish(hostGoes ? room.host() : room.at(1));
    Browser& stays = hostGoes ? room.at(1) : room.host();
    ASSERT_TRUE(room.net.until([&] { return stays.sim().screen == Screen::Results; }, 300))
        << hostGoes;
    EXPECT_EQ(stays.sim().result, "Friend left") << hostGoes;
  }
}

// A tab that dies without a word (a crash, a closed lid) stays in the hub's roster for 30 s
// and its channels look open: its silence alone tells, within five seconds, and meanwhile the
// HUD says "Reconnecting…". The guests who stay learn the end from the host.
TEST(OnlineSession, ACrashedTabIsNoticedWithinFiveSeconds) {
  struct Case {
    const char* name;
    int count;
    std::size_t crashed;
    bool direct;
  };
  const Case cases[] = {{"guest of two", 2, 1, true},
                        {"host of two", 2, 0, true},
                        {"guest of four", 4, 2, true},
                        {"host of four", 4, 0, true},
                        {"guest of two over the relay", 2, 1, false}};
  // A match of four plays on without a crashed guest: its archer leaves instead.
  for (const Case& c : cases) {
    Conditions cond;
    cond.direct = c.direct;
    Room room(c.count, cond);
    room.joinAll();
    if (c.count < 4) room.startMatch();
    ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); })) << c.name;
    room.net.frames(30);
    const auto crashedSlot = static_cast<std::size_t>(room.at(c.crashed).sim().localSlot);
    room.net.crash(room.at(c.crashed));
    const double crashedAt = room.net.now;
    std::vector<bool> sawReconnecting(room.browsers.size(), false);
    std::vector<double> noticed(room.browsers.size(), -1);
    ASSERT_TRUE(room.net.until(
        [&] {
          bool all = true;
          for (std::size_t i = 0; i < room.browsers.size(); ++i) {
            if (i == c.crashed) continue;
            Browser& b = room.at(i);
            if (b.shell->hud().netReconnecting) sawReconnecting[i] = true;
            const Simulation& sim = b.sim();
            const bool dropped = c.count > 2 && c.crashed > 0 && sim.players[crashedSlot].away;
            const bool ended = sim.screen == Screen::Results;
            if ((ended || dropped) && noticed[i] < 0) noticed[i] = room.net.now;
            all = all && noticed[i] >= 0;
          }
          return all;
        },
        60 * 8))
        << c.name;
    for (std::size_t i = 0; i < room.browsers.size(); ++i) {
      if (i == c.crashed) continue;
      if (c.count == 2 || c.crashed == 0) {
        EXPECT_EQ(room.at(i).sim().result, "Friend left") << c.name << " page " << i;
      } else {
        EXPECT_EQ(room.at(i).sim().screen, Screen::Playing) << c.name << " page " << i;
      }
      EXPECT_LE(noticed[i] - crashedAt, SilentLostMs + 500) << c.name << " page " << i;
      // Those who watched the crashed page saw it go quiet first.
      const bool watcher = c.crashed == 0 || i == 0;
      if (watcher) {
        EXPECT_TRUE(sawReconnecting[i]) << c.name << " page " << i;
      } else {
        // A guest's match comes from its host: another guest's link says nothing of it.
        EXPECT_FALSE(sawReconnecting[i]) << c.name << " page " << i;
      }
    }
  }
}

// The host plays a guest whose inputs stopped first as waiting for them (long enough for a
// moment's blackout, after which every missed input comes at once), then as standing still,
// not running on forever.
TEST(OnlineSession, AGuestWhoseInputsStopStandsStill) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  room.net.frames(60);
  room.at(1).input().setKeys(std::vector<std::string>{"KeyD"});
  room.net.frames(20);
  ASSERT_GT(room.host().net()->lastRemote[1].moveX, 0);
  room.net.crash(room.at(1));
  const double waitMs = room.host().net()->inputWaitMs(1);
  EXPECT_GE(waitMs, 400);
  room.net.frames(3); // the inputs on their way are stepped
  const Actor& onHost = room.host().sim().players[1];
  const double x = onHost.x;
  room.net.frames(static_cast<int>(waitMs / (1000.0 / 60)) - 5);
  EXPECT_GT(room.host().net()->lastRemote[1].moveX, 0) << "a gap keeps the last input ...";
  EXPECT_EQ(onHost.x, x) << "... and the archer waits for the next, rather than guess";
  room.net.frames(4);
  EXPECT_EQ(room.host().net()->lastRemote[1].moveX, 0);
  EXPECT_EQ(room.host().sim().screen, Screen::Playing) << "not gone yet";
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
  room.at(1).shell->onHidden();
  const long long tick = room.host().net()->tick;
  room.net.frames(60);
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
  EXPECT_EQ(room.at(1).sim().screen, Screen::Playing);
  EXPECT_GE(room.host().net()->tick - tick, 55) << "the host keeps stepping and sending";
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

namespace belvane {
namespace {

// A link 50 ms long each way, every message up to 20 ms late (so they overtake each other),
// losing this share of the `state` messages.
Conditions lateLink(double loss) {
  Conditions c;
  c.delayMs = 50;
  c.reorder = 1;
  c.jitterMs = 20;
  c.loss = loss;
  return c;
}

// Jump taps of a guest, each down and up between two frames (quicker than a frame, as a fast
// tap or a low frame rate makes it): every one starts exactly one jump of its archer in the
// host's world, over a clean channel, a lossy and jittery one, and the relay that carries only
// every third input.
TEST(OnlinePresses, EveryTapOfAGuestReachesTheHost) {
  struct Case {
    const char* name;
    Conditions cond;
  };
  const Conditions lossy = lateLink(0.2);
  Conditions relay;
  relay.direct = false;
  const Case cases[] = {{"clean", Conditions{}}, {"lossy", lossy}, {"relay", relay}};
  for (const Case& c : cases) {
    Room room(2, c.cond);
    room.joinAll();
    room.startMatch();
    Browser& guest = room.at(1);
    const Actor& onHost = room.host().sim().players[1];
    ASSERT_TRUE(room.net.until([&] { return onHost.spawnT <= 0 && onHost.grounded; })) << c.name;
    room.net.frames(30);
    const int before = onHost.jumps;
    constexpr int Taps = 12;
    for (int k = 0; k < Taps; ++k) {
      guest.input().keyDown("Space");
      guest.input().keyUp("Space");
      room.net.frames(45); // up, down and landed again
    }
    room.net.frames(30);
    EXPECT_EQ(onHost.jumps - before, Taps) << c.name;
    EXPECT_EQ(guest.sim().players[1].jumps, onHost.jumps) << c.name << ": as the guest saw it";
  }
}

// A page that reloads and rejoins by the same code: the match it left ends for the host, the
// bus's history (the old "go", its own old "bye") does not reach the new page, and the next
// start seats it with its inputs taken from its first.
TEST(OnlineSession, AReloadedPageRejoinsAtTheNextStart) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  room.net.frames(200); // long enough for the old page's inputs to number in the hundreds
  room.net.unload(room.at(1));
  ASSERT_TRUE(room.net.until([&] { return room.host().sim().screen == Screen::Results; }));
  EXPECT_EQ(room.host().sim().result, "Friend left");
  Browser& again = room.net.add(42);
  again.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return again.shell->hud().netWaiting; }));
  room.net.frames(60);
  EXPECT_EQ(again.sim().screen, Screen::Lobby) << "no old start took it into play";
  room.host().shell->retry();
  ASSERT_TRUE(room.net.until([&] {
    return again.sim().screen == Screen::Playing && room.host().sim().screen == Screen::Playing;
  }));
  EXPECT_EQ(room.host().net()->seatOf(again.net()->selfId), 1);
  const Actor& onHost = room.host().sim().players[1];
  ASSERT_TRUE(room.net.until([&] { return onHost.spawnT <= 0; }));
  room.net.frames(10);
  const double x = onHost.x;
  const bool left = x > 480;
  again.input().setKeys(std::vector<std::string>{left ? "KeyA" : "KeyD"});
  room.net.frames(30);
  EXPECT_GT((onHost.x - x) * (left ? -1 : 1), 20) << "its inputs count from its first";
}

// The final snapshot goes by every path; and a guest that missed it anyway, still "playing" a
// frozen world, follows the host's next start.
TEST(OnlineSession, AGuestThatMissedTheEndFollowsTheRematch) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  for (int k = 0; k < 4; ++k) room.killOnHost(1, 0);
  room.net.cond.loss = 1; // from here no `state` message arrives
  room.killOnHost(1, 0);
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Results); }))
      << "the result came on the ordered channel";
  EXPECT_EQ(room.at(1).sim().resultKey, "p0");

  Room stuck(2);
  stuck.joinAll();
  stuck.startMatch();
  for (int k = 0; k < 5; ++k) stuck.killOnHost(1, 0);
  ASSERT_TRUE(stuck.net.until([&] { return stuck.all(Screen::Results); }));
  stuck.at(1).sim().screen = Screen::Playing; // as if the end never arrived
  stuck.host().shell->retry();
  ASSERT_TRUE(stuck.net.until([&] { return stuck.at(1).sim().players[0].kills == 0; }));
  stuck.net.frames(120);
  EXPECT_EQ(stuck.at(1).sim().screen, Screen::Playing);
  EXPECT_EQ(stuck.at(1).sim().resultKey, "");
  EXPECT_GT(stuck.at(1).shell->snapsApplied(), 60) << "it shows the new match";
}

// One guest with a direct channel and one that only the relay reaches: each is served its own
// way, sees the world move and drives its archer.
TEST(OnlineSession, ARoomOfDirectAndRelayedGuests) {
  Room room(3);
  room.at(2).relayOnly = true;
  room.joinAll();
  ASSERT_TRUE(room.net.until([&] { return room.at(1).shell->hud().netDirect; }));
  room.startMatch();
  EXPECT_TRUE(room.at(1).shell->hud().netDirect);
  EXPECT_FALSE(room.at(2).shell->hud().netDirect);
  EXPECT_EQ(room.at(2).shell->hud().netStatus, "connected");
  // The host's connection line: each guest by its seat, reached directly with its round trip,
  // or through the relay.
  room.net.frames(130); // a ping period, for the round trips
  std::vector<NetLink> links = room.host().shell->hud().netLinks;
  std::sort(links.begin(), links.end(),
            [](const NetLink& a, const NetLink& b) { return a.slot < b.slot; });
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].slot, 1);
  EXPECT_FALSE(links[0].relay);
  EXPECT_TRUE(links[0].rttMs.has_value());
  EXPECT_EQ(links[1].slot, 2);
  EXPECT_TRUE(links[1].relay);
  ASSERT_TRUE(room.net.until([&] {
    const Simulation& host = room.host().sim();
    return host.players[1].spawnT <= 0 && host.players[2].spawnT <= 0;
  }));
  room.net.frames(10);
  const Simulation& host = room.host().sim();
  const double x1 = host.players[1].x;
  const double x2 = host.players[2].x;
  room.at(1).input().setKeys(std::vector<std::string>{x1 > 480 ? "KeyA" : "KeyD"});
  room.at(2).input().setKeys(std::vector<std::string>{x2 > 480 ? "KeyA" : "KeyD"});
  room.net.frames(40);
  EXPECT_GT(std::abs(host.players[1].x - x1), 20) << "the direct guest drives its archer";
  EXPECT_GT(std::abs(host.players[2].x - x2), 20) << "the relayed guest drives its archer";
  room.net.frames(30);
  for (std::size_t g = 1; g <= 2; ++g) {
    const Actor& other = room.at(g).sim().players[g == 1 ? 2 : 1];
    const Actor& truth = host.players[g == 1 ? 2 : 1];
    EXPECT_NEAR(wrapDelta(truth.x, other.x, ArenaW), 0, 40) << "guest " << g << " sees the other";
  }
}

// A guest's connection line is its link to the host, the one that carries its match: whether a
// TURN server relays it and its round trip; the links between guests carry none of it and show
// nowhere on a guest's page. The host sees every guest's link.
TEST(OnlineSession, AGuestsConnectionLineIsItsLinkToTheHost) {
  Room room(3);
  room.at(2).turnServer = "turn.example.org";
  room.joinAll();
  room.startMatch();
  room.net.frames(130); // a ping period, for the round trips
  const HudState plain = room.at(1).shell->hud();
  const HudState relayed = room.at(2).shell->hud();
  const HudState host = room.host().shell->hud();
  EXPECT_TRUE(plain.netDirect);
  EXPECT_EQ(plain.netTurn, "") << "its link to the other guest goes through TURN, not the match";
  EXPECT_EQ(plain.netRtt, std::optional<double>(20));
  ASSERT_EQ(plain.netLinks.size(), 1u);
  EXPECT_EQ(plain.netLinks[0].slot, 0);
  EXPECT_EQ(plain.netLinks[0].turn, "");
  EXPECT_TRUE(relayed.netDirect);
  EXPECT_EQ(relayed.netTurn, "turn.example.org");
  EXPECT_EQ(relayed.netRtt, std::optional<double>(50));
  ASSERT_EQ(relayed.netLinks.size(), 1u);
  EXPECT_EQ(relayed.netLinks[0].slot, 0);
  EXPECT_EQ(relayed.netLinks[0].turn, "turn.example.org");
  EXPECT_EQ(host.netTurn, "turn.example.org");
  std::vector<NetLink> links = host.netLinks;
  std::sort(links.begin(), links.end(),
            [](const NetLink& a, const NetLink& b) { return a.slot < b.slot; });
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].turn, "");
  EXPECT_EQ(links[1].turn, "turn.example.org");
  const std::string json = room.at(2).shell->hudJson();
  EXPECT_NE(json.find(R"("netTurn":"turn.example.org")"), std::string::npos) << json;
}

// The arena the host chose, built in or designed, is the one every guest plays.
TEST(OnlineSession, TheHostsArenaReachesEveryGuest) {
  MemoryStorage scratch;
  ArenaDef designed = *resolveMap(scratch, "crystal");
  designed.name = "Guest check";
  designed.platforms.front().w += 40;
  MapEntry entry;
  entry.id = "m-test";
  entry.name = designed.name;
  entry.def = arenaToJson(designed);
  for (const std::string mapId : {"floor-3", "m-test"}) {
    Room room(3);
    saveMap(room.host().storage, entry, 0);
    room.host().shell->hostOnline(mapId, 5);
    room.net.frame();
    room.joinAll();
    room.startMatch();
    const Json hostArena = arenaToJson(room.host().sim().arena());
    for (std::size_t g = 1; g < 3; ++g) {
      EXPECT_EQ(arenaToJson(room.at(g).sim().arena()), hostArena) << mapId << " guest " << g;
    }
    if (mapId == "m-test") {
      EXPECT_EQ(room.at(1).sim().arena().name, "Guest check");
    }
  }
}

} // namespace
} // namespace belvane

namespace belvane {
namespace {

// The guest's own archer, running back and forth and jumping for nine seconds with nobody
// shooting or in its way (the host's archer waits out a long spawn): the host's word on it is
// met by replaying the inputs the host has not stepped yet, so it never jumps back and is
// never put right by more than a few units, over a clean link, over a late, jittery and lossy
// one, at 200 ms with a tenth lost, through a 400 ms blackout (the next input message repeats
// every input the host has not stepped, and the host waits for them) and over the relay alone.
TEST(OwnArcher, RunningAndJumpingNeverSnapsBack) {
  struct Case {
    const char* name;
    Conditions cond;
  };
  const Conditions late = lateLink(0.05);
  Conditions busy = late;
  busy.missedFrame = 0.1;
  Conditions stalling = late;
  stalling.reorder = 0;
  stalling.missedFrame = 0.02;
  stalling.missedRun = 8;
  Conditions far = test::internetLink(200, 20, 0.10);
  Conditions blackout = test::internetLink(200, 20, 0.10, 400);
  Conditions relay;
  relay.direct = false;
  const Case cases[] = {{"clean", Conditions{}},
                        {"late and lossy", late},
                        {"late, lossy, pages missing frames", busy},
                        {"late, lossy, pages stalling for 130 ms", stalling},
                        {"200 ms, 10 % lost", far},
                        {"200 ms, 10 % lost, a 400 ms blackout", blackout},
                        {"relay only", relay}};
  for (const Case& c : cases) {
    Room room(2, c.cond);
    room.joinAll();
    room.startMatch();
    Browser& guest = room.at(1);
    const Actor& mine = guest.sim().players[1];
    ASSERT_TRUE(room.net.until([&] { return mine.spawnT <= 0 && mine.grounded; })) << c.name;
    const std::vector<std::vector<std::string>> script = {
        {"KeyD"}, {"KeyD", "Space"}, {"KeyA"}, {"KeyA", "Space"}, {}, {"KeyD"}};
    double largest = 0;
    // A blackout, if any, in the middle of the running.
    if (room.net.cond.blackoutMs > 0) room.net.cond.blackoutAtMs = room.net.now + 4500;
    for (int k = 0; k < 18; ++k) {
      room.host().sim().players[0].spawnT = 60;
      guest.input().setKeys(script[static_cast<std::size_t>(k) % script.size()]);
      room.net.frames(30);
      largest = std::max(largest, guest.shell->largestCorrection());
    }
    guest.input().setKeys({});
    room.net.frames(60);
    EXPECT_EQ(guest.shell->snapBacks(), 0) << c.name;
    EXPECT_LE(largest, 4) << c.name;
    const Actor& onHost = room.host().sim().players[1];
    EXPECT_NEAR(wrapDelta(onHost.x, mine.x, ArenaW), 0, 0.5) << c.name;
    EXPECT_NEAR(wrapDelta(onHost.y, mine.y, ArenaH), 0, 0.5) << c.name;
    EXPECT_NEAR(mine.nudgeX, 0, 1e-9) << c.name << ": the drawing has caught up";
  }
}

// The host's world stops for a few hundredths of a second at every hit, and a guest that lands on
// the host's archer bounces before the host has judged it: the guest's archer moves through both
// on the host as on the guest, so neither puts it right by more than a few units.
TEST(OwnArcher, StompsAndFreezesAgreeOnBothPages) {
  struct Case {
    const char* name;
    Conditions cond;
    bool freezes; // the host's world freezes every half second
    bool stomp;   // the host's archer stands where the guest comes down
  };
  const Conditions late = lateLink(0.05);
  const Case cases[] = {
      {"freezes, clean", Conditions{}, true, false},
      {"freezes, late and lossy", late, true, false},
      {"stomp, clean", Conditions{}, false, true},
      {"stomp, late and lossy", late, false, true},
  };
  for (const Case& c : cases) {
    Room room(2, c.cond);
    room.joinAll();
    room.startMatch();
    Browser& guest = room.at(1);
    Actor& hostArcher = room.host().sim().players[0];
    const Actor& mine = guest.sim().players[1];
    ASSERT_TRUE(room.net.until([&] {
      return mine.spawnT <= 0 && mine.grounded && hostArcher.spawnT <= 0 && hostArcher.grounded;
    })) << c.name;
    room.net.frames(10);
    if (c.stomp) {
      hostArcher.x = room.host().sim().players[1].x;
      hostArcher.y = room.host().sim().players[1].y;
      room.net.frames(20); // the guest sees it there
    } else {
      hostArcher.spawnT = 60;
    }
    const int killsBefore = room.host().sim().players[1].kills;
    using Script = std::vector<std::vector<std::string>>;
    const Script hop = {{"Space"}, {}, {}};
    const Script run = {{"KeyD"}, {"KeyD", "Space"}, {"KeyA"}, {"KeyA", "Space"}};
    const Script& script = c.stomp ? hop : run;
    double largest = 0;
    for (int k = 0; k < 12; ++k) {
      if (c.freezes) room.host().sim().hitstop = 0.09;
      guest.input().setKeys(script[static_cast<std::size_t>(k) % script.size()]);
      room.net.frames(20);
      largest = std::max(largest, guest.shell->largestCorrection());
    }
    guest.input().setKeys({});
    room.net.frames(60);
    if (c.stomp) {
      EXPECT_GT(room.host().sim().players[1].kills, killsBefore) << c.name << ": the stomp counted";
    }
    EXPECT_EQ(guest.shell->snapBacks(), 0) << c.name;
    EXPECT_LE(largest, 4) << c.name;
    const Actor& onHost = room.host().sim().players[1];
    EXPECT_NEAR(wrapDelta(onHost.x, mine.x, ArenaW), 0, 0.5) << c.name;
    EXPECT_NEAR(wrapDelta(onHost.y, mine.y, ArenaH), 0, 0.5) << c.name;
  }
}

// What only the host decides reaches the guest's own archer: a shove the guest never saw is
// eased into the drawing, a teleport is shown at once; and each of the guest's shots shows once.
TEST(OwnArcher, TheHostsWordWinsSmoothlyAndShotsShowOnce) {
  Room room(2);
  room.joinAll();
  room.startMatch();
  Browser& guest = room.at(1);
  Actor& onHost = room.host().sim().players[1];
  const Actor& mine = guest.sim().players[1];
  ASSERT_TRUE(room.net.until([&] { return mine.spawnT <= 0 && mine.grounded; }));
  room.net.frames(20);
  onHost.x += 12; // a shove
  room.net.frames(3);
  EXPECT_EQ(guest.shell->snapBacks(), 0);
  EXPECT_NEAR(guest.shell->largestCorrection(), 12, 1);
  room.net.frames(20);
  EXPECT_NEAR(wrapDelta(onHost.x, mine.x, ArenaW), 0, 0.5);
  onHost.x += 300; // a teleport
  room.net.frames(3);
  EXPECT_EQ(guest.shell->snapBacks(), 1);
  EXPECT_NEAR(wrapDelta(onHost.x, mine.x, ArenaW), 0, 0.5);

  // One shot, at the host's archer: the guest's own arrow flies from the press and stays the one
  // drawn, the host's copy only easing it onto the host's path (never two arrows, never a jump);
  // it shows stuck in the host's archer where this page draws it, and the host counts the hit.
  room.net.frames(30);
  const int hpBefore = room.host().sim().players[0].hp;
  guest.input().keyDown("KeyJ");
  guest.input().keyUp("KeyJ");
  room.net.frame();
  ASSERT_EQ(guest.sim().arrows.size(), 1u);
  EXPECT_TRUE(guest.sim().arrows[0].pred);
  std::vector<std::pair<double, double>> ownPath;
  std::vector<std::pair<double, double>> hostPath;
  double worstJump = 0;
  bool shownStuck = false;
  for (int k = 0; k < 90 && !guest.sim().arrows.empty(); ++k) {
    const Arrow before = guest.sim().arrows[0];
    room.net.frame();
    for (const Arrow& a : room.host().sim().arrows) hostPath.emplace_back(a.x, a.y);
    ASSERT_LE(guest.sim().arrows.size(), 1u) << "never the own arrow and the host's together";
    if (guest.sim().arrows.empty()) break;
    const Arrow& now = guest.sim().arrows[0];
    EXPECT_TRUE(now.pred);
    if (now.stuckT > 0) {
      shownStuck = true;
      continue;
    }
    const double expectedX = before.x + now.vx * TickMs / 1000;
    const double expectedY = before.y + now.vy * TickMs / 1000;
    worstJump =
        std::max(worstJump, std::hypot(wrapDelta(expectedX, now.x, ArenaW), now.y - expectedY));
    ownPath.emplace_back(now.x, now.y);
  }
  EXPECT_LE(worstJump, 4);
  ASSERT_FALSE(hostPath.empty()) << "the host fired it";
  for (const auto& [x, y] : ownPath) {
    double nearest = 1e9;
    for (const auto& [hx, hy] : hostPath) {
      nearest = std::min(nearest, std::hypot(wrapDelta(x, hx, ArenaW), hy - y));
    }
    EXPECT_LE(nearest, 8) << "the own arrow keeps to the host's path";
  }
  EXPECT_TRUE(shownStuck) << "the hit shows the arrow in the host's archer";
  room.net.frames(10);
  EXPECT_LT(room.host().sim().players[0].hp, hpBefore) << "and the host counts it";
}

} // namespace
} // namespace belvane

namespace belvane {
namespace {

// A guest's pad feels what the host's world did to its archer: the host judges the hit and the
// guest learns it from the snapshots, which come late, twice and out of order here. Each event
// is felt once, by the guest's own archer only, and the host's own pad is not told of it.
TEST(GuestRumble, TheGuestsArcherFeelsTheHostsHitsDeathsAndKillsOnce) {
  struct Case {
    const char* name;
    int victim;
    int killer;
    int hp; // before the arrow; 1 dies of it
    std::vector<FeelEvent> felt;
  };
  const Case cases[] = {
      {"the guest's archer wounded", 1, 0, ArcherTuning.hp, {{1, Feel::Hit}}},
      {"the guest's archer killed", 1, 0, 1, {{1, Feel::Death}}},
      {"the guest's archer kills", 0, 1, 1, {{1, Feel::Kill}}},
      {"the host's archer wounded by the guest's arrow", 0, 1, ArcherTuning.hp, {}},
  };
  Conditions rough = lateLink(0.2);
  rough.duplicate = 0.3;
  Room room(2, rough, 10);
  room.joinAll();
  room.startMatch();
  Browser& guest = room.at(1);
  ASSERT_EQ(guest.sim().localSlot, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guest.sim().feel.clear();
    room.killOnHost(c.victim, c.killer, c.hp);
    const Actor& onHost = room.host().sim().players[static_cast<std::size_t>(c.victim)];
    const Actor& shown = guest.sim().players[static_cast<std::size_t>(c.victim)];
    ASSERT_TRUE(room.net.until([&] { return shown.dead == onHost.dead && shown.hp == onHost.hp; }));
    room.net.frames(60); // late and repeated snapshots come in
    const std::span<const FeelEvent> felt = guest.sim().feel.pending();
    EXPECT_EQ(std::vector<FeelEvent>(felt.begin(), felt.end()), c.felt);
    std::string rumbles;
    appendRumbles(rumbles, guest.sim(), felt);
    EXPECT_EQ(rumbles.empty(), c.felt.empty()) << rumbles << ": the guest's pad is pad 0";
  }
}

} // namespace
} // namespace belvane
