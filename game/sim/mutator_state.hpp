#pragma once
// Records of the mutators' own state inside the simulation: the sudden-death crown, frost
// trails and the mirror ghost's recording. Reset at every match start.
#include "game/sim/actor.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace belvane {

struct Crown {
  double x = 480, y = 90; // units, top-left of its 20 x 16 box
  int holder = -1;        // id of the archer holding it, -1 none
  double hold = 0;        // s held by the current holder
  bool alive = false;     // in play

  // An archer who falls or leaves drops the crown where it stood, and the count starts again.
  void dropIfHeldBy(int id, double atX, double atY) {
    if (holder != id) return;
    holder = -1;
    x = atX;
    y = atY;
    hold = 0;
  }
};

struct Trail {
  double x = 0, y = 0; // units, a point on the ground
  double life = 0;     // s left
};

// One tick of the local archer as the mirror ghost replays it.
struct GhostFrame {
  double x = 0, y = 0;   // units, top-left corner
  double vx = 0, vy = 0; // units/s
  int facing = 1;        // +1 right, -1 left
  int aimDir = 0;        // index in AimDirs
  bool shoot = false;    // the first frame of a shooting pose
  Anim anim = Anim::Idle;
};

// The newest `capacity` frames of the local archer, indexed oldest first. A ring over storage
// reserved once: recording a tick never allocates and never moves the other frames.
class GhostRecording {
public:
  static constexpr std::size_t capacity = 480; // frames: 8 s of ticks

  GhostRecording() { frames_.reserve(capacity); }

  void clear() {
    frames_.clear();
    head_ = 0;
  }
  // Appends the newest frame; once full, the oldest one gives way.
  void push(const GhostFrame& f) {
    if (frames_.size() < capacity) {
      frames_.push_back(f);
      return;
    }
    frames_[head_] = f;
    head_ = (head_ + 1) % capacity;
  }
  std::size_t size() const { return frames_.size(); }
  bool empty() const { return frames_.empty(); }
  bool full() const { return frames_.size() == capacity; }
  // Frame i counted from the oldest (i < size()).
  const GhostFrame& operator[](std::size_t i) const {
    return frames_[(head_ + i) % frames_.size()];
  }

private:
  std::vector<GhostFrame> frames_;
  std::size_t head_ = 0; // slot of the oldest frame once the ring is full
};

} // namespace belvane
