// A run as it is drawn: the practice row part-way through a run steered by the pointer,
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
  // Steered by the pointer, not by the automatic input, whose aim is drawn at random.
  ScreensFixture f(PracticeRuns(false), 0, {360, 640});
  f.h.PointerDown({180, 200});
  f.h.Step();
  ASSERT_EQ(f.screens->stage(), RunStage::Playing);
  const float pixelsPerUnit = 360 / (1.5f * 8);
  for (int i = 0; i < 100; ++i) {  // the character in the air between two tiles, the score counting
    if (ScrollTile* next = f.screens->run()->generator().NextTile())
      f.h.PointerMove({180 + next->Position().x * pixelsPerUnit, 200});
    f.h.Step();
  }
  ASSERT_EQ(f.screens->stage(), RunStage::Playing);
  EXPECT_TRUE(test_support::MatchesGolden(RenderFrame(f.h.world(), 360, 640), kGolden / "run.png"));
  f.h.PointerUp({180, 200});
}

}  // namespace
}  // namespace bouncer::testing
