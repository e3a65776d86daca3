// Figures of rooms that keep playing, printed for the closing notes (not a test):
//   build/release/tests/net/membership_figures
// Over 20 rooms of four on a late, lossy in-memory network, one guest's page crashes at a random
// moment: how often the three others still reach a winner, shown alike on every page. And over
// 20 returns, the simulated time from a reloaded guest's join to its archer moving again.
#include "room.hpp"

#include <cstdio>

using namespace belvane;
using test::Browser;
using test::Conditions;
using test::Room;

namespace {

Conditions lossy() {
  Conditions c;
  c.delayMs = 40;
  c.reorder = 0.5;
  c.jitterMs = 20;
  c.loss = 0.05;
  return c;
}

// Whether every page left shows the same winner.
bool crashRun(std::uint64_t seed) {
  SeededRandom r(seed);
  Room room(4, lossy(), 5);
  room.joinAll();
  if (!room.net.until([&] { return room.all(Screen::Playing); })) return false;
  room.net.frames(30 + static_cast<int>(r() * 600));
  const auto victim = static_cast<std::size_t>(1 + r() * 3);
  room.net.crash(room.at(victim));
  room.net.frames(static_cast<int>(r() * 300));
  const int winner = victim == 1 ? 2 : 1;
  Simulation& host = room.host().sim();
  for (int k = 0; k < 20 && host.screen == Screen::Playing; ++k) {
    room.killOnHost(0, room.at(static_cast<std::size_t>(winner)).sim().localSlot);
  }
  bool same = room.net.until([&] {
    for (std::size_t i = 0; i < 4; ++i) {
      if (i != victim && room.at(i).sim().screen != Screen::Results) return false;
    }
    return true;
  });
  for (std::size_t i = 0; i < 4 && same; ++i) {
    if (i == victim) continue;
    const std::string& key = room.at(i).sim().resultKey;
    same = key.size() == 2 && key[0] == 'p' && key == host.resultKey;
  }
  return same;
}

// Simulated ms from the reloaded page's join to its archer moving in the host's world.
double returnRun(std::uint64_t seed) {
  Room room(4, lossy(), 25);
  room.joinAll();
  if (!room.net.until([&] { return room.all(Screen::Playing); })) return -1;
  room.net.frames(60);
  Browser& leaver = room.at(2);
  const int slot = leaver.sim().localSlot;
  Browser& back = room.net.reload(leaver, 100 + seed);
  const Actor& onHost = room.host().sim().players[static_cast<std::size_t>(slot)];
  if (!room.net.until([&] { return onHost.away; })) return -1;
  const double from = room.net.now;
  back.shell->joinOnline(room.code());
  back.input().setKeys(std::vector<std::string>{onHost.x > 480 ? "KeyA" : "KeyD"});
  double x = -1;
  const bool moved = room.net.until([&] {
    if (onHost.away || onHost.dead || onHost.spawnT > 0) return false;
    if (x < 0) x = onHost.x;
    return std::abs(onHost.x - x) > 5;
  });
  return moved ? room.net.now - from : -1;
}

} // namespace

int main() {
  int won = 0;
  constexpr int Runs = 20;
  for (int run = 0; run < Runs; ++run) won += crashRun(static_cast<std::uint64_t>(run + 1)) ? 1 : 0;
  std::printf("rooms of four with one guest crashed that reach a winner: %d of %d\n", won, Runs);
  double worst = 0;
  double sum = 0;
  int returned = 0;
  for (int run = 0; run < Runs; ++run) {
    const double ms = returnRun(static_cast<std::uint64_t>(run + 1));
    if (ms < 0) continue;
    ++returned;
    sum += ms;
    worst = std::max(worst, ms);
  }
  std::printf("returns: %d of %d; join to moving again, simulated ms: mean %.0f, worst %.0f\n",
              returned, Runs, returned > 0 ? sum / returned : 0.0, worst);
  return 0;
}
