// The frame-time overlay shows the running averages the app reports.
#include "engine/graphics/frame_time_overlay.h"

#include <gtest/gtest.h>

#include "engine/graphics/frame_renderer.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

TEST(FrameTimeOverlayTest, ShowsTheAveragedTimesAndHides) {
  HeadlessWorld w;
  FrameRenderer& renderer = w->Service<FrameRenderer>();
  EXPECT_FALSE(FrameTimeOverlay::IsVisible(w.world()));
  FrameTimeOverlay::SetVisible(w.world(), true);
  renderer.RecordFrameTimes({2, 1, 1});
  w.Step();
  ASSERT_TRUE(FrameTimeOverlay::IsVisible(w.world()));
  Text* text = w->objects().FindObjectOfType<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "update 2.00 ms  render 1.00 ms  gpu 1.00 ms  (250 fps of CPU)");
  // Later frames move the average a thirtieth of the way each.
  renderer.RecordFrameTimes({32, 1, 1});
  w.Step();
  EXPECT_EQ(text->text, "update 3.00 ms  render 1.00 ms  gpu 1.00 ms  (200 fps of CPU)");
  FrameTimeOverlay::SetVisible(w.world(), false);
  w.Step();
  EXPECT_FALSE(FrameTimeOverlay::IsVisible(w.world()));
}

}  // namespace
