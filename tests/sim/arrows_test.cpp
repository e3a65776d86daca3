// Arrows and damage: the 7 degree lift, the fire rhythm, cycling, pickups, pierce, ricochet,
// frost, blasts and who they spare, homing, and arrows crossing the arena's edges.
#include "game/model/aim.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <cmath>
#include <numbers>

namespace belvane::test {
namespace {

const double Lift = 7 * std::numbers::pi / 180;

class ArrowTest : public SimTest {
protected:
  // One step of the arrow machinery alone.
  void fly() {
    sim.fillBodies();
    sim.stepArrows(Dt);
  }
};

TEST_F(ArrowTest, OnlyLevelShotsAreLifted) {
  struct Case {
    double aimX, aimY;
    int facing;
    double dx, dy; // expected unit direction
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {0, 0, 1, std::cos(Lift), -std::sin(Lift)},                  // no aim: along the facing
      {0, 0, -1, -std::cos(Lift), -std::sin(Lift)},                // facing left
      {1, 0, -1, std::cos(Lift), -std::sin(Lift)},                 // aimed right
      {0, -1, 1, 0, -1},                                           // straight up
      {0, 1, 1, 0, 1},                                             // straight down
      {1, -1, 1, h, -h},                                           // diagonal
      {AimDirs[1].x, AimDirs[1].y, 1, AimDirs[1].x, AimDirs[1].y}, // a shallow direction
  };
  for (const Case& c : cases) {
    startDuel(flatArena());
    Actor& a = p(0);
    a.aimX = c.aimX;
    a.aimY = c.aimY;
    a.facing = c.facing;
    sim.shoot(a);
    ASSERT_EQ(sim.arrows.size(), 1u);
    const Arrow& arrow = sim.arrows[0];
    EXPECT_NEAR(arrow.vx, c.dx * 640, 1e-9) << c.aimX << "," << c.aimY;
    EXPECT_NEAR(arrow.vy, c.dy * 640, 1e-9) << c.aimX << "," << c.aimY;
    EXPECT_DOUBLE_EQ(arrow.x, a.x + a.w / 2 + c.dx * 16 - 6);
    EXPECT_EQ(arrow.owner, a.id);
  }
}

TEST_F(ArrowTest, HeldFireShootsOncePerSecondAndNeverWhileDodgingOrSpawning) {
  startDuel(flatArena());
  input.frames[0].shoot = true;
  input.frames[0].aimY = -1; // straight up: the arrows leave the arena above
  int shots = 0;
  for (int i = 0; i < 150; ++i) {
    tick();
    for (const SoundEvent& e : drainSounds()) shots += e.effect == SoundEffect::Shoot;
  }
  EXPECT_EQ(shots, 3);

  Actor& a = p(0);
  a.cooldown = 0;
  a.dodgeT = 0.1;
  const std::size_t before = sim.arrows.size();
  sim.shoot(a);
  a.dodgeT = 0;
  a.spawnT = 0.2;
  sim.shoot(a);
  EXPECT_EQ(sim.arrows.size(), before);
}

TEST_F(ArrowTest, CyclingWalksTheUnlockedList) {
  struct Case {
    std::vector<std::string_view> unlocked;
    std::string_view from;
    int step;
    std::string_view to;
  };
  const Case cases[] = {
      {{"bolt", "bomb", "frost"}, "bolt", +1, "bomb"},
      {{"bolt", "bomb", "frost"}, "bolt", -1, "frost"},
      {{"bolt", "bomb", "frost"}, "frost", +1, "bolt"},
      {{"bolt", "bomb", "frost"}, "seeker", +1, "bolt"}, // not unlocked: index -1
      {{"bolt", "bomb", "frost"}, "seeker", -1, "bomb"},
      {{"bolt"}, "bolt", +1, "bolt"},
  };
  for (const Case& c : cases) {
    startDuel(flatArena());
    sim.unlocked = c.unlocked;
    p(0).arrow = internArrowKind(c.from);
    sim.cycle(p(0), c.step);
    EXPECT_EQ(p(0).arrow, c.to) << c.from << " " << c.step;
    const auto sounds = drainSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].effect, SoundEffect::Ui);
  }
}

