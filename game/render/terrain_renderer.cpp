/*
 * Splits the ground by how often it changes. The background and the platform bodies are recorded
 * between beginLayer and endLayer under a key, so whatever their drawing reads must also go into
 * that key, or an outdated picture stays on show. Pits, nova shimmer and trap warnings follow the
 * clock or a trap's timer and are drawn outside the layers. The marks come after the platform
 * layer and so lie over the bodies.
 */
#include "game/render/terrain_renderer.hpp"

#include "game/model/constants.hpp"
#include "game/render/css_color.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/round_rect.hpp"

#include <cmath>

namespace belvane {
namespace {

constexpr Color MissingBackground = hexColor("#0c1016");
constexpr Color PitGlow = rgba(142, 207, 224);

enum class Material { Brick, Wood, Ice };

// A platform without a kind takes the default for its oneWay flag; every kind but ice and wood is
// treated as brick.
Material materialOf(const Platform& p) {
  const std::string_view kind = p.kind.empty() ? defaultKind(p.oneWay) : p.kind;
  if (kind == "ice") return Material::Ice;
  if (kind == "wood") return Material::Wood;
  return Material::Brick;
}

// Only a crack trap whose timer is exactly 0 counts as gone; with a timer above or below 0 the
// body is still drawn. drawPlatforms puts this same result in its key, so the layer is redrawn
// when it changes.
bool collapsed(const Platform& p) {
  return p.trap && *p.trap == "crack" && p.trapT == 0;
}

void drawPlatform(DisplayList& list, const Simulation& s, const Platform& p,
                  const FloorThemeColors& theme) {
  const bool crack = p.trap && *p.trap == "crack";
  if (collapsed(p)) return;
  const Material material = materialOf(p);
  const float x = f32(p.x), y = f32(p.y), w = f32(p.w), h = f32(p.h);

  list.save();
  // Both factors multiply: a crack plate under vertical wrap is drawn at 0.42 * 0.92, about 0.39.
  list.globalAlpha((s.wrapY ? 0.42f : 1.f) * (crack ? 0.92f : 1.f));
  if (material == Material::Ice) {
    list.shadow(hexColor("#8ecfe0"), 16);
  } else {
    list.shadow(parseCssColor(theme.glow), 10);
  }
  switch (material) {
  case Material::Ice:
    list.fillColor(hexColor("#3a6a78"));
    break;
  case Material::Wood:
    list.fillColor(hexColor("#5c3a24"));
    break;
  case Material::Brick:
    list.fillColor(parseCssColor(theme.plat));
    break;
  }
  roundRectPath(list, x, y, w, h, material == Material::Brick ? 2.f : 5.f);
  list.fill();

  // The glow belongs to the body alone; left on, it would be cast again by the top strip and the
  // crack lines.
  list.noShadow();
  list.globalAlpha(s.wrapY ? 0.85f : 1.f);
  switch (material) {
  case Material::Ice:
    list.fillColor(hexColor("#9ed7e4"));
    break;
  case Material::Wood:
    list.fillColor(hexColor("#c48a52"));
    break;
  case Material::Brick:
    list.fillColor(parseCssColor(theme.top));
    break;
  }
  // The strip is 5 units high, so roundRectPath cuts the radius of 4 down to 2.5 at most.
  roundRectPath(list, x, y, w, 5, 4);
  list.fill();

  // Two separate lines in one path, placed by the width: on a plate 100 wide they run from x + 8
  // to x + 45 and from x + 40 to x + 90.
  if (crack) {
    list.strokeColor(rgba(20, 12, 8, 0.55f));
    list.lineWidth(1.5f);
    list.beginPath();
    list.moveTo(x + 8, y + 3);
    list.lineTo(x + 0.45f * w, y + h - 2);
    list.moveTo(x + 0.4f * w, y + 2);
    list.lineTo(x + w - 10, y + h);
    list.stroke();
  }
  list.restore();
}

// What changes from frame to frame: a nova plate's shimmer and the warning of an armed trap.
void drawPlatformMarks(DisplayList& list, const Simulation& s, const Platform& p) {
  const bool nova = p.trap && *p.trap == "nova";
  if (!nova && p.trapT <= 0) return;
  const float x = f32(p.x), y = f32(p.y), w = f32(p.w), h = f32(p.h);
  list.save();
  list.globalAlpha(s.wrapY ? 0.85f : 1.f);
  if (nova) {
    // Runs from 0.1 to 0.6, which makes the opacity below 0.17 to 0.27. Adding p.x shifts the
    // phase, so plates at different places need not pulse together.
    const double shimmer = 0.35 + 0.25 * std::sin(6 * s.time + p.x);
    list.fillColor(rgba(180, 240, 255, f32(0.15 + 0.2 * shimmer)));
    roundRectPath(list, x + 2, y - 3, w - 4, 4, 2);
    list.fill();
  }
  if (p.trapT > 0) { // armed: about to give way or fire
    list.fillColor(rgba(255, 80, 60, 0.35f));
    roundRectPath(list, x, y, w, h, 3);
    list.fill();
  }
  list.restore();
}

} // namespace

// The background and the platforms' bodies stay the same for a whole floor but for a trap that
// gives way, and their glows are the costliest strokes of a frame where the browser draws
// without a GPU: both are layers, drawn once and shown again while their keys stay.

void drawBackground(DisplayList& list, const Simulation& s) {
  const int picture = backgroundIndex(s.bgName);
  // The leading 1, against the 2 in drawPlatforms, keeps the two layers' keys apart. wrapY is part
  // of the key because the strength of the veil depends on it.
  const std::size_t layer = list.beginLayer(LayerKey().add(1).add(picture).add(s.wrapY).value(), 0,
                                            0, f32(ArenaW), f32(ArenaH));
  list.image(picture, 0, 0, f32(ArenaW), f32(ArenaH), MissingBackground);
  // The veil tones the picture down; a name with no picture gets the plain fill only.
  if (picture != MissingPicture) {
    list.fillColor(rgba(8, 9, 12, s.wrapY ? 0.12f : 0.28f));
    list.fillRect(0, 0, f32(ArenaW), f32(ArenaH));
  }
  list.endLayer(layer);
}

void drawPits(DisplayList& list, const Simulation& s) {
  // Swings between 0.28 and 0.52, so the rim line below has an opacity of 0.63 to 0.87.
  const float pulse = f32(0.4 + 0.12 * std::sin(3.2 * s.time));
  for (const PitDef& pit : s.pits) {
    const float x = f32(pit.x), y = f32(pit.y), w = f32(pit.w), h = f32(pit.h);
    // The gradient begins 8 units above the filled rectangle, so the pit's upper edge is already
    // part of the way to the second colour: for a pit 40 deep, 8 of 48 units, or about 0.17.
    list.linearGradient(0, y - 8, 0, y + h,
                        {{0, PitGlow.withAlpha(0.08f + 0.1f * pulse)},
                         {0.35f, rgba(18, 36, 52, 0.45f)},
                         {1, rgba(6, 10, 16, 0.8f)}});
    list.fillRect(x, y, w, h);

    list.strokeColor(PitGlow.withAlpha(0.35f + pulse));
    list.lineWidth(2);
    list.beginPath();
    list.moveTo(x + 4, y + 1);
    list.lineTo(x + w - 4, y + 1);
    list.stroke();

    list.fillColor(rgba(180, 230, 240, 0.08f + 0.08f * pulse));
    list.fillRect(x + 10, y + 6, w - 20, 3);
  }
}

void drawPlatforms(DisplayList& list, const Simulation& s) {
  const FloorThemeColors& theme = s.theme();
  LayerKey key;
  key.add(2).add(s.wrapY).add(theme.plat).add(theme.top).add(theme.glow);
  for (const Platform& p : s.platforms) {
    key.add(p.x).add(p.y).add(p.w).add(p.h).add(p.oneWay).add(p.kind);
    key.add(p.trap ? std::string_view(*p.trap) : std::string_view());
    // The collapsed state goes in rather than trapT itself, since a running timer would change the
    // key each frame and force the bodies to be drawn again.
    key.add(collapsed(p));
  }
  const std::size_t layer = list.beginLayer(key.value(), 0, 0, f32(ArenaW), f32(ArenaH));
  for (const Platform& p : s.platforms) drawPlatform(list, s, p, theme);
  list.endLayer(layer);
  for (const Platform& p : s.platforms) drawPlatformMarks(list, s, p);
}

} // namespace belvane
