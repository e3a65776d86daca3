#pragma once
// The two high-rate messages of an online match and their records. Every guest sends its
// player's input of each tick to the host ("i"); the host sends a snapshot of its world after
// each tick to the guests ("s"). Both are compact JSON with numbers pre-scaled to integers:
// tenths of a unit for positions, whole units per second for speeds, twentieths of a second for
// timers. The writers append to a caller's buffer, so the host's per-tick packing reuses one
// string; the readers take parsed JSON and read a missing entry as 0 (1 for `facing`).
#include "game/model/input_frame.hpp"
#include "game/model/json.hpp"
#include "game/sim/actor.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvane {

class Simulation;

// Button bits of an input message's "b".
inline constexpr int BitJump = 1;
inline constexpr int BitJumpPressed = 2;
inline constexpr int BitJumpReleased = 4;
inline constexpr int BitShoot = 8;
inline constexpr int BitShootPressed = 16;
inline constexpr int BitDodgePressed = 32;
inline constexpr int BitCycleLeft = 64;
inline constexpr int BitCycleRight = 128;
inline constexpr int BitDrop = 256;
inline constexpr int BitPausePressed = 512;
// The bits that are presses rather than held state: each acts on one step, so none may be lost.
inline constexpr int PressBits = BitJumpPressed | BitJumpReleased | BitShootPressed |
                                 BitDodgePressed | BitCycleLeft | BitCycleRight | BitPausePressed;
// How many earlier inputs an input message repeats the presses of ("h"): enough to bridge a few
// lost messages, or the inputs the relay skips between two that it carries.
inline constexpr int PressHistoryInputs = 12;

// One archer of a snapshot, unpacked.
struct Pose {
  double x = 0, y = 0;    // units, top-left corner
  double vx = 0, vy = 0;  // units/s
  int hp = 0;             // hit points
  int aimDir = 0;         // 0-15
  int facing = 1;         // +1 right, -1 left
  Anim anim = Anim::Idle; // animation
  std::string_view arrow; // selected kind (ArrowTable storage)
  int stocks = 0;         // lives left
  bool dead = false;      // out of play
  double spawnT = 0;      // s of spawn delay, in steps of 0.05
  double invuln = 0;      // s of invulnerability, in steps of 0.05
  int frame = 0;          // animation frame
  int kills = 0;          // archers killed
};

// One arrow of a snapshot, unpacked; `owner` is the slot of the archer that shot it.
struct ArrowPose {
  int id = 0;            // the host's arrow id
  double x = 0, y = 0;   // units, top-left corner
  double vx = 0, vy = 0; // units/s
  std::string_view kind; // ArrowTable storage
  double life = 0;       // s left, in steps of 0.05
  int owner = 0;         // slot of the shooter; 0 when no archer shot it
  long long launch = 0;  // the shooter's input that fired it (a guest's shot), else 0
};

// A trap platform as the host holds it: which platform (index in the floor's list), its trap
// and its timer (-1 idle, above 0 armed, 0 spent).
struct TrapPose {
  int platform = 0;
  std::string_view trap; // "crack" or "nova"
  double trapT = -1;     // s
};

// The sudden-death crown as the host holds it.
struct SuddenPose {
  bool sudden = false; // sudden death has begun
  double clock = 0;    // s of match clock, in steps of 0.05
  double crownX = 480; // units, top-left of the crown's box
  double crownY = 90;  // units
  int holder = -1;     // slot of the archer holding it, -1 none
  bool alive = false;  // the crown is in play
};

// The state guests draw but cannot derive (the snapshot's last member, "m", present only while
// trap tiles or the sudden-death crown are on): older peers ignore it.
struct WorldExtras {
  std::vector<TrapPose> traps;
  std::optional<SuddenPose> sudden;
};

