// The page's shell records its matches as they are played: held keys, the test hooks that act
// on the world, a revive in the climb, one match after another in the same page, and an online
// match on the host's page over an impaired in-memory network. Each recording plays back to the
// end the match reached.
#include "game/replay/recording_player.hpp"
#include "game/replay/state_hash.hpp"
#include "room.hpp"

#include <gtest/gtest.h>

namespace belvane::test {
namespace {

// A hand on the keyboard: runs right and left, jumps and shoots in a rhythm of its own.
void play(const std::function<void(int)>& frames, InputHub& input, int beats) {
  const char* keys[] = {"KeyD", "Space", "KeyJ", "KeyA", "KeyW", "KeyJ", "KeyS"};
  for (int b = 0; b < beats; ++b) {
    const char* key = keys[b % 7];
    input.keyDown(key);
    frames(4 + b % 5);
    input.keyUp(key);
    frames(3 + b % 3);
  }
}

// The recording plays back to where it says the match ended, and that is where the match in
// the page ended (the page's final-kill replay is off, so its world stays at the end).
void expectPlaysBack(const MatchRecorder& recorder, const Simulation& live) {
  ASSERT_TRUE(recorder.finished().has_value());
  const ParsedRecording parsed = parseRecordingText(recordingText(*recorder.finished()));
  ASSERT_TRUE(parsed.recording) << parsed.error;
  const MatchRecording& r = *parsed.recording;
  EXPECT_GT(r.steps, 300) << "a match was played";
  EXPECT_EQ(r.resultKey, live.resultKey);
  EXPECT_EQ(r.stateHash, worldHash(live));
  PlaybackWorld world(r);
  world.playToEnd();
  EXPECT_EQ(world.sim().resultKey, r.resultKey);
  EXPECT_EQ(worldHash(world.sim()), r.stateHash);
  EXPECT_EQ(world.sim().score, live.score);
  for (std::size_t i = 0; i < live.players.size() && i < world.sim().players.size(); ++i)
    EXPECT_EQ(world.sim().players[i].kills, live.players[i].kills);
}

TEST(ShellRecording, DuelsOneAfterAnotherPlayBack) {
  Browser page(5);
  GameShell& shell = *page.shell;
  shell.setSetting("killReplay", false);
  shell.setRulesAll(true);
  double now = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      now += 1000.0 / 60;
      shell.frame(now, false, now / 1000);
    }
  };
  for (int match = 0; match < 2; ++match) {
    SCOPED_TRACE(match);
    if (match == 0)
      shell.play(Mode::DuelAi);
    else
      shell.retry(); // the second match takes the first one's leftovers (time, ids)
    play(frames, page.input(), 40);
    shell.setPos(300, 100);
    frames(5);
    for (int k = 0; k < 300 && shell.sim().screen == Screen::Playing; ++k) {
      shell.frag();
      frames(20);
    }
    frames(3);
    ASSERT_EQ(shell.sim().screen, Screen::Results);
    expectPlaysBack(shell.recorder(), shell.sim());
  }
}

TEST(ShellRecording, AClimbRevivedAfterAFallPlaysBack) {
  Browser page(6);
  GameShell& shell = *page.shell;
  double now = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      now += 1000.0 / 60;
      shell.frame(now, false, now / 1000);
    }
  };
  shell.play(Mode::Ascent);
  play(frames, page.input(), 20);
  shell.wound();
  frames(10);
  for (int k = 0; k < 300 && shell.sim().screen == Screen::Playing; ++k) {
    shell.die();
    frames(30);
  }
  ASSERT_EQ(shell.sim().resultKey, "fell");
  const long fellAt = shell.recorder().finished()->steps;
  shell.respawnHere();
  play(frames, page.input(), 20);
  for (int k = 0; k < 300 && shell.sim().screen == Screen::Playing; ++k) {
    shell.die();
    frames(30);
  }
  EXPECT_GT(shell.recorder().finished()->steps, fellAt) << "the recording went on after the revive";
  expectPlaysBack(shell.recorder(), shell.sim());
}

TEST(ShellWatching, PlaysSeeksAndLeavesThePagesSaveAsItWas) {
  Browser page(8);
  GameShell& shell = *page.shell;
  shell.setSetting("killReplay", false);
  double now = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      now += 1000.0 / 60;
      shell.frame(now, false, now / 1000);
    }
  };
  shell.play(Mode::DuelAi);
  play(frames, page.input(), 30);
  for (int k = 0; k < 300 && shell.sim().screen == Screen::Playing; ++k) {
    shell.frag();
    frames(20);
  }
  const std::string text = shell.lastRecording();
  ASSERT_FALSE(text.empty());
  const std::uint64_t end = worldHash(shell.sim());
  shell.toMenu();
  const auto saved = page.storage.entries;

  // A damaged recording is refused and changes nothing.
  EXPECT_NE(shell.watch(text.substr(0, text.size() / 2)).find("cut short"), std::string::npos);
  EXPECT_FALSE(shell.watching());
  EXPECT_EQ(shell.sim().screen, Screen::Menu);

  ASSERT_EQ(shell.watch(text), "");
  frames(60);
  Json state = parseJson(shell.watchJson());
  EXPECT_NEAR(state["at"].get<double>(), 1, 0.05) << "one second of frames plays one second";
  shell.watchCommand("speed", 4);
  frames(30);
  state = parseJson(shell.watchJson());
  EXPECT_NEAR(state["at"].get<double>(), 3, 0.05) << "half a second at four times";
  shell.watchCommand("seek", 1e9);
  state = parseJson(shell.watchJson());
  EXPECT_EQ(state["at"], state["length"]);
  EXPECT_EQ(worldHash(shell.sim()), end) << "the end of the playback is the match's end";
  frames(10);
  EXPECT_TRUE(parseJson(shell.watchJson())["paused"].get<bool>());
  EXPECT_EQ(shell.hud().screen, "playing") << "a playback shows no results screen";
  shell.persist();
  shell.toMenu();
  EXPECT_FALSE(shell.watching());
  EXPECT_EQ(shell.sim().screen, Screen::Menu);
  EXPECT_EQ(page.storage.entries, saved) << "watching took nothing into the save";
}

TEST(ShellRecording, TheHostsRecordingOfAnImpairedOnlineMatchPlaysBack) {
  Conditions impaired;
  impaired.loss = 0.2;
  impaired.duplicate = 0.1;
  impaired.reorder = 0.3;
  impaired.jitterMs = 90;
  impaired.delayMs = 40;
  impaired.missedFrame = 0.05;
  impaired.missedRun = 3;
  Room room(3, impaired, 3);
  room.host().shell->setSetting("killReplay", false);
  room.joinAll();
  room.startMatch();
  auto frames = [&](int n) { room.net.frames(n); };
  // Both guests play at once, out of step with each other; the host plays too.
  for (int round = 0; round < 3; ++round) {
    play(frames, room.at(1 + round % 2).input(), 12);
    play(frames, room.host().input(), 6);
  }
  for (int k = 0; k < 300 && room.host().sim().screen == Screen::Playing; ++k) {
    room.host().shell->frag();
    frames(30);
  }
  frames(5);
  ASSERT_EQ(room.host().sim().screen, Screen::Results);
  const MatchRecording& r = *room.host().shell->recorder().finished();
  EXPECT_EQ(r.netMode, NetMode::Host);
  EXPECT_GT(r.steps, 600);
  expectPlaysBack(room.host().shell->recorder(), room.host().sim());
  // A guest's page records nothing of its own.
  EXPECT_FALSE(room.at(1).shell->recorder().finished().has_value());
}

} // namespace
} // namespace belvane::test
