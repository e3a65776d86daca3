// Match flow: set-up per mode, stocks and kill goals, result labels, the climb's fall and
// revive, respawns, hit-stop and pause freezing the world, and the online guest's reduced step.
#include "game/model/builtin_arenas.hpp"
#include "tests/sim/sim_fixture.hpp"

#include <set>

namespace belvane::test {
namespace {

// Drives a bare simulation through whole matches and checks what it reports: result keys and
// labels, stocks, kills, banners, timers and the HUD. Tests usually start a match, change an
// archer or a timer by hand, then either step the world or call one rule directly, so the effect
// can be traced to that change. Stepping goes through the whole loop of input, freeze and respawn,
// while direct calls skip it. State such as the colour palette, the net mode, the kill goal and
// the rules must be set before the start or call that reads it.
class MatchTest : public SimTest {};

// No match is started here: the label is worked out from the key and the four fields set in the
// loop. The same key reads differently by context, so "p1" is "AI wins" against the AI but "Green
// wins" in a local duel, and an unknown key such as "odd" comes back unchanged.
TEST_F(MatchTest, ResultLabels) {
  struct Case {
    Mode mode;
    NetMode net;
    int localSlot;
    std::string_view key;
    std::string_view text;
    ColourVision vision = ColourVision::Default;
  };
  const Case cases[] = {
      {Mode::Ascent, NetMode::None, 0, "clear", "Tower claimed"},
      {Mode::Ascent, NetMode::None, 0, "fell", "You died"},
      {Mode::DuelLocal, NetMode::None, 0, "draw", "Draw"},
      {Mode::DuelAi, NetMode::None, 0, "p1", "AI wins"},
      {Mode::DuelAi, NetMode::None, 0, "p0", "Blue wins"},
      {Mode::DuelOnline, NetMode::Guest, 2, "p2", "You win"},
      {Mode::DuelOnline, NetMode::Host, 0, "p3", "Yellow wins"},
      {Mode::DuelLocal, NetMode::None, 0, "p1", "Green wins"},
      {Mode::DuelLocal, NetMode::None, 0, "ai", "AI wins"},
      {Mode::DuelOnline, NetMode::Host, 0, "left", "Friend left"},
      {Mode::DuelLocal, NetMode::None, 0, "odd", "odd"},
      // Names follow the page's palette.
      {Mode::DuelLocal, NetMode::None, 0, "p1", "Orange wins", ColourVision::RedGreen},
      {Mode::DuelLocal, NetMode::None, 0, "p3", "White wins", ColourVision::RedGreen},
      {Mode::DuelOnline, NetMode::Host, 0, "p2", "Magenta wins", ColourVision::BlueYellow},
      {Mode::DuelAi, NetMode::None, 0, "p0", "Blue wins", ColourVision::BlueYellow},
      {Mode::DuelAi, NetMode::None, 0, "p1", "AI wins", ColourVision::BlueYellow},
  };
  // One simulation serves every row, so each pass sets all four fields; leaving one out would let
  // the previous row's value leak into the next label.
  for (const Case& c : cases) {
    sim.colourVision = c.vision;
    sim.mode = c.mode;
    sim.netMode = c.net;
    sim.localSlot = c.localSlot;
    EXPECT_EQ(sim.labelResult(c.key), c.text) << c.key;
  }
}

TEST_F(MatchTest, SparksAndTheWinnersNameTakeThePagesPalette) {
  sim.colourVision = ColourVision::BlueYellow;
  startDuel(flatArena(), 2, 1);
  sim.localSlot = 1;
  // Clearing first leaves only the particles of the coming kill, so the colour checks cannot be
  // met, or spoilt, by sparks from the set-up.
  sim.particles.clear();
  sim.fragFoe(); // slot 1 fells slot 0 and wins the duel to one kill
  std::set<std::string_view> colours;
  for (const Particle& q : sim.particles) colours.insert(q.color);
  EXPECT_TRUE(colours.count("#edee00"));
  EXPECT_FALSE(colours.count("#40d260"));
  // Slot 1 is "Green" in the default palette and "Yellow" in this one, so the name shows that the
  // label follows the same palette as the sparks.
  EXPECT_EQ(sim.result, "Yellow wins");
}

// Three starts on one simulation. Two AI plus the human make three archers; no pads still gives
// two archers sharing the keyboard; four pads give four archers and turn keyboard sharing off
// again.
TEST_F(MatchTest, DuelSetUpPerMode) {
  sim.aiCount = 2;
  sim.killGoal = 10;
  sim.start(Mode::DuelAi, 4, false, defaultSave());
  ASSERT_EQ(sim.players.size(), 3u);
  EXPECT_EQ(sim.banner, "Versus 2 AI \u00b7 first to 10");
  EXPECT_FALSE(p(0).isAi);
  EXPECT_TRUE(p(1).isAi);
  EXPECT_TRUE(p(2).isAi);
  // A duel with a kill goal hands out 99 stocks, so that kills and not stocks decide it. With a
  // goal of 0, further down, each archer gets 5 stocks and the banner names that number instead.
  EXPECT_EQ(p(1).stocks, 99);
  EXPECT_EQ(p(1).facing, -1);
  EXPECT_EQ(p(1).aimDir, 8);

  sim.killGoal = 0;
  sim.pads = 0;
  // The arena stays set for the four-pad start as well, which is why the spawn points there are
  // checked against it.
  sim.customDef = BuiltinArenas.floor(2);
  sim.start(Mode::DuelLocal, 4, false, defaultSave());
  EXPECT_EQ(sim.players.size(), 2u); // at least two however few pads
  EXPECT_TRUE(sim.twoKeyboard);
  EXPECT_EQ(sim.banner, "Local duel \u00b7 first to 5");
  EXPECT_EQ(p(0).stocks, 5);

  sim.pads = 4;
  sim.start(Mode::DuelLocal, 4, false, defaultSave());
  ASSERT_EQ(sim.players.size(), 4u);
  EXPECT_DOUBLE_EQ(p(2).x, 220); // derived spawn points of Moss Spire
  EXPECT_DOUBLE_EQ(p(3).x, 720);
  EXPECT_FALSE(sim.twoKeyboard);
}

// With a goal of one kill, the first death already decides the match. The second still adds to its
// killer's count, but must neither replace the result nor sound the win again.
TEST_F(MatchTest, TwoKillsInOneStepFinishOnce) {
  startDuel(flatArena(), 3, 1);
  // 9999 is far above an archer's 2 health, so one hit kills. The last argument is the killer to
  // credit; calls that leave it out credit nobody.
  sim.hurt(p(1), 9999, 0, 0, "#fff", &p(0));
  EXPECT_EQ(sim.resultKey, "p0");
  EXPECT_EQ(sim.result, "Blue wins");
  sim.hurt(p(0), 9999, 0, 0, "#fff", &p(2));
  EXPECT_EQ(sim.resultKey, "p0");
  EXPECT_EQ(p(2).kills, 1);
  int wins = 0;
  // The sounds are drained once, after both deaths, so a win sounded a second time would bring the
  // sum to 2.
  for (const SoundEvent& e : drainSounds()) wins += e.effect == SoundEffect::Win;
  EXPECT_EQ(wins, 1);
}

TEST_F(MatchTest, OnStocksTheLaterSlotSurvivesASharedBlast) {
  startDuel(flatArena(), 2, 0);
  p(0).stocks = 1;
  p(1).stocks = 1;
  p(1).x = p(0).x + 10;
  p(1).y = p(0).y;
  // The point is 15 units right of slot 0's left edge and 5 right of slot 1's, 10 below both tops,
  // so it lies inside both bodies, which are 22 wide and 36 tall.
  sim.explodeAt(p(0).x + 15, p(0).y + 10, 58, -1);
  // Both are on their last stock, yet this is no draw: slot 0's loss is settled first, which
  // leaves slot 1 as the only one in, and that result stands.
  EXPECT_EQ(sim.resultKey, "p1");
  EXPECT_EQ(p(1).kills, 0); // blasts credit nobody
}

TEST_F(MatchTest, OnStocksAnArcherWithoutStocksStaysOutAndNoneLeftIsADraw) {
  startDuel(flatArena(), 3, 0);
  p(2).stocks = 1;
  sim.hurt(p(2), 9999, 0, 0, "#fff");
  EXPECT_TRUE(p(2).dead);
  // On a dead archer a spawn timer of 0 means that no respawn is pending. Slot 0, which still has
  // stocks after its death, gets 1.1 s instead.
  EXPECT_DOUBLE_EQ(p(2).spawnT, 0.0);
  EXPECT_EQ(sim.screen, Screen::Playing);
  sim.hurt(p(0), 9999, 0, 0, "#fff");
  EXPECT_DOUBLE_EQ(p(0).spawnT, 1.1);

  startDuel(flatArena(), 2, 0);
  p(0).stocks = p(1).stocks = 0; // nobody left when the next death is checked
  // Nobody dies here, so the check has to be called by hand; with every archer at 0 stocks there
  // is no winner to name.
  sim.checkDuel();
  EXPECT_EQ(sim.resultKey, "draw");
}

TEST_F(MatchTest, KillGoalDuelsRespawnAtTheArenasPointForTheSlot) {
  ArenaDef arena = flatArena();
  arena.p2 = {700, 300};
  startDuel(arena, 2, 5);
  Actor& a = p(1);
  // Dying far from the arena's point makes the later x of 700 proof that the respawn moved the
  // archer.
  a.x = 50;
  sim.hurt(a, 9999, 0, 0, "#fff", &p(0));
  EXPECT_EQ(p(0).kills, 1);
  ASSERT_TRUE(sim.deathSplash);
  EXPECT_EQ(sim.deathSplash->slot, 0);
  EXPECT_EQ(sim.deathSplash->board.size(), 2u);
  EXPECT_DOUBLE_EQ(sim.hitstop, 0.09);
  // 80 steps are 1.33 s, enough for the 0.09 s of hit-stop and the 1.1 s respawn delay even when
  // they run one after the other.
  tick(80);
  EXPECT_FALSE(a.dead);
  EXPECT_DOUBLE_EQ(a.x, 700);
  EXPECT_EQ(a.hp, 2);
  EXPECT_EQ(a.stocks, 98);
}

// One death ends the climb although two stocks are left. Reviving clears the result and keeps the
// floor and its enemies, but the archer goes from x = 500 back to x = 60 with full health.
TEST_F(MatchTest, TheClimbEndsAtTheFirstFallAndRevivesInPlace) {
  startAscent(1);
  tick(40);
  const std::size_t enemiesBefore = sim.enemies.size();
  // Without enemies on the floor, the comparison of counts after the revival would hold for an
  // emptied floor too.
  ASSERT_GT(enemiesBefore, 0u);
  Actor& me = p(0);
  me.x = 500;
  sim.killLocal();
  EXPECT_EQ(sim.screen, Screen::Results);
  EXPECT_EQ(sim.result, "You died");
  EXPECT_EQ(me.stocks, 2);

  sim.reviveLocal();
  EXPECT_EQ(sim.screen, Screen::Playing);
  EXPECT_TRUE(sim.resultKey.empty());
  EXPECT_FALSE(me.dead);
  EXPECT_EQ(me.hp, 2);
  EXPECT_DOUBLE_EQ(me.x, 60);
  EXPECT_EQ(sim.floor, 1);
  EXPECT_EQ(sim.enemies.size(), enemiesBefore);
}

TEST_F(MatchTest, ContinuingTheClimbStartsFromTheSave) {
  SaveData save = defaultSave();
  save.ascentFloor = 3;
  save.ascentScore = 1234;
  save.bestScore = 5000;
  save.unlocked = {"bolt", "bomb", "nonsense"};
  // The third argument asks to continue: floor and score come from the save, where the other
  // starts in this file pass false.
  sim.start(Mode::Ascent, 4, true, save);
  EXPECT_EQ(sim.floor, 3);
  EXPECT_EQ(sim.score, 1234);
  EXPECT_EQ(sim.best, 5000);
  EXPECT_EQ(sim.banner, "Rime Crypt \u00b7 pits wrap");
  EXPECT_DOUBLE_EQ(sim.bannerT, 1.6);
  EXPECT_EQ(p(0).arrow, "bomb");
  EXPECT_EQ(sim.unlocked.size(), 2u); // unknown kinds are left out
  // The climb still keeps a second archer in the list, dead and without stocks, so code that walks
  // the players must expect it there.
  EXPECT_TRUE(p(1).dead);
  EXPECT_EQ(p(1).stocks, 0);
}

// The hit-stop of 0.05 s lasts about three steps of 1/60 s. During it the arrow and the clock
// stand still while the banner, shake and combo timers run on.
TEST_F(MatchTest, HitStopFreezesTheWorldButNotTheHeadTimers) {
  startDuel(flatArena(), 2, 5);
  Arrow& a = addArrow("bolt", 400, 100, 300, 0, p(0).id);
  const double x0 = a.x;
  sim.hitstop = 0.05;
  sim.bannerT = 1;
  sim.trauma = 0.5;
  sim.comboT = 1;
  sim.combo = 3;
  tick();
  EXPECT_DOUBLE_EQ(sim.arrows[0].x, x0);
  EXPECT_DOUBLE_EQ(sim.clock, 0.0);
  EXPECT_NEAR(sim.bannerT, 1 - Dt, 1e-12);
  // The shake fades by 1.8 per second, so one step takes it from 0.5 to 0.47.
  EXPECT_NEAR(sim.trauma, 0.5 - 1.8 * Dt, 1e-12);
  EXPECT_NEAR(sim.comboT, 1 - Dt, 1e-12);
  tick(5);
  EXPECT_GT(sim.arrows[0].x, x0);
}

TEST_F(MatchTest, PauseTakesEffectNextStepAndFreezesAllButTheHeadTimers) {
  startDuel(flatArena(), 2, 5);
  input.frames[0].pausePressed = true;
  input.frames[0].moveX = 1;
  tick();
  EXPECT_EQ(sim.screen, Screen::Paused);
  // Read after the step that took the press: that step still runs in full, movement included, and
  // only the following ones are frozen.
  const double x = p(0).x;
  const double t = sim.time;
  tick(10);
  EXPECT_DOUBLE_EQ(p(0).x, x);
  // This counter runs on through a pause, unlike the clock, which already stands still during a
  // hit-stop; the two cannot stand in for each other.
  EXPECT_NEAR(sim.time, t + 10 * Dt, 1e-9);
  EXPECT_EQ(input.samples[0], 1); // no input is sampled while paused
}

TEST_F(MatchTest, SamplesEachHumanOncePerStepButNotWhileWaitingToRespawn) {
  startDuel(flatArena(), 2, 5);
  tick(3);
  EXPECT_EQ(input.samples[0], 3);
  EXPECT_EQ(input.samples[1], 3);
  sim.hurt(p(1), 9999, 0, 0, "#fff");
  // Ending the kill's hit-stop makes the next steps full ones, so the missing samples come from
  // the wait to respawn and not from the freeze. Three steps are 0.05 s, far less than the 1.1 s
  // wait.
  sim.hitstop = 0;
  tick(3);
  EXPECT_EQ(input.samples[1], 3);
}

TEST_F(MatchTest, AGuestStepsOnlyItsOwnArcherAndPredictedArrows) {
  sim.netMode = NetMode::Guest;
  sim.localSlot = 1;
  sim.fighterCount = 2;
  sim.killGoal = 5;
  sim.customDef = flatArena();
  sim.start(Mode::DuelOnline, 4, false, defaultSave());
  readyAll();
  addEnemy("slime", 300, 300);
  Arrow& real = addArrow("bolt", 100, 100, 300, 0, p(0).id);
  (void)real;
  input.frames[0].moveX = -1;
  tick(5);
  EXPECT_EQ(input.samples[1], 0);
  EXPECT_EQ(input.samples[0], 5); // the local archer is always sampled as slot 0
  EXPECT_LT(p(1).vx, 0.0);
  EXPECT_DOUBLE_EQ(p(0).vx, 0.0);
  EXPECT_DOUBLE_EQ(sim.enemies[0].y, 300); // enemies are never stepped on a guest
  EXPECT_DOUBLE_EQ(sim.arrows[0].x, 100);  // nor are snapshot arrows

  input.frames[0].shootPressed = true;
  tick();
  ASSERT_EQ(sim.arrows.size(), 2u);
  EXPECT_TRUE(sim.arrows[1].pred);
  // Kept as a copy, since the next step moves the arrow itself.
  const double x = sim.arrows[1].x;
  tick();
  EXPECT_NE(sim.arrows[1].x, x);
}

TEST_F(MatchTest, AHostPausesOnAnyPeersPause) {
  sim.netMode = NetMode::Host;
  sim.fighterCount = 3;
  sim.killGoal = 5;
  sim.start(Mode::DuelOnline, 4, false, defaultSave());
  ASSERT_EQ(sim.players.size(), 3u);
  sim.netInputs[2].moveX = 1;
  // Remote input is indexed by slot. The pause comes from slot 1 while slot 2 is running, so slot
  // 2's movement shows that the pause did not cut the step short.
  sim.netInputs[1].pausePressed = true;
  readyAll();
  const double x = p(2).x;
  tick();
  EXPECT_EQ(sim.screen, Screen::Paused);
  EXPECT_GT(p(2).x, x); // the rest of the step still ran
}

// Both calls kill through 5 s of invulnerability. The first credits the local archer, which wins a
// duel to one kill; the second credits nobody.
TEST_F(MatchTest, FragFoeAndKillLocalGoThroughHurt) {
  startDuel(flatArena(), 2, 1);
  p(1).invuln = 5;
  sim.fragFoe();
  EXPECT_TRUE(p(1).dead);
  EXPECT_EQ(sim.resultKey, "p0");

  startDuel(flatArena(), 2, 5);
  p(0).invuln = 5;
  sim.killLocal();
  EXPECT_TRUE(p(0).dead);
  EXPECT_EQ(p(1).kills, 0);
}

// The splash names the killer with its kill count and every archer's board; a later kill
// replaces it under the next id, and it leaves the HUD after its 0.92 s.
TEST_F(MatchTest, AKillSplashShowsTheKillerForItsTimeThenExpires) {
  startDuel(flatArena(), 3, 10);
  EXPECT_FALSE(sim.hud().deathSplash);
  sim.fragFoe(); // slot 0 kills slot 1
  ASSERT_TRUE(sim.deathSplash);
  EXPECT_EQ(sim.deathSplash->id, 1);
  EXPECT_EQ(sim.deathSplash->slot, 0);
  EXPECT_EQ(sim.deathSplash->kills, 1);
  // The board holds pairs of slot and kills, in slot order and not by rank.
  EXPECT_EQ(sim.deathSplash->board, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}}));
  EXPECT_DOUBLE_EQ(sim.deathSplashT, 0.92);
  ASSERT_TRUE(sim.hud().deathSplash);

  // Ten steps are 0.17 s, so slot 1 is still waiting out its 1.1 s and the next call has to pick
  // slot 2.
  tick(10);
  sim.fragFoe(); // slot 1 is down: slot 2 falls
  ASSERT_TRUE(sim.deathSplash);
  EXPECT_EQ(sim.deathSplash->id, 2);
  EXPECT_EQ(sim.deathSplash->kills, 2);
  EXPECT_EQ(sim.deathSplash->board, (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {2, 0}}));
  EXPECT_DOUBLE_EQ(sim.deathSplashT, 0.92);

  tick(55); // 0.917 s: still shown, through the kill's hit-stop
  ASSERT_TRUE(sim.hud().deathSplash);
  EXPECT_EQ(sim.hud().deathSplash->id, 2);
  // 0.92 s is 55.2 steps, so the splash outlasts the 55th step and is gone on the 56th.
  tick(1);
  EXPECT_FALSE(sim.deathSplash);
  EXPECT_FALSE(sim.hud().deathSplash);

  // A death without a killer (a fall, the arrow storm) shows none.
  sim.killLocal();
  EXPECT_FALSE(sim.deathSplash);
}

