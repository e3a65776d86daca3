// Enemies of each kind, waves and floor progression with unlocks, and combo scoring with drops.
#include "game/model/builtin_arenas.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <cmath>

namespace belvane::test {
namespace {

// Enemies are moved here by calling stepEnemy directly, so a test can isolate enemy behaviour from
// the rest of the tick. Tests that depend on the full update call tick() instead.
class EnemyTest : public SimTest {
protected:
  // The climb on a flat test arena with no enemy yet; the archer is ready.
  Actor& climb() {
    startAscent(1, flatArena());
    // Without this, the wave queued by startAscent would enter during ticks and disturb the
    // enemies a test places itself.
    sim.spawnQ.clear();
    ready(p(0));
    return p(0);
  }
  // Each round steps the whole field twice, matching the two enemy passes of one tick. The loop
  // goes by index and reads the size afresh, so it stays valid if the list grows during a step.
  void passes(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < sim.enemies.size(); ++k) sim.stepEnemy(sim.enemies[k], Dt);
      }
    }
  }
};

TEST_F(EnemyTest, HitPointsAndSizesByKindAndDifficulty) {
  struct Case {
    std::string_view kind;
    int hp4, hp7;
    double w, h;
  };
  const Case cases[] = {{"slime", 2, 3, 28, 24},    {"bat", 1, 2, 30, 22},
                        {"skeleton", 3, 4, 22, 36}, {"imp", 2, 3, 22, 28},
                        {"golem", 8, 9, 44, 52},    {"rival", 5, 6, 22, 36}};
  for (const Case& c : cases) {
    // 4 and 6 expect the same hit points and 7 expects one more, which pins the step between 6 and
    // 7.
    for (const int d : {4, 6, 7}) {
      sim.difficulty = d;
      const std::optional<Actor> e = sim.makeEnemy(c.kind, 10, 20);
      ASSERT_TRUE(e) << c.kind;
      EXPECT_EQ(e->hp, d > 6 ? c.hp7 : c.hp4) << c.kind << d;
      EXPECT_EQ(e->maxHp, e->hp);
      EXPECT_DOUBLE_EQ(e->w, c.w);
      EXPECT_DOUBLE_EQ(e->h, c.h);
      EXPECT_GE(e->think, 0.0);
      EXPECT_LT(e->think, 0.4);
      EXPECT_GE(e->shootCd, 0.4);
      EXPECT_LT(e->shootCd, 1.4);
    }
  }
  EXPECT_FALSE(sim.makeEnemy("dragon", 0, 0));
}

TEST_F(EnemyTest, DeepSlimeContactHurtsInBothPassesAndGolemsHitForTwo) {
  for (const std::string_view kind : {"slime", "golem"}) {
    Actor& me = climb();
    Actor& e = addEnemy(kind, me.x, me.y);
    // Lines up the feet, since the kinds differ in height: a golem is 52 tall and a slime 24, and
    // both must overlap the archer.
    e.y = me.y + me.h - e.h;
    me.vy = 0;
    passes();
    EXPECT_TRUE(me.dead) << kind;
    EXPECT_EQ(sim.resultKey, "fell") << kind;
  }
}

TEST_F(EnemyTest, TheUpdateStepsEnemiesTwicePerTick) {
  Actor& me = climb();
  addEnemy("slime", me.x, 476);
  tick();
  EXPECT_TRUE(me.dead); // touched in both passes of one tick: 2 hit points

  climb();
  sim.hitstop = 0; // a new match keeps the last hit's freeze
  Actor& bat = addEnemy("bat", 480, 250);
  bat.vx = 0;
  const double x0 = bat.x;
  tick();
  // Velocity is updated before position. The first pass reaches 210 * Dt and moves 210 * Dt * Dt,
  // the second reaches twice that speed and moves twice as far, so the sum is three times 210 * Dt
  // * Dt.
  EXPECT_NEAR(sim.enemies[0].x, x0 - 2 * 210 * Dt * Dt - 210 * Dt * Dt, 1e-9);
}

TEST_F(EnemyTest, OnlyTheNearestArcherIsTouched) {
  startDuel(flatArena(), 2, 5);
  Actor& near = p(0);
  Actor& touched = p(1);
  near.x = 400;
  near.y = 464;
  addEnemy("slime", 380, 380);
  // Measured between top left corners, slot 0 is 19 units from the slime at (380, 380), and slot 1
  // is about 21.2 away at (395, 395).
  near.x = 380; // both overlap the slime; slot 0's corner is the nearer one
  near.y = 361;
  touched.x = 395;
  touched.y = 395;
  passes();
  EXPECT_LT(near.hp, 2);
  EXPECT_EQ(touched.hp, 2);
}

