#include "game/input/input_hub.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

double finite(double v) {
  return std::isfinite(v) ? v : 0;
}

bool releasedEdge(bool now, bool before) {
  return before && !now;
}

// Standard-mapping button numbers.
enum PadButton : int {
  PadA = 0,
  PadB = 1,
  PadX = 2,
  PadY = 3,
  PadLB = 4,
  PadRB = 5,
  PadRT = 7,
  PadStart = 9,
  PadUp = 12,
  PadDown = 13,
  PadLeft = 14,
  PadRight = 15,
};

constexpr int PrimaryBit = 1;   // `buttons` mask bit of the primary button
constexpr int SecondaryBit = 2; // `buttons` mask bit of the secondary button

} // namespace

// ---- raw device state ------------------------------------------------------------------------

void InputHub::keyDown(std::string_view code) {
  if (code.empty()) return;
  keys_.emplace(code);
  latchedMain_.emplace(code);
  latchedRight_.emplace(code);
}

void InputHub::keyUp(std::string_view code) {
  if (auto it = keys_.find(code); it != keys_.end()) keys_.erase(it);
}

void InputHub::releaseAll() {
  keys_.clear();
  latchedMain_.clear();
  latchedRight_.clear();
}

void InputHub::releaseEverything() {
  releaseAll();
  mouse_.down = mouse_.right = false;
  touch_ = TouchState{};
  gamepads_.clear();
  clearLatches();
}

void InputHub::clearLatches() {
  latchedMain_.clear();
  latchedRight_.clear();
  latchedMouse_ = false;
  latchedTouch_ = TouchState{};
}

void InputHub::pointerMove(double x, double y) {
  mouse_.x = finite(x);
  mouse_.y = finite(y);
  mouse_.inGame = true;
}

void InputHub::pointerDown(double x, double y, int button) {
  if (button == 0) mouse_.down = latchedMouse_ = true;
  if (button == 2) mouse_.right = true;
  pointerMove(x, y);
}

void InputHub::pointerUp(int button, int buttons) {
  if (button == 0 || (buttons & PrimaryBit) == 0) mouse_.down = false;
  if (button == 2 || (buttons & SecondaryBit) == 0) mouse_.right = false;
}

void InputHub::setTouch(const TouchState& touch) {
  latchedTouch_.jump = latchedTouch_.jump || (touch.jump && !touch_.jump);
  latchedTouch_.shoot = latchedTouch_.shoot || (touch.shoot && !touch_.shoot);
  latchedTouch_.dodge = latchedTouch_.dodge || (touch.dodge && !touch_.dodge);
  touch_ = touch;
  touch_.moveX = finite(touch.moveX);
  touch_.aimX = finite(touch.aimX);
  touch_.aimY = finite(touch.aimY);
}

void InputHub::setGamepads(std::span<const double> flat, int count) {
  readGamepads(flat, count, gamepads_);
  pads_ = int(gamepads_.size());
}

void InputHub::setPads(int count) {
  pads_ = std::max(0, count);
}

void InputHub::setKeys(std::span<const std::string> codes) {
  if (codes.empty()) {
    qaKeys_.reset();
    return;
  }
  qaKeys_.emplace(codes.begin(), codes.end());
}

void InputHub::setSteer(double n) {
  static const std::array<std::string, 2> left{"KeyA", "KeyW"};
  static const std::array<std::string, 2> right{"KeyD", "KeyW"};
  if (n > 0)
    setKeys(left);
  else if (n < 0)
    setKeys(right);
  else
    setKeys({}); // also NaN
}

bool InputHub::has(std::string_view code) const {
  const KeySet& held = qaKeys_ ? *qaKeys_ : keys_;
  return held.find(code) != held.end();
}

bool InputHub::any(std::initializer_list<std::string_view> codes) const {
  return std::any_of(codes.begin(), codes.end(), [this](std::string_view c) { return has(c); });
}

bool InputHub::has(std::string_view code, const KeySet& latched) const {
  // Automation keys replace the keyboard, taps included.
  return has(code) || (!qaKeys_ && latched.find(code) != latched.end());
}

bool InputHub::any(std::initializer_list<std::string_view> codes, const KeySet& latched) const {
  return std::any_of(codes.begin(), codes.end(),
                     [&](std::string_view c) { return has(c, latched); });
}

void InputHub::swallowButtons() {
  for (PrevFlags* p : {&prevKey_, &prevPad_}) {
    p->jump.fill(true);
    p->shoot.fill(true);
    p->dodge.fill(true);
    p->pause.fill(true);
  }
  prevConfirm_ = true;
  prevBack_ = true;
  prevMouse_ = true;
  clearLatches();
}

// ---- sampling --------------------------------------------------------------------------------

