#pragma once
// The twenty optional rule changes in the order the options screen lists them. What each one
// does in play lives in the simulation.
#include <array>
#include <string_view>

namespace belvane {

struct MutatorInfo {
  std::string_view id;          // key in the Rules record and its JSON
  std::string_view name;        // display name
  std::string_view description; // one-line description
};

inline constexpr std::array<MutatorInfo, 20> MutatorCatalog{{
    {"crown", "Sudden-death crown",
     "90s rounds. Last 20s the floor shrinks, arrows one-hit, hold the crown 5s to win."},
    {"storm", "Arrow storm", "A whistle, then a rain of bolts. Hide under platforms."},
    {"traps", "Trap tiles", "Cracked wood collapses. Ice bursts a frost nova when you land."},
    {"dodgeStomp", "Dodge stomp", "Dodge through someone from above to stomp them."},
    {"gold", "Last arrow", "A golden arrow appears in the middle. One screen-wide pierce shot."},
    {"dark", "Darkness", "The crypt goes black. You see by aura and torchlight."},
    {"ghost", "Mirror ghost", "An echo of your last 8 seconds hunts you with your own moves."},
    {"streak", "Kill-streak mutators",
     "2: seeking shots. 3: frost trail. 4: you explode on death."},
    {"pitLottery", "Pit lottery", "Falling off spins lava, wrap, launch, or steal a stock."},
    {"king", "The King",
     "Floor 5 summons a giant archer. Four stomps in six seconds to dethrone him."},
    {"moon", "Moon hop", "Gravity lets go. Jumps hang in the air and falls take forever."},
    {"vamp", "Blood pact", "A kill restores a heart. Keep the streak and you never stay wounded."},
    {"ice", "Black ice",
     "The floor is glass. You skate, slide, and stop when you want \u2014 if you can."},
    {"pixie", "Pixie", "Everyone shrinks. Tiny hitboxes, tiny auras, meaner aim."},
    {"titan", "Titans", "Archers swell. Huge bodies, huge presence, harder to miss."},
    {"bounce", "Ricochet", "Bolts rebound off brick and wood. Bank shots become the meta."},
    {"blink", "Blink shot", "A surviving hit swaps you with your target. Trade places mid-fight."},
    {"haste", "Afterburners", "Run faster. Arrows fly hotter. The whole arena speeds up."},
    {"wind", "Crosswind", "A shifting gale shoves everyone left, then right. Lean into it."},
    {"phoenix", "Phoenix", "Once per life, a killing blow becomes a burst and one last heart."},
}};

// The catalogue row of an id, or nullptr.
const MutatorInfo* findMutator(std::string_view id);

} // namespace belvane
