// The sound moments of a scripted sequence: every effect the page must play, in order.
#include "tests/sim/sim_fixture.hpp"

namespace belvane::test {
namespace {

class SoundTest : public SimTest {};

// Each step feeds one input frame for one tick and compares the whole queue, so an extra sound
// fails as surely as a missing one. The steps build on each other: the air jump needs the jump
// before it, and the shot needs the cycle.
TEST_F(SoundTest, AScriptedDuelRaisesEachMomentInOrder) {
  ArenaDef arena = flatArena();
  arena.platforms.push_back(makePlatform(300, 100, 40, 360, false, 0, "brick"));
  startDuel(arena, 2, 1);
  // With two kinds unlocked, one cycle to the right moves from bolt to bomb, which is why the shot
  // is expected to carry "bomb".
  sim.unlocked = {"bolt", "bomb"};
  Actor& me = p(0);
  tick(20); // settle on the floor

  struct Step {
    const char* what;
    void (*script)(InputFrame&);
    std::vector<SoundEvent> expect;
  };
  const Step steps[] = {
      {"jump", [](InputFrame& f) { f.jumpPressed = f.jump = true; }, {{SoundEffect::Jump, {}}}},
      {"air jump", [](InputFrame& f) { f.jumpPressed = true; }, {{SoundEffect::Double, {}}}},
      {"cycle", [](InputFrame& f) { f.cycleRight = true; }, {{SoundEffect::Ui, {}}}},
      {"shoot", [](InputFrame& f) { f.shootPressed = true; }, {{SoundEffect::Shoot, "bomb"}}},
      {"dodge", [](InputFrame& f) { f.dodgePressed = true; }, {{SoundEffect::Dodge, {}}}},
  };
  for (const Step& s : steps) {
    drainSounds();
    // Sampling clears the press flags but not held ones such as jump, so the frame is reset whole.
    input.frames[0] = {};
    s.script(input.frames[0]);
    tick();
    EXPECT_EQ(drainSounds(), s.expect) << s.what;
  }
  // The bomb bursts on the wall; then the archer lands.
  bool exploded = false, landed = false;
  // 90 ticks are 1.5 seconds of game time. Burst and landing may come in either order, among other
  // sounds.
  for (int i = 0; i < 90; ++i) {
    tick();
    for (const SoundEvent& e : drainSounds()) {
      exploded |= e.effect == SoundEffect::Explode;
      landed |= e.effect == SoundEffect::Land;
    }
  }
  EXPECT_TRUE(exploded);
  EXPECT_TRUE(landed);

  // A kill that wins the match.
  drainSounds();
  p(1).invuln = 0;
  // Naming the first archer as attacker credits the kill, which meets the goal of one and so adds
  // the win sound.
  sim.hurt(p(1), 9999, me.x, 80, "#fff", &me);
  const std::vector<SoundEvent> kill{{SoundEffect::Hit, {}},
                                     {SoundEffect::Death, {}},
                                     {SoundEffect::KillCall, {}},
                                     {SoundEffect::Win, {}}};
  EXPECT_EQ(drainSounds(), kill);
}

TEST_F(SoundTest, WallJumpsPickupsAndEnemyShotsAreHeard) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(500, 0, 40, 540, false, 0, "brick"));
  startDuel(arena, 2);
  Actor& a = p(0);
  // Sets the archer's right edge flush with the wall at x = 500, falling beside it.
  a.x = 500 - a.w;
  a.y = 200;
  a.vy = 100;
  InputFrame into;
  into.moveX = 1;
  // A first step pushes into the wall without jumping, so that the jump press in the second step
  // meets an archer already against it.
  sim.stepPlayer(a, into, Dt);
  drainSounds();
  into.jumpPressed = true;
  sim.stepPlayer(a, into, Dt);
  EXPECT_EQ(drainSounds(), (std::vector<SoundEvent>{{SoundEffect::WallJump, {}}}));

  // Lies at the archer's own position, so a single step collects it.
  sim.pickups.push_back({a.x, a.y, "heart", 0, 8});
  sim.stepPickups(Dt);
  EXPECT_EQ(drainSounds(), (std::vector<SoundEvent>{{SoundEffect::Pickup, {}}}));

  Actor& sk = addEnemy("skeleton", 100, 100);
  sk.shootCd = 0;
  sim.stepEnemy(sk, Dt);
  EXPECT_EQ(drainSounds(), (std::vector<SoundEvent>{{SoundEffect::Shoot, "bolt"}}));
}

TEST_F(SoundTest, TheQueueIsBoundedAndNamesEffects) {
  // Only the bound is checked here, not which of the 1000 sounds are kept.
  for (int i = 0; i < 1000; ++i) sim.audio.play(SoundEffect::Hit);
  EXPECT_EQ(sim.audio.pending().size(), SoundQueue::capacity);
  EXPECT_EQ(soundEffectId(SoundEffect::Double), "double");
  EXPECT_EQ(soundEffectId(SoundEffect::KillCall), "killCall");
  EXPECT_EQ(soundEffectId(SoundEffect::WallJump), "wallJump");
}

} // namespace
} // namespace belvane::test
