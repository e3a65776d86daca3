// Proof that the designer's frame allocates nothing while nothing changes: this binary counts
// every global allocation. A tick and a draw size their buffers once; after that, ticks with the
// pointer resting or moving, a rubber band being dragged and a piece being moved allocate nothing.
#include "game/render/designer_renderer.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

TEST(EditorNoAllocation, SteadyAndGestureFramesAllocateNothing) {
  test::EditorDriver d;
  d.ed.def.waves = {Wave(12, {"skeleton", 300, 100}), Wave(6, {"bat", 500, 100}), Wave{}};
  d.ed.def.pits = {{400, 520, 160, 20}};
  d.ed.mirror = true;
  d.ed.note("Mirror on");
  d.hold({"ShiftLeft"});
  DisplayList list;
  const auto frame = [&] {
    d.tick();
    list.clear();
    drawDesigner(list, d.ed);
  };
  // Warm up: a resting pointer, a drag of each kind, so every buffer has its size. The first
  // frame sizes the list, which shows the counter counts in this binary.
  const long warming = test::allocationCount();
  frame();
  EXPECT_GT(test::allocationCount() - warming, 0);
  d.drag(96, 96, 400, 300);
  d.tool("select");
  d.drag(400, 368, 600, 400);
  d.tool("brick");
  frame();

  const long before = test::allocationCount();
  for (int i = 0; i < 60; ++i) frame(); // resting
  d.mouse.down = true;
  for (int i = 0; i < 60; ++i) { // dragging out a rectangle
    d.mouse.x = 20 + 5 * i;
    d.mouse.y = 30 + 3 * i;
    frame();
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
}

TEST(EditorNoAllocation, MovingAPieceAllocatesOnlyItsOneSnapshot) {
  test::EditorDriver d;
  d.tool("select");
  d.drag(400, 368, 420, 368); // warm up
  DisplayList list;
  drawDesigner(list, d.ed);
  d.press(400, 368); // the press records the gesture's snapshot
  const long before = test::allocationCount();
  for (int i = 0; i < 60; ++i) {
    d.move(400 + 4 * i, 368 + i);
    list.clear();
    drawDesigner(list, d.ed);
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
}

} // namespace
} // namespace belvane
