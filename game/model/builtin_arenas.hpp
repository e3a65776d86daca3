#pragma once
// The five official arenas, floors 1 to 5 of the climb, and the rule that picks the arena a
// match plays. Crystal Vault (floor 1) is also the arena of every duel without another choice.
#include "game/model/arena.hpp"

#include <cstddef>
#include <string_view>

namespace belvane {

// A new record of floor 1 / floor 3 on every call.
ArenaDef crystalVaultDef();
ArenaDef rimeCryptDef();

// The built-in arenas in floor order (floor n is entry n - 1), built once on first use and
// never modified. Usable from any static initialiser.
struct BuiltinArenaList {
  const ArenaDef& operator[](std::size_t i) const;
  static constexpr std::size_t size() { return 5; }
  const ArenaDef* begin() const;
  const ArenaDef* end() const;
  // The arena of a floor number, clamped to 1..5.
  const ArenaDef& floor(int n) const;
};
inline constexpr BuiltinArenaList BuiltinArenas{};

// Mode ids: "ascent" is the climb; every other mode ("duel-local", "duel-ai", "duel-online")
// is a duel.
inline constexpr std::string_view AscentMode = "ascent";

// The arena a match plays: the custom definition when one is set; otherwise the built-in arena
// of the floor (clamped to 1..5) in the climb; otherwise Crystal Vault. Every lookup during a
// match goes through here (floor load, waves, end-of-wave check, theme, respawn points).
// The returned reference lives as long as `custom` (or for the program, for built-ins).
const ArenaDef& arenaInPlay(const ArenaDef* custom, std::string_view mode, int floor);

} // namespace belvane
