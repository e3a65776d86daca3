#pragma once
// The numbers every part of the game shares: the arena frame, the tick, the archer's movement
// constants, the arrow kinds and their unlocks, colour themes, player colours and the lists of
// selectable duel settings. Constant data only; nothing here holds state.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace belvane {

// World frame: one unit is one logical pixel of the 960 x 540 picture; y grows downwards.
inline constexpr double ArenaW = 960;      // units
inline constexpr double ArenaH = 540;      // units
inline constexpr double Tick = 1.0 / 60.0; // s, the fixed simulation step
inline constexpr int FloorCount = 5;       // floors of the climb, numbered 1 to 5

// Archer movement constants (how they are applied lives in the simulation).
struct ArcherTuningTable {
  // body
  double w = 22; // units, before the size mutators
  double h = 36; // units, scaled like w
  // running
  double maxSpeed = 292;     // units/s
  double groundAccel = 3600; // units/s^2, towards the target speed while grounded
  double airAccel = 2200;    // units/s^2, the same in the air
  double friction = 2800;    // units/s^2, ground deceleration without horizontal input
  double airDrag = 280;      // units/s^2, air deceleration without horizontal input
  // gravity
  double gravityRise = 1780; // units/s^2, while moving up
  double gravityFall = 3050; // units/s^2, while falling or at rest (40 % during a dodge)
  double maxFall = 940;      // units/s, terminal falling speed (also arrows)
  // jumping
  double jumpVel = -792;       // units/s, ground jump (stomp bounce: 0.72 x this)
  double doubleJumpVel = -665; // units/s, first air jump
  double tripleJumpVel = -594; // units/s, second air jump
  int maxJumps = 3;            // jumps after touching the ground
  double coyote = 0.1;         // s, ground jump still accepted after leaving the ground
  double jumpBuf = 0.13;       // s, a jump press is remembered this long
  // wall jump
  double wallJumpVel = -735; // units/s
  double wallKick = 360;     // units/s, horizontal speed away from the wall
  double wallSlide = 145;    // units/s, fall-speed cap while pressing into a wall
  double wallCoyote = 0.12;  // s, wall jump still accepted after leaving the wall
  double wallLock = 0.13;    // s, walls ignored after a wall jump
  // dodge
  double dodgeTime = 0.16;  // s
  double dodgeSpeed = 560;  // units/s (Afterburners x 1.28)
  double dodgeCd = 0.42;    // s, from the start of a dodge to the next one
  double invulnDodge = 0.2; // s, invulnerability at the start of a dodge
  // health and shooting
  int hp = 2;              // hit points, maximum
  double arrowG = 170;     // units/s^2, gravity on arrows
  double arrowLiftDeg = 7; // degrees above the horizontal for a level shot
};
inline constexpr ArcherTuningTable ArcherTuning{};

// One arrow kind. The order of ArrowTable is the canonical order of kinds.
struct ArrowSpec {
  std::string_view kind;  // id, e.g. "bolt"
  double speed;           // units/s, launch speed
  int damage;             // hit points per hit
  double cooldown;        // s until the archer may shoot again
  int pierce;             // further bodies passed through before stopping
  double explode;         // units, half the side of the blast square (0 = none)
  double slow;            // s of slowness given to the body hit
  double homing;          // units/s^2, steering towards the nearest target (0 = none)
  std::string_view color; // CSS colour for sparks and pickups
  std::string_view label; // display name
};

inline constexpr std::array<ArrowSpec, 5> ArrowTable{{
    {"bolt", 640, 1, 1, 0, 0, 0, 0, "#d7e4ea", "Bolt"},
    {"bomb", 420, 2, 1, 0, 58, 0, 0, "#c96b56", "Bomb"},
    {"frost", 520, 1, 1, 0, 0, 1.6, 0, "#8ecfe0", "Frost"},
    {"pierce", 720, 1, 1, 4, 0, 0, 0, "#e6c36a", "Pierce"},
    {"seeker", 390, 1, 1, 0, 0, 0, 320, "#d4789a", "Seeker"},
}};

