#pragma once
// Shared set-up of the simulation tests: a seeded world, scripted input per slot, and small
// arenas built for one behaviour each.
#include "game/model/arena.hpp"
#include "game/model/save_data.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"

#include <array>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace belvane::test {

inline constexpr double Dt = 1.0 / 60.0;

// Frames handed to the simulation per slot; the press flags last one sample.
class ScriptedInput final : public InputSource {
public:
  InputFrame sample(int slot, bool) override {
    if (slot < 0 || slot >= 4) return {};
    InputFrame f = frames[static_cast<std::size_t>(slot)];
    InputFrame& held = frames[static_cast<std::size_t>(slot)];
    held.jumpPressed = held.jumpReleased = held.shootPressed = held.dodgePressed = false;
    held.cycleLeft = held.cycleRight = held.pausePressed = false;
    samples[static_cast<std::size_t>(slot)] += 1;
    return f;
  }
  std::array<InputFrame, 4> frames{};
  std::array<int, 4> samples{};
};

// A closed box: a full-width brick floor at y = 500, nothing else.
inline ArenaDef flatArena() {
  ArenaDef a;
  a.name = "Test Flat";
  a.bg = "crypt";
  a.p1 = {100, 464};
  a.p2 = {800, 464};
  a.p3 = SpawnPoint{300, 464};
  a.p4 = SpawnPoint{600, 464};
  a.platforms.push_back(makePlatform(0, 500, 960, 40, false, 0, "brick"));
  return a;
}

// No platforms at all: bodies fall and wrap.
inline ArenaDef emptyArena() {
  ArenaDef a = flatArena();
  a.name = "Test Void";
  a.platforms.clear();
  return a;
}

class SimTest : public ::testing::Test {
protected:
  // Draws queued in `draws` come first (to pin one chance down), then the seeded generator.
  SimTest() : sim([this] { return draw(); }) {}

  // A duel on a given arena with `fighters` human archers, ready to move and be hit.
  void startDuel(const ArenaDef& arena, int fighters = 2, int goal = 0,
                 Mode mode = Mode::DuelLocal) {
    sim.customDef = arena;
    sim.killGoal = goal;
    sim.pads = fighters;
    sim.fighterCount = fighters;
    sim.start(mode, difficulty, false, defaultSave());
    readyAll();
    sim.audio.clear();
  }

  void startAscent(int floor = 1, std::optional<ArenaDef> custom = std::nullopt) {
    sim.customDef = std::move(custom);
    sim.start(Mode::Ascent, difficulty, false, defaultSave(), floor);
    sim.audio.clear();
  }

  void readyAll() {
    for (Actor& p : sim.players) ready(p);
  }
  static void ready(Actor& p) {
    p.spawnT = 0;
    p.invuln = 0;
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) sim.update(Dt, &input, 0);
  }
  // One archer step with a frame, outside the full update.
  void step(Actor& p, const InputFrame& f) { sim.stepPlayer(p, f, Dt); }

  Actor& p(int slot) { return sim.players[static_cast<std::size_t>(slot)]; }

  Arrow& addArrow(std::string_view kind, double x, double y, double vx, double vy, int owner) {
    Arrow a;
    a.id = sim.nextId();
    a.x = x;
    a.y = y;
    a.vx = vx;
    a.vy = vy;
    a.kind = internArrowKind(kind);
    a.owner = owner;
    a.life = 2.2;
    a.pierce = arrowSpec(kind).pierce;
    sim.arrows.push_back(a);
    return sim.arrows.back();
  }

  Actor& addEnemy(std::string_view kind, double x, double y) {
    sim.enemies.push_back(*sim.makeEnemy(kind, x, y));
    return sim.enemies.back();
  }

  std::vector<SoundEvent> drainSounds() {
    std::vector<SoundEvent> out;
    sim.audio.drain([&](const SoundEvent& e) { out.push_back(e); });
    return out;
  }

  double draw() {
    if (draws.empty()) return gen();
    const double d = draws.front();
    draws.pop_front();
    return d;
  }

  int difficulty = 4;
  std::deque<double> draws;
  SeededRandom gen{12345};
  ScriptedInput input;
  Simulation sim;
};

} // namespace belvane::test