// A received snapshot, as the guest buffers it.
struct SnapFrame {
  double at = 0;                 // ms of the page's clock when it arrived
  long long tick = 0;            // the host's snapshot tick
  std::vector<Pose> players;     // every archer, in slot order
  std::vector<ArrowPose> arrows; // every arrow
  std::vector<int> stocks{0, 0}; // every archer's stocks (carried along, unused)
  long long score = 0;
  std::string result;          // the result key once the match ended, else ""
  bool paused = false;         // carried along, unused: pauses travel as messages
  std::vector<long long> acks; // per archer, the last input of its player the host stepped
  std::optional<WorldExtras> extras;
  double ahead = 0; // s a sampled world was carried past its snapshot by velocity (not on the wire)
};

// Rounds halves upwards, as the wire format does (0.5 -> 1, -0.5 -> 0).
long long roundHalfUp(double v);

// ---- input ("i") -----------------------------------------------------------------------------
// The presses of a guest's recent inputs. Every input message repeats them as "h", a list of
// [age, bits] pairs (age 1 is the input before), so the host recovers the presses of inputs it
// never received; the member is left out while there were none.
class PressHistory {
public:
  // Records the presses of input `seq` (nothing is kept for an input without presses).
  void note(long long seq, int bits);
  // Appends `,"h":[...]` for the presses of the inputs before `seq`, when there are any.
  void append(std::string& out, long long seq) const;

private:
  std::array<std::pair<long long, int>, PressHistoryInputs> recent_{}; // (seq, bits), ring
  std::size_t next_ = 0;
};

// Numbers travel as integers: positions in tenths of a unit, times in twentieths of a second.
inline constexpr double PosScale = 10;
inline constexpr double TimeScale = 20;
// `v` × `scale` rounded for the wire; a non-finite value travels as 0.
long long wire(double v, double scale = 1);
// An arrow kind's code on the wire (0 for an unknown kind), and the table's own kind of a code
// (the first for an unknown code).
int kindCode(std::string_view kind);
std::string_view kindOf(long long code);

// The "b" bits of a frame.
int inputBits(const InputFrame& f);
// `f` with the press flags of `bits` added.
InputFrame withPresses(InputFrame f, int bits);
// Appends the input message of frame `f`, sequence number `seq`, aim direction and slot, with
// the recent presses of `history` when given.
void packInput(std::string& out, const InputFrame& f, long long seq, int aimDir, int slot,
               const PressHistory* history = nullptr);
// The frame an input message describes: the neutral frame with its movement, aim and flags.
InputFrame unpackInput(const Json& message);
// The presses an input message repeats ("h") from the inputs after `afterSeq` and before
// `beforeSeq`.
int missedPresses(const Json& message, long long seq, long long afterSeq, long long beforeSeq);
// At most how many earlier inputs an input message repeats whole ("pv"): every one the host has
// not stepped yet, so that a lost one is still stepped, its movement too, not only its presses.
// A second of inputs: a link silent for longer ends in "reconnecting" anyway.
inline constexpr std::size_t MaxRepeatedInputs = 60;
// Appends one "pv" entry: [x, y, d, b], or [x, y, d, b, count] for `count` equal inputs in a row.
void appendRepeated(std::string& out, const InputFrame& f, int aimDir, int count);
// The inputs an input message repeats whole, newest first (the one before it, then the one
// before that, ...), as frames, runs expanded; fewer when the sender had fewer.
std::vector<InputFrame> repeatedInputs(const Json& message);

// ---- snapshot ("s") --------------------------------------------------------------------------
// Appends the snapshot of the world after a host step: tick `tick`; "z" is 1 when `paused` or
// the screen is "paused".
void packWorld(std::string& out, const Simulation& sim, long long tick, bool paused);
// A received snapshot as a buffered frame that arrived at `at`.
SnapFrame readSnapshot(const Json& message, double at);
Pose readPose(const Json& entry);
ArrowPose readArrow(const Json& entry);

} // namespace belvane
