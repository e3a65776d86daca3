-- wrk script: the polls of one room of four peers at the signalling hub, each request the next
-- peer's poll, as the peers of a room poll while they wait for their direct connections (no
-- messages waiting: each answer lists the four peers). The peers' secrets come as the script's
-- arguments, in the order of `peers`. At the end it prints one JSON line.
local peers = { "bench-a", "bench-b", "bench-c", "bench-d" }
local secrets = {}
local turn = 0

init = function(args)
  for i = 1, #peers do secrets[i] = args[i] or "" end
end

request = function()
  turn = turn % #peers + 1
  local peer = peers[turn]
  return wrk.format("GET", "/api/rtc?room=bvbench&peer=" .. peer .. "&name=" .. peer ..
    "&since=0&busSince=0", { ["Authorization"] = "Bearer " .. secrets[turn] })
end

done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
    '{"requests":%d,"seconds":%.3f,"pollsPerSecond":%.1f,"errors":%d,' ..
    '"latencyMedianMs":%.3f,"latencyP99Ms":%.3f,"latencyMaxMs":%.3f}\n',
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    e.connect + e.read + e.write + e.status + e.timeout,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
