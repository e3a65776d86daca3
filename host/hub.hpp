// The signalling hub of online matches: per room, a presence list refreshed by polling, a
// mailbox per peer of the signals addressed to it, and a broadcast bus. Browsers reach it through
// the "/api/rtc" route (HubRoute); the hub itself works on parsed requests and knows nothing of
// HTTP or sockets.
//
// The hub answers strangers, so every peer proves who it is. A peer enters a room with "join"
// (the room's maker with "make", and that peer is the room's host for its whole life) and gets a
// secret that only it holds; every later poll, signal, bus post and leave names the peer and
// carries the secret, and the hub writes the sender of what it stores itself. A poll returns
// only the caller's own mail, and mail it has acknowledged (its `since`) is dropped.
// Everything is bounded (limits.hpp): rooms expire once nobody polls them and are freed; rooms,
// peers, names, payloads, mailboxes and each room's stored bytes have caps, answered over them
// with a clear error; each address and each peer has a request rate, and refused joins and wrong
// secrets spend an address's small budget of guesses, so sweeping codes costs the sweeper.
// One mutex guards all state; a poll costs what its own room holds; replies are encoded from
// copies outside the lock.
#pragma once

#include "host/limits.hpp"
#include "host/rate_limiter.hpp"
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
  std::string secret;   // from the Authorization header
  std::string address;  // the client's address
};

struct HubReply {
  unsigned status = 200;
  std::string body;   // for an error: the text of the plain error reply, without its newline
  int retryAfter = 0; // seconds, for a 429
};

// The value of a cursor: its leading ASCII digits, 0 without any, INT64_MAX when they overflow.
std::int64_t parseCursor(std::string_view text);

// Whether text is a room name or peer id the hub takes: 1 to maxBytes letters, digits, "-", "_".
bool validHubId(std::string_view text, std::size_t maxBytes);

class Hub {
public:
  static constexpr std::size_t kBusCap = 120; // a room's bus above this ...
  static constexpr std::size_t kBusKeep = 60; // ... keeps its newest this many

  explicit Hub(HubClock clock = systemHubTime, HubLimits limits = {});

  HubReply poll(const PollRequest& request);
  HubReply post(std::string_view body, const std::string& address = {});

  // Rooms held now, and the payload bytes they keep (for figures and tests).
  std::size_t roomCount();
  std::size_t storedBytes();

private:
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
  struct Peer {
    std::string name;
    std::string secret;
    HubTime seen;
    std::deque<Signal> mail; // signals for this peer not yet acknowledged, oldest first
  };
  struct Room {
    std::string host;   // the peer that made it
    std::string madeBy; // the address it was made from
    std::map<std::string, Peer> peers;
    std::deque<BusMsg> bus; // oldest first
    std::size_t bytes = 0;  // stored in mailboxes and on the bus (see cost())
  };
  using Rooms = std::unordered_map<std::string, Room>;

  struct Caller {
    Room* room = nullptr;
    Peer* peer = nullptr;
    HubReply refusal; // when room is null
  };

  HubReply join(const std::string& room, const std::string& peer, const std::string& name,
                bool make, const std::string& address, const HubTime& now);
  // The peer named, when the secret is its own; else a refusal, which spends a guess.
  Caller authenticate(const std::string& room, const std::string& peer, std::string_view secret,
                      const std::string& address, const HubTime& now);
  HubReply refuseGuess(unsigned status, std::string_view body, const std::string& address,
                       const HubTime& now);
  void dropPeer(Room& room, const std::string& id);
  Rooms::iterator freeRoom(Rooms::iterator room);
  void pruneRoom(Room& room, const HubTime& now);
  void sweep(const HubTime& now);
  static std::size_t cost(const std::string& payload) { return payload.size() + 64; }

  HubClock clock_;
  HubLimits limits_;
  std::mutex mu; // guards everything below
  Rooms rooms;
  std::unordered_map<std::string, std::size_t> roomsMadeBy; // address -> rooms it holds now
  std::size_t stored_ = 0;                                  // bytes of every room
  RateLimiter byAddress_;
  RateLimiter byPeer_;
  RateLimiter guesses_;
  std::chrono::steady_clock::time_point nextSweep_{};
  std::int64_t nextSig = 0; // last signal id handed out
  std::int64_t nextBus = 0; // last bus id handed out
};

} // namespace belvane
