#pragma once
// A recorded match: what makes it (the core that played it, the arena, mode, rules and the
// settings that change play, the seed of its random source, the few values a match takes over
// from the one before) and the stream of what its human players put in, step by step. AI rivals
// are not recorded: the simulation derives them again from the same world and the same chances.
// Beside it, how the match ended, so a playback can prove it reached the same end.
//
// A recording leaves the program as bytes (a short binary header, the setup as JSON, the input
// stream) or as text (the bytes in URL-safe base64, for links and files). Everything read from
// outside passes `parseRecording`, which holds it to fixed limits and refuses, with a message
// a player can read, a recording of another version, a damaged one or one whose values make no
// sense, as arena links are refused.
#include "game/model/arena.hpp"
#include "game/model/rules.hpp"
#include "game/sim/match_modes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr std::uint8_t RecordingFormat = 1;
inline constexpr std::size_t MaxRecordingBytes = 256u << 10;     // binary form
inline constexpr std::size_t MaxRecordingSetupBytes = 64u << 10; // its JSON setup
inline constexpr long MaxRecordingSteps = 60L * 60 * 60;         // an hour of steps

// The values a match takes over from the page's previous match (the simulation leaves them as
// they are at a start).
struct CarriedState {
  double time = 0;    // s of updates so far
  double trauma = 0;  // shake 0..1
  double hitstop = 0; // s of freeze left
  double comboT = 0;  // s
  int deathSeq = 0;
  int idSeq = 0; // the last id handed out
  std::string banner;
  double bannerT = 0; // s
  bool operator==(const CarriedState&) const = default;
};

struct MatchRecording {
  std::string core; // the core's version (coreInfo) that played it
  Mode mode = Mode::DuelAi;
  std::string mapId;             // the arena's id as the menu named it ("" for the climb)
  bool customArena = false;      // whether an arena other than the climb's floors was played
  std::optional<ArenaDef> arena; // the definition when it is not one of the built-in arenas
  Rules rules;
  int difficulty = 4; // 1-10
  int killGoal = 0;   // 0 = on stocks
  int aiCount = 1;    // 1-2
  int fighterCount = 2;
  int pads = 0;
  int startFloor = 1;
  bool resume = false; // the climb continued from the save's floor and score
  long long resumeScore = 0;
  int resumeFloor = 1;
  long long best = 0;
  std::vector<std::string> unlocked; // arrow kinds, in unlock order
  NetMode netMode = NetMode::None;   // None or Host: a guest's page keeps the host's recording
  int localSlot = 0;
  std::uint64_t seed = 0;
  CarriedState carried;
  std::string inputs; // the step stream (tick_inputs.hpp)

  // How it ended.
  long steps = 0;        // steps recorded
  std::string resultKey; // "" when it stopped before a result
  std::string result;    // the result's text
  std::uint64_t stateHash = 0;
  long finalKill = -1; // the step of the deciding kill, or -1
  int archers = 0;
  bool operator==(const MatchRecording&) const = default;
};

std::string recordingBytes(const MatchRecording& r);
std::string recordingText(const MatchRecording& r);

// A recording read from outside, or the reason it was refused.
struct ParsedRecording {
  std::optional<MatchRecording> recording;
  std::string error; // set when refused
};

// Reads the binary form, holding it to the limits and checking every step of its stream.
ParsedRecording parseRecording(std::string_view bytes);
// Reads the text form (surrounding white space is allowed).
ParsedRecording parseRecordingText(std::string_view text);

// URL-safe base64 without padding; nullopt for a character outside the alphabet.
std::string toBase64Url(std::string_view bytes);
std::optional<std::string> fromBase64Url(std::string_view text);

} // namespace belvane
