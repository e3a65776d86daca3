// Who is in a running online match: guests who leave a match of three or four (the others play
// on to a winner), players who come back to their seat, pages that watch without one, and the
// host's leaving, all over the in-memory network.
#include "game/model/constants.hpp"
#include "game/net/seat_key.hpp"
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

enum class Leave { Goodbye, Crash, RosterGap };

void leave(MemNet& net, Browser& b, Leave how) {
  if (how == Leave::Goodbye) b.shell->toMenu();
  if (how == Leave::Crash) net.crash(b);
  if (how == Leave::RosterGap) net.vanish(b);
}

std::string leftBanner(int slot) {
  std::string text = "P";
  text += std::to_string(slot + 1);
  return text + " left";
}

void startAll(Room& room) {
  if (room.browsers.size() < 4) room.startMatch();
  ASSERT_TRUE(room.net.until([&] { return room.all(Screen::Playing); }));
}

// The pages still in the room: all but `gone`.
std::vector<Browser*> staying(Room& room, std::size_t gone) {
  std::vector<Browser*> out;
  for (std::size_t i = 0; i < room.browsers.size(); ++i) {
    if (i != gone) out.push_back(room.browsers[i]);
  }
  return out;
}

// A guest leaves a match of three or four at a random moment, by goodbye, by crashing or by
// dropping out of the hub's roster: every page left sees "P<n> left" in its colour, the archer
// leaves without a kill for anyone while its arrow flies on, and the match goes on to a winner
// among those left, whose results list the leaver as left.
TEST(Leavers, AMatchOfThreeOrFourPlaysOnToAWinner) {
  struct Case {
    const char* name;
    int count;
    Leave how;
  };
  const Case cases[] = {
      {"three, goodbye", 3, Leave::Goodbye},      {"three, crash", 3, Leave::Crash},
      {"three, roster gap", 3, Leave::RosterGap}, {"four, goodbye", 4, Leave::Goodbye},
      {"four, crash", 4, Leave::Crash},           {"four, roster gap", 4, Leave::RosterGap},
  };
  SeededRandom moments(7);
  for (const Case& c : cases) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
      Room room(c.count);
      room.joinAll();
      startAll(room);
      const auto leaver = static_cast<std::size_t>(1 + moments() * (c.count - 1));
      room.net.frames(10 + static_cast<int>(moments() * 300));
      Simulation& host = room.host().sim();
      const int slot = room.at(leaver).sim().localSlot;
      ASSERT_EQ(host.screen, Screen::Playing);
      // One of its arrows, slow and high up, still in the air when it goes.
      Arrow a;
      a.id = host.nextId();
      a.x = 40;
      a.y = 20;
      a.vx = 5;
      a.kind = "bolt";
      a.owner = host.players[static_cast<std::size_t>(slot)].id;
      a.life = 9;
      host.arrows.push_back(a);
      int killsBefore = 0;
      for (const Actor& p : host.players) killsBefore += p.kills;
      leave(room.net, room.at(leaver), c.how);
      const std::vector<Browser*> rest = staying(room, leaver);
      std::vector<bool> sawBanner(room.browsers.size(), false);
      ASSERT_TRUE(room.net.until(
          [&] {
            bool all = true;
            for (std::size_t i = 0; i < room.browsers.size(); ++i) {
              if (i == leaver) continue;
              Simulation& sim = room.at(i).sim();
              const HudState h = room.at(i).shell->hud();
              if (h.banner == leftBanner(slot) && h.bannerSlot == slot) sawBanner[i] = true;
              all = all && sim.players[static_cast<std::size_t>(slot)].away;
            }
            return all;
          },
          60 * 8))
          << "host " << screenId(host.screen) << " " << host.result << " away "
          << host.players[static_cast<std::size_t>(slot)].away << " guest "
          << screenId(rest.back()->sim().screen) << " "
          << rest.back()->sim().players[static_cast<std::size_t>(slot)].away;
      for (std::size_t i = 0; i < room.browsers.size(); ++i) {
        if (i == leaver) continue;
        EXPECT_TRUE(sawBanner[i]) << "page " << i;
        EXPECT_EQ(room.at(i).sim().screen, Screen::Playing) << "page " << i;
        EXPECT_TRUE(room.at(i).sim().players[static_cast<std::size_t>(slot)].dead) << i;
      }
      int killsAfter = 0;
      for (const Actor& p : host.players) killsAfter += p.kills;
      EXPECT_EQ(killsAfter, killsBefore) << "nobody is credited with a leaver";
      if (c.how != Leave::Crash) {
        EXPECT_TRUE(std::any_of(host.arrows.begin(), host.arrows.end(), [&](const Arrow& x) {
          return x.id == a.id;
        })) << "its arrow flies on";
      }
      // The last guest left beats the host.
      const int winner = rest.back()->sim().localSlot;
      while (host.screen == Screen::Playing) room.killOnHost(0, winner);
      ASSERT_TRUE(room.net.until([&] {
        return std::all_of(rest.begin(), rest.end(),
                           [](Browser* b) { return b->sim().screen == Screen::Results; });
      }));
      for (Browser* b : rest) {
        EXPECT_EQ(b->sim().resultKey, slotKey(winner));
        const HudState h = b->shell->hud();
        ASSERT_GT(h.fighters.size(), static_cast<std::size_t>(slot));
        EXPECT_TRUE(h.fighters[static_cast<std::size_t>(slot)].left) << "the results list it";
        EXPECT_EQ(std::count_if(h.fighters.begin(), h.fighters.end(),
                                [](const FighterInfo& f) { return f.left; }),
                  1);
      }
    }
  }
}

