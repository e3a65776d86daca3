// Match flow: starting a match, loading floors, the order of one update step, deaths,
// respawns, stocks, kill goals and the end of a match with its result text.
#include "game/sim/simulation.hpp"

#include "game/model/builtin_arenas.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

constexpr double BannerFloor = 1.6;      // s, a floor's name banner
constexpr double BannerDuel = 1.4;       // s, a duel's lead-in banner
constexpr double BannerWave = 1.1;       // s, "Next wave"
constexpr double SpawnGap = 0.28;        // s between two enemies of a wave
constexpr double RespawnDelay = 1.1;     // s from a death to the respawn
constexpr double SplashTime = 0.92;      // s a death splash stays shown
constexpr double SpawnInvuln = 1.2;      // s of invulnerability after (re)spawning
constexpr double ArcherSpawnDelay = 0.4; // s before a new archer moves

// Room the lists keep for any match, and what each enemy of a floor adds to it: the arena's own
// counts size the pools at every floor load, so a designed arena with more enemies than a
// built-in floor never makes the step grow a list.
constexpr std::size_t BaseBodies = 72;      // archers and enemies in the body index
constexpr std::size_t BaseArrows = 256;     // arrows in flight
constexpr std::size_t BaseParticles = 2048; // sparks, rings and texts
constexpr std::size_t BasePickups = 32;     // pickups lying about
constexpr std::size_t BaseSpawnQ = 16;      // enemies waiting to enter
constexpr std::size_t ArrowsPerEnemy = 10;  // a rival at difficulty 10 fires every 0.2 s, 2-s bolts
constexpr std::size_t ParticlesPerEnemy = 24; // its bolts' sparks on walls, its hits and its death
constexpr std::size_t PickupsPerEnemy = 1;    // every kill may drop one
constexpr std::size_t ExtraEnemies = 1;       // the King, or a designed arena's stand-in slime

} // namespace

// Slot 2 gives "p2", the form of winner key that labelResult takes apart again.
std::string slotKey(int slot) {
  return std::string{'p', static_cast<char>('0' + slot % 10)};
}

// An unknown kind falls back to the first table row, so callers never have to handle a missing
// spec.
const ArrowSpec& arrowSpec(std::string_view kind) {
  const ArrowSpec* s = findArrowSpec(kind);
  return s ? *s : ArrowTable[0];
}

// The view returned comes from the table row and not from the argument, so an archer can keep it
// after the caller's string is gone.
std::string_view internArrowKind(std::string_view kind) {
  return arrowSpec(kind).kind;
}

Simulation::Simulation(RandomSource random) : random_(std::move(random)) {
  // Room for a busy match, so the step does not grow its lists in play.
  players.reserve(4);
  enemies.reserve(BaseBodies - 4);
  arrows.reserve(BaseArrows);
  particles.reserve(BaseParticles);
  pickups.reserve(BasePickups);
  spawnQ.reserve(BaseSpawnQ);
  platforms.reserve(64);
  hitBuf.reserve(BaseBodies);
  trails.reserve(512);
  torches.reserve(5);
  banner.reserve(64); // every banner text fits: showing one never allocates
  bodies.reserve(BaseBodies);
}

