#pragma once
// The InputHub turns the page's devices into one InputFrame per player slot per simulation tick.
// The page forwards raw device state as it happens (held keys by physical code, the pointer,
// the on-screen touch record) and one gamepad snapshot per animation frame; the simulation
// samples each human slot once per step through InputSource, and the shell runs the mouse-aim
// step before each step and after each drawn frame of play.
//
// Slot 0 merges the first pad, the keyboard, the mouse and the touch controls; slot 1 is the
// second pad or, in a two-keyboard duel, player 2's keys; slots 2 and 3 are pads only. Which key
// or pad button does what comes from the player's bindings (game/model/controls.hpp); in a
// two-keyboard duel a key that both keyboard players bind acts for player 2 only.
// Every sample consumes press edges: each edge-detected action remembers its held state at the
// previous sample, separately for the keyboard (with mouse and touch) and for the pads. A key,
// mouse button or touch button that went down since the last sample counts as held in the next
// one even if it is already up again, so a tap shorter than a frame still acts once.
#include "game/input/device_state.hpp"
#include "game/input/gamepad_state.hpp"
#include "game/input/view_transform.hpp"
#include "game/model/aim.hpp"
#include "game/model/controls.hpp"
#include "game/model/input_frame.hpp"
#include "game/sim/input_source.hpp"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr int InputSlots = 4;

// Pad thresholds of the standard mapping.
inline constexpr double LeftStickDeadzone = 0.16;  // radial, on axes 0, 1
inline constexpr double RightStickDeadzone = 0.32; // radial, on axes 2, 3
inline constexpr double RightStickAimMin = 0.38;   // deadzoned length needed to aim
inline constexpr double RightStickFlatY = 0.28;    // smaller |y| aims straight sideways
inline constexpr double TriggerShoot = 0.4;        // right trigger value above which it shoots
inline constexpr double StickDrop = 0.55;          // deadzoned left stick y above which it drops

// Touch stick aim (stick position across its pad, -1..1 each way).
inline constexpr double TouchAimMin = 0.35;   // a shorter push leaves the aim to the facing
inline constexpr double TouchAimFlatY = 0.38; // smaller |y| aims level: a sideways run stays level

// Mouse aim.
inline constexpr double MouseAimMinMove = 5;   // CSS pixels between two calls to steer the aim
inline constexpr double MouseAimFlatY = 12;    // units: smaller |dy| aims straight sideways ...
inline constexpr double MouseAimFlatMinX = 40; // ... when |dx| exceeds this many units
inline constexpr double AimOriginDown = 0.4;   // aim origin: this fraction of the body height

using KeySet = std::set<std::string, std::less<>>;

class InputHub final : public InputSource {
public:
  // ---- keyboard, by physical key code -----------------------------------------------------
  void keyDown(std::string_view code);
  void keyUp(std::string_view code);
  // Focus lost or page hidden: no key stays held. The pointer is left as it is.
  void releaseAll();
  // The page is hidden: nothing it no longer sees stays held, keys, mouse buttons, touch
  // controls and pads alike (the pads come back with the next snapshot of a shown page).
  void releaseEverything();

  // ---- pointer, in CSS pixels from the canvas's top-left corner ---------------------------
  void pointerMove(double x, double y);
  // `button` 0 primary (also a touch or pen contact), 2 secondary.
  void pointerDown(double x, double y, int button);
  // Pointer up or cancel anywhere in the window; `buttons` is the bit mask still held.
  void pointerUp(int button, int buttons);

  // ---- touch controls, gamepads, view -----------------------------------------------------
  void setTouch(const TouchState& touch);
  // The browser's gamepad list of this animation frame in the flat layout of gamepad_state.hpp;
  // `count` entries, empty and disconnected ones included. Updates `pads`.
  void setGamepads(std::span<const double> flat, int count);
  // The pad count polled by the screens; the next snapshot or sample sets it again.
  void setPads(int count);
  void setView(const ViewTransform& view) { view_ = view; }

  // ---- bindings -------------------------------------------------------------------------------
  void setControls(const Controls& controls) { controls_ = controls; }
  const Controls& controls() const { return controls_; }
  // Whether the page runs on a touch screen: the touch stick aims there unless switched off.
  void setTouchScreen(bool touchScreen) { touchScreen_ = touchScreen; }
  bool touchScreen() const { return touchScreen_; }
  bool stickAims() const { return controls_.stickAims.value_or(touchScreen_); }

