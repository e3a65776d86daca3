/*
 * Gathers keyboard, pointer, touch and gamepad state as it arrives and turns it into one
 * InputFrame per slot on request. A sample takes the slot's pad first, then the keyboard and
 * mouse, then touch and aim; slot 1 falls back to the keyboard only when two players share it and
 * no pad fills the slot. Presses come from comparing what is held now with flags stored by the
 * previous sample, so sampling changes state and a second call does not repeat a press edge.
 * Latches carry a tap that began and ended between two samples into the next one. The mouse aim
 * must be computed before slot 0 is sampled to count in that frame.
 */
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

// Standard-mapping button numbers the bindings leave fixed.
enum PadButton : int {
  PadA = 0, // confirm in menus
  PadB = 1, // back in menus
  PadLT = 6,
  PadRT = 7,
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
  // Each keyboard player empties only their own latch set after sampling, so the code goes into
  // both; with one shared set, sampling one player would lose the other's tap.
  latchedMain_.emplace(code);
  latchedRight_.emplace(code);
}

void InputHub::keyUp(std::string_view code) {
  // The latches keep the code, so a key pressed and released between two samples still reads as
  // held once.
  if (auto it = keys_.find(code); it != keys_.end()) keys_.erase(it);
}

// The stored previous flags stay as they are, so a jump key held until now is reported as released
// by the next sample.
void InputHub::releaseAll() {
  keys_.clear();
  latchedMain_.clear();
  latchedRight_.clear();
}

void InputHub::releaseEverything() {
  releaseAll();
  // The pointer's position and the automation keys survive; only held state is dropped.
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
  // The mask also clears a button whose own release never arrived: button 2 with mask 0 lets go of
  // both, while button 2 with mask 1 leaves the primary held.
  if (button == 0 || (buttons & PrimaryBit) == 0) mouse_.down = false;
  if (button == 2 || (buttons & SecondaryBit) == 0) mouse_.right = false;
}

void InputHub::setTouch(const TouchState& touch) {
  // Must run before `touch_` is overwritten, since only a change from not held to held is latched.
  // A button that stays down is not latched again.
  latchedTouch_.jump = latchedTouch_.jump || (touch.jump && !touch_.jump);
  latchedTouch_.shoot = latchedTouch_.shoot || (touch.shoot && !touch_.shoot);
  latchedTouch_.dodge = latchedTouch_.dodge || (touch.dodge && !touch_.dodge);
  touch_ = touch;
  touch_.moveX = finite(touch.moveX);
  touch_.aimX = finite(touch.aimX);
  touch_.aimY = finite(touch.aimY);
  // `finite` has to come first because clamp would pass NaN through. `moveX` needs no clamp here,
  // as `sample` limits the summed movement.
  touch_.stickX = std::clamp(finite(touch.stickX), -1.0, 1.0);
  touch_.stickY = std::clamp(finite(touch.stickY), -1.0, 1.0);
}

void InputHub::setGamepads(std::span<const double> flat, int count) {
  readGamepads(flat, count, gamepads_);
  pads_ = int(gamepads_.size());
}

void InputHub::setPads(int count) {
  // Holds only until the next `setGamepads` or valid `sample`, which count the real pads again;
  // until then a positive number keeps the mouse aim off.
  pads_ = std::max(0, count);
}

void InputHub::setKeys(std::span<const std::string> codes) {
  // An empty list ends the automation and hands control back to the real keyboard; it does not
  // mean that no keys are held.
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
  // Pretending that everything was already held means a button still down from before has to be
  // let go and pressed again to count. The next sample stores the true state, so a button that is
  // up by then works normally afterwards.
  for (PrevFlags* p : {&prevKey_, &prevPad_})
    for (HeldActions& h : *p) h.jump = h.shoot = h.dodge = h.pause = true;
  prevPadConfirm_.fill(true);
  prevPadBack_.fill(true);
  prevConfirm_ = true;
  prevBack_ = true;
  prevMouse_ = true;
  clearLatches();
}

