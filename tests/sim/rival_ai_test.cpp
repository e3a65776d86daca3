// The rival AI: it closes in and shoots, picks the human over other rivals, aims without noise
// at the top difficulty, and dodges only arrows flying at it.
#include "game/model/aim.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <cmath>

namespace belvane::test {
namespace {

class RivalAiTest : public SimTest {
protected:
  void versus(int rivals, int level) {
    difficulty = level;
    sim.aiCount = rivals;
    sim.killGoal = 10;
    sim.customDef = flatArena();
    sim.start(Mode::DuelAi, level, false, defaultSave());
    readyAll();
  }
};

TEST_F(RivalAiTest, ClosesInAndShoots) {
  versus(1, 4);
  Actor& rival = p(1);
  const double x0 = rival.x;
  int rivalShots = 0;
  for (int i = 0; i < 300; ++i) {
    tick();
    for (const SoundEvent& e : drainSounds()) rivalShots += e.effect == SoundEffect::Shoot;
  }
  EXPECT_LT(rival.x, x0 - 200); // it ran towards the human on the left
  EXPECT_GE(rivalShots, 2);
}

TEST_F(RivalAiTest, BothRivalsHuntTheHumanUntilHeWaitsToRespawn) {
  versus(2, 10); // no aim noise
  Actor& human = p(0);
  Actor& a = p(1);
  Actor& b = p(2);
  human.x = 700;
  human.y = 400;
  a.x = 400;
  a.y = 400;
  b.x = 100;
  b.y = 400;
  const InputFrame first = sim.aiPlayer(a, Dt);
  EXPECT_EQ(snapAim(first.aimX, first.aimY).dir, 0);
  const InputFrame fb = sim.aiPlayer(b, Dt);
  EXPECT_EQ(snapAim(fb.aimX, fb.aimY).dir, 0);

  human.spawnT = 0.5;
  const InputFrame fa = sim.aiPlayer(a, Dt);
  EXPECT_EQ(snapAim(fa.aimX, fa.aimY).dir, 8); // turned on the other rival, to its left
}

TEST_F(RivalAiTest, ALevelShotAtTopDifficultyLeavesLiftedSevenDegrees) {
  versus(1, 10);
  Actor& human = p(0);
  Actor& rival = p(1);
  human.x = 100;
  human.y = 464;
  rival.x = 500;
  rival.y = 464;
  rival.aiT = 5;
  InputFrame f;
  for (int i = 0; i < 50 && !f.shootPressed; ++i) f = sim.aiPlayer(rival, Dt);
  ASSERT_TRUE(f.shootPressed);
  sim.stepPlayer(rival, f, Dt);
  ASSERT_FALSE(sim.arrows.empty());
  const Arrow& a = sim.arrows.back();
  EXPECT_NEAR(std::atan2(-a.vy, -a.vx), 7 * 3.14159265358979 / 180, 1e-9);
}

TEST_F(RivalAiTest, DodgesOnlyArrowsComingAtIt) {
  struct Case {
    int level;
    double arrowVx; // the arrow sits 50 units to the rival's left
    bool dodges;
  };
  for (const Case c : {Case{10, 600, true}, Case{10, -600, false}, Case{4, 600, false}}) {
    versus(1, c.level);
    Actor& rival = p(1);
    rival.x = 500;
    rival.y = 300;
    p(0).x = 100;
    addArrow("bolt", 450, 300, c.arrowVx, 0, p(0).id);
    bool dodged = false;
    for (int i = 0; i < 200; ++i) dodged |= sim.aiPlayer(rival, Dt).dodgePressed;
    EXPECT_EQ(dodged, c.dodges) << c.level << " " << c.arrowVx;
  }
}

TEST_F(RivalAiTest, ALoneRivalStandsStillAndNeverPicksUp) {
  versus(1, 4);
  Actor& rival = p(1);
  p(0).dead = true;
  p(0).stocks = 0;
  for (int i = 0; i < 50; ++i) {
    const InputFrame f = sim.aiPlayer(rival, Dt);
    EXPECT_DOUBLE_EQ(f.moveX, 0.0);
    EXPECT_FALSE(f.dodgePressed);
    EXPECT_FALSE(f.cycleLeft || f.cycleRight || f.drop || f.pausePressed);
  }
}

} // namespace
} // namespace belvane::test
