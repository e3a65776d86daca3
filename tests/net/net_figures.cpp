// Figures of online play, printed for the closing notes (not a test):
//   build/release/tests/net/net_figures [build/figures/robustness.json]
// snapshot sizes, the host's time per step to pack and queue its snapshot, how often a guest's
// own archer is snapped back to the host's position at 0 % and 20 % loss, and per link
// condition what a guest draws of the host's running archer (still and skipped frames, the
// longest freeze), its own archer's corrections and its snapshot download. The per-condition
// figures are merged into the JSON file under "native".
#include "drawn_motion.hpp"
#include "game/net/compact_snapshot.hpp"
#include "game/net/online_steps.hpp"
#include "game/net/sync_codec.hpp"
#include "game/shell/world_capture.hpp"
#include "mem_net.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace belvane;

namespace {

// A host's world with `archers` archers and `arrows` arrows in flight.
std::unique_ptr<test::Browser> busyHost(int archers, int arrows) {
  auto b = std::make_unique<test::Browser>(5);
  Simulation& sim = b->sim();
  // Set before start, so the match begins with this many archers. The arrow loop below relies on
  // it: it takes owners by i % archers, so archers must be above zero whenever arrows is, and
  // players must hold at least that many.
  sim.fighterCount = archers;
  sim.netMode = NetMode::Host;
  sim.killGoal = 10;
  sim.start(Mode::DuelOnline, 4, false, SaveData{});
  for (int i = 0; i < arrows; ++i) {
    Arrow a;
    a.id = sim.nextId();
    // Spreads the arrows out, with x never a whole number: arrow 0 is at (0.37, 100) and arrow 29
    // at (870.37, 311.7). Even ones fly left and odd ones right, while vy climbs from -120 by 9 an
    // arrow and turns positive at arrow 14.
    a.x = 30.0 * i + 0.37;
    a.y = 100 + 7.3 * i;
    a.vx = i % 2 ? 640 : -640;
    a.vy = -120 + 9 * i;
    a.kind = ArrowTable[static_cast<std::size_t>(i) % ArrowTable.size()].kind;
    a.owner = sim.players[static_cast<std::size_t>(i % archers)].id;
    a.life = 1.8;
    sim.arrows.push_back(a);
  }
  for (Actor& p : sim.players) {
    p.x += 0.37;
    p.vx = 212;
    p.vy = -377;
  }
  return b;
}

std::size_t snapshotBytes(int archers, int arrows) {
  // The world is packed exactly as built, without a step in between, so the size depends only on
  // the two counts.
  auto b = busyHost(archers, arrows);
  std::string out;
  packWorld(out, b->sim(), 123456, false);
  return out.size();
}

// The compact message of the same world, whole and against the snapshot of 12 ticks before
// (a baseline a round trip of 200 ms old).
std::pair<std::size_t, std::size_t> compactBytes(int archers, int arrows) {
  auto b = busyHost(archers, arrows);
  SnapFrame before;
  captureWorld(before, b->sim(), 100);
  // Twelve steps without input, matching the tick labels 100 and 112. Change one and the other
  // must follow, or the delta would span a different time than its ticks say.
  for (int k = 0; k < 12; ++k) b->sim().update(Tick, nullptr, 0);
  SnapFrame now;
  captureWorld(now, b->sim(), 112);
  std::string whole;
  std::string delta;
  // Both messages pack the same frame, so their difference in size comes from the baseline alone:
  // null gives the whole message, &before the delta.
  packCompact(whole, now, nullptr, false);
  packCompact(delta, now, &before, false);
  return {whole.size(), delta.size()};
}

Json conditionFigures(const char* name, test::Conditions cond, bool relayOnly) {
  const double seconds = 20;
  const test::GuestView v = test::watchGuest(cond, seconds, relayOnly);
  const auto round2 = [](double x) { return std::round(x * 100) / 100; };
  // The shares are fractions, so they are rounded as percentages and divided back, which keeps
  // four decimals: 0.01234 becomes 1.234, then 1.23, then 0.0123. Plain round2 would leave 0.01.
  Json out = {{"remoteStallShare", round2(v.remote.stallShare() * 100) / 100},
              {"remoteSkipShare", round2(v.remote.skipShare() * 100) / 100},
              {"remoteRunningFrames", v.remote.runningFrames},
              {"longestRemoteFreezeMs", round2(v.remote.longestFreezeMs)},
              {"largestRemoteStep", round2(v.remote.largestStep)},
              {"ownSnapBacks", v.snapBacks},
              {"largestOwnCorrection", round2(v.largestCorrection)},
              {"snapshotBytes", round2(v.snapshotBytes)},
              {"kbPerSecond", round2(v.kbPerSecond)}};
  // These two keys exist only for a condition with a blackout; a reader of the JSON must expect
  // them to be absent elsewhere.
  if (cond.blackoutMs > 0) {
    out["blackoutFreezeMs"] = round2(v.remote.blackoutFreezeMs);
    out["blackoutStillFrames"] = v.remote.blackoutStalls;
  }
  std::printf("%-34s %s\n", name, dumpJson(out).c_str());
  return out;
}

// Times netAfterStep alone: the loop never updates the simulation, so the cost of stepping the
// world stays out of the figure.
void packTime() {
  auto b = busyHost(4, 30);
  QueueTransport link;
  NetSession net(
      NetMode::Host, "12345", link, [] { return 0.5; }, [] { return 0.0; }, {});
  link.setOpen(link.serial(), true, true);
  Simulation& sim = b->sim();
  const int steps = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    netAfterStep(net, sim, Screen::Playing);
    // Without draining, the queue would grow through all 20000 steps. The 5000 drains fall inside
    // the timed span, so the average includes their share.
    if (i % 4 == 3) link.drain(); // the page drains once per frame
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("host pack + send per step (4 archers, 30 arrows): %.2f us\n", us / steps);
}

void snapBacks(double loss) {
  test::Conditions cond;
  cond.loss = loss;
  // Duplicates and reordering come in together with loss, so the run at 0 is a plain link and the
  // one at 0.2 measures all three at once.
  cond.duplicate = loss > 0 ? 0.05 : 0;
  cond.reorder = loss > 0 ? 0.2 : 0;
  test::MemNet net(cond);
  test::Browser& host = net.add(1);
  test::Browser& guest = net.add(2);
  host.shell->hostOnline(std::string("duel"), 25);
  net.frame();
  guest.shell->joinOnline(host.net()->code);
  net.until([&] { return host.net()->roster == 2; });
  host.shell->startOnline();
  // The guest enters play later than the host's call, so the script waits for the guest's own
  // screen.
  net.until([&] { return guest.sim().screen == Screen::Playing; });
  const std::vector<std::vector<std::string>> script = {
      {"KeyD"}, {"KeyD", "Space"},     {"KeyA"},        {"KeyA", "KeyW"}, {"KeyS", "Space"},
      {},       {"ShiftLeft", "KeyD"}, {"KeyA", "KeyJ"}};
  const int seconds = 120;
  // Each round holds its keys for 15 frames, a quarter of a second at 60 frames a second: 480
  // rounds make the 120 s, and the eight-entry script repeats every 2 s.
  for (int s = 0; s < seconds * 4; ++s) {
    guest.input().setKeys(script[static_cast<std::size_t>(s) % script.size()]);
    // The host runs three entries ahead: in round 0 the guest plays entry 0 and the host entry 3,
    // in round 6 they play 6 and 1. The two never hold the same keys.
    host.input().setKeys(script[static_cast<std::size_t>(s + 3) % script.size()]);
    net.frames(15);
  }
  std::printf("guest snap-backs at %2.0f %% loss: %d in %d s of play (%d snapshots applied)\n",
              loss * 100, guest.shell->snapBacks(), seconds, guest.shell->snapsApplied());
}

} // namespace