TEST_F(ArrowTest, PickupsHealArmAndGild) {
  struct Case {
    std::string_view kind;
    int hpBefore;
    int hpAfter;
    std::string_view arrowAfter;
    bool gold;
  };
  const Case cases[] = {
      {"heart", 1, 2, "bolt", false},
      {"heart", 2, 2, "bolt", false}, // full health: spent anyway
      {"frost", 2, 2, "frost", false},
      {"gold", 2, 2, "bolt", true},
  };
  for (const Case& c : cases) {
    startDuel(flatArena());
    Actor& a = p(0);
    a.hp = c.hpBefore;
    sim.pickups.push_back({a.x, a.y, c.kind, 0, 8});
    sim.stepPickups(Dt);
    EXPECT_TRUE(sim.pickups.empty()) << c.kind;
    EXPECT_EQ(a.hp, c.hpAfter) << c.kind;
    EXPECT_EQ(a.arrow, c.arrowAfter) << c.kind;
    EXPECT_EQ(a.hasGold, c.gold) << c.kind;
    if (c.kind == "frost") {
      EXPECT_NE(std::find(sim.unlocked.begin(), sim.unlocked.end(), "frost"), sim.unlocked.end());
    }
  }

  // An AI archer never collects; two humans on one pickup both get it.
  startDuel(flatArena(), 3);
  p(1).isAi = true;
  p(1).x = p(2).x = p(0).x;
  p(1).y = p(2).y = p(0).y;
  sim.pickups.push_back({p(0).x, p(0).y, "seeker", 0, 8});
  sim.stepPickups(Dt);
  EXPECT_EQ(p(0).arrow, "seeker");
  EXPECT_EQ(p(1).arrow, "bolt");
  EXPECT_EQ(p(2).arrow, "seeker");
}

TEST_F(ArrowTest, PierceFliesThroughWallsAndStrikesFiveBodies) {
  ArenaDef arena = flatArena();
  arena.platforms.push_back(makePlatform(300, 300, 40, 200, false, 0, "brick"));
  startDuel(arena, 2);
  Actor& shooter = p(0);
  Actor& target = p(1);
  target.x = 400;
  target.y = 464;
  addArrow("pierce", 250, 480, 720, 0, shooter.id);
  for (int i = 0; i < 20; ++i) fly();
  EXPECT_EQ(target.hp, 1);

  // A pierce arrow stops at its fifth body.
  startDuel(flatArena(), 2);
  std::vector<int> hits;
  for (int i = 0; i < 6; ++i) addEnemy("golem", 300 + i * 50.0, 448);
  addArrow("pierce", 250, 470, 720, 0, p(0).id);
  for (int i = 0; i < 40; ++i) fly();
  int struck = 0;
  for (const Actor& e : sim.enemies) struck += e.hp < e.maxHp;
  EXPECT_EQ(struck, 5);
  EXPECT_TRUE(sim.arrows.empty());
}

// A piercing arrow strikes every body once, also while it is inside two or more bodies at the
// same time for several ticks: golems side by side, overlapping or not, each lose one hit (four
// for the golden shot's first eight), and the arrow is spent only after its pierce count.
TEST_F(ArrowTest, PiercingArrowsStrikeEachBodyOnce) {
  struct Case {
    const char* name;
    int golems;
    double spacing; // units between the left edges of neighbours (a golem is 44 wide)
    bool golden;
    int struck;     // golems that lose hit points
    int pierceLeft; // -1: the arrow is spent
  };
  const Case cases[] = {
      {"one body", 1, 0, false, 1, 3},
      {"two bodies 4 units apart", 2, 4, false, 2, 2},
      {"five bodies in a row", 5, 30, false, 5, -1},
      {"five overlapping bodies and one more", 6, 12, false, 5, -1},
      {"golden shot through eighteen overlapping bodies", 18, 20, true, 17, -1},
  };
  for (const Case& c : cases) {
    startDuel(flatArena(), 2);
    for (int i = 0; i < c.golems; ++i) addEnemy("golem", 300 + i * c.spacing, 448);
    Arrow& a = addArrow("pierce", 250, 470, 720, 0, p(0).id);
    if (c.golden) {
      a.h = 10;
      a.pierce = 16;
      a.vx = 720 * 1.55;
    }
    const int arrowId = a.id;
    for (int i = 0; i < 60 && !sim.arrows.empty() && sim.arrows[0].x < 900; ++i) fly();

    int struck = 0;
    for (std::size_t i = 0; i < sim.enemies.size(); ++i) {
      const Actor& e = sim.enemies[i];
      if (e.hp == e.maxHp) continue;
      ++struck;
      const int once = c.golden && i < 8 ? 4 : 1;
      EXPECT_EQ(e.maxHp - e.hp, once) << c.name << ", golem " << i;
    }
    EXPECT_EQ(struck, c.struck) << c.name;
    if (c.pierceLeft < 0) {
      EXPECT_TRUE(sim.arrows.empty()) << c.name;
    } else {
      ASSERT_EQ(sim.arrows.size(), 1u) << c.name;
      EXPECT_EQ(sim.arrows[0].id, arrowId);
      EXPECT_EQ(sim.arrows[0].pierce, c.pierceLeft) << c.name;
      EXPECT_GT(sim.arrows[0].x, 300 + c.golems * c.spacing + 44) << c.name << ": flew on";
    }
  }
}

