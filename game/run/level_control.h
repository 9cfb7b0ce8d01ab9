#pragma once
// The level controller the player chose to play (its theme's scenery and
// music). The row tells it when a run starts, stops, is generated again and
// is left. The choice is kept per world; it reads as none once the chosen
// controller's component is gone.
#include "engine/scene/component.h"

class LevelControl {
 public:
  virtual void StartGame() = 0;
  virtual void StopGame() = 0;
  virtual void NextGame() = 0;
  virtual void ExitGame() = 0;

  // The chosen controller of the current world, or none.
  static LevelControl* Selected();
  // Chooses `control`, which lives as long as its component `owner`.
  static void Select(engine::Component& owner, LevelControl& control);
  static void ClearSelection();

 protected:
  ~LevelControl() = default;
};
