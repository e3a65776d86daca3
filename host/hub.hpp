// The signalling hub of online matches: per room, a presence list refreshed by polling, a mailbox
// of addressed signals and a broadcast bus. Browsers reach it through the "/api/rtc" route
// (HubRoute); the hub itself works on parsed requests and knows nothing of HTTP or sockets.
// One mutex guards all state; replies are encoded outside it from copies.
#pragma once

#include "host/timestamp.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace belvane {

// A moment as the hub sees it: the wall clock for "Seen", the monotonic clock for expiry.
struct HubTime {
  WallTime wall;
  std::chrono::steady_clock::time_point mono;
};
using HubClock = std::function<HubTime()>;
HubTime systemHubTime();

struct PollRequest {
  std::string room;
  std::string peer;
  std::string name;
  std::string since;    // raw query text
  std::string busSince; // raw query text
};

struct HubReply {
  unsigned status = 200;
  std::string body; // for an error: the text of the plain error reply, without its newline
};

// The value of a cursor: its leading ASCII digits, 0 without any, INT64_MAX when they overflow.
std::int64_t parseCursor(std::string_view text);

class Hub {
public:
  static constexpr std::size_t kSignalCap = 400;  // a room's mailbox above this ...
  static constexpr std::size_t kSignalKeep = 200; // ... keeps its newest this many
  static constexpr std::size_t kBusCap = 120;
  static constexpr std::size_t kBusKeep = 60;
  static constexpr std::chrono::seconds kPresence{30}; // a peer stays listed this long

  explicit Hub(HubClock clock = systemHubTime);

  HubReply poll(const PollRequest& request);
  HubReply post(std::string_view body);

private:
  struct Peer {
    std::string id;
    std::string name;
    HubTime seen;
  };
  struct Signal {
    std::int64_t id = 0;
    std::string from;
    std::string kind;
    std::string payload; // raw JSON text, empty when posted without one
    std::string to;
  };
  struct BusMsg {
    std::int64_t id = 0;
    std::string from;
    std::string payload; // raw JSON text, empty when posted without one
  };

  void prune(const HubTime& now);

  HubClock clock_;
  std::mutex mu; // guards everything below
  std::unordered_map<std::string, std::map<std::string, Peer>> peers;
  std::unordered_map<std::string, std::deque<Signal>> signals;
  std::unordered_map<std::string, std::deque<BusMsg>> bus;
  std::int64_t nextSig = 0; // last signal id handed out
  std::int64_t nextBus = 0; // last bus id handed out
};

} // namespace belvane
