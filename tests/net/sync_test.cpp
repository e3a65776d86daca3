// The edge cases of the input and snapshot sync, each against the real codecs, session and
// Simulation; and the guest-side rules that keep a guest from deciding what only the host may.
#include "../sim/sim_fixture.hpp"
#include "game/model/json.hpp"
#include "game/net/net_session.hpp"
#include "game/net/remote_world.hpp"
#include "game/net/sync_codec.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

// A transport that only records what is sent.
class RecordingTransport final : public Transport {
public:
  void join(std::string_view, std::string_view, std::string_view, bool) override {}
  void broadcast(std::string_view m) override { state.emplace_back(m); }
  void send(std::string_view m) override { reliable.emplace_back(m); }
  void relay(std::string_view m) override { relayed.emplace_back(m); }
  bool hasOpen(Channel) const override { return open; }
  bool directTo(std::string_view) const override { return open; }
  void close() override {}
  std::vector<std::string> state, reliable, relayed;
  bool open = true;
};

struct SessionParts {
  RecordingTransport transport;
  SeededRandom random{5};
  double now = 0;
  NetSession make(NetMode role) {
    return NetSession(
        role, "12345", transport, [this] { return random(); }, [this] { return now; }, {});
  }
};

Json input(long long n, int slot, int bits) {
  return Json{{"t", "i"}, {"n", n}, {"s", slot}, {"x", 0}, {"y", 0}, {"d", 0}, {"b", bits}};
}

Json snapshot(long long k, double x = 100, double vx = 0) {
  std::vector<long long> pose(15, 0);
  pose[0] = static_cast<long long>(x * 10);
  pose[2] = static_cast<long long>(vx);
  pose[4] = 2;
  pose[6] = 1;
  return Json{{"t", "s"}, {"k", k}, {"p", {pose}}, {"a", Json::array()}, {"r", ""}};
}

TEST(InputCodec, RoundingBitsAndTheWayBack) {
  struct Case {
    const char* name;
    InputFrame frame;
    const char* member;
    long long expected;
  };
  InputFrame right;
  right.moveX = 0.996;
  InputFrame hair;
  hair.moveX = -0.004;
  InputFrame held;
  held.jump = held.shoot = held.drop = true;
  InputFrame half;
  half.moveY = -0.505;
  const Case cases[] = {
      {"0.996 rounds to full", right, "x", 100},
      {"-0.004 rounds to none", hair, "x", 0},
      {"halves round upwards", half, "y", -50},
      {"jump, shoot and drop held", held, "b", 265},
  };
  for (const Case& c : cases) {
    std::string text;
    packInput(text, c.frame, 7, 19, 2);
    const Json m = parseJson(text);
    EXPECT_EQ(m[c.member].get<long long>(), c.expected) << c.name << ": " << text;
    EXPECT_EQ(m["d"].get<int>(), 3) << "aim keeps its low four bits";
  }
  std::string text;
  packInput(text, held, 1, 4, 1);
  EXPECT_EQ(text, R"({"t":"i","n":1,"s":1,"x":0,"y":0,"d":4,"b":265})") << "members in order";
  const InputFrame back = unpackInput(parseJson(text));
  EXPECT_TRUE(back.jump && back.shoot && back.drop);
  EXPECT_FALSE(back.jumpPressed || back.shootPressed || back.pausePressed);
  EXPECT_DOUBLE_EQ(back.aimY, 1) << "direction 4 aims down";
}

Json withHistory(Json message, std::vector<std::pair<int, int>> presses) {
  Json h = Json::array();
  for (const auto& [age, bits] : presses) h.push_back({age, bits});
  message["h"] = h;
  return message;
}

