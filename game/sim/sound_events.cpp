/*
 * Maps each sound effect to the fixed name under which the page's synthesiser knows it; the names
 * are string literals, so the returned views never dangle, and a value outside the enum falls past
 * the switch to "ui".
 */
#include "game/sim/sound_events.hpp"

namespace belvane {

std::string_view soundEffectId(SoundEffect effect) {
  switch (effect) {
  case SoundEffect::Jump:
    return "jump";
  case SoundEffect::Double:
    return "double";
  case SoundEffect::WallJump:
    return "wallJump";
  case SoundEffect::Land:
    return "land";
  case SoundEffect::Shoot:
    return "shoot";
  case SoundEffect::Hit:
    return "hit";
  case SoundEffect::Explode:
    return "explode";
  case SoundEffect::Dodge:
    return "dodge";
  case SoundEffect::Pickup:
    return "pickup";
  case SoundEffect::Death:
    return "death";
  case SoundEffect::KillCall:
    return "killCall";
  case SoundEffect::Ui:
    return "ui";
  case SoundEffect::Win:
    return "win";
  }
  return "ui";
}

} // namespace belvane
