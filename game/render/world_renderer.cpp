#include "game/render/world_renderer.hpp"

#include "game/render/archer_renderer.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/effect_renderer.hpp"
#include "game/render/enemy_renderer.hpp"
#include "game/render/overlay_renderer.hpp"
#include "game/render/terrain_renderer.hpp"
#include "game/render/wrap_offsets.hpp"

#include <cmath>

namespace belvane {
namespace {

constexpr float GhostAlpha = 0.55f;

void drawArchers(DisplayList& list, const Simulation& s) {
  for (const Actor& p : s.players) {
    if (p.dead && (p.spawnT <= 0 || !respawnBlinkShown(p.spawnT))) continue;
    const double x = p.x + p.nudgeX;
    const double y = p.y + p.nudgeY;
    for (const WrapOffset& o : wrapOffsets(x, y, p.w, p.h, ArcherWrapMargin)) {
      drawArcher(list, s, p, o.x + p.nudgeX, o.y + p.nudgeY);
    }
  }
}

// The echo is dimmed as a whole; its sprite and wound mark set their own opacity.
void drawGhost(DisplayList& list, const Simulation& s) {
  if (!s.ghost || s.ghost->dead) return;
  list.save();
  list.globalAlpha(GhostAlpha);
  drawArcher(list, s, *s.ghost, 0, 0, GhostAlpha);
  list.restore();
}

} // namespace

bool respawnBlinkShown(double spawnT) {
  return std::fmod(10 * spawnT, 2.0) >= 1;
}

void drawWorld(DisplayList& list, const Simulation& s, double shakeX, double shakeY) {
  list.save();
  // Nothing of the world shows beside the arena: not the copies drawn for wrapping, not a
  // glow, not the picture shaken aside.
  list.beginPath();
  list.rect(0, 0, f32(ArenaW), f32(ArenaH));
  list.clip();
  list.translate(f32(shakeX), f32(shakeY));
  drawBackground(list, s);
  drawPits(list, s);
  drawPlatforms(list, s);
  drawPickups(list, s);
  drawEnemies(list, s);
  drawArchers(list, s);
  drawGhost(list, s);
  drawTrails(list, s);
  drawCrown(list, s);
  drawArrows(list, s);
  drawParticles(list, s);
  drawVignette(list);
  drawSuddenDeath(list, s);
  drawDarkness(list, s);
  list.restore();
}

} // namespace belvane
