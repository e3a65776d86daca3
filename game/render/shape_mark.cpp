#include "game/render/shape_mark.hpp"

#include "game/render/draw_util.hpp"

namespace belvane {

void drawShapeMark(DisplayList& list, SlotShape shape, float cx, float cy, float size,
                   Color color) {
  const float h = size / 2;
  list.beginPath();
  switch (shape) {
  case SlotShape::Circle:
    list.arc(cx, cy, h, 0, FullTurn);
    break;
  case SlotShape::Triangle:
    // Point up; the centre of its box, not of its area, on the given point.
    list.moveTo(cx, cy - h);
    list.lineTo(cx + h, cy + h);
    list.lineTo(cx - h, cy + h);
    break;
  case SlotShape::Square:
    // A little smaller than its box, so that it weighs as much as the others.
    list.rect(cx - 0.82f * h, cy - 0.82f * h, 1.64f * h, 1.64f * h);
    break;
  case SlotShape::Diamond:
    list.moveTo(cx, cy - h);
    list.lineTo(cx + h, cy);
    list.lineTo(cx, cy + h);
    list.lineTo(cx - h, cy);
    break;
  }
  list.closePath();
  list.lineJoin(Join::Round);
  list.strokeColor(hexColor("#08090c").withAlpha(0.85f));
  list.lineWidth(2.2f);
  list.stroke();
  list.fillColor(color);
  list.fill();
}

} // namespace belvane
