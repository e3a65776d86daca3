#pragma once
// What flies and what lies about: arrows (shots of archers, enemies, the king and the storm)
// and the pickups that kills leave behind. Kind ids point into ArrowTable's static storage.
#include <array>
#include <string_view>

namespace belvane {

inline constexpr int MaxStruck = 16; // bodies an arrow remembers: the golden shot's pierce count
// An arrow that ends in a body stays this long stuck to it, harmless, so that every hit is seen
// touching what it hit: at least one drawn frame even at 20 frames a second.
inline constexpr double HitShowTime = 0.05; // s
// The farthest a guest's arrow looks back for the others, as the guest's screen showed them.
inline constexpr int MaxRewindTicks = 9; // 150 ms

struct Arrow {
  int id = 0;                      // from the simulation's id sequence
  double x = 0, y = 0;             // units, top-left corner of the box
  double w = 14, h = 6;            // units; a golden shot is 14 x 10
  double vx = 0, vy = 0;           // units/s
  std::string_view kind;           // "bolt", "bomb", "frost", "pierce" or "seeker"
  int owner = -1;                  // id of the actor that fired it; -1 for the arrow storm
  double life = 0;                 // s left before it vanishes
  int pierce = 0;                  // further bodies it may pass through
  int frame = 0;                   // sprite frame 0-3
  double frameT = 0;               // s on the frame
  bool dead = false;               // removed at the end of the step
  bool pred = false;               // a guest's locally predicted shot
  long long launch = 0;            // online: the shooter's input (sequence number) that fired it
  int bounce = 0;                  // ricochets left
  int rewind = 0;                  // host: ticks behind the present at which it meets the archers
  double stuckT = 0;               // s it still shows stuck in the body it ended in; 0 while flying
  int stuckTo = -1;                // id of that body
  double stuckDx = 0, stuckDy = 0; // its place against that body's corner
  // Ids of the bodies struck so far, in `struck[0 .. struckCount)`: a piercing arrow strikes each
  // body once, however many ticks it spends passing through it or others beside it. An arrow
  // strikes at most its pierce count + 1 bodies and dies on the last, so the golden shot's 16
  // is the most it ever has to remember.
  std::array<int, MaxStruck> struck{};
  int struckCount = 0;

  bool hasStruck(int bodyId) const {
    for (int i = 0; i < struckCount; ++i) {
      if (struck[static_cast<std::size_t>(i)] == bodyId) return true;
    }
    return false;
  }
  void remember(int bodyId) {
    if (struckCount < MaxStruck) struck[static_cast<std::size_t>(struckCount++)] = bodyId;
  }
};

struct Pickup {
  double x = 0, y = 0;   // units, top-left corner of the 18 x 18 collection box
  std::string_view kind; // "heart", "gold" or an arrow kind
  double bob = 0;        // s since it appeared (drives the hover)
  double life = 0;       // s left: 8 for a kill drop, 24 for the golden arrow
};

inline constexpr double PickupSize = 18; // units, side of the collection box

} // namespace belvane
