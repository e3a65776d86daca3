// Archer movement: the triple jump, coyote time and the jump buffer, walls, one-way
// platforms, corners, wrapping on every edge and through pits, the dodge and stomps.
#include "game/model/builtin_arenas.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <cmath>

namespace belvane::test {
namespace {

// Checks how one archer moves by placing it at exact coordinates, feeding it one input frame per
// step and reading its position, speed and counters back. Small fixtures build the floor, wall or
// ledge that a test needs, and a new duel is started for each case so that no timer or jump count
// carries over. Expected speeds come from the tuning table, so retuning a value moves the
// expectation with it, while distances and step counts are written out and may need changing by
// hand. The stomp tests skip stepping and call their rule directly on overlapping bodies.
constexpr const ArcherTuningTable& T = ArcherTuning;

// Sets the press and the held button together. Each call is a fresh press, so two such frames in a
// row count as two jumps with no release between them.
InputFrame press(bool jump = false) {
  InputFrame f;
  f.jumpPressed = jump;
  f.jump = jump;
  return f;
}

class MovementTest : public SimTest {
protected:
  // Slot 0 standing on the flat floor, at rest.
  Actor& standing() {
    startDuel(flatArena());
    Actor& a = p(0);
    for (int i = 0; i < 30; ++i) step(a, {});
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks can only be used in functions
    // that return void.
    EXPECT_TRUE(a.grounded);
    return a;
  }
};

TEST_F(MovementTest, TripleJumpThenNothingAndResetOnLanding) {
  Actor& a = standing();
  step(a, press(true));
  // The speed is exactly the jump's, with no gravity from this step in it; gravity first shows on
  // the next one.
  EXPECT_DOUBLE_EQ(a.vy, T.jumpVel);
  EXPECT_EQ(a.jumpsLeft, 2);

  InputFrame release;
  release.jumpReleased = true;
  step(a, release);
  // Letting go while rising cuts the speed to 48 %, and the cut comes after that step's gravity,
  // hence the brackets.
  EXPECT_NEAR(a.vy, (T.jumpVel + T.gravityRise * Dt) * 0.48, 1e-9);

  step(a, press(true));
  EXPECT_DOUBLE_EQ(a.vy, T.doubleJumpVel);
  EXPECT_EQ(a.jumpsLeft, 1);
  step(a, press(true));
  EXPECT_DOUBLE_EQ(a.vy, T.tripleJumpVel);
  EXPECT_EQ(a.jumpsLeft, 0);
  step(a, press(true));
  EXPECT_NEAR(a.vy, T.tripleJumpVel + T.gravityRise * Dt, 1e-9); // a fourth press: only gravity
  EXPECT_EQ(a.jumpsLeft, 0);

  for (int i = 0; i < 120 && !a.grounded; ++i) step(a, {});
  ASSERT_TRUE(a.grounded);
  // The refilled jump count is read one step after touchdown, not on the landing step itself.
  step(a, {});
  EXPECT_EQ(a.jumpsLeft, 3);
  step(a, press(true));
  EXPECT_DOUBLE_EQ(a.vy, T.jumpVel);
}

// Each case leaves the ground with three jumps. After 3 or 5 steps the press still counts as the
// ground jump and leaves 2. After 8 steps, or 0.13 s, the ground jump is lost and the press spends
// an air jump, which leaves 1.
TEST_F(MovementTest, CoyoteTimeDecidesBetweenGroundAndAirJump) {
  struct Case {
    int airborneTicks;
    double vy;
    int jumpsAfter;
  };
  for (const Case c : {Case{3, T.jumpVel, 2}, Case{5, T.jumpVel, 2}, Case{8, T.doubleJumpVel, 1}}) {
    startDuel(emptyArena());
    Actor& a = p(0);
    a.y = 100;
    a.vy = 0;
    a.grounded = true; // just stepped off a ledge
    for (int i = 0; i < c.airborneTicks; ++i) step(a, {});
    ASSERT_FALSE(a.grounded);
    step(a, press(true));
    EXPECT_DOUBLE_EQ(a.vy, c.vy) << c.airborneTicks;
    EXPECT_EQ(a.jumpsLeft, c.jumpsAfter) << c.airborneTicks;
  }
}

// The floor's top is at 500 and the fall starts at 5 units a step. From 12 units up, the archer
// lands within about three steps and the stored press fires; from 70 units the press has lapsed
// before the feet arrive.
TEST_F(MovementTest, BufferedJumpFiresOnLandingOnlyWithinTheWindow) {
  struct Case {
    double feetAbove;
    bool jumps;
  };
  for (const Case c : {Case{12, true}, Case{70, false}}) {
    startDuel(flatArena());
    Actor& a = p(0);
    a.y = 500 - a.h - c.feetAbove;
    a.vy = 300;
    a.jumpsLeft = 0; // no air jump to spend the press on
    step(a, press(true));
    bool jumped = false;
    for (int i = 0; i < 20; ++i) {
      step(a, {});
      // Checked after every step, because the exact jump speed is there only on the step that
      // jumps; gravity changes it on the next.
      if (a.vy == T.jumpVel) jumped = true;
    }
    EXPECT_EQ(jumped, c.jumps) << c.feetAbove;
  }
}

class WallTest : public SimTest {
protected:
  // A brick wall from x = 500 to 540, full height; slot 0 in the air at its left side.
  Actor& atWall() {
    ArenaDef arena = emptyArena();
    arena.platforms.push_back(makePlatform(500, 0, 40, 540, false, 0, "brick"));
    startDuel(arena);
    Actor& a = p(0);
    // Puts the right edge exactly on the brick's left side, touching without overlap.
    a.x = 500 - a.w;
    a.y = 200;
    a.vy = 300;
    return a;
  }
};

TEST_F(WallTest, SlideCapsTheFallAndJumpKicksAway) {
  Actor& a = atWall();
  InputFrame into;
  into.moveX = 1;
  for (int i = 0; i < 3; ++i) step(a, into);
  EXPECT_EQ(a.wall, 1);
  EXPECT_DOUBLE_EQ(a.vy, T.wallSlide);

  // With no air jumps left, the jump can only come from the wall. It is not paid from the count
  // but sets it to 2.
  a.jumpsLeft = 0;
  // The stick still points into the wall, so the full kick to the left shows that the held
  // direction does not weaken it.
  InputFrame j = into;
  j.jumpPressed = j.jump = true;
  step(a, j);
  EXPECT_DOUBLE_EQ(a.vy, T.wallJumpVel);
  EXPECT_DOUBLE_EQ(a.vx, -T.wallKick);
  EXPECT_EQ(a.jumpsLeft, 2);
  EXPECT_EQ(a.facing, -1);
  // For the lock's 0.13 s no wall is seen, even when pressed back against it.
  a.x = 500 - a.w;
  step(a, into);
  EXPECT_EQ(a.wall, 0);
}

TEST_F(WallTest, WallCoyoteHoldsForJustOverATenthOfASecond) {
  struct Case {
    int ticksAway;
    double vy;
  };
  for (const Case c : {Case{6, T.wallJumpVel}, Case{8, T.doubleJumpVel}}) {
    Actor& a = atWall();
    // Ten units clear of the brick, so only the remembered wall can allow a wall jump, not a new
    // contact.
    a.x = 500 - a.w - 10; // just left the wall
    a.vy = 0;
    a.wall = 0;
    a.lastWall = 1;
    a.wallCoyote = T.wallCoyote;
    // Leaves an air jump to fall back on: once the memory has lapsed, the press gives the double
    // jump's speed, which tells the two cases apart.
    a.jumpsLeft = 2;
    for (int i = 0; i < c.ticksAway; ++i) step(a, {});
    InputFrame back = press(true);
    back.moveX = 1;
    step(a, back);
    EXPECT_DOUBLE_EQ(a.vy, c.vy) << c.ticksAway;
  }
}

class OneWayTest : public SimTest {
protected:
  // A wood ledge at y = 300 over the empty arena.
  void ledge() {
    ArenaDef arena = emptyArena();
    arena.platforms.push_back(makePlatform(300, 300, 200, 16, true, 0, "wood"));
    startDuel(arena);
  }
};

TEST_F(OneWayTest, RisingPassesLandingNeedsFeetNearTheTop) {
  ledge();
  Actor& a = p(0);
  a.x = 380;
  a.y = 330;
  a.vy = -700;
  // The body starts wholly below the ledge, with its head at 330 and the underside at 316. At
  // nearly 12 units a step, less gravity, ten steps carry the feet from 366 to above 300.
  for (int i = 0; i < 10; ++i) step(a, {});
  EXPECT_LT(a.y + a.h, 300.0); // went up through the ledge

  struct Case {
    double feetBelowTop;
    bool lands;
  };
  // Feet up to 5 units below the top still land and are lifted onto it; at 7 units they are too
  // deep and the body falls on.
  for (const Case c : {Case{0, true}, Case{5, true}, Case{7, false}}) {
    ledge();
    Actor& b = p(0);
    b.x = 380;
    b.y = 300 + c.feetBelowTop - b.h;
    b.vy = 10;
    step(b, {});
    EXPECT_EQ(b.grounded, c.lands) << c.feetBelowTop;
    if (c.lands) {
      EXPECT_DOUBLE_EQ(b.y, 300 - b.h);
    }
  }
}

TEST_F(OneWayTest, HoldingDownDropsThroughAndLettingGoRestoresTheLedge) {
  ledge();
  Actor& a = p(0);
  a.x = 380;
  a.y = 300 - a.h;
  for (int i = 0; i < 5; ++i) step(a, {});
  ASSERT_TRUE(a.grounded);

  InputFrame down;
  // The hold starts a per-slot timer that outlasts the button, so the archer is not caught again
  // by the ledge it is still passing through.
  down.drop = true;
  for (int i = 0; i < 12; ++i) step(a, down);
  EXPECT_GT(a.y, 316.0); // wholly below the ledge
  EXPECT_GT(sim.dropIgnore[0], 0.0);
  for (int i = 0; i < 9; ++i) step(a, {});
  EXPECT_GT(sim.dropIgnore[0], 0.0); // 0.15 s after letting go: still ignoring
  step(a, {});
  step(a, {});
  EXPECT_DOUBLE_EQ(sim.dropIgnore[0], 0.0); // 0.2 s after: ledges count again
}

TEST_F(MovementTest, HeadSlidesPastACornerOfUpToEightUnits) {
  struct Case {
    double overlap;
    bool slides;
  };
  // The overlap is how far the right edge reaches under the brick. At 5 and 8 units the body is
  // moved left until it just clears the corner and keeps rising; at 12 the head stops at the
  // underside, 200 + 20 = 220.
  for (const Case c : {Case{5, true}, Case{8, true}, Case{12, false}}) {
    ArenaDef arena = emptyArena();
    arena.platforms.push_back(makePlatform(400, 200, 100, 20, false, 0, "brick"));
    startDuel(arena);
    Actor& a = p(0);
    a.x = 400 - a.w + c.overlap;
    a.y = 230;
    // 15 units a step, enough to cross the 10 units between the head and the brick at once.
    a.vy = -900;
    step(a, {});
    if (c.slides) {
      EXPECT_DOUBLE_EQ(a.x, 400 - a.w) << c.overlap;
      EXPECT_LT(a.vy, -800.0) << c.overlap;
    } else {
      EXPECT_DOUBLE_EQ(a.y, 220.0) << c.overlap;
      EXPECT_DOUBLE_EQ(a.vy, 0.0) << c.overlap;
    }
  }
}

TEST_F(MovementTest, WrapsAtAllFourEdges) {
  struct Case {
    const char* name;
    double x, y, vx, vy;
    bool wrapsX, wrapsY;
  };
  const Case cases[] = {
      {"right, wholly past", 959, 200, 292, 0, true, false},
      {"right, partly past", 950, 200, 292, 0, false, false},
      {"left", -21, 200, -292, 0, true, false},
      {"bottom", 200, 545, 0, 0, false, true},
      {"top", 200, -40, 0, -600, false, true},
  };
  // A side wrap needs the whole body past the edge. From 959 a step of about 4.9 units carries the
  // left edge out; from 950 it does not. From -21, the right edge goes from 1 to about -3.9.
  for (const Case& c : cases) {
    startDuel(emptyArena());
    Actor& a = p(0);
    a.x = c.x;
    a.y = c.y;
    a.vx = c.vx;
    a.vy = c.vy;
    const double x0 = a.x;
    const double y0 = a.y;
    InputFrame run;
    // Holding the direction of travel keeps friction from eating the speed that has to carry the
    // body over the edge.
    run.moveX = c.vx > 0 ? 1 : (c.vx < 0 ? -1 : 0);
    step(a, run);
    if (c.wrapsX) {
      EXPECT_LT(std::abs(a.x - x0), 20.0 + ArenaW) << c.name;
      EXPECT_GT(std::abs(a.x - x0), ArenaW - 20) << c.name;
    } else {
      EXPECT_LT(std::abs(a.x - x0), 20.0) << c.name;
    }
    if (c.wrapsY) {
      EXPECT_GT(std::abs(a.y - y0), ArenaH - 30) << c.name;
      // A wrap over the top or bottom starts a cooldown of 0.2 s, which keeps the body from being
      // sent straight back.
      EXPECT_DOUBLE_EQ(a.wrapCd, 0.2) << c.name;
    } else {
      EXPECT_LT(std::abs(a.y - y0), 30.0) << c.name;
    }
  }
}

// A floor that runs from side to side is one floor across the seam: an archer running over the
// edge comes out on the other side standing on it, both ways, and runs on.
TEST_F(MovementTest, RunningAcrossTheSideEdgeStaysOnTheFloor) {
  struct Case {
    const char* name;
    ArenaDef arena;
    double floorTop;
    double x;
    double moveX;
  };
  const Case cases[] = {
      {"flat floor, rightwards", flatArena(), 500, 900, 1},
      {"flat floor, leftwards", flatArena(), 500, 40, -1},
      {"Moss Spire, rightwards", BuiltinArenas[1], 522, 900, 1},
      {"Moss Spire, leftwards", BuiltinArenas[1], 522, 40, -1},
  };
  for (const Case& c : cases) {
    startDuel(c.arena);
    Actor& a = p(0);
    a.x = c.x;
    a.y = c.floorTop - a.h;
    a.vx = a.vy = 0;
    for (int i = 0; i < 10; ++i) step(a, {});
    ASSERT_TRUE(a.grounded) << c.name;
    InputFrame run;
    run.moveX = c.moveX;
    bool crossed = false;
    for (int i = 0; i < 40; ++i) {
      const double before = a.x;
      step(a, run);
      // A running step covers only a few units, so a change of more than half the arena's width
      // can only be the wrap.
      crossed = crossed || std::abs(a.x - before) > ArenaW / 2;
      // Checked on every step, so that even a single step of sinking at the seam fails the test.
      EXPECT_NEAR(a.y + a.h, c.floorTop, 1e-9) << c.name << " step " << i;
    }
    EXPECT_TRUE(crossed) << c.name;
    EXPECT_TRUE(a.grounded) << c.name;
    EXPECT_NEAR(std::abs(a.vx), T.maxSpeed, 1e-9) << c.name << ": still running";
  }
}

TEST_F(MovementTest, PitBringsTheBodyInAtTheTopFallingAndBlocksASecondWrap) {
  ArenaDef arena = emptyArena();
  arena.pits.push_back({400, 528, 100, 16});
  startDuel(arena);
  Actor& a = p(0);
  a.x = 440;
  // The feet start at 525, three units above the pit's rectangle, since the pit already takes a
  // body just before it reaches 528.
  a.y = 528 - 4 - a.h + 1;
  a.vy = 50;
  step(a, {});
  // The feet come in at y = 6, just inside the top edge, and the fall of 50 is raised to at least
  // 220.
  EXPECT_DOUBLE_EQ(a.y, -a.h + 6);
  EXPECT_GE(a.vy, 220.0);
  EXPECT_DOUBLE_EQ(a.wrapCd, 0.2);

  // Within the cooldown it may hang above the top edge without wrapping back down.
  a.y = -a.h - 5;
  // Wholly above the top and still rising, the archer would normally come in at the bottom, as in
  // the "top" case above; the running cooldown prevents it.
  a.vy = -100;
  step(a, {});
  EXPECT_LT(a.y + a.h, 0.0);
}

TEST_F(MovementTest, DodgeGoesTheFacingWayWhenAimedUpAndCutsInvulnerability) {
  Actor& a = standing();
  a.invuln = 1.2;
  a.facing = -1;
  InputFrame up;
  up.aimY = -1;
  up.dodgePressed = true;
  step(a, up);
  EXPECT_DOUBLE_EQ(a.vx, -T.dodgeSpeed);
  // The dodge sets its own shorter protection even though 1.2 s were left; it does not keep the
  // longer of the two.
  EXPECT_NEAR(a.invuln, T.invulnDodge, 1e-9);
  EXPECT_GT(a.dodgeT, 0.0);

  // No second dodge before the cooldown; the dodge cannot be steered.
  InputFrame again;
  again.dodgePressed = true;
  again.moveX = 1;
  step(a, again);
  EXPECT_DOUBLE_EQ(a.vx, -T.dodgeSpeed);
  for (int i = 0; i < 12; ++i) step(a, {});
  EXPECT_DOUBLE_EQ(a.dodgeT, 0.0);
  EXPECT_DOUBLE_EQ(a.invuln, 0.0); // 0.2 s after it began, not the 1.2 s of the respawn
}

// Both attackers fall at 300 and overlap the target by 7 units at the sides. The feet 2 units
// below its top go before those at 6, so one archer takes the kill and bounces, while the other
// finds the target dead and falls on unchanged.
TEST_F(MovementTest, HigherFeetStompFirst) {
  startDuel(flatArena(), 3, 5);
  Actor& target = p(0);
  Actor& high = p(1);
  Actor& low = p(2);
  target.x = 400;
  target.y = 464;
  high.x = target.x - 15;
  high.y = target.y + 2 - high.h;
  low.x = target.x + 15;
  low.y = target.y + 6 - low.h;
  high.vy = low.vy = 300;
  sim.resolveStomps();
  EXPECT_TRUE(target.dead);
  EXPECT_EQ(high.kills, 1);
  EXPECT_EQ(low.kills, 0);
  EXPECT_NEAR(high.vy, 0.72 * T.jumpVel, 1e-9);
  EXPECT_DOUBLE_EQ(low.vy, 300.0);
}

TEST_F(MovementTest, TheClimbersArcherCannotBeStomped) {
  startAscent();
  sim.spawnQ.clear();
  Actor& me = p(0);
  Actor& other = p(1);
  ready(me);
  // The climb's second archer starts out dead, so it is brought to life by hand and put in the
  // same place and fall that kills in the duel above. Only the mode can then explain why nothing
  // happens.
  other.dead = false;
  other.hp = 2;
  other.spawnT = 0;
  other.x = me.x;
  other.y = me.y + 2 - other.h;
  other.vy = 300;
  sim.resolveStomps();
  EXPECT_FALSE(me.dead);
  EXPECT_EQ(me.hp, 2);
}

} // namespace
} // namespace belvane::test