TEST_F(EnemyTest, BatsFlyFreeButStayInTheirBox) {
  Actor& me = climb();
  // The archer waits near the right edge so that the bat has to cross the arena and press against
  // the limit of its box.
  me.x = 930;
  me.y = 464;
  addEnemy("bat", 480, 250);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int i = 0; i < 600; ++i) {
    passes();
    const Actor& b = sim.enemies[0];
    minX = std::min(minX, b.x);
    maxX = std::max(maxX, b.x);
    minY = std::min(minY, b.y);
    maxY = std::max(maxY, b.y);
  }
  EXPECT_GE(minX, 8.0);
  // A bat is 30 wide, so its right edge stops at 952, leaving the same 8 units as on the left of a
  // 960 wide arena.
  EXPECT_LE(maxX, 952 - 30.0);
  EXPECT_GE(minY, 16.0);
  EXPECT_LE(maxY, 500.0);
  EXPECT_GT(maxX, 800.0); // it went after the archer
}

TEST_F(EnemyTest, SlimesHopAtTheTargetImpsLeapWalkersKeepTheirCap) {
  Actor& me = climb();
  me.x = 800;
  addEnemy("slime", 200, 476);
  addEnemy("imp", 300, 472);
  addEnemy("skeleton", 100, 464);
  for (Actor& e : sim.enemies) {
    // Grounded with no thinking time left, each enemy can act on the very first pass.
    e.grounded = true;
    e.think = 0;
  }
  // Keeps the skeleton from shooting during the run, so only its walking is measured.
  sim.enemies[2].shootCd = 99;
  passes();
  // Difficulty 4 scales to 1/3, so the slime hops at about 83.3, the imp leaps at 160 and the
  // skeleton's cap is about 43.1.
  const double n = (4 - 1) / 9.0;
  EXPECT_GT(sim.enemies[0].vx, 0.0);
  EXPECT_NEAR(sim.enemies[0].vx, 70 + 40 * n, 1e-9);
  EXPECT_NEAR(sim.enemies[1].vx, 140 + 60 * n, 1e-9);
  EXPECT_LT(sim.enemies[1].vy, 0.0);
  for (int i = 0; i < 120; ++i) passes();
  EXPECT_LE(std::abs(sim.enemies[2].vx), 55 * (0.55 + 0.7 * n) + 1e-9);
  EXPECT_GT(sim.enemies[2].x, 150.0);
}

TEST_F(EnemyTest, WithNobodyInPlaySlimesHopAnywhereAndNothingShoots) {
  Actor& me = climb();
  me.dead = true;
  // Its cooldown has already run out, so an empty arrow list at the end can only come from having
  // no target.
  addEnemy("skeleton", 300, 464).shootCd = 0;
  int left = 0, right = 0;
  for (int i = 0; i < 40; ++i) {
    Actor& s = addEnemy("slime", 100 + i * 20.0, 476);
    s.grounded = true;
    s.think = 0;
  }
  passes();
  // Starts at 1 because index 0 is the skeleton.
  for (std::size_t i = 1; i < sim.enemies.size(); ++i) {
    (sim.enemies[i].vx < 0 ? left : right) += 1;
    EXPECT_DOUBLE_EQ(std::abs(sim.enemies[i].vx), 60.0);
  }
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
  EXPECT_TRUE(sim.arrows.empty());
}

