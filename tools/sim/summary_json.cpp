/*
 * Turns finished match summaries into one JSON object for a whole run. summaryJson writes the
 * settings first, then walks the matches once, adding up ticks and results and, unless quiet,
 * having matchJson build a record for each. The rates come last, as they need the full tick sum.
 * Keys appear in the order they are assigned, because ordered_json keeps insertion order.
 */
#include "tools/sim/summary_json.hpp"

#include "game/model/rules.hpp"
#include "game/replay/state_hash.hpp"

#include <map>
#include <string>

namespace belvane {

namespace {

nlohmann::ordered_json matchJson(const MatchSummary& s) {
  nlohmann::ordered_json j;
  j["seed"] = s.seed;
  j["finished"] = s.finished;
  j["resultKey"] = s.resultKey;
  j["result"] = s.result;
  j["ticks"] = s.ticks;
  j["score"] = s.score;
  j["floor"] = s.floor;
  j["wave"] = s.wave;
  j["revives"] = s.revives;
  // Starts as an explicit array so that a match without fighters gives [] and not null. Entries
  // follow the order of s.fighters, so index i here matches index i of "fighters".
  nlohmann::ordered_json kills = nlohmann::ordered_json::array();
  for (const auto& f : s.fighters) kills.push_back(f.kills);
  j["kills"] = kills;
  nlohmann::ordered_json fighters = nlohmann::ordered_json::array();
  for (const auto& f : s.fighters) {
    fighters.push_back({{"slot", f.slot},
                        {"ai", f.ai},
                        {"kills", f.kills},
                        {"stocks", f.stocks},
                        {"score", f.score}});
  }
  j["fighters"] = fighters;
  // As text: JSON readers keep integers exact only up to 2^53.
  j["state"] = hashText(s.stateHash);
  return j;
}

// Zero or negative time gives 0, since a division by zero would yield infinity or NaN, which JSON
// cannot hold.
double perSecond(long long ticks, double seconds) {
  return seconds > 0 ? static_cast<double>(ticks) / seconds : 0;
}

} // namespace

nlohmann::ordered_json summaryJson(const RunOptions& options,
                                   const std::vector<MatchSummary>& matches, bool quiet,
                                   const RunTimes& times) {
  nlohmann::ordered_json out;
  out["mode"] = std::string(modeId(options.mode));
  out["map"] = options.map;
  out["difficulty"] = options.difficulty;
  out["fighters"] = options.fighters;
  out["killGoal"] = options.killGoal;
  out["seed"] = options.seed;
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const MutatorInfo& m : MutatorCatalog) {
    // A rule without a value counts as off; the ids listed keep the catalog's order.
    if (ruleValue(options.rules, m.id).value_or(false)) rules.push_back(std::string(m.id));
  }
  out["rules"] = rules;

  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::map<std::string, int> results;
  long long ticks = 0;
  int unfinished = 0;
  for (const MatchSummary& s : matches) {
    ticks += s.ticks;
    // Three matches, two ending with the same key and one unfinished, give counts of 2 and 1.
    results[s.finished ? s.resultKey : std::string("unfinished")] += 1;
    if (!s.finished) ++unfinished;
    // Quiet drops only the record; the match still counts in the totals.
    if (!quiet) list.push_back(matchJson(s));
  }
  if (!quiet) out["matches"] = list;
  out["ticks"] = ticks;
  out["seconds"] = times.seconds;
  out["ticksPerSecond"] = perSecond(ticks, times.seconds);
  out["totals"] = {{"matches", matches.size()},
                   {"unfinished", unfinished},
                   {"results", results},
                   {"ticks", ticks},
                   {"seconds", times.seconds},
                   {"ticksPerSecond", perSecond(ticks, times.seconds)},
                   {"cpuSeconds", times.cpuSeconds},
                   {"ticksPerCpuSecond", perSecond(ticks, times.cpuSeconds)}};
  return out;
}

} // namespace belvane
