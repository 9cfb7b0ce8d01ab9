/*
 * Both calls look up the current world's platform each time, so nothing is kept between them.
 */
#include "game/run/player_vibrator.h"

#include "engine/world/world.h"

void AndroidVibrator::Vibrate(int64_t milliseconds) {
  engine::World::Current().platform().Vibrate(milliseconds);
}

void AndroidVibrator::Vibrate(std::span<const int64_t> pattern, int repeat) {
  engine::World::Current().platform().Vibrate(pattern, repeat);
}