// ---- sampling --------------------------------------------------------------------------------

InputFrame InputHub::sample(int slot, bool twoKeyboard) {
  InputFrame f{};
  // A slot out of range gets an empty frame and uses up no latch or edge.
  if (slot < 0 || slot >= InputSlots) return f;
  const auto s = std::size_t(slot);
  pads_ = int(gamepads_.size());

  // Slots index the compacted list: if the browser's entries 0 and 2 are connected, slot 1 reads
  // entry 2.
  const GamepadState* pad = s < gamepads_.size() ? &gamepads_[s] : nullptr;
  if (pad) {
    samplePad(*pad, s, f);
  } else {
    // Without a pad these flags are cleared, so the first press after one is connected counts as
    // new.
    HeldActions& prev = prevPad_[s];
    prev.jump = prev.shoot = prev.dodge = prev.pause = false;
    prevPadConfirm_[s] = prevPadBack_[s] = false;
  }

  if (slot == 0) {
    sampleKeyboard(0, twoKeyboard, f);
    // Must follow `sampleKeyboard`, which still needs the latched touch jump that this call
    // clears.
    samplePointerAndTouch(pad != nullptr, f);
  } else if (slot == 1 && twoKeyboard && !pad) {
    sampleKeyboard(1, true, f);
  }

  // The sources add up: stick fully right plus the Right key gives 2, limited to 1, while opposite
  // directions cancel out.
  f.moveX = std::clamp(f.moveX, -1.0, 1.0);
  f.moveY = std::clamp(f.moveY, -1.0, 1.0);
  return f;
}

void InputHub::samplePad(const GamepadState& pad, std::size_t s, InputFrame& f) {
  const Vec2 stick = applyDeadzone(pad.axis(0), pad.axis(1), LeftStickDeadzone);
  f.moveX += stick.x + (pad.button(PadRight) ? 1 : 0) - (pad.button(PadLeft) ? 1 : 0);
  f.moveY += stick.y + (pad.button(PadDown) ? 1 : 0) - (pad.button(PadUp) ? 1 : 0);
  f.menuY += stick.y + (pad.button(PadDown) ? 1 : 0) - (pad.button(PadUp) ? 1 : 0);
  // Plain assignment is enough because the pad is read first; the keyboard and touch steps after
  // it only add to `drop`.
  f.drop = stick.y > StickDrop || pad.button(PadDown);

  HeldActions& prev = prevPad_[s];
  const HeldActions now{.jump = padHeld(pad, PadAction::Jump),
                        .shoot = padHeld(pad, PadAction::Shoot),
                        .dodge = padHeld(pad, PadAction::Dodge),
                        .pause = padHeld(pad, PadAction::Pause),
                        .cycleL = padHeld(pad, PadAction::CycleLeft),
                        .cycleR = padHeld(pad, PadAction::CycleRight)};
  mergeHeld(now, prev, f);

  const bool confirm = pad.button(PadA);
  f.confirmPressed = pressedEdge(confirm, prevPadConfirm_[s]);
  const bool back = pad.button(PadB);
  f.backPressed = pressedEdge(back, prevPadBack_[s]);

  const Vec2 aim = applyDeadzone(pad.axis(2), pad.axis(3), RightStickDeadzone);
  // Below this length the frame's aim is left untouched, so a resting stick sets no direction.
  if (std::hypot(aim.x, aim.y) > RightStickAimMin) {
    f.aimX = aim.x;
    // A slight vertical lean is dropped, which lets the player aim level without holding the stick
    // perfectly straight.
    f.aimY = std::abs(aim.y) < RightStickFlatY ? 0 : aim.y;
  }

  prevPadConfirm_[s] = confirm;
  prevPadBack_[s] = back;
}

