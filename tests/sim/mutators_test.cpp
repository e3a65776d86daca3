// The rule changes of one behaviour group each: arrow storm, trap tiles, dodge stomp, the
// golden arrow, torches, kill streaks, the pit lottery, and the factors that movement, arrows
// and damage read (moon, blood pact, black ice, pixie, titans, ricochet, blink, afterburners,
// crosswind, phoenix). The crown, the ghost and the King have a file of their own.
#include "game/model/aim.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::test {
namespace {

constexpr const ArcherTuningTable& T = ArcherTuning;

class MutatorTest : public SimTest {
protected:
  void fly() {
    sim.fillBodies();
    sim.stepArrows(Dt);
  }
  int count(SoundEffect effect) {
    int n = 0;
    for (const SoundEvent& e : drainSounds()) n += e.effect == effect;
    return n;
  }
  // An arena with a pit in the middle of a floor-less void.
  static ArenaDef pitArena() {
    ArenaDef a = emptyArena();
    a.pits.push_back({400, 500, 100, 40});
    return a;
  }
};

// ---- arrow storm -----------------------------------------------------------------------------

TEST_F(MutatorTest, StormWhistlesThenDropsFourteenBoltsWhileItsTimerWaits) {
  sim.rules.storm = true;
  startDuel(flatArena(), 2, 5);
  EXPECT_GE(sim.stormT, 7);
  EXPECT_LT(sim.stormT, 11);

  sim.stormT = 0.5;
  sim.stepStorm(0.25);
  EXPECT_DOUBLE_EQ(sim.stormWarn, 0);
  sim.stepStorm(0.25);
  EXPECT_DOUBLE_EQ(sim.stormWarn, 1.15);
  EXPECT_EQ(sim.banner, "ARROW STORM");
  EXPECT_DOUBLE_EQ(sim.bannerT, 1.15);

  const double waiting = sim.stormT;
  sim.stepStorm(1.0);
  EXPECT_DOUBLE_EQ(sim.stormT, waiting); // paused during the whistle
  EXPECT_TRUE(sim.arrows.empty());

  sim.stepStorm(0.15);
  ASSERT_EQ(sim.arrows.size(), 14u);
  for (const Arrow& a : sim.arrows) {
    EXPECT_EQ(a.kind, "bolt");
    EXPECT_EQ(a.owner, -1);
    EXPECT_DOUBLE_EQ(a.life, 3.2);
    EXPECT_EQ(a.pierce, 0);
    EXPECT_EQ(a.bounce, 0);
    EXPECT_GE(a.x, 24);
    EXPECT_LT(a.x, 936);
    EXPECT_LE(a.y, -20);
    EXPECT_GT(a.y, -100);
    EXPECT_LE(std::abs(a.vx), 35);
    EXPECT_GE(a.vy, 260);
    EXPECT_LT(a.vy, 440);
  }
  EXPECT_GE(sim.stormT, 8);
  EXPECT_LT(sim.stormT, 14);
  const std::vector<SoundEvent> sounds = drainSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], (SoundEvent{SoundEffect::Shoot, "bolt"}));
}

TEST_F(MutatorTest, StormBoltsBreakOnCoverAndHurtWhoeverStandsInTheOpen) {
  ArenaDef arena = flatArena();
  arena.platforms.push_back(makePlatform(60, 300, 200, 20, false, 0, "brick")); // a roof
  sim.rules.storm = true;
  startDuel(arena, 2, 5);
  addArrow("bolt", p(0).x + 4, 200, 0, 400, -1);
  addArrow("bolt", p(1).x + 4, 200, 0, 400, -1);
  for (int i = 0; i < 60; ++i) fly();
  EXPECT_EQ(p(0).hp, 2);
  EXPECT_EQ(p(1).hp, 1);

  // In the climb they hit the human archer too.
  startAscent(1, flatArena());
  ready(p(0));
  addArrow("bolt", p(0).x + 4, p(0).y - 20, 0, 400, -1);
  for (int i = 0; i < 10; ++i) fly();
  EXPECT_EQ(p(0).hp, 1);
}

// ---- trap tiles ------------------------------------------------------------------------------

