#pragma once
// The last tile of a level: it carries the pins. When the character shoots,
// every active pin on it is shot, and `endTimeout` seconds later the pin
// check wins the run when every pin counts as down, else loses it.
#include <vector>

#include "game/run/pin.h"
#include "game/run/scroll_tile.h"

class FinishTile : public engine::ComponentOf<FinishTile, ScrollTile> {
 public:
  float endTimeout = 5;
  std::vector<engine::Ref<Pin>> pins;  // gathered when the character shoots

  // Only while the tile is active in the scene.
  void OnPlayerShoot();
  // Logs "Win = True" or "Win = False", then wins or loses the current run.
  void CheckPins();

 private:
  engine::Routine CheckLater();
};
