#pragma once
// Latency calibration: the arithmetic behind the calibration screen and the
// two offsets it keeps.
//
// The player taps along to clicks of the beat; each tap lands some time after
// (or before) its click, and that time is audio output plus input latency.
// The tap offset is the median of at least kMinCalibrationTaps taps, after
// the taps farther than kTapOutlierSeconds from the first median are
// dropped (when more than a quarter would be dropped, the taps are refused);
// a result whose kept taps still scatter more than kMaxTapSpreadSeconds
// (median absolute deviation) is refused, so a player who tapped at random
// does not get a random offset.
//
// The second offset is the audio-video one: the player shifts a flash until
// it lands on the click. The run applies the first to its beat timing (a tap
// counts as on the beat when it comes the tap offset after it) and the second
// to what it draws.
#include <span>
#include <string>
#include <vector>

namespace bouncer {

inline constexpr int kMinCalibrationTaps = 16;
inline constexpr double kTapOutlierSeconds = 0.1;
inline constexpr double kMaxTapSpreadSeconds = 0.03;
// Offsets beyond half a second are a mistake, not a latency.
inline constexpr double kMaxCalibrationOffsetSeconds = 0.5;

// Preference keys of the two offsets (seconds, as floats).
inline constexpr const char* kInputOffsetKey = "CalibrationInputOffset";
inline constexpr const char* kVideoOffsetKey = "CalibrationVideoOffset";

struct TapCalibration {
  bool accepted = false;
  double offset = 0;  // seconds the taps come after their clicks (negative: before)
  int kept = 0;       // taps left once the outliers are dropped
  std::string error;  // why the result was refused
};

// How far a tap at `tapTime` is from the nearest click of clicks every
// `interval` seconds starting at `firstClick` (the nearest click, so a tap
// slightly early counts against the click it anticipates).
double TapOffsetFromClicks(double tapTime, double firstClick, double interval);

// The tap offset from the taps' offsets to their clicks.
TapCalibration EstimateTapOffset(std::span<const double> tapOffsets);

// The saved offsets (0 when none was saved, or when the saved value is out
// of range).
double SavedInputOffset();
double SavedVideoOffset();
// Saves an offset after a calibration; false when it is out of range or the
// preference store refused it.
bool SaveInputOffset(double seconds);
bool SaveVideoOffset(double seconds);

}  // namespace bouncer