TEST_F(MutatorTest, TrapsAreDealtAtLoadAndDesignerTrapsStandInsteadOfTheDraw) {
  ArenaDef arena = flatArena();
  auto add = [&](double x, bool oneWay, const char* kind, std::optional<std::string> trap) {
    PlatformDef d = makePlatform(x, 300, 80, 16, oneWay, 0, kind);
    d.trap = std::move(trap);
    arena.platforms.push_back(d);
  };
  add(20, true, "wood", "nova");     // 1: designer nova on wood stays nova, no draw
  add(120, true, "ice", "crack");    // 2: designer crack on ice, no draw
  add(220, true, "wood", {});        // 3: draws 0.1 -> crack
  add(320, true, "ice", {});         // 4: draws 0.9 -> none
  add(420, false, "brick", "crack"); // 5: designer crack even on brick
  add(520, true, "wood", "spikes");  // 6: not a trap id: dealt as usual, draws 0.2 -> crack
  add(620, true, "ice", {});         // 7: draws 0.5 -> nova
  add(720, false, "brick", {});      // 8: brick is never dealt a trap
  sim.rules.traps = true;
  draws = {0.5 /* storm timer */, 0.1, 0.9, 0.2, 0.5};
  startDuel(arena, 2);
  EXPECT_TRUE(draws.empty());
  const std::optional<std::string> none;
  const std::optional<std::string> expected[] = {none,    "nova",  "crack", "crack", none,
                                                 "crack", "crack", "nova",  none};
  ASSERT_EQ(sim.platforms.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(sim.platforms[i].trap, expected[i]) << i;
    EXPECT_DOUBLE_EQ(sim.platforms[i].trapT, -1) << i;
  }

  // Without the rule no trap acts, the designer's included.
  sim.rules.traps = false;
  startDuel(arena, 2);
  for (const Platform& pl : sim.platforms) EXPECT_FALSE(pl.trap);
}

TEST_F(MutatorTest, ACrackCollapsesFourTenthsAfterTheLandingAndStaysGone) {
  ArenaDef arena = flatArena();
  PlatformDef ledge = makePlatform(400, 400, 120, 16, true, 0, "wood");
  ledge.trap = "crack";
  arena.platforms.push_back(ledge);
  sim.rules.traps = true;
  startDuel(arena, 2);
  Actor& a = p(0);
  a.x = 440;
  a.y = 400 - a.h - 2;
  a.vy = 0;
  Platform& crack = sim.platforms[1];
  int ticks = 0;
  while (crack.trapT < 0 && ticks < 30) {
    tick();
    ++ticks;
  }
  ASSERT_TRUE(a.grounded);
  EXPECT_NEAR(crack.trapT, 0.4 - Dt, 1e-9); // armed and counted once in the same step
  tick(22);
  EXPECT_GT(crack.trapT, 0);
  EXPECT_NE(sim.tiles.hits(440, 402, 10, 4, true), nullptr);
  drainSounds();
  tick(2);
  EXPECT_DOUBLE_EQ(crack.trapT, 0);
  EXPECT_EQ(sim.tiles.hits(440, 402, 10, 4, true), nullptr);
  EXPECT_EQ(count(SoundEffect::Land), 1);
  tick(30);
  EXPECT_GT(a.y + a.h, 420); // fell through where the ledge was
  // It never comes back, and it never fires again.
  tick(120);
  EXPECT_DOUBLE_EQ(crack.trapT, 0);
  EXPECT_EQ(sim.tiles.hits(440, 402, 10, 4, true), nullptr);
}

