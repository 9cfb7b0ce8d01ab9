#pragma once
// The events a run raises at its stages (open, start, win, lose, end, exit,
// next, continue, collect). They stand where the framework's global events
// will: a key asset raised without argument, whose raises the world's
// listeners hear (StageEvent::Raised()).
#include "engine/core/callback_list.h"
#include "framework/core/key.h"

class StageEvent : public engine::AssetOf<StageEvent, Quillon::Key> {
 public:
  using AssetOf::AssetOf;

  void InvokeGlobal();
  // Every raise of a stage event in the current world, in order.
  static engine::CallbackList<StageEvent&>& Raised();
};

// Raises `event` without argument; nothing when the level names none.
inline void RaiseStage(StageEvent* event) {
  if (event) event->InvokeGlobal();
}
