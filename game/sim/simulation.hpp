#pragma once
// The game world of one page: the arena in play, archers and enemies, arrows, pickups, effects,
// score and the state of the current match, advanced by one fixed step of 1/60 s at a time.
// The shell makes exactly one and reuses it for every match through `start`. One `update`
// runs the whole step in a fixed order (timers, spawning, archers, stomps, mutators,
// particles, two enemy passes, arrows, pickups, wave check); the methods of each mechanic live
// in their own source file: movement, arrows, enemies, rival AI, mutators, effects.
//
// Nothing here reads a clock or owns a device: steps take dt, human input comes through an
// InputSource, every chance is one draw of the injected RandomSource, and every sound moment
// becomes a SoundEvent in `audio` for the page to drain.
#include "game/model/arena.hpp"
#include "game/model/body_grid.hpp"
#include "game/model/constants.hpp"
#include "game/model/input_frame.hpp"
#include "game/model/palettes.hpp"
#include "game/model/random_source.hpp"
#include "game/model/rules.hpp"
#include "game/model/save_data.hpp"
#include "game/model/tile_grid.hpp"
#include "game/sim/actor.hpp"
#include "game/sim/arrow.hpp"
#include "game/sim/feel_events.hpp"
#include "game/sim/hud_state.hpp"
#include "game/sim/input_source.hpp"
#include "game/sim/match_modes.hpp"
#include "game/sim/mutator_state.hpp"
#include "game/sim/particle.hpp"
#include "game/sim/sound_events.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

// A platform as the simulation holds it during a floor: a copy of the definition with the
// arena's theme, the trap dealt at load and the trap's run-time timer (-1 idle, 0 spent).
struct Platform : PlatformDef {
  double trapT = -1; // s
};

struct TorchPoint {
  double x = 0, y = 0; // units
};

class Simulation {
public:
  // The random source is the world's only source of chance; it must outlive nothing but is
  // copied in (a std::function), so a caller that wants to replay keeps its own generator.
  explicit Simulation(RandomSource random);

  // ---- match flow -------------------------------------------------------------------------
  // Begin a match. The shell sets rules, killGoal, aiCount, customDef, netMode, localSlot,
  // fighterCount (online) and pads before; start leaves those, and time, trauma, hitstop,
  // comboT and deathSeq, as they are.
  void start(Mode mode, int difficulty, bool resume, const SaveData& save, int startFloor = 1);
  // Load the arena in play for a floor and place the archers.
  void loadFloor(int n);
  // One step of dt seconds (the shell always passes 1/60). `hub` may be null: every human
  // archer then plays a neutral frame.
  void update(double dt, InputSource* hub, int padCount);

  void onPlayerDown(Actor& archer, Actor* killer);
  void triggerDeathSplash(const Actor& killer);
  void respawn(Actor& archer);
  void checkDuel();
  void finish(std::string_view key);
  std::string labelResult(std::string_view key) const;
  // The live archer nearest to (x, y) by its top-left corner, outside its spawn delay.
  Actor* nearestPlayer(double x, double y);

  // Online: the player of archer `slot` left the match, or took its seat back (leavers.cpp).
  void dropArcher(int slot);
  void returnArcher(int slot);
  // The archer the banner shown now is about (in its colour), or -1.
  int bannerSlot() const;

  void reviveLocal();
  void killLocal();
  void fragFoe();

  HudState hud() const;
  const FloorThemeColors& theme() const;
  // The arena every lookup of this match uses: customDef, else the climb's floor, else the
  // Crystal Vault.
  const ArenaDef& arena() const;

  Actor makePlayer(int slot, double x, double y, bool isAi, std::string_view kind);
  void dressPlayer(Actor& p) const;

  // ---- archer movement --------------------------------------------------------------------
  void stepPlayer(Actor& p, const InputFrame& f, double dt);
  // A guest steps its own archer once more through an input it has stepped before, from the
  // host's word on where that put it: movement, and the bounce off an archer it lands on where
  // that archer was last seen. It fires nothing, changes no arrow kind, and leaves no sound or
  // particle; `dropHold` is the archer's drop-through timer, carried along with it.
  void replayStep(Actor& p, InputFrame f, double& dropHold);
  void collideMove(Actor& a, double dt, bool dropThrough = false);
  void moveAxis(Actor& a, double dx, double dy, bool dropThrough = false, double feetBefore = 0);
  int probeWall(const Actor& a) const;
  void refreshWall(Actor& a, double dt);
  void tryWrap(Actor& a);
  // Puts a body that sank into the top of a solid floor back on it; whether it did.
  bool liftOntoFloor(Actor& a);
  void jump(Actor& p, bool fromGround);
  void dodge(Actor& p);
  bool isStomp(const Actor& s, const Actor& t) const;
  bool landsOnArcher(const Actor& s, const Actor& t) const; // a stomp of archer s on archer t
  bool stomp(Actor& s, Actor& t);
  // `frozen`: a hit-stop step, in which only the archers that move through a freeze stomp.
  void resolveStomps(bool frozen = false);
  // Online, a guest's archer moves on every step, frozen or not: its page steps it at once on
  // its own input, before any freeze on the host can be known there, and the host steps it on
  // those inputs as they come. Everything else stops for the freeze.
  bool movesThroughFreeze(const Actor& p) const;

