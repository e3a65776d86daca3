#pragma once
// The simulation makes no sound: at every moment that should be heard it raises a SoundEvent
// (the effect and, for a shot, the arrow kind) into a queue that the page drains once per frame
// and plays through its synthesiser. The queue is bounded so that a caller that never drains it
// (tests, the headless runner) costs nothing but a full buffer.
#include <cstddef>
#include <string_view>
#include <vector>

namespace belvane {

// The synthesiser's effect operations, in the order of its effect table.
enum class SoundEffect {
  Jump,     // "jump": ground jump
  Double,   // "double": air jump
  WallJump, // "wallJump"
  Land,     // "land": landing, a cracking trap
  Shoot,    // "shoot": any shot, with the arrow kind
  Hit,      // "hit": damage taken, king stomped
  Explode,  // "explode": explosions, frost nova
  Dodge,    // "dodge"
  Pickup,   // "pickup": pickup collected, crown taken
  Death,    // "death": an archer or enemy dies, phoenix revival, king falls
  KillCall, // "killCall": an archer loses a life
  Ui,       // "ui": arrow kind cycled
  Win,      // "win": floor cleared or match won
};

// The synthesiser's name of an effect ("wallJump", "killCall", ...).
std::string_view soundEffectId(SoundEffect effect);

struct SoundEvent {
  SoundEffect effect = SoundEffect::Ui;
  std::string_view kind; // arrow kind id for Shoot (static storage), else empty
  bool operator==(const SoundEvent&) const = default;
};

class SoundQueue {
public:
  static constexpr std::size_t capacity = 256; // events kept between two drains

  SoundQueue() { events_.reserve(capacity); }

  // One effect; dropped when the queue is full (the page has not drained it for many frames).
  void play(SoundEffect effect, std::string_view kind = {}) {
    if (events_.size() < capacity) events_.push_back({effect, kind});
  }
  void shoot(std::string_view kind) { play(SoundEffect::Shoot, kind); }

  const std::vector<SoundEvent>& pending() const { return events_; }
  // Forgets the events after the first `count` (what a replayed step played).
  void truncate(std::size_t count) {
    if (count < events_.size()) events_.resize(count);
  }
  // Hands the pending events over and empties the queue, keeping its storage.
  template <class F>
  void drain(F&& sink) {
    for (const SoundEvent& e : events_) sink(e);
    events_.clear();
  }
  void clear() { events_.clear(); }

private:
  std::vector<SoundEvent> events_;
};

} // namespace belvane