int main(int argc, char** argv) {
  std::printf("snapshot size, 2 archers, no arrows: %zu bytes per tick\n", snapshotBytes(2, 0));
  std::printf("snapshot size, 4 archers, 30 arrows: %zu bytes per tick\n", snapshotBytes(4, 30));
  const auto [whole, delta] = compactBytes(4, 30);
  std::printf("compact, 4 archers, 30 arrows: %zu bytes whole, %zu against 12 ticks before\n",
              whole, delta);
  Json figures = {{"compactBytes4x30", {{"whole", whole}, {"against12TicksBefore", delta}}}};
  using test::internetLink;
  figures["clean"] = conditionFigures("clean", test::Conditions{}, false);
  figures["rtt100ms-5pct"] =
      conditionFigures("100 ms, 5 % lost", internetLink(100, 10, 0.05), false);
  figures["rtt200ms-10pct"] =
      conditionFigures("200 ms, 10 % lost", internetLink(200, 20, 0.10), false);
  figures["rtt200ms-10pct-blackout400ms"] = conditionFigures(
      "200 ms, 10 % lost, 400 ms blackout", internetLink(200, 20, 0.10, 400), false);
  figures["relayOnly"] = conditionFigures("relay only", test::Conditions{}, true);
  // The default path is relative, so it depends on the directory the program is started from.
  const std::string path = argc > 1 ? argv[1] : "build/figures/robustness.json";
  Json all = Json::object();
  // Starts from what the file already holds, so that entries written by others survive. A file
  // that can't be opened, or whose JSON is not an object, leaves all empty. The input stream
  // closes with this block, before the same path is opened for writing.
  if (std::ifstream in(path); in) {
    std::stringstream text;
    text << in.rdbuf();
    const Json old = parseJson(text.str());
    if (old.is_object()) all = old;
  }
  // Replaces the whole "native" entry, so conditions dropped from this program don't linger from
  // an earlier run.
  all["native"] = figures;
  // An output stream creates the file but not its directories.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << all.dump(2) << "\n";
  std::printf("written to %s\n", path.c_str());
  // The timing and the snap-back counts come after the file is written: they are only printed and
  // never reach the JSON.
  packTime();
  snapBacks(0);
  snapBacks(0.2);
  return 0;
}