  // ---- arrows, damage, pickups ------------------------------------------------------------
  void cycle(Actor& p, int step);
  void shoot(Actor& p);
  void fillBodies();
  void stepArrows(double dt);
  void flyPredictedArrows(double dt);
  void explodeAt(double x, double y, double radius, int ownerId);
  bool hurt(Actor& target, int damage, double fromX, double knock, std::string_view color,
            Actor* killer = nullptr);
  void stepPickups(double dt);

  // ---- enemies, waves, scoring ------------------------------------------------------------
  // An enemy of a known kind; nullopt for a kind outside the six.
  std::optional<Actor> makeEnemy(std::string_view kind, double x, double y);
  void queueWave(int index);
  void stepEnemy(Actor& e, double dt);
  void onKill(Actor* killer, int points);

  // ---- rival AI ---------------------------------------------------------------------------
  InputFrame aiPlayer(Actor& p, double dt);
  // The AI's frame for steering towards a given top-left point (the target of aiPlayer's
  // choice; the headless runner also points its climbing archer at enemies with it).
  InputFrame aiSteer(Actor& p, double targetX, double targetY, double dt);

  // ---- mutators (the places where the rule changes act) -----------------------------------
  void stepMutators(double dt);
  void armTraps(Actor& p);
  void pitRoll(Actor& p, bool inPit);
  void blinkSwap(Actor& shooter, Actor& target);
  void bumpStreak(Actor& p);
  void stepWind(double dt);
  void stepTraps(double dt);
  void stepStorm(double dt);
  void stepGold(double dt);
  void stepStreakTrails(double dt);
  void stepCrown(double dt);
  void stepGhost(double dt);
  void stepShrink(double dt);
  // A trap goes off: its burst and sound, and a nova's frost on the archers in reach. A guest
  // calls it when the host's snapshot says a trap fired.
  void fireTrap(Platform& p);
  void recordGhost();
  // Summons the King at the end of the climb; false when he does not come.
  bool spawnKing();
  void stepKing(Actor& king, Actor* target, double dt);
  bool stompKing(Actor& s, Actor& king);

  // ---- effects ----------------------------------------------------------------------------
  void spark(double x, double y, std::string_view color, int count = 8);
  void burst(double x, double y, std::string_view color, int count = 16);
  void floatText(double x, double y, std::string text, std::string_view color);
  void stepParticles(double dt);

  // ---- helpers ----------------------------------------------------------------------------
  int nextId() { return ++idSeq_; }
  // The last id handed out; a recorded match starts from the one its page had reached.
  int idSeq() const { return idSeq_; }
  void setIdSeq(int last) { idSeq_ = last; }
  // Swaps the source of chance (a recorded match draws from a generator of its own seed).
  void setRandom(RandomSource random) { random_ = std::move(random); }
  double random() { return random_(); }
  // The archer whose id is given, or nullptr (arrow owners, crown holders).
  Actor* playerById(int id);
  Actor* localPlayer();
  bool isGuest() const { return netMode == NetMode::Guest; }
  // A slot's colours in this page's palette.
  const PlayerColor& slotColor(int slot) const { return playerColor(slot, colourVision); }
  double difficultyN() const { return (difficulty - 1) / 9.0; }