TEST_F(MatchTest, KillStreaksAnnounceThemselvesAndTheFourthBursts) {
  sim.rules.streak = true;
  startDuel(flatArena(), 3, 25);
  Actor& killer = p(0);
  // Indexed by streak minus one. The first entry only fills the place of a single kill, which the
  // loop does not compare.
  const char* banners[] = {"", "Seeking shots", "Frost trail", "Death burst"};
  for (int k = 1; k <= 4; ++k) {
    Actor& victim = p(1);
    ready(victim);
    sim.hurt(victim, 9999, 0, 0, "#fff", &killer);
    EXPECT_EQ(killer.streak, k);
    if (k > 1) {
      EXPECT_EQ(sim.banner, banners[k - 1]);
    }
    // Respawning by hand replaces the wait, so the same victim can fall four times without a step
    // being run.
    sim.respawn(victim);
  }
  // Dying at a streak of four bursts around the archer: the neighbour takes 2, the archer's
  // own blast spares nobody else's credit.
  Actor& neighbour = p(2);
  ready(neighbour);
  neighbour.x = killer.x + 10;
  neighbour.y = killer.y;
  sim.hurt(killer, 9999, 0, 0, "#fff");
  EXPECT_TRUE(neighbour.dead);
  EXPECT_EQ(killer.streak, 0);
  // The neighbour killed by the burst is not credited: the count stays at the four kills of the
  // loop, while the streak goes back to 0.
  EXPECT_EQ(killer.kills, 4);
}

