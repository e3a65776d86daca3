#pragma once
// The ids the simulation keys its flow on: the four modes, the page's screens and the online
// role. Each has its text id for the HUD, the save record and the network.
#include <optional>
#include <string_view>

namespace belvane {

enum class Mode { Ascent, DuelLocal, DuelAi, DuelOnline };
enum class Screen { Menu, Playing, Paused, Results, Lobby, Editor, How, Options };
enum class NetMode { None, Host, Guest };

std::string_view modeId(Mode mode);       // "ascent", "duel-local", "duel-ai", "duel-online"
std::string_view screenId(Screen screen); // "menu", "playing", ...
std::string_view netModeId(NetMode mode); // "", "host", "guest"
std::optional<Mode> parseMode(std::string_view id);
std::optional<Screen> parseScreen(std::string_view id);

inline bool isDuel(Mode mode) {
  return mode != Mode::Ascent;
}

} // namespace belvane
