// Gestures as the page's events give them: presses shorter than a frame, drags whose press,
// moves and release all fall between two ticks, clicks that must change nothing, mirror copies
// of the pieces as placed, handles a finger can take, and the arena fitted into the part of the
// canvas the panel leaves free.
#include "game/model/arena_templates.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::EditorDriver;

ArenaDef crystalVault() {
  for (const ArenaTemplate& t : templateArenas()) {
    if (t.id == "crystal") return t.def;
  }
  return {};
}

// ---- the trail of events -----------------------------------------------------------------------

TEST(PointerTrail, KeepsPressesAndReleasesAndOnlyTheLatestOfConsecutiveMoves) {
  PointerTrail trail;
  trail.move(1, 1);
  trail.move(2, 2);
  trail.down(3, 3, 0);
  trail.move(4, 4);
  trail.move(5, 5);
  trail.up(0, 0);
  using K = PointerEvent::Kind;
  const std::vector<std::pair<K, double>> want = {
      {K::Move, 2}, {K::Down, 3}, {K::Move, 5}, {K::Up, 5}};
  std::vector<std::pair<K, double>> got;
  for (const PointerEvent& e : trail.events()) got.emplace_back(e.kind, e.x);
  EXPECT_EQ(got, want) << "a release lands where the last move left the pointer";
  trail.clear();
  EXPECT_TRUE(trail.events().empty());
  EXPECT_EQ(trail.x(), 5) << "the position outlives the events";
}

TEST(PointerTrail, AFloodKeepsTheNewestEvents) {
  PointerTrail trail;
  for (int i = 0; i < 200; ++i) {
    trail.down(i, 0, 0);
    trail.up(0, 0);
  }
  ASSERT_EQ(trail.events().size(), PointerTrail::Capacity);
  EXPECT_EQ(trail.events().back().kind, PointerEvent::Kind::Up);
  EXPECT_EQ(trail.events().back().x, 199);
}

// ---- every press counts ------------------------------------------------------------------------

TEST(EditorQuickPresses, APressInsideOneFrameActsAsAHeldOne) {
  struct Case {
    const char* name;
    const char* tool;
    double x0, y0, x1, y1;
  };
  // The blank arena: floor pieces at x 0 and 800 (y 522), the ledge at (380, 360), P1 (80, 460).
  const Case cases[] = {
      {"a tap selects the left floor end", "select", 8, 530, 8, 530},
      {"a tap selects the right floor end", "select", 952, 530, 952, 530},
      {"a tap selects P1", "select", 90, 470, 90, 470},
      {"a quick drag draws the whole brick", "brick", 96, 96, 200, 160},
      {"a quick drag moves the ledge", "select", 400, 368, 480, 400},
      {"a quick tap places a spawn", "spawn", 200, 200, 200, 200},
      {"a quick tap erases", "erase", 400, 368, 400, 368},
  };
  for (const Case& c : cases) {
    EditorDriver held, quick;
    for (EditorDriver* d : {&held, &quick}) d->tool(c.tool);
    held.drag(c.x0, c.y0, c.x1, c.y1);
    quick.quickDrag(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(quick.ed.exportArena(), held.ed.exportArena()) << c.name;
    EXPECT_EQ(quick.ed.selected, held.ed.selected) << c.name;
    EXPECT_EQ(quick.ed.undo.size(), held.ed.undo.size()) << c.name;
    EXPECT_FALSE(quick.ed.drawing || quick.ed.moving) << c.name << ": the gesture ended";
  }
  EditorDriver d;
  d.tool("select");
  d.tap(8, 530);
  EXPECT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 0}));
}

TEST(EditorQuickPresses, TwoClicksBetweenTwoFramesAreTwoClicks) {
  EditorDriver d;
  d.tool("enemy");
  d.mouse = {200, 200, true, false, true};
  d.record();
  d.mouse.down = false;
  d.record();
  d.mouse = {600, 200, true, false, true};
  d.record();
  d.mouse.down = false;
  d.tick();
  EXPECT_EQ(d.ed.def.waves[0], (Wave{{"slime", 200, 200}, {"slime", 600, 200}}));
}

TEST(EditorQuickPresses, ARightTapErasesAndAReleaseWithoutItsPressDoesNothing) {
  EditorDriver d;
  d.ed.pointer.move(400, 368);
  d.ed.pointer.down(400, 368, 2);
  d.ed.pointer.up(2, 0);
  d.ed.pointer.up(0, 0); // a release whose press the editor never saw
  d.tick();
  EXPECT_EQ(d.ed.def.platforms.size(), 2u);
  EXPECT_EQ(d.ed.undo.size(), 1u);
}

