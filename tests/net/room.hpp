#pragma once
// A room of the in-memory network: a host that opens its room at once and guests that join by
// its code, with the few moves the session tests make on the host's world.
#include "mem_net.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane::test {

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
  // appears on it and kills it in the host's next step (only wounds it with `hp` above 1).
  void killOnHost(int victim, int killer, int hp = 1) {
    Simulation& sim = host().sim();
    auto v = [&]() -> Actor& { return sim.players[static_cast<std::size_t>(victim)]; };
    ASSERT_TRUE(net.until([&] { return !v().dead && v().spawnT <= 0; }));
    v().invuln = 0;
    v().hp = hp;
    Arrow a;
    a.id = sim.nextId();
    a.x = v().cx() - 7;
    a.y = v().cy() - 3;
    a.vx = 1;
    a.kind = "bolt";
    a.owner = sim.players[static_cast<std::size_t>(killer)].id;
    a.life = 1;
    sim.arrows.push_back(a);
    ASSERT_TRUE(net.until([&] { return v().dead || v().hp < hp; }, 10));
  }

  MemNet net;
  std::vector<Browser*> browsers;
};

} // namespace belvane::test
