// Online players who leave a running match and come back to it. A leaver's archer is taken out
// of play without dying: nobody is credited with it, its arrows fly on, and it no longer counts
// among those fighting, so a match with one archer left is won by that archer. A player who
// takes its seat back finds its archer as it was (kills, stocks, score) and re-enters at its
// spawn point through the ordinary respawn, with its spawn protection. The host decides both;
// a guest only marks the archer and shows the banner, its world following the host's snapshots.
#include "game/model/constants.hpp"
#include "game/sim/simulation.hpp"

#include <cstdio>

namespace belvane {

namespace {

constexpr double BannerLeft = 2.0;  // s, "P3 left"
constexpr double ReturnDelay = 0.4; // s from a player's return to its archer's respawn

} // namespace

void Simulation::dropArcher(int slot) {
  if (slot < 0 || slot >= static_cast<int>(players.size())) return;
  Actor& p = players[static_cast<std::size_t>(slot)];
  if (p.away) return;
  p.away = true;
  if (!p.dead) burst(p.cx(), p.cy(), slotColor(slot).hex, 12);
  char text[24];
  std::snprintf(text, sizeof text, "P%d left", slot + 1);
  banner = text;
  bannerT = BannerLeft;
  bannerSlot_ = slot;
  bannerOf_ = banner;
  if (isGuest()) {
    p.dead = true;
    return;
  }
  crown.dropIfHeldBy(p.id, p.x, p.y);
  p.dead = true;
  p.spawnT = 0;
  p.hasGold = false;
  p.vx = p.vy = 0;
  if (screen != Screen::Playing && screen != Screen::Paused) return;
  const Actor* last = nullptr;
  int fighting = 0;
  for (const Actor& a : players) {
    if (a.away || (killGoal <= 0 && a.stocks <= 0)) continue;
    ++fighting;
    last = &a;
  }
  if (fighting == 1) finish(slotKey(last->slot));
  if (fighting == 0) finish("left");
}

void Simulation::returnArcher(int slot) {
  if (slot < 0 || slot >= static_cast<int>(players.size())) return;
  Actor& p = players[static_cast<std::size_t>(slot)];
  if (!p.away) return;
  p.away = false;
  if (isGuest()) return;
  p.dead = true;
  p.spawnT = ReturnDelay;
}

int Simulation::bannerSlot() const {
  return bannerT > 0 && banner == bannerOf_ ? bannerSlot_ : -1;
}

} // namespace belvane
