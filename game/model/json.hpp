#pragma once
// The JSON flavour of the game core: nlohmann's ordered object (stored records keep the key
// order they were written in), parsed without exceptions so one code path serves the native
// and the WebAssembly builds.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

using Json = nlohmann::ordered_json;

// Stored and pasted text is outside input: what the core parses is bounded, since copying and
// writing a value recurse once per level of nesting.
inline constexpr std::size_t MaxJsonDepth = 128;       // levels of arrays and objects
inline constexpr std::size_t MaxJsonBytes = 16u << 20; // far above any browser's storage

// Parses text; a discarded value (is_discarded()) when it is not JSON or exceeds the bounds
// above. Never throws. Text that a browser reads without complaint is read the same way here
// as far as a value can be kept: a number beyond the double range becomes the largest finite
// one of its sign, an unpaired surrogate escape the replacement character.
Json parseJson(std::string_view text);

// Compact text, or indented by `indent` spaces per level; invalid UTF-8 is replaced, never thrown.
std::string dumpJson(const Json& value, int indent = -1);

// A number as JSON: an integer when the value is whole (so 460 is written "460", not "460.0").
Json jsonNumber(double value);

// The value as a number when it is a JSON number; nullopt otherwise.
std::optional<double> jsonDouble(const Json& value);

// A member of an object, or nullptr when the value is not an object or lacks the key.
const Json* jsonMember(const Json& object, std::string_view key);

} // namespace belvane
