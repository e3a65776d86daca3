/*
 * Turns modes and screens into text ids and back by scanning one table per enum, shared by both
 * directions so the spellings cannot drift apart; the online role goes only to text.
 */
#include "game/sim/match_modes.hpp"

#include <array>
#include <utility>

namespace belvane {

namespace {

// A new mode needs a row here and a larger array size; without the row modeId answers "ascent" for
// it and parseMode finds nothing.
constexpr std::array<std::pair<Mode, std::string_view>, 4> ModeIds{{
    {Mode::Ascent, "ascent"},
    {Mode::DuelLocal, "duel-local"},
    {Mode::DuelAi, "duel-ai"},
    {Mode::DuelOnline, "duel-online"},
}};

constexpr std::array<std::pair<Screen, std::string_view>, 8> ScreenIds{{
    {Screen::Menu, "menu"},
    {Screen::Playing, "playing"},
    {Screen::Paused, "paused"},
    {Screen::Results, "results"},
    {Screen::Lobby, "lobby"},
    {Screen::Editor, "editor"},
    {Screen::How, "how"},
    {Screen::Options, "options"},
}};

} // namespace

std::string_view modeId(Mode mode) {
  for (const auto& [m, id] : ModeIds) {
    if (m == mode) return id;
  }
  return "ascent";
}

std::string_view screenId(Screen screen) {
  for (const auto& [s, id] : ScreenIds) {
    if (s == screen) return id;
  }
  return "menu";
}

std::string_view netModeId(NetMode mode) {
  switch (mode) {
  case NetMode::Host:
    return "host";
  case NetMode::Guest:
    return "guest";
  case NetMode::None:
    break;
  }
  // Reached for None, so no role reads as empty text.
  return "";
}

std::optional<Mode> parseMode(std::string_view id) {
  for (const auto& [m, text] : ModeIds) {
    if (text == id) return m;
  }
  return std::nullopt;
}

std::optional<Screen> parseScreen(std::string_view id) {
  for (const auto& [s, text] : ScreenIds) {
    if (text == id) return s;
  }
  // Matching is exact, so "Menu" gives nullopt rather than screenId's "menu" fallback.
  return std::nullopt;
}

} // namespace belvane