// Merges one source's held actions into the frame without undoing what an earlier source set. Each
// source brings its own `prev`, so pressing jump on the keyboard counts as a press even while the
// pad holds jump. `prev` may be replaced only after every edge has been taken.
void InputHub::mergeHeld(const HeldActions& now, HeldActions& prev, InputFrame& f) {
  f.jump = f.jump || now.jump;
  f.jumpPressed = f.jumpPressed || pressedEdge(now.jump, prev.jump);
  f.jumpReleased = f.jumpReleased || releasedEdge(now.jump, prev.jump);
  f.shoot = f.shoot || now.shoot;
  f.shootPressed = f.shootPressed || pressedEdge(now.shoot, prev.shoot);
  f.dodgePressed = f.dodgePressed || pressedEdge(now.dodge, prev.dodge);
  f.pausePressed = f.pausePressed || pressedEdge(now.pause, prev.pause);
  f.cycleLeft = f.cycleLeft || pressedEdge(now.cycleL, prev.cycleL);
  f.cycleRight = f.cycleRight || pressedEdge(now.cycleR, prev.cycleR);
  prev = now;
}

bool InputHub::padHeld(const GamepadState& pad, PadAction action) const {
  for (const int b : controls_.cells(action)) {
    // A negative cell holds no button.
    if (b < 0) continue;
    // The triggers are analogue: they count from a firm squeeze on.
    const bool on = b == PadLT || b == PadRT ? pad.buttonValue(b) > TriggerShoot : pad.button(b);
    if (on) return true;
  }
  return false;
}

bool InputHub::held(int player, KeyAction action, bool twoKeyboard) const {
  const KeySet& latched = player == 0 ? latchedMain_ : latchedRight_;
  for (const std::string& code : controls_.cells(player, action)) {
    if (code.empty()) continue;
    // While two share the keyboard, a key bound by both belongs to player 2: if both bind Enter,
    // player 1's action ignores it.
    if (player == 0 && twoKeyboard && bindsKey(controls_, 1, code)) continue;
    if (has(code, latched)) return true;
  }
  return false;
}

void InputHub::sampleKeyboard(int player, bool twoKeyboard, InputFrame& f) {
  const auto key = [&](KeyAction a) { return held(player, a, twoKeyboard); };
  const bool left = key(KeyAction::Left);
  const bool right = key(KeyAction::Right);
  const bool up = key(KeyAction::Up);
  const bool down = key(KeyAction::Down);
  // Left and right held together give 0.
  f.moveX += (right ? 1 : 0) - (left ? 1 : 0);
  f.moveY += (down ? 1 : 0) - (up || key(KeyAction::AimUp) ? 1 : 0);
  f.drop = f.drop || down || key(KeyAction::Drop);

  // Slot 0's mouse button shoots with its keys, and the touch Jump button shares the keys' jump
  // state, so holding it jumps once.
  const bool main = player == 0;
  const bool mouseDown = main && (mouse_.down || latchedMouse_);
  const bool touchJump = main && (touch_.jump || latchedTouch_.jump);
  // Up doubles as jump, while AimUp only changes `moveY`.
  const HeldActions now{.jump = key(KeyAction::Jump) || up || touchJump,
                        .shoot = key(KeyAction::Shoot) || mouseDown,
                        .dodge = key(KeyAction::Dodge),
                        // Either keyboard player may pause a local duel; the match has one pause.
                        .pause = key(KeyAction::Pause) || (player == 0 && twoKeyboard &&
                                                           held(1, KeyAction::Pause, twoKeyboard)),
                        .cycleL = key(KeyAction::CycleLeft),
                        .cycleR = key(KeyAction::CycleRight)};
  mergeHeld(now, prevKey_[std::size_t(player)], f);
  // The mouse has its own edge because `shoot` merges it with the keys: a click while a shoot key
  // is already down would otherwise give no press.
  f.shootPressed = f.shootPressed || (main && pressedEdge(mouseDown, prevMouse_));

  // Mouse and menu keys belong to slot 0 alone, so player 2 ends here with just their own latches
  // used up.
  if (!main) {
    latchedRight_.clear();
    return;
  }
  prevMouse_ = mouseDown;
  latchedMouse_ = false;
  // The menus' keys stay where they are whatever the bindings; the menu axis reads the arrows
  // even when they belong to player 2.
  const KeySet& L = latchedMain_;
  f.menuY += (any({"KeyS", "ArrowDown"}, L) ? 1 : 0) - (any({"KeyW", "ArrowUp"}, L) ? 1 : 0);
  const bool confirm = any({"Enter", "Space"}, L);
  const bool back = has("Escape", L);
  f.confirmPressed = f.confirmPressed || pressedEdge(confirm, prevConfirm_);
  f.backPressed = f.backPressed || pressedEdge(back, prevBack_);
  prevConfirm_ = confirm;
  prevBack_ = back;
  // Cleared last, since the menu keys above read the same latches as the bindings.
  latchedMain_.clear();
}