InputFrame InputHub::sample(int slot, bool twoKeyboard) {
  InputFrame f{};
  if (slot < 0 || slot >= InputSlots) return f;
  const auto s = std::size_t(slot);
  pads_ = int(gamepads_.size());

  const GamepadState* pad = s < gamepads_.size() ? &gamepads_[s] : nullptr;
  if (pad) {
    samplePad(*pad, s, f);
  } else {
    prevPad_.jump[s] = prevPad_.shoot[s] = prevPad_.dodge[s] = prevPad_.pause[s] = false;
  }

  if (slot == 0)
    sampleKeyboardMain(twoKeyboard, pad != nullptr, f);
  else if (slot == 1 && twoKeyboard && !pad)
    sampleKeyboardRight(f);

  f.moveX = std::clamp(f.moveX, -1.0, 1.0);
  f.moveY = std::clamp(f.moveY, -1.0, 1.0);
  return f;
}

void InputHub::samplePad(const GamepadState& pad, std::size_t s, InputFrame& f) {
  const Vec2 stick = applyDeadzone(pad.axis(0), pad.axis(1), LeftStickDeadzone);
  f.moveX += stick.x + (pad.button(PadRight) ? 1 : 0) - (pad.button(PadLeft) ? 1 : 0);
  f.moveY += stick.y + (pad.button(PadDown) ? 1 : 0) - (pad.button(PadUp) ? 1 : 0);
  f.menuY += stick.y + (pad.button(PadDown) ? 1 : 0) - (pad.button(PadUp) ? 1 : 0);
  f.drop = stick.y > StickDrop || pad.button(PadDown);

  PrevFlags& prev = prevPad_;
  const bool jump = pad.button(PadA);
  f.jump = jump;
  f.jumpPressed = pressedEdge(jump, prev.jump[s]);
  f.jumpReleased = releasedEdge(jump, prev.jump[s]);
  f.confirmPressed = f.jumpPressed;

  const bool shoot = pad.button(PadX) || pad.buttonValue(PadRT) > TriggerShoot;
  f.shoot = shoot;
  f.shootPressed = pressedEdge(shoot, prev.shoot[s]);

  const bool dodge = pad.button(PadB);
  f.dodgePressed = pressedEdge(dodge, prev.dodge[s]);
  f.backPressed = f.dodgePressed;

  const bool pause = pad.button(PadStart);
  f.pausePressed = pressedEdge(pause, prev.pause[s]);

  const bool cycleL = pad.button(PadLB);
  const bool cycleR = pad.button(PadRB) || pad.button(PadY);
  f.cycleLeft = pressedEdge(cycleL, prev.cycleL[s]);
  f.cycleRight = pressedEdge(cycleR, prev.cycleR[s]);

  const Vec2 aim = applyDeadzone(pad.axis(2), pad.axis(3), RightStickDeadzone);
  if (std::hypot(aim.x, aim.y) > RightStickAimMin) {
    f.aimX = aim.x;
    f.aimY = std::abs(aim.y) < RightStickFlatY ? 0 : aim.y;
  }

  prev.jump[s] = jump;
  prev.shoot[s] = shoot;
  prev.dodge[s] = dodge;
  prev.pause[s] = pause;
  prev.cycleL[s] = cycleL;
  prev.cycleR[s] = cycleR;
}

