// The replay's captured states are what a guest unpacks from the host's message of the same
// world: every member, after the wire's rounding, for worlds that use every part of the message.
#include "game/model/json.hpp"
#include "game/net/sync_codec.hpp"
#include "game/shell/world_capture.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace belvane {
namespace {

using test::ShellFixture;

// Compares exactly, with no tolerance: both sides must have gone through the same rounding. A NaN
// left on either side fails too, since NaN never equals itself.
void expectSamePose(const Pose& a, const Pose& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.vx, b.vx);
  EXPECT_EQ(a.vy, b.vy);
  EXPECT_EQ(a.hp, b.hp);
  EXPECT_EQ(a.aimDir, b.aimDir);
  EXPECT_EQ(a.facing, b.facing);
  EXPECT_EQ(a.anim, b.anim);
  EXPECT_EQ(a.arrow, b.arrow);
  // Equal text is not enough here: both must point at the same characters, so a name copied
  // elsewhere fails.
  EXPECT_EQ(a.arrow.data(), b.arrow.data()); // the table's own storage
  EXPECT_EQ(a.stocks, b.stocks);
  EXPECT_EQ(a.dead, b.dead);
  EXPECT_EQ(a.spawnT, b.spawnT);
  EXPECT_EQ(a.invuln, b.invuln);
  EXPECT_EQ(a.frame, b.frame);
  EXPECT_EQ(a.kills, b.kills);
}

void expectSameArrow(const ArrowPose& a, const ArrowPose& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.vx, b.vx);
  EXPECT_EQ(a.vy, b.vy);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.life, b.life);
  EXPECT_EQ(a.owner, b.owner);
  EXPECT_EQ(a.launch, b.launch);
}

// `captured` against `wire`; an empty extras is the wire's absent one.
void expectSameSnapshot(const SnapFrame& captured, const SnapFrame& wire) {
  // The sizes are asserted before the loops, since those index both sides by the wire's count. A
  // failed assertion leaves only this function.
  EXPECT_EQ(captured.tick, wire.tick);
  ASSERT_EQ(captured.players.size(), wire.players.size());
  for (std::size_t i = 0; i < wire.players.size(); ++i) {
    SCOPED_TRACE(i);
    expectSamePose(captured.players[i], wire.players[i]);
  }
  ASSERT_EQ(captured.arrows.size(), wire.arrows.size());
  for (std::size_t i = 0; i < wire.arrows.size(); ++i) {
    SCOPED_TRACE(i);
    expectSameArrow(captured.arrows[i], wire.arrows[i]);
  }
  EXPECT_EQ(captured.stocks, wire.stocks);
  EXPECT_EQ(captured.score, wire.score);
  EXPECT_EQ(captured.result, wire.result);
  EXPECT_EQ(captured.paused, wire.paused);
  EXPECT_EQ(captured.acks, wire.acks);
  const WorldExtras none;
  const WorldExtras& a = captured.extras ? *captured.extras : none;
  const WorldExtras& b = wire.extras ? *wire.extras : none;
  ASSERT_EQ(a.traps.size(), b.traps.size());
  for (std::size_t i = 0; i < b.traps.size(); ++i) {
    EXPECT_EQ(a.traps[i].platform, b.traps[i].platform);
    EXPECT_EQ(a.traps[i].trap, b.traps[i].trap);
    EXPECT_EQ(a.traps[i].trapT, b.traps[i].trapT);
  }
  // Both sides must agree on having this part before either is dereferenced; when both lack it,
  // the fields are skipped.
  ASSERT_EQ(a.sudden.has_value(), b.sudden.has_value());
  if (a.sudden) {
    EXPECT_EQ(a.sudden->sudden, b.sudden->sudden);
    EXPECT_EQ(a.sudden->clock, b.sudden->clock);
    EXPECT_EQ(a.sudden->crownX, b.sudden->crownX);
    EXPECT_EQ(a.sudden->crownY, b.sudden->crownY);
    EXPECT_EQ(a.sudden->holder, b.sudden->holder);
    EXPECT_EQ(a.sudden->alive, b.sudden->alive);
  }
}