// Archers too: two standing in one place each lose one hit point, so both survive the arrow.
TEST_F(ArrowTest, APiercingArrowWoundsTwoOverlappingArchersOnce) {
  startDuel(flatArena(), 3);
  for (int slot : {1, 2}) {
    p(slot).x = 400 + (slot - 1) * 6.0;
    p(slot).y = 464;
    p(slot).vx = p(slot).vy = 0;
  }
  addArrow("pierce", 330, 480, 720, 0, p(0).id);
  for (int i = 0; i < 12; ++i) fly();
  EXPECT_EQ(p(1).hp, 1);
  EXPECT_EQ(p(2).hp, 1);
  EXPECT_FALSE(p(1).dead);
  EXPECT_FALSE(p(2).dead);
  ASSERT_EQ(sim.arrows.size(), 1u);
  EXPECT_EQ(sim.arrows[0].pierce, 2);
}

// A hit is seen: the arrow stays in the archer it struck, harmless, for HitShowTime, then goes.
TEST_F(ArrowTest, AHitShowsTheArrowInItsTargetThenItGoes) {
  startDuel(flatArena(), 2);
  p(1).x = 400;
  p(1).y = 464;
  p(1).vx = p(1).vy = 0;
  const int hp = p(1).hp;
  addArrow("bolt", 330, 480, 720, 0, p(0).id);
  int steps = 0;
  while (p(1).hp == hp && steps < 30) {
    fly();
    ++steps;
  }
  ASSERT_EQ(p(1).hp, hp - 1);
  ASSERT_EQ(sim.arrows.size(), 1u) << "drawn on the step it hits";
  EXPECT_TRUE(overlaps(sim.arrows[0], p(1))) << "touching its target";
  int shown = 0;
  while (!sim.arrows.empty() && shown < 10) {
    fly();
    ++shown;
  }
  EXPECT_EQ(shown, static_cast<int>(std::round(HitShowTime / Dt)));
  EXPECT_EQ(p(1).hp, hp - 1) << "it strikes once";
}

// On the host, a guest's arrow meets the archers where that guest's screen showed them, up to
// MaxRewindTicks back; an archer it has plainly flown past on the host's screen is spared.
TEST_F(ArrowTest, AGuestsArrowMeetsArchersWhereItsShooterSawThem) {
  struct Case {
    const char* name;
    int rewind;
    double nowX; // where the target is on the host's screen when the arrow arrives
    bool hit;
  };
  const Case cases[] = {{"no look back: it has moved away", 0, 600, false},
                        {"the guest saw it there 6 ticks ago", 6, 600, true},
                        {"seen there, but the arrow is past it now", 6, 250, false}};
  for (const Case& c : cases) {
    startDuel(flatArena(), 2);
    sim.netMode = NetMode::Host;
    p(1).x = 400;
    p(1).y = 464;
    p(1).vx = p(1).vy = 0;
    const int hp = p(1).hp;
    for (int k = 0; k < MaxRewindTicks + 2; ++k) fly();
    p(1).x = c.nowX;
    Arrow& a = addArrow("bolt", 386, 480, 720, 0, p(0).id);
    a.rewind = c.rewind;
    fly();
    EXPECT_EQ(p(1).hp < hp, c.hit) << c.name;
    if (c.hit) {
      ASSERT_EQ(sim.arrows.size(), 1u) << c.name;
      EXPECT_TRUE(overlaps(sim.arrows[0], p(1))) << c.name << ": shown in the archer as it is now";
    }
  }
}