// The touch controls, then the touch stick's aim, the touch aim and the mouse aim, last.
void InputHub::samplePointerAndTouch(bool hasPad, InputFrame& f) {
  f.moveX += touch_.moveX;
  if (touch_.shoot || latchedTouch_.shoot) f.shoot = true;
  // Every sample while held: the dodge cooldown spaces them.
  if (touch_.dodge || latchedTouch_.dodge) f.dodgePressed = true;
  // Used up after one sample; otherwise a single tap would keep firing.
  latchedTouch_ = TouchState{};
  if (touch_.drop) f.drop = true;
  if (stickAims() && std::hypot(touch_.stickX, touch_.stickY) > TouchAimMin) {
    const double y = std::abs(touch_.stickY) < TouchAimFlatY ? 0 : touch_.stickY;
    const SnappedAim snapped = snapAim(touch_.stickX, y);
    f.aimX = snapped.x;
    f.aimY = snapped.y;
  }
  // Replaces the stick's aim when both are set.
  if (touch_.aimX != 0 || touch_.aimY != 0) {
    f.aimX = touch_.aimX;
    f.aimY = touch_.aimY;
  }
  // Overrides the touch aim, but yields to a pad in slot 0. The value stays until `applyMouseAim`
  // runs again, so several samples may share it.
  if (aimOverride_ && !hasPad) {
    f.aimX = aimOverride_->x;
    f.aimY = aimOverride_->y;
  }
}

// ---- mouse aim -------------------------------------------------------------------------------

void InputHub::applyMouseAim(bool playing, std::optional<Vec2> origin) {
  // Reset before the checks, so an old aim cannot outlive the conditions that allowed it.
  aimOverride_.reset();
  if (!origin || !playing || pads_ > 0 || !mouse_.inGame) return;

  // Measured from the position at the last call that got this far, not from where the aim last
  // changed, so slow movement does not add up across calls.
  const double moved = std::hypot(mouse_.x - mouseAim_.x, mouse_.y - mouseAim_.y);
  mouseAim_ = {mouse_.x, mouse_.y};
  // A resting mouse gives no override and leaves the other aim sources in charge, unless the
  // primary button is held.
  if (moved < MouseAimMinMove && !mouse_.down) return;

  const Vec2 target = view_.toArena(mouse_.x, mouse_.y);
  double dx = target.x - origin->x;
  double dy = target.y - origin->y;
  // Levels the shot only when the target is also far enough to the side; close to the origin, a
  // small vertical offset still matters to the angle.
  if (std::abs(dy) < MouseAimFlatY && std::abs(dx) > MouseAimFlatMinX) dy = 0;
  const SnappedAim snapped = snapAim(dx, dy);
  aimOverride_ = Vec2{snapped.x, snapped.y};
}

} // namespace belvane
