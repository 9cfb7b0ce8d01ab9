#include "game/run/music_beat.h"

#include "engine/world/world.h"

namespace {
// The beat list of one world, until the synced music raises its own.
struct MusicBeatService {
  engine::CallbackList<> beat;
};
}  // namespace

engine::CallbackList<>& MusicBeat() { return engine::World::Current().Service<MusicBeatService>().beat; }
