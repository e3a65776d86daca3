// The compact snapshot: what a guest reads back is exactly what the plain form would have given,
// whole or against a baseline moved on by its velocities, with traps, the crown and a result;
// a busy world fits one packet; a snapshot whose baseline the guest lacks, or whose bytes are
// cut, is dropped as if lost. And the host's choice of baseline: the newest that every seated
// guest holds.
#include "../sim/sim_fixture.hpp"
#include "game/net/compact_snapshot.hpp"
#include "game/net/snapshot_baselines.hpp"
#include "game/shell/world_capture.hpp"
#include "game/sim/simulation.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

// A duel of four with `arrows` arrows in flight, every kind, and odd positions.
class BusyWorld : public test::SimTest {
protected:
  // Starts a four-player duel on the flat arena, then adds the arrows by hand so that their number
  // and values are known. All values follow from the index: with 30 arrows the last one sits at x
  // = 30 * 29 + 0.37 = 870.37, y = 311.7, and moves at vx 640, vy 141.
  void build(int arrows) {
    sim.customDef = test::flatArena();
    sim.fighterCount = 4;
    sim.start(Mode::DuelLocal, 4, false, SaveData{});
    for (int i = 0; i < arrows; ++i) {
      Arrow a;
      a.id = sim.nextId();
      a.x = 30.0 * i + 0.37;
      a.y = 100 + 7.3 * i;
      a.vx = i % 2 ? 640 : -640;
      a.vy = -120 + 9 * i;
      a.kind = ArrowTable[static_cast<std::size_t>(i) % ArrowTable.size()].kind;
      a.owner = sim.players[static_cast<std::size_t>(i % 4)].id;
      a.life = 1.8;
      // Every third arrow carries a launch number (1000, 1003, ...) and the rest carry 0, so both
      // forms have to survive the trip.
      a.launch = i % 3 == 0 ? 1000 + i : 0;
      sim.arrows.push_back(a);
    }
    for (Actor& p : sim.players) {
      p.x += 0.37;
      p.vx = 212;
      p.vy = -377;
    }
  }
  // The tick is the caller's to choose; nothing here ties it to how far the simulation has run.
  SnapFrame capture(long long tick) {
    SnapFrame f;
    captureWorld(f, sim, tick);
    return f;
  }
};

// Field by field, in the wire's steps.
void expectSame(const SnapFrame& got, const SnapFrame& want) {
  ASSERT_EQ(got.tick, want.tick);
  // Stops here on a length mismatch, since the loop below indexes both lists by the expected size.
  // A fatal failure leaves only this helper; the calling test carries on.
  ASSERT_EQ(got.players.size(), want.players.size());
  for (std::size_t i = 0; i < want.players.size(); ++i) {
    const Pose& a = got.players[i];
    const Pose& b = want.players[i];
    // Both sides go through wire() first, so a difference smaller than one step of the format does
    // not count as a failure.
    EXPECT_EQ(wire(a.x, PosScale), wire(b.x, PosScale)) << i;
    EXPECT_EQ(wire(a.y, PosScale), wire(b.y, PosScale)) << i;
    EXPECT_EQ(wire(a.vx), wire(b.vx)) << i;
    EXPECT_EQ(wire(a.vy), wire(b.vy)) << i;
    EXPECT_EQ(
        std::tie(a.hp, a.aimDir, a.facing, a.anim, a.arrow, a.stocks, a.dead, a.frame, a.kills),
        std::tie(b.hp, b.aimDir, b.facing, b.anim, b.arrow, b.stocks, b.dead, b.frame, b.kills))
        << i;
    EXPECT_EQ(wire(a.spawnT, TimeScale), wire(b.spawnT, TimeScale)) << i;
    EXPECT_EQ(wire(a.invuln, TimeScale), wire(b.invuln, TimeScale)) << i;
  }
  ASSERT_EQ(got.arrows.size(), want.arrows.size());
  for (std::size_t i = 0; i < want.arrows.size(); ++i) {
    const ArrowPose& a = got.arrows[i];
    const ArrowPose& b = want.arrows[i];
    EXPECT_EQ(std::tie(a.id, a.kind, a.owner, a.launch), std::tie(b.id, b.kind, b.owner, b.launch));
    EXPECT_EQ(wire(a.x, PosScale), wire(b.x, PosScale)) << i;
    EXPECT_EQ(wire(a.y, PosScale), wire(b.y, PosScale)) << i;
    EXPECT_EQ(wire(a.vx), wire(b.vx)) << i;
    EXPECT_EQ(wire(a.vy), wire(b.vy)) << i;
    EXPECT_EQ(wire(a.life, TimeScale), wire(b.life, TimeScale)) << i;
  }
  // The arrival time, the pause flag and the extras are not compared here, so a test that cares
  // about them checks them itself.
  EXPECT_EQ(got.acks, want.acks);
  EXPECT_EQ(got.score, want.score);
  EXPECT_EQ(got.result, want.result);
}

