// Every audio component and asset is registered with the type registry, so
// content can author it and reaction lists can call it; the two state
// behaviours are registered as state behaviour types for animator controllers.
#include <gtest/gtest.h>

#include "engine/animation/state_behaviour.h"
#include "engine/reflect/type_registry.h"

namespace {

TEST(AudioRegistration, EveryAudioTypeIsRegistered) {
  using C = engine::TypeCategory;
  const std::vector<std::pair<const char*, C>> expected = {
      {"Quillon::Audio::AudioCollection", C::Asset},
      {"Quillon::Audio::AudioManager", C::Component},
      {"Quillon::Audio::AudioPlayer", C::Component},
      {"Quillon::Audio::TrackPlayer", C::Component},
      {"Quillon::Audio::AudioRandomizer", C::Component},
      {"Quillon::Audio::MixerControl", C::Component},
      {"Quillon::Audio::MixerSnapshotControl", C::Component},
      {"Quillon::Audio::AudioListenerFollowPlayer", C::Component},
      {"Quillon::AudioPause", C::Component},
      {"Quillon::Audio::SyncedAudioSource", C::Component},
      {"Quillon::Audio::SyncedAudioMixer", C::Component},
      {"Quillon::Audio::SyncedAudioTrackList", C::Component},
      {"Quillon::Audio::SyncedAudioEffect", C::Component},
      {"Quillon::Audio::SyncedAudioEffectPlayer", C::Component},
      {"Quillon::Audio::SyncedAudioAnimation", C::Component},
  };
  for (const auto& [name, category] : expected) {
    SCOPED_TRACE(name);
    std::string error;
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(name, &error);
    ASSERT_NE(type, nullptr) << error;
    EXPECT_EQ(type->category(), category);
    EXPECT_TRUE(type->CanCreate());
  }
  EXPECT_TRUE(engine::IsStateBehaviourRegistered("StateAudio"));
  EXPECT_TRUE(engine::IsStateBehaviourRegistered("LoopCounterReset"));
}

}  // namespace
