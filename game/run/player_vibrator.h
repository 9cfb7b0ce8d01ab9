#pragma once
// The device's vibrator, as the character's bounce and shot use it: a static
// facade over the current world's device facade (engine::Platform), which
// runs the phone's vibrator and only counts and logs on the desktop.
#include <cstdint>
#include <span>

struct AndroidVibrator {
  static void Vibrate(int64_t milliseconds);
  static void Vibrate(std::span<const int64_t> pattern, int repeat);
};