TEST_F(MutatorTest, ANovaSlowsAndThrowsEveryoneNearOnceAndStays) {
  ArenaDef arena = flatArena();
  PlatformDef ice = makePlatform(400, 400, 120, 16, true, 0, "ice");
  ice.trap = "nova";
  arena.platforms.push_back(ice);
  sim.rules.traps = true;
  startDuel(arena, 3);
  Actor& a = p(0);
  a.x = 440;
  a.y = 400 - a.h;
  a.vy = 0;
  a.grounded = true;
  Actor& nearby = p(1); // top-left 61 units from the burst point (460, 404)
  nearby.x = 470;
  nearby.y = 464;
  nearby.vy = 50;
  Actor& far = p(2);
  far.x = 800;
  far.y = 464;
  Actor& nearEnemy = addEnemy("slime", 500, 476); // 82 units
  Actor& farEnemy = addEnemy("slime", 700, 476);
  Platform& nova = sim.platforms[1];

  sim.armTraps(a);
  EXPECT_DOUBLE_EQ(nova.trapT, 0.28);
  drainSounds();
  for (int i = 0; i < 30 && nova.trapT > 0; ++i) sim.stepTraps(Dt);
  EXPECT_DOUBLE_EQ(nova.trapT, 0);
  EXPECT_EQ(count(SoundEffect::Explode), 1);
  EXPECT_DOUBLE_EQ(a.slow, 1.6);
  EXPECT_DOUBLE_EQ(a.vy, -180);
  EXPECT_DOUBLE_EQ(nearby.slow, 1.6);
  EXPECT_DOUBLE_EQ(nearby.vy, -180);
  EXPECT_DOUBLE_EQ(far.slow, 0);
  EXPECT_DOUBLE_EQ(nearEnemy.slow, 1.6);
  EXPECT_DOUBLE_EQ(farEnemy.slow, 0);
  EXPECT_NE(sim.tiles.hits(440, 402, 10, 4, true), nullptr); // the ice stays

  // A second visit to the spent nova does nothing.
  a.slow = 0;
  sim.armTraps(a);
  EXPECT_DOUBLE_EQ(nova.trapT, 0);
  for (int i = 0; i < 30; ++i) sim.stepTraps(Dt);
  EXPECT_EQ(count(SoundEffect::Explode), 0);
  EXPECT_DOUBLE_EQ(a.slow, 0);
}

TEST_F(MutatorTest, OnlyAGroundedArcherCoveringTheTrapArmsIt) {
  ArenaDef arena = flatArena();
  PlatformDef ledge = makePlatform(400, 400, 120, 16, true, 0, "wood");
  ledge.trap = "crack";
  arena.platforms.push_back(ledge);
  struct Case {
    double x;    // archer left edge (width 22)
    double feet; // archer feet y
    bool grounded;
    bool armed;
  };
  const Case cases[] = {
      {382, 400, true, true},   // covers exactly 4 units on the left
      {381, 400, true, false},  // 3 units
      {516, 400, true, true},   // 4 units on the right
      {517, 400, true, false},  // 3 units
      {440, 407, true, true},   // feet 7 below the top
      {440, 408, true, false},  // 8 below
      {440, 393, true, true},   // 7 above
      {440, 400, false, false}, // airborne
  };
  sim.rules.traps = true;
  for (const Case& c : cases) {
    startDuel(arena, 2);
    Actor& a = p(0);
    a.x = c.x;
    a.y = c.feet - a.h;
    a.grounded = c.grounded;
    sim.armTraps(a);
    EXPECT_EQ(sim.platforms[1].trapT > 0, c.armed) << c.x << " " << c.feet;
  }

  // Enemies never arm traps.
  startDuel(arena, 2);
  Actor& golem = addEnemy("golem", 430, 400 - 52);
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_TRUE(golem.grounded);
  EXPECT_DOUBLE_EQ(sim.platforms[1].trapT, -1);
}

// ---- dodge stomp -----------------------------------------------------------------------------

TEST_F(MutatorTest, DodgeStompCountsADodgeAsAStompWhateverItsSpeed) {
  struct Case {
    bool rule;
    double dodgeT;
    double vy;
    bool stomp;
  };
  const Case cases[] = {
      {false, 0, 100, true},     // an ordinary stomp
      {false, 0, 50, false},     // too slow
      {false, 0.1, -200, false}, // dodging upward without the rule
      {true, 0.1, -200, true},   // with it
      {true, 0, -200, false},    // the rule needs the dodge
      {true, 0, 100, true},
  };
  for (const Case& c : cases) {
    sim.rules.dodgeStomp = c.rule;
    startDuel(flatArena(), 2);
    Actor& s = p(0);
    Actor& t = p(1);
    t.x = 400;
    t.y = 300;
    s.x = 405;
    s.y = t.y + 5 - s.h; // feet inside the band on the target's top
    s.dodgeT = c.dodgeT;
    s.vy = c.vy;
    EXPECT_EQ(sim.isStomp(s, t), c.stomp) << c.rule << " " << c.dodgeT << " " << c.vy;
  }
}

// ---- last arrow ------------------------------------------------------------------------------

