// The editing model driven by pointer and keys as the shell drives it: drawing, mirror drawing,
// moving and resizing with their limits, the history, waves, erasing and the shortcuts.
#include "game/model/arena_templates.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::EditorDriver;

// A bare rectangle, so that drawn platforms and pits can be compared by position and size alone.
// Material, theme and trap are left out and checked separately where a test cares about them.
struct Piece {
  double x, y, w, h;
  // Exact comparison of doubles holds here because the expected coordinates are whole numbers,
  // which a double stores without rounding.
  bool operator==(const Piece&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Piece. Without it a failed comparison prints the raw bytes of the struct.
void PrintTo(const Piece& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", " << p.w << ", " << p.h << ")";
}

// The pieces a gesture added beyond the blank arena's three platforms.
std::vector<Piece> addedPlatforms(const LevelEditor& ed) {
  std::vector<Piece> out;
  // Index 3 is right only while the blank arena has three platforms and the gesture appends. After
  // a removal the later pieces shift down and this would skip an added one. With three platforms
  // or fewer the result is empty.
  for (std::size_t i = 3; i < ed.def.platforms.size(); ++i) {
    const PlatformDef& p = ed.def.platforms[i];
    out.push_back({p.x, p.y, p.w, p.h});
  }
  return out;
}

// Takes the whole list with no offset, because the blank arena starts without pits.
std::vector<Piece> pits(const LevelEditor& ed) {
  std::vector<Piece> out;
  for (const PitDef& p : ed.def.pits) out.push_back({p.x, p.y, p.w, p.h});
  return out;
}

TEST(EditorStart, FieldsStartAsDocumented) {
  const LevelEditor ed;
  EXPECT_EQ(ed.def, blankArena());
  EXPECT_FALSE(ed.id);
  EXPECT_EQ(ed.tool, Tool::Brick);
  EXPECT_EQ(ed.spawnSlot, 0);
  EXPECT_EQ(ed.enemyKind, "slime");
  EXPECT_EQ(ed.wave, 0);
  // The optionals are tested as booleans in one expression, so a failure says that some state is
  // set but not which.
  EXPECT_FALSE(ed.selected || ed.hovered || ed.drawing || ed.moving || ed.resizing);
  EXPECT_FALSE(ed.dirty || ed.mirror);
  EXPECT_TRUE(ed.snapOn && ed.showGrid);
  EXPECT_EQ(ed.grid, 8);
  EXPECT_TRUE(ed.undo.empty() && ed.redo.empty());
}

// A half goes towards positive infinity, not away from zero: 4 gives 8, but -4 gives 0.
// std::round(x / 8) * 8 would turn -4 into -8 and fail here.
TEST(EditorSnap, RoundsToTheGridWithHalvesUp) {
  const LevelEditor ed;
  // The values sit on both sides of each tipping point. With floor(x / 8 + 0.5) * 8, 11.9 gives
  // floor(1.9875) = 1 and so 8, 12 gives 16, and -4.1 gives floor(-0.0125) = -1 and so -8.
  const std::pair<double, double> cases[] = {{0, 0},    {3.9, 0}, {4, 8},     {11.9, 8}, {12, 16},
                                             {-3.9, 0}, {-4, 0},  {-4.1, -8}, {-12, -8}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ed.snap(in), out) << in;
}

TEST(EditorWorld, MapsPagePixelsThroughTheLetterbox) {
  // A 1000 x 1000 CSS canvas at device ratio 2: backing 2000 x 2000, scale 2.0833, bars of
  // 437.5 canvas pixels above and below.
  const LevelEditor ed;
  // dw and dh are the size in page pixels, cw and ch the backing size, so their ratio of 2 is
  // applied before the bar and the scale are taken out.
  EditorView v{
      .scale = 2000.0 / 960, .ox = 0, .oy = 437.5, .cw = 2000, .ch = 2000, .dw = 1000, .dh = 1000};
  // Page 500 is backing pixel 1000. Across, 1000 / 2.0833 = 480; down, (1000 - 437.5) / 2.0833 =
  // 270, which the grid rounds to 272.
  EXPECT_EQ(ed.world(500, 500, v), (Vec2{480, 272})); // the arena's centre, 270 snapped
  // Nothing is clamped to the arena: (0 - 437.5) / 2.0833 = -210, which snaps to -208.
  EXPECT_EQ(ed.world(0, 0, v), (Vec2{0, -208}));      // in the bar above the arena
  // A canvas not laid out yet (sizes 0) maps one to one.
  EXPECT_EQ(ed.world(100, 51, EditorView{}), (Vec2{104, 48}));
}

// One drag from (x0, y0) to (x1, y1) on a blank arena and the pieces it should leave. The lists
// are compared in order, so a mirrored copy has to follow its original.
struct DrawCase {
  const char* name;
  const char* tool;
  double x0, y0, x1, y1;
  bool shift, mirror;
  std::vector<Piece> platforms; // added platforms, in list order
  std::vector<Piece> pits;
};

// Covers the size rules of drawing. An 8 x 8 result counts as a click and adds nothing, and one
// longer side is enough to make a piece, which then grows to its minimum. Bricks reach at least 16
// x 16, one-way ledges are 16 high whatever the drag, and pits reach at least 24 x 16.
TEST(EditorDrawing, DraggedRectanglesBecomePiecesWithTheirMinimums) {
  // The wood click ends at 100, which snaps to 104, so its rectangle is still one 8 x 8 step. A
  // mirrored piece lands at 960 - x - w: 960 - 96 - 40 = 824 for the brick and 960 - 96 - 64 = 800
  // for the pit. Shift takes the longer side and keeps the pressed corner, so (200, 200) to (160,
  // 184) grows up to y = 160.
  const DrawCase cases[] = {
      {"a click adds nothing", "brick", 96, 96, 96, 96, false, false, {}, {}},
      {"a click with wood adds nothing", "wood", 96, 96, 100, 100, false, false, {}, {}},
      {"16 x 8 makes a 16 x 16 brick",
       "brick",
       96,
       96,
       112,
       104,
       false,
       false,
       {{96, 96, 16, 16}},
       {}},
      {"wood 8 x 40 makes a 16 x 16 ledge",
       "wood",
       96,
       96,
       104,
       136,
       false,
       false,
       {{96, 96, 16, 16}},
       {}},
      {"ice is a 16-high ledge", "ice", 96, 96, 200, 160, false, false, {{96, 96, 104, 16}}, {}},
      {"dragging up and left", "brick", 200, 200, 120, 168, false, false, {{120, 168, 80, 32}}, {}},
      {"shift squares 40 x 16 into 40 x 40",
       "brick",
       96,
       96,
       136,
       112,
       true,
       false,
       {{96, 96, 40, 40}},
       {}},
      {"shift squares up and left",
       "brick",
       200,
       200,
       160,
       184,
       true,
       false,
       {{160, 160, 40, 40}},
       {}},
      {"mirror adds the brick at 824",
       "brick",
       96,
       96,
       136,
       136,
       false,
       true,
       {{96, 96, 40, 40}, {824, 96, 40, 40}},
       {}},
      {"a pit is at least 24 x 16",
       "pit",
       200,
       200,
       216,
       208,
       false,
       false,
       {},
       {{200, 200, 24, 16}}},
      {"a mirrored pit",
       "pit",
       96,
       400,
       160,
       440,
       false,
       true,
       {},
       {{96, 400, 64, 40}, {800, 400, 64, 40}}},
  };
  for (const DrawCase& c : cases) {
    // A fresh driver per case, since the undo count and the dirty flag below are checked as
    // absolute values.
    EditorDriver d;
    d.tool(c.tool);
    d.ed.mirror = c.mirror;
    // hold() only fills the key set; the editor sees Shift on the tick of the press and throughout
    // the drag.
    if (c.shift) d.hold({"ShiftLeft"});
    d.drag(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(addedPlatforms(d.ed), c.platforms) << c.name;
    EXPECT_EQ(pits(d.ed), c.pits) << c.name;
    const bool added = !c.platforms.empty() || !c.pits.empty();
    // A mirrored pair is one step as well, so a single undo takes back both pieces.
    EXPECT_EQ(d.ed.undo.size(), added ? 1u : 0u) << c.name;
    EXPECT_EQ(d.ed.dirty, added) << c.name;
    EXPECT_FALSE(d.ed.drawing) << c.name;
    if (!c.platforms.empty()) {
      // The new piece (the mirrored one when mirroring) is selected, in the tool's material.
      const PlatformDef& last = d.ed.def.platforms.back();
      // The selection holds an index into the platform list, so the newest piece is at size - 1.
      EXPECT_EQ(d.ed.selected,
                (EditorSelection{PieceKind::Plat, int(d.ed.def.platforms.size()) - 1}))
          << c.name;
      EXPECT_EQ(last.kind, c.tool) << c.name;
      // The string_view makes this compare text. A const char* against a literal would compare
      // addresses.
      EXPECT_EQ(last.oneWay, std::string_view(c.tool) != "brick") << c.name;
      EXPECT_FALSE(last.trap) << c.name;
    }
  }
}

// Follows one drag tick by tick: the press opens the rectangle, moves stretch it, and the
// definition changes at the release.
TEST(EditorDrawing, TheRubberBandFollowsTheDragUntilRelease) {
  EditorDriver d;
  d.press(96, 96);
  // The rectangle starts one grid step wide and high, not empty, which is why a plain click ends
  // up as 8 x 8.
  EXPECT_EQ(d.ed.drawing, (EditorRect{96, 96, 8, 8}));
  d.move(150, 130); // snapped to (152, 128)
  EXPECT_EQ(d.ed.drawing, (EditorRect{96, 96, 56, 32}));
  EXPECT_TRUE(d.ed.undo.empty()) << "nothing is committed before the release";
  d.release();
  // The anchor has to go along with the rectangle, so that nothing of this drag is left for the
  // next press.
  EXPECT_FALSE(d.ed.drawing || d.ed.anchor);
  EXPECT_EQ(d.ed.def.platforms.back(), makePlatform(96, 96, 56, 32, false, 0, "brick"));
}

TEST(EditorDrawing, NewPiecesTakeTheArenaTheme) {
  EditorDriver d;
  // Three steps from the blank arena's theme 0. The new brick has to pick the theme up when it is
  // drawn.
  d.ed.cycleTheme(3);
  d.drag(96, 96, 136, 136);
  EXPECT_EQ(d.ed.def.platforms.back().theme, 3);
}

// Markers are placed by a click and mirrored by the width of their box: 22 for a spawn, 28 for an
// enemy. Spawn slots pair up as 0 with 1 and 2 with 3.
TEST(EditorMarkers, SpawnsAndEnemiesArePlacedAndMirrored) {
  EditorDriver d;
  d.ed.mirror = true;
  d.tool("spawn");
  d.click(96, 296);
  EXPECT_EQ(d.ed.def.p1, (SpawnPoint{96, 296}));
  // 960 - 96 - 22 = 842.
  EXPECT_EQ(d.ed.def.p2, (SpawnPoint{842, 296}));
  EXPECT_EQ(d.ed.selected, (EditorSelection{PieceKind::Spawn, 0}));
  d.ed.setSpawnSlot(3);
  d.click(2, 900); // clamped into 8..920 x 8..500
  // Slots count from 0, so slot 3 is p4. The click snaps to (0, 904) before the limits bring it to
  // (8, 500).
  EXPECT_EQ(d.ed.def.p4, (SpawnPoint{8, 500}));
  // The partner is worked out from the clamped position, 960 - 8 - 22 = 930, and may therefore lie
  // past the 920 limit that holds for the click itself.
  EXPECT_EQ(d.ed.def.p3, (SpawnPoint{930, 500})) << "slot 3's partner is slot 2";

  d.tool("enemy");
  d.ed.setEnemyKind("golem");
  // Choosing the second wave creates it, so wave 0 exists and stays empty below.
  d.ed.setWave(1);
  d.click(200, 104);
  ASSERT_EQ(d.ed.def.waves.size(), 2u);
  EXPECT_TRUE(d.ed.def.waves[0].empty());
  // 960 - 200 - 28 = 732.
  EXPECT_EQ(d.ed.def.waves[1], (Wave{{"golem", 200, 104}, {"golem", 732, 104}}));
  // The mirrored enemy, added last, is selected, unlike the spawns above, where the clicked slot
  // is.
  EXPECT_EQ(d.ed.selected, (EditorSelection{PieceKind::Enemy, 1}));
  // One step per click. Choosing the slot, the enemy kind or the wave records nothing.
  EXPECT_EQ(d.ed.undo.size(), 3u);
}

// One drag with the select tool: the piece it should pick and where that piece's box should end
// up.
struct MoveCase {
  const char* name;
  double pressX, pressY, toX, toY;
  bool shift;
  EditorSelection sel;
  EditorRect box; // the piece's box after the drag
};

// The pointer's offset is snapped, not the piece's position: the ledge at x = 380, off the grid,
// moves by 40 to 420 and stays off it. Limits apply to the top left corner, so a ledge may hang
// partly outside the arena. With Shift one axis is dropped: offsets 40 and 24 keep the 40, and a
// tie of 24 and 24 keeps the vertical one.
TEST(EditorMoving, SelectDragsPiecesWithinTheirLimits) {
  // Blank arena: the wood ledge (380, 360, 200, 16); P3 at (240, 300); P2 at (860, 460).
  const MoveCase cases[] = {
      {"ledge far left stops at -40",
       400,
       368,
       -900,
       368,
       false,
       {PieceKind::Plat, 2},
       {-40, 360, 200, 16}},
      {"ledge far right stops at 948",
       400,
       368,
       2400,
       368,
       false,
       {PieceKind::Plat, 2},
       {948, 360, 200, 16}},
      {"ledge up stops at 0", 400, 368, 400, -900, false, {PieceKind::Plat, 2}, {380, 0, 200, 16}},
      {"spawn left and up stops at 8, 8",
       248,
       312,
       -500,
       -500,
       false,
       {PieceKind::Spawn, 2},
       {8, 8, 22, 36}},
      {"spawn right and down stops at 920, 500",
       248,
       312,
       2000,
       2000,
       false,
       {PieceKind::Spawn, 2},
       {920, 500, 22, 36}},
      {"shift keeps the larger offset",
       400,
       368,
       440,
       392,
       true,
       {PieceKind::Plat, 2},
       {420, 360, 200, 16}},
      {"shift on a tie drops the horizontal offset",
       400,
       368,
       424,
       392,
       true,
       {PieceKind::Plat, 2},
       {380, 384, 200, 16}},
  };
  for (const MoveCase& c : cases) {
    EditorDriver d;
    d.tool("select");
    // The right Shift here and the left one in the drawing cases, so both keys are covered.
    if (c.shift) d.hold({"ShiftRight"});
    d.press(c.pressX, c.pressY);
    // The press alone starts the gesture; a change and its snapshot come with the first real
    // offset.
    EXPECT_TRUE(d.ed.moving) << c.name;
    d.move(c.toX, c.toY);
    d.release();
    EXPECT_EQ(d.ed.selected, c.sel) << c.name;
    EXPECT_EQ(d.ed.box(c.sel), c.box) << c.name;
    EXPECT_EQ(d.ed.undo.size(), 1u) << c.name << ": one snapshot for the whole gesture";
    // Comparing the whole definition shows that the snapshot was taken before the first change and
    // that nothing but the piece was touched.
    d.ed.undoOnce();
    EXPECT_EQ(d.ed.def, blankArena()) << c.name;
  }
}

// A pit stops at x = 0 and at y = 532, 8 above the bottom of the 540-high arena; an enemy has the
// same 8 and 920 limits as a spawn.
TEST(EditorMoving, EnemiesAndPitsClampToo) {
  EditorDriver d;
  // Writing to the definition directly bypasses the history, which suits a setup step.
  d.ed.def.pits.push_back({100, 100, 40, 20});
  d.ed.def.waves[0].push_back({"bat", 600, 200});
  d.tool("select");
  d.drag(120, 104, -400, 1000);
  EXPECT_EQ(d.ed.def.pits[0], (PitDef{0, 532, 40, 20}));
  d.drag(608, 208, 2000, -100);
  EXPECT_EQ(d.ed.def.waves[0][0], (WaveSpawn{"bat", 920, 8}));
}

TEST(EditorMoving, AClickOnAPieceSelectsItAndChangesNothing) {
  EditorDriver d;
  d.tool("select");
  d.press(400, 368);
  // 402 snaps back to 400 and 371 to 368, so the offset is zero.
  d.move(402, 371); // a hand's jitter, within the grid step
  d.release();
  EXPECT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 2}));
  EXPECT_EQ(d.ed.def, blankArena());
  EXPECT_TRUE(d.ed.undo.empty()) << "no move, no snapshot";
  EXPECT_FALSE(d.ed.dirty);
  // The copy has to wait for a real offset. Made at the press, it would leave a stray piece and an
  // undo step behind after a plain click.
  d.hold({"AltLeft"});
  d.click(400, 368);
  EXPECT_EQ(d.ed.def, blankArena()) << "an Alt click copies nothing";
  d.letGo({"AltLeft"});
  d.click(700, 100); // empty space: no selection, no snapshot
  EXPECT_FALSE(d.ed.selected);
  EXPECT_TRUE(d.ed.undo.empty());
}