  // ---- world fields -----------------------------------------------------------------------
  Screen screen = Screen::Menu;
  Mode mode = Mode::Ascent;
  int floor = 1;
  long long score = 0;
  int combo = 0;
  double comboT = 0; // s left in the combo window
  long long best = 0;
  int difficulty = 4; // 1 calm .. 10 brutal
  std::string banner;
  double bannerT = 0; // s
  std::optional<DeathSplash> deathSplash;
  double deathSplashT = 0; // s
  int deathSeq = 0;
  std::string result, resultKey;
  std::vector<std::string_view> unlocked{"bolt"}; // arrow kinds, in unlock order
  std::vector<Platform> platforms;
  std::vector<PitDef> pits;
  std::vector<Actor> players; // index i holds slot i
  std::vector<Actor> enemies;
  std::vector<Arrow> arrows;
  std::vector<Particle> particles;
  std::vector<Pickup> pickups;
  int wave = 0;
  std::vector<WaveSpawn> spawnQ;
  double spawnT = 0;                  // s to the next spawn
  double hitstop = 0;                 // s of world freeze left
  double trauma = 0;                  // shake 0..1
  double time = 0;                    // s of updates since construction; never reset
  std::array<double, 4> dropIgnore{}; // s per slot during which one-way platforms are ignored
  int fighterCount = 1;
  int aiCount = 1;
  bool p2active = false;
  bool twoKeyboard = false;
  int pads = 0;
  std::string floorName;
  std::string bgName = "crypt";
  bool wrapY = false;
  std::vector<TorchPoint> torches;
  SoundQueue audio;
  FeelQueue feel;       // hits, deaths and kills per archer, for the pads that rumble
  long long starts = 0; // matches begun, never reset: tells one match's results from the next
  bool reducedMotion = false;
  // This page's palette and whether the archers' shape marks show, set by the shell from the
  // settings: they change how the match looks and names its archers, never how it runs.
  ColourVision colourVision = ColourVision::Default;
  bool shapeMarks = false;
  NetMode netMode = NetMode::None;
  int localSlot = 0;
  std::array<InputFrame, 4> netInputs{};
  // Online: per slot, the sequence number of the player's input stepped this tick (the host's
  // from the guests' messages, a guest's own next one); the arrows it fires carry it.
  std::array<long long, 4> inputSeq{};
  // Host: per slot, the guest's next input has not come yet: its archer waits this tick.
  std::array<bool, 4> netWaits{};
  // Host: per slot, an earlier input of the guest's that its archer steps first this tick, when
  // its inputs have fallen behind: each of them still moves it by one whole step.
  std::array<std::optional<NumberedInput>, 4> netCatchUp{};
  InputFrame lastLocal;
  Rules rules;
  int killGoal = 0; // kills that win a duel; 0 = on stocks

  // mutator state
  double clock = 0; // s of match time
  bool sudden = false;
  Crown crown;
  double stormT = 9;
  double stormWarn = 0;
  double goldT = 4;
  GhostRecording ghostBuf;
  std::optional<Actor> ghost;
  int ghostI = 0;
  bool kingDone = false;
  std::vector<Trail> trails;

  std::optional<ArenaDef> customDef;
  TileGrid tiles;
  BodyGrid bodies;
  std::vector<int> hitBuf;
  // Host, online: where each archer's body was on the last steps, newest at `pastAt`, for the
  // arrows of guests who saw the world that far behind.
  struct PastBody {
    double x = 0, y = 0, w = 0, h = 0;
    bool open = false; // alive and not respawning: an arrow may strike it
  };
  std::array<std::array<PastBody, 4>, MaxRewindTicks + 1> pastBodies{};
  int pastAt = 0;
  // Guest: the newest of its own shots it has drawn itself; the host's copies of these are drawn
  // through the guest's own arrows, never apart from them.
  long long ownShotHigh = 0;

private:
  void stepSpawnQueue(double dt);
  void stepArchers(double dt, InputSource* hub, bool frozen = false);
  void stepEnemyPasses(double dt);
  void checkWaves();
  void clearFloor();
  // Room in every per-tick list for what the arena can put in play, at its floor load.
  void reservePools(const ArenaDef& a);
  void stepArrow(Arrow& a, double dt);
  bool arrowHitsSolid(const Arrow& a, double px, double py, double travelX, double travelY) const;
  void arrowHitsBodies(Arrow& a, Actor* owner);
  // A guest's arrow meets the archers where that guest saw them (see `pastBodies`).
  void arrowHitsPastBodies(Arrow& a, Actor* owner);
  // The damage and effects of arrow `a` striking archer `t`.
  void strikeArcher(Arrow& a, Actor& t, Actor* owner);
  void rememberBodies();
  // The arrow ends in `body` (whose corner is at bx, by): it shows there for HitShowTime.
  static void stick(Arrow& a, int bodyId, double bx, double by);
  void holdStuck(Arrow& a, double dt);
  const Actor* bodyById(int id) const;
  // Trap tiles: the trap a platform copy carries for this floor.
  void dealTrap(Platform& p);
  // Mirror ghost: its appearance, one replayed frame, and the contact of the live archers.
  void summonGhost();
  void replayGhost(Actor& g);
  void touchGhost(Actor& g);

  RandomSource random_;
  int idSeq_ = 0;
  int bannerSlot_ = -1;  // the archer of the banner `bannerOf_`
  std::string bannerOf_; // a banner about one archer, while it is the one shown
};

// Small shared helpers of the simulation.
inline double clamp(double v, double lo, double hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline int signOf(double v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
// The strict box test of every contact: boxes that only touch do not overlap.
inline bool overlaps(double ax, double ay, double aw, double ah, double bx, double by, double bw,
                     double bh) {
  return ax < bx + bw && ax + aw > bx && ay < by + bh && ay + ah > by;
}
template <class A, class B>
bool overlaps(const A& a, const B& b) {
  return overlaps(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
}
// The result key of a slot's win: "p0" .. "p3".
std::string slotKey(int slot);
// The ArrowTable row of a kind; bolt's row for an unknown kind.
const ArrowSpec& arrowSpec(std::string_view kind);
// The kind's id in ArrowTable's static storage ("bolt" for an unknown kind).
std::string_view internArrowKind(std::string_view kind);

} // namespace belvane
