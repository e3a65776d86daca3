/*
 * Holds the five arenas as literal tables and picks the one in play. Each builder fills a fresh
 * record, with one helper turning piece rows into platforms and another turning spawn rows into a
 * wave. The first lookup runs all five builders and stores the results in one static list, which
 * every index, range loop and floor lookup then reads.
 */
#include "game/model/builtin_arenas.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace belvane {

namespace {

struct Piece {
  double x, y, w, h;
  std::string_view kind; // "brick" pieces are solid, "wood" and "ice" one-way
};

struct Spawn {
  std::string_view kind;
  double x, y;
};

// Gives all the platforms one theme number. Callers pass the number they also put in d.theme, so
// change both together.
std::vector<PlatformDef> pieces(int theme, std::initializer_list<Piece> list) {
  std::vector<PlatformDef> out;
  out.reserve(list.size());
  for (const Piece& p : list) {
    // Every kind except brick becomes one-way, so a new solid kind needs this test extended.
    out.push_back(makePlatform(p.x, p.y, p.w, p.h, p.kind != "brick", theme, p.kind));
  }
  return out;
}

Wave wave(std::initializer_list<Spawn> list) {
  Wave out;
  out.reserve(list.size());
  for (const Spawn& s : list) out.push_back({std::string(s.kind), s.x, s.y});
  return out;
}

// Floor 2. wrapY, the pits, p3 and p4 are not set here and keep the record's defaults, as in Storm
// Keep and Crown of Night.
ArenaDef mossSpireDef() {
  ArenaDef d;
  d.name = "Moss Spire";
  d.bg = "moss";
  d.theme = 1;
  d.p1 = {80, 460};
  d.p2 = {860, 460};
  // The pillar hangs from the ledge at y 250 and ends at 430, which leaves 92 units of passage
  // above the floor at 522.
  d.platforms = pieces(1, {
                              {0, 522, 960, 18, "brick"},
                              {468, 250, 24, 180, "brick"},
                              {200, 430, 140, 16, "wood"},
                              {620, 430, 140, 16, "wood"},
                              {80, 330, 180, 16, "wood"},
                              {700, 330, 180, 16, "wood"},
                              {360, 250, 240, 16, "wood"},
                              {40, 160, 200, 16, "wood"},
                              {720, 160, 200, 16, "wood"},
                              {390, 90, 180, 16, "wood"},
                          });
  d.waves = {
      wave({{"slime", 250, 380},
            {"slime", 680, 380},
            {"bat", 160, 80},
            {"bat", 800, 80},
            {"skeleton", 470, 200},
            {"imp", 100, 120}}),
      wave({{"imp", 200, 80},
            {"imp", 760, 80},
            {"skeleton", 120, 280},
            {"skeleton", 800, 280},
            {"bat", 480, 40},
            {"slime", 480, 200}}),
  };
  return d;
}

ArenaDef stormKeepDef() {
  ArenaDef d;
  d.name = "Storm Keep";
  d.bg = "storm";
  d.theme = 3;
  d.p1 = {90, 460};
  d.p2 = {850, 460};
  // The pillar runs from 140 to 310, the tops of two ledges, and so splits the space between them
  // into a left and a right half.
  d.platforms = pieces(3, {
                              {0, 522, 960, 18, "brick"},
                              {468, 140, 24, 170, "brick"},
                              {40, 400, 220, 16, "wood"},
                              {700, 400, 220, 16, "wood"},
                              {300, 310, 360, 16, "wood"},
                              {80, 210, 150, 16, "wood"},
                              {730, 210, 150, 16, "wood"},
                              {380, 140, 200, 16, "wood"},
                              {20, 90, 120, 16, "wood"},
                              {820, 90, 120, 16, "wood"},
                          });
  d.waves = {
      wave({{"skeleton", 120, 350},
            {"skeleton", 800, 350},
            {"imp", 360, 260},
            {"imp", 580, 260},
            {"bat", 200, 40},
            {"bat", 760, 40},
            {"golem", 470, 250}}),
      wave({{"rival", 480, 80},
            {"imp", 100, 50},
            {"imp", 860, 50},
            {"skeleton", 200, 350},
            {"skeleton", 740, 350},
            {"bat", 480, 40},
            {"golem", 480, 450}}),
  };
  return d;
}

ArenaDef crownOfNightDef() {
  ArenaDef d;
  d.name = "Crown of Night";
  d.bg = "night";
  d.theme = 4;
  d.p1 = {70, 460};
  d.p2 = {870, 460};
  d.platforms = pieces(4, {
                              {0, 522, 960, 18, "brick"},
                              {468, 250, 24, 160, "brick"},
                              {160, 430, 160, 16, "wood"},
                              {640, 430, 160, 16, "wood"},
                              {40, 320, 180, 16, "wood"},
                              {740, 320, 180, 16, "wood"},
                              {300, 250, 360, 16, "wood"},
                              {80, 140, 160, 16, "wood"},
                              {720, 140, 160, 16, "wood"},
                              {380, 70, 200, 16, "wood"},
                          });
  // The largest waves of the five arenas, nine enemies each; the rivals go from one to two.
  d.waves = {
      wave({{"golem", 220, 380},
            {"golem", 700, 380},
            {"rival", 480, 200},
            {"imp", 140, 90},
            {"imp", 800, 90},
            {"bat", 300, 40},
            {"bat", 660, 40},
            {"skeleton", 100, 270},
            {"skeleton", 830, 270}}),
      wave({{"rival", 200, 90},
            {"rival", 740, 90},
            {"golem", 480, 190},
            {"imp", 480, 40},
            {"skeleton", 180, 380},
            {"skeleton", 760, 380},
            {"bat", 100, 40},
            {"bat", 860, 40},
            {"bat", 480, 30}}),
  };
  return d;
}

// A static local is built on the first call, so static initialisers in other source files can
// already use the list. Its order is the floor order, and its length must agree with size() and
// the clamp in floor().
const std::array<ArenaDef, 5>& builtinList() {
  static const std::array<ArenaDef, 5> list{crystalVaultDef(), mossSpireDef(), rimeCryptDef(),
                                            stormKeepDef(), crownOfNightDef()};
  return list;
}

} // namespace