TEST_F(BusyWorld, ReadsBackWholeAndAgainstABaseline) {
  build(30);
  sim.inputSeq = {0, 77, 80, 91};
  const SnapFrame before = capture(100);
  // Twelve updates match the step from tick 100 to 112, and each non-zero input number below also
  // rises by 12 (77 to 89).
  for (int k = 0; k < 12; ++k) sim.update(Tick, nullptr, 0);
  sim.inputSeq = {0, 89, 92, 103};
  sim.score = 4;
  // Needs at least four arrows still in flight after the updates, and the copy of the last one
  // below needs one left.
  sim.arrows.erase(sim.arrows.begin() + 3); // one struck
  Arrow fresh = sim.arrows.back();
  fresh.id = sim.nextId(); // one shot since
  sim.arrows.push_back(fresh);
  sim.players[2].dead = true;
  sim.players[2].spawnT = 0.37;
  const SnapFrame now = capture(112);
  // Stands in for the guest's store of snapshots: it knows one tick and answers null for any
  // other.
  const auto held = [&](long long tick) { return tick == before.tick ? &before : nullptr; };

  struct Case {
    const char* name;
    const SnapFrame* baseline;
  };
  // The order matters: sizes[0] must be the whole form and sizes[1] the one against the baseline
  // for the comparisons at the end.
  const Case cases[] = {{"whole", nullptr}, {"against the snapshot of 12 ticks before", &before}};
  std::size_t sizes[2] = {};
  for (std::size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(cases[c].name);
    std::string text;
    packCompact(text, now, cases[c].baseline, false);
    sizes[c] = text.size();
    const Json m = parseJson(text);
    ASSERT_FALSE(m.is_discarded()) << text;
    ASSERT_TRUE(isCompact(m));
    const std::optional<SnapFrame> back = readCompact(m, 5, held);
    ASSERT_TRUE(back);
    expectSame(*back, now);
    EXPECT_EQ(back->at, 5);
  }
  EXPECT_LT(sizes[0], 1150u) << "four archers and 30 arrows, whole, in one packet";
  // Integer arithmetic: if the whole form took 900 bytes, the other would have to stay below 600.
  EXPECT_LT(sizes[1], sizes[0] * 2 / 3) << "the baseline saves a third at least";
}

