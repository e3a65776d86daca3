// The secrets that hold seats: their hash against published test vectors, and how a page keeps
// them per room.
#include "game/model/memory_storage.hpp"
#include "game/net/seat_key.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace belvane {
namespace {

TEST(SeatKey, HashesAsSha256) {
  struct Case {
    std::string text;
    const char* hex;
  };
  // The lengths exercise the padding: 3 bytes fit one 64-byte block, 56 need a second, and 1000
  // make sixteen, 15 full ones and a last with 40 bytes and the padding.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  // On failure the length names the case, as the longest text would flood the output.
  for (const Case& c : cases) EXPECT_EQ(sha256Hex(c.text), c.hex) << c.text.size();
}

TEST(SeatKey, FreshKeysAreLongAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string key = freshSeatKey();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    seen.insert(key);
  }
  // A set drops repeats, so any key drawn twice would leave fewer than 50.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(SeatKey, KeptPerRoomNewestLast) {
  MemoryStorage storage;
  EXPECT_TRUE(loadSeatKeys(storage, "12345").empty());
  // Five keys go in and the last four come back: "a", the oldest, is the one dropped.
  storeSeatKeys(storage, "12345", {"a", "b", "c", "d", "e"});
  EXPECT_EQ(loadSeatKeys(storage, "12345"), (std::vector<std::string>{"b", "c", "d", "e"}))
      << "the newest few";
  EXPECT_TRUE(loadSeatKeys(storage, "54321").empty()) << "another room's";
  storeSeatKeys(storage, "54321", {"x"});
  EXPECT_TRUE(loadSeatKeys(storage, "12345").empty()) << "one room at a time";
  for (const char* broken : {"", "[]", "{\"room\":12345,\"keys\":[\"a\"]}", "{\"room\":\"54321\"}",
                             "{\"room\":\"54321\",\"keys\":[1,\"k\"]}"}) {
    // Writes the entry directly, bypassing storeSeatKeys, to plant values it would not produce.
    storage.entries[std::string(SeatKeyStorageKey)] = broken;
    const std::vector<std::string> keys = loadSeatKeys(storage, "54321");
    // For a list with one bad element, both dropping the whole list and keeping just "k" are
    // accepted; a key made from the number 1 is not.
    EXPECT_TRUE(keys.empty() || keys == std::vector<std::string>{"k"}) << broken;
  }
}

} // namespace
} // namespace belvane