// Sizes the lists from the arena's waves. In Ascent, waves of 3 and 5 enemies give 8 spawns and
// room for 9, so arrows get 256 + 90 = 346 places, particles 2048 + 216 = 2264 and the spawn queue
// 5 + 1 = 6.
void Simulation::reservePools(const ArenaDef& a) {
  // Dead enemies stay listed until the next floor load, so a floor's list holds every enemy of
  // its waves at the end. Duels play no waves.
  std::size_t spawns = 0;
  std::size_t largestWave = 0;
  if (mode == Mode::Ascent) {
    for (const Wave& w : a.waves) {
      spawns += w.size();
      largestWave = std::max(largestWave, w.size());
    }
  }
  const std::size_t enemyRoom = spawns + ExtraEnemies;
  // Uses the capacity and not the size, because loadFloor calls this before it has rebuilt the
  // archers.
  const std::size_t bodyRoom = players.capacity() + enemyRoom;
  // reserve only ever grows a list, so a big arena's room stays for the smaller ones after it.
  enemies.reserve(enemyRoom);
  spawnQ.reserve(largestWave + 1);
  platforms.reserve(a.platforms.size());
  bodies.reserve(bodyRoom);
  hitBuf.reserve(bodyRoom);
  arrows.reserve(BaseArrows + ArrowsPerEnemy * enemyRoom);
  particles.reserve(BaseParticles + ParticlesPerEnemy * enemyRoom);
  pickups.reserve(BasePickups + PickupsPerEnemy * enemyRoom);
}

// Looked up afresh on each call from the custom arena, mode and floor, so a change to any of these
// can switch the arena under code that still expects the loaded one.
const ArenaDef& Simulation::arena() const {
  return arenaInPlay(customDef ? &*customDef : nullptr, modeId(mode), floor);
}

const FloorThemeColors& Simulation::theme() const {
  return floorTheme(arena().theme);
}