// The row of a kind id, or nullptr for an unknown kind.
const ArrowSpec* findArrowSpec(std::string_view kind);

// Kinds added (in this order, skipping those already unlocked) when floor N is cleared.
struct FloorUnlocks {
  int floor;
  std::array<std::string_view, 5> kinds; // the first `count` entries are used
  std::size_t count;
  std::span<const std::string_view> list() const { return {kinds.data(), count}; }
};

inline constexpr std::array<FloorUnlocks, 5> UnlocksByFloor{{
    {1, {"bolt"}, 1},
    {2, {"bolt", "bomb"}, 2},
    {3, {"bolt", "bomb", "frost"}, 3},
    {4, {"bolt", "bomb", "frost", "pierce"}, 4},
    {5, {"bolt", "bomb", "frost", "pierce", "seeker"}, 5},
}};

// Kinds listed for a cleared floor; empty outside 1..5.
std::span<const std::string_view> unlocksForFloor(int floor);

// Brick colours of an arena, chosen by its theme number.
struct FloorThemeColors {
  std::string_view plat;   // platform fill
  std::string_view top;    // top strip of brick platforms
  std::string_view accent; // accent colour
  std::string_view glow;   // platform glow
};

inline constexpr std::array<FloorThemeColors, 5> FloorThemes{{
    {"#3d2418", "#d4894a", "#8ecfe0", "#7ec8e8"},
    {"#1f3d32", "#5aa67a", "#b6e39a", "#7ec8a0"},
    {"#2a2458", "#7a6ad4", "#c9b8ff", "#8ec8e8"},
    {"#1c2a44", "#4a7cb8", "#9ec8f0", "#7ec8c4"},
    {"#241828", "#c96b56", "#7ec8c4", "#e8c070"},
}};

// Entry index mod 5 (negative indices wrap the same way).
const FloorThemeColors& floorTheme(int index);

// The order in which the designer steps through backgrounds ("ember" and "title" are not in it).
inline constexpr std::array<std::string_view, 5> BackgroundCycle{"crypt", "moss", "crystal",
                                                                 "storm", "night"};

inline constexpr std::array<int, 4> KillGoals{5, 10, 15, 25}; // kills; anything else becomes 10
inline constexpr std::array<int, 2> AiCounts{1, 2};           // rivals; anything else becomes 1

// Whether a number is one of KillGoals / AiCounts.
bool isKillGoal(double value);
bool isAiCount(double value);

// Colours of a player slot.
struct PlayerColor {
  std::string_view name;   // shown in result and banner texts
  std::string_view rgb;    // "r,g,b" for CSS colour functions with an alpha
  std::string_view hex;    // bursts and the designer's spawn markers
  std::string_view filter; // CSS filter tinting the archer sprite sheets
  std::string_view heart;  // the lighter colour of the slot's hearts in the HUD
};

// The archer sheets are drawn in a steel blue (hue about 198 degrees); each filter turns that
// cloth into the slot's own colour, so the sprite matches its aura and its name.
inline constexpr std::array<PlayerColor, 4> PlayerColors{{
    {"Blue", "70,160,255", "#46a0ff", "hue-rotate(18deg) saturate(1.2)",
     "oklch(74.6% .16 232.661)"},
    {"Green", "64,210,96", "#40d260", "hue-rotate(-71deg) saturate(1.28)",
     "oklch(84.1% .238 128.85)"},
    {"Red", "255,72,72", "#ff4848", "hue-rotate(158deg) saturate(1.32)",
     "oklch(70.4% .191 22.216)"},
    {"Yellow", "255,208,48", "#ffd030", "hue-rotate(-144deg) saturate(1.38)",
     "oklch(90.5% .182 98.111)"},
}};

} // namespace belvane
