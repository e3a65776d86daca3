#pragma once
// The pointer and on-screen touch records the hub keeps from the page's events. The level
// designer reads the pointer as it is; the touch record is written whole by the touch controls.
namespace belvane {

struct MouseState {
  double x = 0;        // CSS pixels right of the canvas's left edge
  double y = 0;        // CSS pixels below the canvas's top edge
  bool down = false;   // primary button (or a touch/pen contact) held
  bool right = false;  // secondary button held
  bool inGame = false; // the pointer has moved over the canvas at least once
};

struct TouchState {
  double moveX = 0;   // on-screen stick, -1 left .. +1 right
  bool jump = false;  // Jump button held
  bool shoot = false; // Shoot button held
  bool dodge = false; // Dodge button held
  bool drop = false;  // drop-through held
  double aimX = 0;    // explicit aim, x part (0 and 0 = none)
  double aimY = 0;    // explicit aim, y part (+ down)
  double stickX = 0;  // on-screen stick's position, -1 left .. +1 right (aims when it may)
  double stickY = 0;  // on-screen stick's position, -1 up .. +1 down
};

} // namespace belvane
