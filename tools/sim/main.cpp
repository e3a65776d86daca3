// belvane-sim: plays whole matches headlessly with AI archers in every slot and prints a JSON
// summary (results, ticks, ticks per second). Wires the options to the match runner only.
#include "game/model/rules.hpp"
#include "game/replay/match_recording.hpp"
#include "game/replay/recording_player.hpp"
#include "game/replay/state_hash.hpp"
#include "tools/sim/cpu_clock.hpp"
#include "tools/sim/match_runner.hpp"
#include "tools/sim/summary_json.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using belvane::RunOptions;

// Help text only: the limits quoted here are enforced in main's chain of options, so the two must
// change together. Printed to standard output for --help and to standard error by fail.
constexpr std::string_view Usage =
    "usage: belvane-sim [options]\n"
    "  --mode ascent|duel-local|duel-ai|duel-online   (default duel-ai)\n"
    "  --map ID          arena by map id (floor-1..floor-5, crystal, crypt, blank)\n"
    "  --floor N         start floor of the climb (default 1)\n"
    "  --fighters N      archers in all, 2-4 (default 2); in duel-ai N - 1 are rivals\n"
    "  --ai N            rivals in a versus-AI duel, 1-3 (default 1)\n"
    "  --difficulty N    1-10 (default 4)\n"
    "  --kill-goal N, --goal N\n"
    "                    kill goal; 0 plays on stocks (default 10)\n"
    "  --seed N          seed of the first match (default 1)\n"
    "  --matches N       number of matches (default 1)\n"
    "  --max-ticks N, --ticks N\n"
    "                    tick limit per match (default 54000, 15 minutes)\n"
    "  --mutators IDS, --rule IDS\n"
    "                    switch mutators on: one id, a comma list, or all (repeatable)\n"
    "  --revive          the climb: revive a fallen archer in place and climb on\n"
    "  --quiet           print the totals only\n"
    "  --record FILE     write a recording of the first match (its pilots then keep their\n"
    "                    chances apart from the world's)\n"
    "  --play FILE       play a recording (text or binary) and print its result and state;\n"
    "                    exit status 1 when the playback ends other than recorded\n"
    "The summary's top level carries ticks, seconds and ticksPerSecond of the whole run beside\n"
    "the totals.\n";

// Takes the whole text as one decimal number: "12x" fails because strtoll stops at the x, and out
// is then left as it was.
bool parseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