TEST_F(MutatorTest, TheGoldenArrowComesOnlyWhileNoneExists) {
  sim.rules.gold = true;
  startDuel(flatArena(), 2);
  EXPECT_DOUBLE_EQ(sim.goldT, 3.5);
  auto golds = [&] {
    return std::count_if(sim.pickups.begin(), sim.pickups.end(),
                         [](const Pickup& k) { return k.kind == "gold"; });
  };
  for (int i = 0; i < 209; ++i) sim.stepGold(Dt);
  EXPECT_EQ(golds(), 0);
  sim.stepGold(Dt);
  sim.stepGold(Dt);
  ASSERT_EQ(golds(), 1);
  EXPECT_DOUBLE_EQ(sim.pickups[0].x, 471);
  EXPECT_DOUBLE_EQ(sim.pickups[0].y, 70);
  EXPECT_DOUBLE_EQ(sim.pickups[0].life, 24);
  EXPECT_EQ(sim.banner, "Golden arrow");
  EXPECT_DOUBLE_EQ(sim.goldT, 14);

  // Lying about, then carried unfired: the timer stands.
  for (int i = 0; i < 1200; ++i) sim.stepGold(Dt);
  EXPECT_EQ(golds(), 1);
  sim.pickups.clear();
  p(0).hasGold = true;
  for (int i = 0; i < 1200; ++i) sim.stepGold(Dt);
  EXPECT_EQ(golds(), 0);
  EXPECT_DOUBLE_EQ(sim.goldT, 14);

  // A carrier who dies loses it; the next one follows 14 s later.
  sim.hurt(p(0), 9999, 0, 0, "#fff", &p(1));
  EXPECT_FALSE(p(0).hasGold);
  for (int i = 0; i < 837; ++i) sim.stepGold(Dt);
  EXPECT_EQ(golds(), 0);
  for (int i = 0; i < 4; ++i) sim.stepGold(Dt);
  EXPECT_EQ(golds(), 1);
}

// ---- darkness --------------------------------------------------------------------------------

TEST_F(MutatorTest, TorchesStandOnTheFirstFiveWideSolidPlatforms) {
  ArenaDef arena = emptyArena();
  arena.platforms.push_back(makePlatform(0, 100, 70, 20, false));   // not wider than 70
  arena.platforms.push_back(makePlatform(100, 100, 200, 16, true)); // one-way
  for (int i = 0; i < 6; ++i) {
    arena.platforms.push_back(makePlatform(100 + i * 120.0, 200 + i * 10.0, 80, 20, false));
  }
  sim.rules.dark = true;
  startDuel(arena, 2);
  ASSERT_EQ(sim.torches.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(sim.torches[i].x, 140 + i * 120.0);
    EXPECT_DOUBLE_EQ(sim.torches[i].y, 190 + i * 10.0);
  }
  startDuel(emptyArena(), 2);
  ASSERT_EQ(sim.torches.size(), 2u);
  EXPECT_DOUBLE_EQ(sim.torches[0].x, 240);
  EXPECT_DOUBLE_EQ(sim.torches[1].x, 720);
  EXPECT_DOUBLE_EQ(sim.torches[1].y, 120);
}

// ---- kill streaks ----------------------------------------------------------------------------

TEST_F(MutatorTest, AStreakOfThreeLaysFrostTrailsThatSlowOthers) {
  sim.rules.streak = true;
  startDuel(flatArena(), 3);
  Actor& runner = p(0);
  runner.streak = 3;
  runner.vx = 100;
  Actor& other = p(1);
  other.x = runner.x;
  other.y = runner.y;
  Actor& fellow = p(2); // a streak of three is not slowed by trails
  fellow.streak = 3;
  fellow.x = runner.x + 2;
  fellow.y = runner.y;
  Actor& slime = addEnemy("slime", runner.x, runner.y + runner.h - 24);
  sim.stepStreakTrails(Dt);
  ASSERT_EQ(sim.trails.size(), 1u); // the fellow stands still
  EXPECT_DOUBLE_EQ(sim.trails[0].x, runner.cx());
  EXPECT_DOUBLE_EQ(sim.trails[0].y, runner.y + runner.h);
  EXPECT_DOUBLE_EQ(sim.trails[0].life, 1.4);
  EXPECT_DOUBLE_EQ(other.slow, 0.7);
  EXPECT_DOUBLE_EQ(slime.slow, 0.7);
  EXPECT_DOUBLE_EQ(runner.slow, 0);
  EXPECT_DOUBLE_EQ(fellow.slow, 0);

  runner.vx = 30; // 40 units/s or slower leaves nothing
  sim.stepStreakTrails(Dt);
  EXPECT_EQ(sim.trails.size(), 1u);
  sim.rules.streak = false; // trails still fade with the rule off
  sim.stepStreakTrails(1.4);
  EXPECT_TRUE(sim.trails.empty());
}

