// The per-tick hot paths allocate nothing once the world is warmed up: the body index, the
// arrow step with its grid walks and body queries, platform collision, and the archers' steps
// with every mutator step on (storms, traps, gold, the ghost's recording and replay, trails,
// the crown and the closing arena, wind). Counts every global allocation, so it lives in a
// binary of its own.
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

} // namespace
} // namespace belvane::test
