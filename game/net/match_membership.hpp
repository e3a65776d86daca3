#pragma once
// Who belongs to a running online match beyond the seat map: the seats whose players have left
// (their archers out of play), how long each is held for its player's return, the hash of the
// secret that holds each seat (seat_key.hpp), and the pages without a seat that may watch. The
// host keeps it and sends it with every seat map ("away", "keys", "watch"); a guest keeps the
// host's latest word. NetSession owns one.
#include "game/model/json.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr double SeatHoldMs = 60000;   // a leaver's seat waits this long for its return
inline constexpr std::size_t MaxWatchers = 4; // pages without a seat that may watch a room

class MatchMembership {
public:
  // ---- host ---------------------------------------------------------------------------------
  // The player of `slot` left the running match at `nowMs`.
  void leave(int slot, double nowMs);
  // Seats held longer than SeatHoldMs are let go: nobody can take them back in this match.
  // Whether any was.
  bool releaseExpired(double nowMs);
  // The held seat that `secret` opens, if any.
  std::optional<int> opens(std::string_view secret) const;
  // The player of `slot` is back; `commit` holds its seat from now on.
  void takeBack(int slot, std::string commit);
  // The seated player of `slot` names the hash that holds its seat, once.
  void commit(int slot, std::string commit);
  // `slot` has a new occupant (or none): nothing held, nothing committed.
  void clearSeat(int slot);
  // A new match starts: nobody is away.
  void newMatch();
  // The members the host adds to a seat map message.
  void addTo(Json& message, const std::vector<std::string>& watchers) const;

  // ---- guest --------------------------------------------------------------------------------
  // The host's word, from a message that carries a seat map.
  void readFrom(const Json& message);
  // Whether the host names as many watchers as a room lets in, `id` not among them.
  bool fullWithout(std::string_view id) const;

  // ---- both ---------------------------------------------------------------------------------
  bool away(int slot) const;
  bool held(int slot) const;
  const std::string& commitOf(int slot) const;
  std::vector<int> awaySlots() const;

private:
  struct Seat {
    std::string commit;    // SHA-256 of the secret that holds it, hex; empty while none
    double awaySince = -1; // ms its player left, -1 while present
    bool released = false; // held no longer
  };
  static bool valid(int slot) { return slot >= 0 && slot < 4; }
  std::array<Seat, 4> seats_{};
  std::optional<std::vector<std::string>> watchers_; // guest: the host's list, once named
};

} // namespace belvane
