// The match picture read back from the display list: what is drawn, how often, with which
// sheet, opacity and filter, for the cases where a slip would show on screen.
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/world_renderer.hpp"
#include "tests/render/list_reader.hpp"
#include "tests/render/render_scene.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <set>
#include <string>

namespace belvane {
namespace {

using test::Command;
using test::decode;
using test::makeArcher;
using test::makeEnemyAt;
using test::spritesOf;
using test::withOp;

// Sheets of the archer poses. A search with all four finds an archer whatever its pose, and finds
// a ghost too.
const std::initializer_list<int> ArcherSheets{0, 1, 2, 3};
// Part of the wound mark's drawing; tests count this fill colour to tell whether the mark is
// there.
constexpr Color WoundHead = hexColor("#c45a4a");

// Each test sets fields on an empty match scene, calls draw and examines the decoded commands. The
// fixture is built anew for every test, but within one test the scene keeps what earlier cases
// set, so cases overwrite the fields they depend on.
class WorldRendererTest : public ::testing::Test {
protected:
  std::vector<Command> draw(double shakeX = 0, double shakeY = 0) {
    // Keeps the commands and string ids of the previous draw out of this result.
    list.clear();
    drawWorld(list, *scene, shakeX, shakeY);
    return decode(list);
  }
  // Ids belong to the latest draw: resolve them before drawing again, since clearing the list
  // starts the string table over.
  std::string str(float id) const { return test::text(list, id); }

