#pragma once
// Forwards the application going to the background during a run: when it
// is paused while the current run is playing, `onPause` runs (the scene
// opens its pause screen there). A pause outside a run, and the resume, do
// nothing.
#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"

class ApplicationPauseController : public engine::ComponentOf<ApplicationPauseController> {
 public:
  engine::ReactionList onPause;

  void OnApplicationPause(bool paused) override;
};
