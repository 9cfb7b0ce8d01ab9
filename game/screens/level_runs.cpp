/*
 * Wraps a theme's levels as a RunSource whose callbacks build a player-steered run and, when it
 * ends, write the result back to the theme.
 */
#include "game/screens/level_runs.h"

#include <algorithm>

#include "engine/world/world.h"
#include "game/run/scroll_theme.h"

namespace bouncer {

int CurrentLevelIndex(ScrollTheme& theme) {
  // The inner max keeps the upper bound at 0 for a theme without levels; with 5 levels, an index
  // of 5 gives 4.
  return std::clamp(theme.LevelIndex(), 0, std::max(0, static_cast<int>(theme.levels.size()) - 1));
}

RunSource LevelRuns(ScrollTheme& theme) {
  engine::Ref<ScrollTheme> ref = &theme;
  RunSource source;
  source.levels = static_cast<int>(theme.levels.size());
  source.runsBringTouchPad = true;
  source.name = [](int level) { return "Level " + std::to_string(level + 1); };
  source.make = [ref](int level) -> std::unique_ptr<ScreenRun> {
    if (!ref) return nullptr;
    return std::make_unique<ScreenRunOf<AutoplayRun>>(
        nullptr, engine::World::Current(), *ref,
        LevelRunOptions{.level = level, .steering = RunSteering::Player});
  };
  source.ended = [ref](int level, const AutoplayOutcome& outcome) {
    ScrollTheme* theme = ref.get();
    if (!theme) return;
    // Lost runs save their score too; progress needs a win on the current level.
    theme->SaveScore(outcome.score);
    if (outcome.outcome == "won" && level == theme->LevelIndex()) theme->CompleteCurrent();
  };
  return source;
}

}  // namespace bouncer
