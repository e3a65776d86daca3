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
  d.drag(400, 368, 420, 368); // warm up: a move of the piece under (400, 368), which stays selected
  DisplayList list;
  drawDesigner(list, d.ed);
  // Press the selected piece in the middle of its box, out of every handle's reach, so the
  // gesture is a move and not a resize.
  ASSERT_TRUE(d.ed.selected);
  const EditorRect start = *d.ed.box(*d.ed.selected);
  const double cx = d.ed.snap(start.x + start.w / 2), cy = d.ed.snap(start.y + start.h / 2);
  ASSERT_FALSE(d.ed.handleAt(cx, cy)) << cx << ", " << cy;
  const std::size_t snapshots = d.ed.undo.size();
  d.press(cx, cy);
  ASSERT_TRUE(d.ed.moving);
  ASSERT_FALSE(d.ed.resizing);
  EXPECT_EQ(d.ed.undo.size(), snapshots) << "a press alone records nothing";
  d.move(cx + 8, cy); // the first step of the move records the gesture's snapshot
  EXPECT_EQ(d.ed.undo.size(), snapshots + 1);
  const long before = test::allocationCount();
  for (int i = 0; i < 60; ++i) {
    d.move(cx + 4 * i, cy + i);
    list.clear();
    drawDesigner(list, d.ed);
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
  // The piece went along, whole: moved by the last step's snapped offset, its size kept.
  const EditorRect end = *d.ed.box(*d.ed.selected);
  EXPECT_EQ(end.w, start.w);
  EXPECT_EQ(end.h, start.h);
  EXPECT_EQ(end.x - start.x, d.ed.snap(cx + 4 * 59) - cx);
  EXPECT_EQ(end.y - start.y, d.ed.snap(cy + 59) - cy);
}

} // namespace
} // namespace belvane