// Slot 0: the keyboard (its left half in a two-keyboard duel), then the mouse, then the touch
// controls, merged over what the first pad produced.
void InputHub::sampleKeyboardMain(bool twoKeyboard, bool hasPad, InputFrame& f) {
  const KeySet& L = latchedMain_;
  const bool arrows = !twoKeyboard;
  const bool left = has("KeyA", L) || (arrows && has("ArrowLeft", L));
  const bool right = has("KeyD", L) || (arrows && has("ArrowRight", L));
  const bool up = has("KeyW", L) || (arrows && has("ArrowUp", L));
  const bool down = has("KeyS", L) || (arrows && has("ArrowDown", L));
  f.moveX += (right ? 1 : 0) - (left ? 1 : 0);
  f.moveY += (down ? 1 : 0) - (up ? 1 : 0);
  f.drop = f.drop || down;
  // The menu axis reads the arrows even when they belong to slot 1.
  f.menuY += (any({"KeyS", "ArrowDown"}, L) ? 1 : 0) - (any({"KeyW", "ArrowUp"}, L) ? 1 : 0);

  // The touch Jump button shares the keyboard's jump state, so holding it jumps once.
  const bool jump = any({"Space", "KeyW"}, L) || (arrows && has("ArrowUp", L)) || touch_.jump ||
                    latchedTouch_.jump;
  const bool mouseDown = mouse_.down || latchedMouse_;
  const bool shoot = any({"KeyJ", "KeyK", "ControlLeft"}, L) || mouseDown;
  const bool dodge = any({"ShiftLeft", "ShiftRight", "KeyL"}, L);
  const bool pause = any({"Escape", "KeyP"}, L);
  const bool cycleL = has("KeyQ", L);
  const bool cycleR = any({"KeyE", "KeyR"}, L);
  const bool confirm = any({"Enter", "Space"}, L);
  const bool back = has("Escape", L);

  PrevFlags& prev = prevKey_;
  f.jump = f.jump || jump;
  f.jumpPressed = f.jumpPressed || pressedEdge(jump, prev.jump[0]);
  f.jumpReleased = f.jumpReleased || releasedEdge(jump, prev.jump[0]);
  f.shoot = f.shoot || shoot;
  f.shootPressed =
      f.shootPressed || pressedEdge(shoot, prev.shoot[0]) || pressedEdge(mouseDown, prevMouse_);
  f.dodgePressed = f.dodgePressed || pressedEdge(dodge, prev.dodge[0]);
  f.pausePressed = f.pausePressed || pressedEdge(pause, prev.pause[0]);
  f.cycleLeft = f.cycleLeft || pressedEdge(cycleL, prev.cycleL[0]);
  f.cycleRight = f.cycleRight || pressedEdge(cycleR, prev.cycleR[0]);
  f.confirmPressed = f.confirmPressed || pressedEdge(confirm, prevConfirm_);
  f.backPressed = f.backPressed || pressedEdge(back, prevBack_);

  prev.jump[0] = jump;
  prev.shoot[0] = shoot;
  prev.dodge[0] = dodge;
  prev.pause[0] = pause;
  prev.cycleL[0] = cycleL;
  prev.cycleR[0] = cycleR;
  prevConfirm_ = confirm;
  prevBack_ = back;
  prevMouse_ = mouseDown;

  latchedMain_.clear();
  latchedMouse_ = false;

  // Touch controls.
  f.moveX += touch_.moveX;
  if (touch_.shoot || latchedTouch_.shoot) f.shoot = true;
  // Every sample while held: the dodge cooldown spaces them.
  if (touch_.dodge || latchedTouch_.dodge) f.dodgePressed = true;
  latchedTouch_ = TouchState{};
  if (touch_.drop) f.drop = true;
  if (touch_.aimX != 0 || touch_.aimY != 0) {
    f.aimX = touch_.aimX;
    f.aimY = touch_.aimY;
  }
  if (aimOverride_ && !hasPad) {
    f.aimX = aimOverride_->x;
    f.aimY = aimOverride_->y;
  }
}

// Slot 1 on the right-hand keys of a two-keyboard duel; written into a neutral frame.
void InputHub::sampleKeyboardRight(InputFrame& f) {
  const KeySet& R = latchedRight_;
  const bool down = has("ArrowDown", R);
  f.moveX = (has("ArrowRight", R) ? 1 : 0) - (has("ArrowLeft", R) ? 1 : 0);
  f.moveY = down ? 1 : 0;
  f.drop = down;

  const bool jump = any({"ArrowUp", "Numpad0"}, R);
  const bool shoot = any({"Slash", "Period", "NumpadEnter"}, R);
  const bool dodge = any({"ControlRight", "Minus"}, R);
  const bool cycleR = has("ShiftRight", R);

  PrevFlags& prev = prevKey_;
  f.jump = jump;
  f.jumpPressed = pressedEdge(jump, prev.jump[1]);
  f.jumpReleased = releasedEdge(jump, prev.jump[1]);
  f.shoot = shoot;
  f.shootPressed = pressedEdge(shoot, prev.shoot[1]);
  f.dodgePressed = pressedEdge(dodge, prev.dodge[1]);
  f.cycleRight = pressedEdge(cycleR, prev.cycleR[1]);

  prev.jump[1] = jump;
  prev.shoot[1] = shoot;
  prev.dodge[1] = dodge;
  prev.cycleR[1] = cycleR;
  latchedRight_.clear();
}

// ---- mouse aim -------------------------------------------------------------------------------

void InputHub::applyMouseAim(bool playing, std::optional<Vec2> origin) {
  aimOverride_.reset();
  if (!origin || !playing || pads_ > 0 || !mouse_.inGame) return;

  const double moved = std::hypot(mouse_.x - mouseAim_.x, mouse_.y - mouseAim_.y);
  mouseAim_ = {mouse_.x, mouse_.y};
  if (moved < MouseAimMinMove && !mouse_.down) return;

  const Vec2 target = view_.toArena(mouse_.x, mouse_.y);
  double dx = target.x - origin->x;
  double dy = target.y - origin->y;
  if (std::abs(dy) < MouseAimFlatY && std::abs(dx) > MouseAimFlatMinX) dy = 0;
  const SnappedAim snapped = snapAim(dx, dy);
  aimOverride_ = Vec2{snapped.x, snapped.y};
}

} // namespace belvane
