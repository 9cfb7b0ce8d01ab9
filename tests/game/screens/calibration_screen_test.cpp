// The latency calibration screen, opened from the title: taps along to the
// clicks give the tap offset, shifting the flash gives the audio-video
// offset, and both are saved; scattered taps are refused and tapped again.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/input/keys.h"
#include "game/calibration/latency_calibration.h"
#include "screens_fixture.h"

namespace bouncer::testing {
namespace {

struct CalibrationFixture : ScreensFixture {
  CalibrationScreen& screen = *screens->calibration;

  CalibrationFixture() {
    h.SetFrameDelta(0.005f);  // taps land within 5 ms of where they are aimed
    h.PressKey(engine::Key::C);
  }
  double Now() { return h.clock().Seconds(); }
  // Presses the space bar in the first frame that starts at or after `time`.
  void TapAt(double time) {
    while (Now() + h.frameDelta() < time) h.Step();
    h.PressKey(engine::Key::Space);
  }
  // A press at `time` between two frames, its event stamped with that time
  // (by a pointer or a key), read by the frame after it.
  void TapBetweenFrames(double time, bool pointer) {
    while (Now() + h.frameDelta() < time) h.Step();
    engine::Input& input = h->input();
    if (pointer) input.PointerDown({270, 480}, engine::kMousePointerId, time);
    else input.KeyDown(engine::Key::Space, time);
    h.Step();
    if (pointer) input.PointerUp({270, 480});
    else input.KeyUp(engine::Key::Space);
  }
};

TEST(CalibrationScreenTest, TapsAlongAndAShiftedFlashSaveBothOffsets) {
  CalibrationFixture f;
  ASSERT_EQ(f.screen.stage(), CalibrationStage::Taps);
  EXPECT_EQ(f.screens->stage(), RunStage::Title) << "the run waits while calibrating";
  // Clicks every half second from the first; each tap 40 ms after its click.
  const double first = f.screen.firstClick();
  for (int i = 0; i < kCalibrationTaps; ++i) f.TapAt(first + 1 + 0.5 * i + 0.04);
  ASSERT_EQ(f.screen.stage(), CalibrationStage::Flash);
  EXPECT_NEAR(f.screen.tapOffset(), 0.04, 0.012);

  for (int i = 0; i < 3; ++i) f.h.PressKey(engine::Key::Right);
  EXPECT_NEAR(f.screen.flashOffset(), 0.03, 1e-9);
  // The flash is lit just after a (shifted) click and dark between clicks.
  int lit = 0;
  for (int i = 0; i < 100; ++i) {  // half a second: one click
    f.h.Step();
    lit += f.screen.FlashLit();
  }
  EXPECT_NEAR(lit * f.h.frameDelta(), kFlashSeconds, 0.011);

  f.h.PressKey(engine::Key::Return);
  EXPECT_EQ(f.screen.stage(), CalibrationStage::Closed);
  EXPECT_NEAR(SavedInputOffset(), f.screen.tapOffset(), 1e-6);
  EXPECT_NEAR(SavedVideoOffset(), 0.03, 1e-6);
}

// At 30 frames a second a tap read by its frame is up to 33 ms late; timed
// by its event it is exact, whether the pointer or the space bar gives it.
TEST(CalibrationScreenTest, TapsCountWhenTheirEventsSayTheyHappened) {
  for (bool pointer : {false, true}) {
    SCOPED_TRACE(pointer ? "pointer" : "space bar");
    CalibrationFixture f;
    f.h.SetFrameDelta(1.0f / 30);
    const double first = f.screen.firstClick();
    for (int i = 0; i < kCalibrationTaps; ++i) f.TapBetweenFrames(first + 1 + 0.5 * i + 0.04, pointer);
    ASSERT_EQ(f.screen.stage(), CalibrationStage::Flash);
    EXPECT_NEAR(f.screen.tapOffset(), 0.04, 1e-6);
  }
}

TEST(CalibrationScreenTest, ScatteredTapsAreRefusedAndTappedAgain) {
  CalibrationFixture f;
  const double first = f.screen.firstClick();
  // Taps anywhere between 0 and 200 ms after their clicks.
  for (int i = 0; i < kCalibrationTaps; ++i) f.TapAt(first + 1 + 0.5 * i + 0.01 * ((i * 7) % 20));
  EXPECT_EQ(f.screen.stage(), CalibrationStage::Taps);
  EXPECT_EQ(f.screen.taps(), 0) << "the tapping starts over";
  EXPECT_EQ(SavedInputOffset(), 0) << "nothing is saved";
}

// The bounce is drawn the saved video offset late: mid-jump the drawn ball is
// lower than without an offset, for the same run at the same frame.
TEST(CalibrationScreenTest, TheSavedVideoOffsetDelaysTheDrawnBounce) {
  auto heightAfter = [](double videoOffset) {
    ScreensFixture f;
    EXPECT_TRUE(SaveVideoOffset(videoOffset));
    f.h.Tap({270, 300});
    f.h.Step(40);
    PlayerMovement* character = f.screens->run()->character();
    return character ? character->gameObject().FindChild("Look")->transform().localPosition().y : -1.0f;
  };
  EXPECT_NE(heightAfter(0), heightAfter(0.1));
}

}  // namespace
}  // namespace bouncer::testing