TEST_F(MutatorTest, AStreakOfTwoBendsTheArchersArrows) {
  sim.rules.streak = true;
  for (const int streak : {1, 2}) {
    startDuel(flatArena(), 2);
    p(0).streak = streak;
    addEnemy("golem", 500, 420);
    Arrow& a = addArrow("bolt", 300, 100, 640, 0, p(0).id);
    fly();
    if (streak < 2) {
      EXPECT_NEAR(a.vy, T.arrowG * Dt, 1e-9);
    } else {
      EXPECT_GT(a.vy, T.arrowG * Dt + 1);
      EXPECT_NEAR(std::hypot(a.vx, a.vy - T.arrowG * Dt), 1.15 * 640, 1e-6);
    }
  }
}

TEST_F(MutatorTest, ADeathBurstKillsAnEnemyButScoresForNobody) {
  sim.rules.streak = true;
  startAscent(1, flatArena());
  Actor& me = p(0);
  ready(me);
  me.streak = 4;
  Actor& slime = addEnemy("slime", me.x + 10, me.y + me.h - 24);
  sim.hurt(me, 9999, 0, 0, "#fff");
  EXPECT_TRUE(slime.dead);
  EXPECT_EQ(sim.score, 0);
  EXPECT_EQ(me.streak, 0);
}

// ---- pit lottery -----------------------------------------------------------------------------

TEST_F(MutatorTest, PitLotteryDealsItsFourOutcomes) {
  struct Case {
    double draw;
    const char* banner;
  };
  const Case cases[] = {{0.1, "Lava"}, {0.3, "Wrap"}, {0.6, "Launch"}, {0.9, "Stolen stock"}};
  sim.rules.pitLottery = true;
  for (const Case& c : cases) {
    startDuel(pitArena(), 2);
    Actor& a = p(0);
    a.x = 430;
    a.y = 470; // feet at 506, inside the pit
    a.vy = 100;
    a.grounded = false;
    draws = {c.draw};
    sim.tryWrap(a);
    EXPECT_TRUE(draws.empty()) << c.banner;
    EXPECT_EQ(sim.banner, c.banner);
    EXPECT_DOUBLE_EQ(a.wrapCd, 0.2) << c.banner;
    EXPECT_FALSE(a.grounded);
    const std::string_view b = c.banner;
    if (b == "Lava") {
      EXPECT_DOUBLE_EQ(a.y, -a.h + 6);
      EXPECT_TRUE(a.dead);
      EXPECT_EQ(p(1).kills, 0);
    } else if (b == "Wrap") {
      EXPECT_DOUBLE_EQ(a.y, -a.h + 6);
      EXPECT_DOUBLE_EQ(a.vy, 220);
    } else if (b == "Launch") {
      EXPECT_DOUBLE_EQ(a.y, 450);
      EXPECT_DOUBLE_EQ(a.vy, 1.15 * T.jumpVel);
      EXPECT_EQ(a.jumpsLeft, 3);
    } else {
      EXPECT_DOUBLE_EQ(a.y, -a.h + 6);
      EXPECT_DOUBLE_EQ(a.vy, 220);
      EXPECT_EQ(a.stocks, 6);
      EXPECT_EQ(p(1).stocks, 4);
      EXPECT_FALSE(p(1).dead);
    }
  }
}

