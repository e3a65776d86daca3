// What a guest draws of the others, over links as players a country apart meet them: the host's
// archer, running back and forth, moves on every drawn frame by about its step (no still frames,
// no skips, no freeze), and a moment's blackout ends in an easing, not a jump; the guest's own
// archer is never snapped back. Also the playout clock and the sampling by time in tables.
#include "drawn_motion.hpp"
#include "game/net/playout_clock.hpp"
#include "game/net/remote_world.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

using test::Conditions;
using test::internetLink;

TEST(RemoteWorld, TheOtherArcherRunsSmoothlyOnTheGuestsScreen) {
  struct Case {
    const char* name;
    Conditions cond;
    bool relayOnly;
    double freezeMs;    // longest still run allowed outside a blackout
    double skipShare;   // of the running frames
    double largestStep; // units in one frame
  };
  const Case cases[] = {
      {"clean", Conditions{}, false, 0, 0.02, 12},
      {"100 ms, 5 % lost", internetLink(100, 10, 0.05), false, 0, 0.02, 12},
      {"200 ms, 10 % lost", internetLink(200, 20, 0.10), false, 0, 0.02, 12},
      {"200 ms, 10 % lost, a 400 ms blackout", internetLink(200, 20, 0.10, 400), false, 0, 0.02,
       12},
      // The relay carries one snapshot in three, read by polls: a coarser path.
      {"relay only", Conditions{}, true, 0, 0.05, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::GuestView view = test::watchGuest(c.cond, 10, c.relayOnly);
    const test::DrawnFigures& f = view.remote;
    ASSERT_GT(f.runningFrames, 200) << "the host's archer ran while watched";
    EXPECT_LT(f.stallShare(), 0.02) << f.stalls << " still frames of " << f.runningFrames;
    EXPECT_LT(f.skipShare(), c.skipShare) << f.skips << " skips of " << f.runningFrames;
    EXPECT_LE(f.longestFreezeMs, c.freezeMs);
    EXPECT_LT(f.largestStep, c.largestStep) << "units in one frame";
    EXPECT_EQ(view.snapBacks, 0);
    EXPECT_LE(view.largestCorrection, 4);
  }
}

// The playout clock trails the host's clock by the spread of arrival times it has seen, plus a
// tick; it never steps back and reaches a new delay by running slightly slow or fast.
TEST(RemoteWorld, ThePlayoutDelayFollowsTheMeasuredJitter) {
  struct Case {
    const char* name;
    double jitterMs;  // arrivals spread evenly over this much
    double low, high; // the delay it settles on, ms beyond the earliest arrivals
  };
  const Case cases[] = {{"steady", 0, TickMs, TickMs + 0.01},
                        {"20 ms of spread", 20, TickMs + 18, TickMs + 20.01},
                        {"80 ms of spread", 80, TickMs + 74, TickMs + 80.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutClock clock;
    double last = -1e9;
    for (long long k = 1; k <= 600; ++k) {
      const double spread = c.jitterMs * static_cast<double>((k * 37) % 100) / 99;
      clock.observe(k, 100 + static_cast<double>(k) * TickMs + spread);
      const double shown = clock.playoutTick(100 + static_cast<double>(k) * TickMs + 5);
      EXPECT_GE(shown, last) << "never back";
      last = shown;
    }
    EXPECT_GE(clock.targetDelayMs(), c.low);
    EXPECT_LE(clock.targetDelayMs(), c.high);
    // By the end it shows the tick that every snapshot but the latest 3 % has reached.
    const double now = 100 + 600 * TickMs + 5;
    EXPECT_NEAR(clock.playoutTick(now), (now - 100 - clock.targetDelayMs()) / TickMs, 0.01);
  }

  // A link that grows slower: the delay grows by slowing the shown clock, never by a step back.
  PlayoutClock clock;
  for (long long k = 1; k <= 120; ++k) clock.observe(k, static_cast<double>(k) * TickMs);
  double last = clock.playoutTick(120 * TickMs);
  for (long long k = 121; k <= 240; ++k) {
    clock.observe(k, static_cast<double>(k) * TickMs + (k % 2 ? 60 : 0));
    const double shown = clock.playoutTick(static_cast<double>(k) * TickMs);
    EXPECT_GT(shown, last);
    EXPECT_GE(shown - last, 0.89) << "at least 90 % speed";
    last = shown;
  }
}

Pose at(double x, double vx = 0) {
  Pose p;
  p.x = x;
  p.y = 300;
  p.vx = vx;
  return p;
}

SnapFrame snap(long long tick, double x, double vx = 0) {
  SnapFrame f;
  f.tick = tick;
  f.players = {at(x, vx)};
  return f;
}

// Sampling by time: between two snapshots by the fraction of the tick, across a lost one, past
// the newest by velocity for at most a tenth of a second, before the oldest as the oldest.
TEST(RemoteWorld, SamplesBlendByTimeAndBridgeGaps) {
  const std::deque<SnapFrame> snaps = {snap(10, 100, 60), snap(11, 101, 60), snap(13, 103, 60)};
  struct Case {
    const char* name;
    double tick;
    double x;
    double ahead;
  };
  const Case cases[] = {{"on a snapshot", 11, 101, 0},
                        {"between two", 10.25, 100.25, 0},
                        {"across a lost one", 12.5, 102.5, 0},
                        {"past the newest", 16, 103 + 60 * 3 * Tick, 3 * Tick},
                        {"far past the newest", 40, 103 + 60 * MaxExtrapolation, MaxExtrapolation},
                        {"before the oldest", 5, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SnapFrame> s = sampleSnaps(snaps, c.tick);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->players[0].x, c.x, 1e-9);
    EXPECT_NEAR(s->ahead, c.ahead, 1e-9);
  }
  EXPECT_FALSE(sampleSnaps({}, 3));
}

} // namespace
} // namespace belvane