  test::Scene scene;
  DisplayList list;
};

TEST_F(WorldRendererTest, ClipsToTheArenaThenShakesTheWholePicture) {
  // An archer at the left spawn has a wrap copy beyond the right edge: it must not show in a
  // letterbox bar, so the clip comes before anything is drawn.
  scene->players = {makeArcher(0, 4, 200)};
  const auto cmds = draw(3.5, -2);
  ASSERT_GE(cmds.size(), 5u);
  EXPECT_EQ(cmds[0].op, Op::Save);
  EXPECT_EQ(cmds[1].op, Op::BeginPath);
  ASSERT_EQ(cmds[2].op, Op::Rect);
  EXPECT_EQ(cmds[2].args, (std::vector<float>{0, 0, 960, 540}));
  EXPECT_EQ(cmds[3].op, Op::Clip);
  ASSERT_EQ(cmds[4].op, Op::Translate);
  EXPECT_FLOAT_EQ(cmds[4][0], 3.5f);
  EXPECT_FLOAT_EQ(cmds[4][1], -2);
  EXPECT_EQ(cmds.back().op, Op::Restore);
  // Equal counts show that the clip and the shift do not leak into what is drawn after the world.
  EXPECT_EQ(withOp(cmds, Op::Save).size(), withOp(cmds, Op::Restore).size());
  EXPECT_EQ(withOp(cmds, Op::Clip).size(), 1u);
  EXPECT_EQ(spritesOf(cmds, ArcherSheets).size(), 2u); // the archer and its copy, both clipped
}

// The world's layers: each with its key and the commands it covers.
struct Layer {
  std::uint32_t key;
  std::vector<Command> cmds;
};

// Collects the layers, or the stamps when asked, in drawing order. The outer loop does not skip
// the enclosed commands, so a nested one of the same kind would be listed as well.
std::vector<Layer> layersOf(const std::vector<Command>& cmds, Op kind = Op::Layer) {
  std::vector<Layer> out;
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (cmds[i].op != kind) continue;
    // The 32-bit key travels as two 16-bit halves, because a float holds whole numbers exactly
    // only up to 2^24. For 0x12345678 the operands are 0x1234 and 0x5678, joined again here.
    Layer layer{std::uint32_t(cmds[i][0]) << 16 | std::uint32_t(cmds[i][1]), {}};
    // The layer's length counts numbers: each inner command is its opcode and its operands.
    std::size_t left = std::size_t(cmds[i][6]);
    std::size_t j = i + 1;
    while (left > 0 && j < cmds.size()) {
      // A FillRect, for example, uses up 5: its opcode and four operands. The check on j ends the
      // loop at the end of the list should the length not come out even.
      left -= 1 + cmds[j].args.size();
      layer.cmds.push_back(cmds[j++]);
    }
    out.push_back(std::move(layer));
  }
  return out;
}

TEST_F(WorldRendererTest, GroundLayersChangeTheirKeyOnlyWithTheirPicture) {
  test::Scene& s = scene;
  s.loadPlatforms(BuiltinArenas[2]);
  s->bgName = "crypt";
  s->platforms[0].trap = "crack";
  s->platforms[1].trap = "nova";
  s->players = {makeArcher(0, 300, 200)};
  const auto first = draw();
  const auto ground = layersOf(first);
  ASSERT_EQ(ground.size(), 2u);
  // The background with its veil; the platforms' bodies with their glows, nothing that moves.
  EXPECT_EQ(withOp(ground[0].cmds, Op::Image).size(), 1u);
  // The picture, the veil's colour and the veil's rectangle.
  EXPECT_EQ(ground[0].cmds.size(), 3u);
  EXPECT_FALSE(withOp(ground[1].cmds, Op::Shadow).empty());
  EXPECT_EQ(withOp(ground[1].cmds, Op::LinearGradient).size(), 0u) << "no pit inside";
  for (const Command& c : withOp(ground[1].cmds, Op::FillColor)) {
    EXPECT_FALSE(c[0] == 180 && c[1] == 240 && c[2] == 255) << "no nova shimmer inside";
  }
  // A layer must balance its own saves, since its commands are a unit that can be drawn apart from
  // the rest of the frame.
  EXPECT_EQ(withOp(ground[1].cmds, Op::Save).size(), withOp(ground[1].cmds, Op::Restore).size());

  struct Case {
    const char* name;
    std::function<void(Simulation&)> change;
    bool background, platforms; // whether each key changes
  };
  // Trap time decides the crack's two cases: above zero just adds a mark outside the layer, while
  // zero removes the platform from the picture, so the platform key has to change.
  const Case cases[] = {
      {"time passes (pits pulse, the nova shimmers)", [](Simulation& m) { m.time += 1.3; }, false,
       false},
      {"an archer moves", [](Simulation& m) { m.players[0].x += 40; }, false, false},
      {"the crack is armed (a mark over it)", [](Simulation& m) { m.platforms[0].trapT = 0.4; },
       false, false},
      {"the crack gives way", [](Simulation& m) { m.platforms[0].trapT = 0; }, false, true},
      {"a platform moves", [](Simulation& m) { m.platforms[2].x += 8; }, false, true},
      {"another background", [](Simulation& m) { m.bgName = "ember"; }, true, false},
      {"vertical wrap on or off", [](Simulation& m) { m.wrapY = !m.wrapY; }, true, true},
  };
  for (const Case& c : cases) {
    // Repeats the first scene's setup and then applies one change, so a different key can have
    // just that one cause. Keep the two setups alike, or every case compares different pictures.
    test::Scene changed;
    changed.loadPlatforms(BuiltinArenas[2]);
    changed->bgName = "crypt";
    changed->platforms[0].trap = "crack";
    changed->platforms[1].trap = "nova";
    changed->players = {makeArcher(0, 300, 200)};
    c.change(*changed);
    list.clear();
    drawWorld(list, *changed, 0, 0);
    const auto after = layersOf(decode(list));
    ASSERT_EQ(after.size(), 2u) << c.name;
    // Checked in both directions: a key that stays when the picture changes would leave an
    // outdated layer on screen, and one that changes for nothing would defeat reuse.
    EXPECT_EQ(after[0].key != ground[0].key, c.background) << c.name;
    EXPECT_EQ(after[1].key != ground[1].key, c.platforms) << c.name;
  }
}

// The glow and ring of each archer are stamps: the same picture wherever the archer stands and
// however strongly it glows (the strength is the opacity they are shown at), one per colour.
TEST_F(WorldRendererTest, ArcherGlowsAreStampsKeyedByColourAlone) {
  const auto keysOf = [](const std::vector<Command>& cmds) {
    std::vector<std::uint32_t> keys;
    for (const Layer& stamp : layersOf(cmds, Op::Stamp)) keys.push_back(stamp.key);
    return keys;
  };
  // Returns decoded copies, so neither the scene nor the list has to outlive the call.
  const auto build = [](const std::function<void(Simulation&)>& change) {
    test::Scene changed;
    changed->players = {makeArcher(0, 300, 200), makeArcher(1, 600, 200)};
    change(*changed);
    DisplayList out;
    drawWorld(out, *changed, 0, 0);
    return decode(out);
  };
  const auto first = build([](Simulation&) {});
  const std::vector<std::uint32_t> keys = keysOf(first);
  ASSERT_EQ(keys.size(), 4u) << "a glow and a ring for each archer";
  // All four differ: the two archers have different colours, and an archer's glow must not share a
  // key with its ring.
  EXPECT_EQ(std::set<std::uint32_t>(keys.begin(), keys.end()).size(), 4u);
  for (const Layer& stamp : layersOf(first, Op::Stamp)) {
    EXPECT_EQ(withOp(stamp.cmds, Op::GlobalAlpha).size(), 0u) << "strength is given outside";
    EXPECT_EQ(withOp(stamp.cmds, Op::Save).size(), withOp(stamp.cmds, Op::Restore).size());
  }
  struct Case {
    const char* name;
    std::function<void(Simulation&)> change;
    bool same;
  };
  const Case cases[] = {
      {"time passes (the glow pulses)", [](Simulation& m) { m.time += 0.7; }, true},
      {"an archer moves by a fraction", [](Simulation& m) { m.players[0].x += 33.3; }, true},
      {"an archer blinks, invulnerable", [](Simulation& m) { m.players[1].invuln = 0.5; }, true},
      {"the other archer is local", [](Simulation& m) { m.localSlot = 1; }, false},
  };
  // Whole key lists are compared, including order and length, so an archer that dropped a stamp
  // while blinking would fail too. Choosing another local archer is the one change here that gives
  // different stamps.
  for (const Case& c : cases) EXPECT_EQ(keysOf(build(c.change)) == keys, c.same) << c.name;
}

TEST_F(WorldRendererTest, BackgroundPictureWithItsFallbackAndVeil) {
  struct Case {
    const char* bg;
    bool wrapY;
    int picture;
    float veil; // 0: no veil
  };
  // An unknown background name falls back to the missing-picture entry and gets no veil over it.
  const Case cases[] = {{"crypt", false, 16, 0.28f},
                        {"night", true, 21, 0.12f},
                        {"nowhere", false, MissingPicture, 0}};
  for (const Case& c : cases) {
    scene->bgName = c.bg;
    scene->wrapY = c.wrapY;
    const auto cmds = draw();
    const auto images = withOp(cmds, Op::Image);
    ASSERT_EQ(images.size(), 1u) << c.bg;
    EXPECT_EQ(int(images[0][0]), c.picture) << c.bg;
    EXPECT_EQ(images[0][3], 960);
    EXPECT_EQ(images[0][4], 540);
    EXPECT_TRUE(test::sameColor(images[0], hexColor("#0c1016"), 5)) << c.bg;
    // The veil directly follows the picture.
    const auto it = std::find_if(cmds.begin(), cmds.end(),
                                 [](const Command& cmd) { return cmd.op == Op::Image; });
    // Safe to step past the picture: the assertion above proves there is one, and the world's
    // closing Restore comes after it.
    const Command& next = *(it + 1);
    if (c.veil > 0) {
      EXPECT_TRUE(test::sameColor(next, rgba(8, 9, 12, c.veil))) << c.bg;
    } else {
      EXPECT_NE(next.op, Op::FillRect) << c.bg;
      EXPECT_FALSE(next.op == Op::FillColor && test::sameColor(next, rgba(8, 9, 12, 0.28f)));
    }
  }
}

TEST_F(WorldRendererTest, ArchersAreDrawnOncePerWrapCopy) {
  struct Case {
    const char* name;
    double x, y;
    std::size_t copies;
  };
  // With the margin of 64, x = 930 qualifies because 930 + 22 = 952 lies beyond 896. The corner
  // case is near the left and bottom edges at once, which gives 2 x 2 copies.
  const Case cases[] = {{"middle", 400, 200, 1},
                        {"across the left edge", -11, 200, 2},
                        {"near the right edge", 930, 200, 2},
                        {"in a corner", 4, 500, 4}};
  for (const Case& c : cases) {
    scene->players = {makeArcher(0, c.x, c.y)};
    scene->players[0].anim = Anim::Run;
    const auto sprites = spritesOf(draw(), ArcherSheets);
    ASSERT_EQ(sprites.size(), c.copies) << c.name;
    for (const Command& s : sprites) EXPECT_EQ(int(s[0]), sheetIndex("p1-run")) << c.name;
    if (c.copies == 2) {
      // Same sprite box, shifted by the copy's translation: the sprite itself never moves.
      const auto shifts = withOp(decode(list), Op::Translate);
      ASSERT_EQ(shifts.size(), 3u) << c.name; // shake + one per copy
      // The sign depends on the edge, +960 from the left and -960 from the right, so the distance
      // is compared without it.
      EXPECT_FLOAT_EQ(std::abs(shifts[2][0] - shifts[1][0]), 960) << c.name;
    }
  }
}

TEST_F(WorldRendererTest, ArcherSpriteBoxOpacityAndFilter) {
  // The third archer combines mirroring, a chosen frame and a squash, to check that they work
  // together on one sprite box.
  Actor a = makeArcher(2, 300, 200);
  a.facing = -1;
  a.frame = 3;
  a.squash = 0.5;
  scene->players = {makeArcher(0, 600, 200), makeArcher(1, 700, 200), a};
  scene->players[1].flash = 0.1;
  scene->players[0].spawnT = 0.3;
  scene->time = 0;
  auto cmds = draw();
  auto sprites = spritesOf(cmds, ArcherSheets);
  ASSERT_EQ(sprites.size(), 3u);
  // slot 0: in its spawn delay, 0.4 opacity, its own tint
  EXPECT_FLOAT_EQ(sprites[0][7], 0.4f);
  EXPECT_EQ(str(sprites[0][8]), PlayerColors[0].filter);
  // slot 1: hit flash replaces the tint
  EXPECT_FLOAT_EQ(sprites[1][7], 1);
  EXPECT_EQ(str(sprites[1][8]), "brightness(2.2)");
  // slot 2: 52 x 31 (squashed), centred on the body, feet 4 below it, mirrored, frame 3
  const Command& s = sprites[2];
  EXPECT_EQ(s[1], 3);
  // The body is 22 wide, so its centre is x + 11 = 311 and half of 52 puts the left side at 285.
  EXPECT_FLOAT_EQ(s[2], 300 + 11 - 26);
  // Squashing shortens the sprite from the top: the full height of 62 at 0.5 is 31, and the foot
  // line at 240 stays put, so the top moves to 209.
  EXPECT_FLOAT_EQ(s[3], 200 + 36 + 4 - 31);
  EXPECT_FLOAT_EQ(s[4], 52);
  EXPECT_FLOAT_EQ(s[5], 31);
  EXPECT_EQ(s[6], 1);
  EXPECT_EQ(str(s[8]), PlayerColors[2].filter);

  // Invulnerable: the flicker 0.55 + 0.25 sin(24 t).
  scene->players = {makeArcher(0, 600, 200)};
  scene->players[0].invuln = 1;
  scene->time = 0.05;
  sprites = spritesOf(draw(), ArcherSheets);
  ASSERT_EQ(sprites.size(), 1u);
  // At t = 0.05 the sine of 1.2 is about 0.932, which gives an opacity near 0.783.
  EXPECT_NEAR(sprites[0][7], 0.55 + 0.25 * std::sin(24 * 0.05), 1e-5);
}

TEST_F(WorldRendererTest, OnlyTheLocalArcherGlowsUnderItsSprite) {
  scene->players = {makeArcher(0, 200, 200), makeArcher(1, 600, 200)};
  scene->localSlot = 1;
  const auto cmds = draw();
  // The command just before each sprite: a glow for the local archer only.
  std::vector<bool> glowing;
  // Starts at 1 because each sprite is judged by the command before it. The scene has no other
  // sprites, so the flags come out in slot order.
  for (std::size_t i = 1; i < cmds.size(); ++i) {
    if (cmds[i].op == Op::Sprite) {
      // Operand 4 of Shadow is the blur, after the four colour values; 11 identifies the local
      // archer's glow.
      glowing.push_back(cmds[i - 1].op == Op::Shadow && cmds[i - 1][4] == 11);
    }
  }
  EXPECT_EQ(glowing, (std::vector<bool>{false, true}));
}

TEST_F(WorldRendererTest, DeadArcherBlinksWhereItFellUntilItRespawns) {
  struct Case {
    bool dead;
    double spawnT;
    bool shown;
  };
  // The blink follows spawnT x 10 modulo 2. The waiting times fall in the middle of a shown or
  // hidden half, so rounding cannot tip a case over.
  const Case cases[] = {
      {false, 0, true},    {false, 0.3, true}, // alive: always shown
      {true, 1.05, false}, {true, 0.95, true}, // 10.5 mod 2 = 0.5 hidden; 9.5 -> 1.5 shown
      {true, 0.85, false}, {true, 0.15, true}, // 8.5 -> 0.5 hidden; 1.5 shown
      {true, 0.05, false}, {true, 0, false},   // 0.5 hidden; not waiting: gone
      {true, -0.2, false},
  };
  for (const Case& c : cases) {
    scene->players = {makeArcher(0, 400, 200)};
    scene->players[0].dead = c.dead;
    scene->players[0].spawnT = c.spawnT;
    const auto sprites = spritesOf(draw(), ArcherSheets);
    EXPECT_EQ(sprites.size(), c.shown ? 1u : 0u) << c.dead << " " << c.spawnT;
    // The size is tested again because a failed EXPECT_EQ does not stop the test, and an empty
    // result must not be indexed.
    if (c.shown && c.dead && sprites.size() == 1) {
      EXPECT_EQ(sprites[0][2], 400 + 11 - 26) << "where it fell";
    }
  }
}

TEST_F(WorldRendererTest, WoundMarkOnlyAtOneHitPointWhileAlive) {
  struct Case {
    int hp;
    bool dead;
    bool marked;
  };
  const Case cases[] = {{1, false, true}, {2, false, false}, {1, true, false}};
  for (const Case& c : cases) {
    scene->players = {makeArcher(0, 400, 200)};
    scene->players[0].hp = c.hp;
    scene->players[0].dead = c.dead;
    scene->players[0].spawnT = c.dead ? 0.95 : 0; // a dead one in its shown blink phase
    const auto cmds = draw();
    EXPECT_EQ(test::countColor(cmds, Op::FillColor, WoundHead), c.marked ? 1 : 0) << c.hp;
  }
}

TEST_F(WorldRendererTest, WoundMarkLeansWithFacingAndHoldsStillUnderReducedMotion) {
  // At this time the sway would be 0.05 sin(5.18), about -0.045, large enough to be noticed if
  // reduced motion did not suppress it.
  scene->time = 0.37;
  scene->reducedMotion = true;
  for (int facing : {1, -1}) {
    scene->players = {makeArcher(0, 400, 200)};
    scene->players[0].hp = 1;
    scene->players[0].facing = facing;
    const auto rotations = withOp(draw(), Op::Rotate);
    ASSERT_EQ(rotations.size(), 1u);
    // Facing left mirrors the angle about the vertical, turning 0.32 into pi - 0.32.
    EXPECT_FLOAT_EQ(rotations[0][0], facing > 0 ? 0.32f : float(std::numbers::pi - 0.32));
  }
  scene->reducedMotion = false;
  const auto rotations = withOp(draw(), Op::Rotate);
  ASSERT_EQ(rotations.size(), 1u);
  // The archer still faces left from the last pass of the loop, so the sway is added to the
  // mirrored angle: about 2.822 - 0.045 = 2.777.
  EXPECT_NEAR(rotations[0][0], std::numbers::pi - 0.32 + 0.05 * std::sin(14 * 0.37), 1e-5);
}

TEST_F(WorldRendererTest, AimRingTicksAroundTheAimTheShortWayRound) {
  scene->players = {makeArcher(0, 400, 200)};
  // The last of the 16 directions, 15 x 22.5 = 337.5 degrees. Three ticks on each side must
  // continue past 15 to 0 instead of running to 16 or back through the whole circle.
  scene->players[0].aimDir = 15; // ticks at 12, 13, 14, 15, 0, 1, 2
  const auto cmds = draw();
  // Ticks are the only single-segment strokes: moveTo + lineTo pairs after a BeginPath.
  int ticks = 0;
  int current = 0;
  for (std::size_t i = 0; i + 3 < cmds.size(); ++i) {
    if (cmds[i].op == Op::BeginPath && cmds[i + 1].op == Op::MoveTo &&
        cmds[i + 2].op == Op::LineTo && cmds[i + 3].op == Op::Stroke) {
      ++ticks;
      const float dx = cmds[i + 2][0] - cmds[i + 1][0];
      const float dy = cmds[i + 2][1] - cmds[i + 1][1];
      const float length = std::hypot(dx, dy);
      // The aimed tick is recognised by its length of 13.5; the six others are 6 long.
      if (std::abs(length - 13.5f) < 1e-3f) {
        ++current;
        // Direction 15 points right and a little up (angles grow clockwise on screen).
        EXPECT_GT(dx, 0);
        EXPECT_LT(dy, 0);
      } else {
        EXPECT_NEAR(length, 6, 1e-3);
      }
    }
  }
  EXPECT_EQ(ticks, 7);
  EXPECT_EQ(current, 1);
}

TEST_F(WorldRendererTest, ArchersTakeThePalettesTintAndColour) {
  // Slot 1's sprite filter and its ring's strokes come from the chosen palette.
  for (ColourVision vision : ColourVisions) {
    scene->colourVision = vision;
    scene->players = {makeArcher(1, 400, 200)};
    const auto cmds = draw();
    const PlayerColor& expected = playerColor(1, vision);
    const auto sprites = spritesOf(cmds, ArcherSheets);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(str(sprites[0][8]), expected.filter) << colourVisionId(vision);
    const Color c = hexColor(expected.hex);
    int inColour = 0;
    for (const Command& stroke : withOp(cmds, Op::StrokeColor)) {
      // Opacity is left out, because the strokes share the slot's colour but need not share its
      // strength.
      inColour += stroke[0] == c.r && stroke[1] == c.g && stroke[2] == c.b;
    }
    EXPECT_GE(inColour, 9) << colourVisionId(vision); // aura ring, ring, arc, seven ticks
  }
}

TEST_F(WorldRendererTest, ShapeMarkSitsOnTheRingOppositeTheAimOnlyWhenShown) {
  // Aiming right (direction 0): the mark's centre is one ring radius left of the ring's centre.
  struct Case {
    int slot;
    Op first;   // the mark's first path command
    float x, y; // its first point, relative to the mark's centre
  };
  const float half = 7.5f / 2;
  // The first command and its point tell a circle, a triangle, a square and a diamond apart,
  // except that triangle and diamond both begin at their top corner; the corner count further down
  // separates those two.
  const Case cases[] = {
      {0, Op::Arc, 0, 0},
      {1, Op::MoveTo, 0, -half},
      {2, Op::Rect, -0.82f * half, -0.82f * half},
      {3, Op::MoveTo, 0, -half},
  };
  for (const Case& c : cases) {
    for (bool shown : {false, true}) {
      scene->shapeMarks = shown;
      scene->players = {makeArcher(c.slot, 400, 200)};
      const auto cmds = draw();
      // The body's centre is x = 411, and one radius of 22 to its left is 389. The ring sits at
      // 0.4 of the body's height: 200 + 14.4 = 214.4.
      const float cx = 400 + 11 - 22, cy = 200 + 0.4f * 36;
      int found = 0;
      for (std::size_t i = 0; i + 1 < cmds.size(); ++i) {
        if (cmds[i].op != Op::BeginPath || cmds[i + 1].op != c.first) continue;
        const Command& p = cmds[i + 1];
        // For an Arc the first two operands are its centre and for a Rect its top-left corner, so
        // the square is expected 0.82 x 3.75 = 3.075 left of and above the mark's centre.
        found += std::abs(p[0] - (cx + c.x)) < 1e-3f && std::abs(p[1] - (cy + c.y)) < 1e-3f;
      }
      EXPECT_EQ(found, shown ? 1 : 0) << "slot " << c.slot << " shown " << shown;
    }
  }
  // The triangle closes after two more corners, the diamond after three.
  scene->shapeMarks = true;
  for (const auto& [slot, corners] : {std::pair{1, 2}, std::pair{3, 3}}) {
    scene->players = {makeArcher(slot, 400, 200)};
    const auto cmds = draw();
    std::size_t close = 0;
    while (close < cmds.size() && cmds[close].op != Op::ClosePath) ++close;
    ASSERT_LT(close, cmds.size()) << slot;
    // Counting back from the first ClosePath over the corners drawn with LineTo must land on the
    // MoveTo: three commands back for the triangle, four for the diamond.
    EXPECT_EQ(cmds[close - std::size_t(corners) - 1].op, Op::MoveTo) << slot;
  }
}

TEST_F(WorldRendererTest, GhostIsDrawnOnceDimmedWithoutWrapCopies) {
  Actor ghost = makeArcher(0, 4, 4); // in a corner: an archer there would draw four times
  scene->ghost = ghost;
  auto cmds = draw();
  auto sprites = spritesOf(cmds, ArcherSheets);
  ASSERT_EQ(sprites.size(), 1u);
  const auto alphas = withOp(cmds, Op::GlobalAlpha);
  ASSERT_FALSE(alphas.empty());
  EXPECT_FLOAT_EQ(alphas[0][0], 0.55f);
  EXPECT_FLOAT_EQ(sprites[0][7], 1); // the sprite sets its own opacity

  scene->ghost->dead = true;
  EXPECT_TRUE(spritesOf(draw(), ArcherSheets).empty());
}

TEST_F(WorldRendererTest, EnemiesFlashUnlessTheirTintReplacesIt) {
  struct Case {
    const char* kind;
    bool king;
    double flash;
    int sheet;
    const char* contextFilter; // set on the context before the sprite, "" none
    const char* spriteFilter;  // given to the sprite, "" none
  };
  // The flash is set as the context's filter. The rival's sprite also carries its own tint, which
  // takes the place of the context's filter, so both strings are expected there. A king gets a
  // different tint.
  const Case cases[] = {
      {"slime", false, 0, 4, "", ""},
      {"slime", false, 0.1, 4, "brightness(2.4)", ""},
      {"golem", false, 0.1, 8, "brightness(2.4)", ""},
      {"rival", false, 0, 6, "", "hue-rotate(-30deg) saturate(1.2)"},
      {"rival", false, 0.1, 6, "brightness(2.4)", "hue-rotate(-30deg) saturate(1.2)"},
      {"rival", true, 0.1, 6, "brightness(2.4)",
       "hue-rotate(-20deg) saturate(1.4) brightness(1.15)"},
  };
  for (const Case& c : cases) {
    Actor e = makeEnemyAt(c.kind, 400, 200);
    e.king = c.king;
    e.flash = c.flash;
    scene->enemies = {e};
    const auto cmds = draw();
    const auto sprites = spritesOf(cmds, {4, 5, 6, 7, 8});
    ASSERT_EQ(sprites.size(), 1u) << c.kind;
    EXPECT_EQ(int(sprites[0][0]), c.sheet) << c.kind;
    // A sprite without a filter has a negative id, which reads as "", so the same comparison
    // covers both situations.
    EXPECT_EQ(str(sprites[0][8]), c.spriteFilter) << c.kind;
    const auto filters = withOp(cmds, Op::Filter);
    // Tests the first character: an empty text means that no filter may be set at all.
    if (*c.contextFilter) {
      ASSERT_EQ(filters.size(), 2u) << c.kind;
      EXPECT_EQ(str(filters[0][0]), c.contextFilter);
      EXPECT_EQ(str(filters[1][0]), "none") << "the filter is reset after the enemy";
    } else {
      EXPECT_TRUE(filters.empty()) << c.kind;
    }
  }
}

TEST_F(WorldRendererTest, EnemySpriteBoxWrapCopiesAndFrozenOpacity) {
  Actor e = makeEnemyAt("bat", 20, 200, 30, 22, 1);
  e.facing = -1;
  e.slow = 0.5;
  scene->enemies = {e, makeEnemyAt("imp", 500, 200, 22, 28)};
  scene->enemies[1].dead = true;
  const auto sprites = spritesOf(draw(), {4, 5, 6, 7, 8});
  ASSERT_EQ(sprites.size(), 2u); // the bat within 48 of the left edge; the dead imp not at all
  // The sprite is 1.85 x 30 = 55.5 wide and centred on the body: 20 + 15 - 27.75 = 7.25.
  EXPECT_FLOAT_EQ(sprites[0][2], 20 + 15 - 1.85f * 30 / 2);
  // The copy's offset is added to the sprite's own box here, whereas archers move the context
  // instead.
  EXPECT_FLOAT_EQ(sprites[1][2], sprites[0][2] + 960);
  // The bottom is 2 below the feet and the height 1.7 x 22 = 37.4, so the top is at 186.6.
  EXPECT_FLOAT_EQ(sprites[0][3], 200 + 22 + 2 - 1.7f * 22);
  EXPECT_FLOAT_EQ(sprites[0][4], 1.85f * 30);
  EXPECT_EQ(sprites[0][6], 1);
  // A positive slow value dims the sprite to 0.85; clearing it below brings full opacity back.
  EXPECT_FLOAT_EQ(sprites[0][7], 0.85f);

  scene->enemies[0].slow = 0;
  EXPECT_FLOAT_EQ(spritesOf(draw(), {5})[0][7], 1);
}

TEST_F(WorldRendererTest, HealthBarOnlyAfterDamageAndKingCount) {
  Actor slime = makeEnemyAt("slime", 100, 200, 28, 24, 2);
  Actor king = makeEnemyAt("rival", 400, 100, 56, 72, 40);
  king.king = true;
  king.kingHits = 2;
  scene->enemies = {slime, king};
  auto cmds = draw();
  // This colour is the bar's backing, and the slime still has 2 of 2 points, so no bar may appear.
  EXPECT_EQ(test::countColor(cmds, Op::FillColor, rgba(0, 0, 0, 0.45f)), 0);
  const auto texts = withOp(cmds, Op::FillText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(str(texts[0][0]), "KING 2/4");
  // The count is centred over the king at 400 + 56 / 2 and sits 12 above its top.
  EXPECT_FLOAT_EQ(texts[0][1], 428);
  EXPECT_FLOAT_EQ(texts[0][2], 88);

  scene->enemies[0].hp = 1;
  cmds = draw();
  EXPECT_EQ(test::countColor(cmds, Op::FillColor, rgba(0, 0, 0, 0.45f)), 1);
  std::vector<Command> bars;
  for (const Command& r : withOp(cmds, Op::FillRect)) {
    // Picks out the bar by its row and thickness: 7 above the slime's top at 200, and 3 high.
    if (r[1] == 193 && r[3] == 3) bars.push_back(r);
  }
  ASSERT_EQ(bars.size(), 2u);
  // The backing spans the full body width of 28; the filled part on top of it has 1 of 2 points
  // left, so 14.
  EXPECT_FLOAT_EQ(bars[0][2], 28);
  EXPECT_FLOAT_EQ(bars[1][2], 14);
}

TEST_F(WorldRendererTest, DarknessCutsOneEvenOddHolePerLight) {
  scene->rules.dark = true;
  scene->localSlot = 1;
  scene->players = {makeArcher(0, 100, 200), makeArcher(1, 500, 300), makeArcher(2, 800, 100)};
  scene->players[2].dead = true;
  scene->players[2].spawnT = 0.95; // drawn blinking, but no light
  // Three torches and two living archers make the five lights expected below; the dead archer is
  // left out although its sprite is drawn.
  scene->torches = {{240, 120}, {720, 120}, {480, 400}};
  const auto cmds = draw();

  // Even-odd filling is what makes the holes: a point in one circle is inside both the rectangle
  // and that circle, an even count, and stays unpainted.
  const auto even = std::find_if(cmds.begin(), cmds.end(),
                                 [](const Command& c) { return c.op == Op::FillEvenOdd; });
  ASSERT_NE(even, cmds.end());
  ASSERT_EQ(withOp(cmds, Op::FillEvenOdd).size(), 1u);
  // Walks back from the fill to the BeginPath that opened this path, so that arcs drawn elsewhere
  // are not taken for lights.
  auto begin = even;
  while (begin->op != Op::BeginPath) --begin;
  ASSERT_TRUE(test::sameColor(*(begin - 1), rgba(4, 6, 10, 0.86f)));
  const std::vector<Command> path(begin, even);
  const auto rects = withOp(path, Op::Rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].args, (std::vector<float>{0, 0, 960, 540}));
  const auto arcs = withOp(path, Op::Arc);
  ASSERT_EQ(arcs.size(), 5u);
  // Archers come before torches. Their light is centred at x + 11 and y + 0.4 x 36, with radius
  // 148 for the local slot and 108 for another; a torch's is 68 around its own point.
  const std::vector<std::vector<float>> expected = {
      {111, 214.4f, 108}, {511, 314.4f, 148}, {240, 120, 68}, {720, 120, 68}, {480, 400, 68}};
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_FLOAT_EQ(arcs[i][0], expected[i][0]) << i;
    EXPECT_FLOAT_EQ(arcs[i][1], expected[i][1]) << i;
    EXPECT_FLOAT_EQ(arcs[i][2], expected[i][2]) << i;
    EXPECT_FLOAT_EQ(arcs[i][4] - arcs[i][3], FullTurn) << i;
  }
  // Each circle starts its own sub-path on its rim, so no seam joins it to the rectangle.
  EXPECT_EQ(withOp(path, Op::MoveTo).size(), 5u);

