/*
 * Runs one of four scene-configured reaction lists for each engine notification: the flag passed
 * in picks onPause or onResume for a pause change, and onFocusGained or onFocusLost for a focus
 * change.
 */
#include "framework/core/application_pause_events.h"

#include "engine/reflect/type_builder.h"

void ApplicationPauseEvents::OnApplicationPause(bool paused) {
  if (paused) onPause.Invoke();
  else onResume.Invoke();
}

void ApplicationPauseEvents::OnApplicationFocus(bool focused) {
  if (focused) onFocusGained.Invoke();
  else onFocusLost.Invoke();
}

// Registered for authored scenes.
REFLECT_TYPE(ApplicationPauseEvents, engine::Component) {
  type.Field("onPause", &ApplicationPauseEvents::onPause);
  type.Field("onResume", &ApplicationPauseEvents::onResume);
  type.Field("onFocusLost", &ApplicationPauseEvents::onFocusLost);
  type.Field("onFocusGained", &ApplicationPauseEvents::onFocusGained);
}
