#pragma once
// An in-memory Storage for native tests and tools, with switches that make reads or writes fail
// the way a browser's storage does when it is switched off or full.
#include "game/model/storage.hpp"

#include <map>
#include <string>
#include <string_view>

namespace belvane {

class MemoryStorage : public Storage {
public:
  StorageRead get(std::string_view key) override;
  bool set(std::string_view key, std::string_view text) override;

  // Direct access for setting up and inspecting tests.
  std::map<std::string, std::string, std::less<>> entries;
  bool failReads = false;
  bool failWrites = false;
  int writeCount = 0; // successful writes
};

} // namespace belvane
