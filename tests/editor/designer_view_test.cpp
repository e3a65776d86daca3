// The designer view read back from the display list: the layers that depend on the editor's
// state (grid and mirror line, faded waves, handles, hover, rubber band, read-out and note).
#include "game/render/designer_renderer.hpp"
#include "game/render/frame_composer.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/render/list_reader.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

using test::Command;
using test::decode;
using test::withOp;

// Clears the list first, so one list can serve several draws and the commands returned belong to
// the latest alone.
std::vector<Command> draw(const LevelEditor& ed, DisplayList& list) {
  list.clear();
  drawDesigner(list, ed);
  return decode(list);
}

// A FillText command only refers to its text, which the list holds. The list must therefore still
// contain the draw that cmds was decoded from.
std::vector<std::string> texts(const DisplayList& list, const std::vector<Command>& cmds) {
  std::vector<std::string> out;
  for (const Command& c : withOp(cmds, Op::FillText)) out.push_back(test::text(list, c[0]));
  return out;
}

bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Counts the commands that set the mirror line's dash pattern, not the strokes. One that sets
// another pattern, or clears it with fewer arguments, adds nothing.
int dashedLines(const std::vector<Command>& cmds) {
  int n = 0;
  for (const Command& c : withOp(cmds, Op::LineDash)) n += c.args.size() == 3 && c[1] == 6;
  return n;
}

// The third case is the telling one: mirror is on, but without the grid no dashed line may appear.
TEST(DesignerView, TheMirrorLineShowsOnlyWithTheGrid) {
  struct Case {
    bool grid, mirror;
    int dashed;
  };
  for (const Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    LevelEditor ed;
    ed.showGrid = c.grid;
    ed.mirror = c.mirror;
    DisplayList list;
    const auto cmds = draw(ed, list);
    EXPECT_EQ(dashedLines(cmds), c.dashed) << c.grid << c.mirror;
    // 121 vertical and 68 horizontal grid lines, each one moveTo.
    EXPECT_EQ(withOp(cmds, Op::MoveTo).size() >= 189u, c.grid) << c.grid << c.mirror;
  }
}

TEST(DesignerView, OtherWavesAreFadedAndStampsLabelled) {
  LevelEditor ed;
  ed.def.waves = {Wave{{"skeleton", 10, 10}}, Wave{{"rival", 50, 10}, {"imp", 90, 10}}};
  // Waves count from 0, so this selects the rival and the imp and leaves the skeleton's wave to be
  // faded.
  ed.setWave(1);
  DisplayList list;
  const auto cmds = draw(ed, list);
  std::vector<float> alphas;
  for (const Command& c : withOp(cmds, Op::GlobalAlpha)) alphas.push_back(c[0]);
  // The order matters as much as the values: the faded wave sets 0.28, and the last value is 1, so
  // nothing drawn later stays faded.
  EXPECT_EQ(alphas, (std::vector<float>{0.28f, 1, 1}));
  const auto words = texts(list, cmds);
  // A stamp's label is the first three letters of its kind in capitals. Faded stamps keep theirs,
  // as "SKE" shows.
  EXPECT_TRUE(has(words, "SKE") && has(words, "RIV") && has(words, "IMP"));
  EXPECT_TRUE(has(words, "P1") && has(words, "P4"));
}

TEST(DesignerView, SelectionHandlesHoverAndRubberBand) {
  test::EditorDriver d;
  d.tool("select");
  d.click(400, 368); // the ledge: a platform shows its eight handles
  DisplayList list;
  auto handleSquares = [&](const std::vector<Command>& cmds) {
    // Commands carry floats, so the size is converted once and then compared exactly; a handle is
    // a filled square of just that size.
    const auto size = float(d.ed.handleBox);
    int n = 0;
    for (const Command& c : withOp(cmds, Op::FillRect)) n += c[2] == size && c[3] == size;
    return n;
  };
  auto cmds = draw(d.ed, list);
  EXPECT_EQ(handleSquares(cmds), 8);
  // The selection outline two units outside the box, the hover outline one unit outside.
  const auto strokes = withOp(cmds, Op::StrokeRect);
  auto outlined = [&](float x, float y, float w, float h) {
    return std::any_of(strokes.begin(), strokes.end(), [&](const Command& c) {
      return c[0] == x && c[1] == y && c[2] == w && c[3] == h;
    });
  };
  // Both outlines surround the same ledge, at (380, 360) and 200 by 16: two units out gives 378,
  // 358, 204, 20 and one unit out gives 379, 359, 202, 18. Whole numbers of this size are exact in
  // a float, so == is enough.
  EXPECT_TRUE(outlined(378, 358, 204, 20));
  EXPECT_TRUE(outlined(379, 359, 202, 18));

  d.click(90, 470); // P1: a spawn point has no handles
  cmds = draw(d.ed, list);
  EXPECT_EQ(handleSquares(cmds), 0);
  const auto spawnStrokes = withOp(cmds, Op::StrokeRect);
  EXPECT_TRUE(std::any_of(spawnStrokes.begin(), spawnStrokes.end(),
                          [](const Command& c) { return c[0] == 78 && c[2] == 26; }));

  d.tool("brick");
  d.ed.mirror = true;
  // The press has no release, so the drag is still open and the rubber band is part of the
  // drawing.
  d.press(96, 96);
  d.move(136, 120);
  cmds = draw(d.ed, list);
  int bands = 0, mirrored = 0;
  for (const Command& c : withOp(cmds, Op::StrokeRect)) {
    // The band runs from the press to the pointer: 136 - 96 = 40 wide and 120 - 96 = 24 high. Its
    // mirror image starts at 960 - 96 - 40 = 824.
    bands += c[0] == 96 && c[1] == 96 && c[2] == 40 && c[3] == 24;
    mirrored += c[0] == 824 && c[2] == 40;
  }
  EXPECT_EQ(bands, 1);
  EXPECT_EQ(mirrored, 1);
}