TEST_F(EnemyTest, ShootersAimAtTheArcherAndRivalsTurnToFrostAtSeven) {
  struct Case {
    std::string_view kind;
    int difficulty;
    std::string_view arrow;
    double cooldown;
  };
  for (const Case c : {Case{"skeleton", 4, "bolt", 1.4 - 0.6 / 3}, Case{"rival", 6, "bolt", 0},
                       Case{"rival", 7, "frost", 0.9 - 0.5 * 6 / 9.0}}) {
    difficulty = c.difficulty;
    Actor& me = climb();
    me.x = 700;
    me.y = 464;
    Actor& e = addEnemy(c.kind, 300, 464);
    e.shootCd = 0;
    // One single step rather than passes(), so that the cooldown is read just after the shot,
    // before a second pass can run it down.
    sim.stepEnemy(e, Dt);
    ASSERT_EQ(sim.arrows.size(), 1u) << c.kind;
    const Arrow& a = sim.arrows[0];
    EXPECT_EQ(a.kind, c.arrow) << c.kind << c.difficulty;
    // Enemy shots have the same speed for bolt and frost, unlike an archer's own frost arrow at
    // 520.
    EXPECT_NEAR(std::hypot(a.vx, a.vy), 480, 1e-9);
    EXPECT_GT(a.vx, 0.0);
    EXPECT_EQ(a.owner, e.id);
    // A zero in the table means the cooldown is not checked. The others work out to 1.2 for the
    // skeleton and about 0.57 for the rival at 7.
    if (c.cooldown > 0) {
      EXPECT_NEAR(sim.enemies[0].shootCd, c.cooldown, 1e-9);
    }
  }
}

TEST_F(EnemyTest, StompingAnEnemyKillsItAndScores) {
  Actor& me = climb();
  Actor& golem = addEnemy("golem", 400, 448);
  me.x = 410;
  // Puts the archer's feet 4 units below the golem's top while falling, which counts as a stomp
  // and kills it from full health.
  me.y = golem.y + 4 - me.h;
  me.vy = 300;
  sim.resolveStomps();
  EXPECT_TRUE(sim.enemies[0].dead);
  EXPECT_EQ(sim.score, 250);
  EXPECT_LT(me.vy, 0.0);
}

TEST_F(EnemyTest, KillChainsMultiplyUpToTwelveAndLapseAfterTheWindow) {
  climb();
  sim.screen = Screen::Paused; // the combo clock runs on every screen
  long long expected = 0;
  for (int k = 1; k <= 14; ++k) {
    sim.onKill(nullptr, 80);
    // The first kill pays 80, the second 160, and the twelfth and later ones 960 each.
    expected += 80LL * std::min(k, 12);
    EXPECT_EQ(sim.score, expected) << k;
    tick();
  }
  for (int i = 0; i < 133; ++i) tick(); // 2.2 s of quiet
  EXPECT_EQ(sim.combo, 0);
  sim.onKill(nullptr, 80);
  EXPECT_EQ(sim.score, expected + 80);
}

TEST_F(EnemyTest, DropsFallAtTheKillerAboutOneKillInFive) {
  Actor& me = climb();
  sim.unlocked = {"bolt", "bomb"};
  int drops = 0, hearts = 0;
  for (int i = 0; i < 4000; ++i) {
    // Emptied before each kill so that pickups[0] can only be the drop of this one.
    sim.pickups.clear();
    sim.onKill(&me, 80);
    if (!sim.pickups.empty()) {
      ++drops;
      hearts += sim.pickups[0].kind == "heart";
      EXPECT_DOUBLE_EQ(sim.pickups[0].x, me.x);
      EXPECT_DOUBLE_EQ(sim.pickups[0].life, 8.0);
    }
  }
  // The tolerances are several standard deviations wide for 4000 kills and roughly 880 drops, so a
  // fair random sequence passes.
  EXPECT_NEAR(drops / 4000.0, 0.22, 0.03);
  EXPECT_NEAR(hearts / static_cast<double>(drops), 0.2, 0.05);
  EXPECT_GT(me.score, 0);

  sim.pickups.clear();
  // With no killer the drop lands mid-arena. Fifty tries at 0.22 each make a run without any drop
  // very unlikely.
  for (int i = 0; i < 50 && sim.pickups.empty(); ++i) sim.onKill(nullptr, 80);
  ASSERT_FALSE(sim.pickups.empty());
  EXPECT_DOUBLE_EQ(sim.pickups[0].x, 480);
  EXPECT_DOUBLE_EQ(sim.pickups[0].y, 270);
}

class WaveTest : public SimTest {
protected:
  // Every enemy on the field and in the queue gone, then one step for the wave check.
  void clearField() {
    sim.spawnQ.clear();
    // Enemies are marked dead directly instead of through a hit, so no kill points or drops arise
    // and the scores checked below come from clearing floors alone.
    for (Actor& e : sim.enemies) {
      e.dead = true;
      e.flash = 0.1;
    }
    ready(p(0));
    p(0).invuln = 10;
    tick();
  }
};

