/*
 * Serves reads and writes from a map, with the failure switches checked before the map is touched.
 * A refused write therefore leaves both entries and writeCount unchanged.
 */
#include "game/model/memory_storage.hpp"

namespace belvane {

StorageRead MemoryStorage::get(std::string_view key) {
  if (failReads) return {StorageRead::Status::failed, {}};
  const auto it = entries.find(key);
  if (it == entries.end()) return {StorageRead::Status::missing, {}};
  return {StorageRead::Status::found, it->second};
}

bool MemoryStorage::set(std::string_view key, std::string_view text) {
  if (failWrites) return false;
  entries.insert_or_assign(std::string(key), std::string(text));
  ++writeCount;
  return true;
}

} // namespace belvane
