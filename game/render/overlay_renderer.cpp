#include "game/render/overlay_renderer.hpp"

#include "game/model/constants.hpp"
#include "game/render/draw_util.hpp"

#include <cmath>

namespace belvane {
namespace {

constexpr float W = f32(ArenaW);
constexpr float H = f32(ArenaH);

// One full circle as its own sub-path of the current path.
void addCircle(DisplayList& list, double x, double y, double radius) {
  list.moveTo(f32(x + radius), f32(y));
  list.arc(f32(x), f32(y), f32(radius), 0, FullTurn);
}

} // namespace

void drawVignette(DisplayList& list) {
  list.linearGradient(0, 0, 0, H, {{0, rgba(8, 9, 12, 0.18f)}, {1, rgba(8, 9, 12, 0.35f)}});
  list.fillRect(0, 0, W, H);
}

void drawSuddenDeath(DisplayList& list, const Simulation& s) {
  if (!s.sudden) return;
  // The same rectangle outside which the shrinking floor hurts.
  const double m = 40 + 160 * clamp((s.clock - 70) / 20, 0, 1);
  list.strokeColor(rgba(255, 80, 70, f32(0.45 + 0.15 * std::sin(6 * s.time))));
  list.lineWidth(3);
  list.strokeRect(f32(m), f32(0.45 * m), f32(ArenaW - 2 * m), f32(ArenaH - 0.9 * m));
}

void drawDarkness(DisplayList& list, const Simulation& s) {
  if (!s.rules.dark) return;
  // The arena and every light in one path: the even-odd rule leaves each light clear (and
  // darkens again where two lights overlap).
  list.fillColor(rgba(4, 6, 10, 0.86f));
  list.beginPath();
  list.rect(0, 0, W, H);
  for (const Actor& p : s.players) {
    if (p.dead) continue;
    addCircle(list, p.x + p.w / 2, p.y + 0.4 * p.h,
              p.slot == s.localSlot ? LocalLightRadius : OtherLightRadius);
  }
  for (const TorchPoint& t : s.torches) addCircle(list, t.x, t.y, TorchLightRadius);
  list.fillEvenOdd();

  for (const TorchPoint& t : s.torches) {
    list.fillColor(rgba(255, 180, 80, f32(0.45 + 0.2 * std::sin(8 * s.time + t.x))));
    list.beginPath();
    list.arc(f32(t.x), f32(t.y), 3.5f, 0, FullTurn);
    list.fill();
  }
}

} // namespace belvane
