// The core and the page share no code for the display list: the core writes it here, the page's
// executor (client/platform/canvas-executor.ts) reads it. Both are held to one fixture,
// tests/render/every_opcode.json: this list, which uses every opcode once, must encode to its
// numbers and strings, and the page's test replays those numbers on a recording context and
// expects the canvas calls the fixture lists. Changing an opcode's number or operands on one
// side alone fails one of the two tests.
#include "game/model/json.hpp"
#include "game/render/display_list.hpp"
#include "tests/render/list_reader.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace belvane {
namespace {

DisplayList everyOpcode() {
  DisplayList l;
  l.save();
  l.restore();
  l.setTransform(1.5f, 0, 0, 1.5f, 10, 20);
  l.translate(3, 4);
  l.rotate(0.5f);
  l.scale(2, 0.5f);
  l.globalAlpha(0.75f);
  l.composite("lighter");
  l.filter("");
  l.shadow(rgba(255, 208, 48, 0.5f), 12);
  l.fillColor(hexColor("#c96b56"));
  l.strokeColor(rgba(8, 9, 12, 0.25f));
  l.linearGradient(0, 0, 0, 540, {{0, hexColor("#08090c")}, {1, rgba(126, 200, 196, 0.5f)}});
  l.radialGradient(480, 270, 10, 480, 270, 300, {{0.5f, rgba(255, 255, 255, 0.25f)}});
  l.fillRect(1, 2, 3, 4);
  l.strokeRect(5, 6, 7, 8);
  l.beginPath();
  l.moveTo(10, 11);
  l.lineTo(12, 13);
  l.arc(20, 21, 5, 0, 3.5f, true);
  l.ellipse(30, 31, 6, 4, 0.25f, 0, 6, false);
  l.rect(40, 41, 42, 43);
  l.closePath();
  l.fill();
  l.fillEvenOdd();
  l.stroke();
  l.lineWidth(2.5f);
  l.lineCap(Cap::Round);
  l.lineJoin(Join::Bevel);
  l.lineDash({4, 2});
  l.font("700 13px Outfit, sans-serif");
  l.textAlign(Align::Center);
  l.fillText("Tower claimed", 480, 100);
  l.smoothing(false);
  l.sprite(0, 3, 50, 60, 52, 62, true, 0.5f, "brightness(2)");
  l.image(1, 0, 0, 960, 540, hexColor("#7ec8c4"));
  l.clip();
  const std::size_t layer = l.beginLayer(0x12345678u, 0, 0, 960, 540);
  l.fillRect(8, 9, 10, 11);
  l.endLayer(layer);
  const std::size_t stamp = l.beginStamp(0x9abcdef0u, 100, 200, 30, 40);
  l.fillRect(12, 13, 14, 15);
  l.endLayer(stamp);
  return l;
}

Json readFixture() {
  std::ifstream in(BELVANE_SOURCE_DIR "/tests/render/every_opcode.json");
  std::stringstream text;
  text << in.rdbuf();
  return parseJson(text.str());
}

TEST(EveryOpcode, TheListUsesEachOpcode) {
  std::set<int> used;
  for (const test::Command& c : test::decode(everyOpcode())) used.insert(int(c.op));
  EXPECT_EQ(used.size(), std::size_t(Op::Stamp) + 1);
  EXPECT_EQ(*used.rbegin(), int(Op::Stamp));
}

TEST(EveryOpcode, EncodesAsTheFixtureThePageReplays) {
  const Json fixture = readFixture();
  ASSERT_FALSE(fixture.is_discarded()) << "tests/render/every_opcode.json";
  const DisplayList list = everyOpcode();
  std::vector<float> expected;
  for (const Json& command : fixture["list"]) {
    for (const Json& n : command) expected.push_back(n.get<float>());
  }
  std::vector<std::string> strings;
  for (const Json& s : fixture["strings"]) strings.push_back(s.get<std::string>());

  Json actual = Json::array();
  for (const float f : list.buffer()) actual.push_back(f);
  EXPECT_EQ(list.buffer(), expected) << "the core writes: " << dumpJson(actual);
  EXPECT_EQ(std::vector<std::string>(list.strings().begin(), list.strings().end()), strings);
}

} // namespace
} // namespace belvane