TEST(HostInputs, SequenceSeatsAndPressEdges) {
  SessionParts parts;
  NetSession host = parts.make(NetMode::Host);
  host.onRoster({host.selfId, "gaaaaaaa", "gbbbbbbb", "gccccccc", "gddddddd"});
  ASSERT_EQ(host.seatOf("gaaaaaaa"), 1);
  ASSERT_EQ(host.seatOf("gddddddd"), -1) << "a fifth peer gets no seat";

  // An equal sequence number is a duplicate.
  host.onMessage("gaaaaaaa", input(5, 1, BitJump | BitJumpPressed), 0);
  host.onMessage("gaaaaaaa", input(5, 1, BitShoot), 0);
  host.takeInputs();
  EXPECT_TRUE(host.lastRemote[1].jump);
  EXPECT_FALSE(host.lastRemote[1].shoot);
  EXPECT_EQ(host.lastRemoteSeq[1], 5);
  EXPECT_EQ(host.steppedSeq[1], 5) << "the step takes input 5";
  host.consumeEdges();

  // Inputs claiming another seat, or from a peer without one, are dropped.
  host.onMessage("gddddddd", input(9, 1, BitShoot), 0);
  host.onMessage("gbbbbbbb", input(9, 1, BitShoot), 0);
  host.takeInputs();
  EXPECT_FALSE(host.lastRemote[1].shoot);
  EXPECT_EQ(host.lastRemoteSeq[1], 5);
  host.consumeEdges();

  // A jump held across lost inputs starts with exactly one press.
  host.onMessage("gbbbbbbb", input(1, 2, 0), 0);
  host.takeInputs();
  host.consumeEdges();
  // n = 2 carried the press and was lost.
  host.onMessage("gbbbbbbb", input(3, 2, BitJump), 0);
  host.takeInputs();
  EXPECT_TRUE(host.lastRemote[2].jumpPressed) << "re-derived from the held state";
  host.consumeEdges();
  EXPECT_FALSE(host.lastRemote[2].jumpPressed);
  EXPECT_TRUE(host.lastRemote[2].jump) << "held values stay";
  host.takeInputs();
  EXPECT_FALSE(host.lastRemote[2].jumpPressed) << "no new input: held, no second press";
  host.consumeEdges();
  host.onMessage("gbbbbbbb", input(4, 2, BitJump), 0);
  host.takeInputs();
  EXPECT_FALSE(host.lastRemote[2].jumpPressed) << "still held: no second press";
  host.consumeEdges();
  host.onMessage("gbbbbbbb", input(5, 2, 0), 0);
  host.takeInputs();
  EXPECT_TRUE(host.lastRemote[2].jumpReleased);
}

// Inputs that come between two host steps are each stepped once, in order; while more than two
// wait, a step takes two of them, so that the guest does not lag behind for good and none of
// them loses its movement or its press. An input repeats the presses of the inputs before it ("h"),
// so a lost one's press still arrives, and only once.
TEST(HostInputs, EveryPressIsSteppedOnce) {
  struct Case {
    const char* name;
    std::vector<Json> arrive;           // between two steps, in this order
    std::vector<long long> steppedSeqs; // what the next steps take, an early one first
    int jumpPresses;                    // presses the steps see
  };
  const int tap = BitJumpPressed | BitJump;
  const int up = BitJumpReleased;
  const Case cases[] = {
      {"two inputs, one step each", {input(1, 1, tap), input(2, 1, up)}, {1, 2, 2}, 1},
      {"a burst of four: the first step takes two",
       {input(1, 1, tap), input(2, 1, BitJump), input(3, 1, up), input(4, 1, 0)},
       {1, 2, 3, 4},
       1},
      {"the press of a lost input comes with the next",
       {input(1, 1, 0), withHistory(input(3, 1, 0), {{1, BitJumpPressed}, {2, 0}})},
       {1, 3, 3},
       1},
      {"a press repeated by later inputs counts once",
       {input(1, 1, tap), withHistory(input(2, 1, BitJump), {{1, BitJumpPressed}}),
        withHistory(input(3, 1, 0), {{2, BitJumpPressed}, {1, BitJumpReleased}})},
       {1, 2, 3},
       1},
      {"a press of an input already taken is not taken again",
       {input(5, 1, tap), withHistory(input(7, 1, 0), {{2, BitJumpPressed}})},
       {5, 7, 7},
       1},
  };
  for (const Case& c : cases) {
    SessionParts parts;
    NetSession host = parts.make(NetMode::Host);
    host.onRoster({host.selfId, "gaaaaaaa"});
    host.onMessage("gaaaaaaa", input(0, 1, 0), 0); // an earlier input, taken already
    host.takeInputs();
    host.consumeEdges();
    for (const Json& m : c.arrive) host.onMessage("gaaaaaaa", m, 0);
    std::vector<long long> taken;
    int presses = 0;
    for (int k = 0; k < 3; ++k) {
      host.takeInputs();
      if (const std::optional<NumberedInput>& early = host.catchUp[1]) {
        taken.push_back(early->seq);
        presses += early->frame.jumpPressed ? 1 : 0;
      }
      taken.push_back(host.steppedSeq[1]);
      presses += host.lastRemote[1].jumpPressed ? 1 : 0;
      host.consumeEdges();
    }
    EXPECT_EQ(taken, c.steppedSeqs) << c.name;
    EXPECT_EQ(presses, c.jumpPresses) << c.name;
  }
}