TEST_F(WaveTest, AWaveEntersOneByOne) {
  startAscent(1);
  ASSERT_EQ(sim.spawnQ.size(), 7u);
  EXPECT_EQ(sim.floorName, "Crystal Vault");
  EXPECT_EQ(sim.banner, "Crystal Vault");
  std::vector<int> arrivals;
  for (int t = 1; t <= 60 && arrivals.size() < 3; ++t) {
    const std::size_t before = sim.enemies.size();
    tick();
    ASSERT_LE(sim.enemies.size(), before + 1); // at most one per tick
    if (sim.enemies.size() > before) arrivals.push_back(t);
  }
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_GE(arrivals[0], 9); // 0.15 s after queueing
  EXPECT_LE(arrivals[0], 10);
  // 0.28 s is 16.8 ticks at 60 per second, so the next entry falls on the 17th.
  EXPECT_EQ(arrivals[1] - arrivals[0], 17); // 0.28 s apart
  EXPECT_EQ(arrivals[2] - arrivals[1], 17);
  EXPECT_EQ(sim.enemies[0].kind, "bat");
}

TEST_F(WaveTest, FloorsUnlockKindsAndEndWithTheTower) {
  struct Step {
    int floor;
    std::vector<std::string_view> unlocked;
    long long score;
  };
  startAscent(1);
  clearField(); // wave 1 cleared
  EXPECT_EQ(sim.wave, 1);
  EXPECT_EQ(sim.banner, "Next wave");
  const Step steps[] = {
      {2, {"bolt"}, 400},
      {3, {"bolt", "bomb"}, 800},
      {4, {"bolt", "bomb", "frost"}, 1200},
      {5, {"bolt", "bomb", "frost", "pierce"}, 1600},
  };
  for (const Step& s : steps) {
    // A floor has two waves. This call ends the second one, which adds 400 points, moves up a
    // floor and, from floor 3 on, unlocks a kind that the archer is armed with at once.
    clearField(); // the floor's last wave
    EXPECT_EQ(sim.floor, s.floor);
    EXPECT_EQ(sim.unlocked, s.unlocked) << s.floor;
    EXPECT_EQ(sim.score, s.score);
    EXPECT_EQ(p(0).arrow, s.unlocked.back());
    EXPECT_EQ(sim.floorName, BuiltinArenas.floor(s.floor).name);
    clearField(); // to its second wave
  }
  clearField();
  EXPECT_EQ(sim.resultKey, "clear");
  EXPECT_EQ(sim.result, "Tower claimed");
  // 1600 from the four floors climbed plus 1000 for finishing the tower.
  EXPECT_EQ(sim.score, 2600);
  EXPECT_EQ(sim.best, 2600);
  EXPECT_EQ(sim.unlocked.back(), "seeker");
}

TEST_F(WaveTest, ADesignedArenaGetsOneSlimeAndEndsAfterItsWaves) {
  sim.rules.king = true;
  startAscent(1, flatArena());
  ASSERT_EQ(sim.spawnQ.size(), 1u);
  EXPECT_EQ(sim.spawnQ[0].kind, "slime");
  EXPECT_DOUBLE_EQ(sim.spawnQ[0].x, 460);
  clearField();
  EXPECT_EQ(sim.resultKey, "clear");
  // Only the 1000 for finishing is paid, without the 400 of a floor climbed.
  EXPECT_EQ(sim.score, 1000);
}

TEST_F(WaveTest, StartFloorsOutsideTheClimbAreClampedButKept) {
  startAscent(9);
  EXPECT_EQ(sim.floorName, "Crown of Night");
  // The arena comes from the nearest floor that exists, while the floor number itself stays as
  // asked for.
  EXPECT_EQ(sim.floor, 9);
  startAscent(0);
  EXPECT_EQ(sim.floorName, "Crystal Vault");
}

TEST_F(WaveTest, UnknownWaveKindsNeverEnter) {
  ArenaDef arena = flatArena();
  arena.waves = {{{"slime", 100, 100}, {"dragon", 200, 100}, {"bat", 300, 100}}};
  startAscent(1, arena);
  // The unknown kind is dropped when the wave is queued, not on entry, so the bat moves up to
  // second place.
  ASSERT_EQ(sim.spawnQ.size(), 2u);
  EXPECT_EQ(sim.spawnQ[1].kind, "bat");
}

} // namespace
} // namespace belvane::test