// Guests leave one after another: with one archer left, it wins; the host, alone in its room,
// is offered its lobby instead of a rematch, and a friend who joins there starts a new match.
TEST(Leavers, TheLastArcherWinsAndAHostAloneWaitsInItsLobby) {
  Room room(3);
  room.joinAll();
  startAll(room);
  room.net.frames(60);
  room.at(2).shell->toMenu();
  ASSERT_TRUE(room.net.until([&] { return room.host().sim().players[2].away; }));
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
  EXPECT_FALSE(room.host().shell->hud().netAlone);
  room.at(1).shell->toMenu();
  ASSERT_TRUE(room.net.until([&] { return room.host().sim().screen == Screen::Results; }));
  EXPECT_EQ(room.host().sim().resultKey, "p0");
  EXPECT_EQ(room.host().sim().result, "You win");
  ASSERT_TRUE(room.net.until([&] { return room.host().shell->hud().netAlone; }));
  room.host().shell->retry();
  EXPECT_EQ(room.host().sim().screen, Screen::Lobby);
  EXPECT_EQ(room.host().shell->hud().netStatus, "waiting");
  EXPECT_FALSE(room.host().shell->hud().canStart);
  Browser& friendly = room.net.add(77);
  friendly.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return room.host().shell->hud().canStart; }));
  room.host().shell->startOnline();
  ASSERT_TRUE(room.net.until([&] { return friendly.sim().screen == Screen::Playing; }));
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
  EXPECT_EQ(friendly.sim().localSlot, 1);
  EXPECT_EQ(friendly.sim().players.size(), 2u);
}

// The host holds the world: its leaving ends the match for everyone, and each guest's results
// lead back to the menu, never into a match without a host.
TEST(Leavers, TheHostLeavingEndsTheMatchForEveryone) {
  struct Case {
    const char* name;
    int count;
    Leave how;
  };
  const Case cases[] = {{"duel, goodbye", 2, Leave::Goodbye},
                        {"four, goodbye", 4, Leave::Goodbye},
                        {"four, crash", 4, Leave::Crash}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(c.count);
    room.joinAll();
    startAll(room);
    room.net.frames(30);
    leave(room.net, room.host(), c.how);
    const std::vector<Browser*> rest = staying(room, 0);
    ASSERT_TRUE(room.net.until(
        [&] {
          return std::all_of(rest.begin(), rest.end(),
                             [](Browser* b) { return b->sim().screen == Screen::Results; });
        },
        60 * 8));
    for (Browser* b : rest) {
      EXPECT_EQ(b->sim().result, "Friend left");
      EXPECT_TRUE(b->shell->hud().netHostLeft);
    }
    rest.front()->shell->retry(); // the results' first button
    EXPECT_EQ(rest.front()->sim().screen, Screen::Menu);
    EXPECT_EQ(rest.front()->net(), nullptr);
    room.net.frames(30);
    for (Browser* b : rest) EXPECT_NE(b->sim().screen, Screen::Playing);
  }
}