// The pointer goes into the players list and is stale once loadFloor rebuilds it; an id that is
// not found gives null.
Actor* Simulation::playerById(int id) {
  for (Actor& p : players) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// A slot past the end falls back to the first archer, while a negative slot gives null: in a match
// of two, slot 3 yields players[0] and slot -1 yields nothing.
Actor* Simulation::localPlayer() {
  if (localSlot >= 0 && localSlot < static_cast<int>(players.size())) return &players[localSlot];
  // A page that only watches an online match has no archer of its own.
  return players.empty() || localSlot < 0 ? nullptr : &players[0];
}

// Resets the match state first and loads the floor last, because loadFloor and makePlayer read the
// mode, the unlocked arrows and the fighter count set here. Only Ascent can resume a saved score
// and floor; a duel ignores the resume flag.
void Simulation::start(Mode m, int diff, bool resume, const SaveData& save, int startFloor) {
  ++starts;
  mode = m;
  difficulty = diff;
  best = save.bestScore;
  unlocked.clear();
  for (const std::string& k : save.unlocked) {
    // Saved names that the arrow table does not know are dropped, and the view kept is the
    // table's, so it outlives the save data.
    if (const ArrowSpec* s = findArrowSpec(k)) unlocked.push_back(s->kind);
  }
  if (resume && mode == Mode::Ascent) {
    score = save.ascentScore;
    floor = save.ascentFloor;
  } else {
    score = 0;
    floor = startFloor;
  }
  combo = 0;
  result.clear();
  resultKey.clear();
  screen = Screen::Playing;
  clock = 0;
  sudden = false;
  deathSplash.reset();
  deathSplashT = 0;
  crown = Crown{};
  // The first storm's countdown starts between 7 and 11 s. The draw is taken even with the storm
  // rule off, so removing it would shift each later draw of a replay.
  stormT = 7 + random() * 4;
  stormWarn = 0;
  goldT = 3.5;
  ghostBuf.clear();
  ghost.reset();
  ghostI = 0;
  kingDone = false;
  trails.clear();

  switch (mode) {
  case Mode::DuelOnline:
    fighterCount = std::clamp(fighterCount, 2, 4);
    break;
  case Mode::DuelLocal:
    // The pad count sets the number of fighters within 2 to 4: no pads still give two, three give
    // three and six give four.
    fighterCount = std::clamp(pads, 2, 4);
    break;
  case Mode::DuelAi:
    fighterCount = aiCount == 2 ? 3 : 2;
    break;
  case Mode::Ascent:
    fighterCount = 2;
    break;
  }
  p2active = mode == Mode::DuelLocal || mode == Mode::DuelOnline || pads >= 2;
  twoKeyboard = mode == Mode::DuelLocal && pads < 2;
  loadFloor(floor);
}

// Sets the floor before it asks for the arena, since arena() depends on it. Archers are built
// anew, so health, kills, streak and stocks do not carry over from floor to floor, and references
// into the old lists must not be used afterwards.
void Simulation::loadFloor(int n) {
  floor = n;
  const ArenaDef& a = arena();
  floorName = a.name;
  bgName = a.bg;
  wrapY = a.wrapY;
  pits = a.pits;
  reservePools(a);

  platforms.clear();
  for (const PlatformDef& def : a.platforms) {
    Platform p;
    // Assigning through the base part copies the arena's own fields and leaves the rest of the
    // Platform at its defaults, ready for dealTrap.
    static_cast<PlatformDef&>(p) = def;
    p.theme = a.theme;
    dealTrap(p);
    platforms.push_back(std::move(p));
  }

  torches.clear();
  // Only solid platforms wider than 70 units carry a torch, centred and 10 units above the top,
  // and at most five are lit. An arena with none gets two at fixed places.
  for (const Platform& p : platforms) {
    if (torches.size() >= 5) break;
    if (p.w > 70 && !p.oneWay) torches.push_back({p.x + p.w / 2, p.y - 10});
  }
  if (torches.empty()) {
    torches.push_back({240, 120});
    torches.push_back({720, 120});
  }

  tiles.build(platforms);
  enemies.clear();
  arrows.clear();
  ownShotHigh = 0;
  pastBodies = {};
  pastAt = 0;
  particles.clear();
  pickups.clear();
  wave = 0;
  spawnQ.clear();

  // The newest unlock, last in the list, is the arrow each archer starts with.
  const std::string_view kind = unlocked.empty() ? std::string_view("bolt") : unlocked.back();
  players.clear();
  if (mode == Mode::Ascent) {
    players.push_back(makePlayer(0, a.p1.x, a.p1.y, false, kind));
    // Slot 1 stays filled in Ascent by a dead archer. Having no stocks keeps it out of the respawn
    // branch of stepArchers, and being dead keeps enemies that ask nearestPlayer from choosing it.
    Actor placeholder = makePlayer(1, a.p2.x, a.p2.y, true, "bolt");
    placeholder.hp = 0;
    placeholder.dead = true;
    placeholder.stocks = 0;
    players.push_back(placeholder);
  } else {
    for (int t = 0; t < fighterCount; ++t) {
      const SpawnPoint sp = spawnPoint(a, t);
      players.push_back(makePlayer(t, sp.x, sp.y, mode == Mode::DuelAi && t > 0, kind));
    }
  }

  if (mode == Mode::Ascent) {
    queueWave(0);
    // A custom arena without a first wave gets one slime; otherwise checkWaves would find nothing
    // alive or queued and move on at once.
    if (customDef && spawnQ.empty()) {
      spawnQ.push_back(WaveSpawn{"slime", 460, 80});
      spawnT = 0.15;
    }
    banner = a.name + (a.wrapY ? " \u00b7 pits wrap" : "");
    bannerT = BannerFloor;
  } else {
    std::string lead;
    if (mode == Mode::DuelAi) {
      lead = aiCount == 2 ? "Versus 2 AI" : "Versus AI";
    } else if (mode == Mode::DuelOnline) {
      lead = "Online";
    } else {
      lead = "Local duel";
    }
    banner = lead + " \u00b7 first to " + std::to_string(killGoal > 0 ? killGoal : 5);
    bannerT = BannerDuel;
  }
  burst(a.p1.x + 10, a.p1.y + 10, slotColor(0).hex, 14);
}

// Needs mode and killGoal already set, as they decide the stocks. A duel with a kill goal gets 99,
// because stepArchers respawns only archers that have stocks left, while the goal is what ends the
// match.
Actor Simulation::makePlayer(int slot, double x, double y, bool isAi, std::string_view kind) {
  Actor p;
  p.id = nextId();
  p.x = x;
  p.y = y;
  p.w = ArcherTuning.w;
  p.h = ArcherTuning.h;
  p.hp = p.maxHp = ArcherTuning.hp;
  p.jumpsLeft = ArcherTuning.maxJumps;
  p.slot = slot;
  p.isAi = isAi;
  p.arrow = internArrowKind(kind);
  p.aimX = slot == 0 ? 1 : -1;
  p.aimY = 0;
  p.aimDir = slot == 0 ? 0 : 8;
  p.facing = slot == 0 ? 1 : -1;
  if (mode == Mode::Ascent) {
    p.stocks = 3;
  } else {
    p.stocks = killGoal > 0 ? 99 : 5;
  }
  p.spawnT = ArcherSpawnDelay;
  p.invuln = SpawnInvuln;
  dressPlayer(p);
  return p;
}

// Scales the tuning size and not the current one, so repeated calls do not compound; titan and
// pixie together give 1.52 * 0.58 = 0.88 of normal. The bottom edge the archer had on entry is
// kept, so growth goes upwards and not into the floor.
void Simulation::dressPlayer(Actor& p) const {
  double f = 1;
  if (rules.titan) f *= 1.52;
  if (rules.pixie) f *= 0.58;
  const double bottom = p.y + p.h;
  p.w = ArcherTuning.w * f;
  p.h = ArcherTuning.h * f;
  p.y = bottom - p.h;
  if (rules.phoenix) p.phoenix = true;
}

// Shake, banner, splash and combo timers run on any screen, while play itself stops outside
// Playing and during hit-stop. In a normal step archers move before mutators, enemies and arrows.
// A guest leaves after its predicted arrows, so enemies, hits, pickups and waves are not decided
// there.
void Simulation::update(double dt, InputSource* hub, int padCount) {
  pads = padCount;
  // A step that takes no sample of the local archer (hit-stop, a respawn wait, another screen)
  // must not repeat the last sample's presses: online they would be sent again.
  lastLocal.jumpPressed = lastLocal.jumpReleased = lastLocal.shootPressed = false;
  lastLocal.dodgePressed = lastLocal.cycleLeft = lastLocal.cycleRight = false;
  lastLocal.pausePressed = lastLocal.confirmPressed = lastLocal.backPressed = false;
  time += dt;
  trauma = std::max(0.0, trauma - 1.8 * dt);
  bannerT = std::max(0.0, bannerT - dt);
  if (deathSplashT > 0) {
    deathSplashT = std::max(0.0, deathSplashT - dt);
    if (deathSplashT <= 0) deathSplash.reset();
  }
  comboT -= dt;
  if (comboT <= 0) combo = 0;
  if (screen != Screen::Playing) return;

  if (hitstop > 0) {
    hitstop = std::max(0.0, hitstop - dt);
    // Offline, hit-stop freezes everybody. Online, the archers chosen by movesThroughFreeze keep
    // moving, so their numbered inputs are still used up.
    if (netMode != NetMode::None) {
      stepArchers(dt, hub, true);
      resolveStomps(true);
    }
    return;
  }

  if (mode == Mode::Ascent) stepSpawnQueue(dt);

  if (netMode == NetMode::Host) {
    // A guest's pause takes hold from the next update on; this step still runs, apart from the
    // wave check, which requires the Playing screen.
    for (const InputFrame& f : netInputs) {
      if (f.pausePressed) screen = Screen::Paused;
    }
  }

  stepArchers(dt, hub);
  resolveStomps();
  for (Actor& p : players) {
    if (!p.dead) armTraps(p);
  }
  stepMutators(dt);
  stepParticles(dt);

  if (isGuest()) {
    flyPredictedArrows(dt);
    return;
  }

  stepEnemyPasses(dt);
  fillBodies();
  stepArrows(dt);
  stepPickups(dt);

  // A dead enemy stays listed until its flash runs out. Erasing shifts the enemies behind it, so
  // it waits until the passes over them are done.
  std::erase_if(enemies, [](const Actor& e) { return e.dead && e.flash <= 0; });

  // A death earlier in this step may already have ended the run, and the screen test keeps a
  // cleared wave from then loading the next floor.
  if (mode == Mode::Ascent && screen == Screen::Playing) checkWaves();
}

// Lets in at most one enemy per step. The timer stands still while the queue is empty, and a kind
// that makeEnemy turns down still uses up its entry and its 0.28 s gap.
void Simulation::stepSpawnQueue(double dt) {
  if (spawnQ.empty()) return;
  spawnT -= dt;
  if (spawnT > 0) return;
  // Taken as a copy, because the erase below destroys the queue's front entry.
  const WaveSpawn s = spawnQ.front();
  spawnQ.erase(spawnQ.begin());
  if (std::optional<Actor> e = makeEnemy(s.kind, s.x, s.y)) enemies.push_back(*e);
  spawnT = SpawnGap;
  spark(s.x, s.y, "#f2f0eb", 6);
}

// Host and guest must agree on who moves. With the host in slot 0 and a guest in slot 1, the host
// lets slot 1 move and the guest lets its own slot 1 move, while slot 0 is frozen on both sides.
bool Simulation::movesThroughFreeze(const Actor& p) const {
  if (netMode == NetMode::None || p.isAi || p.dead || p.spawnT > 0) return false;
  return isGuest() ? p.slot == localSlot : p.slot != localSlot;
}

// Picks an input for each archer and steps it. A guest steps only its own archer, and archers
// marked away are passed over.
void Simulation::stepArchers(double dt, InputSource* hub, bool frozen) {
  for (std::size_t i = 0; i < players.size(); ++i) {
    Actor& p = players[i];
    if (p.away || (isGuest() && p.slot != localSlot)) continue;
    if (frozen && !movesThroughFreeze(p)) continue;
    // Host: a guest whose next input is a moment late waits for it rather than guess.
    if (netMode == NetMode::Host && p.slot >= 0 && p.slot < static_cast<int>(netWaits.size()) &&
        netWaits[static_cast<std::size_t>(p.slot)] && !p.dead && p.spawnT <= 0) {
      continue;
    }
    // A guest does not count down or respawn by itself; only the host or an offline match brings
    // an archer back.
    if (p.dead && p.stocks > 0 && p.spawnT > 0) {
      if (isGuest()) continue;
      p.spawnT -= dt;
      if (p.spawnT <= 0) respawn(p);
      continue;
    }

    InputFrame f;
    // A dead archer without stocks gets this far too, so the Ascent placeholder can still draw
    // random numbers in aiPlayer; skipping it would change a replay's sequence.
    if (p.isAi) {
      f = aiPlayer(p, dt);
    } else if (netMode != NetMode::None) {
      if (p.slot == localSlot) {
        f = hub ? hub->sample(0, false) : InputFrame{};
        lastLocal = f;
      } else if (p.slot >= 0 && p.slot < static_cast<int>(netInputs.size())) {
        f = netInputs[p.slot];
        const auto slot = static_cast<std::size_t>(p.slot);
        // A waiting catch-up input is played first, as a whole extra step, so this archer advances
        // by 2 * dt in the tick. The slot's sequence number is then put back for the current
        // input.
        if (const std::optional<NumberedInput>& early = netCatchUp[slot]) {
          const long long seq = inputSeq[slot];
          inputSeq[slot] = early->seq; // the shots it fires carry their own input's number
          stepPlayer(p, early->frame, dt);
          inputSeq[slot] = seq;
        }
      }
    } else {
      f = hub ? hub->sample(p.slot, twoKeyboard) : InputFrame{};
      if (p.slot == 0) lastLocal = f;
    }

    if (!p.isAi && p.slot == localSlot && f.pausePressed) screen = Screen::Paused;
    stepPlayer(p, f, dt);
  }
}

// A 0.5 s enemy timer therefore runs out after 0.25 s of play, and tuning values must allow for
// that.
void Simulation::stepEnemyPasses(double dt) {
  // Two full passes per tick: every rate, timer and chance of an enemy runs twice per step.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < enemies.size(); ++i) stepEnemy(enemies[i], dt);
  }
}

