/*
 * Applies one edit to a bindings record, either placing a key or button in a cell or emptying a
 * cell. The key and pad entry points share one binding template, which differs for them only in
 * the table and in the value that marks a free cell: an empty string or -1. Filled cells have to
 * stay in front of free ones, because the template takes the first free marker as the end of the
 * filled part.
 */
#include "game/input/rebind.hpp"

#include <algorithm>
#include <string>

namespace belvane {

namespace {

template <class Cells, class Cell>
void compact(Cells& cells, const Cell& none) {
  // std::remove keeps the filled cells in order but leaves unspecified values behind them, so the
  // tail is overwritten with the free marker.
  auto out = std::remove(cells.begin(), cells.end(), none);
  std::fill(out, cells.end(), none);
}

// The shared rule of both tables: `table` is one player's keys or the pad's buttons.
template <class Table, class Cell>
BindOutcome bindInto(Table& table, int action, int cell, const Cell& value, const Cell& none) {
  if (action < 0 || action >= int(table.size()) || cell < 0 || cell >= BindingsPerAction) return {};
  auto& target = table[std::size_t(action)];
  // A cell past the filled ones is the first free one.
  const auto firstFree = std::find(target.begin(), target.end(), none);
  std::size_t at = std::size_t(cell);
  // With both cells free, a request for cell 1 lands in cell 0. A full action has no free cell, so
  // the requested one is replaced.
  if (firstFree != target.end()) at = std::min(at, std::size_t(firstFree - target.begin()));
  if (target[at] == value) return {};

  const Cell replaced = target[at];
  // Already in this action: the two cells trade places.
  if (const auto own = std::find(target.begin(), target.end(), value); own != target.end()) {
    // The chosen cell is free, so a trade would only move the gap in front of the value.
    if (replaced == none) return {};
    *own = replaced;
    target[at] = value;
    return {BindOutcome::Kind::Swapped, action};
  }
  // Used by another action: that cell takes the binding this one gives up.
  for (std::size_t a = 0; a < table.size(); ++a) {
    auto& cells = table[a];
    const auto found = std::find(cells.begin(), cells.end(), value);
    if (found == cells.end()) continue;
    *found = replaced;
    // When the target cell was free, the other action has just received the free marker, perhaps
    // in its cell 0, and the gap must close.
    compact(cells, none);
    target[at] = value;
    return {BindOutcome::Kind::Swapped, int(a)};
  }
  target[at] = value;
  return {BindOutcome::Kind::Bound, -1};
}

} // namespace

BindOutcome bindKey(Controls& c, int player, int action, int cell, std::string_view code) {
  if (player < 0 || player >= KeyboardPlayers || !isKeyCodeText(code)) return {};
  BindOutcome out =
      bindInto(c.keys[std::size_t(player)], action, cell, std::string(code), std::string());
  // An ignored press leaves this false even if the other player binds the key.
  out.taken = out.kind != BindOutcome::Kind::Ignored && bindsKey(c, 1 - player, code);
  return out;
}

BindOutcome bindPadButton(Controls& c, int action, int cell, int button) {
  if (button < 0 || button >= PadButtonCount) return {};
  return bindInto(c.pad, action, cell, button, -1);
}

bool clearKey(Controls& c, int player, int action, int cell) {
  if (player < 0 || player >= KeyboardPlayers || action < 0 || action >= KeyActionCount ||
      cell < 0 || cell >= BindingsPerAction)
    return false;
  KeyCells& cells = c.keys[std::size_t(player)][std::size_t(action)];
  // Clearing a free cell returns false, so true means that the record changed.
  if (cells[std::size_t(cell)].empty()) return false;
  cells[std::size_t(cell)].clear();
  compact(cells, std::string());
  return true;
}

bool clearPadButton(Controls& c, int action, int cell) {
  if (action < 0 || action >= PadActionCount || cell < 0 || cell >= BindingsPerAction) return false;
  PadCells& cells = c.pad[std::size_t(action)];
  if (cells[std::size_t(cell)] < 0) return false;
  cells[std::size_t(cell)] = -1;
  compact(cells, -1);
  return true;
}

} // namespace belvane
