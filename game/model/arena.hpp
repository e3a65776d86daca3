#pragma once
// An arena definition: one screen of 960 x 540 units with its platforms, pits, spawn points and
// enemy waves. A plain value: the simulation copies its platforms and pits at every floor load,
// the designer and the map library copy on load, so play never alters a definition.
#include "game/model/constants.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

// Top-left corner of a standing archer's 22 x 36 box.
struct SpawnPoint {
  double x = 0; // units
  double y = 0; // units
  bool operator==(const SpawnPoint&) const = default;
};

// A wrap hole: a body falling into it comes back in at the top.
struct PitDef {
  double x = 0, y = 0, w = 0, h = 0; // units
  bool operator==(const PitDef&) const = default;
};

struct PlatformDef {
  double x = 0, y = 0, w = 0, h = 0; // units
  bool oneWay = false;               // ledge: stood on from above, passed from below
  int theme = 0;                     // copy of the arena's theme
  std::string kind;                  // "brick", "wood" or "ice" (other text is kept as given)
  std::optional<std::string> trap;   // designer trap: "crack", "nova" or none
  bool operator==(const PlatformDef&) const = default;
};

// The six enemy kinds a wave may hold.
inline constexpr std::array<std::string_view, 6> EnemyKinds{"slime", "bat",   "skeleton",
                                                            "imp",   "golem", "rival"};
bool isEnemyKind(std::string_view kind);

struct WaveSpawn {
  std::string kind; // one of EnemyKinds
  double x = 0;     // units, top-left corner of the enemy's body when spawned
  double y = 0;
  bool operator==(const WaveSpawn&) const = default;
};

using Wave = std::vector<WaveSpawn>;

inline constexpr std::size_t MaxWaves = 3; // designer and normalisation limit

struct ArenaDef {
  std::string name;             // floor banner, HUD and map lists; at most 28 characters
  std::string bg;               // background picture id ("crypt", "moss", ...)
  int theme = 0;                // FloorThemes row, taken mod 5
  bool wrapY = false;           // pits are wrap holes for arrows too (absent = false)
  SpawnPoint p1, p2;            // slots 0 and 1
  std::optional<SpawnPoint> p3; // slot 2; derived from p1 when absent
  std::optional<SpawnPoint> p4; // slot 3; derived from p2 when absent
  std::vector<PitDef> pits;     // wrap holes
  std::vector<PlatformDef> platforms;
  std::vector<Wave> waves; // Ascent waves in order; duels ignore them
  bool operator==(const ArenaDef&) const = default;
};

// The default material: "wood" for a one-way piece, "brick" otherwise.
constexpr std::string_view defaultKind(bool oneWay) {
  return oneWay ? "wood" : "brick";
}

// A platform with the given values and no trap; an empty kind takes the default material.
PlatformDef makePlatform(double x, double y, double w, double h = 18, bool oneWay = true,
                         int theme = 0, std::string_view kind = {});

// The colours of a definition: FloorThemes row theme mod 5.
const FloorThemeColors& arenaTheme(const ArenaDef& def);

// Start position of a slot: p1, p2, p3 or p4 (derived when absent), p1 for any other slot.
SpawnPoint spawnPoint(const ArenaDef& def, int slot);

} // namespace belvane
