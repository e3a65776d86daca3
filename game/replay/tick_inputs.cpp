/*
 * Packs the inputs of a match into a stream of changes and reads them back. The writer compares a
 * step with the slots it last stored and, if something differs, appends a block: the gap in steps,
 * a mask byte, the commands, then the changed fields of the marked slots. The reader decodes one
 * block ahead into its pending fields, checking values as it goes, and takes them over when their
 * step comes. Both sides start from default slots and step -1, and changes build on one another,
 * so a stream decodes only from its start and in order.
 */
#include "game/replay/tick_inputs.hpp"

#include "game/sim/arrow.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace belvane {

namespace {

// That is 216000 steps; readBlock() refuses a block that would land beyond it.
constexpr long MaxStreamSteps = 60L * 60 * 60; // an hour of steps
constexpr std::size_t MaxCommandsPerStep = 16;
constexpr double MaxCommandCoordinate = 1e6; // units

// Bits 0 to 3 of a block's mask stand for the four slots, so the commands take the next bit; a
// fifth slot would collide with it.
constexpr std::uint8_t CommandsBit = 1 << 4;
// In a slot's field mask bit 0 marks the flags, bits 1 to 5 the five entries of FrameAxes in
// order, and bits 6 and 7 the two fields below. A sixth axis would run into CatchUpField.
constexpr unsigned FlagsField = 1 << 0;
constexpr unsigned CatchUpField = 1 << 6;
constexpr unsigned ViewLagField = 1 << 7; // an online input's view lag, in ticks
constexpr unsigned KnownFields = 0xff;
// The twelve buttons of FrameFlags fill bits 0 to 11, so the slot's own two flags follow at 12 and
// 13.
constexpr unsigned WaitsFlag = 1 << 12;
constexpr unsigned CatchUpFlag = 1 << 13;
constexpr unsigned KnownFlags = 0x3fff;

// An entry's place is its bit in the stream: reordering the table changes what stored streams
// mean. The same goes for the axes below.
constexpr std::array<bool InputFrame::*, 12> FrameFlags{
    &InputFrame::jump,      &InputFrame::jumpPressed,    &InputFrame::jumpReleased,
    &InputFrame::shoot,     &InputFrame::shootPressed,   &InputFrame::dodgePressed,
    &InputFrame::cycleLeft, &InputFrame::cycleRight,     &InputFrame::pausePressed,
    &InputFrame::drop,      &InputFrame::confirmPressed, &InputFrame::backPressed};
constexpr std::array<double InputFrame::*, 5> FrameAxes{&InputFrame::moveX, &InputFrame::moveY,
                                                        &InputFrame::aimX, &InputFrame::aimY,
                                                        &InputFrame::menuY};

// Whole stored steps: 0.5 gives 512, and 20 is clamped to 8 and gives 8192.
long axisSteps(double v) {
  return static_cast<long>(std::lround(canonicalAxis(v) * AxisScale));
}

unsigned frameFlags(const InputFrame& f) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < FrameFlags.size(); ++i) {
    if (f.*FrameFlags[i]) bits |= 1u << i;
  }
  return bits;
}

// Seven bits go in a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// The sign goes to the lowest bit so small moves either way stay short: 0, -1, 1, -2 become 0, 1,
// 2, 3. Adding 1 before negating keeps the smallest long from overflowing.
void putSigned(std::string& out, long v) {
  putVarint(out, v < 0 ? ((static_cast<std::uint64_t>(-(v + 1))) << 1) | 1
                       : static_cast<std::uint64_t>(v) << 1);
}