// One state to compare: `arrange` changes a running match in place, and `name` labels its
// failures.
struct World {
  const char* name;
  std::function<void(Simulation&)> arrange;
};

// The fractions are uneven on purpose of the comparison: a path that skipped the wire's rounding
// would keep digits the other one drops.
Arrow arrow(int id, double x, int owner, long long launch) {
  Arrow a;
  a.id = id;
  a.x = x;
  a.y = 40.25;
  a.vx = -310.5;
  a.vy = 12.49;
  a.kind = ArrowTable[2].kind;
  a.life = 1.234;
  a.owner = owner;
  a.launch = launch;
  return a;
}

const World Worlds[] = {
    {"archers between the wire's steps",
     [](Simulation& sim) {
       Actor& p = sim.players[0];
       p.x = 100.05; // half a tenth rounds up
       p.y = -0.05;  // and towards +infinity below zero
       p.vx = 2.5;
       p.vy = std::numeric_limits<double>::quiet_NaN(); // travels as 0
       p.aimDir = 19;
       p.facing = -1;
       p.spawnT = 0.326;
       p.invuln = 0.024;
       p.kills = 3;
       p.stocks = 2;
       p.hp = 1;
       sim.players[1].dead = true;
       sim.inputSeq[1] = 4711;
       sim.score = 1234;
     }},
    {"arrows of archers, of nobody and of a guest's input",
     [](Simulation& sim) {
       // Owners are given as archer ids, not slots, with -1 for nobody; only the last arrow has a
       // launch number other than 0.
       sim.arrows.push_back(arrow(7, 333.33, sim.players[1].id, 0));
       sim.arrows.push_back(arrow(8, 12.04, -1, 0));
       sim.arrows.push_back(arrow(9, 800.96, sim.players[0].id, 88));
     }},
    {"traps idle, armed, nearly spent and spent",
     [](Simulation& sim) {
       sim.rules.traps = true;
       ASSERT_GE(sim.platforms.size(), 4u);
       // One timer per platform, in the order of the world's name: -1 idle, 1.5 armed, 0.001
       // nearly spent, 0 spent. Odd indexes get "nova", so platform 1 is an armed nova and
       // platform 2 a nearly spent crack.
       const double timers[] = {-1, 1.5, 0.001, 0};
       for (std::size_t i = 0; i < 4; ++i) {
         sim.platforms[i].trap = i % 2 ? "nova" : "crack";
         sim.platforms[i].trapT = timers[i];
       }
     }},
    {"the crown held in sudden death",
     [](Simulation& sim) {
       sim.rules.crown = true;
       sim.sudden = true;
       sim.clock = 61.27;
       // Filled by position, so the order must follow the crown's member declarations; the holder
       // is an archer's id.
       sim.crown = {455.55, 88.01, sim.players[1].id, 2, true};
     }},
    {"a decided match",
     [](Simulation& sim) {
       // Set directly rather than by ending the match, so the shell's results handling stays out
       // of the comparison.
       sim.resultKey = "p1";
       sim.result = "Player 2 wins";
     }},
};

// Each world takes two paths from one simulation: packed to text and read back as a guest would,
// and captured directly. No frame runs after `arrange`, so the odd values reach both paths
// untouched by the simulation's step. Both get the same tick, 42, because the snapshots' ticks are
// compared as well.
TEST_F(ShellFixture, ACapturedWorldIsWhatAGuestUnpacksFromTheHostsMessage) {
  for (const World& world : Worlds) {
    SCOPED_TRACE(world.name);
    // Every world starts from a new shell, so traps, crown or result set by one can't leak into
    // the next.
    make();
    shell->play(Mode::DuelLocal);
    frames(3);
    Simulation& sim = shell->sim();
    ASSERT_GE(sim.players.size(), 2u);
    world.arrange(sim);
    std::string text;
    packWorld(text, sim, 42, false);
    const SnapFrame wire = readSnapshot(Json::parse(text), 0);
    SnapFrame captured;
    // Comes before the capture, as the frame is still empty here.
    reserveCapture(captured);
    captureWorld(captured, sim, 42);
    expectSameSnapshot(captured, wire);
  }
}

} // namespace
} // namespace belvane
