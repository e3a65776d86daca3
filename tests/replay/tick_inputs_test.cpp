// The step stream: what goes in comes out step for step, unchanged steps cost nothing, and
// axes come back exactly as the recorder handed them to the simulation.
#include "game/replay/tick_inputs.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace belvane::test {
namespace {

InputFrame frame(double moveX, bool jump, bool shootPressed, double aimX = 0, double aimY = 0) {
  InputFrame f;
  f.moveX = moveX;
  f.jump = jump;
  f.jumpPressed = jump;
  f.shootPressed = shootPressed;
  f.aimX = aimX;
  f.aimY = aimY;
  return f;
}

TEST(StepStream, ReadsBackEveryStepAsWritten) {
  // Steps with gaps, every slot, waits and catch-up frames coming and going, commands.
  std::vector<StepInputs> steps(400);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    StepInputs& s = steps[i];
    const int phase = static_cast<int>(i / 37);
    for (std::size_t slot = 0; slot < 4; ++slot) {
      s.slots[slot].frame =
          canonicalFrame(frame((phase % 3) - 1.0, (i + slot) % 50 == 0, i % (7 + slot) == 0,
                               0.7071 * (phase % 2), -0.3333 * static_cast<double>(slot)));
      s.slots[slot].waits = slot == 2 && i % 90 < 3;
      // An online guest's view lag changes on its own, the other fields standing still.
      if (slot == 3) s.slots[slot].frame.viewLag = static_cast<int>(i / 11 % 10);
      if (slot == 1 && i % 64 < 2) {
        InputFrame early = canonicalFrame(frame(0.25, true, true));
        early.viewLag = 4;
        s.slots[slot].catchUp = early;
      }
    }
    if (i == 5) s.commands.push_back({WorldCommand::Frag, 0, 0, 0});
    if (i == 200) {
      s.commands.push_back({WorldCommand::Drop, 3, 0, 0});
      s.commands.push_back({WorldCommand::SetPos, 1, 123.25, -7.5});
    }
  }
  StepWriter writer;
  for (std::size_t i = 0; i < steps.size(); ++i) writer.write(static_cast<long>(i), steps[i]);

  StepReader reader(writer.bytes());
  StepInputs got;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(reader.next(got));
    EXPECT_EQ(got.commands, steps[i].commands);
    for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_EQ(got.slots[slot], steps[i].slots[slot]);
  }
  EXPECT_TRUE(reader.atEnd());
}

TEST(StepStream, AHeldInputCostsNothingAfterItsFirstStep) {
  StepInputs held;
  held.slots[0].frame = frame(1, true, false);
  StepWriter once;
  once.write(0, held);
  StepWriter long_;
  for (long i = 0; i < 10000; ++i) long_.write(i, held);
  EXPECT_EQ(long_.bytes(), once.bytes());
  EXPECT_LT(once.bytes().size(), 8u);
}

TEST(StepStream, AxesAreStoredInFixedStepsAndClamped) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {-1, -1},
                        {0.70710678, 724.0 / 1024},
                        {1e-9, 0},
                        {100, 8},
                        {-100, -8},
                        {std::numeric_limits<double>::quiet_NaN(), 0},
                        {1.0 / 3, 341.0 / 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(canonicalAxis(c.in), c.out);
    StepInputs s;
    s.slots[3].frame.aimY = canonicalAxis(c.in);
    s.slots[3].frame.jump = true; // a change from the neutral frame in every case
    StepWriter w;
    w.write(0, s);
    StepReader r(w.bytes());
    StepInputs got;
    ASSERT_TRUE(r.next(got));
    EXPECT_EQ(got.slots[3].frame.aimY, c.out);
  }
}

} // namespace
} // namespace belvane::test