// A duel keeps its rule: a guest who leaves ends it as "Friend left", and the host alone is
// offered its lobby. The guest reloading with its secret is not taken into the ended duel: it
// waits for the next start.
TEST(Leavers, ADuelEndsWhenTheGuestLeaves) {
  Room room(2);
  room.joinAll();
  startAll(room);
  room.net.frames(60);
  Browser& back = room.net.reload(room.at(1), 33);
  ASSERT_TRUE(room.net.until([&] { return room.host().sim().screen == Screen::Results; }));
  EXPECT_EQ(room.host().sim().result, "Friend left");
  EXPECT_TRUE(room.host().shell->hud().netAlone);
  ASSERT_FALSE(loadSeatKeys(back.storage, room.code()).empty());
  back.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return back.shell->hud().netWaiting; }));
  room.net.frames(120);
  EXPECT_EQ(back.sim().screen, Screen::Lobby);
  EXPECT_EQ(room.host().sim().screen, Screen::Results);
}

enum class Return { Reload, CrashAndReload, LinkBack };

// What the host holds of archer `slot`, to compare before the leaving and after the return.
struct Standing {
  int kills = 0;
  int stocks = 0;
  long long score = 0;
  bool operator==(const Standing&) const = default;
};
Standing standingOf(const Simulation& sim, int slot) {
  const Actor& p = sim.players[static_cast<std::size_t>(slot)];
  return {p.kills, p.stocks, p.score};
}

