#pragma once
// Worlds for the renderer's tests and benchmark, set up field by field so each case shows
// exactly the thing it is about (no match flow runs).
#include "game/model/builtin_arenas.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"

#include <cstdio>
#include <memory>

namespace belvane::test {

inline Actor makeArcher(int slot, double x, double y) {
  Actor a;
  a.id = 100 + slot;
  a.slot = slot;
  a.x = x;
  a.y = y;
  a.w = 22;
  a.h = 36;
  a.hp = a.maxHp = 2;
  a.arrow = "bolt";
  return a;
}

inline Actor makeEnemyAt(std::string_view kind, double x, double y, double w = 28, double h = 24,
                         int hp = 2) {
  Actor e;
  e.id = 200;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  e.hp = e.maxHp = hp;
  return e;
}

// A simulation in a match screen with nothing in it, on the "crypt" background.
struct Scene {
  SeededRandom gen{7};
  std::unique_ptr<Simulation> sim = std::make_unique<Simulation>([this] { return gen(); });

  Scene() {
    sim->screen = Screen::Playing;
    sim->mode = Mode::DuelLocal;
    sim->bgName = "crypt";
  }
  Simulation& operator*() { return *sim; }
  Simulation* operator->() { return sim.get(); }

  void loadPlatforms(const ArenaDef& def) {
    sim->platforms.clear();
    for (const PlatformDef& d : def.platforms) {
      Platform p;
      static_cast<PlatformDef&>(p) = d;
      sim->platforms.push_back(p);
    }
    sim->pits = def.pits;
    sim->bgName = def.bg;
    sim->wrapY = def.wrapY;
  }
};

// A crowded duel frame: four archers (one across an edge, one in a corner, one wounded), the
// mirror ghost, 48 arrows of every kind, 400 particles, frost trails, the crown in sudden death,
// trap platforms, a pit and the Darkness with five torches.
inline void fillBusyDuel(Scene& scene) {
  Simulation& s = *scene;
  scene.loadPlatforms(BuiltinArenas.floor(3));
  s.pits.push_back({400, 520, 160, 20});
  s.wrapY = true;
  for (std::size_t i = 0; i < s.platforms.size(); ++i) {
    if (i % 3 == 0) s.platforms[i].trap = "crack";
    if (i % 3 == 1) s.platforms[i].trap = "nova";
    if (i % 2 == 0) s.platforms[i].trapT = 0.4;
  }
  s.players = {makeArcher(0, 480, 300), makeArcher(1, -8, 200), makeArcher(2, 940, 510),
               makeArcher(3, 700, 120)};
  s.players[3].hp = 1;
  s.players[1].invuln = 0.5;
  s.players[2].anim = Anim::Run;
  s.ghost = makeArcher(0, 300, 260);
  const std::string_view kinds[] = {"bolt", "bomb", "frost", "pierce", "seeker"};
  for (int i = 0; i < 48; ++i) {
    Arrow a;
    a.x = (i * 97) % 960;
    a.y = (i * 53) % 540;
    a.vx = 400 - i * 17;
    a.vy = i * 11 - 200;
    a.kind = kinds[i % 5];
    a.frame = i % 4;
    s.arrows.push_back(a);
  }
  const std::string_view colors[] = {"#c96b56", "#e8c44a", "#7ec8c4", "#f2f0eb"};
  for (int i = 0; i < 400; ++i) {
    Particle p;
    p.x = (i * 37) % 960;
    p.y = (i * 23) % 540;
    p.max = 0.5;
    p.life = 0.05 + (i % 10) * 0.05;
    p.size = 2 + i % 4;
    p.color = colors[i % 4];
    p.kind = i % 20 == 0 ? ParticleKind::Ring : ParticleKind::Spark;
    if (i % 50 == 0) {
      p.kind = ParticleKind::Text;
      char label[16];
      std::snprintf(label, sizeof label, "+%d", 80 * (i / 50 + 1));
      p.text = label;
    }
    s.particles.push_back(p);
  }
  for (int i = 0; i < 60; ++i) s.trails.push_back({100.0 + i * 4, 400, 1.4 - i * 0.02});
  s.crown.alive = true;
  s.crown.x = 470;
  s.crown.y = 80;
  s.sudden = true;
  s.clock = 78;
  s.rules.dark = true;
  s.torches = {{240, 120}, {720, 120}, {480, 300}, {120, 420}, {840, 420}};
}

} // namespace belvane::test