// "all", or mutator ids separated by commas; false (rules unchanged) on an unknown id.
bool parseRules(std::string_view text, belvane::Rules& rules) {
  if (text == "all") {
    belvane::setAllRules(rules, true);
    return true;
  }
  // The copy is what keeps rules whole when a later id in the list fails.
  belvane::Rules out = rules;
  while (true) {
    // For "a,b" the first pass takes "a" and cuts two characters; the second finds no comma, takes
    // the rest and ends.
    const std::size_t comma = text.find(',');
    const std::string_view id = text.substr(0, comma);
    if (!belvane::setRuleValue(out, id, true)) return false;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  rules = out;
  return true;
}

// Gives the exit status for main to return, 2 for a usage error. The message goes to standard
// error so it does not mix with the JSON.
int fail(const std::string& message) {
  std::cerr << "belvane-sim: " << message << "\n" << Usage;
  return 2;
}

bool readFile(const std::string& path, std::string& out) {
  // Binary mode keeps the bytes as they are, which the binary recording format needs.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Plays a recording file and prints how it ended against how it was recorded.
int playRecording(const std::string& path) {
  std::string data;
  if (!readFile(path, data)) {
    std::cerr << "belvane-sim: cannot read " << path << "\n";
    return 2;
  }
  // rfind with position 0 tests the start alone, so the four letters elsewhere in a file do not
  // select the binary parser.
  const belvane::ParsedRecording parsed = data.rfind("BVRC", 0) == 0
                                              ? belvane::parseRecording(data)
                                              : belvane::parseRecordingText(data);
  if (!parsed.recording) {
    std::cerr << "belvane-sim: " << path << ": " << parsed.error << "\n";
    return 2;
  }
  // r refers into parsed, so parsed has to stay alive for the rest of the function.
  const belvane::MatchRecording& r = *parsed.recording;
  belvane::PlaybackWorld world(r);
  world.playToEnd();
  const belvane::Simulation& sim = world.sim();
  // Off the results screen the key is empty, so a playback that stops in mid-match agrees only
  // with a recording stored with an empty key.
  const std::string resultKey = sim.screen == belvane::Screen::Results ? sim.resultKey : "";
  const std::uint64_t state = belvane::worldHash(sim);
  // The hash is compared too, since two different courses of play can end in the same result.
  const bool same = resultKey == r.resultKey && state == r.stateHash;
  nlohmann::ordered_json j;
  j["mode"] = std::string(belvane::modeId(r.mode));
  j["map"] = r.mapId;
  j["steps"] = world.player().at();
  j["resultKey"] = resultKey;
  j["result"] = sim.screen == belvane::Screen::Results ? sim.result : "";
  j["state"] = belvane::hashText(state);
  j["recorded"] = {{"resultKey", r.resultKey}, {"state", belvane::hashText(r.stateHash)}};
  j["same"] = same;
  std::cout << j.dump(2) << "\n";
  return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  RunOptions options;
  bool quiet = false;
  // These tell a given count from a default one, which the versus-AI check after the loop needs.
  bool fightersGiven = false;
  bool aiGiven = false;
  std::string recordPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage;
      return 0;
    }
    if (arg == "--quiet") {
      quiet = true;
      continue;
    }
    if (arg == "--revive") {
      options.revive = true;
      continue;
    }
    // The options without a value are handled above; from here on each takes the next argument.
    if (i + 1 >= argc) return fail("missing value for " + std::string(arg));
    const std::string_view value = argv[++i];
    // Filled by the parseInt test inside the chain, so options taking text must come before that
    // test and numeric ones after it. "--floor 9" parses but misses its range and falls through to
    // the last branch; "--foo bar" already stops as not a number.
    long long n = 0;
    // Plays at once: later arguments are not read and earlier settings have no effect.
    if (arg == "--play") return playRecording(std::string(value));
    if (arg == "--record") {
      recordPath = std::string(value);
    } else if (arg == "--mode") {
      const auto mode = belvane::parseMode(value);
      if (!mode) return fail("unknown mode " + std::string(value));
      options.mode = *mode;
    } else if (arg == "--map") {
      options.map = std::string(value);
    } else if (arg == "--rule" || arg == "--mutators") {
      // Adds to the rules already set, so repeated options build up.
      if (!parseRules(value, options.rules))
        return fail("unknown mutator in " + std::string(value));
    } else if (!parseInt(value, n)) {
      return fail("not a number for " + std::string(arg) + ": " + std::string(value));
    } else if (arg == "--floor" && n >= 1 && n <= 5) {
      options.floor = static_cast<int>(n);
    } else if (arg == "--fighters" && n >= 2 && n <= 4) {
      options.fighters = static_cast<int>(n);
      fightersGiven = true;
    } else if (arg == "--ai" && n >= 1 && n <= 3) {
      options.aiCount = static_cast<int>(n);
      aiGiven = true;
    } else if (arg == "--difficulty" && n >= 1 && n <= 10) {
      options.difficulty = static_cast<int>(n);
    } else if ((arg == "--goal" || arg == "--kill-goal") && n >= 0 && n <= 1000) {
      options.killGoal = static_cast<int>(n);
    } else if (arg == "--seed" && n >= 0) {
      options.seed = static_cast<std::uint64_t>(n);
    } else if (arg == "--matches" && n >= 1) {
      options.matches = static_cast<int>(n);
    } else if ((arg == "--ticks" || arg == "--max-ticks") && n >= 1) {
      options.maxTicks = static_cast<long>(n);
    } else {
      return fail("bad option or value: " + std::string(arg) + " " + std::string(value));
    }
  }

  // In a versus-AI duel the archers in all are the human's slot and the rivals.
  if (options.mode == belvane::Mode::DuelAi) {
    // Checked after the loop because the options may come in any order. --fighters 4 alone gives 3
    // rivals, --ai 2 alone gives 3 fighters, and --fighters 3 with --ai 1 is refused.
    if (fightersGiven && aiGiven && options.aiCount != options.fighters - 1) {
      return fail("--fighters " + std::to_string(options.fighters) + " and --ai " +
                  std::to_string(options.aiCount) + " disagree");
    }
    if (fightersGiven) options.aiCount = options.fighters - 1;
    options.fighters = options.aiCount + 1;
  } else if (aiGiven && options.aiCount > 2) {
    return fail("--ai 3 needs --mode duel-ai");
  }
  // The game offers at most two rivals; the runner's third is placed outside a match's start.
  if (!recordPath.empty() && options.mode == belvane::Mode::DuelAi && options.aiCount > 2)
    return fail("--record plays at most two rivals");

  // The matches alone are timed; their summary is written afterwards.
  std::vector<belvane::MatchSummary> matches;
  matches.reserve(static_cast<std::size_t>(options.matches));
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = belvane::processCpuSeconds();
  // Kept outside the loop because the file is written from it after the timing ends.
  belvane::MatchRecorder recorder;
  for (int m = 0; m < options.matches; ++m) {
    // Only the first match is recorded. Its pilots draw from their own generator, so with the same
    // seed it can differ from a run without --record.
    const bool record = m == 0 && !recordPath.empty();
    // Match m uses seed + m: --seed 5 --matches 3 plays 5, 6 and 7.
    matches.push_back(belvane::runMatch(options, belvane::matchSeed(options, m), {},
                                        record ? &recorder : nullptr));
  }
  belvane::RunTimes times;
  times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Processor time as well: on a shared machine it is the steadier figure.
  times.cpuSeconds = belvane::processCpuSeconds() - c0;
  std::cout << belvane::summaryJson(options, matches, quiet, times).dump(2) << "\n";
  if (!recordPath.empty()) {
    // A failed open makes the stream test below fail too, so it needs no check of its own. The
    // summary has been printed by then.
    std::ofstream out(recordPath, std::ios::binary);
    if (recorder.finished()) out << belvane::recordingText(*recorder.finished()) << "\n";
    if (!out) {
      std::cerr << "belvane-sim: cannot write " << recordPath << "\n";
      return 2;
    }
  }
  return 0;
}
