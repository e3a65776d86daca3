// The three mutators with state machines of their own: the sudden-death crown with its
// closing arena and 90-second ranking, the mirror ghost's recording, replay pace, shots and
// contact, and the King's summoning, volleys and the stomp counter that lapses.
#include "tests/sim/sim_fixture.hpp"

#include <cmath>

namespace belvane::test {
namespace {

constexpr const ArcherTuningTable& T = ArcherTuning;

class SuddenDeathTest : public SimTest {
protected:
  void startCrownDuel(int fighters = 2, int goal = 0) {
    sim.rules.crown = true;
    startDuel(flatArena(), fighters, goal);
  }
  // Ticks until sudden death begins; the number of ticks taken.
  int tickUntilSudden(int limit) {
    int n = 0;
    while (!sim.sudden && n < limit) {
      tick();
      ++n;
    }
    return n;
  }
};

TEST_F(SuddenDeathTest, SeventySecondsBringSuddenDeathWithoutAnyoneTouchingTheCrown) {
  startCrownDuel();
  sim.clock = 69.5;
  EXPECT_EQ(tickUntilSudden(60), 30);
  EXPECT_TRUE(sim.crown.alive);
  EXPECT_DOUBLE_EQ(sim.crown.x, 470);
  EXPECT_EQ(sim.crown.holder, -1);
  EXPECT_EQ(sim.banner, "SUDDEN DEATH");
  EXPECT_DOUBLE_EQ(sim.bannerT, 1.8);
  tick(20);
  EXPECT_GE(sim.crown.y, 72);
  EXPECT_LE(sim.crown.y, 88);
  EXPECT_DOUBLE_EQ(sim.crown.x, 470);

  // One hit kills now.
  EXPECT_TRUE(sim.hurt(p(1), 1, 0, 0, "#fff", &p(0)));

  // Not in the climb.
  sim.rules.crown = true;
  startAscent(1);
  sim.clock = 75;
  tick();
  EXPECT_FALSE(sim.sudden);
  EXPECT_FALSE(sim.crown.alive);
}

TEST_F(SuddenDeathTest, HoldingTheCrownFiveSecondsWinsAndADeathDropsIt) {
  startCrownDuel(3);
  sim.clock = 69.99;
  tickUntilSudden(5);
  ASSERT_TRUE(sim.sudden);
  Actor& taker = p(1);
  taker.x = sim.crown.x - 2;
  taker.y = sim.crown.y - 10;
  taker.vy = 0;
  drainSounds();
  tick();
  ASSERT_EQ(sim.crown.holder, taker.id);
  EXPECT_EQ(sim.banner, "Green holds the crown");
  EXPECT_DOUBLE_EQ(sim.bannerT, 1);
  bool pickupSound = false;
  for (const SoundEvent& e : drainSounds()) pickupSound |= e.effect == SoundEffect::Pickup;
  EXPECT_TRUE(pickupSound);

  tick(120);
  EXPECT_DOUBLE_EQ(sim.crown.x, taker.x + taker.w / 2 - 10); // riding on the holder
  EXPECT_DOUBLE_EQ(sim.crown.y, taker.y - 18);
  EXPECT_NEAR(sim.crown.hold, 2, 1e-9);

  // The holder falls: the crown drops where it stood, and floats back up from that x.
  ready(taker);
  sim.hurt(taker, 1, 0, 0, "#fff");
  EXPECT_EQ(sim.crown.holder, -1);
  EXPECT_DOUBLE_EQ(sim.crown.hold, 0);
  EXPECT_DOUBLE_EQ(sim.crown.x, taker.x);
  EXPECT_DOUBLE_EQ(sim.crown.y, taker.y);
  tick(4); // past the hit's freeze
  EXPECT_NEAR(sim.crown.y, 80, 8.001);
  EXPECT_DOUBLE_EQ(sim.crown.x, taker.x);

  // Another takes it and holds on for the whole five seconds.
  Actor& holder = p(2);
  holder.x = sim.crown.x - 2;
  holder.y = sim.crown.y - 10;
  holder.vy = 0;
  tick();
  ASSERT_EQ(sim.crown.holder, holder.id);
  tick(299);
  EXPECT_EQ(sim.screen, Screen::Playing);
  tick();
  EXPECT_EQ(sim.resultKey, "p2");
  EXPECT_EQ(sim.banner, "Crown claimed");
}

TEST_F(SuddenDeathTest, AtNinetySecondsStocksThenHitPointsRankTheArchers) {
  struct Case {
    std::array<int, 3> stocks;
    std::array<int, 3> hp;
    const char* winner;
  };
  const Case cases[] = {
      {{3, 3, 2}, {1, 2, 2}, "p1"}, // equal stocks: more hit points
      {{2, 3, 3}, {2, 1, 1}, "p1"}, // most stocks; a full tie keeps the earlier slot
      {{3, 3, 3}, {2, 2, 2}, "p0"},
      {{1, 1, 4}, {2, 2, 1}, "p2"},
  };
  for (const Case& c : cases) {
    startCrownDuel(3);
    sim.sudden = true;
    sim.crown.alive = true;
    sim.clock = 90 - Dt / 2;
    for (int s = 0; s < 3; ++s) {
      p(s).stocks = c.stocks[static_cast<std::size_t>(s)];
      p(s).hp = c.hp[static_cast<std::size_t>(s)];
      p(s).invuln = 100; // out of the closing arena's reach
    }
    tick();
    EXPECT_EQ(sim.resultKey, c.winner);
  }
}

TEST_F(SuddenDeathTest, TheClosingArenaKillsWhoeverStandsWhollyOutside) {
  startCrownDuel(3);
  sim.sudden = true;
  sim.clock = 80; // inset 120: the safe box is x 120 .. 840, y 54 .. 486
  Actor& out = p(0);
  out.x = 20;
  Actor& shielded = p(1);
  shielded.x = 20;
  shielded.invuln = 1;
  Actor& inside = p(2);
  inside.x = 480;
  sim.stepShrink(Dt);
  EXPECT_TRUE(out.dead);
  EXPECT_FALSE(shielded.dead);
  EXPECT_EQ(shielded.hp, 2);
  EXPECT_FALSE(inside.dead);

  // Touching the safe box by a unit is enough to stay.
  shielded.invuln = 0;
  shielded.x = 120 - shielded.w + 1;
  sim.stepShrink(Dt);
  EXPECT_FALSE(shielded.dead);
}

TEST_F(SuddenDeathTest, APhoenixChargeStillTurnsASuddenDeathKillIntoARevival) {
  sim.rules.phoenix = true;
  startCrownDuel(2, 5);
  sim.sudden = true;
  Actor& t = p(1);
  EXPECT_FALSE(sim.hurt(t, 1, 0, 0, "#fff", &p(0)));
  EXPECT_FALSE(t.dead);
  EXPECT_EQ(t.hp, 1);
  EXPECT_EQ(sim.banner, "Phoenix");
  t.invuln = 0;
  EXPECT_TRUE(sim.hurt(t, 1, 0, 0, "#fff", &p(0)));
  EXPECT_EQ(p(0).kills, 1);

  // Outside the closing arena the revived archer is spared until its grace runs out.
  sim.respawn(t);
  t.x = 0;
  t.invuln = 0;
  t.hurtT = 0;
  sim.clock = 90;
  sim.stepShrink(Dt);
  EXPECT_FALSE(t.dead);
  EXPECT_DOUBLE_EQ(t.hurtT, 0.45);
  EXPECT_GT(t.invuln, 1);
}

// ---- mirror ghost ----------------------------------------------------------------------------

class GhostTest : public SimTest {
protected:
  void SetUp() override { sim.rules.ghost = true; }
  static double trackX(int t) { return 10 + 0.5 * t; }
  // The local archer's recorded x at tick t; it never touches the ghost (invulnerable).
  void recordTick(int t) {
    p(0).x = trackX(t);
    p(0).invuln = 1000;
    sim.stepGhost(Dt);
  }
  // A ghost standing at (x, y) with a recording of that spot.
  Actor& ghostAt(double x, double y) {
    GhostFrame f;
    f.x = x;
    f.y = y;
    for (int i = 0; i < 480; ++i) sim.ghostBuf.push(f);
    Actor g = sim.makePlayer(0, x, y, true, "bolt");
    g.x = x;
    g.y = y;
    g.invuln = 0;
    g.spawnT = 0;
    g.stocks = 99;
    sim.ghost = g;
    sim.ghostI = 0;
    return *sim.ghost;
  }
};

TEST_F(GhostTest, ItAppearsAfterEightSecondsAndReplaysAtTwiceThePaceWhileTheArcherLives) {
  startDuel(emptyArena(), 2, 5);
  for (int t = 0; t < 479; ++t) recordTick(t);
  EXPECT_FALSE(sim.ghost);
  recordTick(479);
  ASSERT_TRUE(sim.ghost);
  const Actor& g = *sim.ghost;
  EXPECT_DOUBLE_EQ(g.x, trackX(0)); // the oldest frame
  EXPECT_EQ(g.stocks, 99);
  EXPECT_TRUE(g.isAi);
  EXPECT_EQ(g.arrow, "bolt");
  EXPECT_EQ(sim.banner, "Mirror ghost");
  EXPECT_EQ(sim.players.size(), 2u);

  // Two recorded ticks per tick: the lag shrinks from 8 s to nothing ...
  for (int k = 1; k <= 479; ++k) {
    recordTick(479 + k);
    ASSERT_DOUBLE_EQ(g.x, trackX(2 * k)) << k;
  }
  EXPECT_DOUBLE_EQ(g.x, p(0).x);
  // ... then it jumps back to the oldest frame.
  recordTick(959);
  EXPECT_DOUBLE_EQ(g.x, trackX(480));

  // While the archer is down the recording stands still and plays at its own pace.
  p(0).dead = true;
  sim.stepGhost(Dt);
  const double x0 = g.x;
  sim.stepGhost(Dt);
  EXPECT_DOUBLE_EQ(g.x, x0 + 0.5);
}

TEST_F(GhostTest, ItFiresTheMirroredArchersKindOnEveryRecordedShotFrame) {
  startDuel(emptyArena(), 2, 5);
  p(0).arrow = internArrowKind("frost");
  for (int t = 0; t < 480; ++t) {
    p(0).anim = t >= 100 && t < 103 ? Anim::Shoot : Anim::Idle;
    p(0).frame = 0;
    recordTick(t);
  }
  ASSERT_TRUE(sim.ghost);
  p(0).dead = true; // replay at the recorded pace from here on
  for (int t = 0; t < 150; ++t) sim.stepGhost(Dt);
  ASSERT_EQ(sim.arrows.size(), 3u);
  for (const Arrow& a : sim.arrows) {
    EXPECT_EQ(a.kind, "frost");
    EXPECT_EQ(a.owner, sim.ghost->id);
    EXPECT_EQ(sim.playerById(a.owner), nullptr); // unowned: credits nobody
  }
  EXPECT_EQ(sim.ghost->arrow, "bolt");
}

TEST_F(GhostTest, TouchingItHurtsStompingItKillsAndCounts) {
  startDuel(flatArena(), 2, 1);
  Actor& g = ghostAt(400, 300);
  Actor& a = p(1);

  // A plain touch: one hit point, nobody credited.
  a.x = 405;
  a.y = 310;
  a.vy = 0;
  sim.stepGhost(Dt);
  EXPECT_EQ(a.hp, 1);
  EXPECT_EQ(g.hp, 2);
  EXPECT_EQ(p(0).kills, 0);

  // Arrows pass through it.
  a.x = 700;
  sim.arrows.clear();
  addArrow("bolt", 405, 310, 30, 0, p(0).id);
  sim.fillBodies();
  sim.stepArrows(Dt);
  EXPECT_EQ(sim.arrows.size(), 1u);
  EXPECT_EQ(g.hp, 2);

  // AI archers never touch it.
  a.isAi = true;
  a.x = 405;
  a.y = 310;
  sim.stepGhost(Dt);
  EXPECT_EQ(a.hp, 1);
  a.isAi = false;

  // A stomp kills it and counts: with a kill goal of one it wins the duel.
  a.y = g.y + 5 - a.h;
  a.vy = 200;
  sim.stepGhost(Dt);
  EXPECT_TRUE(g.dead);
  EXPECT_EQ(a.kills, 1);
  EXPECT_EQ(sim.resultKey, "p1");
  EXPECT_DOUBLE_EQ(g.spawnT, 1.1);

  // It comes back 1.1 s later, whole, from the oldest frame.
  for (int i = 0; i < 65; ++i) sim.stepGhost(Dt);
  EXPECT_TRUE(g.dead);
  sim.stepGhost(Dt);
  sim.stepGhost(Dt);
  EXPECT_FALSE(g.dead);
  EXPECT_EQ(g.hp, 2);
  EXPECT_LE(sim.ghostI, 2);
}

TEST_F(GhostTest, ADodgeStompsItEvenMovingUp) {
  for (const bool rule : {false, true}) {
    sim.rules.dodgeStomp = rule;
    startDuel(flatArena(), 2, 5);
    Actor& g = ghostAt(400, 300);
    Actor& a = p(0);
    a.x = 405;
    a.y = g.y + 5 - a.h;
    a.vy = -100;
    a.dodgeT = 0.1;
    a.invuln = 0.2; // a dodge's own invulnerability
    sim.stepGhost(Dt);
    EXPECT_EQ(g.dead, rule);
    EXPECT_EQ(a.hp, 2); // invulnerable while dodging: never hurt by the touch
  }
}

TEST_F(GhostTest, InTheClimbItWaitsForALullOrEightSeconds) {
  startAscent(1, flatArena());
  for (int i = 0; i < 480; ++i) sim.ghostBuf.push(GhostFrame{});
  addEnemy("slime", 400, 476);
  sim.clock = 5;
  sim.stepGhost(Dt);
  EXPECT_FALSE(sim.ghost);
  sim.clock = 8.01;
  sim.stepGhost(Dt);
  EXPECT_TRUE(sim.ghost);

  startAscent(1, flatArena());
  for (int i = 0; i < 480; ++i) sim.ghostBuf.push(GhostFrame{});
  sim.spawnQ.clear();
  sim.clock = 2;
  sim.stepGhost(Dt);
  EXPECT_TRUE(sim.ghost);

  // A new match removes it and its recording.
  startDuel(flatArena(), 2);
  EXPECT_FALSE(sim.ghost);
  EXPECT_TRUE(sim.ghostBuf.empty());
}

// ---- the King --------------------------------------------------------------------------------

class KingTest : public SimTest {
protected:
  // The top floor with its waves cleared; one tick later the King comes (or the run ends).
  void clearTopFloor(std::optional<ArenaDef> custom = std::nullopt) {
    startAscent(5, std::move(custom));
    sim.spawnQ.clear();
    sim.enemies.clear();
    sim.wave = static_cast<int>(sim.arena().waves.size()) - 1;
    tick();
  }
  Actor& king() { return sim.enemies.at(0); }
  // One tick of both enemy passes, with nobody to target.
  void passes(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      sim.stepEnemy(king(), Dt);
      sim.stepEnemy(king(), Dt);
    }
  }
};

TEST_F(KingTest, TheClimbsTopSummonsHimOnlyWithTheRuleAndOnlyOnBuiltInFloors) {
  sim.rules.king = true;
  clearTopFloor();
  ASSERT_EQ(sim.enemies.size(), 1u);
  const Actor& k = king();
  EXPECT_TRUE(k.king);
  EXPECT_EQ(k.kind, "rival");
  EXPECT_DOUBLE_EQ(k.x, 452);
  EXPECT_DOUBLE_EQ(k.y, 40);
  EXPECT_DOUBLE_EQ(k.w, 56);
  EXPECT_DOUBLE_EQ(k.h, 72);
  EXPECT_EQ(k.hp, 40);
  EXPECT_EQ(k.maxHp, 40);
  EXPECT_DOUBLE_EQ(k.shootCd, 1.2);
  EXPECT_EQ(sim.screen, Screen::Playing);
  EXPECT_EQ(sim.banner, "THE KING");
  EXPECT_EQ(sim.score, 0);

  sim.rules.king = false;
  clearTopFloor();
  EXPECT_EQ(sim.resultKey, "clear");
  EXPECT_EQ(sim.score, 1000);

  sim.rules.king = true;
  clearTopFloor(flatArena());
  EXPECT_EQ(sim.resultKey, "clear");
}

TEST_F(KingTest, ArrowsAndBlastsNeverBringHimBelowOneHitPoint) {
  sim.rules.king = true;
  clearTopFloor();
  Actor& k = king();
  EXPECT_FALSE(sim.hurt(k, 5, 0, 0, "#fff", &p(0)));
  EXPECT_EQ(k.hp, 39);
  k.hp = 1;
  EXPECT_FALSE(sim.hurt(k, 9999, 0, 0, "#fff", &p(0)));
  EXPECT_EQ(k.hp, 1);
  sim.explodeAt(k.cx(), k.cy(), 58, -1);
  EXPECT_EQ(k.hp, 1);
  EXPECT_FALSE(k.dead);
}

TEST_F(KingTest, TheStompCountLapsesThreeSecondsAfterTheLastStomp) {
  sim.rules.king = true;
  clearTopFloor();
  Actor& me = p(0);
  me.spawnT = 1000; // no target for him: he stands and fires
  sim.stomp(me, king());
  EXPECT_EQ(king().kingHits, 1);
  EXPECT_DOUBLE_EQ(king().kingHitT, 6);
  EXPECT_EQ(king().hp, 40);
  EXPECT_EQ(sim.banner, "King 1/4");
  EXPECT_DOUBLE_EQ(me.vy, 0.72 * T.jumpVel);
  EXPECT_DOUBLE_EQ(sim.hitstop, 0);
  passes(179);
  EXPECT_EQ(king().kingHits, 1);
  passes(2);
  EXPECT_EQ(king().kingHits, 0);

  struct Case {
    int gapTicks;
    bool falls;
  };
  for (const Case c : {Case{170, true}, Case{185, false}}) {
    clearTopFloor();
    p(0).spawnT = 1000;
    for (int s = 0; s < 4; ++s) {
      sim.stomp(p(0), king());
      if (s < 3) passes(c.gapTicks);
    }
    EXPECT_EQ(king().dead, c.falls) << c.gapTicks;
    if (c.falls) {
      EXPECT_TRUE(sim.kingDone);
      EXPECT_EQ(sim.score, 800);
      EXPECT_EQ(sim.banner, "The King falls");
      EXPECT_GT(king().flash, 0);
      // With him gone the run ends at the next check.
      p(0).spawnT = 0;
      tick();
      EXPECT_EQ(sim.resultKey, "clear");
      EXPECT_EQ(sim.score, 1800);
    } else {
      EXPECT_EQ(king().kingHits, 1);
      EXPECT_EQ(king().hp, 40);
    }
  }
}

TEST_F(KingTest, HeFiresARingOfHisTargetsKindAndHurtsByTouch) {
  sim.rules.king = true;
  clearTopFloor();
  Actor& k = king();
  Actor& me = p(0);
  ready(me);
  me.arrow = internArrowKind("bomb");
  sim.arrows.clear();
  k.shootCd = 0;
  drainSounds();
  sim.stepKing(k, &me, Dt);
  ASSERT_EQ(sim.arrows.size(), 8u);
  const double px = k.x + k.w / 2;
  const double py = k.y + 0.35 * k.h;
  EXPECT_DOUBLE_EQ(sim.arrows[0].x, px - 6 + 18);
  EXPECT_DOUBLE_EQ(sim.arrows[0].y, py - 3);
  for (const Arrow& a : sim.arrows) {
    EXPECT_EQ(a.kind, "bomb");
    EXPECT_EQ(a.owner, k.id);
    EXPECT_DOUBLE_EQ(a.life, 2.4);
    EXPECT_EQ(a.bounce, 0);
    EXPECT_NEAR(std::hypot(a.vx, a.vy), 0.62 * 420, 1e-9);
  }
  EXPECT_DOUBLE_EQ(k.shootCd, 1.55);
  EXPECT_EQ(drainSounds().at(0), (SoundEvent{SoundEffect::Shoot, "bomb"}));

  // Falling onto him is a stomp; touching him otherwise costs two hit points.
  k.shootCd = 1;
  me.x = k.x + 10;
  me.y = k.y + 5 - me.h;
  me.vy = 200;
  sim.stepKing(k, &me, Dt);
  EXPECT_EQ(k.kingHits, 1);
  EXPECT_EQ(me.hp, 2);
  me.invuln = 0;
  k.invuln = 0;
  me.vy = 0;
  me.y = k.y + 20;
  me.x = k.x + 10;
  k.vx = 0;
  sim.stepKing(k, &me, Dt);
  EXPECT_TRUE(me.dead);
  EXPECT_DOUBLE_EQ(k.vx, 0); // he does not bounce back
}

} // namespace
} // namespace belvane::test