// A wave is over only when nobody is alive and nobody is queued. Waves count from 0: with three,
// index 1 still queues index 2, but 2 + 1 < 3 fails and the floor is cleared.
void Simulation::checkWaves() {
  for (const Actor& e : enemies) {
    if (!e.dead) return;
  }
  if (!spawnQ.empty()) return;
  const ArenaDef& a = arena();
  if (wave + 1 < static_cast<int>(a.waves.size())) {
    queueWave(wave + 1);
    banner = "Next wave";
    bannerT = BannerWave;
    return;
  }
  clearFloor();
}

// Hands out the floor's arrows, then either ends the run, for a custom arena or from floor 5 on,
// or loads the next floor.
void Simulation::clearFloor() {
  for (std::string_view k : unlocksForFloor(floor)) {
    const std::string_view kind = internArrowKind(k);
    // This can run twice on the last floor, before and after the King, and a resumed save may
    // already hold the arrow, so duplicates are filtered out.
    if (std::find(unlocked.begin(), unlocked.end(), kind) == unlocked.end()) {
      unlocked.push_back(kind);
    }
  }
  if (customDef || floor >= 5) {
    const bool kingPresent =
        std::any_of(enemies.begin(), enemies.end(), [](const Actor& e) { return e.king; });
    // When the King enters, the floor simply goes on, and checkWaves comes back here once he is
    // dead. If spawnKing fails, the run ends right away.
    if (!customDef && rules.king && !kingDone && !kingPresent && spawnKing()) return;
    score += 1000;
    finish("clear");
    return;
  }
  floor += 1;
  score += 400;
  loadFloor(floor);
}