// A player whose page drops comes back within the hold time, by a reload, a reload after a
// crash, or its link coming back: the same seat, colour, kills, stocks and score, and its archer
// re-enters at its spawn point with spawn protection and moves to its input again.
TEST(Returners, TakeTheirSeatBackWithinTheHold) {
  struct Case {
    const char* name;
    Return how;
  };
  const Case cases[] = {{"reload", Return::Reload},
                        {"crash, then reload", Return::CrashAndReload},
                        {"link lost and back", Return::LinkBack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room(4, Conditions{}, 10);
    room.joinAll();
    startAll(room);
    Browser& leaver = room.at(2);
    const int slot = leaver.sim().localSlot;
    room.killOnHost(0, slot);
    room.killOnHost(0, slot);
    room.killOnHost(slot, 1);
    Simulation& host = room.host().sim();
    ASSERT_TRUE(room.net.until(
        [&] { return leaver.sim().players[static_cast<std::size_t>(slot)].kills == 2; }));
    const Standing before = standingOf(host, slot);
    Browser* back = &leaver;
    if (c.how == Return::LinkBack) {
      room.net.crash(leaver);
    } else {
      back = &room.net.reload(leaver, 50, c.how == Return::CrashAndReload);
    }
    ASSERT_TRUE(
        room.net.until([&] { return host.players[static_cast<std::size_t>(slot)].away; }, 60 * 8));
    room.net.frames(60);
    if (c.how == Return::LinkBack) {
      room.net.revive(leaver);
    } else {
      back->shell->joinOnline(room.code());
    }
    const Actor& onHost = host.players[static_cast<std::size_t>(slot)];
    ASSERT_TRUE(room.net.until([&] { return !onHost.away && !onHost.dead; }, 60 * 5));
    const SpawnPoint sp = spawnPoint(host.arena(), slot);
    EXPECT_NEAR(onHost.x, sp.x, 1e-6) << "at its spawn point";
    EXPECT_NEAR(onHost.y, sp.y, 1e-6);
    EXPECT_GT(onHost.invuln, 0) << "with spawn protection";
    EXPECT_EQ(standingOf(host, slot), before);
    EXPECT_EQ(room.host().net()->seatOf(back->net()->selfId), slot);
    ASSERT_TRUE(room.net.until([&] {
      return back->sim().screen == Screen::Playing && back->sim().localSlot == slot &&
             back->sim().players[static_cast<std::size_t>(slot)].kills == before.kills;
    }));
    EXPECT_EQ(standingOf(back->sim(), slot), before) << "as its own page shows it";
    EXPECT_FALSE(back->shell->hud().netWatching);
    for (std::size_t i = 1; i < room.browsers.size(); ++i) {
      if (room.browsers[i] == &leaver) continue;
      EXPECT_FALSE(room.at(i).sim().players[static_cast<std::size_t>(slot)].away) << i;
    }
    ASSERT_TRUE(room.net.until([&] { return onHost.spawnT <= 0 && onHost.grounded; }));
    room.net.frames(10);
    const double x = onHost.x;
    const bool toLeft = x > 480;
    back->input().setKeys(std::vector<std::string>{toLeft ? "KeyA" : "KeyD"});
    room.net.frames(30);
    EXPECT_GT((onHost.x - x) * (toLeft ? -1 : 1), 20) << "its input drives its archer again";
  }
}

// After the hold time the seat is let go: the returner watches the match and plays the next.
TEST(Returners, AfterTheHoldTheyWaitForTheNextStart) {
  Room room(3, Conditions{}, 25);
  room.joinAll();
  startAll(room);
  Browser& leaver = room.at(1);
  const int slot = leaver.sim().localSlot;
  Browser& back = room.net.reload(leaver, 60);
  Simulation& host = room.host().sim();
  ASSERT_TRUE(room.net.until([&] { return host.players[static_cast<std::size_t>(slot)].away; }));
  room.net.frames(static_cast<int>((SeatHoldMs + 1000) / (1000.0 / 60)));
  ASSERT_EQ(host.screen, Screen::Playing);
  back.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return back.shell->hud().netWatching; }));
  room.net.frames(120);
  EXPECT_TRUE(host.players[static_cast<std::size_t>(slot)].away) << "the seat is let go";
  EXPECT_EQ(room.host().net()->seatOf(back.net()->selfId), -1);
  EXPECT_EQ(back.sim().localSlot, -1);
  // The next start seats it.
  while (host.screen == Screen::Playing) room.killOnHost(2, 0);
  room.host().shell->retry();
  ASSERT_TRUE(room.net.until(
      [&] { return back.sim().screen == Screen::Playing && !back.shell->hud().netWatching; }));
  EXPECT_GE(back.sim().localSlot, 1);
  EXPECT_EQ(room.host().net()->seatOf(back.net()->selfId), back.sim().localSlot);
}

// A held seat opens only to the secret its player's page keeps: not to the hash everyone sees,
// a guess, the old page's id, nor a secret once it has been shown.
TEST(Returners, NobodyElseTakesAHeldSeat) {
  Room room(4, Conditions{}, 25);
  room.joinAll();
  startAll(room);
  Browser& leaver = room.at(3);
  const int slot = leaver.sim().localSlot;
  const std::string oldId = leaver.net()->selfId;
  ASSERT_TRUE(room.net.until([&] {
    return !room.host().net()->membership().commitOf(slot).empty();
  })) << "the page names the hash of its secret";
  const std::vector<std::string> kept = loadSeatKeys(leaver.storage, room.code());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(sha256Hex(kept[0]), room.host().net()->membership().commitOf(slot));
  Browser& back = room.net.reload(leaver, 70);
  NetSession& hostNet = *room.host().net();
  ASSERT_TRUE(room.net.until([&] { return hostNet.membership().held(slot); }));

  Browser& intruder = room.net.add(71);
  intruder.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return intruder.shell->hud().netWatching; }));
  const std::string hash = hostNet.membership().commitOf(slot);
  const std::string fresh = sha256Hex("mine");
  for (const std::string& guess :
       {hash, std::string("0123456789abcdef0123456789abcdef"), oldId, std::string()}) {
    hostNet.onMessage(intruder.net()->selfId, Json{{"t", "back"}, {"s", guess}, {"c", fresh}},
                      room.net.now);
    EXPECT_TRUE(hostNet.membership().held(slot)) << guess;
  }
  room.net.frames(60);
  EXPECT_TRUE(hostNet.membership().held(slot));
  EXPECT_EQ(hostNet.seatOf(intruder.net()->selfId), -1);

  back.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return hostNet.seatOf(back.net()->selfId) == slot; }));
  ASSERT_TRUE(room.net.until([&] { return loadSeatKeys(back.storage, room.code()).size() == 1; }));
  EXPECT_NE(loadSeatKeys(back.storage, room.code())[0], kept[0]) << "a fresh secret holds it";

  // It drops again; the secret it showed the room opens nothing now.
  room.net.crash(back);
  ASSERT_TRUE(room.net.until([&] { return hostNet.membership().held(slot); }, 60 * 8));
  hostNet.onMessage(intruder.net()->selfId, Json{{"t", "back"}, {"s", kept[0]}, {"c", fresh}},
                    room.net.now);
  EXPECT_TRUE(hostNet.membership().held(slot));
  EXPECT_EQ(hostNet.seatOf(intruder.net()->selfId), -1);
}

