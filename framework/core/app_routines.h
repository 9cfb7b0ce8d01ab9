#pragma once
// Routines of assets (which cannot host routines themselves) run on the
// application manager, so that they survive scene loads.
#include "engine/routine/routine.h"
#include "engine/world/world.h"
#include "framework/core/application_manager.h"

namespace Quillon {

// Starts `routine` on the application manager (made if there is none);
// answers an empty handle when there can be none (the application quits).
inline engine::RoutineRef StartOnApplication(engine::Routine routine) {
  if (ApplicationManager* host = ApplicationManager::Instance())
    return host->StartRoutine(std::move(routine));
  return {};
}

// Stops a routine started there, if it still runs, and empties the handle.
inline void StopOnApplication(engine::RoutineRef& routine) {
  if (routine.IsRunning())
    if (engine::World* world = engine::World::TryCurrent()) world->routines().Stop(routine);
  routine = {};
}

}  // namespace Quillon
