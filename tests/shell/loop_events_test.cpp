// Events that cross the shell's frame loop: the pause control read by the step and, while
// paused, by the loop itself; and a kill splash reaching the HUD record on the frames it begins.
#include "game/model/json.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <vector>

namespace belvane {
namespace {

using test::ShellFixture;

void press(GameShell& shell, const char* code) {
  shell.input().keyDown(code);
}
void release(GameShell& shell, const char* code) {
  shell.input().keyUp(code);
}

// Jump sounds (ground, air or wall) made since the last call.
int jumpsHeard(GameShell& shell) {
  int jumps = 0;
  shell.sim().audio.drain([&](const SoundEvent& e) {
    jumps += e.effect == SoundEffect::Jump || e.effect == SoundEffect::Double ||
             e.effect == SoundEffect::WallJump;
  });
  return jumps;
}

// Runs frames until the local archer stands on the ground.
void land(ShellFixture& f) {
  for (int i = 0; i < 300 && !f.shell->sim().players[0].grounded; ++i) f.frame();
  ASSERT_TRUE(f.shell->sim().players[0].grounded);
}

TEST_F(ShellFixture, APausePressPausesAndSavesAndASecondPressResumes) {
  shell->play(Mode::Ascent);
  land(*this);
  shell->sim().score = 450;
  ASSERT_NE(stored().ascentScore, 450);

  press(*shell, "Escape");
  frames(2);
  EXPECT_EQ(shell->sim().screen, Screen::Paused);
  EXPECT_EQ(stored().ascentScore, 450) << "pausing saves the climb";
  release(*shell, "Escape");

  // The world stands still while paused, a held run key or not.
  press(*shell, "KeyD");
  const double x = shell->getX();
  frames(20);
  EXPECT_EQ(shell->sim().screen, Screen::Paused);
  EXPECT_DOUBLE_EQ(shell->getX(), x);

  // The loop reads the second press (the step does not run the world while paused), and the
  // jump pressed with it stays out of play.
  jumpsHeard(*shell);
  press(*shell, "Escape");
  press(*shell, "Space");
  EXPECT_TRUE(frame().resumed);
  EXPECT_EQ(shell->sim().screen, Screen::Playing);
  for (int i = 0; i < 10; ++i) {
    frame();
    EXPECT_GE(shell->sim().players[0].vy, 0) << "frame " << i;
  }
  EXPECT_EQ(jumpsHeard(*shell), 0) << "the held jump did not fire";
  EXPECT_EQ(shell->sim().screen, Screen::Playing) << "the resuming press does not pause again";
  EXPECT_GT(shell->getX(), x) << "the world moves again";
}

TEST_F(ShellFixture, PauseFromTheScreensSavesAndResumeSwallowsHeldButtons) {
  shell->play(Mode::Ascent);
  land(*this);
  shell->sim().score = 120;
  shell->pause();
  EXPECT_EQ(stored().ascentScore, 120);
  press(*shell, "Space"); // held through the resume
  shell->resume();
  jumpsHeard(*shell);
  frames(3);
  EXPECT_EQ(jumpsHeard(*shell), 0);
  release(*shell, "Space");
  frames(1);
  press(*shell, "Space");
  frames(2);
  EXPECT_EQ(jumpsHeard(*shell), 1) << "a fresh press jumps";
}

// A kill starts a splash; the HUD is pushed on every frame of its first 0.04 s, so it shows at
// once, and then again only every 0.08 s or so.
TEST_F(ShellFixture, AKillSplashIsPushedOnTheFramesItBegins) {
  shell->play(Mode::DuelLocal);
  frames(30);
  // Just after a regular push, the next one is five frames away; one comes within a dozen.
  int waited = 0;
  while (!frame().hudDue) ASSERT_LT(++waited, 12) << "no regular HUD push";
  EXPECT_FALSE(shell->hud().deathSplash);
  shell->frag();

  std::vector<bool> due;
  for (int i = 0; i < 6; ++i) due.push_back(frame().hudDue);
  EXPECT_EQ(due, (std::vector<bool>{true, true, false, false, false, false}));

  const Json shown = parseJson(shell->hudJson());
  ASSERT_FALSE(shown.is_discarded());
  const Json expected = Json::parse(
      R"({"id":1,"slot":0,"kills":1,"board":[{"slot":0,"kills":1},{"slot":1,"kills":0}]})");
  EXPECT_EQ(shown["deathSplash"], expected);

  frames(60); // the splash lasts 0.92 s
  EXPECT_TRUE(parseJson(shell->hudJson())["deathSplash"].is_null());
}

} // namespace
} // namespace belvane