// Settles one death: what the archer held is released, the killer is credited, then a respawn is
// timed or the match ends.
void Simulation::onPlayerDown(Actor& archer, Actor* killer) {
  audio.play(SoundEffect::KillCall);
  feel.raise(archer.slot, Feel::Death);
  // Must come before the streak is set to 0 below, since the burst depends on it.
  if (rules.streak && archer.streak >= 4) explodeAt(archer.cx(), archer.cy(), 72, archer.id);
  crown.dropIfHeldBy(archer.id, archer.x, archer.y);
  archer.hasGold = false;
  archer.streak = 0;
  archer.stocks -= 1;
  archer.dead = true;

  // A death without a killer, or by the archer's own hand, gives nobody a kill, a streak or a
  // splash.
  if (killer && killer != &archer) {
    bumpStreak(*killer);
    killer->kills += 1;
    feel.raise(killer->slot, Feel::Kill);
    if (rules.vamp) {
      killer->hp = std::min(killer->maxHp, killer->hp + 1);
      spark(killer->cx(), killer->cy(), "#c96b56", 8);
    }
    triggerDeathSplash(*killer);
  }

  const bool ascent = mode == Mode::Ascent;
  // In Ascent the human's death ends the run here, before a respawn can be timed.
  if (ascent && archer.slot == 0 && !archer.isAi) {
    finish("fell");
    return;
  }
  const bool duel = !ascent;
  if ((duel && killGoal > 0) || (duel && archer.stocks > 0) ||
      (ascent && archer.slot == 0 && archer.stocks > 0)) {
    archer.spawnT = RespawnDelay;
  } else if (ascent && archer.slot == 0) {
    finish("fell");
  }
  checkDuel();
}