TEST(EditorQuickPresses, AShortcutTappedInsideOneFrameFiresOnce) {
  EditorDriver d;
  d.drag(96, 96, 200, 200);
  d.drag(296, 96, 400, 200);
  ASSERT_EQ(d.ed.def.platforms.size(), 5u);
  d.tapBetweenTicks({"ControlLeft", "KeyZ"});
  d.tick(); // both keys are up again by now
  EXPECT_EQ(d.ed.def.platforms.size(), 4u);
  d.tick();
  EXPECT_EQ(d.ed.def.platforms.size(), 4u) << "once per tap";
  d.tapBetweenTicks({"ControlLeft", "ShiftLeft", "KeyZ"});
  d.tick();
  EXPECT_EQ(d.ed.def.platforms.size(), 5u) << "Ctrl+Shift+Z redoes";
  // Begun in one frame and finished before the next: the modifiers go down before a tick, the
  // letter after it, and all are up again at the following tick.
  const auto acrossAFrame = [&](std::initializer_list<std::string_view> modifiers) {
    for (std::string_view code : modifiers) d.keyDown(code);
    d.tick();
    d.tapBetweenTicks({"KeyZ"});
    for (std::string_view code : modifiers) d.keyUp(code);
    d.tick();
  };
  acrossAFrame({"ControlLeft"});
  EXPECT_EQ(d.ed.def.platforms.size(), 4u) << "Ctrl+Z across a frame undoes";
  acrossAFrame({"ControlLeft", "ShiftLeft"});
  EXPECT_EQ(d.ed.def.platforms.size(), 5u) << "Ctrl+Shift+Z across a frame redoes";
  d.tapBetweenTicks({"Digit5"});
  d.typing = true;
  d.tick();
  EXPECT_EQ(d.ed.tool, Tool::Brick) << "not while a text field has the keys";
}

TEST(EditorQuickPresses, ButtonsHeldWhenTheDesignerOpensGiveNoPress) {
  EditorDriver d;
  d.tool("spawn");
  d.ed.pointer.down(200, 200, 0); // the press that opened the designer
  d.ed.swallowButtons();
  d.ed.pointer.up(0, 0);
  d.tick();
  EXPECT_EQ(d.ed.def, blankArena());
}

// ---- a click changes nothing; moves and resizes keep exact shapes -----------------------------

TEST(EditorExactShapes, ClicksAndSmallMovesKeepCrystalVaultsPieces) {
  struct Case {
    const char* name;
    double pressX, pressY, toX, toY;
    EditorRect after; // the piece's box
  };
  // The left floor piece is (-80, 528, 192, 16), beyond the move limit of -40; the top-left
  // ledge (180, 110, 140, 16) is 140 wide, off the 8-unit grid.
  const Case cases[] = {
      {"a click on the floor piece", 0, 536, 0, 536, {-80, 528, 192, 16}},
      {"one step right moves it one step", 0, 536, 8, 536, {-72, 528, 192, 16}},
      {"further left stops where it began", 0, 536, -200, 536, {-80, 528, 192, 16}},
  };
  for (const Case& c : cases) {
    EditorDriver d;
    d.ed.load(crystalVault(), std::nullopt);
    d.tool("select");
    const std::size_t before = d.ed.undo.size();
    d.drag(c.pressX, c.pressY, c.toX, c.toY);
    ASSERT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 10})) << c.name;
    EXPECT_EQ(d.ed.box(*d.ed.selected), c.after) << c.name;
    const bool moved = c.after != EditorRect{-80, 528, 192, 16};
    EXPECT_EQ(d.ed.undo.size(), before + (moved ? 1 : 0)) << c.name;
  }

  struct HandleCase {
    const char* name;
    double pressX, toX;
    EditorRect after;
  };
  const HandleCase handles[] = {
      {"pressing the e handle", 320, 320, {180, 110, 140, 16}},
      {"pressing the w handle", 180, 180, {180, 110, 140, 16}},
      {"e one step out", 320, 328, {180, 110, 148, 16}},
      {"w one step in", 180, 188, {188, 110, 132, 16}},
  };
  for (const HandleCase& c : handles) {
    EditorDriver d;
    d.ed.load(crystalVault(), std::nullopt);
    d.tool("select");
    d.click(250, 118);
    ASSERT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 8})) << c.name;
    const std::size_t before = d.ed.undo.size();
    d.press(c.pressX, 118);
    ASSERT_TRUE(d.ed.resizing) << c.name;
    d.move(c.toX, 118);
    d.release();
    EXPECT_EQ(d.ed.box(*d.ed.selected), c.after) << c.name;
    EXPECT_EQ(d.ed.undo.size(), before + (c.pressX != c.toX ? 1 : 0)) << c.name;
  }
}

// ---- mirror drawing ----------------------------------------------------------------------------

struct MirrorCase {
  const char* name;
  const char* tool;
  double x0, y0, x1, y1;
  std::vector<EditorRect> added; // platforms or pits, in order
};