// A Launch gives back all three jumps, and they stay usable on the ticks that follow: the
// ground memory, which takes the ground jump from an archer that left the ground without one,
// leaves them alone, every one is a full jump (no short hop on release), and a fourth press does
// nothing. Landing ends the grant: walking off a ledge later costs the ground jump again.
TEST_F(MutatorTest, PitLotteryLaunchLeavesThreeUsableJumps) {
  sim.rules.pitLottery = true;
  ArenaDef arena = pitArena();
  arena.platforms.push_back(makePlatform(600, 300, 200, 16, false, 0, "brick"));
  startDuel(arena, 2);
  Actor& a = p(0);
  a.x = 430;
  a.y = 466; // feet at 502, inside the pit
  a.vy = 100;
  a.grounded = false;
  draws = {0.6};
  step(a, InputFrame{});
  ASSERT_EQ(sim.banner, "Launch");
  ASSERT_DOUBLE_EQ(a.vy, 1.15 * T.jumpVel);

  for (int i = 0; i < 12; ++i) step(a, InputFrame{}); // well past the coyote time
  EXPECT_EQ(a.jumpsLeft, 3);

  InputFrame press;
  press.jump = press.jumpPressed = true;
  InputFrame release;
  release.jumpReleased = true;
  const double expected[] = {T.doubleJumpVel, T.doubleJumpVel, T.tripleJumpVel};
  for (int j = 0; j < 3; ++j) {
    step(a, press);
    EXPECT_DOUBLE_EQ(a.vy, expected[j]) << "jump " << j + 1;
    EXPECT_EQ(a.jumpsLeft, 2 - j);
    const double rising = a.vy;
    step(a, release);
    EXPECT_DOUBLE_EQ(a.vy, rising + T.gravityRise * Dt) << "jump " << j + 1 << " is full";
    for (int i = 0; i < 8; ++i) step(a, InputFrame{});
  }
  const double before = a.vy;
  step(a, press);
  EXPECT_DOUBLE_EQ(a.vy, before + (before < 0 ? T.gravityRise : T.gravityFall) * Dt);
  EXPECT_EQ(a.jumpsLeft, 0);

  // Let the unused press run out of the jump buffer, stand on the block, then leave it
  // sideways without jumping.
  for (int i = 0; i < 10; ++i) step(a, InputFrame{});
  a.x = 650;
  a.y = 300 - a.h;
  a.vx = a.vy = 0;
  for (int i = 0; i < 3; ++i) step(a, InputFrame{});
  ASSERT_TRUE(a.grounded);
  EXPECT_EQ(a.jumpsLeft, 3);
  a.x = 820;
  for (int i = 0; i < 12; ++i) step(a, InputFrame{});
  EXPECT_FALSE(a.grounded);
  EXPECT_EQ(a.jumpsLeft, 2);
}

TEST_F(MutatorTest, PitLotteryEdges) {
  sim.rules.pitLottery = true;

  // Out of the bottom, the lava moves the body up by one arena height; the invulnerable live.
  startDuel(emptyArena(), 2);
  Actor& a = p(0);
  a.y = 545;
  a.invuln = 1;
  draws = {0.1};
  sim.tryWrap(a);
  EXPECT_DOUBLE_EQ(a.y, 5);
  EXPECT_FALSE(a.dead);
  EXPECT_EQ(a.hp, 2);

  // A victim left without stocks is killed, and the kill is the thief's.
  startDuel(emptyArena(), 2);
  p(1).stocks = 1;
  p(0).y = 545;
  draws = {0.9};
  sim.tryWrap(p(0));
  EXPECT_TRUE(p(1).dead);
  EXPECT_EQ(p(0).kills, 1);
  EXPECT_EQ(sim.resultKey, "p0");

  // In the climb a stolen stock has no victim; enemies and guests never roll.
  startAscent(1, emptyArena());
  p(0).y = 545;
  draws = {0.9};
  sim.tryWrap(p(0));
  EXPECT_EQ(p(0).stocks, 3);
  EXPECT_DOUBLE_EQ(p(0).y, 5);
  Actor& slime = addEnemy("slime", 400, 545);
  draws = {0.1};
  sim.tryWrap(slime);
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_DOUBLE_EQ(slime.y, 5);
  startDuel(emptyArena(), 2);
  sim.netMode = NetMode::Guest;
  draws = {0.1};
  p(0).y = 545;
  sim.tryWrap(p(0));
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_FALSE(p(0).dead);
  sim.netMode = NetMode::None;
}

// ---- factors of movement, arrows and damage --------------------------------------------------

TEST_F(MutatorTest, MoonHopLightensArchersOnly) {
  sim.rules.moon = true;
  startDuel(emptyArena(), 2);
  Actor& a = p(0);
  a.vy = 0;
  step(a, {});
  EXPECT_NEAR(a.vy, T.gravityFall * 0.42 * Dt, 1e-9);
  a.vy = -300;
  step(a, {});
  EXPECT_NEAR(a.vy, -300 + T.gravityRise * 0.42 * Dt, 1e-9);
  a.vy = 2000;
  step(a, {});
  EXPECT_NEAR(a.vy, 0.55 * T.maxFall, 1e-9);
  a.vy = 0;
  a.dodgeT = 0.1;
  step(a, {});
  EXPECT_NEAR(a.vy, 0.4 * T.gravityFall * 0.42 * Dt, 1e-9);

  Actor& golem = addEnemy("golem", 400, 100);
  golem.vy = 0;
  sim.stepEnemy(golem, Dt);
  EXPECT_NEAR(golem.vy, T.gravityFall * Dt, 1e-9);
}

