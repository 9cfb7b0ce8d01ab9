// The screens over the shipped theme, as the window plays it: the saved
// progress picks the level, the mouse steers the run (through the run's own
// touch pad), and a win raises the progress and offers the next level.
#include <gtest/gtest.h>

#include "framework/core/asset_manager.h"
#include "game/run/level_run.h"
#include "game/run/scroll_theme.h"
#include "game/screens/level_runs.h"
#include "screens_fixture.h"

namespace bouncer::testing {
namespace {

// The run's touch pad ignores touches for its first second.
constexpr int kPadDelayFrames = 70;

TEST(LevelScreensTest, TheMouseWinsTheCurrentLevelAndTheProgressMovesOn) {
  ScreensFixture f{ScreensFixture::Later{}};
  Quillon::AssetManager::Initialize();
  std::string error;
  ScrollTheme* theme = LoadShippedTheme(error);
  ASSERT_NE(theme, nullptr) << error;
  ASSERT_EQ(CurrentLevelIndex(*theme), 0);
  f.Build(LevelRuns(*theme), CurrentLevelIndex(*theme));
  EXPECT_EQ(
      f.screens->gameObject().FindChild("Run Canvas/Title Screen/Level")->GetComponent<engine::Text>()->text,
      "Level 1");

  f.h.Step(kPadDelayFrames);
  f.h.PointerDown({270, 300});  // the first tap, held: the drag steers from here
  f.h.Step();
  ASSERT_EQ(f.screens->stage(), RunStage::Playing);
  const float pixelsPerUnit = kScreenReference.x / (1.5f * 8);
  ASSERT_TRUE(f.h.StepUntil(
      [&] {
        if (f.screens->stage() != RunStage::Playing) return true;
        if (ScrollTile* next = f.screens->run()->generator().NextTile())
          f.h.PointerMove({270 + next->Position().x * pixelsPerUnit, 300});
        return false;
      },
      60 * 120));
  f.h.PointerUp({270, 300});
  ASSERT_EQ(f.screens->run()->Outcome().outcome, "won");
  EXPECT_EQ(theme->LevelIndex(), 1) << "the won level raised the progress";
  f.WaitForEndScreen();
  f.Press("Next");
  EXPECT_EQ(f.screens->level, 1);
  EXPECT_EQ(f.screens->stage(), RunStage::Title);
}

}  // namespace
}  // namespace bouncer::testing
