#pragma once
// What the simulation consumes from outside in one step of a recorded match, and the compact
// stream that keeps a whole match of them. Per slot a step takes one input frame (sampled from
// the devices, or a guest's input on an online host), and online also whether the guest's archer
// waits for a late input and an earlier input it catches up with first. Between the steps come
// the few commands that change the world directly (a revive, a leaver, the test hooks).
//
// The stream stores only what changed since the step before: a gap in steps, then the changed
// fields of the changed slots and the commands. Axes are kept in steps of 1/1024 (AxisScale), far
// finer than a stick's noise, each as its move since the step before;
// the recorder hands the simulation the frame as it will be read back, so a playback steps
// exactly the numbers the match stepped.
#include "game/model/input_frame.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr int RecordedSlots = 4;
inline constexpr double AxisScale = 1024; // stored steps per unit of an axis
inline constexpr double AxisLimit = 8;    // axes are clamped to -8..8 units

// The input of one slot for one step.
struct SlotInput {
  InputFrame frame;
  bool waits = false;                // online host: the archer waits for a late input
  std::optional<InputFrame> catchUp; // online host: an earlier input stepped first
  bool operator==(const SlotInput&) const = default;
};

// Commands that act on the world between two steps.
enum class WorldCommand : std::uint8_t {
  Revive = 1, // the climb's "respawn here"
  Drop = 2,   // the player of `slot` left an online match
  Return = 3, // ... and took the seat back
  Wound = 4,  // test hooks on the local archer and its foes
  Die = 5,
  Frag = 6,
  SetPos = 7, // puts the archer of `slot` at (x, y)
  Pause = 8,  // the page paused the match (a menu, a hidden page) ...
  Resume = 9, // ... and took it up again
};
inline constexpr std::uint8_t LastWorldCommand = 9;

struct CommandRecord {
  WorldCommand kind = WorldCommand::Revive;
  int slot = 0;
  double x = 0, y = 0; // units, SetPos only
  bool operator==(const CommandRecord&) const = default;
};

// Everything one step consumed: the commands run before it, then the slots' inputs.
struct StepInputs {
  std::vector<CommandRecord> commands;
  std::array<SlotInput, RecordedSlots> slots{};
};

// An axis as it is stored and read back.
double canonicalAxis(double v);
// A frame as it is stored and read back: its axes canonical, its view lag within what the world
// takes.
InputFrame canonicalFrame(InputFrame f);

// Appends steps to a stream, each stored as its change from the step before.
class StepWriter {
public:
  // `step` counts from 0 and only grows; a step with nothing new costs nothing.
  void write(long step, const StepInputs& inputs);
  const std::string& bytes() const { return bytes_; }

private:
  std::string bytes_;
  std::array<SlotInput, RecordedSlots> last_{};
  long lastStep_ = -1;
};

// Reads a stream step by step. The reader is a small value: a copy remembers where it was,
// which is what a playback's keyframes keep.
class StepReader {
public:
  StepReader() = default;
  explicit StepReader(std::string_view bytes) : bytes_(bytes) {}
  // The inputs of the next step (steps count from 0); false with an error once the stream is
  // damaged. Past its last change the stream repeats the last inputs with no commands.
  bool next(StepInputs& out, std::string* error = nullptr);
  long step() const { return step_; }
  // Whether every byte was read.
  bool atEnd() const { return pos_ >= bytes_.size(); }
  // The step of the next stored change, read ahead without moving; -1 at the end.
  long pendingStep() const { return pendingStep_; }

private:
  bool readBlock(std::string* error);

  std::string_view bytes_;
  std::size_t pos_ = 0;
  long step_ = -1;        // the step last returned
  long pendingStep_ = -2; // -2: not read yet
  std::array<SlotInput, RecordedSlots> slots_{};
  std::vector<CommandRecord> pendingCommands_;
  std::array<SlotInput, RecordedSlots> pendingSlots_{};
};

} // namespace belvane