ArenaDef crystalVaultDef() {
  ArenaDef d;
  // templateArenas compares this name to leave the arena out of its floor entries; renaming it
  // here alone would list the arena twice.
  d.name = "Crystal Vault";
  d.bg = "crystal";
  d.theme = 2;
  d.wrapY = false;
  d.p1 = {60, 460};
  d.p2 = {880, 460};
  d.p3 = SpawnPoint{200, 64};
  // 738 is 960 - 200 - 22, which mirrors p3 about the centre for an archer 22 units wide.
  d.p4 = SpawnPoint{738, 64};
  // The pits cover x 112 to 224, 736 to 848, and 448 to 512 as two halves, exactly the gaps
  // between the bottom bricks. Moving a brick edge without its pit opens a hole or makes them
  // overlap.
  d.pits = {{112, 528, 112, 16}, {736, 528, 112, 16}, {448, 528, 32, 16}, {480, 528, 32, 16}};
  d.platforms = pieces(2, {
                              {468, 200, 24, 160, "brick"}, // central pillar
                              {110, 420, 120, 16, "wood"},
                              {730, 420, 120, 16, "wood"},
                              {300, 360, 120, 16, "wood"},
                              {540, 360, 120, 16, "wood"},
                              {40, 260, 160, 16, "wood"},
                              {760, 260, 160, 16, "wood"},
                              {360, 200, 240, 16, "wood"},
                              {180, 110, 140, 16, "wood"},
                              {640, 110, 140, 16, "wood"},
                              // broken bottom row; the pits fill its gaps
                              {-80, 528, 192, 16, "brick"},
                              {848, 528, 192, 16, "brick"},
                              {224, 528, 224, 16, "brick"},
                              {512, 528, 224, 16, "brick"},
                          });
  d.waves = {
      wave({{"bat", 200, 50},
            {"bat", 480, 40},
            {"bat", 760, 50},
            {"skeleton", 160, 210},
            {"skeleton", 800, 210},
            {"imp", 420, 150},
            {"slime", 480, 470}}),
      wave({{"imp", 220, 60},
            {"imp", 740, 60},
            {"skeleton", 400, 150},
            {"skeleton", 540, 150},
            {"golem", 480, 430},
            {"bat", 100, 80},
            {"bat", 860, 80}}),
  };
  return d;
}