  // A flame on every torch, after the dark.
  int flames = 0;
  // The search starts at the dark fill, so a flame drawn before it, and thus covered by it, would
  // not count.
  for (auto it = even; it != cmds.end(); ++it) flames += it->op == Op::Arc && (*it)[2] == 3.5f;
  EXPECT_EQ(flames, 3);

  scene->rules.dark = false;
  EXPECT_TRUE(withOp(draw(), Op::FillEvenOdd).empty());
}

TEST_F(WorldRendererTest, SuddenDeathOutlinesTheShrinkingRectangle) {
  struct Case {
    double clock;
    float m;
  };
  // The inset grows by 8 for each unit of the clock past 65: 70 gives 40 and 80 gives 120. At 95
  // it would be 240, but it is held at 200.
  for (const Case c : {Case{70, 40}, Case{80, 120}, Case{95, 200}}) {
    scene->sudden = true;
    scene->clock = c.clock;
    const auto outlines = withOp(draw(), Op::StrokeRect);
    ASSERT_EQ(outlines.size(), 1u);
    // The vertical inset is 0.45 of the horizontal one, taken off both ends. At clock 80 the
    // outline is 120, 54, 720 x 432.
    const float expected[] = {c.m, 0.45f * c.m, 960 - 2 * c.m, 540 - 0.9f * c.m};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(outlines[0][i], expected[i]) << c.clock;
  }
  scene->sudden = false;
  EXPECT_TRUE(withOp(draw(), Op::StrokeRect).empty());
}