TEST_F(ArrowTest, SolidsBreakArrowsRicochetsTurnThemBombsAlwaysBurst) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(500, 100, 40, 300, false, 0, "brick"));
  struct Case {
    std::string_view kind;
    int bounce;
    bool survives;
    bool exploded;
  };
  for (const Case c : {Case{"bolt", 0, false, false}, Case{"bolt", 3, true, false},
                       Case{"bomb", 3, false, true}}) {
    startDuel(arena, 2);
    Arrow& a = addArrow(c.kind, 470, 200, 600, 0, p(0).id);
    a.bounce = c.bounce;
    bool exploded = false;
    for (int i = 0; i < 6; ++i) {
      fly();
      for (const SoundEvent& e : drainSounds()) exploded |= e.effect == SoundEffect::Explode;
    }
    ASSERT_EQ(sim.arrows.size(), c.survives ? 1u : 0u) << c.kind << c.bounce;
    EXPECT_EQ(exploded, c.exploded) << c.kind;
    if (c.survives) {
      EXPECT_LT(sim.arrows[0].vx, 0.0);
      EXPECT_NEAR(sim.arrows[0].vx, -600 * 0.94, 1e-9);
      EXPECT_EQ(sim.arrows[0].bounce, 2);
    }
  }
}

TEST_F(ArrowTest, OneWayLedgesStopFallingArrowsOnly) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(300, 300, 300, 16, true, 0, "wood"));
  for (const double vy : {400.0, -400.0}) {
    startDuel(arena, 2);
    addArrow("bolt", 440, vy > 0 ? 270 : 330, 0, vy, p(0).id);
    for (int i = 0; i < 8; ++i) fly();
    EXPECT_EQ(sim.arrows.size(), vy > 0 ? 0u : 1u) << vy;
  }
}

TEST_F(ArrowTest, FrostSlowsEvenAnInvulnerableArcherAndSlowsItsRun) {
  startDuel(flatArena(), 2);
  Actor& target = p(1);
  target.invuln = 1;
  addArrow("frost", target.x - 20, target.y + 10, 520, 0, p(0).id);
  for (int i = 0; i < 4; ++i) fly();
  EXPECT_EQ(target.hp, 2);
  EXPECT_DOUBLE_EQ(target.slow, 1.6);
  EXPECT_TRUE(sim.arrows.empty()); // spent on the invulnerable body

  InputFrame run;
  run.moveX = -1;
  for (int i = 0; i < 30; ++i) step(target, run);
  EXPECT_NEAR(target.vx, -292 * 0.45, 1e-9);
}

TEST_F(ArrowTest, BlastsSpareTheirOwnerAndTheClimber) {
  struct Case {
    Mode mode;
    bool ownBomb; // the victim fired it
    bool victimAi;
    int hpAfter;
  };
  const Case cases[] = {
      {Mode::DuelLocal, false, false, 0}, // someone else's blast kills (2 damage)
      {Mode::DuelLocal, true, false, 2},  // never one's own
      {Mode::Ascent, false, false, 2},    // the climber is never hurt by blasts
      {Mode::Ascent, false, true, 0},     // an AI archer in the climb is
  };
  for (const Case& c : cases) {
    if (c.mode == Mode::Ascent) {
      startAscent(1, flatArena());
    } else {
      startDuel(flatArena(), 2, 5);
    }
    Actor& victim = p(c.mode == Mode::Ascent ? 0 : 1);
    ready(victim);
    victim.isAi = c.victimAi;
    const int owner = c.ownBomb ? victim.id : -1;
    sim.explodeAt(victim.x + 5, victim.y + 5, 58, owner);
    EXPECT_EQ(victim.hp, c.hpAfter) << static_cast<int>(c.mode) << c.ownBomb << c.victimAi;
    EXPECT_DOUBLE_EQ(sim.hitstop, 0.08);
  }
}

TEST_F(ArrowTest, BlastKillsScoreNothingDirectHitsDo) {
  startAscent(1, flatArena());
  sim.spawnQ.clear();
  Actor& me = p(0);
  ready(me);
  Actor& struck = addEnemy("slime", 400, 476);
  addEnemy("slime", 430, 476);
  struck.hp = 2;
  addArrow("bomb", 370, 480, 420, 0, me.id);
  for (int i = 0; i < 6; ++i) fly();
  EXPECT_TRUE(sim.enemies[0].dead);
  EXPECT_TRUE(sim.enemies[1].dead);
  EXPECT_EQ(sim.score, 80); // the direct kill only
}

