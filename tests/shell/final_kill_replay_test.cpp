#include "game/net/sync_codec.hpp"
#include "game/shell/final_kill_replay.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::FrameMs;
using test::ShellFixture;

// The snapshot tick and the local archer's x (tenths of a unit) of a recorded state.
struct Recorded {
  long long tick = 0;
  long long x = 0;
};
Recorded readState(const SnapFrame& state) {
  EXPECT_FALSE(state.players.empty());
  return {state.tick, state.players.empty() ? 0 : roundHalfUp(state.players[0].x * 10)};
}

// The local archer walks one unit per frame, so every state of the ring differs.
void walk(ShellFixture& f, int frames, double& x) {
  for (int i = 0; i < frames; ++i) {
    x += 1;
    f.shell->setPos(x, 300);
    f.frame();
  }
}

TEST_F(ShellFixture, TheRingKeepsExactlyTheLast180StatesThroughAMatchAndARematch) {
  shell->play(Mode::DuelLocal);
  frame(); // the first frame only starts the clock
  double x = 100;
  walk(*this, 250, x);
  const KillRing& ring = shell->killRing();
  ASSERT_EQ(ring.size(), KillRingStates);
  const std::size_t bytes = ring.bytes();
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const Recorded a = readState(ring.at(i - 1));
    const Recorded b = readState(ring.at(i));
    EXPECT_EQ(b.tick, a.tick + 1) << i;
    EXPECT_EQ(b.x, a.x + 10) << i;
  }
  // The newest is the world after the last step (world_capture_test holds the form to the wire).
  EXPECT_EQ(readState(ring.at(ring.size() - 1)).x, roundHalfUp(shell->sim().players[0].x * 10));

  shell->retry(); // a rematch starts the ring afresh
  walk(*this, 50, x);
  EXPECT_EQ(ring.size(), 50u);
  EXPECT_EQ(readState(ring.at(0)).tick, 1);
  walk(*this, 200, x);
  EXPECT_EQ(ring.size(), KillRingStates);
  EXPECT_EQ(readState(ring.at(0)).tick, 71);
  EXPECT_EQ(ring.bytes(), bytes); // the storage of the first match, no more
}

// A local duel to one kill, walked for `frames` frames and then decided by the local archer.
struct Decided {
  std::vector<long long> recordedX; // the ring's local x, oldest first, at the kill
};
Decided decide(ShellFixture& f, int frames) {
  f.shell->play(Mode::DuelLocal);
  f.frame();
  f.shell->sim().killGoal = 1;
  double x = 100;
  walk(f, frames, x);
  f.shell->frag();
  Decided d;
  // The kill is stepped with the next frame, which also starts the replay.
  f.frame();
  const KillRing& ring = f.shell->killRing();
  for (std::size_t i = 0; i < ring.size(); ++i) d.recordedX.push_back(readState(ring.at(i)).x);
  return d;
}

long long shownX(ShellFixture& f) {
  return static_cast<long long>(roundHalfUp(f.shell->sim().players[0].x * 10));
}

