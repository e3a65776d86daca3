#pragma once
// Rebinding: the controls screen's presses turned into changes of the bindings record. A key
// that the same player already uses elsewhere swaps places with the key it replaces, so no key
// ever does two of one player's actions; a key of the other keyboard player is bound all the
// same and reported as taken: in a two-keyboard duel it acts for player 2 only. Pad buttons
// follow the same swap rule within the pad's actions.
#include "game/model/controls.hpp"

#include <optional>
#include <string_view>

namespace belvane {

struct BindOutcome {
  enum class Kind {
    Ignored, // nothing changed: bad player, action, cell or code, or the binding it already had
    Bound,   // the cell holds the new key or button
    Swapped, // ... and the cell it came from took the one it replaced (or was emptied)
  };
  Kind kind = Kind::Ignored;
  int swappedAction = -1; // KeyAction or PadAction index of the cell the binding came from
  bool taken = false;     // a key the other keyboard player binds too
};

// Binds `code` to cell 0 or 1 of the player's action. A cell beyond the filled ones takes the
// first free place, so cells stay filled from the front.
BindOutcome bindKey(Controls& c, int player, int action, int cell, std::string_view code);
BindOutcome bindPadButton(Controls& c, int action, int cell, int button);
// Empties one cell; the cell after it moves up.
bool clearKey(Controls& c, int player, int action, int cell);
bool clearPadButton(Controls& c, int action, int cell);

} // namespace belvane