TEST_F(WorldRendererTest, ArrowsRotatedAlongTheirFlightWithWrapCopies) {
  Arrow a;
  a.x = 470;
  a.y = 5; // within 28 of the top edge
  a.vx = 0;
  a.vy = 300;
  a.kind = "frost";
  Arrow b = a;
  b.x = 300;
  b.y = 300;
  b.vx = -100;
  b.vy = 0;
  // A kind that has no sheet; it must fall back to the bolt's picture.
  b.kind = "golden?";
  scene->arrows = {a, b};
  const auto cmds = draw();
  const auto sprites = spritesOf(cmds, {9, 10, 11, 12, 13});
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(int(sprites[0][0]), sheetIndex("arrow-frost"));
  EXPECT_EQ(int(sprites[1][0]), sheetIndex("arrow-frost"));
  EXPECT_EQ(int(sprites[2][0]), sheetIndex("arrow-bolt"));
  // The box is centred on the origin, because the arrow is placed by the translation and turned by
  // the rotation. The last 0 means not mirrored, so flying left is shown by the rotation alone.
  EXPECT_EQ(std::vector<float>(sprites[2].args.begin() + 2, sprites[2].args.begin() + 7),
            (std::vector<float>{-18, -10, 36, 20, 0}));
  const auto rotations = withOp(cmds, Op::Rotate);
  ASSERT_EQ(rotations.size(), 3u);
  // Screen y grows downwards, so flying straight down is a quarter turn; flying left is half a
  // turn.
  EXPECT_FLOAT_EQ(rotations[0][0], float(std::numbers::pi / 2));
  EXPECT_FLOAT_EQ(rotations[2][0], float(std::numbers::pi));
  const auto shifts = withOp(cmds, Op::Translate);
  // One shift for the shake, two for the arrow near the top edge with its copy, and one for the
  // other arrow.
  ASSERT_EQ(shifts.size(), 4u);
  // Arrows are 14 x 6 and turn about their centre: 470 + 7 and 5 + 3. The copy is 540 lower, at
  // 548.
  EXPECT_EQ(shifts[1].args, (std::vector<float>{477, 8}));
  EXPECT_EQ(shifts[2].args, (std::vector<float>{477, 548}));
}