TEST(GuestSnapshots, OrderAndTheBuffer) {
  SessionParts parts;
  NetSession guest = parts.make(NetMode::Guest);
  guest.onRoster({"hhost123", guest.selfId}, "hhost123");
  guest.onMessage("hhost123", snapshot(10), 0);
  EXPECT_FALSE(guest.started) << "no seats yet: whose archer would it steer?";
  EXPECT_TRUE(guest.snaps.empty());
  guest.onMessage("hhost123", Json{{"t", "hello"}, {"seats", {{"hhost123", 0}, {"gother12", 1}}}},
                  1);
  guest.onMessage("hhost123", snapshot(10), 1);
  EXPECT_FALSE(guest.started) << "seats without this page: it plays the next match";
  EXPECT_TRUE(guest.waitingForSeat());
  guest.onMessage("hhost123", Json{{"t", "hello"}, {"seats", {{"hhost123", 0}, {guest.selfId, 1}}}},
                  1);
  guest.onMessage("hhost123", snapshot(10), 2);
  guest.onMessage("hhost123", snapshot(12), 2);
  guest.onMessage("hhost123", snapshot(11), 2);
  guest.onMessage("hhost123", snapshot(11), 3);
  const auto ticks = [&] {
    std::vector<long long> out;
    for (const SnapFrame& f : guest.snaps) out.push_back(f.tick);
    return out;
  };
  EXPECT_EQ(ticks(), (std::vector<long long>{10, 11, 12}))
      << "an overtaken snapshot fills its place, a copy is dropped";
  EXPECT_TRUE(guest.started) << "a snapshot after the seats starts a guest that missed \"go\"";
  for (int k = 13; k < 50; ++k) guest.onMessage("hhost123", snapshot(k), k);
  EXPECT_EQ(guest.snaps.size(), MaxSnaps);
  EXPECT_EQ(guest.snaps.front().tick, 50 - static_cast<long long>(MaxSnaps));
  guest.onMessage("hhost123", snapshot(5), 60);
  EXPECT_EQ(guest.snaps.front().tick, 50 - static_cast<long long>(MaxSnaps)) << "older than all";
  guest.onMessage("gother12", snapshot(90), 0);
  EXPECT_EQ(guest.snaps.back().tick, 49) << "only the host's snapshots count";

  // A new match takes no snapshot of the one before.
  guest.markMatchStart();
  guest.onMessage("hhost123", snapshot(48), 0);
  guest.onMessage("hhost123", snapshot(49), 0);
  EXPECT_TRUE(guest.snaps.empty());
  guest.onMessage("hhost123", snapshot(50), 0);
  EXPECT_EQ(guest.snaps.size(), 1u);
}

TEST(GuestSampling, WrapAndSwitch) {
  struct Case {
    const char* name;
    double ax, bx, s, expected;
  };
  const Case cases[] = {
      {"wraps through the edge", 955, 3, 0.5, 959},
      {"a plain blend", 100, 150, 0.5, 125},
      {"a respawn switches at half way: before", 100, 400, 0.4, 100},
      {"a respawn switches at half way: after", 100, 400, 0.5, 400},
  };
  for (const Case& c : cases) {
    Pose a, b;
    a.x = c.ax;
    b.x = c.bx;
    EXPECT_NEAR(lerpPose(a, b, c.s).x, c.expected, 1e-9) << c.name;
  }
  EXPECT_DOUBLE_EQ(wrapDelta(955, 3, 960), 8);
  EXPECT_DOUBLE_EQ(wrapDelta(3, 955, 960), -8);
}

