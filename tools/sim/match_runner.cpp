#include "tools/sim/match_runner.hpp"

#include "game/model/map_ids.hpp"
#include "game/model/memory_storage.hpp"
#include "game/model/save_data.hpp"
#include "game/replay/state_hash.hpp"
#include "game/sim/seeded_random.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace belvane {

namespace {

constexpr double DodgeReach = 70; // units from an arrow's corner that make it a threat

// Stands in for the input devices: every human slot is flown by the rival AI. In the climb it
// steers towards the nearest live enemy instead, since the AI proper only hunts archers, and
// goes for the King's head, since only stomps bring him down.
class AiPilots final : public InputSource {
public:
  explicit AiPilots(Simulation& sim) : sim_(sim) {}

  // The pilots leave the world untouched: their chances come from `own` and their shot timers
  // are their own, so a recording of their inputs plays the same match again.
  void keepApart(std::uint64_t seed) {
    apart_ = true;
    own_.reseed(seed ^ 0x5bd1e9955bd1e995ull);
  }

  // The world as the players see it for the coming tick: where every archer stood at the end of
  // the last one, and the arrows then in flight. The simulation steps archers in slot order and
  // samples each pilot just before its archer's step, so without this a later slot would aim at
  // where the earlier slots have already moved in this tick, and dodge the arrows they have just
  // loosed, sights no player has.
  void beginTick() {
    seen_.clear();
    for (const Actor& o : sim_.players) seen_.push_back({o.x, o.y, !o.dead && o.spawnT <= 0});
    arrowsSeen_ = sim_.arrows.size(); // shots of this tick are appended after these
  }

  InputFrame sample(int slot, bool twoKeyboard) override {
    if (!apart_ || slot < 0 || slot >= static_cast<int>(sim_.players.size()))
      return decide(slot, twoKeyboard);
    Actor& p = sim_.players[static_cast<std::size_t>(slot)];
    const double aiT = p.aiT;
    p.aiT = timers_[static_cast<std::size_t>(slot)];
    sim_.setRandom([this] { return own_(); });
    const InputFrame f = decide(slot, twoKeyboard);
    sim_.setRandom(world_);
    timers_[static_cast<std::size_t>(slot)] = p.aiT;
    p.aiT = aiT;
    return f;
  }

  void setWorldRandom(RandomSource world) { world_ = std::move(world); }

private:
  InputFrame decide(int slot, bool) {
    if (slot < 0 || slot >= static_cast<int>(sim_.players.size())) return {};
    Actor& p = sim_.players[static_cast<std::size_t>(slot)];
    if (sim_.mode == Mode::Ascent) {
      if (const Actor* king = liveKing()) return stompKing(p, *king);
      if (const Actor* e = nearestEnemy(p)) {
        // Aim at the enemy's middle, and drop through ledges to reach one below.
        InputFrame f = sim_.aiSteer(p, e->cx() - p.w / 2, e->cy() - p.h / 2, Tick);
        f.drop = e->y > p.y + 60;
        return f;
      }
    }
    if (const Seen* t = nearestOpponent(slot)) {
      InputFrame f = sim_.aiSteer(p, t->x, t->y, Tick);
      f.dodgePressed = dodgeSeenArrow(p);
      return f;
    }
    return sim_.aiPlayer(p, Tick);
  }

  const Actor* liveKing() const {
    for (const Actor& e : sim_.enemies) {
      if (e.king && !e.dead) return &e;
    }
    return nullptr;
  }

  // Keep clear of his body while below his head (touching him hurts), climb, and once above
  // him line up over his middle and come down: through a ledge, or off a block's edge. Each
  // stomp bounces the archer back up for the next; letting go of jump keeps the bounce short,
  // so the four stomps fit in the count's window even under low gravity.
  static InputFrame stompKing(const Actor& p, const Actor& king) {
    InputFrame f;
    const double dx = king.cx() - p.cx();
    const int towards = dx >= 0 ? 1 : -1;
    const bool above = p.y + p.h < king.y - 2;
    const double clear = (king.w + p.w) / 2 + 14;
    if (above) {
      f.moveX = std::abs(dx) > 3 ? towards : 0;
      if (p.grounded) {
        f.drop = true;
        if (f.moveX == 0) f.moveX = p.facing;
      }
    } else if (std::abs(dx) < clear) {
      f.moveX = -towards;
    } else if (std::abs(dx) > clear + 48) {
      f.moveX = towards;
    }
    const bool jump = (!above && p.grounded && std::abs(dx) >= clear - 6) ||
                      (!above && !p.grounded && p.vy > 0 && p.jumpsLeft > 0);
    f.jump = jump;
    f.jumpPressed = jump;
    f.jumpReleased = above && p.vy < 0;
    return f;
  }

  // The rival AI's dodge (from difficulty 5: each arrow flying at the archer within reach gives a
  // chance of 0.15 n), over the arrows that were in flight when the tick began.
  bool dodgeSeenArrow(const Actor& p) const {
    const double n = sim_.difficultyN();
    if (n <= 0.4) return false;
    for (std::size_t i = 0; i < arrowsSeen_ && i < sim_.arrows.size(); ++i) {
      const Arrow& a = sim_.arrows[i];
      if (a.dead || a.owner == p.id) continue;
      const double ox = p.x - a.x;
      const double oy = p.y - a.y;
      if (ox * a.vx + oy * a.vy <= 0) continue;
      if (std::sqrt(ox * ox + oy * oy) >= DodgeReach) continue;
      if (sim_.random() < 0.15 * n) return true;
    }
    return false;
  }

