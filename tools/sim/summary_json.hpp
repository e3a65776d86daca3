#pragma once
// The runner's JSON summary: the run's settings, one record per match unless quiet, and the
// totals with the run's wall and processor times.
#include "tools/sim/match_runner.hpp"

#include <nlohmann/json.hpp>
#include <vector>

namespace belvane {

struct RunTimes {
  double seconds = 0;    // wall time of the matches
  double cpuSeconds = 0; // processor time of the process meanwhile
};

nlohmann::ordered_json summaryJson(const RunOptions& options,
                                   const std::vector<MatchSummary>& matches, bool quiet,
                                   const RunTimes& times);

} // namespace belvane