// Call it after the kill is counted, as it copies the totals. A newer splash replaces the one
// shown and restarts its time.
void Simulation::triggerDeathSplash(const Actor& killer) {
  deathSeq += 1;
  DeathSplash s;
  s.id = deathSeq;
  s.slot = killer.slot;
  s.kills = killer.kills;
  for (const Actor& p : players) {
    if (mode == Mode::Ascent && p.slot != 0) continue;
    s.board.emplace_back(p.slot, p.kills);
  }
  deathSplash = std::move(s);
  deathSplashT = SplashTime;
  // Taking the maximum keeps several kills in one step from adding up to a long freeze.
  hitstop = std::max(hitstop, 0.09);
  trauma = std::min(1.0, trauma + 0.42);
}

// Restores place, health and protection but leaves stocks, kills and arrow alone. The entry delay
// is 0 here, unlike the 0.4 s makePlayer gives.
void Simulation::respawn(Actor& p) {
  const SpawnPoint sp = spawnPoint(arena(), p.slot);
  p.x = sp.x;
  p.y = sp.y;
  p.vx = p.vy = 0;
  p.hp = p.maxHp;
  p.dead = false;
  p.invuln = SpawnInvuln;
  p.spawnT = 0;
  p.airJumps = false;
  dressPlayer(p);
  burst(p.x, p.y, slotColor(p.slot).hex, 12);
}

