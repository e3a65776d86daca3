#pragma once
// The key/value text store behind the save record and the map library. The page implements it
// over localStorage; native tests and tools use MemoryStorage. Errors are reported to the
// caller, which absorbs them: reads fall back, writes are lost without a message.
#include <string>
#include <string_view>

namespace belvane {

struct StorageRead {
  enum class Status { found, missing, failed };
  Status status = Status::missing;
  std::string text; // the stored text when found

  bool found() const { return status == Status::found; }
};

class Storage {
public:
  virtual ~Storage() = default;
  // The text under a key, its absence, or a failed read (storage switched off).
  virtual StorageRead get(std::string_view key) = 0;
  // Writes the text; false when the write failed (storage off, quota exceeded).
  virtual bool set(std::string_view key, std::string_view text) = 0;
};

} // namespace belvane
