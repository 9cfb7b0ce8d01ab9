/*
 * Turns the times of a player's taps into one latency figure, and loads and stores that figure and
 * its video counterpart. Each tap is first reduced to its signed distance from the nearest click;
 * the collected distances then go through filters that either refuse them with a message or yield
 * a median. Reading and writing share one range check, so a bad stored value reads as 0 and a bad
 * new one is not stored.
 */
#include "game/calibration/latency_calibration.h"

#include <algorithm>
#include <cmath>

#include "framework/persistence/persistent_data.h"

namespace bouncer {
namespace {

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With an
// even count the two middle values are averaged: 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// NaN and infinity fail; exactly half a second either way passes.
bool InRange(double seconds) {
  return std::isfinite(seconds) && std::abs(seconds) <= kMaxCalibrationOffsetSeconds;
}

double Saved(const char* key) {
  const double value = Quillon::PersistentData::GetFloat(key, 0.0f);
  return InRange(value) ? value : 0.0;
}

bool Save(const char* key, double seconds) {
  return InRange(seconds) && Quillon::PersistentData::SetFloat(key, static_cast<float>(seconds));
}

}  // namespace

// Example: with clicks every 0.5 s from 10.0, a tap at 10.95 is 1.9 beats in, the nearest beat is
// 2, and the result is -0.1 * 0.5 = -0.05, a tap 50 ms early. The result stays within half an
// interval. An interval that is zero, negative or NaN gives the plain distance from the first
// click.
double TapOffsetFromClicks(double tapTime, double firstClick, double interval) {
  if (!(interval > 0)) return tapTime - firstClick;
  const double beats = (tapTime - firstClick) / interval;
  return (beats - std::round(beats)) * interval;
}

// A refusal returns with `accepted` false, `offset` 0 and a message for the player.
TapCalibration EstimateTapOffset(std::span<const double> tapOffsets) {
  TapCalibration result;
  std::vector<double> taps;
  for (double t : tapOffsets)
    if (std::isfinite(t)) taps.push_back(t);
  if (static_cast<int>(taps.size()) < kMinCalibrationTaps) {
    result.error = "Tap along to at least " + std::to_string(kMinCalibrationTaps) + " clicks (" +
                   std::to_string(taps.size()) + " so far)";
    return result;
  }
  const double first = Median(taps);
  std::vector<double> kept;
  for (double t : taps)
    if (std::abs(t - first) <= kTapOutlierSeconds) kept.push_back(t);
  result.kept = static_cast<int>(kept.size());
  // Integer form of "fewer than three quarters kept". Of 16 taps, 12 pass (48 against 48) and 11
  // are refused (44 against 48).
  if (result.kept * 4 < static_cast<int>(taps.size()) * 3) {
    result.error = "Too many taps far from the clicks: tap again, in time with the clicks";
    return result;
  }
  // Taken again over the kept taps, since dropping outliers can move the middle.
  const double offset = Median(kept);
  std::vector<double> deviations;
  for (double t : kept) deviations.push_back(std::abs(t - offset));
  // The median deviation judges the typical tap, so a few loose ones among the kept do not cause a
  // refusal.
  if (Median(deviations) > kMaxTapSpreadSeconds) {
    result.error = "The taps are too scattered to measure: tap again, in time with the clicks";
    return result;
  }
  if (!InRange(offset)) {
    result.error = "The taps are more than half a second from the clicks: tap again";
    return result;
  }
  result.accepted = true;
  result.offset = offset;
  return result;
}

double SavedInputOffset() { return Saved(kInputOffsetKey); }
double SavedVideoOffset() { return Saved(kVideoOffsetKey); }
bool SaveInputOffset(double seconds) { return Save(kInputOffsetKey, seconds); }
bool SaveVideoOffset(double seconds) { return Save(kVideoOffsetKey, seconds); }

}  // namespace bouncer
