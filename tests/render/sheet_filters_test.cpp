// The list of sheet filters the page prepares ahead of need holds every filter the match picture
// draws a sheet through: each archer slot in each pose and palette, flashing or not, and every
// enemy kind, flashing or not, as a rival or as the king.
#include "game/model/json.hpp"
#include "game/render/sheet_filters.hpp"
#include "game/render/world_renderer.hpp"
#include "tests/render/list_reader.hpp"
#include "tests/render/render_scene.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::decode;

// (sheet, filter) of every sprite in the list: its own filter, else the context's.
std::vector<std::pair<int, std::string>> drawnSheetFilters(const DisplayList& list) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<std::string> saved;
  std::string context = "none";
  for (const test::Command& c : decode(list)) {
    if (c.op == Op::Save) saved.push_back(context);
    if (c.op == Op::Restore && !saved.empty()) {
      context = saved.back();
      saved.pop_back();
    }
    if (c.op == Op::Filter) context = test::text(list, c[0]);
    if (c.op != Op::Sprite) continue;
    const std::string own = test::text(list, c[8]);
    const std::string filter = own.empty() || own == "none" ? context : own;
    if (filter != "none") out.emplace_back(int(c[0]), filter);
  }
  return out;
}

bool known(const std::pair<int, std::string>& drawn) {
  const std::vector<SheetFilter> list = knownSheetFilters();
  return std::any_of(list.begin(), list.end(), [&](const SheetFilter& f) {
    return f.sheet == drawn.first && f.filter == drawn.second;
  });
}

TEST(SheetFilters, EveryFilterTheMatchDrawsIsKnownAheadOfTime) {
  test::Scene scene;
  DisplayList list;
  int drawn = 0;
  for (const ColourVision vision : ColourVisions) {
    scene->colourVision = vision;
    for (const Anim anim : {Anim::Idle, Anim::Run, Anim::Jump, Anim::Shoot}) {
      for (const double flash : {0.0, 0.1}) {
        scene->players.clear();
        for (int slot = 0; slot < 4; ++slot) {
          scene->players.push_back(test::makeArcher(slot, 100 + 200 * slot, 200));
          scene->players.back().anim = anim;
          scene->players.back().flash = flash;
        }
        scene->enemies.clear();
        for (const EnemyStats& kind : EnemyTable) {
          for (const bool king : {false, true}) {
            Actor e = test::makeEnemyAt(kind.kind, 100 + 60 * double(scene->enemies.size()), 400);
            e.flash = flash;
            e.king = king;
            scene->enemies.push_back(e);
          }
        }
        list.clear();
        drawWorld(list, *scene, 0, 0);
        for (const auto& pair : drawnSheetFilters(list)) {
          EXPECT_TRUE(known(pair)) << "sheet " << pair.first << " through " << pair.second;
          ++drawn;
        }
      }
    }
  }
  // Per palette and pose: unflashed, the four archers, the six kings and the rival; flashed,
  // all sixteen.
  EXPECT_EQ(drawn, 3 * 4 * (11 + 16));
}

TEST(SheetFilters, TheJsonListsEachPairOnce) {
  const std::vector<SheetFilter> list = knownSheetFilters();
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j)
      EXPECT_FALSE(list[i] == list[j]) << i << " " << j;
  }
  const Json json = Json::parse(knownSheetFiltersJson());
  ASSERT_EQ(json.size(), list.size());
  EXPECT_EQ(json[0][0], list[0].sheet);
  EXPECT_EQ(json[0][1], std::string(list[0].filter));
}

} // namespace
} // namespace belvane
