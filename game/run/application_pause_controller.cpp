/*
 * Passes an application pause on to the listeners of a reaction list while a run is being played.
 */
#include "game/run/application_pause_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/run/scroll_map.h"

// Having no current run counts as not playing.
void ApplicationPauseController::OnApplicationPause(bool paused) {
  const ScrollMap* run = ScrollMap::Current();
  if (paused && run && run->Playing()) onPause.Invoke();
}

REFLECT_TYPE(ApplicationPauseController, engine::Component) {
  type.Field("onPause", &ApplicationPauseController::onPause);
}
