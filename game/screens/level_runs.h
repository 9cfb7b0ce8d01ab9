#pragma once
// Runs of a theme's levels for the screens, steered by the player (the run's
// own touch pad, the mouse or a finger, and the arrow keys). The screens
// start at the theme's current level (its saved progress); a won level
// raises the progress when it was the current one and keeps the theme's top
// score.
#include "game/screens/screen_run.h"

class ScrollTheme;

namespace bouncer {

RunSource LevelRuns(ScrollTheme& theme);
// The level the theme's saved progress points at (0-based; the last once all are done).
int CurrentLevelIndex(ScrollTheme& theme);

}  // namespace bouncer
