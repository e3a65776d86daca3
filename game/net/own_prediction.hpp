#pragma once
// A guest's own archer runs on the guest's input at once and is put right by the host's word.
// Every step it takes is kept with its input; each snapshot tells which of the guest's inputs
// the host has stepped last and where that left the archer. The guest takes that position,
// steps the inputs the host has not seen yet once more (movement only), and moves its archer
// there; the drawing eases over a tenth of a second from where the archer was seen, so a
// small correction never jumps. A large one is a real jump (a respawn, Blink) and is shown at
// once.
#include "game/model/input_frame.hpp"
#include "game/net/sync_codec.hpp"
#include "game/sim/actor.hpp"

#include <array>
#include <cstddef>

namespace belvane {

class Simulation;

inline constexpr std::size_t PredictionHistory = 120; // steps kept: two seconds of inputs
inline constexpr double TeleportDistance = 80;        // units: a larger correction is a jump
inline constexpr double BlendSeconds = 0.1;           // s the drawing takes to catch up

// One step of the own archer as the guest took it.
struct PredictedStep {
  long long seq = 0;   // the input's sequence number
  InputFrame input;    // the input as stepped
  Actor after;         // the archer after the step
  double dropHold = 0; // s of drop-through left after the step
};

// What one reconciliation did.
struct Correction {
  bool applied = false;  // the host's word met a kept step and the archer was rebuilt from it
  bool snapped = false;  // the difference was a jump, shown at once
  bool appeared = false; // the first word after the archer (re)appeared: taken as it is
  double distance = 0;   // units between where the archer was and where it now is
};

class OwnPrediction {
public:
  // Forgets every kept step (a new match, a death, a respawn).
  void clear() {
    count_ = 0;
    settled_ = false;
  }
  // Keeps the step the archer just took with input `seq`.
  void record(long long seq, const InputFrame& input, const Actor& after, double dropHold);
  // The host stepped input `ack` last and then had the archer at `pose`: rebuild `own` from
  // there through the inputs after it.
  Correction reconcile(Simulation& sim, Actor& own, const Pose& pose, long long ack);
  // One step of the drawing catching up with the archer.
  static void ease(Actor& own, double dt);

private:
  std::array<PredictedStep, PredictionHistory> ring_{};
  std::size_t next_ = 0;  // where the next step goes
  std::size_t count_ = 0; // steps kept, newest at next_ - 1
  bool settled_ = false;  // the host's word has been met since the archer (re)appeared
};

} // namespace belvane