TEST(EditorMirror, TheCopyMirrorsThePieceAsPlacedAndAPieceOnTheAxisIsNotDoubled) {
  const MirrorCase cases[] = {
      {"a 16-wide pit is 24 wide, mirrored at 736",
       "pit",
       200,
       400,
       216,
       440,
       {{200, 400, 24, 40}, {736, 400, 24, 40}}},
      {"wood 8 wide is 16 wide, mirrored at 744",
       "wood",
       200,
       200,
       208,
       240,
       {{200, 200, 16, 16}, {744, 200, 16, 16}}},
      {"a centred brick stays one", "brick", 440, 96, 520, 128, {{440, 96, 80, 32}}},
      {"a brick across the axis stays one", "brick", 432, 96, 512, 128, {{432, 96, 80, 32}}},
      {"a brick touching the axis gets its mirror",
       "brick",
       400,
       96,
       480,
       128,
       {{400, 96, 80, 32}, {480, 96, 80, 32}}},
  };
  for (const MirrorCase& c : cases) {
    EditorDriver d;
    d.ed.mirror = true;
    d.tool(c.tool);
    d.drag(c.x0, c.y0, c.x1, c.y1);
    std::vector<EditorRect> added;
    if (std::string_view(c.tool) == "pit") {
      for (const PitDef& p : d.ed.def.pits) added.push_back({p.x, p.y, p.w, p.h});
    } else {
      for (std::size_t i = 3; i < d.ed.def.platforms.size(); ++i) {
        const PlatformDef& p = d.ed.def.platforms[i];
        added.push_back({p.x, p.y, p.w, p.h});
      }
    }
    EXPECT_EQ(added, c.added) << c.name;
  }
}

TEST(EditorMirror, ASpawnOrEnemyOnTheAxisIsNotDoubled) {
  EditorDriver d;
  d.ed.mirror = true;
  d.tool("spawn");
  d.click(472, 200); // P1's box 472..494 and its mirror 466..488 overlap
  EXPECT_EQ(d.ed.def.p1, (SpawnPoint{472, 200}));
  EXPECT_EQ(d.ed.def.p2, blankArena().p2) << "P2 stays where it was";
  d.click(456, 200); // 456..478 and 482..504 do not overlap
  EXPECT_EQ(d.ed.def.p2, (SpawnPoint{482, 200}));

  d.tool("enemy");
  d.click(464, 96); // 464..492 and 468..496
  EXPECT_EQ(d.ed.def.waves[0], (Wave{{"slime", 464, 96}}));
  d.click(448, 296); // 448..476 and 484..512
  EXPECT_EQ(d.ed.def.waves[0].size(), 3u);
  EXPECT_EQ(d.ed.def.waves[0][2], (WaveSpawn{"slime", 484, 296}));
}

// ---- handles for a finger ----------------------------------------------------------------------

TEST(EditorHandles, OutsideItsPieceAHandleReachesAFingersWidthOnScreen) {
  EditorDriver d;
  // A phone: the arena 480 CSS pixels wide, half a pixel per unit; backing store at ratio 2.
  d.view = {.scale = 1, .ox = 0, .oy = 0, .cw = 960, .ch = 540, .dw = 480, .dh = 270};
  d.tool("select");
  d.click(240, 184); // the ledge (380, 360, 200, 16), in CSS pixels
  ASSERT_EQ(d.ed.selected, (EditorSelection{PieceKind::Plat, 2}));
  EXPECT_EQ(d.ed.handleReach, 24) << "12 CSS pixels at half a pixel per unit";
  EXPECT_EQ(d.ed.handleBox, 16);
  // 20 units beyond the right end: the e handle.
  d.drag(300, 184, 340, 184);
  EXPECT_EQ(d.ed.box(*d.ed.selected), (EditorRect{380, 360, 280, 16}));
  // Inside the piece, well clear of the handles' own 7 units: a move, not a resize.
  d.drag(240, 184, 244, 184);
  EXPECT_EQ(d.ed.box(*d.ed.selected), (EditorRect{388, 360, 280, 16}));
}

TEST(EditorHandles, AtFullSizeTheReachIsTheSevenUnitsOfTheGrid) {
  EditorDriver d;
  d.tool("select");
  d.click(480, 368);
  d.tick();
  EXPECT_EQ(d.ed.handleReach, 12);
  EXPECT_EQ(d.ed.handleAt(587, 368), "e");
  EXPECT_FALSE(d.ed.handleAt(593, 368)) << "13 units out";
  EXPECT_FALSE(d.ed.handleAt(570, 368)) << "inside, 10 units in: a move";
}

// ---- the stage ---------------------------------------------------------------------------------

TEST(EditorStage, TheArenaIsFittedIntoTheFreeAreaAndThePointerFollowsIt) {
  LevelEditor ed;
  const ViewTransform canvas{
      .scale = 2, .ox = 0, .oy = 0, .cw = 2560, .ch = 1440, .dw = 1280, .dh = 720};
  EXPECT_EQ(ed.fitView(canvas).scale, 2) << "no area: the canvas's own view";
  ed.area = EditorRect{216, 56, 816, 600};
  const EditorView v = ed.fitView(canvas);
  EXPECT_DOUBLE_EQ(v.scale, 816.0 * 2 / 960);
  EXPECT_DOUBLE_EQ(v.ox, 432);
  EXPECT_DOUBLE_EQ(v.oy, 112 + (1200 - 540 * v.scale) / 2) << "centred in the area's height";
  const Vec2 corner = v.toArena(216, (v.oy / 2));
  EXPECT_NEAR(corner.x, 0, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-9);
  ed.area = EditorRect{0, 0, 0, 300};
  EXPECT_EQ(ed.fitView(canvas).scale, 2) << "an empty area counts as none";
}

} // namespace
} // namespace belvane
