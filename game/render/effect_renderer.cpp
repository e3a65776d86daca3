/*
 * Appends the loose objects of the match to the display list, each function walking one part of
 * the simulation and keeping no state of its own. Fill colours and paths are left as they were
 * last set, so later drawing has to set its own. Only the crown and the arrows save and restore,
 * as a shadow or a transform would otherwise spill onto whatever is drawn next.
 */
#include "game/render/effect_renderer.hpp"

#include "game/render/css_color.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/wrap_offsets.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {
namespace {

constexpr Color Gold = hexColor("#e8c44a");

Color pickupColor(std::string_view kind) {
  if (kind == "heart") return hexColor("#c96b56");
  if (kind == "gold") return Gold;
  // Any kind other than a heart or gold is looked up as an arrow kind and takes that arrow's
  // colour.
  return parseCssColor(arrowSpec(kind).color);
}

} // namespace

void drawPickups(DisplayList& list, const Simulation& s) {
  for (const Pickup& p : s.pickups) {
    list.fillColor(pickupColor(p.kind));
    list.beginPath();
    list.arc(f32(p.x + 9), f32(p.y + 9 + 4 * std::sin(5 * p.bob)), 7, 0, FullTurn);
    list.fill();
  }
}

void drawTrails(DisplayList& list, const Simulation& s) {
  for (const Trail& t : s.trails) {
    list.fillColor(rgba(142, 207, 224, f32(0.35 * std::max(0.0, t.life))));
    list.beginPath();
    list.ellipse(f32(t.x), f32(t.y), 11, 6, 0, 0, FullTurn);
    list.fill();
  }
}

void drawCrown(DisplayList& list, const Simulation& s) {
  // A holder of 0 or more keeps the crown drawn even when it is not alive.
  if (!s.crown.alive && s.crown.holder < 0) return;
  const float cx = f32(s.crown.x + 10);
  const float cy = f32(s.crown.y + 6);
  list.save();
  list.shadow(Gold, 16);
  list.fillColor(Gold);
  list.beginPath();
  list.moveTo(cx - 10, cy + 6);
  list.lineTo(cx - 8, cy - 6);
  list.lineTo(cx - 3, cy + 1);
  list.lineTo(cx, cy - 8);
  list.lineTo(cx + 3, cy + 1);
  list.lineTo(cx + 8, cy - 6);
  list.lineTo(cx + 10, cy + 6);
  list.closePath();
  list.fill();
  list.restore();
}

void drawArrows(DisplayList& list, const Simulation& s) {
  for (const Arrow& a : s.arrows) {
    const int sheet = arrowSheet(a.kind); // a golden shot is a "pierce" and looks like one
    const float angle = f32(std::atan2(a.vy, a.vx));
    for (const WrapOffset& o : wrapOffsets(a.x, a.y, a.w, a.h, ArrowWrapMargin)) {
      list.save();
      // The origin moves to the centre of the arrow's box, so the rotation turns about it and the
      // corner at (-18, -10) centres the 36 x 20 sprite.
      list.translate(f32(a.x + a.w / 2 + o.x), f32(a.y + a.h / 2 + o.y));
      list.rotate(angle);
      list.sprite(sheet, a.frame, -18, -10, 36, 20, false);
      list.restore();
    }
  }
}

void drawParticles(DisplayList& list, const Simulation& s) {
  if (s.particles.empty()) return;
  for (const Particle& p : s.particles) {
    // Without a positive max there is nothing to divide by: the particle counts as full while it
    // has life, else as spent.
    const double share = p.max > 0 ? p.life / p.max : (p.life > 0 ? 1 : 0);
    list.globalAlpha(f32(std::clamp(share, 0.0, 1.0)));
    const Color color = parseCssColor(p.color);
    switch (p.kind) {
    case ParticleKind::Ring:
      list.strokeColor(color);
      list.lineWidth(2);
      list.beginPath();
      // The ring widens as life runs out: at half its life a ring of size 10 has a radius of 0.5 *
      // 3 * 10 = 15. A share above 1 would make the radius negative, hence the floor at 0.
      list.arc(f32(p.x), f32(p.y), f32(std::max(0.0, (1 - share) * 3 * p.size)), 0, FullTurn);
      list.stroke();
      break;
    case ParticleKind::Text:
      list.fillColor(color);
      list.font(ParticleFont);
      list.textAlign(Align::Center);
      list.fillText(p.text, f32(p.x), f32(p.y));
      break;
    case ParticleKind::Spark:
      list.fillColor(color);
      list.fillRect(f32(p.x), f32(p.y), f32(p.size), f32(p.size));
      break;
    }
  }
  // Each particle sets its own opacity; one reset after the last serves them all.
  list.globalAlpha(1);
}

} // namespace belvane
