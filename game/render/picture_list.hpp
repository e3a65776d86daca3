#pragma once
// The pictures the page loads once at start and the display list names by index: the sixteen
// sprite sheets first (indices 0-15), then the seven backgrounds (16-22). The page's sprite
// bank loads them in exactly this order, so an index means the same picture on both sides.
// Every sheet is a 2 x 2 grid of frames; figures face right, arrows point along +x.
#include <array>
#include <string_view>

namespace belvane {

// "/sprites/" + name + ".png", in load order. "impact" and "explode" are loaded, never drawn.
inline constexpr std::array<std::string_view, 16> SheetList{
    "p1-idle",      "p1-run",       "p1-jump", "p1-shoot",   "slime",      "bat",
    "skeleton",     "imp",          "golem",   "arrow-bolt", "arrow-bomb", "arrow-frost",
    "arrow-pierce", "arrow-seeker", "impact",  "explode"};

// "/maps/" + name + ".jpg", in load order; "title" is the menu backdrop.
inline constexpr std::array<std::string_view, 7> BackgroundList{"crypt", "ember", "moss", "crystal",
                                                                "storm", "night", "title"};

inline constexpr int PictureCount = int(SheetList.size() + BackgroundList.size()); // 23

// A picture index that no picture has: the page draws its fallback for it.
inline constexpr int MissingPicture = -1;

// Display-list index of a sprite sheet by name, or MissingPicture.
constexpr int sheetIndex(std::string_view name) {
  for (std::size_t i = 0; i < SheetList.size(); ++i) {
    if (SheetList[i] == name) return int(i);
  }
  return MissingPicture;
}

// Display-list index of a background by name, or MissingPicture.
constexpr int backgroundIndex(std::string_view name) {
  for (std::size_t i = 0; i < BackgroundList.size(); ++i) {
    if (BackgroundList[i] == name) return int(SheetList.size() + i);
  }
  return MissingPicture;
}

// The sheet of an arrow kind: "arrow-" + kind, "arrow-bolt" for a kind without a sheet.
constexpr int arrowSheet(std::string_view kind) {
  constexpr std::array<std::string_view, 5> kinds{"bolt", "bomb", "frost", "pierce", "seeker"};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == kind) return sheetIndex("arrow-bolt") + int(i);
  }
  return sheetIndex("arrow-bolt");
}

static_assert(sheetIndex("p1-idle") == 0 && sheetIndex("explode") == 15);
static_assert(backgroundIndex("crypt") == 16 && backgroundIndex("title") == 22);
static_assert(arrowSheet("seeker") == sheetIndex("arrow-seeker"));

} // namespace belvane
