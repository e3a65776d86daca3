// Leavers, held seats, seat hashes and watchers of an online match (see the header).
#include "game/net/match_membership.hpp"

#include "game/net/seat_key.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

// Tracks, for four seats, whether the player is away, whether the seat is still held and which
// hash holds it. On the host, leave starts a hold, which ends either in takeBack, for the slot
// that opens found, or in releaseExpired. addTo writes the state into a message and readFrom
// rebuilds it on a guest, where awaySince is merely 0 or -1. A seat already away is skipped here,
// so a second report cannot restart its hold.
void MatchMembership::leave(int slot, double nowMs) {
  if (!valid(slot) || seats_[static_cast<std::size_t>(slot)].awaySince >= 0) return;
  Seat& s = seats_[static_cast<std::size_t>(slot)];
  s.awaySince = nowMs;
  s.released = false;
}

bool MatchMembership::releaseExpired(double nowMs) {
  bool any = false;
  for (Seat& s : seats_) {
    // The hold ends at exactly SeatHoldMs: a player who left at 1000 loses the seat at 61000.
    if (s.awaySince < 0 || s.released || nowMs - s.awaySince < SeatHoldMs) continue;
    s.released = true;
    // Without a hash the seat drops out of "keys" in addTo, which is how a guest learns it was
    // released.
    s.commit.clear();
    any = true;
  }
  return any;
}

std::optional<int> MatchMembership::opens(std::string_view secret) const {
  if (secret.empty()) return std::nullopt;
  const std::string hash = sha256Hex(secret);
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    const Seat& s = seats_[i];
    // Only a seat that is away, unreleased and committed can match; the stored hash is compared
    // with that of the secret.
    if (s.awaySince >= 0 && !s.released && !s.commit.empty() && s.commit == hash) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

void MatchMembership::takeBack(int slot, std::string commit) {
  if (!valid(slot)) return;
  Seat& s = seats_[static_cast<std::size_t>(slot)];
  s.awaySince = -1;
  s.released = false;
  // The new hash replaces the old one, so the secret that opened the seat no longer does.
  s.commit = std::move(commit);
}

void MatchMembership::commit(int slot, std::string commit) {
  if (!valid(slot)) return;
  Seat& s = seats_[static_cast<std::size_t>(slot)];
  // Only the first word counts: a later one could come from anyone who read the room.
  if (s.commit.empty() && s.awaySince < 0) s.commit = std::move(commit);
}

void MatchMembership::clearSeat(int slot) {
  if (valid(slot)) seats_[static_cast<std::size_t>(slot)] = Seat{};
}

void MatchMembership::newMatch() {
  for (Seat& s : seats_) {
    // Seats whose players are present keep their hash into the new match.
    if (s.awaySince >= 0) s = Seat{};
  }
}

void MatchMembership::addTo(Json& message, const std::vector<std::string>& watchers) const {
  Json away = Json::array();
  Json keys = Json::object();
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    if (seats_[i].awaySince >= 0) away.push_back(i);
    if (!seats_[i].commit.empty()) keys[std::to_string(i)] = seats_[i].commit;
  }
  message["away"] = away;
  message["keys"] = keys;
  message["watch"] = watchers;
}

void MatchMembership::readFrom(const Json& message) {
  if (const Json* away = jsonMember(message, "away"); away && away->is_array()) {
    std::array<bool, 4> now{};
    for (const Json& s : *away) {
      const std::optional<double> n = jsonDouble(s);
      // Whole numbers from 0 to 3 count; 1.5 or 4 is skipped, which keeps the index in range.
      if (n && *n >= 0 && *n < 4 && *n == std::floor(*n)) now[static_cast<std::size_t>(*n)] = true;
    }
    // The message carries no leaving times, so 0 simply marks a seat as away.
    for (std::size_t i = 0; i < seats_.size(); ++i) seats_[i].awaySince = now[i] ? 0 : -1;
  }
  if (const Json* keys = jsonMember(message, "keys"); keys && keys->is_object()) {
    for (std::size_t i = 0; i < seats_.size(); ++i) {
      const Json* k = jsonMember(*keys, std::to_string(i));
      seats_[i].commit = k && k->is_string() ? k->get<std::string>() : std::string();
      // Relies on awaySince as set by the block above: away without a hash means released.
      seats_[i].released = seats_[i].awaySince >= 0 && seats_[i].commit.empty();
    }
  }
  if (const Json* watch = jsonMember(message, "watch"); watch && watch->is_array()) {
    std::vector<std::string> ids;
    for (const Json& id : *watch) {
      if (id.is_string()) ids.push_back(id.get<std::string>());
    }
    watchers_ = std::move(ids);
  }
}

bool MatchMembership::fullWithout(std::string_view id) const {
  // A list of fewer may be older than this page's arrival: only a full one turns it away.
  return watchers_ && watchers_->size() >= MaxWatchers &&
         std::find(watchers_->begin(), watchers_->end(), id) == watchers_->end();
}

bool MatchMembership::away(int slot) const {
  return valid(slot) && seats_[static_cast<std::size_t>(slot)].awaySince >= 0;
}

bool MatchMembership::held(int slot) const {
  return away(slot) && !seats_[static_cast<std::size_t>(slot)].released;
}

const std::string& MatchMembership::commitOf(int slot) const {
  // A static string keeps the returned reference valid for a slot out of range.
  static const std::string none;
  return valid(slot) ? seats_[static_cast<std::size_t>(slot)].commit : none;
}

std::vector<int> MatchMembership::awaySlots() const {
  std::vector<int> out;
  for (int i = 0; i < 4; ++i) {
    if (away(i)) out.push_back(i);
  }
  return out;
}

} // namespace belvane