TEST_F(WorldRendererTest, ParticlesFadeByLifeAndReturnToFullOpacity) {
  Particle spark{
      .x = 10, .y = 20, .life = 0.6, .max = 0.5, .size = 3, .color = "#c96b56", .text = {}};
  Particle ring{.x = 50,
                .y = 60,
                .life = 0.07,
                .max = 0.28,
                .size = 22,
                .color = "#f2f0eb",
                .kind = ParticleKind::Ring,
                .text = {}};
  Particle label{.x = 80,
                 .y = 90,
                 .life = 0.35,
                 .max = 0.7,
                 .color = "#e8c44a",
                 .kind = ParticleKind::Text,
                 .text = "+160"};
  scene->particles = {spark, ring, label};
  const auto cmds = draw();
  const auto alphas = withOp(cmds, Op::GlobalAlpha);
  // One opacity for each of the three particles, then the reset to 1 that keeps the fade from
  // reaching later drawing.
  ASSERT_EQ(alphas.size(), 4u);
  EXPECT_FLOAT_EQ(alphas[0][0], 1); // life above max stays opaque
  // Opacity is life / max: 0.07 / 0.28 = 0.25 for the ring and 0.35 / 0.7 = 0.5 for the label.
  EXPECT_FLOAT_EQ(alphas[1][0], 0.25f);
  EXPECT_FLOAT_EQ(alphas[2][0], 0.5f);
  EXPECT_FLOAT_EQ(alphas[3][0], 1);
  bool square = false;
  for (const Command& r : withOp(cmds, Op::FillRect)) {
    // A spark is a square with its top-left corner at the particle's position and its size as the
    // side.
    square |= r.args == std::vector<float>{10, 20, 3, 3};
  }
  EXPECT_TRUE(square);
  bool ringDrawn = false;
  for (const Command& a : withOp(cmds, Op::Arc)) {
    // The ring widens as it fades: with a quarter of its life left the radius is 0.75 x 66 = 49.5,
    // where 66 is three times its size.
    ringDrawn |= a[0] == 50 && std::abs(a[2] - 0.75f * 66) < 1e-3f;
  }
  EXPECT_TRUE(ringDrawn);
  const auto texts = withOp(cmds, Op::FillText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(str(texts[0][0]), "+160");
}

TEST_F(WorldRendererTest, PlatformsByMaterialAndTrapState) {
  // Builds the same 120 x 18 box each time, so the cases differ in material and trap alone. A trap
  // time of -1 is idle, above 0 is armed, and 0 is collapsed.
  auto platform = [](std::string kind, bool oneWay, std::optional<std::string> trap, double trapT) {
    Platform p;
    p.x = 100;
    p.y = 300;
    p.w = 120;
    p.h = 18;
    p.oneWay = oneWay;
    p.kind = std::move(kind);
    p.trap = std::move(trap);
    p.trapT = trapT;
    return p;
  };
  struct Case {
    const char* name;
    Platform p;
    Color body;
    float radius;
    bool drawn;
    int crackStrokes;
    bool armed;
  };
  const FloorThemeColors& theme = scene->theme();
  const Case cases[] = {
      {"one-way default is wood", platform("", true, {}, -1), hexColor("#5c3a24"), 5, true, 0,
       false},
      {"solid default is brick", platform("", false, {}, -1), hexColor(theme.plat), 2, true, 0,
       false},
      {"ice", platform("ice", false, {}, -1), hexColor("#3a6a78"), 5, true, 0, false},
      {"crack idle", platform("wood", true, "crack", -1), hexColor("#5c3a24"), 5, true, 1, false},
      {"crack armed", platform("wood", true, "crack", 0.3), hexColor("#5c3a24"), 5, true, 1, true},
      {"crack collapsed", platform("wood", true, "crack", 0), {}, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    scene->platforms = {c.p};
    const auto cmds = draw();
    const int bodies = test::countColor(cmds, Op::FillColor, c.body);
    if (!c.drawn) {
      // The body's rounded corners are arcs, so a scene holding just this platform has none once
      // it has collapsed. The remaining checks are skipped because such a case has no body colour
      // to look for.
      EXPECT_TRUE(withOp(cmds, Op::Arc).empty()) << c.name;
      continue;
    }
    EXPECT_EQ(bodies, 1) << c.name;
    // The first arc is a corner of the body. The box is large enough not to limit the radius, so 5
    // or 2 shows the material.
    EXPECT_FLOAT_EQ(withOp(cmds, Op::Arc)[0][2], c.radius) << c.name;
    // The crack line stays when the trap is armed; the armed mark checked next is drawn in
    // addition to it.
    EXPECT_EQ(test::countColor(cmds, Op::StrokeColor, rgba(20, 12, 8, 0.55f)), c.crackStrokes)
        << c.name;
    EXPECT_EQ(test::countColor(cmds, Op::FillColor, rgba(255, 80, 60, 0.35f)), c.armed ? 1 : 0)
        << c.name;
  }
}

TEST_F(WorldRendererTest, CrownWhileInPlayOrHeld) {
  for (bool alive : {false, true}) {
    scene->crown.alive = alive;
    scene->crown.x = 470;
    scene->crown.y = 80;
    const auto cmds = draw();
    EXPECT_EQ(test::countColor(cmds, Op::FillColor, hexColor("#e8c44a")), alive ? 1 : 0);
    if (alive) {
      const auto moves = withOp(cmds, Op::MoveTo);
      ASSERT_FALSE(moves.empty());
      // The outline starts at the crown's own x and 12 below its y. The last MoveTo is taken so
      // that earlier paths in the frame do not matter.
      EXPECT_EQ(moves.back().args, (std::vector<float>{470, 92}));
    }
  }
}

} // namespace
} // namespace belvane