// The copy first appears 16 right and 16 down of the original, at (396, 376), and then takes the
// drag's offset of (0, 32) to reach (396, 408). Copying and moving are two separate undo steps.
TEST(EditorMoving, AltDuplicatesAndMovesTheCopy) {
  EditorDriver d;
  d.tool("select");
  d.hold({"AltLeft"});
  d.drag(400, 368, 400, 400);
  ASSERT_EQ(d.ed.def.platforms.size(), 4u);
  EXPECT_EQ(d.ed.def.platforms[2], blankArena().platforms[2]) << "the original stays";
  EXPECT_EQ(d.ed.def.platforms[3].x, 396);
  EXPECT_EQ(d.ed.def.platforms[3].y, 408);
  EXPECT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 3}));
  EXPECT_EQ(d.ed.undo.size(), 2u) << "the duplicate and the move";
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.def.platforms[3].y, 376) << "the first undo takes the move back";
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.def, blankArena());
}

// One handle drag on a lone platform. The press point chooses the handle, and the result is the
// box after the release.
struct ResizeCase {
  const char* name;
  PlatformDef piece;
  double pressX, pressY, toX, toY;
  EditorRect after;
};

// The edge opposite the handle stays put. Dragging w from 104 to 190, snapped to 192, asks for a
// left edge of 188, but 16 of width must remain before the right edge at 200, so it stops at 184.
// Dragging n stops at 216, 8 above the bottom at 224. The se offset of 64 turns the width of 100
// into 164, as the offset is snapped and not the size.
TEST(EditorResizing, HandlesResizeWithMinimumsAndLedgesKeepTheirHeight) {
  const ResizeCase cases[] = {
      {"w handle 90 right leaves 16 wide, right edge in place",
       makePlatform(100, 200, 100, 24, false, 0, "brick"),
       104,
       216,
       190,
       216,
       {184, 200, 16, 24}},
      {"e handle 200 left leaves 16 wide",
       makePlatform(100, 200, 100, 24, false, 0, "brick"),
       200,
       216,
       0,
       216,
       {100, 200, 16, 24}},
      {"s handle grows the height",
       makePlatform(100, 200, 100, 24, false, 0, "brick"),
       152,
       224,
       152,
       300,
       {100, 200, 100, 104}},
      {"n handle keeps 8 high above the bottom",
       makePlatform(100, 200, 100, 24, false, 0, "brick"),
       152,
       200,
       152,
       400,
       {100, 216, 100, 8}},
      {"se handle takes both axes; an off-grid width moves by whole steps",
       makePlatform(100, 200, 100, 24, false, 0, "brick"),
       200,
       224,
       264,
       296,
       {100, 200, 164, 96}},
      {"a ledge dragged by s stays 16 high",
       makePlatform(96, 200, 96, 16, true, 0, "wood"),
       144,
       216,
       144,
       320,
       {96, 200, 96, 16}},
  };
  for (const ResizeCase& c : cases) {
    EditorDriver d;
    // Replacing the whole list puts the piece at index 0 and leaves no other platform to be hit.
    d.ed.def.platforms = {c.piece};
    d.tool("select");
    // Selecting comes first, because the press below is meant for a handle of the selected piece.
    d.click(c.piece.x + 20, c.piece.y + 4); // select it
    ASSERT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 0})) << c.name;
    const std::size_t before = d.ed.undo.size();
    d.press(c.pressX, c.pressY);
    // Without a resize under way the drag would move the piece, and the box check would then fail
    // for a misleading reason.
    ASSERT_TRUE(d.ed.resizing) << c.name;
    d.move(c.toX, c.toY);
    d.release();
    EXPECT_EQ(d.ed.box({PieceKind::Plat, 0}), c.after) << c.name;
    // The ledge pulled by its s handle ends as it began, and such a gesture must not leave an
    // empty undo step.
    const bool changed = c.after != EditorRect{c.piece.x, c.piece.y, c.piece.w, c.piece.h};
    EXPECT_EQ(d.ed.undo.size(), before + (changed ? 1 : 0))
        << c.name << ": a snapshot when changed";
  }
}

