#pragma once
// One player's input for one tick: the only thing a device, the rival AI or a remote peer hands
// to the simulation about a player. Every producer starts from a fresh neutral frame.
namespace belvane {

struct InputFrame {
  double moveX = 0;            // -1 full left .. +1 full right
  double moveY = 0;            // -1 up .. +1 down; aims up/down when there is no explicit aim
  double aimX = 0;             // explicit aim direction, x part (both 0 = no explicit aim)
  double aimY = 0;             // explicit aim direction, y part (+ down)
  bool jump = false;           // jump control held
  bool jumpPressed = false;    // jump went down since the previous sample
  bool jumpReleased = false;   // jump went up since the previous sample
  bool shoot = false;          // fire control held
  bool shootPressed = false;   // fire went down
  bool dodgePressed = false;   // dodge went down
  bool cycleLeft = false;      // select the previous unlocked arrow kind
  bool cycleRight = false;     // select the next unlocked arrow kind
  bool pausePressed = false;   // pause went down
  bool drop = false;           // drop-through held: fall through one-way platforms
  bool confirmPressed = false; // menu confirm went down
  bool backPressed = false;    // menu back went down
  double menuY = 0;            // menu navigation: negative up, positive down, 0 none
  // Online, an arrow this input fires meets the others where this player's screen showed them:
  // so many ticks behind the host's present (0 offline and for the host's own player).
  int viewLag = 0;

  bool operator==(const InputFrame&) const = default;
};

// An online player's input with the number it was sent under.
struct NumberedInput {
  long long seq = 0;
  InputFrame frame;
};

} // namespace belvane