  // ---- automation ---------------------------------------------------------------------------
  // A non-empty list replaces the physical keyboard for every gameplay lookup; empty clears it.
  void setKeys(std::span<const std::string> codes);
  // Above 0 holds "KeyA" and "KeyW", below 0 "KeyD" and "KeyW", 0 releases them all.
  void setSteer(double n);

  // ---- sampling -----------------------------------------------------------------------------
  // Whether a key is held, consulting the automation keys when present.
  bool has(std::string_view code) const;
  // Buttons still held when play begins (the click or press that started it) give no edge.
  void swallowButtons();
  // A fresh frame for slot 0-3; consumes that slot's edges. Any other slot gets a neutral frame.
  InputFrame sample(int slot, bool twoKeyboard) override;
  // Sets or clears the mouse aim override. `origin` is the local archer's aim origin in
  // arena units (see aimOrigin below), none without a local archer.
  void applyMouseAim(bool playing, std::optional<Vec2> origin);

  // The point a body aims from: its horizontal centre, 40 % of its height down from its top.
  static Vec2 aimOrigin(double x, double y, double w, double h) {
    return {x + w / 2, y + h * AimOriginDown};
  }

  // ---- state --------------------------------------------------------------------------------
  const KeySet& keys() const { return keys_; } // physical keys held (the designer reads these)
  const std::optional<KeySet>& qaKeys() const { return qaKeys_; }
  int pads() const { return pads_; }
  const std::vector<GamepadState>& gamepads() const { return gamepads_; } // compacted
  const MouseState& mouse() const { return mouse_; }
  const TouchState& touch() const { return touch_; }
  const std::optional<Vec2>& aimOverride() const { return aimOverride_; }
  const ViewTransform& view() const { return view_; }
  Vec2 mouseAim() const { return mouseAim_; } // pointer position at the last mouse-aim step

private:
  // Held state of each edge-detected action at the previous sample, one entry per slot.
  // The actions whose presses (and the jump's release) count as edges, held or not.
  struct HeldActions {
    bool jump = false, shoot = false, dodge = false, pause = false, cycleL = false, cycleR = false;
  };
  using PrevFlags = std::array<HeldActions, InputSlots>;
  // One source's held actions into the frame (edges against `prev`, which becomes `now`),
  // merged over what earlier sources put there.
  static void mergeHeld(const HeldActions& now, HeldActions& prev, InputFrame& f);

  bool any(std::initializer_list<std::string_view> codes) const;
  void samplePad(const GamepadState& pad, std::size_t slot, InputFrame& f);
  // The keys of keyboard player 0 or 1 into slot `player`'s frame, merged over the pad's.
  void sampleKeyboard(int player, bool twoKeyboard, InputFrame& f);
  // Slot 0 only: the mouse, the touch controls and the mouse aim, merged last.
  void samplePointerAndTouch(bool hasPad, InputFrame& f);
  // Whether the player's action is held (or was tapped since the player's last sample). In a
  // two-keyboard duel player 1 leaves the keys player 2 binds alone.
  bool held(int player, KeyAction action, bool twoKeyboard) const;
  bool padHeld(const GamepadState& pad, PadAction action) const;

  // Held, or pressed since the reader's last sample.
  bool has(std::string_view code, const KeySet& latched) const;
  bool any(std::initializer_list<std::string_view> codes, const KeySet& latched) const;
  void clearLatches();

  KeySet keys_;
  // Keys that went down since the last sample of each keyboard reader (slot 0's keys, and the
  // right-hand keys of a two-keyboard duel), so that neither reader spends the other's taps.
  KeySet latchedMain_;
  KeySet latchedRight_;
  bool latchedMouse_ = false; // the primary button went down since slot 0's last sample
  TouchState latchedTouch_;   // touch buttons that went down since slot 0's last sample
  std::optional<KeySet> qaKeys_;
  int pads_ = 0;
  std::vector<GamepadState> gamepads_;
  MouseState mouse_;
  TouchState touch_;
  std::optional<Vec2> aimOverride_;
  ViewTransform view_;
  Vec2 mouseAim_;
  Controls controls_ = defaultControls();
  bool touchScreen_ = false;

  PrevFlags prevKey_; // keyboard (slot 0 with mouse and touch, slot 1's right-hand keys)
  PrevFlags prevPad_; // the pad serving each slot
  // A pad's A and B confirm and go back whatever they are bound to in play.
  std::array<bool, InputSlots> prevPadConfirm_{}, prevPadBack_{};
  bool prevConfirm_ = false;
  bool prevBack_ = false;
  bool prevMouse_ = false;
};

} // namespace belvane
