/*
 * Pins the exact float buffer and string table that a display list builds, since whatever reads
 * the list depends on that layout. Each case makes its own list, calls drawing methods and
 * compares the buffer, the interned strings or the joined text. The last case checks the hex
 * colour reader, whose channels go straight into colour commands.
 */
#include "game/render/display_list.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace belvane {
namespace {

TEST(DisplayList, EncodesOpcodeThenOperands) {
  DisplayList list;
  list.fillColor(hexColor("#c96b56").withAlpha(0.5f));
  list.sprite(3, 2, 10, 20, 52, 62, true, 0.4f, "brightness(2.2)");
  // FillColor takes 1 + 4 floats and Sprite 1 + 9, so two commands make 15 floats. The flag true
  // becomes 1, and the last 0 is the filter's index in the string table.
  const std::vector<float> expected = {float(Op::FillColor),
                                       201,
                                       107,
                                       86,
                                       0.5f,
                                       float(Op::Sprite),
                                       3,
                                       2,
                                       10,
                                       20,
                                       52,
                                       62,
                                       1,
                                       0.4f,
                                       0};
  EXPECT_EQ(list.buffer(), expected);
  EXPECT_EQ(list.commandCount(), 2);
  EXPECT_EQ(list.joinedStrings(), "brightness(2.2)");
}

TEST(DisplayList, InternsEachStringOncePerFrame) {
  DisplayList list;
  list.font("700 13px Outfit, sans-serif");
  list.fillText("+100", 1, 2);
  list.font("700 13px Outfit, sans-serif");
  list.filter("");
  // Four calls leave three strings: the second font call reuses the first entry, and the empty
  // filter is stored as "none".
  ASSERT_EQ(list.strings().size(), 3u);
  EXPECT_EQ(list.strings()[2], "none");
  EXPECT_EQ(list.joinedStrings(), "700 13px Outfit, sans-serif\x1f+100\x1fnone");
  list.clear();
  EXPECT_TRUE(list.buffer().empty());
  EXPECT_TRUE(list.strings().empty());
  // After clear the table starts from nothing, so no text of the earlier frame may show up in the
  // joined form.
  list.fillText("KING 1/4", 0, 0);
  EXPECT_EQ(list.joinedStrings(), "KING 1/4");
}

TEST(DisplayList, ParsesHexColours) {
  struct Case {
    const char* hex;
    Color expected;
  };
  // Digits may be in either case, a short form doubles each digit (f becomes ff, 255), and text
  // without a # gives opaque black.
  const Case cases[] = {{"#08090c", {8, 9, 12, 1}},
                        {"#7EC8C4", {126, 200, 196, 1}},
                        {"#fff", {255, 255, 255, 1}},
                        {"teal", {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    const Color got = hexColor(c.hex);
    EXPECT_EQ(got.r, c.expected.r) << c.hex;
    EXPECT_EQ(got.g, c.expected.g) << c.hex;
    EXPECT_EQ(got.b, c.expected.b) << c.hex;
  }
}

} // namespace
} // namespace belvane
