// The per-tick hot paths allocate nothing once the world is warmed up: the body index, the
// arrow step with its grid walks and body queries, platform collision, and the archers' steps
// with every mutator step on (storms, traps, gold, the ghost's recording and replay, trails,
// the crown and the closing arena, wind); and a whole climb on a designed arena far larger than
// the built-in floors, whose pools are sized at its floor load. Counts every global
// allocation, so it lives in a binary of its own.
#include "game/model/aim.hpp"
#include "game/model/rules.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

namespace belvane::test {
namespace {

TEST(NoAllocTest, ArrowsBodiesAndCollisionRunWithoutAllocating) {
  SeededRandom gen(7);
  Simulation sim([&gen] { return gen(); });
  sim.killGoal = 10;
  sim.pads = 4;
  sim.start(Mode::DuelLocal, 4, false, defaultSave());
  for (int i = 0; i < 6; ++i) {
    std::optional<Actor> e = sim.makeEnemy(i % 2 ? "golem" : "skeleton", 100 + i * 140.0, 300);
    sim.enemies.push_back(*e);
  }
  // A storm of arrows in every direction: some fly free, some break on platforms, some meet
  // bodies (kept invulnerable, so nothing dies and no text is made); bombs burst.
  for (int i = 0; i < 200; ++i) {
    Arrow a;
    a.id = sim.nextId();
    a.x = 20 + (i * 37) % 920;
    a.y = 20 + (i * 53) % 500;
    const Vec2 d = aimVector(i);
    a.vx = d.x * 600;
    a.vy = d.y * 600;
    a.kind = ArrowTable[static_cast<std::size_t>(i % 5)].kind;
    a.owner = sim.players[static_cast<std::size_t>(i) % 4].id;
    a.life = 5;
    a.pierce = i % 7 == 0 ? 4 : 0;
    a.bounce = i % 3 == 0 ? 3 : 0;
    sim.arrows.push_back(a);
  }
  auto tickHotPaths = [&] {
    for (Actor& p : sim.players) p.invuln = 100;
    for (Actor& e : sim.enemies) e.invuln = 100;
    for (Actor& p : sim.players) {
      p.vx = 200;
      p.vy += 50;
      sim.collideMove(p, 1.0 / 60, false);
      sim.tryWrap(p);
      sim.refreshWall(p, 1.0 / 60);
    }
    for (Actor& e : sim.enemies) {
      e.vy += 50;
      sim.collideMove(e, 1.0 / 60);
      sim.tryWrap(e);
    }
    sim.stepParticles(1.0 / 60);
    sim.fillBodies();
    sim.stepArrows(1.0 / 60);
  };
  const long before = allocationCount();
  for (int i = 0; i < 60; ++i) tickHotPaths();
  EXPECT_EQ(allocationCount() - before, 0);
  EXPECT_GT(sim.particles.size(), 0u); // arrows did strike things
}

TEST(NoAllocTest, ArcherAndMutatorStepsRunWithoutAllocating) {
  SeededRandom gen(11);
  Simulation sim([&gen] { return gen(); });
  setAllRules(sim.rules, true);
  sim.killGoal = 10;
  sim.pads = 4;
  sim.start(Mode::DuelLocal, 6, false, defaultSave());
  sim.clock = 62; // sudden death and the crown come during the run
  // Everyone stays invulnerable, the ghost too: kills (and their death splash records) are
  // events, not the per-tick path measured here. Hits still land and are refused, which
  // swaps places under Blink shot.
  auto tickArchersAndMutators = [&] {
    for (Actor& p : sim.players) {
      p.invuln = 100;
      p.streak = 3;
    }
    if (sim.ghost) sim.ghost->invuln = 100;
    for (Actor& p : sim.players) sim.stepPlayer(p, sim.aiPlayer(p, 1.0 / 60), 1.0 / 60);
    for (Actor& p : sim.players) sim.armTraps(p);
    sim.stepMutators(1.0 / 60);
    sim.stepParticles(1.0 / 60);
    sim.fillBodies();
    sim.stepArrows(1.0 / 60);
    sim.stepPickups(1.0 / 60);
    sim.audio.clear();
  };
  for (int i = 0; i < 600; ++i) tickArchersAndMutators(); // the ghost appears at 480
  ASSERT_TRUE(sim.ghost);
  const long before = allocationCount();
  for (int i = 0; i < 1200; ++i) tickArchersAndMutators();
  EXPECT_EQ(allocationCount() - before, 0);
  EXPECT_TRUE(sim.sudden);
  EXPECT_FALSE(sim.trails.empty());
}

// A designed arena far beyond the built-in floors: 150 platforms, pits, and three waves of 90,
// 90 and 60 enemies of every kind. Its floor load may allocate; the climb that follows may not,
// from the first spawn through every wave, with a crowd of bodies in the index, the shooters'
// bolts in flight, and kills with their drops.
ArenaDef crowdedArena() {
  ArenaDef a;
  a.name = "Crowded";
  a.bg = "crypt";
  a.p1 = {100, 464};
  a.p2 = {800, 464};
  a.platforms.push_back(makePlatform(0, 500, 400, 40, false, 0, "brick"));
  a.platforms.push_back(makePlatform(560, 500, 400, 40, false, 0, "brick"));
  a.pits.push_back({400, 520, 160, 20});
  for (int i = 0; i < 148; ++i) {
    const double x = 8 + (i % 37) * 25.6;
    const double y = 100 + (i / 37) * 90;
    a.platforms.push_back(makePlatform(x, y, 20, 12, i % 3 != 0, 0, i % 5 == 0 ? "ice" : ""));
  }
  const std::size_t sizes[] = {90, 90, 60};
  for (std::size_t w = 0; w < 3; ++w) {
    Wave wave;
    for (std::size_t i = 0; i < sizes[w]; ++i) {
      const std::string_view kind = EnemyKinds[(i + w) % EnemyKinds.size()];
      wave.push_back({std::string(kind), 20 + static_cast<double>((i * 53) % 900), 30});
    }
    a.waves.push_back(std::move(wave));
  }
  return a;
}

TEST(NoAllocTest, ACrowdedDesignedArenaPlaysWithoutAllocating) {
  SeededRandom gen(5);
  Simulation sim([&gen] { return gen(); });
  sim.customDef = crowdedArena();
  const long loading = allocationCount();
  sim.start(Mode::Ascent, 10, false, defaultSave());
  EXPECT_GT(allocationCount() - loading, 0) << "the floor load allocates: the counter counts";
  Actor& climber = sim.players[0];

  std::size_t mostAlive = 0;
  std::size_t mostArrows = 0;
  int kills = 0;
  const long before = allocationCount();
  for (int tick = 0; tick < 60 * 80 && sim.wave < 2; ++tick) {
    climber.invuln = 100;
    sim.update(1.0 / 60, nullptr, 0);
    std::size_t alive = 0;
    for (const Actor& e : sim.enemies) alive += e.dead ? 0 : 1;
    mostAlive = std::max(mostAlive, alive);
    mostArrows = std::max(mostArrows, sim.arrows.size());
    // Once a wave is all in, the climber's arrows would clear it: kill it, credited to him.
    if (sim.spawnQ.empty() && alive > 0 && tick % 60 == 0) {
      for (Actor& e : sim.enemies) {
        if (e.dead) continue;
        e.invuln = 0;
        kills += sim.hurt(e, 9999, climber.x, 0, "#fff", &climber) ? 1 : 0;
      }
    }
    sim.audio.clear();
  }
  for (int tick = 0; tick < 60 * 30; ++tick) { // the last wave, all in and shooting
    climber.invuln = 100;
    sim.update(1.0 / 60, nullptr, 0);
    sim.audio.clear();
  }
  EXPECT_EQ(allocationCount() - before, 0);
  EXPECT_EQ(sim.screen, Screen::Playing);
  EXPECT_EQ(sim.wave, 2);
  EXPECT_EQ(sim.enemies.size(), 240u); // every enemy of the floor is listed
  EXPECT_GE(mostAlive, 90u);
  EXPECT_GE(kills, 180);
  EXPECT_GT(mostArrows, 0u); // the shooters' bolts flew
}

} // namespace
} // namespace belvane::test
