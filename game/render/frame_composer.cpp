/*
 * Starts each frame from an empty list and a known transform, then hands over to one of three
 * painters chosen by the simulation's screen. The match is the fallback, so a new Screen value
 * shows the world unless it is handled before that.
 */
#include "game/render/frame_composer.hpp"

#include "game/render/draw_util.hpp"
#include "game/render/title_renderer.hpp"
#include "game/render/world_renderer.hpp"

#include <cmath>

namespace belvane {

bool showsTitle(Screen screen) {
  return screen == Screen::Menu || screen == Screen::How || screen == Screen::Lobby ||
         screen == Screen::Options;
}

void composeFrame(DisplayList& list, const Simulation& s, const FrameInput& frame) {
  list.clear();
  list.setTransform(1, 0, 0, 1, 0, 0);
  list.fillColor(hexColor("#08090c"));
  list.fillRect(0, 0, f32(frame.view.cw), f32(frame.view.ch));
  const float scale = f32(frame.view.scale);
  list.setTransform(scale, 0, 0, scale, f32(frame.view.ox), f32(frame.view.oy));
  list.smoothing(true);

  if (showsTitle(s.screen)) {
    drawTitle(list, frame.seconds);
  } else if (s.screen == Screen::Editor) {
    if (frame.designer) frame.designer->drawDesigner(list, s.colourVision);
  } else {
    // Shaken by whole pixels of the screen, so the world's layers keep their pixel grid.
    const auto snap = [&](double units) {
      // At scale 1.5 a shake of 3 units is 4.5 pixels, rounded to 5 and returned as 3.33 units;
      // the test on scale avoids dividing by 0.
      return scale > 0 ? std::round(units * scale) / scale : units;
    };
    drawWorld(list, s, snap(frame.shakeX), snap(frame.shakeY));
  }
}

} // namespace belvane
