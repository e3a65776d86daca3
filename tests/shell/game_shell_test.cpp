#include "game/model/json.hpp"
#include "game/model/map_library.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <cmath>
#include <random>

namespace belvane {
namespace {

using test::ShellFixture;

TEST_F(ShellFixture, LoopStepsOwedTimeWithAFrameCap) {
  shell->frame(0, false, 0); // the first frame only starts the clock
  EXPECT_EQ(frames(1, 1000.0 / 60 * 3), 3);
  // A 2-second stall advances the game by 0.1 s: six steps, not 120.
  now += 2000;
  EXPECT_EQ(shell->frame(now, false, now / 1000).steps, 6);
  EXPECT_LT(shell->owed(), StepSeconds);
  // Half-step frames alternate between no step and one.
  EXPECT_EQ(frames(4, 1000.0 / 120), 2);
  // A clock that runs backwards owes nothing.
  now -= 500;
  EXPECT_EQ(shell->frame(now, false, now / 1000).steps, 0);
}

// Ten seconds of animation frames at common refresh rates. Every frame runs the whole steps
// its rate calls for, and no more: exactly one at 60 Hz (a frame that runs none followed by one
// that runs two is the stutter this guards against), and over the ten seconds the steps match
// the time that passed.
TEST_F(ShellFixture, RefreshRatesRunEvenStepsWithoutDrift) {
  struct Case {
    const char* name;
    double hz;
    double jitterMs; // each time stamp moves by up to this much either way
  };
  const Case cases[] = {
      {"60.00 Hz", 60, 0},    {"60 Hz, 0.02 ms jitter", 60, 0.02},
      {"59.94 Hz", 59.94, 0}, {"75 Hz", 75, 0},
      {"120 Hz", 120, 0},     {"144 Hz", 144, 0},
      {"30 Hz", 30, 0},       {"144 Hz, 0.02 ms jitter", 144, 0.02},
  };
  for (const Case& c : cases) {
    make();
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> jitter(-c.jitterMs, c.jitterMs);
    const double periodMs = 1000 / c.hz;
    const int perFrameLow = static_cast<int>(std::floor(60 / c.hz));
    const int perFrameHigh = static_cast<int>(std::ceil(60 / c.hz));
    const int frameCount = static_cast<int>(std::lround(10 * c.hz));
    const double start = 5000.25; // an arbitrary page clock, as the browser gives it
    shell->frame(start, false, 0);
    int steps = 0;
    int outside = 0;
    for (int k = 1; k <= frameCount; ++k) {
      const double stamp = start + k * periodMs + (c.jitterMs > 0 ? jitter(gen) : 0);
      const int ran = shell->frame(stamp, false, stamp / 1000).steps;
      if (ran < perFrameLow || ran > perFrameHigh) ++outside;
      steps += ran;
    }
    EXPECT_EQ(outside, 0) << c.name << ": frames outside " << perFrameLow << ".." << perFrameHigh;
    EXPECT_NEAR(steps, frameCount * periodMs / 1000 * 60, 1) << c.name;
    EXPECT_NEAR(steps, 600, 1) << c.name;
  }
}

TEST_F(ShellFixture, HudIsDueEveryEightiethOfASecondOrSo) {
  shell->frame(0, false, 0);
  int due = 0;
  for (int i = 0; i < 60; ++i) {
    now += 1000.0 / 60;
    due += shell->frame(now, false, now / 1000).hudDue ? 1 : 0;
  }
  EXPECT_GE(due, 10);
  EXPECT_LE(due, 13);
}

TEST_F(ShellFixture, SettersClampAndPersist) {
  struct Case {
    void (GameShell::*set)(int);
    int value;
    int SaveData::*field;
    int expected;
  };
  const Case cases[] = {
      {&GameShell::setKillGoal, 7, &SaveData::lastKillGoal, 10},
      {&GameShell::setKillGoal, 25, &SaveData::lastKillGoal, 25},
      {&GameShell::setAiCount, 3, &SaveData::lastAiCount, 1},
      {&GameShell::setAiCount, 2, &SaveData::lastAiCount, 2},
      {&GameShell::setDifficulty, 0, &SaveData::difficulty, 1},
      {&GameShell::setDifficulty, 14, &SaveData::difficulty, 10},
  };
  for (const Case& c : cases) {
    const int writes = storage.writeCount;
    (shell.get()->*c.set)(c.value);
    EXPECT_EQ(shell->save().*c.field, c.expected) << c.value;
    EXPECT_EQ(stored().*c.field, c.expected) << "persisted " << c.value;
    EXPECT_GT(storage.writeCount, writes);
  }
  shell->setSetting("shake", false);
  shell->setRule("dark", true);
  EXPECT_FALSE(stored().shake);
  EXPECT_TRUE(stored().rules.dark);
  shell->setRulesAll(true);
  EXPECT_TRUE(stored().rules.phoenix);
}

TEST_F(ShellFixture, ColourVisionReachesTheWorldTheRecordAndTheNextVisit) {
  shell->setColourVision("redGreen");
  EXPECT_EQ(shell->sim().colourVision, ColourVision::RedGreen);
  EXPECT_TRUE(shell->sim().shapeMarks); // on with the palette
  Json hud = parseJson(shell->hudJson());
  EXPECT_EQ(hud["colourVision"], "redGreen");
  EXPECT_EQ(hud["shapeMarks"], true);
  ASSERT_EQ(hud["palette"].size(), 4u);
  EXPECT_EQ(hud["palette"][1]["name"], "Orange");
  EXPECT_EQ(hud["palette"][1]["hex"], "#e54400");
  EXPECT_EQ(hud["palette"][1]["rgb"], "229,68,0");
  EXPECT_EQ(hud["palette"][3]["shape"], "diamond");

  // The marks' own switch, then an id that names no palette: nothing else changes.
  shell->setSetting("shapeMarks", false);
  shell->setColourVision("protanopia");
  EXPECT_EQ(shell->sim().colourVision, ColourVision::RedGreen);
  EXPECT_FALSE(shell->sim().shapeMarks);
  EXPECT_EQ(stored().colourVision, ColourVision::RedGreen);
  EXPECT_FALSE(stored().shapeMarks);

  // A new page load starts with both.
  make();
  EXPECT_EQ(shell->sim().colourVision, ColourVision::RedGreen);
  EXPECT_FALSE(shell->sim().shapeMarks);
  hud = parseJson(shell->hudJson());
  EXPECT_EQ(hud["palette"][0]["hex"], "#4499ff");

  // Back to the standard palette: its names, marks off by default.
  shell->setColourVision("default");
  hud = parseJson(shell->hudJson());
  EXPECT_EQ(hud["palette"][1]["name"], "Green");
  EXPECT_EQ(hud["palette"][0]["heart"], "oklch(74.6% .16 232.661)");
  EXPECT_EQ(hud["shapeMarks"], false);
}

TEST_F(ShellFixture, PlayStartsAMatchAndPauseResumeFollowTheScreen) {
  shell->play(Mode::DuelAi);
  EXPECT_EQ(shell->sim().screen, Screen::Playing);
  EXPECT_EQ(stored().lastMode, "duel-ai");
  shell->pause();
  EXPECT_EQ(shell->sim().screen, Screen::Paused);
  shell->frame(0, false, 0);
  const int steps = frames(10, 1000.0 / 60);
  EXPECT_GE(steps, 9); // steps keep running while paused: timers and music advance
  shell->resume();
  EXPECT_EQ(shell->sim().screen, Screen::Playing);
  shell->toMenu();
  EXPECT_EQ(shell->sim().screen, Screen::Menu);
}

TEST_F(ShellFixture, HidingThePagePausesAnOfflineMatch) {
  shell->play(Mode::DuelLocal);
  shell->onHidden();
  EXPECT_EQ(shell->sim().screen, Screen::Paused);
}

TEST_F(ShellFixture, MapIdsChooseTheArenaAndStartFloor) {
  struct Case {
    Mode mode;
    const char* id;
    bool custom;
    int startFloor;
  };
  const Case cases[] = {
      {Mode::Ascent, "tour", false, 1},      {Mode::Ascent, "floor-3", false, 3},
      {Mode::Ascent, "crystal", true, 1},    {Mode::DuelLocal, "duel", false, 1},
      {Mode::DuelLocal, "floor-2", true, 1}, {Mode::DuelAi, "no-such-map", false, 1},
  };
  for (const Case& c : cases) {
    shell->applyMap(c.mode, std::string(c.id));
    EXPECT_EQ(shell->sim().customDef.has_value(), c.custom) << c.id;
    EXPECT_EQ(shell->startFloor(), c.startFloor) << c.id;
    EXPECT_EQ(shell->playMapId(), c.id);
    EXPECT_EQ(shell->save().lastMapId, c.id);
  }
  shell->applyMap(Mode::DuelAi, std::nullopt);
  EXPECT_EQ(shell->playMapId(), "duel");
  shell->applyMap(Mode::Ascent, std::string("random"));
  EXPECT_NE(shell->playMapId(), "random");
}

TEST_F(ShellFixture, DrawsTitleInMenusAndTheWorldInPlay) {
  shell->frame(0, false, 0);
  const int menuCommands = shell->displayList().commandCount();
  EXPECT_GT(menuCommands, 3);
  shell->play(Mode::DuelAi);
  frames(2, 1000.0 / 60);
  EXPECT_GT(shell->displayList().commandCount(), menuCommands);
}

TEST_F(ShellFixture, AutomationReadsAndMovesTheLocalArcher) {
  shell->play(Mode::DuelLocal);
  shell->setPos(300, 100);
  EXPECT_DOUBLE_EQ(shell->getX(), 300);
  EXPECT_DOUBLE_EQ(shell->getY(), 100);
  shell->wound();
  EXPECT_EQ(shell->getHp(), 1);
  const Json dump = parseJson(shell->dumpJson());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["screen"], "playing");
  EXPECT_EQ(dump["mode"], "duel-local");
  EXPECT_EQ(dump["players"].size(), 2u);
  EXPECT_EQ(dump["players"][0]["x"], 300);
}

TEST_F(ShellFixture, MatchesFromTheDesignerPlayItsArenaAndComeBackToIt) {
  shell->play(Mode::DuelLocal, false, "floor-2");
  shell->toMenu();
  shell->openEditor();
  EXPECT_EQ(shell->sim().screen, Screen::Editor);
  LevelEditor& ed = shell->editor();
  ed.def.name = "Drawn";
  ed.def.waves = {Wave{{"bat", 400, 100}}};
  const std::string playMap = shell->playMapId();

  struct Case {
    Mode mode;
    Mode replayed;
  };
  for (const Case c : {Case{Mode::DuelLocal, Mode::DuelLocal}, Case{Mode::Ascent, Mode::Ascent},
                       Case{Mode::DuelAi, Mode::DuelLocal}}) {
    shell->openEditor();
    shell->playCustom(c.mode);
    EXPECT_EQ(shell->sim().screen, Screen::Playing);
    ASSERT_TRUE(shell->sim().customDef);
    EXPECT_EQ(shell->sim().customDef->name, "Drawn");
    EXPECT_EQ(shell->playMapId(), playMap) << "the designer sets the arena itself";
    shell->sim().customDef.reset(); // only the retry can bring it back
    shell->retry();
    EXPECT_EQ(shell->sim().mode, c.replayed);
    ASSERT_TRUE(shell->sim().customDef);
    EXPECT_EQ(shell->sim().customDef->name, "Drawn");
    shell->pause();
    shell->toMenu(); // "Back to editor"
    EXPECT_EQ(shell->sim().screen, Screen::Editor);
    EXPECT_EQ(shell->editor().def.name, "Drawn") << "the same arena";
  }
  shell->leaveEditor();
  EXPECT_EQ(shell->sim().screen, Screen::Menu);
  EXPECT_FALSE(shell->sim().customDef);
  shell->play(Mode::DuelLocal);
  EXPECT_FALSE(shell->fromEditor());
  shell->toMenu();
  EXPECT_EQ(shell->sim().screen, Screen::Menu);
}

TEST_F(ShellFixture, TheDesignerScreenTicksTheEditorAndPushesEveryTwelfthOfASecondOrSo) {
  shell->openEditor();
  shell->resize(960, 540, 1);
  shell->frame(0, false, 0);
  int due = 0;
  int steps = 0;
  // Press and drag a brick across frames with the pointer the page reports.
  shell->pointerDown(96, 96, 0);
  for (int i = 0; i < 60; ++i) {
    now += 1000.0 / 60;
    if (i == 10) shell->pointerMove(200, 160);
    if (i == 20) shell->pointerUp(0, 0);
    const FrameReport r = shell->frame(now, false, now / 1000);
    due += r.hudDue ? 1 : 0;
    steps += r.steps;
  }
  EXPECT_EQ(steps, 0) << "the world does not step in the designer";
  EXPECT_GE(due, 7);
  EXPECT_LE(due, 9);
  EXPECT_EQ(shell->editor().def.platforms.back(), makePlatform(96, 96, 104, 64, false, 0, "brick"));
  // Typing in a text field keeps the shortcuts quiet.
  shell->setTextFocus(true);
  shell->keyDown("Delete");
  shell->frame(now += 16, false, 0);
  EXPECT_EQ(shell->editor().def.platforms.size(), 4u);
  shell->keyUp("Delete");
  shell->setTextFocus(false);
  shell->keyDown("Delete");
  shell->frame(now += 16, false, 0);
  EXPECT_EQ(shell->editor().def.platforms.size(), 3u);
}

// A shortcut is a press whatever the frame it falls in: tapped down and up between two frames,
// in the frame that leaves the arena's name field, or after the same chord was let go while
// that field had the keys. Typed into the field, it is the field's.
TEST_F(ShellFixture, ADesignerShortcutTappedBetweenFramesIsAPressWhateverTheFocusDid) {
  shell->openEditor();
  shell->resize(960, 540, 1);
  frame();
  const auto draw = [&](double x, double y) {
    shell->pointerDown(x, y, 0);
    frame();
    shell->pointerMove(x + 100, y + 64);
    frame();
    shell->pointerUp(0, 0);
    frame();
  };
  for (const double x : {96.0, 296.0, 496.0}) {
    for (const double y : {96.0, 296.0}) draw(x, y);
  }
  const std::size_t drawn = shell->editor().def.platforms.size();
  const auto tapUndo = [&] {
    for (std::string_view code : {"ControlLeft", "KeyZ"}) shell->keyDown(code);
    for (std::string_view code : {"KeyZ", "ControlLeft"}) shell->keyUp(code);
  };
  struct Case {
    const char* name;
    bool typingBefore; // the name field had the keys in the frame before
    bool typingAtTap;  // ... when the chord went down and up
    bool typingAfter;  // ... in the frame that follows
    bool undoes;
  };
  const Case cases[] = {
      {"on the arena", false, false, false, true},
      {"in the frame that leaves the field", true, true, false, true},
      {"typed into the field", false, true, true, false},
      {"again on the arena", false, false, false, true},
  };
  std::size_t expected = drawn;
  for (const Case& c : cases) {
    shell->setTextFocus(c.typingBefore);
    frame();
    shell->setTextFocus(c.typingAtTap);
    tapUndo();
    shell->setTextFocus(c.typingAfter);
    frame();
    if (c.undoes) --expected;
    EXPECT_EQ(shell->editor().def.platforms.size(), expected) << c.name;
  }

  // The chord held on the arena, let go while the field has the keys, then tapped on the arena.
  shell->setTextFocus(false);
  for (std::string_view code : {"ControlLeft", "KeyZ"}) shell->keyDown(code);
  frame();
  EXPECT_EQ(shell->editor().def.platforms.size(), --expected) << "held: one undo";
  shell->setTextFocus(true);
  for (std::string_view code : {"KeyZ", "ControlLeft"}) shell->keyUp(code);
  frame();
  shell->setTextFocus(false); // and the chord is tapped on the arena before the next frame
  tapUndo();
  frame();
  EXPECT_EQ(shell->editor().def.platforms.size(), --expected)
      << "a new tap after a release in the field";
}

TEST_F(ShellFixture, TheSaveStepStoresTheDesignersArena) {
  shell->openEditor();
  const std::string id = shell->saveDesign("  Spire ", 1234);
  const std::vector<MapEntry> maps = listMaps(storage);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].id, id);
  EXPECT_EQ(maps[0].name, "Spire");
  EXPECT_EQ(shell->editor().id, id);
}

} // namespace
} // namespace belvane
