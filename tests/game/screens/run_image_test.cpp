// A run as it is drawn: the practice row part-way through an automatic run,
// against its golden image (on Mesa's software renderer).
#include <gtest/gtest.h>

#include "screens_fixture.h"
#include "support/gl_test.h"
#include "support/golden_image.h"

namespace bouncer::testing {
namespace {

const std::filesystem::path kGolden = std::filesystem::path(TEST_SOURCE_DIR) / "game/screens/golden";

class RunImageTest : public test_support::GlTest {};

TEST_F(RunImageTest, MatchesGoldenImage) {
  ScreensFixture f(FirstLevelAutomatic(), 0, {360, 640});
  f.h.Tap({180, 200});
  f.h.Step(100);  // the character in the air between two tiles, the score counting
  ASSERT_EQ(f.screens->stage(), RunStage::Playing);
  EXPECT_TRUE(test_support::MatchesGolden(RenderFrame(f.h.world(), 360, 640), kGolden / "run.png"));
}

}  // namespace
}  // namespace bouncer::testing
