#pragma once
// Arena definitions as JSON: the normalisation that every definition from outside the program's
// own code passes through (stored maps, pasted text, a host's setup), the arena text that the
// designer copies to and reads from the clipboard, and deep copies.
#include "game/model/arena.hpp"
#include "game/model/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace belvane {

inline constexpr std::size_t MaxArenaName = 28;              // characters
inline constexpr double MinPlatformW = 12, MinPlatformH = 8; // units
inline constexpr double MinPitW = 16, MinPitH = 12;          // units

// The first `limit` characters of a name, counted in UTF-16 units as the page counts them,
// never splitting a character.
std::string cutArenaName(std::string_view name, std::size_t limit = MaxArenaName);

// Builds a normalised record: defaults for missing fields, name cut to 28 characters, sizes
// raised to their minimums, at most three waves (at least one), extra fields dropped, wave
// entries of unknown kinds dropped. Refuses (nullopt) a value of the wrong structure (not an
// object; a list field that is not a list; a null or non-object list entry; a name that is not
// text) and any coordinate or size that is not a number.
std::optional<ArenaDef> normalizeArena(const Json& value);

// The record as JSON, keys in the record's field order (p3/p4 only when present).
Json arenaToJson(const ArenaDef& def);

// Arena text: the normalised record indented by two spaces per level. Empty when the record
// itself does not normalise (it always does for records made by the program).
std::string arenaText(const ArenaDef& def);

// Reads arena text: parse and normalise; nullopt rejects the text as a whole.
std::optional<ArenaDef> parseArenaText(std::string_view text);

// An independent deep copy (the record is a value, so a copy shares nothing).
ArenaDef cloneArena(const ArenaDef& def);

} // namespace belvane