TEST_F(BusyWorld, TrapsTheCrownAndTheResultTravel) {
  build(2);
  SnapFrame state = capture(7);
  WorldExtras extras;
  // The three timers cover -1, a running value and exactly 0. The last two must not blur into the
  // first: a "crack" at 0 fills no cells in TileGrid, while one at -1 does.
  extras.traps = {{3, "crack", -1}, {5, "nova", 0.35}, {6, "crack", 0}};
  extras.sudden = SuddenPose{true, 81.25, 470.5, 88.3, 2, true};
  state.extras = extras;
  state.result = "p2";
  std::string text;
  packCompact(text, state, nullptr, true);
  // Packed without a baseline, so reading it back works with no lookup at all.
  const std::optional<SnapFrame> back = readCompact(parseJson(text), 0, nullptr);
  ASSERT_TRUE(back);
  expectSame(*back, state);
  EXPECT_TRUE(back->paused);
  ASSERT_TRUE(back->extras);
  ASSERT_EQ(back->extras->traps.size(), 3u);
  EXPECT_EQ(back->extras->traps[1].platform, 5);
  EXPECT_EQ(back->extras->traps[1].trap, "nova");
  EXPECT_DOUBLE_EQ(back->extras->traps[1].trapT, 0.35);
  EXPECT_DOUBLE_EQ(back->extras->traps[0].trapT, -1);
  EXPECT_DOUBLE_EQ(back->extras->traps[2].trapT, 0);
  ASSERT_TRUE(back->extras->sudden);
  EXPECT_EQ(back->extras->sudden->holder, 2);
  EXPECT_DOUBLE_EQ(back->extras->sudden->crownX, 470.5);
  EXPECT_DOUBLE_EQ(back->extras->sudden->clock, 81.25);
}

TEST_F(BusyWorld, UnreadableSnapshotsAreDropped) {
  build(5);
  const SnapFrame before = capture(10);
  const SnapFrame now = capture(11);
  std::string text;
  // Packed against tick 10, so a reader has to find that snapshot before it can rebuild this one.
  packCompact(text, now, &before, false);
  const Json good = parseJson(text);
  Json cut = good;
  // Twelve characters are three full base64 groups, or 9 bytes, so the text still decodes and it
  // is the missing data that must be noticed.
  cut["d"] = good["d"].get<std::string>().substr(0, 12);
  Json bad = good;
  bad["d"] = "!!not base64";
  struct Case {
    const char* name;
    Json message;
    bool holdsBaseline;
  };
  const Case cases[] = {{"baseline held", good, true},
                        {"baseline not held", good, false},
                        {"bytes cut short", cut, true},
                        {"not base64", bad, true}};
  for (const Case& c : cases) {
    const auto held = [&](long long tick) {
      return c.holdsBaseline && tick == before.tick ? &before : nullptr;
    };
    // Compares pointers, not text: c refers into the same array, so this is true for the first row
    // alone, the one case that must be readable.
    EXPECT_EQ(readCompact(c.message, 0, held).has_value(), c.name == cases[0].name) << c.name;
  }
}

TEST(SnapshotBaselines, TheNewestEverySeatedGuestHolds) {
  struct Case {
    const char* name;
    // Applied in the order listed. Slot 1 naming 14 after 13 must not erase 13, or the second case
    // would find nothing in common with slot 2.
    std::vector<std::pair<int, long long>> acks; // slot, tick said held
    std::vector<int> slots;
    bool whole;
    // -1 means the snapshot was packed without a baseline.
    long long baseline;
  };
  const Case cases[] = {
      {"nobody answered yet", {}, {1, 2}, false, -1},
      {"both hold 13, one also 14", {{1, 13}, {2, 13}, {1, 14}}, {1, 2}, false, 13},
      {"one holds nothing in common", {{1, 13}, {2, 12}, {1, 14}}, {1, 2}, false, -1},
      {"a gone guest is not waited for", {{1, 13}, {1, 14}}, {1}, false, 14},
      {"a final snapshot goes whole", {{1, 14}}, {1}, true, -1},
  };
  for (const Case& c : cases) {
    SnapshotBaselines b;
    std::string out;
    // Packs ticks 10 to 14 first, so that each tick acknowledged below is one already handed over.
    for (long long t = 10; t <= 14; ++t) {
      SnapFrame f;
      f.tick = t;
      b.pack(out, f, {}, false, false);
    }
    for (const auto& [slot, tick] : c.acks) b.acknowledge(slot, tick);
    SnapFrame next;
    next.tick = 15;
    b.pack(out, next, c.slots, c.whole, false);
    // Reads the choice made for tick 15. In the third case slot 1 holds 13 and 14 but slot 2 only
    // 12, so no tick is shared and the result is -1.
    EXPECT_EQ(b.lastBaseline(), c.baseline) << c.name;
  }
}

} // namespace
} // namespace belvane