TEST(SnapshotCodec, SpawnTimerTravelsInTwentieths) {
  Simulation sim([] { return 0.5; });
  sim.customDef = test::flatArena();
  sim.fighterCount = 2;
  sim.start(Mode::DuelLocal, 4, false, SaveData{});
  sim.players[1].spawnT = 0.37;
  sim.players[1].x = 955.04;
  std::string text;
  packWorld(text, sim, 42, false);
  const Json m = parseJson(text);
  ASSERT_FALSE(m.is_discarded()) << text;
  EXPECT_EQ(m["p"][1][11].get<int>(), 7);
  EXPECT_EQ(m["p"][1][0].get<int>(), 9550);
  const SnapFrame back = readSnapshot(m, 0);
  EXPECT_DOUBLE_EQ(back.players[1].spawnT, 0.35);
  EXPECT_EQ(back.tick, 42);
  EXPECT_FALSE(m.contains("m")) << "no extras without traps or the crown";
  std::vector<std::string> keys;
  for (const auto& item : m.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"t", "k", "p", "a", "st", "sc", "r", "z", "ak"}));
}

// A guest's world: a duel on the flat arena, this browser in slot 1.
class GuestWorld : public test::SimTest {
protected:
  void SetUp() override {
    sim.customDef = test::flatArena();
    sim.fighterCount = 2;
    sim.netMode = NetMode::Guest;
    sim.localSlot = 1;
    sim.start(Mode::DuelOnline, 4, false, SaveData{});
    for (Actor& p : sim.players) {
      p.spawnT = 0;
      p.invuln = 0;
    }
  }
  SnapFrame hostView() {
    SnapFrame s;
    for (const Actor& p : sim.players) {
      Pose pose;
      pose.x = p.x;
      pose.y = p.y;
      pose.hp = p.hp;
      pose.stocks = p.stocks;
      pose.arrow = "bolt";
      s.players.push_back(pose);
    }
    return s;
  }
};

TEST_F(GuestWorld, OwnArcherKeepsItsPlaceUntilFarOff) {
  struct Case {
    double offset;
    bool snapped;
  };
  for (const Case c : {Case{200, false}, Case{230, true}}) {
    sim.players[1].x = 100;
    sim.players[1].y = 300;
    SnapFrame s = hostView();
    s.players[1].x = 100 + c.offset;
    const RemoteApplied r = applyRemote(sim, s);
    EXPECT_EQ(r.localSnapped, c.snapped) << c.offset;
    EXPECT_DOUBLE_EQ(sim.players[1].x, c.snapped ? 100 + c.offset : 100) << c.offset;
  }
}

TEST_F(GuestWorld, PredictedArrowsGiveWayToTheHostsOwn) {
  struct Case {
    const char* name;
    double distance;
    std::string_view kind;
    bool kept;
  };
  const Case cases[] = {
      {"60 units, same kind", 60, "bolt", false},
      {"80 units, same kind", 80, "bolt", true},
      {"60 units, another kind", 60, "frost", true},
  };
  for (const Case& c : cases) {
    sim.arrows.clear();
    Arrow pred;
    pred.id = 900;
    pred.x = 100;
    pred.y = 200;
    pred.kind = "bolt";
    pred.life = 1;
    pred.pred = true;
    sim.arrows.push_back(pred);
    SnapFrame s = hostView();
    ArrowPose real;
    real.id = 5;
    real.x = 100 + c.distance;
    real.y = 200;
    real.kind = c.kind;
    real.life = 1;
    s.arrows.push_back(real);
    applyRemote(sim, s);
    const bool kept =
        std::any_of(sim.arrows.begin(), sim.arrows.end(), [](const Arrow& a) { return a.pred; });
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(sim.arrows.front().id, 5) << "the host's arrows come first";
  }
}

