/*
 * Compares one archer in the newest snapshot with the values kept from the last one, raises an
 * event per difference, then keeps the new values as the next base.
 */
#include "game/shell/guest_feel.hpp"

namespace belvane {

void GuestFeel::observe(const SnapFrame& newest, int slot, FeelQueue& feel) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= newest.players.size()) return;
  if (known_ && newest.tick <= tick_) return;
  const Pose& pose = newest.players[static_cast<std::size_t>(slot)];
  if (known_) {
    // Kills going from 2 to 4 raise two events; a lower count raises none.
    for (int k = kills_; k < pose.kills; ++k) feel.raise(slot, Feel::Kill);
    if (pose.dead && !dead_) {
      feel.raise(slot, Feel::Death);
    } else if (!pose.dead && !dead_ && pose.hp < hp_) {
      feel.raise(slot, Feel::Hit); // a respawn raises the hit points, a hit lowers them
    }
  }
  known_ = true;
  tick_ = newest.tick;
  hp_ = pose.hp;
  kills_ = pose.kills;
  dead_ = pose.dead;
}

} // namespace belvane