TEST_F(ShellFixture, TheReplayShowsTheLast150StatesInOrderAtAThirdOfTheirPaceAndEndsAtTheKill) {
  const Decided d = decide(*this, 300);
  ASSERT_EQ(d.recordedX.size(), KillRingStates);
  ASSERT_TRUE(shell->replaying());
  EXPECT_EQ(shell->sim().screen, Screen::Results);
  EXPECT_EQ(shell->hud().finalKill, 0); // the killer's slot, for the banner
  const std::size_t first = KillRingStates - ReplayStates;
  EXPECT_EQ(shell->replay().shown(), first);
  EXPECT_EQ(shownX(*this), d.recordedX[first]);

  shell->sim().audio.clear();
  std::vector<std::size_t> shown{shell->replay().shown()};
  int frames = 1;
  bool soundsBeforeTheEnd = false;
  while (shell->replaying() && frames < 2000) {
    frame();
    ++frames;
    const std::size_t i = shell->replay().shown();
    if (i != shown.back()) shown.push_back(i);
    EXPECT_EQ(shownX(*this), d.recordedX[i]) << "frame " << frames;
    EXPECT_EQ(shell->sim().players[0].kills, 1) << "the tally stays the result's";
    if (shell->replaying() && !shell->sim().audio.pending().empty()) soundsBeforeTheEnd = true;
  }
  // Every state once, in order, three frames each, ending on the kill.
  ASSERT_EQ(shown.size(), ReplayStates);
  for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], first + k);
  EXPECT_NEAR(frames, double(ReplayStates - 1) * ReplaySlowdown + 1, 2);
  EXPECT_TRUE(shell->sim().players[1].dead);
  EXPECT_EQ(shell->hud().finalKill, -1);
  EXPECT_EQ(shell->sim().screen, Screen::Results);
  // The match's own sounds are not heard again; the kill is, once.
  EXPECT_FALSE(soundsBeforeTheEnd);
  int deaths = 0;
  for (const SoundEvent& e : shell->sim().audio.pending()) {
    deaths += e.effect == SoundEffect::Death ? 1 : 0;
  }
  EXPECT_EQ(deaths, 1);
}

TEST_F(ShellFixture, ASkipShowsTheKillAtOnceAndEndsTheReplay) {
  const Decided d = decide(*this, 200);
  ASSERT_TRUE(shell->replaying());
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(shell->replaying());
  shell->sim().audio.clear();
  shell->skipReplay();
  EXPECT_FALSE(shell->replaying());
  EXPECT_EQ(shell->replay().shown(), d.recordedX.size() - 1);
  EXPECT_EQ(shownX(*this), d.recordedX.back());
  EXPECT_TRUE(shell->sim().players[1].dead);
  EXPECT_TRUE(shell->sim().audio.pending().empty());
  frame();
  EXPECT_FALSE(shell->replaying());
  EXPECT_EQ(shell->hud().finalKill, -1);
}

TEST_F(ShellFixture, OnlyADuelDecidedByAKillReplaysWithTheSwitchOn) {
  struct Case {
    const char* name;
    Mode mode;
    bool option;
    bool byKill; // else the match ends as "left", or the climber falls
    bool replays;
  };
  const Case cases[] = {
      {"local duel", Mode::DuelLocal, true, true, true},
      {"versus AI", Mode::DuelAi, true, true, true},
      {"switched off", Mode::DuelLocal, false, true, false},
      {"friend left", Mode::DuelLocal, true, false, false},
      {"the climb", Mode::Ascent, true, true, false},
  };
  for (const Case& c : cases) {
    make();
    shell->setSetting("killReplay", c.option);
    shell->play(c.mode);
    frame();
    shell->sim().killGoal = 1;
    frames(20);
    if (!c.byKill) {
      shell->sim().finish("left");
    } else if (c.mode == Mode::Ascent) {
      shell->die();
    } else {
      shell->frag();
    }
    frame();
    EXPECT_EQ(shell->sim().screen, Screen::Results) << c.name;
    EXPECT_EQ(shell->replaying(), c.replays) << c.name;
  }
  // The switch is kept with the settings.
  shell->setSetting("killReplay", false);
  shell->setSetting("rumble", false);
  EXPECT_FALSE(stored().killReplay);
  EXPECT_FALSE(stored().rumble);
}

TEST_F(ShellFixture, AReplayWithReducedMotionRunsAtTheRecordedPace) {
  shell->play(Mode::DuelLocal);
  now += FrameMs;
  shell->frame(now, true, 0);
  shell->sim().killGoal = 1;
  for (int i = 0; i < 200; ++i) {
    now += FrameMs;
    shell->frame(now, true, 0);
  }
  shell->frag();
  int frames = 0;
  do {
    now += FrameMs;
    shell->frame(now, true, 0);
    ++frames;
  } while (shell->replaying() && frames < 1000);
  EXPECT_NEAR(frames, double(ReplayStates), 2);
}

} // namespace
} // namespace belvane