TEST(DesignerView, ReadoutAndFadingNote) {
  test::EditorDriver d;
  // The read-out shows the nearest multiples of 8: 333 becomes 336 and 101 becomes 104. Further
  // down, -20 lies halfway between two of them and goes up to -16.
  d.move(333, 101);
  d.ed.note("Floor filled");
  // Set after note, so that this remaining time is the one drawn. Below one second it serves as
  // the note's opacity, hence the 0.4 in the colour looked for.
  d.ed.statusT = 0.4;
  DisplayList list;
  auto cmds = draw(d.ed, list);
  auto words = texts(list, cmds);
  EXPECT_TRUE(has(words, "336, 104"));
  EXPECT_TRUE(has(words, "Floor filled"));
  bool faded = false;
  for (const Command& c : withOp(cmds, Op::FillColor)) {
    faded |= test::sameColor(c, rgba(126, 200, 196, 0.4f));
  }
  EXPECT_TRUE(faded) << "the note fades during its last second";
  // At zero the note must be gone altogether, not drawn with an opacity of 0.
  d.ed.statusT = 0;
  cmds = draw(d.ed, list);
  EXPECT_FALSE(has(texts(list, cmds), "Floor filled"));
  d.move(-20, -20); // left of and above the arena
  EXPECT_TRUE(has(texts(list, draw(d.ed, list)), "-16, -16"));
}

TEST(DesignerView, CursorLinesCrossTheArenaOnlyWhileThePointerIsOverIt) {
  // Beside the arena the page shows through: a line at the pointer's row or column there would
  // cross the panels' background.
  test::EditorDriver d;
  // Draws afresh and counts the lines ending on the right edge at the pointer's row or on the
  // bottom edge at its column, so a pointer over the arena gives two.
  const auto cursorLines = [&](DisplayList& list) {
    int n = 0;
    for (const Command& c : withOp(draw(d.ed, list), Op::LineTo)) {
      n += (c[0] == 960 && c[1] == float(d.ed.hover.y)) ||
           (c[0] == float(d.ed.hover.x) && c[1] == 540);
    }
    return n;
  };
  DisplayList list;
  d.move(333, 101);
  EXPECT_EQ(cursorLines(list), 2);
  // One point beyond each side of the 960 by 540 arena: left, above, right and below. In each, one
  // coordinate is still in range, so a check on a single axis would let a line through.
  for (const auto& [x, y] :
       {std::pair{-20.0, 200.0}, {500.0, -20.0}, {1000.0, 200.0}, {500.0, 560.0}}) {
    d.move(x, y);
    EXPECT_EQ(cursorLines(list), 0) << x << ", " << y;
  }
}

TEST(DesignerView, TheFrameComposerDrawsItOnTheEditorScreen) {
  LevelEditor ed;
  const EditorPainter painter(ed);
  // A constant in place of random numbers makes the composed frame the same on each run.
  Simulation sim([] { return 0.5; });
  sim.screen = Screen::Editor;
  FrameInput frame;
  frame.view = {.scale = 1, .ox = 0, .oy = 0, .cw = 960, .ch = 540};
  // The frame holds only a pointer, so the painter, and the editor it was built from, must live
  // until composeFrame returns.
  frame.designer = &painter;
  DisplayList list;
  composeFrame(list, sim, frame);
  const auto images = withOp(decode(list), Op::Image);
  // An ASSERT, because the next line reads the first image and would run outside an empty result.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][0], 16) << "the blank arena's crypt background";
}

} // namespace
} // namespace belvane
