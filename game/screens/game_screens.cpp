/*
 * Assembles the game object with its view, run screens and a calibration child, and returns it
 * switched on.
 */
#include "game/screens/game_screens.h"

#include "game/screens/calibration_screen.h"
#include "game/screens/run_screens.h"
#include "game/screens/run_view.h"

namespace bouncer {

engine::SceneObject& BuildGameScreens(RunSource source, int level) {
  engine::SceneObject& game = engine::SceneObject::Create("Game");
  // Kept inactive until the source, level and calibration link are set, so that the screens do not
  // start with those fields unfilled.
  game.SetActive(false);
  game.AddComponent<RunView>();
  RunScreens& screens = game.AddComponent<RunScreens>();
  screens.source = std::move(source);
  screens.level = level;
  engine::SceneObject& calibration = engine::SceneObject::Create("Calibration");
  calibration.SetParent(&game, false);
  screens.calibration = &calibration.AddComponent<CalibrationScreen>();
  game.SetActive(true);
  return game;
}

}  // namespace bouncer
