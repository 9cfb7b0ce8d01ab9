#include "game/calibration/latency_calibration.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"

namespace bouncer {
namespace {

// Taps 40 ms late with a few milliseconds of jitter, as a steady player gives.
std::vector<double> SteadyTaps(int count, double late = 0.04) {
  std::vector<double> taps;
  for (int i = 0; i < count; ++i) taps.push_back(late + 0.002 * ((i * 7) % 5 - 2));
  return taps;
}

TEST(LatencyCalibration, TapsAreMeasuredAgainstTheNearestClick) {
  struct Case {
    double tap, expected;
  };
  // Clicks every half second from t = 1.
  for (const Case& c : {Case{1.04, 0.04}, Case{3.52, 0.02}, Case{2.97, -0.03}, Case{0.99, -0.01}}) {
    SCOPED_TRACE(c.tap);
    EXPECT_NEAR(TapOffsetFromClicks(c.tap, 1.0, 0.5), c.expected, 1e-9);
  }
}

TEST(LatencyCalibration, OffsetIsTheMedianOfTheTapsWithoutOutliers) {
  std::vector<double> taps = SteadyTaps(20);
  taps[3] = 0.31;   // a tap for the wrong click
  taps[11] = -0.2;  // a tap before the click
  const TapCalibration result = EstimateTapOffset(taps);
  ASSERT_TRUE(result.accepted) << result.error;
  EXPECT_NEAR(result.offset, 0.04, 0.002);
  EXPECT_EQ(result.kept, 18);
}

TEST(LatencyCalibration, TooFewOrTooScatteredTapsAreRefused) {
  const TapCalibration few = EstimateTapOffset(SteadyTaps(kMinCalibrationTaps - 1));
  EXPECT_FALSE(few.accepted);
  EXPECT_EQ(few.error, "Tap along to at least 16 clicks (15 so far)");
  EXPECT_TRUE(EstimateTapOffset(SteadyTaps(kMinCalibrationTaps)).accepted);

  // Taps spread evenly over ±90 ms: none is an outlier, but they say nothing.
  std::vector<double> scattered;
  for (int i = 0; i < 24; ++i) scattered.push_back(0.05 + 0.18 * (i / 23.0 - 0.5));
  const TapCalibration spread = EstimateTapOffset(scattered);
  EXPECT_FALSE(spread.accepted);
  EXPECT_EQ(spread.error, "The taps are too scattered to measure: tap again, in time with the clicks");

  // Half the taps far from the rest.
  std::vector<double> split = SteadyTaps(16);
  for (int i = 0; i < 8; ++i) split.push_back(0.4);
  const TapCalibration halves = EstimateTapOffset(split);
  EXPECT_FALSE(halves.accepted);
  EXPECT_EQ(halves.error, "Too many taps far from the clicks: tap again, in time with the clicks");
}

TEST(LatencyCalibration, BothOffsetsAreSavedInThePreferenceStore) {
  engine::HeadlessWorld h;
  EXPECT_EQ(SavedInputOffset(), 0.0);
  EXPECT_EQ(SavedVideoOffset(), 0.0);
  EXPECT_TRUE(SaveInputOffset(0.045));
  EXPECT_TRUE(SaveVideoOffset(-0.012));
  EXPECT_NEAR(SavedInputOffset(), 0.045, 1e-6);
  EXPECT_NEAR(SavedVideoOffset(), -0.012, 1e-6);
  EXPECT_NEAR(h->prefs().GetFloat(kInputOffsetKey), 0.045f, 1e-6);
  // An offset out of range is neither saved nor read back.
  EXPECT_FALSE(SaveInputOffset(2.0));
  EXPECT_NEAR(SavedInputOffset(), 0.045, 1e-6);
  h->prefs().SetFloat(kVideoOffsetKey, 7.0f);
  EXPECT_EQ(SavedVideoOffset(), 0.0);
}

}  // namespace
}  // namespace bouncer
