// The host's limits against careless and hostile clients, in one record: what the hub stores and
// how fast one address or one peer may ask, and how long a connection may take to send its
// request or sit idle. The defaults leave several times the room that four real pages use (the
// README gives their traffic); `--limit NAME=VALUE` changes one for an operator or a test.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace belvane {

struct HubLimits {
  // What the hub stores.
  std::size_t rooms = 256;              // rooms at once
  std::size_t roomsPerAddress = 16;     // rooms at once made from one address
  std::size_t peersPerRoom = 8;         // peers of one room
  std::size_t idBytes = 16;             // room names and peer ids: letters, digits, "-" and "_"
  std::size_t nameBytes = 32;           // display names
  std::size_t messageBytes = 48 * 1024; // one signal's or bus message's payload
  std::size_t mailbox = 256;            // signals waiting for one recipient (each sender a share)
  std::size_t roomBytes = 512 * 1024;   // payload bytes one room keeps (mailboxes and bus)
  std::chrono::milliseconds presence{30'000};  // a peer that has not polled for this long is gone
  std::chrono::milliseconds sweepEvery{5'000}; // how often rooms nobody polls are looked for
  // How fast (requests per second, and the burst allowed above that).
  double addressRate = 400; // hub requests from one address
  double addressBurst = 800;
  double peerRate = 100; // hub requests of one peer
  double peerBurst = 200;
  double guessRate = 0.5; // refused joins and wrong secrets from one address
  double guessBurst = 20;
};

struct ConnectionLimits {
  std::chrono::milliseconds header{10'000}; // to send a request's line and headers
  std::chrono::milliseconds body{20'000};   // to send its body
  std::chrono::milliseconds idle{30'000};   // a kept-alive connection waiting for its next request
  std::chrono::milliseconds write{120'000}; // to take one reply (a slow phone loading the core)
  std::size_t perAddress = 64;              // open connections from one address
  std::size_t total = 0; // open connections in all; 0: what the open-file limit allows
};

struct Limits {
  HubLimits hub;
  ConnectionLimits connections;
};

// Sets the limit NAME (as listed by limitNames) from VALUE, a whole number (seconds for times);
// false when the name is unknown or the value is not a positive whole number.
bool setLimit(Limits& limits, std::string_view name, std::string_view value);

// "rooms, peers-per-room, ..." for messages.
std::string limitNames();

} // namespace belvane