void putDouble(std::string& out, double v) {
  char bytes[8];
  std::memcpy(bytes, &v, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

// Clamped before the cast, since a negative lag would turn into a huge number that lag() refuses.
std::uint64_t viewLagOf(const InputFrame& f) {
  return static_cast<std::uint64_t>(std::clamp(f.viewLag, 0, MaxRewindTicks));
}

void putFullFrame(std::string& out, const InputFrame& f) {
  putVarint(out, frameFlags(f));
  for (double InputFrame::*axis : FrameAxes) putSigned(out, axisSteps(f.*axis));
  putVarint(out, viewLagOf(f));
}

// A bounded reader over the stream's bytes; every read says whether it had the bytes.
struct Bytes {
  std::string_view data;
  // A reference to the reader's own position, so what is read here moves the StepReader, also when
  // a read fails halfway.
  std::size_t& pos;

  // Takes at most ten bytes; false when the data runs out or the tenth byte still announces
  // another.
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos >= data.size()) return false;
      const auto byte = static_cast<unsigned char>(data[pos++]);
      v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  // An axis given as its move from `out`; false when it would leave the axis range.
  bool axisMove(double& out) {
    std::uint64_t z = 0;
    if (!varint(z)) return false;
    const long limit = static_cast<long>(AxisLimit * AxisScale);
    // The limit is 8192 steps, so a full sweep of 16384 is stored as 32768. Larger values are
    // refused before they reach the signed arithmetic below.
    if (z > static_cast<std::uint64_t>(4 * limit + 1)) return false;
    // Undoes putSigned(): 4 gives 2 and 5 gives -3.
    const long move = (z & 1) ? -static_cast<long>(z >> 1) - 1 : static_cast<long>(z >> 1);
    const long v = std::lround(out * AxisScale) + move;
    if (v < -limit || v > limit) return false;
    out = static_cast<double>(v) / AxisScale;
    return true;
  }
  bool byte(std::uint8_t& out) {
    if (pos >= data.size()) return false;
    out = static_cast<std::uint8_t>(data[pos++]);
    return true;
  }
  bool real(double& out) {
    // With pos beyond the end the unsigned difference would wrap to a large number; the second
    // test catches that.
    if (data.size() - pos < 8 || pos > data.size()) return false;
    std::memcpy(&out, data.data() + pos, 8);
    pos += 8;
    return std::isfinite(out) && std::abs(out) <= MaxCommandCoordinate;
  }
  bool fullFrame(InputFrame& f) {
    std::uint64_t bits = 0;
    // A full frame carries buttons alone, so a bit at 12 or above is refused.
    if (!varint(bits) || bits >= (1u << FrameFlags.size())) return false;
    f = {};
    for (std::size_t i = 0; i < FrameFlags.size(); ++i) f.*FrameFlags[i] = (bits >> i) & 1;
    for (double InputFrame::*a : FrameAxes) {
      if (!axisMove(f.*a)) return false; // from the neutral frame
    }
    return lag(f.viewLag);
  }
  bool lag(int& out) {
    std::uint64_t v = 0;
    if (!varint(v) || v > static_cast<std::uint64_t>(MaxRewindTicks)) return false;
    out = static_cast<int>(v);
    return true;
  }
};

bool fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

} // namespace

// NaN and infinities become 0. Otherwise 0.3 becomes 307/1024, and since dividing by 1024 is
// exact, a canonical value passes through unchanged.
double canonicalAxis(double v) {
  if (!std::isfinite(v)) return 0;
  const double c = std::fmax(-AxisLimit, std::fmin(AxisLimit, v));
  return std::round(c * AxisScale) / AxisScale;
}

InputFrame canonicalFrame(InputFrame f) {
  for (double InputFrame::*axis : FrameAxes) f.*axis = canonicalAxis(f.*axis);
  f.viewLag = std::clamp(f.viewLag, 0, MaxRewindTicks); // as the world takes it
  return f;
}

// Expects canonical frames: two that differ by less than a stored step would mark the slot but
// give an empty field mask, which the reader refuses.
void StepWriter::write(long step, const StepInputs& inputs) {
  std::uint8_t mask = inputs.commands.empty() ? 0 : CommandsBit;
  for (int s = 0; s < RecordedSlots; ++s) {
    if (!(inputs.slots[static_cast<std::size_t>(s)] == last_[static_cast<std::size_t>(s)]))
      mask |= static_cast<std::uint8_t>(1u << s);
  }
  if (mask == 0) return;
  // Counts the unchanged steps between: after step 4, step 5 stores 0 and step 10 stores 5. A step
  // that did not grow would wrap to a huge gap.
  putVarint(bytes_, static_cast<std::uint64_t>(step - lastStep_ - 1));
  lastStep_ = step;
  bytes_.push_back(static_cast<char>(mask));
  if (mask & CommandsBit) {
    putVarint(bytes_, inputs.commands.size());
    for (const CommandRecord& c : inputs.commands) {
      bytes_.push_back(static_cast<char>(c.kind));
      bytes_.push_back(static_cast<char>(c.slot));
      if (c.kind == WorldCommand::SetPos) {
        putDouble(bytes_, c.x);
        putDouble(bytes_, c.y);
      }
    }
  }
  for (std::size_t s = 0; s < RecordedSlots; ++s) {
    if (!(mask & (1u << s))) continue;
    const SlotInput& now = inputs.slots[s];
    const SlotInput& was = last_[s];
    const unsigned flags =
        frameFlags(now.frame) | (now.waits ? WaitsFlag : 0) | (now.catchUp ? CatchUpFlag : 0);
    const unsigned wasFlags =
        frameFlags(was.frame) | (was.waits ? WaitsFlag : 0) | (was.catchUp ? CatchUpFlag : 0);
    unsigned fields = flags != wasFlags ? FlagsField : 0;
    for (std::size_t a = 0; a < FrameAxes.size(); ++a) {
      if (axisSteps(now.frame.*FrameAxes[a]) != axisSteps(was.frame.*FrameAxes[a]))
        fields |= 1u << (a + 1);
    }
    if (now.frame.viewLag != was.frame.viewLag) fields |= ViewLagField;
    // A catch-up frame that went away needs no field, because the cleared CatchUpFlag already
    // tells the reader to drop it.
    if (now.catchUp && !(now.catchUp == was.catchUp)) fields |= CatchUpField;
    putVarint(bytes_, fields);
    if (fields & FlagsField) putVarint(bytes_, flags);
    // An axis is stored as its move since the last step: a stick drifts by a little each step.
    for (std::size_t a = 0; a < FrameAxes.size(); ++a) {
      if (fields & (1u << (a + 1)))
        putSigned(bytes_, axisSteps(now.frame.*FrameAxes[a]) - axisSteps(was.frame.*FrameAxes[a]));
    }
    if (fields & ViewLagField) putVarint(bytes_, viewLagOf(now.frame));
    if (fields & CatchUpField) putFullFrame(bytes_, *now.catchUp);
  }
  last_ = inputs.slots;
}