TEST_F(GuestWorld, DeathsComeWithTheirCallAndSplashOnce) {
  SnapFrame s = hostView();
  s.players[0].dead = true;
  s.players[1].kills = 1;
  sim.audio.clear();
  EXPECT_EQ(applyRemote(sim, s).newlyDead, 1);
  ASSERT_TRUE(sim.deathSplash);
  EXPECT_EQ(sim.deathSplash->slot, 1);
  const int seq = sim.deathSeq;
  EXPECT_EQ(applyRemote(sim, s).newlyDead, 0) << "the same death is not shown twice";
  EXPECT_EQ(sim.deathSeq, seq);
  s.result = "p1";
  applyRemote(sim, s);
  EXPECT_EQ(sim.screen, Screen::Results);
  EXPECT_EQ(sim.result, "You win") << "labelled from this browser's seat";
}

TEST_F(GuestWorld, AStompBouncesButDecidesNothing) {
  Actor& me = sim.players[1];
  Actor& other = sim.players[0];
  other.x = 300;
  other.y = 464;
  other.grounded = true;
  me.x = 300;
  me.y = other.y - me.h + 6;
  me.vy = 300;
  sim.update(test::Dt, &input, 0);
  EXPECT_LT(me.vy, 0) << "the stomper bounces";
  EXPECT_EQ(other.hp, other.maxHp);
  EXPECT_FALSE(other.dead);
  EXPECT_EQ(me.kills, 0);
  EXPECT_FALSE(sim.deathSplash);
  EXPECT_EQ(sim.screen, Screen::Playing);
}

TEST_F(GuestWorld, ATickWithoutASampleSendsNoPress) {
  input.frames[0].jump = true;
  input.frames[0].jumpPressed = true;
  sim.update(test::Dt, &input, 0);
  EXPECT_TRUE(sim.lastLocal.jumpPressed);
  input.frames[0].jumpPressed = true; // pressed again while the world stands still
  sim.hitstop = 0.1;
  sim.update(test::Dt, &input, 0);
  EXPECT_TRUE(sim.lastLocal.jumpPressed) << "the guest's own archer moves through a freeze";
  input.frames[0].jumpPressed = false;
  sim.players[1].dead = true;
  sim.players[1].spawnT = 1;
  sim.hitstop = 0;
  sim.lastLocal.shootPressed = true;
  sim.update(test::Dt, &input, 0);
  EXPECT_FALSE(sim.lastLocal.shootPressed) << "waiting to respawn takes no sample either";
}

} // namespace
} // namespace belvane

namespace belvane {
namespace {

// A guest meets the host's word on its own archer: from the host's pose after input `ack`, as
// the wire rounds it, the inputs after it are stepped again and the archer lands where the
// host's stepping of the same inputs put it, though the guest's own steps had drifted from it.
class Reconcile : public test::SimTest {
protected:
  struct Run {
    Actor host;               // where the host's steps put the archer
    Actor guest;              // the guest's archer after reconciling
    Correction fix;           // what reconciling did
    OwnPrediction prediction; // the guest's kept steps after reconciling
  };

  // `steps` inputs from (x, y); the host's snapshot names input `ack` and the guest's archer
  // began `drift` units to the right of where the host's did.
  Run run(const ArenaDef& arena, double x, double y, const std::vector<InputFrame>& steps,
          std::size_t ack, double drift) {
    startDuel(arena, 2, 0, Mode::DuelOnline);
    Actor start = p(0);
    start.x = x;
    start.y = y;
    start.vx = start.vy = 0;
    start.grounded = false;
    sim.netMode = NetMode::Guest;
    sim.localSlot = 0;
    p(1).spawnT = 60; // out of the way: nobody to land on
    Actor host = start;
    Pose atAck;
    Actor& guest = p(0);
    guest = start;
    OwnPrediction prediction;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      sim.stepPlayer(host, steps[k], test::Dt);
      sim.stepPlayer(guest, steps[k], test::Dt);
      prediction.record(static_cast<long long>(k), steps[k], guest, sim.dropIgnore[0]);
      if (k == 0) {
        // The first word after the archer appears is taken as it is; the drift comes after.
        prediction.reconcile(sim, guest, wire(host), 0);
        guest.x += drift;
      }
      if (k == ack) atAck = wire(host);
    }
    const Correction fix = prediction.reconcile(sim, guest, atAck, static_cast<long long>(ack));
    return {host, guest, fix, prediction};
  }

