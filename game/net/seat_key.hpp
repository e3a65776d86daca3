#pragma once
// The secret that holds a player's seat in a running online match. A page keeps it in its own
// storage for the room it plays in and tells the host only a hash of it; to take the seat back
// after a reload or a lost link it reveals the secret, together with the hash of a fresh one
// that holds the seat from then on. Messages travel through the whole room (and the hub's
// relay), so a revealed secret is spent, and a page reveals one only for a seat whose hash it
// matches. The secrets come from the system's entropy, never from the game's random source,
// whose outputs (ids, codes) everyone sees.
#include "game/model/storage.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr std::string_view SeatKeyStorageKey = "belvane-seat";

// A new secret: 32 hexadecimal digits of system entropy.
std::string freshSeatKey();
// The SHA-256 of `text` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view text);

// The secrets this page keeps for room `code`, newest last (empty for any other room).
std::vector<std::string> loadSeatKeys(Storage& storage, std::string_view code);
// Keeps `keys` for room `code`, in place of whatever was kept for any room.
void storeSeatKeys(Storage& storage, std::string_view code, const std::vector<std::string>& keys);

} // namespace belvane
