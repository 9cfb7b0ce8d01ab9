#pragma once
// Turns the application's pause, resume and focus notifications into
// reaction lists configured per scene (a scene component, global namespace).
#include "engine/reflect/reaction_list.h"
#include "engine/world/world.h"

class ApplicationPauseEvents : public engine::ComponentOf<ApplicationPauseEvents> {
 public:
  engine::ReactionList onPause;
  engine::ReactionList onResume;
  engine::ReactionList onFocusLost;
  engine::ReactionList onFocusGained;

  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
};
