#include "game/net/own_prediction.hpp"

#include "game/model/constants.hpp"
#include "game/net/remote_world.hpp"
#include "game/sim/simulation.hpp"

#include <cmath>

namespace belvane {

namespace {

// What the movement step decides about an archer; the rest (hit points, kills, arrows) is the
// host's and comes with every snapshot.
void takeMovement(Actor& to, const Actor& from) {
  to.x = from.x;
  to.y = from.y;
  to.vx = from.vx;
  to.vy = from.vy;
  to.facing = from.facing;
  to.grounded = from.grounded;
  to.coyote = from.coyote;
  to.jumpBuf = from.jumpBuf;
  to.jumpsLeft = from.jumpsLeft;
  to.airJumps = from.airJumps;
  to.anim = from.anim;
  to.frame = from.frame;
  to.frameT = from.frameT;
  to.squash = from.squash;
  to.wrapCd = from.wrapCd;
  to.wall = from.wall;
  to.lastWall = from.lastWall;
  to.wallCoyote = from.wallCoyote;
  to.wallLock = from.wallLock;
  to.dodgeT = from.dodgeT;
  to.dodgeCd = from.dodgeCd;
  to.aimX = from.aimX;
  to.aimY = from.aimY;
  to.aimDir = from.aimDir;
}

} // namespace

void OwnPrediction::record(long long seq, const InputFrame& input, const Actor& after,
                           double dropHold) {
  PredictedStep& step = ring_[next_];
  step.seq = seq;
  step.input = input;
  step.after = after;
  step.dropHold = dropHold;
  next_ = (next_ + 1) % ring_.size();
  if (count_ < ring_.size()) ++count_;
}

Correction OwnPrediction::reconcile(Simulation& sim, Actor& own, const Pose& pose, long long ack) {
  Correction out;
  // The kept step of input `ack`, counted back from the newest.
  std::size_t back = 0;
  while (back < count_ && ring_[(next_ + ring_.size() - 1 - back) % ring_.size()].seq != ack) {
    ++back;
  }
  if (back >= count_) return out;
  const std::size_t at = (next_ + ring_.size() - 1 - back) % ring_.size();
  Actor archer = ring_[at].after;
  archer.x = pose.x;
  archer.y = pose.y;
  archer.vx = pose.vx;
  archer.vy = pose.vy;
  archer.facing = pose.facing;
  double dropHold = ring_[at].dropHold;
  ring_[at].after = archer;
  for (std::size_t k = back; k-- > 0;) {
    PredictedStep& step = ring_[(next_ + ring_.size() - 1 - k) % ring_.size()];
    sim.replayStep(archer, step.input, dropHold);
    step.after = archer;
    step.dropHold = dropHold;
  }
  const double dx = wrapDelta(archer.x, own.x, ArenaW);
  const double dy = wrapDelta(archer.y, own.y, ArenaH);
  out.applied = true;
  // The archer appears when and where the host lets it: its first steps after a spawn are the
  // host's, whatever the guest made of them.
  out.appeared = !settled_;
  settled_ = true;
  out.distance = std::hypot(dx, dy);
  out.snapped = out.distance > TeleportDistance && !out.appeared;
  takeMovement(own, archer);
  const auto slot = static_cast<std::size_t>(own.slot) % sim.dropIgnore.size();
  sim.dropIgnore[slot] = dropHold;
  if (out.snapped || out.appeared) {
    own.nudgeX = own.nudgeY = own.nudgeT = 0;
  } else if (out.distance > 0) {
    // Drawn where it was seen, then eased to where it is.
    own.nudgeX += dx;
    own.nudgeY += dy;
    own.nudgeT = BlendSeconds;
  }
  return out;
}

void OwnPrediction::ease(Actor& own, double dt) {
  if (own.nudgeT <= 0) {
    own.nudgeX = own.nudgeY = own.nudgeT = 0;
    return;
  }
  const double k = std::min(1.0, dt / own.nudgeT);
  own.nudgeX -= own.nudgeX * k;
  own.nudgeY -= own.nudgeY * k;
  own.nudgeT -= dt;
}

} // namespace belvane
