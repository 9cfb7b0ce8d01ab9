// The game's flow on screen, played with the pointer: the first tap starts
// the run, its end brings the end screen, and its buttons lead to another
// try or the next level.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/input/keys.h"
#include "engine/ui/text.h"
#include "game/screens/player_steering_input.h"
#include "screens_fixture.h"

namespace bouncer::testing {
namespace {

TEST(RunScreensTest, TapPlaysAWinLeadsToTheNextLevelAndALossToAnotherTry) {
  ScreensFixture f;
  ASSERT_EQ(f.screens->stage(), RunStage::Title);
  f.CentreOf("Tap");  // the title is up
  f.h.Step(30);
  EXPECT_EQ(f.screens->stage(), RunStage::Title) << "the row waits for the first tap";

  f.h.Tap({270, 300});
  EXPECT_EQ(f.screens->stage(), RunStage::Playing);
  f.CentreOf("Score");  // the run screen is up
  ASSERT_TRUE(f.PlayUntilEnd());
  EXPECT_EQ(f.screens->run()->Outcome().outcome, "won");
  EXPECT_FALSE(f.screens->EndScreenShown()) << "the end screen waits for the pins to fall";
  f.WaitForEndScreen();
  const engine::Text* detail =
      f.screens->gameObject().FindChild("Run Canvas/End Screen/Detail")->GetComponent<engine::Text>();
  EXPECT_EQ(detail->text.find('%'), std::string::npos)
      << detail->text << ": a won level shows no share of the level done";

  f.Press("Next");
  EXPECT_EQ(f.screens->level, 1);
  EXPECT_EQ(f.screens->stage(), RunStage::Title);

  // Nobody steers level 1: the character misses the first tile to the side.
  f.h.Tap({270, 300});
  ASSERT_TRUE(f.PlayUntilEnd());
  EXPECT_EQ(f.screens->run()->Outcome().outcome, "lost");
  f.WaitForEndScreen();
  EXPECT_FALSE(f.screens->gameObject().FindChild("Run Canvas/End Screen/Next")->activeSelf())
      << "a lost level offers no next one";
  EXPECT_NE(detail->text.find("% of the level"), std::string::npos) << detail->text;

  f.Press("Retry");
  EXPECT_EQ(f.screens->level, 1);
  EXPECT_EQ(f.screens->stage(), RunStage::Title);
  EXPECT_EQ(f.screens->run()->Outcome().outcome, "unfinished");
}

// The mouse alone wins a level: press, then keep the pointer where the
// drag puts the character over the next tile.
TEST(RunScreensTest, TheMouseSteersARunToAWin) {
  ScreensFixture f(PracticeRuns(false));
  f.h.PointerDown({270, 300});
  f.h.Step();
  ASSERT_EQ(f.screens->stage(), RunStage::Playing);
  // Drag steering: the character aims at x = anchor + (pointer x − press x) ÷ width × sensitivity × 8.
  const float pixelsPerUnit = kScreenReference.x / (1.5f * 8);
  int mostDust = 0;
  const bool ended = f.h.StepUntil(
      [&] {
        mostDust = std::max(mostDust, f.view->dustCount());
        if (f.screens->stage() != RunStage::Playing) return true;
        if (ScrollTile* next = f.screens->run()->generator().NextTile())
          f.h.PointerMove({270 + next->Position().x * pixelsPerUnit, 300});
        return false;
      },
      60 * 90);
  ASSERT_TRUE(ended);
  EXPECT_EQ(f.screens->run()->Outcome().outcome, "won");
  EXPECT_GT(mostDust, 0) << "landings raise dust";
  f.h.PointerUp({270, 300});
}

TEST(RunScreensTest, ArrowKeysMoveTheAimAndItStaysWhereItWasLeft) {
  engine::HeadlessWorld h;
  PlayerSteeringInput input;
  h.KeyDown(engine::Key::Right);
  for (int i = 0; i < 30; ++i) {  // half a second
    h.Step();
    input.GetAxis("Horizontal");
  }
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f * kKeySteeringSpeed, 0.03f);
  h.KeyUp(engine::Key::Right);
  h.Step(10);
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f * kKeySteeringSpeed, 0.03f);
  h.KeyDown(engine::Key::Left);
  for (int i = 0; i < 120; ++i) {
    h.Step();
    input.GetAxis("Horizontal");
  }
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -1) << "the aim stops at the edge";
}

}  // namespace
}  // namespace bouncer::testing