TEST_F(MatchTest, HudReportsTheWorld) {
  sim.killGoal = 10;
  startDuel(flatArena(), 2, 10);
  p(1).hp = 1;
  sim.banner = "Hi";
  sim.bannerT = 0.5;
  const HudState h = sim.hud();
  EXPECT_EQ(h.screen, "playing");
  EXPECT_EQ(h.mode, "duel-local");
  EXPECT_EQ(h.p2hp, 1);
  EXPECT_EQ(h.p1stocks, 99);
  EXPECT_EQ(h.banner, "Hi");
  ASSERT_EQ(h.fighters.size(), 2u);
  EXPECT_TRUE(h.fighters[0].you);
  EXPECT_TRUE(h.p2active);
  EXPECT_EQ(h.killGoal, 10);
  EXPECT_FALSE(h.netRole);
  // Comparing addresses checks that the shared theme is handed out and not a copy. The custom
  // arena takes theme 0, and the climb's floor 1 takes theme 2, so the index is not the floor
  // number.
  EXPECT_EQ(&sim.theme(), &floorTheme(0));

  startAscent(1);
  EXPECT_EQ(sim.hud().fighters.size(), 1u);
  EXPECT_EQ(&sim.theme(), &floorTheme(2));
}

} // namespace
} // namespace belvane::test