// Floor 3, which has no continuous floor: between the pits, from x 368 to 592, no piece lies at
// the bottom edge.
ArenaDef rimeCryptDef() {
  ArenaDef d;
  d.name = "Rime Crypt";
  d.bg = "crypt";
  d.theme = 0;
  d.wrapY = true;
  d.p1 = {86, 292};
  d.p2 = {848, 292};
  // y 210 is one archer height, 36 units, above the wooden ledges at 246.
  d.p3 = SpawnPoint{230, 210};
  d.p4 = SpawnPoint{710, 210};
  // Each pit overlaps a corner block by 6 units (100 to 106 and 854 to 860), so no gap is left
  // between them, and ends at y 548, below the 540-unit frame.
  d.pits = {{100, 498, 268, 50}, {592, 498, 268, 50}};
  d.platforms = pieces(0, {
                              {46, 76, 152, 16, "ice"},
                              {242, 50, 172, 16, "ice"},
                              {546, 50, 172, 16, "ice"},
                              {762, 76, 152, 16, "ice"},
                              {448, 92, 64, 232, "brick"}, // central column
                              {204, 246, 200, 20, "wood"},
                              {556, 246, 200, 20, "wood"},
                              {44, 326, 196, 22, "brick"}, // shelves with hanging posts
                              {720, 326, 196, 22, "brick"},
                              {44, 326, 28, 92, "brick"},
                              {888, 326, 28, 92, "brick"},
                              {292, 390, 148, 16, "wood"},
                              {520, 390, 148, 16, "wood"},
                              {372, 446, 216, 22, "brick"},
                              {20, 496, 86, 28, "brick"}, // corner blocks
                              {854, 496, 86, 28, "brick"},
                          });
  d.waves = {
      wave({{"slime", 230, 210},
            {"slime", 700, 210},
            {"bat", 380, 60},
            {"bat", 560, 60},
            {"skeleton", 430, 400},
            {"imp", 120, 280}}),
      wave({{"imp", 90, 280},
            {"imp", 820, 280},
            {"skeleton", 240, 210},
            {"skeleton", 680, 210},
            {"bat", 200, 40},
            {"bat", 760, 40},
            {"slime", 450, 400}}),
  };
  return d;
}

// An index past the end gives the last arena, so 7 yields Crown of Night; a negative number
// converted to size_t is huge and ends there too.
const ArenaDef& BuiltinArenaList::operator[](std::size_t i) const {
  return builtinList()[std::min(i, size() - 1)];
}

const ArenaDef* BuiltinArenaList::begin() const {
  return builtinList().data();
}

const ArenaDef* BuiltinArenaList::end() const {
  return builtinList().data() + size();
}

// Clamps before subtracting: 0 gives entry 0 and 9 gives entry 4, while an unclamped 0 would turn
// into a huge index.
const ArenaDef& BuiltinArenaList::floor(int n) const {
  return builtinList()[static_cast<std::size_t>(std::clamp(n, 1, 5) - 1)];
}

// A custom arena wins in every mode, the climb included, and floor is then ignored. The mode must
// equal AscentMode exactly; any other text, even an empty one, counts as a duel.
const ArenaDef& arenaInPlay(const ArenaDef* custom, std::string_view mode, int floor) {
  if (custom) return *custom;
  if (mode == AscentMode) return BuiltinArenas.floor(floor);
  // Floor 1 is a Crystal Vault that is never modified: reading it equals reading a fresh one.
  return BuiltinArenas[0];
}

} // namespace belvane