TEST_F(MutatorTest, SpeedFactorsOfIceAndAfterburners) {
  struct Case {
    bool ice, haste;
    double top;       // running speed reached on the ground
    double glideStep; // speed lost per tick without input on the ground
  };
  const Case cases[] = {
      {false, false, T.maxSpeed, T.friction * Dt},
      {true, false, T.maxSpeed * 1.1, T.friction * 0.07 * Dt},
      {false, true, T.maxSpeed * 1.36, T.friction * Dt},
      {true, true, T.maxSpeed * 1.36 * 1.1, T.friction * 0.07 * Dt},
  };
  for (const Case& c : cases) {
    sim.rules.ice = c.ice;
    sim.rules.haste = c.haste;
    startDuel(flatArena(), 2);
    Actor& a = p(0);
    for (int i = 0; i < 20; ++i) step(a, {});
    ASSERT_TRUE(a.grounded);
    InputFrame run;
    run.moveX = 1;
    for (int i = 0; i < 120; ++i) step(a, run);
    EXPECT_NEAR(a.vx, c.top, 1e-9) << c.ice << c.haste;
    step(a, {});
    EXPECT_NEAR(a.vx, c.top - c.glideStep, 1e-9) << c.ice << c.haste;
  }

  // Afterburners also push the dodge and the archers' arrows.
  sim.rules.ice = false;
  sim.rules.haste = true;
  startDuel(flatArena(), 2);
  sim.dodge(p(0));
  EXPECT_DOUBLE_EQ(p(0).vx, T.dodgeSpeed * 1.28);
  p(1).aimX = 0;
  p(1).aimY = -1;
  sim.shoot(p(1));
  ASSERT_EQ(sim.arrows.size(), 1u);
  EXPECT_NEAR(sim.arrows[0].vy, -640 * 1.28, 1e-9);
}

TEST_F(MutatorTest, PixieAndTitansResizeArchersKeepingTheirFeet) {
  struct Case {
    bool pixie, titan;
    double factor;
  };
  const Case cases[] = {{true, false, 0.58}, {false, true, 1.52}, {true, true, 0.8816}};
  for (const Case& c : cases) {
    sim.rules.pixie = c.pixie;
    sim.rules.titan = c.titan;
    startDuel(flatArena(), 2);
    for (Actor* a : {&p(0), &p(1)}) {
      EXPECT_NEAR(a->w, 22 * c.factor, 1e-9);
      EXPECT_NEAR(a->h, 36 * c.factor, 1e-9);
      EXPECT_NEAR(a->y + a->h, 500, 1e-9); // spawn feet on the floor
    }
    sim.hurt(p(1), 9999, 0, 0, "#fff");
    sim.respawn(p(1));
    EXPECT_NEAR(p(1).h, 36 * c.factor, 1e-9);
    Actor& golem = addEnemy("golem", 400, 100);
    EXPECT_DOUBLE_EQ(golem.w, 44);
  }
}

TEST_F(MutatorTest, RicochetIsForArchersShotsOnly) {
  sim.rules.bounce = true;
  startDuel(flatArena(), 2);
  sim.shoot(p(0));
  p(1).hasGold = true;
  sim.shoot(p(1));
  ASSERT_EQ(sim.arrows.size(), 2u);
  EXPECT_EQ(sim.arrows[0].bounce, 3);
  EXPECT_EQ(sim.arrows[1].bounce, 3); // the golden shot as well
  Actor& skeleton = addEnemy("skeleton", 400, 464);
  skeleton.shootCd = 0;
  sim.stepEnemy(skeleton, Dt);
  ASSERT_EQ(sim.arrows.size(), 3u);
  EXPECT_EQ(sim.arrows[2].bounce, 0);
}

TEST_F(MutatorTest, BloodPactHealsArcherKillersOnly) {
  sim.rules.vamp = true;
  startDuel(flatArena(), 3, 10);
  Actor& killer = p(0);
  killer.hp = 1;
  sim.hurt(p(1), 9999, 0, 0, "#fff", &killer);
  EXPECT_EQ(killer.hp, 2);
  sim.hurt(p(2), 9999, 0, 0, "#fff", &killer);
  EXPECT_EQ(killer.hp, 2); // never above the maximum
  killer.hp = 1;
  sim.onKill(&killer, 80);
  EXPECT_EQ(killer.hp, 1);
}