// Unlike a ledge, a pit follows in both directions: 80 + 40 = 120 wide and 40 - 32 = 8 high. The
// height may go below the 16 that drawing gives as a minimum.
TEST(EditorResizing, APitTakesTheWholeRectangle) {
  EditorDriver d;
  d.ed.def.pits = {{200, 200, 80, 40}};
  d.tool("select");
  d.click(240, 216);
  d.drag(280, 240, 320, 208); // "se": 120 x 8
  EXPECT_EQ(d.ed.def.pits[0], (PitDef{200, 200, 120, 8}));
}

// Each snapshot holds the state before its edit. Of 50, the oldest two are dropped, so the oldest
// left was taken before edit 3, when P1 stood at x = 2 * 8 = 16.
TEST(EditorHistory, FiftyEditsLeaveFortyEightUndosAndANewEditEmptiesRedo) {
  EditorDriver d;
  d.tool("spawn");
  for (int k = 1; k <= 50; ++k) d.click(8.0 * k, 100); // P1 at x = 8k
  EXPECT_EQ(d.ed.undo.size(), UndoDepth);
  // An undo that kept its step would never empty the stack: at most one more try than steps.
  int undone = 0;
  while (!d.ed.undo.empty() && undone <= int(UndoDepth)) {
    d.ed.undoOnce();
    ++undone;
  }
  EXPECT_EQ(undone, 48);
  EXPECT_TRUE(d.ed.undo.empty());
  EXPECT_EQ(d.ed.def.p1.x, 16) << "the state after the second edit is the oldest kept";
  // The undos above left their own note, which would hide whether this last one wrote anything.
  d.ed.status.clear();
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.status, "") << "an empty stack does nothing and notes nothing";
  d.ed.redoOnce();
  d.ed.redoOnce();
  // From 16, two redos bring back edits 3 and 4, so x = 4 * 8 = 32, and 48 - 2 = 46 steps remain.
  EXPECT_EQ(d.ed.def.p1.x, 32);
  EXPECT_EQ(d.ed.redo.size(), 46u);
  d.click(400, 100);
  EXPECT_TRUE(d.ed.redo.empty());
  // The redo stack is empty now, so this must leave the new edit alone.
  d.ed.redoOnce();
  EXPECT_EQ(d.ed.def.p1.x, 400);
}

