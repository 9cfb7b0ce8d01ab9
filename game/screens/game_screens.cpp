#include "game/screens/game_screens.h"

#include "game/screens/run_screens.h"
#include "game/screens/run_view.h"

namespace bouncer {

engine::SceneObject& BuildGameScreens(RunSource source, int level) {
  engine::SceneObject& game = engine::SceneObject::Create("Game");
  game.SetActive(false);
  game.AddComponent<RunView>();
  RunScreens& screens = game.AddComponent<RunScreens>();
  screens.source = std::move(source);
  screens.level = level;
  game.SetActive(true);
  return game;
}

}  // namespace bouncer