TEST_F(MutatorTest, BlinkSwapsOnAHitThatDoesNotKill) {
  struct Case {
    int targetHp;
    double targetInvuln;
    bool shooterDead;
    bool swap;
  };
  const Case cases[] = {
      {2, 0, false, true},  // survives the hit
      {1, 0, false, false}, // killed: no swap
      {2, 1, false, true},  // refused by invulnerability: still a swap
      {2, 0, true, false},  // a dead shooter stays where he fell
  };
  sim.rules.blink = true;
  for (const Case& c : cases) {
    startDuel(flatArena(), 2, 10);
    Actor& s = p(0);
    Actor& t = p(1);
    s.vx = 10;
    t.vx = -20;
    t.hp = c.targetHp;
    t.invuln = c.targetInvuln;
    const double sx = s.x, tx = t.x;
    addArrow("bolt", t.x + 2, t.y + 10, 10, 0, s.id);
    if (c.shooterDead) {
      s.dead = true;
      s.hp = 0;
    }
    sim.banner.clear();
    fly();
    if (c.swap) {
      EXPECT_DOUBLE_EQ(s.x, tx);
      EXPECT_DOUBLE_EQ(t.x, sx);
      EXPECT_DOUBLE_EQ(t.vx, 10); // the shooter's velocity
      EXPECT_GE(s.invuln, 0.14);
      EXPECT_GE(t.invuln, 0.14);
      EXPECT_EQ(sim.banner, "Blink");
    } else {
      EXPECT_DOUBLE_EQ(s.x, sx);
      EXPECT_NE(sim.banner, "Blink");
    }
  }

  // Hits on enemies never swap.
  startDuel(flatArena(), 2, 10);
  Actor& golem = addEnemy("golem", 400, 448);
  const double sx = p(0).x;
  addArrow("bolt", 402, 460, 10, 0, p(0).id);
  fly();
  EXPECT_EQ(golem.hp, 7);
  EXPECT_DOUBLE_EQ(p(0).x, sx);
}

TEST_F(MutatorTest, CrosswindIsEatenByFrictionAndDragButNotByIce) {
  struct Case {
    bool ice;
    bool airborne;
    bool drifts;
  };
  const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, true}};
  sim.rules.wind = true;
  for (const Case& c : cases) {
    sim.rules.ice = c.ice;
    startDuel(c.airborne ? emptyArena() : flatArena(), 2);
    tick(30);        // settle on the floor
    sim.clock = 1.3; // a second of the push near its strongest, to the right
    Actor& a = p(0);
    a.y = c.airborne ? 100 : a.y;
    a.vx = 0;
    const double x0 = a.x;
    for (int i = 0; i < 60; ++i) {
      if (c.airborne) {
        a.y = 100;
        a.vy = 0;
      }
      tick();
    }
    EXPECT_EQ(a.x > x0 + 1, c.drifts) << c.ice << c.airborne;
    EXPECT_GE(a.x, x0) << c.ice << c.airborne;
  }

  // The dodging, the spawning and the dead are left alone.
  sim.rules.ice = false;
  startDuel(flatArena(), 3);
  sim.clock = 1.8;
  p(0).dodgeT = 0.1;
  p(1).spawnT = 0.3;
  p(2).dead = true;
  sim.stepWind(Dt);
  for (int s = 0; s < 3; ++s) EXPECT_DOUBLE_EQ(p(s).vx, 0);
}

TEST_F(MutatorTest, PhoenixIsRenewedWithEveryLife) {
  sim.rules.phoenix = true;
  startDuel(flatArena(), 2, 10);
  Actor& t = p(1);
  EXPECT_FALSE(sim.hurt(t, 9999, 0, 0, "#fff", &p(0)));
  EXPECT_FALSE(t.phoenix);
  EXPECT_EQ(sim.banner, "Phoenix");
  t.invuln = 0;
  EXPECT_TRUE(sim.hurt(t, 9999, 0, 0, "#fff", &p(0)));
  sim.respawn(t);
  EXPECT_TRUE(t.phoenix);
}

} // namespace
} // namespace belvane::test