// Starting a new arena is an undoable edit like the others, so drawn work is not lost by it. The
// id is dropped so that the blank arena does not carry the one of the arena before it.
TEST(EditorHistory, NewArenaThenUndoRestoresThePreviousArena) {
  EditorDriver d;
  d.drag(96, 96, 200, 200);
  d.ed.id = "m123";
  const ArenaDef drawn = d.ed.def;
  d.ed.newBlank();
  EXPECT_EQ(d.ed.def, blankArena());
  EXPECT_FALSE(d.ed.id);
  EXPECT_EQ(d.ed.status, "New arena");
  EXPECT_TRUE(d.ed.dirty);
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.def, drawn);
}

TEST(EditorWaves, WaveThreeOnAOneWaveArenaAddsTwoEmptyWaves) {
  EditorDriver d;
  d.ed.def.waves = {Wave{{"slime", 100, 100}}};
  d.tool("select");
  d.click(110, 110);
  ASSERT_EQ(d.ed.selected, (EditorSelection{PieceKind::Enemy, 0}));
  // Waves count from 0, so 2 is the third. The list is padded with empty waves up to it, which the
  // definition then keeps.
  d.ed.setWave(2);
  EXPECT_EQ(d.ed.wave, 2);
  ASSERT_EQ(d.ed.def.waves.size(), 3u);
  EXPECT_TRUE(d.ed.def.waves[1].empty() && d.ed.def.waves[2].empty());
  EXPECT_FALSE(d.ed.selected) << "a wave change clears the selection";
  d.ed.setWave(7);
  EXPECT_EQ(d.ed.wave, 2);
  d.chord({"Period"});
  EXPECT_EQ(d.ed.wave, 2);
  EXPECT_EQ(d.ed.def.waves.size(), 3u) << "waves beyond 3 cannot be chosen";
  d.chord({"Comma"});
  d.chord({"Digit9"});
  EXPECT_EQ(d.ed.wave, 0);
  d.ed.setWave(-3);
  EXPECT_EQ(d.ed.wave, 0);
  // The fraction is cut off, not rounded: 1.9 chooses wave 1, not 2.
  d.ed.setWave(1.9);
  EXPECT_EQ(d.ed.wave, 1);
}