// With a kill goal the leader wins on reaching it, and the earlier in the list leads on equal
// kills. Without one, archers with stocks left are counted, so one waiting to respawn is still in:
// one left wins, none is a draw.
void Simulation::checkDuel() {
  if (mode == Mode::Ascent) return;
  if (killGoal > 0) {
    const Actor* top = nullptr;
    for (const Actor& p : players) {
      if (p.away) continue; // one who left wins nothing, though its arrows fly on
      if (!top || p.kills > top->kills) top = &p;
    }
    if (top && top->kills >= killGoal) finish(slotKey(top->slot));
    return;
  }
  const Actor* alive = nullptr;
  int count = 0;
  for (const Actor& p : players) {
    if (p.stocks > 0 && !p.away) {
      ++count;
      alive = &p;
    }
  }
  if (count == 1) {
    finish(slotKey(alive->slot));
  } else if (count == 0) {
    finish("draw");
  }
}

// The first result stands, and later calls do nothing until the screen changes. Points must be
// added before the call, because the best score is updated here.
void Simulation::finish(std::string_view key) {
  if (screen == Screen::Results) return;
  screen = Screen::Results;
  resultKey = std::string(key);
  result = labelResult(key);
  if (key == "clear" || key.starts_with("p")) audio.play(SoundEffect::Win);
  best = std::max(best, score);
}

// Winner keys read differently per page: online, "p1" is "You win" for slot 1 and the colour's
// name elsewhere; versus AI, a slot other than the local one reads "AI wins". Unknown keys come
// back unchanged.
std::string Simulation::labelResult(std::string_view key) const {
  if (key == "clear") return "Tower claimed";
  if (key == "fell") return "You died";
  if (key == "draw") return "Draw";
  if (key == "ai") return "AI wins";
  if (key == "left") return "Friend left";
  if (key.size() == 2 && key[0] == 'p' && key[1] >= '0' && key[1] <= '3') {
    const int slot = key[1] - '0';
    if (mode == Mode::DuelAi && slot != localSlot) return "AI wins";
    if (netMode != NetMode::None && slot == localSlot) return "You win";
    return std::string(slotColor(slot).name) + " wins";
  }
  return std::string(key);
}

// Compares squared distances, which order the same as real ones without a root. Null means that
// every archer is dead or still entering.
Actor* Simulation::nearestPlayer(double x, double y) {
  Actor* nearest = nullptr;
  double nearestD = 0;
  for (Actor& p : players) {
    if (p.dead || p.spawnT > 0) continue;
    const double dx = p.x - x;
    const double dy = p.y - y;
    const double d = dx * dx + dy * dy;
    if (!nearest || d < nearestD) {
      nearest = &p;
      nearestD = d;
    }
  }
  return nearest;
}

