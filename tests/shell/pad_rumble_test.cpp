/*
 * Checks which rumbles a hit or a kill sends to which pad, in the text form the page receives.
 * Each check empties the simulation's feel queue, causes one event, then compares the whole
 * drained string, so a rumble for the wrong pad or one too many fails as surely as a missing one.
 * Anything left in the queue would show up in the next comparison, hence the clearing before each
 * event.
 */
#include "game/shell/pad_rumble.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <string>

namespace belvane {
namespace {

using test::ShellFixture;

// The rumbles the events raised since the last call, as the page receives them.
std::string drained(Simulation& sim) {
  std::string out;
  // Reads the queue before clearing it; the clear is what makes the next call start from nothing.
  appendRumbles(out, sim, sim.feel.pending());
  sim.feel.clear();
  return out;
}

// Hurts `slot` by `damage` from slot `by` with nothing in the way (no invulnerability).
void shoot(Simulation& sim, int slot, int damage, int by) {
  Actor& target = sim.players[std::size_t(slot)];
  target.invuln = 0;
  target.spawnT = 0;
  sim.hurt(target, damage, target.x - 10, 0, "#fff", &sim.players[std::size_t(by)]);
}

TEST_F(ShellFixture, HitsDeathsAndKillsRumbleThePadOfTheirArcher) {
  struct Case {
    const char* name;
    Mode mode;
    NetMode net; // set after the start, as an online match holds it
    int localSlot;
    int target, damage, by;
    const char* want;
  };
  const Case cases[] = {
      {"local duel, slot 1 hit", Mode::DuelLocal, NetMode::None, 0, 1, 1, 0, "1:0.25:0.45:120"},
      {"local duel, slot 0 killed by slot 1", Mode::DuelLocal, NetMode::None, 0, 0, 99, 1,
       "0:0.90:0.60:450 1:0.35:0.75:200"},
      {"versus AI: the AI has no pad", Mode::DuelAi, NetMode::None, 0, 1, 99, 0, "0:0.35:0.75:200"},
      {"versus AI: the human dies", Mode::DuelAi, NetMode::None, 0, 0, 99, 1, "0:0.90:0.60:450"},
      {"ascent: the climber is hit", Mode::Ascent, NetMode::None, 0, 0, 1, 1, "0:0.25:0.45:120"},
      {"online host: only its own archer, on its first pad", Mode::DuelLocal, NetMode::Host, 0, 1,
       99, 0, "0:0.35:0.75:200"},
      {"online guest in slot 1 is killed", Mode::DuelLocal, NetMode::Guest, 1, 1, 99, 0,
       "0:0.90:0.60:450"},
      {"online guest in slot 1: another's hit", Mode::DuelLocal, NetMode::Guest, 1, 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    // A new shell per case, so the net mode and local slot forced below don't carry over into the
    // next one.
    make();
    shell->play(c.mode);
    Simulation& sim = shell->sim();
    ASSERT_GE(sim.players.size(), 2u) << c.name;
    sim.netMode = c.net;
    sim.localSlot = c.localSlot;
    // Drops whatever starting the match raised, leaving only the shot's own rumbles.
    sim.feel.clear();
    shoot(sim, c.target, c.damage, c.by);
    EXPECT_EQ(drained(sim), c.want) << c.name;
  }
}

TEST_F(ShellFixture, AStepRaisesEachFeelingOnceAndTheQueueIsBounded) {
  shell->play(Mode::DuelLocal);
  Simulation& sim = shell->sim();
  sim.feel.clear();
  shell->frag(); // the local archer kills slot 1
  EXPECT_EQ(drained(sim), "1:0.90:0.60:450 0:0.35:0.75:200");
  // Nothing drains between these raises, so the queue has to stop growing at its capacity.
  for (int i = 0; i < 100; ++i) sim.feel.raise(0, Feel::Hit);
  EXPECT_EQ(sim.feel.pending().size(), FeelQueue::capacity);
}

} // namespace
} // namespace belvane