// Fills the pending fields and leaves slots_ alone. At the end pendingStep_ becomes -1, which
// step_ no longer equals once next() has raised it, so the last inputs repeat.
bool StepReader::readBlock(std::string* error) {
  if (pos_ >= bytes_.size()) {
    pendingStep_ = -1;
    return true;
  }
  Bytes in{bytes_, pos_};
  std::uint64_t gap = 0;
  if (!in.varint(gap)) return fail(error, "the inputs end in the middle of a step");
  // For the first block the base is step_, still -1, so a gap of 0 means step 0; later it is the
  // step of the block just taken over.
  const long from = pendingStep_ < 0 ? step_ : pendingStep_;
  // The gap is bounded on its own first, so the cast and the sum cannot overflow.
  if (gap > static_cast<std::uint64_t>(MaxStreamSteps) ||
      from + 1 + static_cast<long>(gap) > MaxStreamSteps)
    return fail(error, "the inputs run longer than a recording may");
  pendingStep_ = from + 1 + static_cast<long>(gap);
  std::uint8_t mask = 0;
  if (!in.byte(mask)) return fail(error, "the inputs end in the middle of a step");
  if (mask == 0 || mask > (CommandsBit | 0x0f)) return fail(error, "the inputs hold a bad step");
  pendingCommands_.clear();
  if (mask & CommandsBit) {
    std::uint64_t count = 0;
    if (!in.varint(count) || count == 0 || count > MaxCommandsPerStep)
      return fail(error, "the inputs hold a bad command");
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint8_t kind = 0, slot = 0;
      if (!in.byte(kind) || !in.byte(slot)) return fail(error, "the inputs end in a command");
      if (kind < 1 || kind > LastWorldCommand || slot >= RecordedSlots)
        return fail(error, "the inputs hold a bad command");
      CommandRecord c{static_cast<WorldCommand>(kind), slot, 0, 0};
      if (c.kind == WorldCommand::SetPos && (!in.real(c.x) || !in.real(c.y)))
        return fail(error, "the inputs hold a bad position");
      pendingCommands_.push_back(c);
    }
  }
  // Changes apply to the slots in force, so next() has to move the pending slots into slots_
  // before it reads another block.
  pendingSlots_ = slots_;
  for (std::size_t s = 0; s < RecordedSlots; ++s) {
    if (!(mask & (1u << s))) continue;
    SlotInput& slot = pendingSlots_[s];
    std::uint64_t fields = 0;
    if (!in.varint(fields) || fields == 0 || fields > KnownFields)
      return fail(error, "the inputs hold a bad change");
    if (fields & FlagsField) {
      std::uint64_t flags = 0;
      if (!in.varint(flags) || flags > KnownFlags)
        return fail(error, "the inputs hold a bad change");
      for (std::size_t i = 0; i < FrameFlags.size(); ++i)
        slot.frame.*FrameFlags[i] = (flags >> i) & 1;
      slot.waits = flags & WaitsFlag;
      if (!(flags & CatchUpFlag)) {
        slot.catchUp.reset();
      } else if (!slot.catchUp) {
        // A catch-up frame that newly appears must bring its contents in the same block; one
        // already held may stay as it is.
        if (!(fields & CatchUpField)) return fail(error, "the inputs hold a bad change");
        slot.catchUp = InputFrame{}; // read below
      }
    }
    for (std::size_t a = 0; a < FrameAxes.size(); ++a) {
      if ((fields & (1u << (a + 1))) && !in.axisMove(slot.frame.*FrameAxes[a]))
        return fail(error, "the inputs hold an axis out of range");
    }
    if ((fields & ViewLagField) && !in.lag(slot.frame.viewLag))
      return fail(error, "the inputs hold a bad change");
    if (fields & CatchUpField) {
      if (!slot.catchUp) return fail(error, "the inputs hold a bad change");
      InputFrame f;
      if (!in.fullFrame(f)) return fail(error, "the inputs hold a bad change");
      slot.catchUp = f;
    }
  }
  return true;
}

bool StepReader::next(StepInputs& out, std::string* error) {
  if (pendingStep_ == -2 && !readBlock(error)) return false;
  ++step_;
  out.commands.clear();
  if (step_ == pendingStep_) {
    slots_ = pendingSlots_;
    out.commands = pendingCommands_;
    // Reading on at once keeps pendingStep() current. Damage in the following block therefore
    // fails this step already, before out.slots is filled.
    if (!readBlock(error)) return false;
  }
  out.slots = slots_;
  return true;
}

} // namespace belvane