  // The host's archer as a snapshot carries it.
  static Pose wire(const Actor& a) {
    Pose pose;
    pose.x = std::round(a.x * 10) / 10;
    pose.y = std::round(a.y * 10) / 10;
    pose.vx = std::round(a.vx);
    pose.vy = std::round(a.vy);
    pose.facing = a.facing;
    return pose;
  }

  static InputFrame frame(double moveX, bool jump = false, bool pressed = false) {
    InputFrame f;
    f.moveX = moveX;
    f.jump = jump;
    f.jumpPressed = pressed;
    return f;
  }
};

TEST_F(Reconcile, ReplayedInputsLandWhereTheHostPutTheArcher) {
  ArenaDef walled = test::emptyArena();
  walled.platforms.push_back(makePlatform(0, 500, 960, 40, false, 0, "brick"));
  walled.platforms.push_back(makePlatform(500, 0, 40, 500, false, 0, "brick"));
  struct Case {
    const char* name;
    const ArenaDef& arena;
    double x, y;
    std::vector<InputFrame> steps;
  };
  std::vector<InputFrame> running(50, frame(1));
  running.resize(70, frame(0));
  std::vector<InputFrame> jumping(70, frame(-1));
  jumping[5] = frame(-1, true, true);
  for (int k = 6; k < 14; ++k) jumping[static_cast<std::size_t>(k)] = frame(-1, true);
  jumping[30] = frame(-1, true, true); // the jump in the air
  std::vector<InputFrame> wallJump(20, frame(1));
  wallJump.push_back(frame(1, true, true));
  wallJump.resize(70, frame(-1, true));
  const ArenaDef flat = test::flatArena();
  const Case cases[] = {
      {"running and stopping", flat, 300, 440, running},
      {"a jump and a jump in the air", flat, 600, 440, jumping},
      {"a wall jump", walled, 440, 300, wallJump},
      {"running through the wrap", flat, 880, 440, running},
  };
  for (const Case& c : cases) {
    const Run r = run(c.arena, c.x, c.y, c.steps, 3, 6);
    EXPECT_TRUE(r.fix.applied) << c.name;
    EXPECT_FALSE(r.fix.snapped) << c.name;
    EXPECT_NEAR(wrapDelta(r.host.x, r.guest.x, ArenaW), 0, 0.5) << c.name;
    EXPECT_NEAR(wrapDelta(r.host.y, r.guest.y, ArenaH), 0, 0.5) << c.name;
    EXPECT_NEAR(std::hypot(r.guest.nudgeX, r.guest.nudgeY), r.fix.distance, 1e-6)
        << c.name << ": drawn where it was, then eased";
  }
}

TEST_F(Reconcile, ATeleportSnapsAndAnUnknownInputChangesNothing) {
  const std::vector<InputFrame> steps(30, frame(1));
  Run far = run(test::flatArena(), 300, 440, steps, 10, 200);
  EXPECT_TRUE(far.fix.snapped);
  EXPECT_EQ(far.guest.nudgeX, 0) << "a jump is shown at once";
  EXPECT_NEAR(far.guest.x, far.host.x, 0.5);
  // More steps than the guest keeps: the word on the newest applies, a word on a step pushed out
  // of its history, or on one it never took, changes nothing.
  const std::vector<InputFrame> many(PredictionHistory + 10, frame(1));
  Run kept = run(test::flatArena(), 300, 440, many, many.size() - 5, 6);
  ASSERT_TRUE(kept.fix.applied);
  const Actor before = kept.guest;
  for (const long long ack : {3LL, 7LL, 100000LL}) {
    EXPECT_FALSE(kept.prediction.reconcile(sim, kept.guest, wire(kept.host), ack).applied) << ack;
    EXPECT_EQ(kept.guest.x, before.x) << ack;
    EXPECT_EQ(kept.guest.y, before.y) << ack;
  }
  const long long newest = static_cast<long long>(many.size()) - 1;
  EXPECT_TRUE(kept.prediction.reconcile(sim, kept.guest, wire(kept.host), newest).applied)
      << "the newest step is still kept";
}

} // namespace
} // namespace belvane
