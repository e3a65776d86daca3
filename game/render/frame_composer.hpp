#pragma once
// One animation frame of the canvas, as the shell asks for it: the display list is emptied, the
// whole canvas cleared to the page colour under the identity transform, then the letterbox view
// transform set (smoothing on) and the screen's picture drawn in arena units: the title backdrop
// on the menu screens, the designer's view on "editor", the match on every other screen.
#include "game/input/view_transform.hpp"
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

// The designer's view, drawn on the "editor" screen; the designer supplies it.
class DesignerPainter {
public:
  virtual ~DesignerPainter() = default;
  // `vision` is the page's palette, for the spawn markers.
  virtual void drawDesigner(DisplayList& list, ColourVision vision) const = 0;
};

struct FrameInput {
  ViewTransform view;                        // scale, ox, oy and the canvas backing size cw x ch
  double seconds = 0;                        // page clock, for the title backdrop
  double shakeX = 0, shakeY = 0;             // shake offsets of this frame, units
  const DesignerPainter* designer = nullptr; // nothing is drawn on "editor" without it
};

void composeFrame(DisplayList& list, const Simulation& s, const FrameInput& frame);

// Whether a screen shows the title backdrop ("menu", "how", "lobby", "options").
bool showsTitle(Screen screen);

} // namespace belvane
