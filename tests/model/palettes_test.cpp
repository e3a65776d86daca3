// The archers' palettes: each keeps its four colours apart for the vision it serves, stands out
// from the arena it is drawn over, and names its own colours; the slots' shapes.
#include "game/model/palettes.hpp"
#include "tests/support/colour_vision.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::seenApart;
using test::seenAs;
using test::Vision;

// Clearly different at a glance.
constexpr double ApartGoal = 40;

struct PaletteCase {
  ColourVision palette;
  std::vector<Vision> serves; // typical vision always: mixed company plays together
};

const std::vector<PaletteCase> Served{
    {ColourVision::Default, {Vision::Typical}},
    {ColourVision::RedGreen, {Vision::Typical, Vision::Protanopia, Vision::Deuteranopia}},
    {ColourVision::BlueYellow, {Vision::Typical, Vision::Tritanopia}},
};

// The smallest distance between two slots' colours of a palette with vision `v`.
double closestPair(ColourVision palette, Vision v, std::string* which) {
  const auto& colors = playerColors(palette);
  double closest = 1e9;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    for (std::size_t j = i + 1; j < colors.size(); ++j) {
      const double d = seenApart(colors[i].hex, colors[j].hex, v);
      if (d < closest) {
        closest = d;
        *which = std::string(colors[i].name) + "/" + std::string(colors[j].name);
      }
    }
  }
  return closest;
}

TEST(ColourVisionHelper, FindsTheStandardColoursTooCloseForTheKindsTheyFail) {
  // The standard four as the three kinds see them: the pairs that run together.
  struct Case {
    Vision v;
    std::string_view p, q;
    double apart;
  };
  const Case cases[] = {
      {Vision::Deuteranopia, "#40d260", "#ff4848", 12.1}, // green and red
      {Vision::Protanopia, "#40d260", "#ffd030", 28.5},   // green and yellow
      {Vision::Tritanopia, "#46a0ff", "#40d260", 21.9},   // blue and green
      {Vision::Typical, "#40d260", "#ff4848", 131.2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(seenApart(c.p, c.q, c.v), c.apart, 0.1) << visionName(c.v) << " " << c.p << c.q;
  }
  // Pure red in CIELAB, as references give it.
  const test::Lab red = seenAs("#ff0000", Vision::Typical);
  EXPECT_NEAR(red.l, 53.24, 0.05);
  EXPECT_NEAR(red.a, 80.09, 0.05);
  EXPECT_NEAR(red.b, 67.20, 0.05);
}

TEST(Palettes, KeepEverySlotApartForTheVisionTheyServe) {
  for (const PaletteCase& c : Served) {
    for (Vision v : c.serves) {
      std::string which;
      const double closest = closestPair(c.palette, v, &which);
      EXPECT_GE(closest, ApartGoal)
          << colourVisionId(c.palette) << " with " << visionName(v) << ": " << which;
    }
  }
  // The standard palette is what the others are for.
  std::string which;
  EXPECT_LT(closestPair(ColourVision::Default, Vision::Deuteranopia, &which), 15);
}

TEST(Palettes, StandOutFromEveryFloorAndTheDarkArena) {
  // Archers are drawn in front of the platforms' bodies and the veiled, dark backgrounds: light
  // enough to read on the dark (reds look darker to protanopes, hence 40 rather than more), and
  // apart from every theme's platform colour.
  std::vector<std::string_view> behind{"#0c1016", "#08090c"};
  for (const FloorThemeColors& theme : FloorThemes) behind.push_back(theme.plat);
  for (const PaletteCase& c : Served) {
    for (Vision v : c.serves) {
      for (const PlayerColor& color : playerColors(c.palette)) {
        EXPECT_GE(seenAs(color.hex, v).l, 40) << color.name << " " << visionName(v);
        for (std::string_view back : behind) {
          EXPECT_GE(seenApart(color.hex, back, v), ApartGoal)
              << colourVisionId(c.palette) << " " << color.name << " on " << back << " with "
              << visionName(v);
        }
      }
    }
  }
}

TEST(Palettes, NameTheirOwnColoursAndKeepThemConsistent) {
  for (ColourVision vision : ColourVisions) {
    std::set<std::string_view> names, hexes;
    for (const PlayerColor& c : playerColors(vision)) {
      names.insert(c.name);
      hexes.insert(c.hex);
      // rgb is the hex's channels, for the colour functions that add an alpha.
      const long n = std::strtol(std::string(c.hex.substr(1)).c_str(), nullptr, 16);
      EXPECT_EQ(c.rgb, std::to_string((n >> 16) & 255) + "," + std::to_string((n >> 8) & 255) +
                           "," + std::to_string(n & 255))
          << c.name;
      EXPECT_FALSE(c.filter.empty()) << c.name;
      EXPECT_FALSE(c.heart.empty()) << c.name;
    }
    EXPECT_EQ(names.size(), 4u) << colourVisionId(vision);
    EXPECT_EQ(hexes.size(), 4u) << colourVisionId(vision);
  }
  // "Blue" names slot 0 only where it is blue; the new colours have names of their own.
  EXPECT_EQ(playerColor(1, ColourVision::RedGreen).name, "Orange");
  EXPECT_EQ(playerColor(3, ColourVision::RedGreen).name, "White");
  EXPECT_EQ(playerColor(2, ColourVision::BlueYellow).name, "Magenta");
  EXPECT_EQ(playerColor(1, ColourVision::Default).name, "Green");
}

TEST(Palettes, SlotsWithoutAnEntryUseSlotZero) {
  for (ColourVision vision : ColourVisions) {
    const auto& colors = playerColors(vision);
    EXPECT_EQ(&playerColor(4, vision), &colors[0]);
    EXPECT_EQ(&playerColor(-1, vision), &colors[0]);
    EXPECT_EQ(&playerColor(2, vision), &colors[2]);
  }
  EXPECT_EQ(playerColor(2, ColourVision::Default).name, "Red");
  EXPECT_EQ(playerColor(3, ColourVision::Default).hex, "#ffd030");
}

TEST(Palettes, IdsRoundTripAndNothingElseNamesOne) {
  for (ColourVision vision : ColourVisions) {
    EXPECT_EQ(colourVisionFromId(colourVisionId(vision)), vision);
  }
  for (std::string_view bad : {"", "Default", "red-green", "redgreen", "deuteranopia"}) {
    EXPECT_FALSE(colourVisionFromId(bad).has_value()) << bad;
  }
  EXPECT_FALSE(shapeMarksByDefault(ColourVision::Default));
  EXPECT_TRUE(shapeMarksByDefault(ColourVision::RedGreen));
  EXPECT_TRUE(shapeMarksByDefault(ColourVision::BlueYellow));
}

TEST(SlotShapes, EachSlotHasItsOwnAndStraySlotsTakeSlotZeros) {
  const std::vector<std::string_view> expected{"circle", "triangle", "square", "diamond"};
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(slotShapeId(slotShape(slot)), expected[slot]);
  EXPECT_EQ(slotShape(7), SlotShape::Circle);
  EXPECT_EQ(slotShape(-1), SlotShape::Circle);
}

} // namespace
} // namespace belvane
