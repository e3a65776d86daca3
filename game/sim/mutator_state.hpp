#pragma once
// Records of the mutators' own state inside the simulation: the sudden-death crown, frost
// trails and the mirror ghost's recording. Reset at every match start.
#include "game/sim/actor.hpp"

#include <string_view>

namespace belvane {

struct Crown {
  double x = 480, y = 90; // units, top-left of its 20 x 16 box
  int holder = -1;        // id of the archer holding it, -1 none
  double hold = 0;        // s held by the current holder
  bool alive = false;     // in play
};

struct Trail {
  double x = 0, y = 0; // units, a point on the ground
  double life = 0;     // s left
};

struct GhostFrame {
  double x = 0, y = 0;
  double vx = 0, vy = 0;
  int facing = 1;
  int aimDir = 0;
  bool shoot = false; // the first frame of a shooting pose
  Anim anim = Anim::Idle;
};

} // namespace belvane
