#pragma once
// Runs on the built-in practice row (AutoplayRun's letter layout) for the
// screens: three practice levels that scroll faster each time, steered by
// the player (the touch pad and the arrow keys) or by the automatic input.
#include "game/screens/screen_run.h"

namespace bouncer {

// Plain tiles, tiles to the left and right, gaps, then the shooting tile
// and the finish.
inline constexpr const char* kPracticeRow = "PPRPLEPRRPLLPEPRPPLPREPLLPRRPEPPSFFFFFFFF";
inline constexpr int kPracticeLevels = 3;

RunSource PracticeRuns(bool automatic);

}  // namespace bouncer
