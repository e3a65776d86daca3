#pragma once
// What a guest draws of the host's archer, frame by frame, judged as a player would see it:
// while that archer runs, a drawn frame in which it stands still is a stall, one in which it
// moves more than twice its step is a skip, and the longest run of still frames is a freeze.
// Shared by the smoothness tests and the figures of online play, which run the same matches
// over the in-memory network (mem_net.hpp) under the conditions listed here.
#include "game/model/constants.hpp"
#include "game/net/remote_world.hpp"
#include "mem_net.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace belvane::test {

// A link as players a distance apart meet it: `rttMs` of round trip with `jitterMs` either way
// on each message, a share lost, and optionally one blackout in the middle of the play.
inline Conditions internetLink(double rttMs, double jitterMs, double loss, double blackoutMs = 0) {
  Conditions c;
  c.delayMs = rttMs / 2 - jitterMs;
  c.reorder = jitterMs > 0 ? 1 : 0;
  c.jitterMs = 2 * jitterMs;
  c.loss = loss;
  c.blackoutMs = blackoutMs;
  return c;
}

struct DrawnFigures {
  int runningFrames = 0;       // drawn frames while the archer runs
  int stalls = 0;              // ... in which it stood still, outside any blackout
  int blackoutStalls = 0;      // ... in which it stood still for want of any data
  int skips = 0;               // ... in which it moved more than twice its step
  double longestFreezeMs = 0;  // the longest run of still frames, outside any blackout
  double blackoutFreezeMs = 0; // the longest one that touches the blackout
  double largestStep = 0;      // units, the largest move between two drawn frames
  double stallShare() const { return runningFrames ? double(stalls) / runningFrames : 0; }
  double skipShare() const { return runningFrames ? double(skips) / runningFrames : 0; }
};

// Watches one remote archer as the guest draws it.
class DrawnMotion {
public:
  // `quietFrom`..`quietTo`: ms of the shared clock in which freezes count as the blackout's.
  DrawnMotion(double quietFrom = -1, double quietTo = -1)
      : quietFrom_(quietFrom), quietTo_(quietTo) {}

  void observe(const Actor& shown, double nowMs, double frameMs) {
    const double x = shown.x + shown.nudgeX;
    const double y = shown.y + shown.nudgeY;
    if (have_ && !shown.dead && shown.spawnT <= 0) {
      const double step = std::hypot(wrapDelta(x_, x, ArenaW), wrapDelta(y_, y, ArenaH));
      const double usual = std::abs(vx_) * frameMs / 1000;
      // Running along the floor, as it was shown a frame ago and now.
      const bool running = std::abs(vx_) > 60 && std::abs(shown.vx) > 60 &&
                           shown.anim == Anim::Run && anim_ == Anim::Run;
      if (running) {
        figures.runningFrames += 1;
        figures.largestStep = std::max(figures.largestStep, step);
        if (step < 0.05) {
          if (freezeStart_ < 0) freezeStart_ = nowMs - frameMs;
          const double length = nowMs - freezeStart_;
          const bool quiet = quietFrom_ >= 0 && nowMs >= quietFrom_ && freezeStart_ <= quietTo_;
          (quiet ? figures.blackoutStalls : figures.stalls) += 1;
          double& longest = quiet ? figures.blackoutFreezeMs : figures.longestFreezeMs;
          longest = std::max(longest, length);
        } else {
          freezeStart_ = -1;
          if (step > 2 * usual + 0.5) figures.skips += 1;
        }
      } else {
        freezeStart_ = -1;
      }
    }
    have_ = !shown.dead && shown.spawnT <= 0;
    x_ = x;
    y_ = y;
    vx_ = shown.vx;
    anim_ = shown.anim;
  }

  DrawnFigures figures;

private:
  double quietFrom_, quietTo_;
  bool have_ = false;
  double x_ = 0, y_ = 0, vx_ = 0;
  Anim anim_ = Anim::Idle;
  double freezeStart_ = -1;
};

// One guest and its host in a duel. First, for `seconds`, the host's archer runs back and
// forth along the floor while the guest's stands: what the guest draws of the host's archer,
// and the snapshot bytes it receives. Then, for nine seconds, with the host's archer out of the
// way (waiting out a long respawn: a quarrel over a head or a shove is not the link's doing),
// the guest's archer runs and jumps: how often and how far its own archer is put right. A
// blackout, if the conditions have one, falls in the middle of each part.
struct GuestView {
  DrawnFigures remote;
  int snapBacks = 0;
  double largestCorrection = 0;
  double snapshotBytes = 0; // mean bytes per snapshot received
  double kbPerSecond = 0;   // snapshot download of the guest
};

inline GuestView watchGuest(Conditions cond, double seconds, bool relayOnlyGuest = false) {
  MemNet net(cond);
  Browser& host = net.add(1);
  Browser& guest = net.add(2);
  guest.relayOnly = relayOnlyGuest;
  host.shell->hostOnline(std::string("duel"), 25);
  net.frame();
  guest.shell->joinOnline(host.net()->code);
  net.until([&] { return host.net()->roster == 2; });
  host.shell->startOnline();
  net.until([&] { return guest.sim().screen == Screen::Playing; });
  Actor& theirs = host.sim().players[0];
  const Actor& mine = guest.sim().players[1];
  net.until(
      [&] { return theirs.spawnT <= 0 && theirs.grounded && mine.spawnT <= 0 && mine.grounded; });
  net.frames(30);
  const double frameMs = 1000.0 / 60;
  const bool blackout = net.cond.blackoutMs > 0;
  // Mid-way through a run, not at a turn: frozen at a turn an archer would not look frozen.
  if (blackout) net.cond.blackoutAtMs = net.now + seconds * 500 + 600;
  DrawnMotion watch(net.cond.blackoutAtMs,
                    net.cond.blackoutAtMs + net.cond.blackoutMs + 2 * net.cond.delayMs + 200);
  const long long bytesBefore = guest.snapBytesIn;
  const int snapsBefore = guest.snapsIn;
  const std::vector<std::vector<std::string>> hostRuns = {{"KeyD"}, {"KeyA"}};
  const int frames = static_cast<int>(seconds * 60);
  for (int k = 0; k < frames; ++k) {
    host.input().setKeys(hostRuns[static_cast<std::size_t>(k / 75) % hostRuns.size()]);
    net.frame(frameMs);
    watch.observe(guest.sim().players[0], net.now, frameMs);
  }
  GuestView view;
  view.remote = watch.figures;
  const int snaps = guest.snapsIn - snapsBefore;
  const double bytes = static_cast<double>(guest.snapBytesIn - bytesBefore);
  view.snapshotBytes = snaps > 0 ? bytes / snaps : 0;
  view.kbPerSecond = bytes / 1000 / seconds;

  host.input().setKeys({});
  const int snapBacksBefore = guest.shell->snapBacks();
  if (blackout) net.cond.blackoutAtMs = net.now + 4500;
  const std::vector<std::vector<std::string>> guestMoves = {
      {"KeyD"}, {"KeyD", "Space"}, {"KeyA"}, {"KeyA", "Space"}, {}, {"KeyD"}};
  for (int k = 0; k < 18; ++k) {
    theirs.spawnT = 60;
    guest.input().setKeys(guestMoves[static_cast<std::size_t>(k) % guestMoves.size()]);
    net.frames(30);
    view.largestCorrection = std::max(view.largestCorrection, guest.shell->largestCorrection());
  }
  guest.input().setKeys({});
  net.frames(60);
  view.snapBacks = guest.shell->snapBacks() - snapBacksBefore;
  return view;
}

} // namespace belvane::test
