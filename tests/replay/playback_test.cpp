// Recorded matches played back: every mode, with and without every mutator, ends in exactly the
// recorded result and final state; a playback seeked to a second and played on passes through
// the same states as one played from the start; a recording whose inputs were changed does not.
#include "game/replay/match_recorder.hpp"
#include "game/replay/recording_player.hpp"
#include "game/replay/state_hash.hpp"
#include "tools/sim/match_runner.hpp"

#include <gtest/gtest.h>
#include <set>

namespace belvane::test {
namespace {

struct Scene {
  const char* name;
  Mode mode;
  int fighters;
  int aiCount;
  bool allRules;
  bool revive;
  std::string map;
};

RunOptions optionsOf(const Scene& s) {
  RunOptions o;
  o.mode = s.mode;
  o.fighters = s.fighters;
  o.aiCount = s.aiCount;
  o.difficulty = 7;
  o.killGoal = 5;
  o.maxTicks = 60L * 60 * 2;
  o.revive = s.revive;
  o.map = s.map;
  if (s.allRules) setAllRules(o.rules, true);
  return o;
}

const Scene Scenes[] = {
    {"climb with revive", Mode::Ascent, 2, 1, false, true, ""},
    {"climb with revive, all mutators", Mode::Ascent, 2, 1, true, true, ""},
    {"local duel of four", Mode::DuelLocal, 4, 1, false, false, "crystal"},
    {"local duel of four, all mutators", Mode::DuelLocal, 4, 1, true, false, "crystal"},
    {"duel against two rivals", Mode::DuelAi, 3, 2, false, false, ""},
    {"duel against two rivals, all mutators", Mode::DuelAi, 3, 2, true, false, ""},
    {"online duel of three on the host", Mode::DuelOnline, 3, 1, false, false, ""},
    {"online duel of three on the host, all mutators", Mode::DuelOnline, 3, 1, true, false, ""},
};

// Records one match of the runner and brings the recording through its text form.
MatchRecording record(const RunOptions& o, std::uint64_t seed, MatchSummary* summary = nullptr) {
  MatchRecorder recorder;
  const MatchSummary s = runMatch(o, seed, {}, &recorder);
  if (summary) *summary = s;
  EXPECT_TRUE(recorder.finished().has_value());
  if (!recorder.finished()) return {};
  ParsedRecording parsed = parseRecordingText(recordingText(*recorder.finished()));
  EXPECT_TRUE(parsed.recording) << parsed.error;
  return parsed.recording ? *parsed.recording : MatchRecording{};
}

TEST(Playback, EveryModeEndsAsRecorded) {
  for (const Scene& scene : Scenes) {
    SCOPED_TRACE(scene.name);
    std::set<std::uint64_t> ends;
    for (const std::uint64_t seed : {3u, 4u}) {
      MatchSummary live;
      const MatchRecording r = record(optionsOf(scene), seed, &live);
      // The recording ends where the live match ended.
      EXPECT_EQ(r.steps, live.ticks);
      EXPECT_EQ(r.stateHash, live.stateHash);
      EXPECT_EQ(r.resultKey, live.finished ? live.resultKey : "");
      EXPECT_GT(r.steps, 600);

      PlaybackWorld world(r);
      world.playToEnd();
      EXPECT_EQ(world.player().at(), r.steps);
      EXPECT_EQ(world.sim().screen == Screen::Results ? world.sim().resultKey : "", r.resultKey);
      EXPECT_EQ(worldHash(world.sim()), r.stateHash);
      ends.insert(r.stateHash);
    }
    EXPECT_EQ(ends.size(), 2u); // two seeds, two different matches
  }
}

TEST(Playback, DuelsReachTheirResult) {
  // The table above is not only cut-off matches: duels end in a winner and are played back to it.
  for (const Scene& scene : Scenes) {
    if (scene.mode == Mode::Ascent) continue;
    SCOPED_TRACE(scene.name);
    RunOptions o = optionsOf(scene);
    o.killGoal = 2;
    o.maxTicks = 60L * 60 * 10;
    const MatchRecording r = record(o, 9);
    EXPECT_FALSE(r.resultKey.empty());
    EXPECT_GE(r.finalKill, 0);
    PlaybackWorld world(r);
    world.playToEnd();
    EXPECT_EQ(world.sim().resultKey, r.resultKey);
    EXPECT_EQ(worldHash(world.sim()), r.stateHash);
  }
}

TEST(Playback, ChangedInputsPlayAnotherMatch) {
  // The inputs are what the playback follows: one flipped input byte early on changes the end.
  const MatchRecording r = record(optionsOf(Scenes[3]), 5);
  bool diverged = false;
  for (std::size_t at = 4; at < 64 && at < r.inputs.size() && !diverged; ++at) {
    MatchRecording changed = r;
    changed.inputs[at] = static_cast<char>(changed.inputs[at] ^ 0x02);
    const ParsedRecording parsed = parseRecording(recordingBytes(changed));
    if (!parsed.recording) continue; // a flip that breaks the stream is refused, tried elsewhere
    PlaybackWorld world(*parsed.recording);
    world.playToEnd();
    diverged = worldHash(world.sim()) != r.stateHash;
  }
  EXPECT_TRUE(diverged);
}

TEST(Playback, SeekingThenPlayingPassesThroughTheStatesOfPlayingFromTheStart) {
  for (const Scene& scene : {Scenes[1], Scenes[5], Scenes[7]}) {
    SCOPED_TRACE(scene.name);
    const MatchRecording r = record(optionsOf(scene), 7);
    // The states of a playback from the start, every half second.
    std::vector<std::uint64_t> states;
    {
      PlaybackWorld world(r);
      states.push_back(worldHash(world.sim()));
      while (world.player().step()) {
        if (world.player().at() % 30 == 0) states.push_back(worldHash(world.sim()));
      }
    }
    PlaybackWorld world(r);
    // Forwards past keyframes not yet made, backwards onto made ones, to the end and back to
    // the start, to a step between keyframes.
    const long targets[] = {r.steps / 2, 60, 61 * 30, r.steps, 0, KeyframeSteps * 3 + 30, 1800};
    for (const long target : targets) {
      SCOPED_TRACE(target);
      world.player().seek(target);
      ASSERT_EQ(world.player().at(), std::min(target, r.steps));
      if (world.player().at() % 30 == 0) {
        EXPECT_EQ(worldHash(world.sim()),
                  states[static_cast<std::size_t>(world.player().at() / 30)]);
      }
      // Playing on from there meets the same states.
      for (int i = 0; i < 90 && world.player().step(); ++i) {
        if (world.player().at() % 30 == 0) {
          EXPECT_EQ(worldHash(world.sim()),
                    states[static_cast<std::size_t>(world.player().at() / 30)]);
        }
      }
    }
    world.player().seek(r.steps);
    EXPECT_EQ(worldHash(world.sim()), r.stateHash);
  }
}

} // namespace
} // namespace belvane::test