// A friend who arrives mid-match watches it live: the arena and the archers as the host has
// them, no archer of its own, no input and no pause (session_test seats it at the next start).
TEST(Watchers, ALateFriendFollowsTheMatchLive) {
  Room room(3);
  room.joinAll();
  startAll(room);
  Browser& late = room.net.add(90);
  late.shell->joinOnline(room.code());
  ASSERT_TRUE(room.net.until([&] { return late.sim().screen == Screen::Playing; }));
  const HudState h = late.shell->hud();
  EXPECT_TRUE(h.netWatching);
  EXPECT_FALSE(h.netWaiting);
  EXPECT_EQ(late.sim().localSlot, -1);
  EXPECT_EQ(late.sim().players.size(), 3u);
  EXPECT_TRUE(std::none_of(h.fighters.begin(), h.fighters.end(),
                           [](const FighterInfo& f) { return f.you; }));
  // The archers move, and the watcher shows them where the host has them.
  room.at(1).input().setKeys(std::vector<std::string>{"KeyD"});
  room.at(2).input().setKeys(std::vector<std::string>{"KeyA", "Space"});
  late.input().setKeys(std::vector<std::string>{"KeyD", "KeyJ", "KeyP"});
  late.shell->pause();
  room.net.frames(90);
  for (Browser* b : room.browsers) b->input().setKeys({});
  room.net.frames(30);
  const Simulation& host = room.host().sim();
  EXPECT_EQ(host.screen, Screen::Playing) << "a watcher pauses nobody";
  EXPECT_EQ(late.net()->seq, 0) << "it sends no input";
  for (std::size_t i = 0; i < host.players.size(); ++i) {
    EXPECT_NEAR(wrapDelta(host.players[i].x, late.sim().players[i].x, ArenaW), 0, 1) << i;
    EXPECT_NEAR(wrapDelta(host.players[i].y, late.sim().players[i].y, ArenaH), 0, 1) << i;
  }
  EXPECT_GT(late.shell->snapsApplied(), 60);
}

// Four play and four watch; a ninth page is told the room is full and leaves it.
TEST(Watchers, ARoomHoldsFourPlayersAndFourWatchers) {
  Room room(4);
  room.joinAll();
  startAll(room);
  std::vector<Browser*> watchers;
  for (int i = 0; i < 5; ++i) {
    Browser& w = room.net.add(static_cast<std::uint64_t>(200 + i));
    w.shell->joinOnline(room.code());
    watchers.push_back(&w);
    room.net.frames(20);
  }
  ASSERT_TRUE(room.net.until([&] {
    int watching = 0;
    int full = 0;
    for (Browser* w : watchers) {
      const HudState h = w->shell->hud();
      watching += h.netWatching ? 1 : 0;
      full += h.netError == "Room full" ? 1 : 0;
    }
    return watching == 4 && full == 1;
  }));
  for (Browser* w : watchers) {
    if (w->shell->hud().netError != "Room full") continue;
    EXPECT_EQ(w->shell->hud().netStatus, "failed");
    EXPECT_EQ(w->sim().screen, Screen::Lobby);
  }
  EXPECT_EQ(room.host().sim().screen, Screen::Playing);
}

} // namespace
} // namespace belvane
