// Progress kept between visits, through the real shell on in-memory storage: what each way a
// match ends writes into the save, the climb that "Continue" resumes, and whether the menu
// offers it. A fresh shell on the same storage stands for the next page load.
#include "tests/shell/shell_fixture.hpp"

#include <string>

namespace belvane {
namespace {

using test::ShellFixture;

// Ends the match in play with the given result key and lets the results screen persist.
void finishAndShow(ShellFixture& f, const char* key) {
  f.shell->sim().finish(key);
  f.frames(3);
  ASSERT_EQ(f.shell->sim().screen, Screen::Results) << key;
}

TEST_F(ShellFixture, AFirstVisitOffersNoContinue) {
  EXPECT_FALSE(shell->canContinue());
  shell->play(Mode::DuelAi);
  shell->toMenu();
  EXPECT_FALSE(shell->canContinue()) << "a duel stores no climb";
}

TEST_F(ShellFixture, TheBestScoreKeepsItsMaximum) {
  shell->play(Mode::Ascent);
  shell->sim().score = 1500;
  shell->toMenu();
  EXPECT_EQ(stored().bestScore, 1500);
  shell->play(Mode::Ascent); // a new climb starts at 0 points
  shell->sim().score = 300;
  shell->toMenu();
  EXPECT_EQ(stored().bestScore, 1500);
  make();
  EXPECT_EQ(shell->sim().best, 1500) << "the next visit starts from the stored best";
  EXPECT_EQ(shell->hud().best, 1500);
}

TEST_F(ShellFixture, AFatalFallKeepsFloorAndScoreForContinue) {
  shell->play(Mode::Ascent, false, std::string("floor-3"));
  shell->sim().score = 700;
  shell->die();
  finishAndShow(*this, "fell"); // already ended by the fall: the key stays "fell"
  EXPECT_EQ(shell->sim().result, "You died");
  EXPECT_EQ(stored().ascentFloor, 3);
  EXPECT_EQ(stored().ascentScore, 700);

  make();
  EXPECT_TRUE(shell->canContinue());
  shell->play(Mode::Ascent, true);
  EXPECT_EQ(shell->sim().screen, Screen::Playing);
  EXPECT_EQ(shell->sim().floor, 3);
  EXPECT_EQ(shell->sim().score, 700);
}

TEST_F(ShellFixture, ClaimingTheTowerResetsTheClimb) {
  shell->play(Mode::Ascent, false, std::string("floor-5"));
  shell->sim().score = 4200;
  frames(2);
  ASSERT_TRUE(shell->canContinue());
  finishAndShow(*this, "clear");
  EXPECT_EQ(shell->sim().result, "Tower claimed");
  EXPECT_EQ(stored().ascentFloor, 1);
  EXPECT_EQ(stored().ascentScore, 0);
  EXPECT_EQ(stored().bestScore, 4200);
  EXPECT_EQ(stored().highestFloor, 5);
  make();
  EXPECT_FALSE(shell->canContinue());
}

TEST_F(ShellFixture, AHuntOnADesignedArenaPlaysAsAClimbOfItsOwn) {
  shell->play(Mode::Ascent, false, std::string("floor-4"));
  shell->toMenu();
  ASSERT_EQ(stored().ascentFloor, 4);
  shell->openEditor();
  shell->playCustom(Mode::Ascent);
  shell->sim().score = 250;
  frames(2);
  EXPECT_EQ(stored().ascentFloor, 1) << "the hunt overwrites the stored climb";
  finishAndShow(*this, "clear");
  EXPECT_EQ(stored().ascentFloor, 1);
  EXPECT_EQ(stored().ascentScore, 0);
  EXPECT_FALSE(shell->canContinue());
}

TEST_F(ShellFixture, RetryingAClimbRestartsItsFloorWithItsScore) {
  shell->play(Mode::Ascent, false, std::string("floor-2"));
  shell->sim().score = 340;
  shell->die();
  frames(2);
  shell->retry();
  EXPECT_EQ(shell->sim().screen, Screen::Playing);
  EXPECT_EQ(shell->sim().floor, 2);
  EXPECT_EQ(shell->sim().score, 340);
  EXPECT_FALSE(shell->sim().players[0].dead);
  EXPECT_EQ(stored().ascentFloor, 2);
  EXPECT_EQ(stored().ascentScore, 340);
}

TEST_F(ShellFixture, ANewFloorOfTheClimbIsSavedAtOnce) {
  shell->play(Mode::Ascent);
  shell->sim().floor = 3; // as if the second floor had just been cleared
  frames(2);
  EXPECT_EQ(stored().ascentFloor, 3);
  // A fresh shell on the same storage offers "Continue" from that floor.
  make();
  EXPECT_EQ(shell->save().ascentFloor, 3);
  EXPECT_TRUE(shell->canContinue());
}

// Each result counts once into one tally, however many frames the results screen shows.
TEST_F(ShellFixture, WinTalliesCountEachResultOnceInItsOwnTally) {
  struct Case {
    Mode mode;
    int aiCount;
    const char* key;
    long long p1, p2, ai; // tallies it adds
  };
  const Case cases[] = {
      {Mode::DuelLocal, 1, "p0", 1, 0, 0}, {Mode::DuelLocal, 1, "p1", 0, 1, 0},
      {Mode::DuelLocal, 1, "p2", 0, 0, 0}, {Mode::DuelLocal, 1, "p3", 0, 0, 0},
      {Mode::DuelAi, 1, "p0", 1, 0, 0},    {Mode::DuelAi, 1, "p1", 0, 0, 1},
      {Mode::DuelAi, 2, "p2", 0, 0, 1},    {Mode::DuelLocal, 1, "draw", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(modeId(c.mode)) + " " + c.key);
    shell->setAiCount(c.aiCount);
    const SaveData before = stored();
    shell->play(c.mode);
    finishAndShow(*this, c.key);
    frames(30);
    const SaveData after = stored();
    EXPECT_EQ(after.p1Wins - before.p1Wins, c.p1);
    EXPECT_EQ(after.p2Wins - before.p2Wins, c.p2);
    EXPECT_EQ(after.aiWins - before.aiWins, c.ai);
    shell->toMenu();
  }
  // A rematch is a new result.
  shell->play(Mode::DuelLocal);
  finishAndShow(*this, "p0");
  const long long once = stored().p1Wins;
  shell->retry();
  finishAndShow(*this, "p0");
  EXPECT_EQ(stored().p1Wins, once + 1);
}

} // namespace
} // namespace belvane
