#pragma once
// One archer of the match picture: its coloured aura, the sprite in the slot's tint (glowing for
// this machine's archer), the 16-way aim ring and, at one hit point, the wound mark. The world
// renderer calls it once per wrap copy of every archer, and once, dimmed, for the mirror ghost.
#include "game/render/display_list.hpp"
#include "game/sim/actor.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

// The archer `a` drawn at offset (ox, oy) from where it stands. `opacity` is what the whole
// archer is drawn under (the list's current opacity: below 1 for the echo).
void drawArcher(DisplayList& list, const Simulation& s, const Actor& a, double ox, double oy,
                double opacity = 1);

// The soft additive glow and thin ellipse around an archer at opacity `f` (see drawArcher).
void drawAura(DisplayList& list, const Simulation& s, const Actor& a, double f, Color color,
              bool local, double opacity = 1);

// The small arrow stuck in an archer at one hit point, at opacity `f`.
void drawWoundMark(DisplayList& list, const Simulation& s, const Actor& a, double f);

// Opacity of an archer's sprite: a fast flicker while invulnerable, 0.4 in its spawn delay.
double archerOpacity(const Simulation& s, const Actor& a);

} // namespace belvane