TEST_F(ArrowTest, ShotsOfArchersNeverHurtTheClimberEnemyShotsDo) {
  for (const bool owned : {true, false}) {
    startAscent(1, flatArena());
    sim.spawnQ.clear();
    Actor& me = p(0);
    ready(me);
    addArrow("bolt", me.x - 20, me.y + 10, 600, 0, owned ? me.id : 9999);
    for (int i = 0; i < 4; ++i) fly();
    EXPECT_EQ(me.hp, owned ? 2 : 1) << owned;
  }
}

TEST_F(ArrowTest, SeekersTurnTowardsTheNearestFoe) {
  startDuel(emptyArena(), 2);
  Actor& target = p(1);
  target.x = 310;
  target.y = 0;
  Arrow& a = addArrow("seeker", 300, 300, 390, 0, p(0).id);
  (void)a;
  fly();
  const Arrow& s = sim.arrows[0];
  EXPECT_LT(s.vy, 0.0); // steered upwards, against gravity
  EXPECT_NEAR(std::hypot(s.vx, s.vy - 170 * Dt), 1.15 * 390, 1e-6);

  // In the climb with no enemy alive a seeker is plain ballistic.
  startAscent(1, flatArena());
  sim.spawnQ.clear();
  addArrow("seeker", 300, 300, 390, 0, p(0).id);
  fly();
  EXPECT_DOUBLE_EQ(sim.arrows[0].vx, 390);
  EXPECT_NEAR(sim.arrows[0].vy, 170 * Dt, 1e-12);
}

TEST_F(ArrowTest, ArrowsWrapEdgesAndDieHighAbove) {
  startDuel(emptyArena(), 2);
  addArrow("bolt", 300, 538, 0, 600, p(0).id);
  fly();
  ASSERT_EQ(sim.arrows.size(), 1u);
  EXPECT_LT(sim.arrows[0].y, 20.0);

  sim.arrows.clear();
  addArrow("bolt", 300, -150, 0, -900, p(0).id);
  fly();
  EXPECT_TRUE(sim.arrows.empty());
}

TEST_F(ArrowTest, AWrappingArrowOnlyMeetsSolidsOnTheStretchItFlew) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(400, 290, 60, 30, false, 0, "brick"));
  startDuel(arena, 2);
  addArrow("bolt", 955, 300, 640, 0, p(0).id);
  fly();
  ASSERT_EQ(sim.arrows.size(), 1u); // the brick mid-arena is not on its way
  EXPECT_LT(sim.arrows[0].x, 20.0);

  // A solid right behind the seam stops it.
  arena.platforms.push_back(makePlatform(0, 290, 8, 30, false, 0, "brick"));
  startDuel(arena, 2);
  addArrow("bolt", 955, 300, 640, 0, p(0).id);
  fly();
  EXPECT_TRUE(sim.arrows.empty());
}

// Leftwards the arrow wraps once its whole box is past the edge, and only solids on the
// stretch it flew stop it: mid-arena bricks do not, a brick right behind the seam does.
TEST_F(ArrowTest, AnArrowCrossingTheLeftEdgeComesInOnTheRight) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(500, 290, 60, 30, false, 0, "brick"));
  startDuel(arena, 2);
  addArrow("bolt", 4, 300, -640, 0, p(0).id);
  fly(); // x = -6.7: half out, not yet wrapped
  ASSERT_EQ(sim.arrows.size(), 1u);
  EXPECT_LT(sim.arrows[0].x, 0.0);
  fly(); // x + w = -3.3: wrapped to the far side
  ASSERT_EQ(sim.arrows.size(), 1u);
  EXPECT_NEAR(sim.arrows[0].x, 4 - 2 * 640 * Dt + 960, 1e-9);
  EXPECT_LT(sim.arrows[0].vx, 0.0);

  arena.platforms.push_back(makePlatform(952, 290, 8, 30, false, 0, "brick"));
  startDuel(arena, 2);
  addArrow("bolt", 4, 300, -640, 0, p(0).id);
  fly();
  fly();
  EXPECT_TRUE(sim.arrows.empty());
}

