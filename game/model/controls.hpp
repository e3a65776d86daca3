#pragma once
// The player's control bindings, kept with the settings: for each of the two keyboard players
// the keys (by physical code) of every action, the buttons of the pads' rebindable actions, and
// whether the touch stick aims. The InputHub reads them on every sample; the controls screen
// changes them through the shell (see game/input/rebind.hpp). A record without bindings, or with
// broken ones, reads as the defaults, which are the keys and buttons the game always had.
#include "game/model/json.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

// What a keyboard key can be bound to. "up" also jumps and "down" also drops through a ledge,
// as the movement keys always did; "aim up" aims up without jumping, "jump" and "drop" act alone.
enum class KeyAction : int {
  Left,
  Right,
  Up,
  Down,
  Jump,
  Shoot,
  Dodge,
  Drop,
  CycleLeft,
  CycleRight,
  Pause,
  AimUp,
};
inline constexpr int KeyActionCount = 12;
// Stored ids, in the order above (also the order the controls screen lists them).
inline constexpr std::array<std::string_view, KeyActionCount> KeyActionIds{
    "left",  "right", "up",        "down",       "jump",  "shoot",
    "dodge", "drop",  "cycleLeft", "cycleRight", "pause", "aimUp"};

// A pad's rebindable actions; sticks, d-pad, confirm (A) and back (B) stay as they are.
enum class PadAction : int { Jump, Shoot, Dodge, CycleLeft, CycleRight, Pause };
inline constexpr int PadActionCount = 6;
inline constexpr std::array<std::string_view, PadActionCount> PadActionIds{
    "jump", "shoot", "dodge", "cycleLeft", "cycleRight", "pause"};

inline constexpr int KeyboardPlayers = 2; // player 1, and player 2 of a two-keyboard duel
inline constexpr int BindingsPerAction = 2;
inline constexpr int PadButtonCount = 17;           // standard mapping: buttons 0-16
inline constexpr std::size_t MaxKeyCodeLength = 40; // longer text is no key code

// One player's keys: per action up to two codes, filled from the front ("" = none).
using KeyCells = std::array<std::string, BindingsPerAction>;
using KeyBindings = std::array<KeyCells, KeyActionCount>;
// Per pad action up to two standard-mapping buttons, filled from the front (-1 = none).
using PadCells = std::array<int, BindingsPerAction>;
using PadBindings = std::array<PadCells, PadActionCount>;

struct Controls {
  std::array<KeyBindings, KeyboardPlayers> keys; // [0] player 1, [1] player 2
  PadBindings pad;                               // every pad alike
  std::optional<bool> stickAims;                 // none: the device decides (on for touch screens)

  const KeyCells& cells(int player, KeyAction a) const {
    return keys[std::size_t(player)][std::size_t(a)];
  }
  KeyCells& cells(int player, KeyAction a) { return keys[std::size_t(player)][std::size_t(a)]; }
  const PadCells& cells(PadAction a) const { return pad[std::size_t(a)]; }
  PadCells& cells(PadAction a) { return pad[std::size_t(a)]; }

  bool operator==(const Controls&) const = default;
};

Controls defaultControls();

// Text that can be a physical key code ("KeyA", "Numpad0", "ShiftLeft"): letters and digits.
bool isKeyCodeText(std::string_view code);

// Whether a player binds the code to any action.
bool bindsKey(const Controls& c, int player, std::string_view code);

// A stored value as bindings: anything missing or broken takes its default, each action keeps
// at most two keys or buttons, and no key (button) serves two actions of the same player (pad).
Controls normalizeControls(const Json& value);
Json controlsToJson(const Controls& c);

} // namespace belvane
