/*
 * Sets numeric limits by name from text. One table pairs each name with a setter for its field in
 * Limits; setLimit checks the value and then looks the name up there, and limitNames lists the
 * same table, so a new entry shows up in both.
 */
#include "host/limits.hpp"

#include <functional>
#include <vector>

namespace belvane {

namespace {

// The setter takes a double for every limit and converts it to the field's own type.
struct Entry {
  std::string_view name;
  std::function<void(Limits&, double)> set;
};

template <class Duration>
Duration seconds(double value) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

const std::vector<Entry>& entries() {
  using std::chrono::milliseconds;
  // Built on the first call and kept for the rest of the program. Its order is the order in which
  // limitNames lists the names.
  static const std::vector<Entry> table = {
      {"rooms", [](Limits& l, double v) { l.hub.rooms = static_cast<std::size_t>(v); }},
      {"rooms-per-address",
       [](Limits& l, double v) { l.hub.roomsPerAddress = static_cast<std::size_t>(v); }},
      {"peers-per-room",
       [](Limits& l, double v) { l.hub.peersPerRoom = static_cast<std::size_t>(v); }},
      {"message-bytes",
       [](Limits& l, double v) { l.hub.messageBytes = static_cast<std::size_t>(v); }},
      {"mailbox", [](Limits& l, double v) { l.hub.mailbox = static_cast<std::size_t>(v); }},
      {"room-bytes", [](Limits& l, double v) { l.hub.roomBytes = static_cast<std::size_t>(v); }},
      {"presence-seconds", [](Limits& l, double v) { l.hub.presence = seconds<milliseconds>(v); }},
      {"sweep-seconds", [](Limits& l, double v) { l.hub.sweepEvery = seconds<milliseconds>(v); }},
      {"address-rate", [](Limits& l, double v) { l.hub.addressRate = v; }},
      {"address-burst", [](Limits& l, double v) { l.hub.addressBurst = v; }},
      {"peer-rate", [](Limits& l, double v) { l.hub.peerRate = v; }},
      {"peer-burst", [](Limits& l, double v) { l.hub.peerBurst = v; }},
      {"guess-rate", [](Limits& l, double v) { l.hub.guessRate = v; }},
      {"guess-burst", [](Limits& l, double v) { l.hub.guessBurst = v; }},
      {"header-seconds",
       [](Limits& l, double v) { l.connections.header = seconds<milliseconds>(v); }},
      {"body-seconds", [](Limits& l, double v) { l.connections.body = seconds<milliseconds>(v); }},
      {"idle-seconds", [](Limits& l, double v) { l.connections.idle = seconds<milliseconds>(v); }},
      {"write-seconds",
       [](Limits& l, double v) { l.connections.write = seconds<milliseconds>(v); }},
      {"connections-per-address",
       [](Limits& l, double v) { l.connections.perAddress = static_cast<std::size_t>(v); }},
      {"connections",
       [](Limits& l, double v) { l.connections.total = static_cast<std::size_t>(v); }},
  };
  return table;
}

} // namespace

bool setLimit(Limits& limits, std::string_view name, std::string_view value) {
  // Nine digits at most keep the number at or below 999999999, which a double holds exactly and a
  // 32-bit size_t can take.
  if (value.empty() || value.size() > 9) return false;
  double number = 0;
  for (const char c : value) {
    // Accepts digits only, so signs, decimal points and spaces fail; leading zeros are fine, and
    // "007" gives 7.
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  // Zero is refused for every limit, so no setting can mean "none" or "unlimited" that way.
  if (number <= 0) return false;
  for (const Entry& entry : entries()) {
    if (entry.name == name) {
      entry.set(limits, number);
      return true;
    }
  }
  // An unknown name leaves limits untouched, as does a bad value.
  return false;
}

std::string limitNames() {
  std::string out;
  for (const Entry& entry : entries()) {
    if (!out.empty()) out += ", ";
    out += entry.name;
  }
  return out;
}

} // namespace belvane