  struct Seen {
    double x = 0, y = 0; // top-left corner, units
    bool inPlay = false; // alive and out of its spawn delay
  };

  // The nearest other archer in play at the start of the tick, by top-left corner; the earlier
  // slot on equal distances.
  const Seen* nearestOpponent(int slot) const {
    if (slot >= static_cast<int>(seen_.size())) return nullptr;
    const Seen& me = seen_[static_cast<std::size_t>(slot)];
    const Seen* best = nullptr;
    double bestD = 0;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      const Seen& o = seen_[i];
      if (static_cast<int>(i) == slot || !o.inPlay) continue;
      const double d = (o.x - me.x) * (o.x - me.x) + (o.y - me.y) * (o.y - me.y);
      if (!best || d < bestD) {
        best = &o;
        bestD = d;
      }
    }
    return best;
  }

  const Actor* nearestEnemy(const Actor& p) const {
    const Actor* best = nullptr;
    double bestD = 0;
    for (const Actor& e : sim_.enemies) {
      if (e.dead) continue;
      const double d = (e.x - p.x) * (e.x - p.x) + (e.y - p.y) * (e.y - p.y);
      if (!best || d < bestD) {
        best = &e;
        bestD = d;
      }
    }
    return best;
  }

  Simulation& sim_;
  bool apart_ = false;
  SeededRandom own_;
  RandomSource world_;
  std::array<double, 4> timers_{};
  std::vector<Seen> seen_;
  std::size_t arrowsSeen_ = 0;
};

} // namespace

std::uint64_t matchSeed(const RunOptions& options, int index) {
  return options.seed + static_cast<std::uint64_t>(index);
}

MatchSummary runMatch(const RunOptions& options, std::uint64_t seed, const TickObserver& observer,
                      MatchRecorder* recorder) {
  SeededRandom generator(seed);
  const RandomSource world = [&generator] { return generator(); };
  Simulation sim(world);
  AiPilots pilots(sim);
  if (recorder) {
    pilots.keepApart(seed);
    pilots.setWorldRandom(world);
  }

  sim.rules = options.rules;
  sim.killGoal = options.killGoal;
  sim.aiCount = options.aiCount >= 2 ? 2 : 1;
  sim.fighterCount = options.fighters;
  if (!options.map.empty()) {
    MemoryStorage storage;
    if (std::optional<ArenaDef> def = resolveMap(storage, options.map)) sim.customDef = *def;
  }
  // Local duels size themselves by the pads connected; online duels by fighterCount.
  int pads = 0;
  if (options.mode == Mode::DuelLocal) pads = std::clamp(options.fighters, 2, 4);
  if (options.mode == Mode::DuelOnline) {
    sim.netMode = NetMode::Host;
    sim.localSlot = 0;
  }
  sim.pads = pads;

  SaveData save = defaultSave();
  sim.difficulty = std::clamp(options.difficulty, 1, 10);
  if (recorder) {
    recorder->begin(
        recordingSetup(sim, options.mode, false, save, options.floor, options.map, seed));
  }
  sim.start(options.mode, sim.difficulty, false, save, options.floor);
  if (options.mode == Mode::DuelAi && options.aiCount > 2) {
    // More rivals than the game offers: place them on the same arena as it would.
    sim.fighterCount = std::min(4, options.aiCount + 1);
    sim.loadFloor(sim.floor);
  }

  MatchSummary out;
  out.seed = seed;
  long tick = 0;
  while (tick < options.maxTicks) {
    // A revive comes before the next tick, so a match that falls on its last tick ends fallen.
    if (options.revive && sim.screen == Screen::Results && sim.resultKey == "fell") {
      const CommandRecord revive{WorldCommand::Revive, 0, 0, 0};
      if (recorder) recorder->command(revive);
      applyWorldCommand(sim, revive);
      ++out.revives;
    }
    if (sim.screen != Screen::Playing) break;
    pilots.beginTick();
    if (sim.netMode == NetMode::Host) {
      for (std::size_t s = 0; s < sim.players.size() && s < sim.netInputs.size(); ++s) {
        if (static_cast<int>(s) == sim.localSlot) continue;
        sim.netInputs[s] = pilots.sample(static_cast<int>(s), false);
      }
    }
    InputSource* source = &pilots;
    if (recorder) {
      recorder->beforeStep(sim, &pilots);
      source = recorder;
    }
    sim.update(Tick, source, pads);
    if (recorder) recorder->afterStep(sim);
    sim.audio.clear();
    ++tick;
    if (observer) observer(sim, tick);
  }

  if (recorder) recorder->close(sim);
  out.finished = sim.screen == Screen::Results;
  out.resultKey = sim.resultKey;
  out.result = sim.result;
  out.ticks = tick;
  out.score = sim.score;
  out.floor = sim.floor;
  out.wave = sim.wave;
  for (const Actor& p : sim.players) {
    if (sim.mode == Mode::Ascent && p.slot != 0) continue;
    out.fighters.push_back({p.slot, p.isAi, p.kills, p.stocks, p.score});
  }
  out.stateHash = worldHash(sim);
  return out;
}

} // namespace belvane
