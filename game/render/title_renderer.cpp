/*
 * Paints the title picture, a veil and one soft disc, whose place follows from the given seconds
 * alone.
 */
#include "game/render/title_renderer.hpp"

#include "game/model/constants.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"

#include <cmath>

namespace belvane {

void drawTitle(DisplayList& list, double seconds) {
  const float w = f32(ArenaW), h = f32(ArenaH);
  list.image(backgroundIndex("title"), 0, 0, w, h, hexColor("#08090c"));
  list.fillColor(rgba(8, 9, 12, 0.42f));
  list.fillRect(0, 0, w, h);
  list.fillColor(rgba(126, 200, 196, 0.08f));
  list.beginPath();
  // The centre swings between x = 160 and x = 200, there and back in about 21 seconds (2 pi /
  // 0.3).
  list.arc(f32(180 + 20 * std::sin(0.3 * seconds)), 120, 160, 0, FullTurn);
  list.fill();
}

} // namespace belvane