// Pits are wrap holes for arrows only in an arena that says so: there an arrow touching one
// vanishes with a spark; elsewhere it falls through and comes in at the top.
TEST_F(ArrowTest, ArrowsDieInPitsOnlyWhereThePitsWrapArrows) {
  for (const bool wrapY : {true, false}) {
    SCOPED_TRACE(wrapY ? "pits wrap arrows" : "plain pits");
    ArenaDef arena = emptyArena();
    arena.wrapY = wrapY;
    arena.pits.push_back({400, 520, 160, 20});
    startDuel(arena, 2);
    sim.particles.clear();
    addArrow("bolt", 470, 505, 0, 600, p(0).id);
    fly(); // y = 515: the box reaches into the pit
    EXPECT_EQ(sim.arrows.empty(), wrapY);
    if (wrapY) {
      ASSERT_FALSE(sim.particles.empty()) << "a spark";
      EXPECT_EQ(sim.particles[0].color, "#8ecfe0");
      continue;
    }
    EXPECT_TRUE(sim.particles.empty()) << "no spark";
    for (int i = 0; i < 3; ++i) fly();
    ASSERT_EQ(sim.arrows.size(), 1u);
    EXPECT_LT(sim.arrows[0].y, 20.0) << "fell through the bottom edge to the top";
  }
}

TEST_F(ArrowTest, AGoldenShotIsAFastHeavyPierce) {
  startDuel(flatArena(), 2);
  Actor& a = p(0);
  a.arrow = "frost";
  a.hasGold = true;
  a.aimX = 1;
  a.aimY = 0;
  sim.shoot(a);
  ASSERT_EQ(sim.arrows.size(), 1u);
  const Arrow& g = sim.arrows[0];
  EXPECT_EQ(g.kind, "pierce");
  EXPECT_DOUBLE_EQ(g.h, 10);
  EXPECT_EQ(g.pierce, 16);
  EXPECT_DOUBLE_EQ(g.life, 3.4);
  EXPECT_NEAR(std::hypot(g.vx, g.vy), 520 * 1.55, 1e-9); // the selected kind's speed
  EXPECT_FALSE(a.hasGold);
  EXPECT_EQ(sim.banner, "GOLDEN SHOT");

  // Its first hits on enemies deal three more.
  Actor& golem = addEnemy("golem", 300, 448);
  Arrow& shot = sim.arrows[0];
  shot.x = 280;
  shot.y = 470;
  fly();
  EXPECT_EQ(golem.hp, 8 - 4);
}

TEST_F(ArrowTest, APhoenixChargeTurnsOneKillIntoARevival) {
  sim.rules.phoenix = true;
  startDuel(flatArena(), 2, 5);
  Actor& t = p(1);
  ASSERT_TRUE(t.phoenix);
  EXPECT_FALSE(sim.hurt(t, 9999, 0, 0, "#fff", &p(0)));
  EXPECT_FALSE(t.dead);
  EXPECT_EQ(t.hp, 1);
  EXPECT_DOUBLE_EQ(t.invuln, 1.15);
  EXPECT_EQ(p(0).kills, 0);
  t.invuln = 0;
  EXPECT_TRUE(sim.hurt(t, 9999, 0, 0, "#fff", &p(0)));
  EXPECT_EQ(p(0).kills, 1);
}

TEST_F(ArrowTest, HurtThrowsUpwardsAndRaisesFeedback) {
  startDuel(flatArena(), 2);
  Actor& t = p(1);
  t.vy = 200;
  EXPECT_FALSE(sim.hurt(t, 1, t.x - 10, 240, "#fff"));
  EXPECT_EQ(t.hp, 1);
  EXPECT_DOUBLE_EQ(t.vx, 240);
  EXPECT_DOUBLE_EQ(t.vy, -140);
  EXPECT_DOUBLE_EQ(sim.hitstop, 0.045);
  EXPECT_NEAR(sim.trauma, 0.28, 1e-12);
  // Two hits in one tick both count, and hit-stop stays at one hit's worth.
  EXPECT_TRUE(sim.hurt(t, 1, t.x + 10, 240, "#fff"));
  EXPECT_TRUE(t.dead);
  EXPECT_DOUBLE_EQ(sim.hitstop, 0.045);
}

} // namespace
} // namespace belvane::test