// Returns to play even from the results screen; stocks and score stay as they were.
void Simulation::reviveLocal() {
  if (Actor* p = localPlayer()) respawn(*p);
  screen = Screen::Playing;
  result.clear();
  resultKey.clear();
}

void Simulation::killLocal() {
  Actor* p = localPlayer();
  if (!p || p->dead) return;
  // Cleared first, so no protection or entry delay is running when the hit lands.
  p->invuln = 0;
  p->spawnT = 0;
  hurt(*p, 9999, p->x, 0, "#c96b56");
}

// Strikes only the first living foe in list order and passes the local archer as the killer.
void Simulation::fragFoe() {
  Actor* me = localPlayer();
  if (!me || me->dead) return;
  for (Actor& p : players) {
    if (&p == me || p.slot == me->slot || p.dead) continue;
    p.invuln = 0;
    p.spawnT = 0;
    hurt(p, 9999, me->x, 80, slotColor(me->slot).hex, me);
    return;
  }
}

// Builds a fresh snapshot. The p1 fields describe the local archer and the p2 fields slot 0 or 1,
// whichever is not local: for local slot 2 that is slot 0. Further archers appear only in the
// fighters list.
HudState Simulation::hud() const {
  HudState h;
  h.screen = std::string(screenId(screen));
  h.mode = std::string(modeId(mode));
  h.floor = floor;
  h.floors = FloorCount;
  h.score = score;
  h.best = best;
  const Actor* me = nullptr;
  if (localSlot >= 0 && localSlot < static_cast<int>(players.size())) {
    me = &players[localSlot];
  } else if (!players.empty()) {
    // Unlike localPlayer, a page that only watches is shown the first archer's figures.
    me = &players[0];
  }
  const int otherSlot = localSlot == 0 ? 1 : 0;
  const Actor* other = otherSlot < static_cast<int>(players.size()) ? &players[otherSlot] : nullptr;
  h.p1hp = me ? me->hp : 0;
  h.p1max = me ? me->maxHp : 2;
  h.p2hp = other && !other->dead ? other->hp : 0;
  h.p2max = other ? other->maxHp : 2;
  h.p1arrow = std::string(me ? me->arrow : "bolt");
  h.p2arrow = std::string(other ? other->arrow : "bolt");
  h.p1stocks = me ? me->stocks : 0;
  h.p2stocks = other ? other->stocks : 0;
  h.pads = pads;
  h.banner = bannerT > 0 ? banner : std::string();
  h.bannerSlot = bannerSlot();
  h.result = result;
  h.resultKey = resultKey;
  h.difficulty = difficulty;
  h.floorName = floorName;
  h.combo = combo;
  h.unlocked.assign(unlocked.begin(), unlocked.end());
  h.p2active = isDuel(mode) ? true : p2active;
  for (const Actor& p : players) {
    // Keeps the dead Ascent placeholder off the list.
    if (mode == Mode::Ascent && p.slot != 0) continue;
    h.fighters.push_back({p.slot, p.hp, p.maxHp, p.stocks, p.kills, std::string(p.arrow),
                          p.slot == localSlot, p.away});
  }
  for (LobbySeat& seat : h.lobbySeats) seat.you = seat.slot == localSlot;
  if (netMode != NetMode::None) {
    h.netRole = std::string(netModeId(netMode));
    h.netStatus = "connected";
  }
  h.clock = clock;
  h.sudden = sudden;
  h.streak = me ? me->streak : 0;
  h.showClock = rules.crown && isDuel(mode);
  h.killGoal = killGoal;
  if (deathSplashT > 0) h.deathSplash = deathSplash;
  h.colourVision = colourVision;
  h.shapeMarks = shapeMarks;
  return h;
}

} // namespace belvane
