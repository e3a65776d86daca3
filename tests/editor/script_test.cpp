// An editing run replayed from a script of pointer and key events, one tick per event, as the
// shell would deliver them; the exported arena text must come out exactly as recorded.
#include "tests/editor/editor_driver.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

enum class Ev { Move, Down, Up, RightDown, RightUp, KeyDown, KeyUp, Kind };

struct Step {
  Ev ev;
  double x = 0, y = 0;
  std::string_view code = {}; // key code, or the enemy kind the panel picks
};

// Taps a key: down in one tick, up in the next.
constexpr Step down(std::string_view code) {
  return {Ev::KeyDown, 0, 0, code};
}
constexpr Step up(std::string_view code) {
  return {Ev::KeyUp, 0, 0, code};
}

void run(test::EditorDriver& d, std::initializer_list<Step> script) {
  for (const Step& s : script) {
    switch (s.ev) {
    case Ev::Move:
      d.move(s.x, s.y);
      break;
    case Ev::Down:
      d.press(s.x, s.y);
      break;
    case Ev::Up:
      d.release();
      break;
    case Ev::RightDown:
      d.mouse.x = s.x;
      d.mouse.y = s.y;
      d.mouse.right = true;
      d.tick();
      break;
    case Ev::RightUp:
      d.mouse.right = false;
      d.tick();
      break;
    case Ev::KeyDown:
      d.keys.emplace(s.code);
      d.tick();
      break;
    case Ev::KeyUp:
      d.keys.erase(d.keys.find(s.code));
      d.tick();
      break;
    case Ev::Kind:
      d.ed.setEnemyKind(s.code);
      break;
    }
  }
}

TEST(EditorScript, AnEditingRunExportsTheRecordedText) {
  test::EditorDriver d;
  run(d, {
             // Mirrored brick and wood.
             down("KeyX"),
             up("KeyX"),
             {Ev::Move, 90, 395},
             {Ev::Down, 96, 400},
             {Ev::Move, 150, 410},
             {Ev::Move, 200, 424},
             {Ev::Up},
             down("Digit3"),
             up("Digit3"),
             {Ev::Down, 240, 200},
             {Ev::Move, 320, 208},
             {Ev::Up},
             down("KeyX"),
             up("KeyX"),
             // A pit between the floor pieces.
             down("Digit5"),
             up("Digit5"),
             {Ev::Down, 400, 520},
             {Ev::Move, 560, 540},
             {Ev::Up},
             // P3, then P2 with its mirror partner P1.
             down("Digit6"),
             up("Digit6"),
             down("BracketRight"),
             up("BracketRight"),
             down("Equal"),
             up("Equal"),
             {Ev::Down, 240, 160},
             {Ev::Up},
             down("KeyX"),
             up("KeyX"),
             down("BracketLeft"),
             up("BracketLeft"),
             {Ev::Down, 96, 360},
             {Ev::Up},
             down("KeyX"),
             up("KeyX"),
             // Enemies in two waves.
             down("Digit7"),
             up("Digit7"),
             {Ev::Down, 480, 100},
             {Ev::Up},
             {Ev::Kind, 0, 0, "golem"},
             down("Period"),
             up("Period"),
             {Ev::Down, 300, 450},
             {Ev::Up},
             {Ev::Kind, 0, 0, "bat"},
             {Ev::Down, 600, 120},
             {Ev::Up},
             down("Comma"),
             up("Comma"),
             // Move the ledge, duplicate it, delete the copy, undo, redo.
             down("Digit1"),
             up("Digit1"),
             {Ev::Down, 248, 204},
             {Ev::Move, 256, 204},
             {Ev::Move, 264, 206},
             {Ev::Up},
             down("ControlLeft"),
             down("KeyD"),
             up("KeyD"),
             up("ControlLeft"),
             down("Delete"),
             up("Delete"),
             down("ControlLeft"),
             down("KeyZ"),
             up("KeyZ"),
             down("KeyY"),
             up("KeyY"),
             up("ControlLeft"),
             // Widen the pit by its east handle.
             {Ev::Down, 480, 530},
             {Ev::Up},
             {Ev::Down, 560, 528},
             {Ev::Move, 600, 528},
             {Ev::Up},
             // Right-click the first brick away, then flip the arena.
             {Ev::RightDown, 100, 410},
             {Ev::RightUp},
             down("ControlLeft"),
             down("KeyM"),
             up("KeyM"),
             up("ControlLeft"),
             // Nudge the ledge down four steps.
             {Ev::Down, 660, 204},
             {Ev::Up},
             down("ShiftLeft"),
             down("ArrowDown"),
             up("ArrowDown"),
             up("ShiftLeft"),
             // A press-and-drag that stays a click adds nothing.
             down("Digit2"),
             up("Digit2"),
             {Ev::Down, 700, 100},
             {Ev::Move, 702, 102},
             {Ev::Up},
         });
  const std::string expected = R"({
  "name": "Untitled",
  "bg": "crypt",
  "theme": 0,
  "wrapY": true,
  "p1": {
    "x": 96,
    "y": 360
  },
  "p2": {
    "x": 842,
    "y": 360
  },
  "p3": {
    "x": 698,
    "y": 160
  },
  "p4": {
    "x": 238,
    "y": 300
  },
  "pits": [
    {
      "x": 360,
      "y": 520,
      "w": 200,
      "h": 24
    }
  ],
  "platforms": [
    {
      "x": 800,
      "y": 522,
      "w": 160,
      "h": 18,
      "oneWay": false,
      "theme": 0,
      "kind": "brick",
      "trap": null
    },
    {
      "x": 0,
      "y": 522,
      "w": 160,
      "h": 18,
      "oneWay": false,
      "theme": 0,
      "kind": "brick",
      "trap": null
    },
    {
      "x": 380,
      "y": 360,
      "w": 200,
      "h": 16,
      "oneWay": true,
      "theme": 0,
      "kind": "wood",
      "trap": null
    },
    {
      "x": 96,
      "y": 400,
      "w": 104,
      "h": 24,
      "oneWay": false,
      "theme": 0,
      "kind": "brick",
      "trap": null
    },
    {
      "x": 624,
      "y": 232,
      "w": 80,
      "h": 16,
      "oneWay": true,
      "theme": 0,
      "kind": "wood",
      "trap": null
    },
    {
      "x": 240,
      "y": 200,
      "w": 80,
      "h": 16,
      "oneWay": true,
      "theme": 0,
      "kind": "wood",
      "trap": null
    }
  ],
  "waves": [
    [
      {
        "kind": "slime",
        "x": 452,
        "y": 104
      }
    ],
    [
      {
        "kind": "golem",
        "x": 628,
        "y": 448
      },
      {
        "kind": "bat",
        "x": 332,
        "y": 120
      }
    ]
  ]
})";
  EXPECT_EQ(d.ed.toClipboard(), expected);
}

} // namespace
} // namespace belvane