// An enemy's index counts within the current wave, so the same selection value, Enemy 0, means a
// different enemy after the wave changes.
TEST(EditorWaves, OnlyTheCurrentWaveIsPicked) {
  EditorDriver d;
  d.ed.def.waves = {Wave{{"slime", 600, 100}}, Wave{{"bat", 700, 100}}};
  EXPECT_EQ(d.ed.hit(610, 110), (EditorSelection{PieceKind::Enemy, 0}));
  EXPECT_FALSE(d.ed.hit(710, 110));
  d.ed.setWave(1);
  EXPECT_FALSE(d.ed.hit(610, 110));
  EXPECT_EQ(d.ed.hit(710, 110), (EditorSelection{PieceKind::Enemy, 0}));
}

// Enemies lie over spawns, spawns over pits, pits over platforms, and within a list the later
// piece is on top. The pieces overlap on purpose: x = 180 is inside both spawns, 160 to 182 and
// 170 to 192, and slot 3 wins, while 165 is inside slot 2 alone.
TEST(EditorPicking, TopmostFirstWithInclusiveEdges) {
  EditorDriver d;
  ArenaDef& a = d.ed.def;
  a.platforms = {makePlatform(0, 0, 200, 200, false), makePlatform(100, 0, 200, 200, false)};
  a.pits = {{150, 150, 100, 100}};
  a.p3 = SpawnPoint{160, 160};
  a.p4 = SpawnPoint{170, 160};
  a.waves = {Wave{{"imp", 150, 150}, {"imp", 155, 150}}};
  const std::pair<Vec2, std::optional<EditorSelection>> cases[] = {
      {{156, 152}, EditorSelection{PieceKind::Enemy, 1}},
      {{151, 152}, EditorSelection{PieceKind::Enemy, 0}},
      {{180, 190}, EditorSelection{PieceKind::Spawn, 3}},
      {{165, 190}, EditorSelection{PieceKind::Spawn, 2}},
      {{240, 240}, EditorSelection{PieceKind::Pit, 0}},
      {{250, 250}, EditorSelection{PieceKind::Pit, 0}}, // edge inclusive
      {{120, 100}, EditorSelection{PieceKind::Plat, 1}},
      {{50, 100}, EditorSelection{PieceKind::Plat, 0}},
      {{400, 400}, std::nullopt},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(d.ed.hit(p.x, p.y), want) << p.x << "," << p.y;
}

TEST(EditorErasing, RightClickErasesWithEveryToolButSpawnsStay) {
  // Runs over the palette itself, so a tool added there is covered without touching this test.
  for (const ToolEntry& t : ToolPalette) {
    EditorDriver d;
    d.tool(t.id);
    d.rightClick(400, 368); // the ledge
    EXPECT_EQ(d.ed.def.platforms.size(), 2u) << t.id;
    EXPECT_EQ(d.ed.undo.size(), 1u) << t.id;
    // A spawn has to exist for its slot, so the right click is ignored instead of recording a step
    // that changes nothing.
    d.rightClick(90, 470); // P1
    EXPECT_EQ(d.ed.def.p1, (SpawnPoint{80, 460})) << t.id;
    EXPECT_FALSE(d.ed.selected) << t.id;
    EXPECT_EQ(d.ed.undo.size(), 1u) << t.id << ": nothing changed, nothing recorded";
    EXPECT_FALSE(d.ed.drawing) << t.id;
  }
}

TEST(EditorErasing, TheEraseToolRemovesTheTopmostPiece) {
  EditorDriver d;
  d.ed.def.waves[0].push_back({"skeleton", 380, 340});
  d.tool("erase");
  // The ledge's top edge is at y = 360, so this point is on both pieces, and the second click at
  // the same place reaches the ledge.
  d.click(390, 360); // enemy over the ledge
  EXPECT_TRUE(d.ed.def.waves[0].empty());
  EXPECT_EQ(d.ed.def.platforms.size(), 3u);
  d.click(390, 360);
  EXPECT_EQ(d.ed.def.platforms.size(), 2u);
}

// A shortcut fires on the tick its key is first seen down. Holding it does nothing more, and
// letting it go for a tick arms it again, even while the modifier stays down.
TEST(EditorShortcuts, EachFiresOncePerPressAndNotWhileTyping) {
  EditorDriver d;
  d.tool("select");
  d.drag(400, 368, 408, 368); // moves the ledge one step: one snapshot, the ledge selected
  // Held for many ticks: one removal, one undo.
  d.typing = true;
  d.hold({"Delete"});
  d.tick();
  EXPECT_EQ(d.ed.def.platforms.size(), 3u) << "Delete while typing edits the text only";
  d.letGo({"Delete"});
  // This tick, still typing, lets the editor see Delete released before the shortcuts count again.
  d.tick();
  d.typing = false;
  d.hold({"Backspace"});
  for (int i = 0; i < 5; ++i) d.tick();
  d.letGo({"Backspace"});
  EXPECT_EQ(d.ed.def.platforms.size(), 2u);
  d.hold({"ControlLeft", "KeyZ"});
  for (int i = 0; i < 5; ++i) d.tick();
  EXPECT_EQ(d.ed.def.platforms.size(), 3u);
  // The move and the removal made two steps, and five ticks of Ctrl+Z took back just the removal.
  EXPECT_EQ(d.ed.undo.size(), 1u) << "one undo for one press";
  d.letGo({"KeyZ"});
  d.tick();
  d.hold({"KeyZ"});
  d.tick();
  EXPECT_EQ(d.ed.undo.size(), 0u) << "Ctrl still held, Z pressed again";
  d.letGo({"ControlLeft", "KeyZ"});
  d.chord({"MetaLeft", "KeyY"});
  // This redo repeats the move, which leaves the number of platforms alone, so the status is what
  // shows that it ran. It also shows that Meta works like Ctrl.
  EXPECT_EQ(d.ed.def.platforms.size(), 3u);
  EXPECT_EQ(d.ed.status, "Redo");
  d.chord({"ControlLeft", "ShiftLeft", "KeyZ"}); // the other redo
  EXPECT_EQ(d.ed.def.platforms.size(), 2u);
  EXPECT_EQ(d.ed.redo.size(), 0u);
}

TEST(EditorShortcuts, KeysChooseToolsSlotsGridMirrorAndNudge) {
  EditorDriver d;
  for (std::size_t i = 0; i < ToolPalette.size(); ++i) {
    const std::string code = "Digit" + std::to_string(i + 1);
    d.keys.insert(code);
    d.tick();
    d.keys.erase(code);
    d.tick();
    EXPECT_EQ(d.ed.tool, ToolPalette[i].tool) << code;
  }
  d.chord({"BracketLeft"});
  // Slots wrap round: one back from 0 is 3. Equal then goes on to 0 and BracketRight to 1, so both
  // pairs of keys step the slot.
  EXPECT_EQ(d.ed.spawnSlot, 3);
  d.chord({"Equal"});
  d.chord({"BracketRight"});
  EXPECT_EQ(d.ed.spawnSlot, 1);
  d.chord({"Minus"});
  EXPECT_EQ(d.ed.spawnSlot, 0);
  d.chord({"KeyG"});
  EXPECT_FALSE(d.ed.showGrid);
  d.chord({"KeyX"});
  EXPECT_TRUE(d.ed.mirror);
  EXPECT_EQ(d.ed.status, "Mirror on");
  d.chord({"ControlLeft", "KeyX"});
  EXPECT_TRUE(d.ed.mirror) << "X with Ctrl is not the mirror switch";
  d.chord({"KeyX"});
  EXPECT_EQ(d.ed.status, "Mirror off");

  d.tool("select");
  d.click(400, 368);
  const std::size_t before = d.ed.undo.size();
  d.chord({"ArrowRight"});
  // Shift is held apart from the chord, which releases all the keys it was given.
  d.hold({"ShiftLeft"});
  d.chord({"ArrowUp"});
  d.letGo({"ShiftLeft"});
  // An arrow moves one grid step, 380 + 8 = 388; with Shift it moves four, 360 - 32 = 328.
  EXPECT_EQ(d.ed.box(*d.ed.selected), (EditorRect{388, 328, 200, 16}));
  EXPECT_EQ(d.ed.undo.size(), before + 2);
  d.chord({"ControlLeft", "KeyD"});
  EXPECT_EQ(d.ed.def.platforms.size(), 4u);
  EXPECT_EQ(d.ed.status, "Duplicated");
  d.chord({"ControlLeft", "KeyM"});
  // Mirroring takes in the whole arena, not just the selected copy: the left floor piece, 160 wide
  // at x = 0, goes to 960 - 0 - 160 = 800.
  EXPECT_EQ(d.ed.def.platforms[0].x, 800);
  EXPECT_EQ(d.ed.status, "Mirrored");
}

// The edits run one after another on the same editor, so the checks at the end cover them
// together.
TEST(EditorEdits, SelectionEditsDoNothingWithoutASelection) {
  EditorDriver d;
  d.ed.duplicateSel();
  d.ed.setPlatKind("ice");
  d.ed.setTrap("nova");
  d.ed.nudge(1, 1);
  d.ed.removeSel();
  EXPECT_EQ(d.ed.def, blankArena());
  EXPECT_TRUE(d.ed.undo.empty());
  EXPECT_FALSE(d.ed.dirty);
}

TEST(EditorEdits, MaterialAndTrapOfASelectedPlatform) {
  EditorDriver d;
  d.tool("select");
  d.click(80, 526); // the left floor piece, brick 160 x 18; a click records nothing
  d.ed.setPlatKind("wood");
  // Read before the next edit. The checks after it index the list again, so none depends on this
  // reference outlasting a change.
  const PlatformDef& p = d.ed.def.platforms[0];
  EXPECT_TRUE(p.oneWay);
  EXPECT_EQ(p.h, 16);
  EXPECT_EQ(d.ed.status, "wood");
  d.ed.setPlatKind("brick");
  EXPECT_FALSE(d.ed.def.platforms[0].oneWay);
  EXPECT_EQ(d.ed.def.platforms[0].h, 16) << "brick keeps the height it has";
  d.ed.setTrap("crack");
  EXPECT_EQ(d.ed.def.platforms[0].trap, "crack");
  EXPECT_EQ(d.ed.status, "Trap: crack");
  // An empty name takes the trap away, leaving the field unset and not holding an empty string.
  d.ed.setTrap("");
  EXPECT_FALSE(d.ed.def.platforms[0].trap);
  EXPECT_EQ(d.ed.status, "Trap off");
  // Two materials and two trap changes, one step each.
  EXPECT_EQ(d.ed.undo.size(), 4u);
}

TEST(EditorEdits, FillFloorMirrorAndSettings) {
  EditorDriver d;
  d.ed.def.platforms.push_back(makePlatform(300, 500, 40, 16, true, 0, "ice"));
  d.ed.def.pits = {{100, 100, 40, 20}};
  d.ed.def.waves[0] = {{"rival", 100, 50}};
  d.tool("select");
  d.click(320, 504);
  d.ed.fillFloor();
  EXPECT_FALSE(d.ed.selected) << "fill floor removes pieces: no selection survives";
  // Both old floor pieces and the ice ledge at y = 500 are gone; the wood ledge at y = 360 stays,
  // with the new floor after it.
  ASSERT_EQ(d.ed.def.platforms.size(), 2u);
  EXPECT_EQ(d.ed.def.platforms[1], makePlatform(0, 522, 960, 18, false, 0, "brick"));
  EXPECT_EQ(d.ed.status, "Floor filled");
  d.ed.mirrorX();
  // The ledge is centred, 960 - 380 - 200 = 380, so it stays in place. The others move by their
  // own widths: 960 - 100 - 40 = 820 for the pit, 960 - 80 - 22 = 858 for P1 and 960 - 100 - 28 =
  // 832 for the enemy.
  EXPECT_EQ(d.ed.def.platforms[0].x, 380);
  EXPECT_EQ(d.ed.def.pits[0].x, 820);
  EXPECT_EQ(d.ed.def.p1, (SpawnPoint{858, 460}));
  EXPECT_EQ(d.ed.def.waves[0][0].x, 832);

  LevelEditor e;
  e.cycleBg(1);
  EXPECT_EQ(e.def.bg, "moss");
  // Two back from moss passes crypt and wraps round to night at the other end of the cycle.
  e.cycleBg(-2);
  EXPECT_EQ(e.def.bg, "night");
  e.def.bg = "ember";
  e.cycleBg(1);
  EXPECT_EQ(e.def.bg, "moss") << "a background outside the cycle counts as crypt";
  e.cycleTheme(-1);
  // One back from theme 0 wraps to 4, and the platforms already placed take the new theme too.
  EXPECT_EQ(e.def.theme, 4);
  EXPECT_EQ(e.def.platforms[0].theme, 4);
  e.toggleWrap();
  EXPECT_FALSE(e.def.wrapY);
  e.setName("A name that runs on well past twenty-eight");
  // Cut after 28 characters, in the middle of a word.
  EXPECT_EQ(e.def.name, "A name that runs on well pas");
  EXPECT_TRUE(e.dirty);
  EXPECT_TRUE(e.undo.empty()) << "settings record no undo step";
}

TEST(EditorQueries, IssuesAndStats) {
  LevelEditor e;
  EXPECT_EQ(e.issues(), std::vector<std::string>{"No enemies — Hunt will spawn a slime"});
  e.def.platforms.clear();
  EXPECT_EQ(e.issues(),
            (std::vector<std::string>{"No platforms", "No solid walls — fighters fall forever",
                                      "No enemies — Hunt will spawn a slime"}));
  // 81 is the first count over the limit of 80. One-way pieces do not count as solid walls, so
  // that issue stays, while "No platforms" goes.
  e.def.platforms.assign(81, makePlatform(0, 0, 20, 16, true));
  e.def.waves = {Wave{{"bat", 1, 1}}, Wave{}, Wave{{"imp", 1, 1}, {"imp", 2, 2}}};
  EXPECT_EQ(e.issues(), (std::vector<std::string>{"No solid walls — fighters fall forever",
                                                  "Crowded — over 80 pieces"}));
  const EditorStats s = e.stats();
  EXPECT_EQ(s.plats, 81);
  // 1 + 0 + 2 enemies. The empty wave in the middle still counts as a wave below.
  EXPECT_EQ(s.enemies, 3);
  EXPECT_EQ(s.waves, 3);
  e.def.waves.clear();
  // With no waves in the list the count is still one.
  EXPECT_EQ(e.stats().waves, 1);
}

TEST(EditorStatus, TheNoteCountsDownInRealTime) {
  EditorDriver d;
  d.ed.note("Hello");
  d.dt = 1.0 / 144; // a fast display: the note still lasts 2.2 seconds
  for (int i = 0; i < 300; ++i) d.tick();
  // 300 ticks of 1/144 s are about 2.083 s, so some 0.117 s remain. The tolerance allows for the
  // rounding that 300 subtractions add up.
  EXPECT_NEAR(d.ed.statusT, 2.2 - 300.0 / 144, 1e-9);
  d.dt = 0.1;
  for (int i = 0; i < 10; ++i) d.tick();
  // Another full second goes well past the end, and the timer must stop at exactly 0 and not go
  // negative.
  EXPECT_EQ(d.ed.statusT, 0);
}

TEST(EditorLoad, LoadResetsTheEditingStateAndKeepsTheHistory) {
  EditorDriver d;
  d.drag(96, 96, 200, 200);
  d.ed.setWave(2);
  // Copied after setWave(2), so it includes the empty waves that call added; the undo at the end
  // has to bring those back too.
  const ArenaDef drawn = d.ed.def;
  ArenaDef other = blankArena();
  other.name = "Rooftops";
  other.pits = {{10, 10, 4, 2}}; // normalised on load
  d.ed.load(other, "m42");
  EXPECT_EQ(d.ed.def.pits[0], (PitDef{10, 10, 16, 12}));
  EXPECT_EQ(d.ed.id, "m42");
  EXPECT_EQ(d.ed.wave, 0);
  EXPECT_FALSE(d.ed.dirty || d.ed.selected);
  // Changing the wave recorded no step, although it lengthened the wave list.
  EXPECT_EQ(d.ed.undo.size(), 2u) << "the drawing and the load";
  EXPECT_EQ(d.ed.status, "Loaded Rooftops");
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.def, drawn);
  EXPECT_FALSE(d.ed.id);
}

} // namespace
} // namespace belvane
