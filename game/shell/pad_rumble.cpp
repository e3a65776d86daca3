/*
 * Turns feel events into rumble text: the slot gives the pad, the feeling gives the motor
 * strengths and length, and events without a pad are dropped.
 */
#include "game/shell/pad_rumble.hpp"

#include "game/sim/simulation.hpp"

#include <cstdio>

namespace belvane {

int padOfSlot(const Simulation& sim, int slot) {
  if (slot < 0 || slot >= int(sim.players.size())) return -1;
  if (sim.players[std::size_t(slot)].isAi) return -1;
  // Online the local archer is on pad 0 whatever its slot: with local slot 2, slot 2 gives 0 and
  // slot 0 gives -1.
  if (sim.netMode != NetMode::None) return slot == sim.localSlot ? 0 : -1;
  return slot;
}

Rumble rumbleOf(Feel feel, int pad) {
  switch (feel) {
  case Feel::Hit:
    return {pad, 0.25, 0.45, 120};
  case Feel::Death:
    return {pad, 0.9, 0.6, 450};
  case Feel::Kill:
    return {pad, 0.35, 0.75, 200};
  }
  return {pad, 0, 0, 0};
}

void appendRumbles(std::string& out, const Simulation& sim, std::span<const FeelEvent> events) {
  for (const FeelEvent& e : events) {
    const int pad = padOfSlot(sim, e.slot);
    if (pad < 0) continue;
    const Rumble r = rumbleOf(e.feel, pad);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%.2f:%.2f:%d", r.pad, r.strong, r.weak, r.durationMs);
    // Testing `out` itself also separates the first event from text the caller already had there.
    if (!out.empty()) out += ' ';
    out += text;
  }
}

} // namespace belvane
