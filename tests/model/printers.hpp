#pragma once
// Readable failure output for the model's records: GoogleTest prints them as their JSON.
#include "game/model/arena_json.hpp"
#include "game/model/save_data.hpp"

#include <ostream>

namespace belvane {

inline void PrintTo(const SaveData& s, std::ostream* os) {
  *os << dumpJson(saveToJson(s));
}
inline void PrintTo(const ArenaDef& d, std::ostream* os) {
  *os << dumpJson(arenaToJson(d));
}
inline void PrintTo(const SpawnPoint& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

} // namespace belvane
