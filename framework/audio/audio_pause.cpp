/*
 * Counts the enabled components in a service of the current world, so each world has its own
 * count.
 */
#include "framework/audio/audio_pause.h"

#include "engine/audio/audio_listener.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon {
namespace {
struct AudioPauseCount {
  int32_t pauseCount = 0;
};
int32_t& Count() { return engine::World::Current().Service<AudioPauseCount>().pauseCount; }
}  // namespace

int32_t AudioPause::pauseCount() { return Count(); }

void AudioPause::OnEnable() {
  ++Count();
  engine::AudioListener::SetPause(true);
}

void AudioPause::OnDisable() {
  // With two enabled, the first disable leaves 1 and sound stays paused; the second reaches 0 and
  // resumes it.
  if (--Count() <= 0) {
    Count() = 0;
    engine::AudioListener::SetPause(false);
  }
}

}  // namespace Quillon

REFLECT_TYPE(Quillon::AudioPause, engine::Component) {}
