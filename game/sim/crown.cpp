// The sudden-death crown, which turns a duel into a 90-second round: at 70 s of match clock
// sudden death begins (one hit kills, hurt raises the damage), a crown floats in the middle for
// anyone to take and hold for 5 s, and the arena closes in on the archers until 90 s, when the
// leader on stocks, then hit points, wins. Both steps run from stepMutators on the host or
// offline; the crown drops from a dying holder in the death handling.
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

constexpr double SuddenAt = 70;       // s of clock
constexpr double RoundEnd = 90;       // s of clock: the leader wins
constexpr double ClockSlack = 1e-9;   // s: sixty ticks of 1/60 add up to a hair under 1
constexpr double HoldToWin = 5;       // s
constexpr double CrownW = 20;         // units, the crown's box
constexpr double CrownH = 16;         // units
constexpr double CrownStartX = 470;   // units, where it comes into play
constexpr double CrownFloatY = 80;    // units, the middle of its hover
constexpr double CrownBob = 8;        // units up and down
constexpr double CrownBobRate = 3;    // rad/s of the hover
constexpr double CrownRide = 18;      // units above the holder's top
constexpr double InsetStart = 40;     // units of the safe rectangle's side inset at 70 s
constexpr double InsetGrowth = 160;   // units more by 90 s
constexpr double ShrinkTime = 20;     // s from 70 s to the full inset
constexpr double OutsideGap = 0.45;   // s between two hits of the closing arena
constexpr double BannerSudden = 1.8;  // s
constexpr double BannerClaimed = 1.4; // s
constexpr double BannerHolds = 1;     // s

bool reached(double clock, double at) {
  return clock >= at - ClockSlack;
}

} // namespace

void Simulation::stepCrown(double dt) {
  if (!rules.crown || mode == Mode::Ascent) return;
  if (!sudden && reached(clock, SuddenAt)) {
    sudden = true;
    crown.alive = true;
    crown.x = CrownStartX;
    crown.y = CrownFloatY;
    crown.holder = -1;
    crown.hold = 0;
    banner = "SUDDEN DEATH";
    bannerT = BannerSudden;
  }
  if (!sudden) return;

  if (crown.holder >= 0) {
    const Actor* h = playerById(crown.holder);
    if (!h || h->dead) {
      crown.holder = -1;
    } else {
      crown.x = h->x + h->w / 2 - CrownW / 2;
      crown.y = h->y - CrownRide;
      crown.hold += dt;
      if (reached(crown.hold, HoldToWin)) {
        finish(slotKey(h->slot));
        banner = "Crown claimed";
        bannerT = BannerClaimed;
      }
    }
  } else if (crown.alive) {
    crown.y = CrownFloatY + CrownBob * portable::sin(CrownBobRate * time);
    for (const Actor& p : players) {
      if (p.dead || p.spawnT > 0) continue;
      if (!overlaps(p.x, p.y, p.w, p.h, crown.x, crown.y, CrownW, CrownH)) continue;
      crown.holder = p.id;
      crown.hold = 0;
      const bool named = p.slot >= 0 && p.slot < static_cast<int>(PlayerColors.size());
      banner = named ? slotColor(p.slot).name : "Player";
      banner += " holds the crown";
      bannerT = BannerHolds;
      audio.play(SoundEffect::Pickup);
      break;
    }
  }

  if (reached(clock, RoundEnd) && screen == Screen::Playing && !players.empty()) {
    // More stocks first, then more hit points; a tie keeps the earlier slot.
    const Actor* leader = &players.front();
    for (const Actor& p : players) {
      if (p.stocks > leader->stocks || (p.stocks == leader->stocks && p.hp > leader->hp)) {
        leader = &p;
      }
    }
    finish(slotKey(leader->slot));
  }
}

void Simulation::stepShrink(double dt) {
  if (!sudden) return;
  const double m = InsetStart + InsetGrowth * std::clamp((clock - SuddenAt) / ShrinkTime, 0.0, 1.0);
  const double sx = m;
  const double sy = 0.45 * m;
  const double sw = ArenaW - 2 * m;
  const double sh = ArenaH - 0.9 * m;
  for (Actor& p : players) {
    if (p.dead || p.invuln > 0) continue;
    if (overlaps(p.x, p.y, p.w, p.h, sx, sy, sw, sh)) continue;
    p.hurtT = std::max(0.0, p.hurtT - dt);
    if (p.hurtT > 0) continue;
    hurt(p, 1, p.x, 40, "#c96b56");
    p.hurtT = OutsideGap;
  }
}

} // namespace belvane
