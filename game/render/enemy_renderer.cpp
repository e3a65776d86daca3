/*
 * Draws each enemy that is not dead as a sprite at its wrap offsets, then puts the King's label
 * and the health bar over it. Those two are drawn once, at the body's own position, and do not
 * follow the wrapped copies.
 */
#include "game/render/enemy_renderer.hpp"

#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/sheet_filters.hpp"
#include "game/render/wrap_offsets.hpp"

#include <algorithm>
#include <cstdio>

namespace belvane {
namespace {

// The sprite overhangs the body: 1.85 x its width, 1.7 x its height, feet 2 units lower.
constexpr double SpriteScaleW = 1.85;
constexpr double SpriteScaleH = 1.7;
constexpr double SpriteDrop = 2;

int enemySheet(const Actor& e) {
  // A rival borrows the skeleton's sheet; any other kind is itself the sheet name, and one that is
  // not in the list gives MissingPicture.
  return sheetIndex(e.kind == "rival" ? std::string_view("skeleton") : e.kind);
}

void drawKingLabel(DisplayList& list, const Actor& king) {
  char text[24];
  std::snprintf(text, sizeof text, "KING %d/4", king.kingHits);
  list.font(KingFont);
  list.textAlign(Align::Center);
  list.fillColor(hexColor("#e8c44a"));
  list.fillText(text, f32(king.x + king.w / 2), f32(king.y - 12));
}

void drawHealthBar(DisplayList& list, const Actor& e) {
  const double share = e.maxHp > 0 ? std::clamp(double(e.hp) / e.maxHp, 0.0, 1.0) : 0;
  list.fillColor(rgba(0, 0, 0, 0.45f));
  list.fillRect(f32(e.x), f32(e.y - 7), f32(e.w), 3);
  list.fillColor(hexColor("#c96b56"));
  list.fillRect(f32(e.x), f32(e.y - 7), f32(e.w * share), 3);
}

void drawEnemy(DisplayList& list, const Actor& e) {
  const double dw = SpriteScaleW * e.w;
  const double dh = SpriteScaleH * e.h;
  // Centred across the body and aligned at the feet: a 40 x 40 body at (100, 100) gets a 74 x 68
  // sprite at (83, 74), whose lower edge is at 142.
  const double dx = e.x + e.w / 2 - dw / 2;
  const double dy = e.y + e.h + SpriteDrop - dh;
  // The King's tint wins over the rival's when both apply.
  const std::string_view tint = e.king ? KingTint : (e.kind == "rival" ? RivalTint : "");
  const bool flash = e.flash > 0;
  const float alpha = e.slow > 0 ? 0.85f : 1.f;
  const int sheet = enemySheet(e);

  // The flash goes on the context; a tint given to the sprite replaces it.
  if (flash) list.filter(EnemyFlashFilter);
  for (const WrapOffset& o : wrapOffsets(e.x, e.y, e.w, e.h, EnemyWrapMargin)) {
    list.sprite(sheet, e.frame, f32(dx + o.x), f32(dy + o.y), f32(dw), f32(dh), e.facing < 0, alpha,
                tint);
  }
  // Reset here, or the label, the bar and the next enemies would be drawn through the flash too.
  if (flash) list.filter("none");

  if (e.king) drawKingLabel(list, e);
  if (e.hp < e.maxHp) drawHealthBar(list, e);
}

} // namespace

void drawEnemies(DisplayList& list, const Simulation& s) {
  for (const Actor& e : s.enemies) {
    if (!e.dead) drawEnemy(list, e);
  }
}

} // namespace belvane
