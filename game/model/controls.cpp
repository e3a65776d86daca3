/*
 * Supplies the default bindings, repairs bindings read from JSON and writes them back. Repair
 * starts from the defaults and replaces one action at a time, so a bad entry costs only its own
 * action. Repeats are then removed within each player's keys and within the pad, but not between
 * players. An empty string or -1 marks an unused cell.
 */
#include "game/model/controls.hpp"

#include <algorithm>
#include <vector>

namespace belvane {

namespace {

KeyBindings playerOneKeys() {
  KeyBindings k{};
  auto set = [&k](KeyAction a, std::string first, std::string second = "") {
    k[std::size_t(a)] = {std::move(first), std::move(second)};
  };
  set(KeyAction::Left, "KeyA", "ArrowLeft");
  set(KeyAction::Right, "KeyD", "ArrowRight");
  set(KeyAction::Up, "KeyW", "ArrowUp");
  set(KeyAction::Down, "KeyS", "ArrowDown");
  set(KeyAction::Jump, "Space");
  set(KeyAction::Shoot, "KeyJ", "KeyK");
  set(KeyAction::Dodge, "ShiftLeft", "KeyL");
  set(KeyAction::CycleLeft, "KeyQ");
  set(KeyAction::CycleRight, "KeyE", "KeyR");
  set(KeyAction::Pause, "Escape", "KeyP");
  return k;
}

// Up, CycleLeft and Pause get no key. The arrow keys also serve as second bindings of player one,
// which stands because repeats are checked per player.
KeyBindings playerTwoKeys() {
  KeyBindings k{};
  auto set = [&k](KeyAction a, std::string first, std::string second = "") {
    k[std::size_t(a)] = {std::move(first), std::move(second)};
  };
  set(KeyAction::Left, "ArrowLeft");
  set(KeyAction::Right, "ArrowRight");
  set(KeyAction::Down, "ArrowDown");
  set(KeyAction::Jump, "ArrowUp", "Numpad0");
  set(KeyAction::Shoot, "Slash", "NumpadEnter");
  set(KeyAction::Dodge, "ControlRight", "Minus");
  set(KeyAction::CycleRight, "ShiftRight");
  return k;
}

// Standard-mapping buttons: A 0, B 1, X 2, Y 3, LB 4, RB 5, RT 7, Start 9.
PadBindings padButtons() {
  PadBindings p{};
  auto set = [&p](PadAction a, int first, int second = -1) { p[std::size_t(a)] = {first, second}; };
  set(PadAction::Jump, 0);
  set(PadAction::Shoot, 2, 7);
  set(PadAction::Dodge, 1);
  set(PadAction::CycleLeft, 4);
  set(PadAction::CycleRight, 5, 3);
  set(PadAction::Pause, 9);
  return p;
}

bool isKeyCode(const Json& v) {
  return v.is_string() && isKeyCodeText(v.get_ref<const std::string&>());
}

bool isPadButton(const Json& v) {
  // Only JSON integers count, so 2.0 is refused. The range is checked in long long, before a
  // reader narrows the value to int.
  if (!v.is_number_integer()) return false;
  const auto b = v.get<long long>();
  return b >= 0 && b < PadButtonCount;
}

// A stored list of one action's bindings; none when it is not a list of valid entries.
template <class Cells, class Valid, class Read>
std::optional<Cells> readCells(const Json& list, Valid valid, Read read, Cells empty) {
  // The length test comes first so that the writes below cannot run past the cells. One bad entry
  // rejects the whole list, while an empty list is valid and leaves the action unbound.
  if (!list.is_array() || list.size() > std::size_t(BindingsPerAction)) return std::nullopt;
  Cells cells = empty;
  std::size_t n = 0;
  for (const Json& entry : list) {
    if (!valid(entry)) return std::nullopt;
    cells[n++] = read(entry);
  }
  return cells;
}

// Drops every later use of a binding already used by an earlier action (or cell), keeping the
// cells filled from the front.
template <class Table, class Cell>
void dropRepeats(Table& table, Cell none) {
  std::vector<Cell> seen;
  for (auto& cells : table) {
    // Compacts in place, as out never passes the cell being read. If an earlier action uses KeyJ,
    // the cells KeyJ and KeyK become KeyK and empty.
    auto out = cells.begin();
    for (Cell& c : cells) {
      if (c == none || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
      seen.push_back(c);
      *out++ = c;
    }
    std::fill(out, cells.end(), none);
  }
}

} // namespace

Controls defaultControls() {
  return Controls{{playerOneKeys(), playerTwoKeys()}, padButtons(), std::nullopt};
}

bool isKeyCodeText(std::string_view s) {
  // Plain ASCII ranges keep the locale out of it; empty text is refused because it marks an unused
  // cell.
  return !s.empty() && s.size() <= MaxKeyCodeLength && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool bindsKey(const Controls& c, int player, std::string_view code) {
  // An empty code would otherwise match any unused cell.
  if (code.empty() || player < 0 || player >= KeyboardPlayers) return false;
  for (const KeyCells& cells : c.keys[std::size_t(player)]) {
    if (std::find(cells.begin(), cells.end(), code) != cells.end()) return true;
  }
  return false;
}

Controls normalizeControls(const Json& value) {
  Controls c = defaultControls();
  if (!value.is_object()) return c;
  // operator[] on a const value needs the key to exist, so contains is asked first; a missing list
  // becomes null and the loop does not run.
  const Json& keys = value.contains("keys") ? value["keys"] : Json();
  for (int p = 0; p < KeyboardPlayers && keys.is_array() && std::size_t(p) < keys.size(); ++p) {
    const Json& player = keys[std::size_t(p)];
    if (!player.is_object()) continue;
    for (int a = 0; a < KeyActionCount; ++a) {
      const std::string id(KeyActionIds[std::size_t(a)]);
      if (!player.contains(id)) continue;
      const auto read = [](const Json& v) { return v.get<std::string>(); };
      if (auto cells = readCells(player[id], isKeyCode, read, KeyCells{}))
        c.keys[std::size_t(p)][std::size_t(a)] = *cells;
    }
    // The earlier action wins even when its binding is a default and the later one was stored.
    dropRepeats(c.keys[std::size_t(p)], std::string());
  }
  if (value.contains("pad") && value["pad"].is_object()) {
    const Json& pad = value["pad"];
    for (int a = 0; a < PadActionCount; ++a) {
      const std::string id(PadActionIds[std::size_t(a)]);
      if (!pad.contains(id)) continue;
      const auto read = [](const Json& v) { return int(v.get<long long>()); };
      // Starting from -1 matters for short lists: [2] becomes 2 and -1, where a 0 would mean
      // button A.
      if (auto cells = readCells(pad[id], isPadButton, read, PadCells{-1, -1}))
        c.pad[std::size_t(a)] = *cells;
    }
    dropRepeats(c.pad, -1);
  }
  if (value.contains("stickAims") && value["stickAims"].is_boolean())
    c.stickAims = value["stickAims"].get<bool>();
  return c;
}

Json controlsToJson(const Controls& c) {
  Json keys = Json::array();
  for (const KeyBindings& player : c.keys) {
    Json actions = Json::object();
    for (int a = 0; a < KeyActionCount; ++a) {
      Json list = Json::array();
      // Unused cells are left out, so an unbound action is written as [] and reads back as
      // unbound, not as its default.
      for (const std::string& code : player[std::size_t(a)])
        if (!code.empty()) list.push_back(code);
      actions[std::string(KeyActionIds[std::size_t(a)])] = std::move(list);
    }
    keys.push_back(std::move(actions));
  }
  Json pad = Json::object();
  for (int a = 0; a < PadActionCount; ++a) {
    Json list = Json::array();
    for (int b : c.pad[std::size_t(a)])
      if (b >= 0) list.push_back(b);
    pad[std::string(PadActionIds[std::size_t(a)])] = std::move(list);
  }
  Json out = {{"keys", std::move(keys)}, {"pad", std::move(pad)}};
  // An unset choice is written as null, which normalizeControls passes over because it is not a
  // boolean, so it stays unset.
  out["stickAims"] = c.stickAims ? Json(*c.stickAims) : Json();
  return out;
}

} // namespace belvane
