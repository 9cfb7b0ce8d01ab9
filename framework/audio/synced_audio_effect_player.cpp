/*
 * Counts the world's loop events while enabled and triggers an effect once enough have passed and
 * the track count fits. The trigger either schedules the effect for a coming boundary or starts it
 * now at the master's position. The counter goes back to 0 only when the comparison succeeds, and
 * it is kept while disabled.
 */
#include "framework/audio/synced_audio_effect_player.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Audio {

void SyncedAudioEffectPlayer::OnEnable() {
  // An effect assigned beforehand is kept; the object's own is only the default.
  if (!effect) effect = GetComponent<SyncedAudioEffect>();
  loopToken_ = SyncedAudioSource::OnLoop().Subscribe([this] { OnLoop(); });
}

void SyncedAudioEffectPlayer::OnDisable() {
  SyncedAudioSource::OnLoop().Unsubscribe(loopToken_);
  loopToken_ = 0;
}

void SyncedAudioEffectPlayer::OnLoop() {
  // With a frequency of 4 it fires at loops 4 and 8. If the comparison fails at 4 and holds at 5,
  // the next turn is loop 9. A frequency of 1 or less tests every loop.
  if (++loopCounter < loopPlayFrequency) return;
  int32_t count = 0;
  for (const engine::Ref<SyncedAudioSource>& audio : forAudios)
    if (audio && audio->PlayingOrWaiting()) ++count;
  // The framework's value comparison: "greater" means the count is greater
  // than matchCount.
  if (!DynamicValue(AnyValue(matchCount)).Compare(AnyValue(count), comparisonMode)) return;
  if (SyncedAudioEffect* played = effect.get()) {
    if (schedulePlay) {
      played->Schedule();
    } else {
      SyncedAudioSource* master = SyncedAudioSource::Master();
      engine::AudioSource* masterAudio = master ? master->Audio() : nullptr;
      // Starts the effect as far into its clip as the master is into its own; Play limits the
      // value to the clip's length.
      played->Play(masterAudio ? masterAudio->timeSamples() : 0);
    }
  }
  loopCounter = 0;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::SyncedAudioEffectPlayer, engine::Component) {
  using Quillon::Audio::SyncedAudioEffectPlayer;
  type.Field("schedulePlay", &SyncedAudioEffectPlayer::schedulePlay);
  type.Field("loopPlayFrequency", &SyncedAudioEffectPlayer::loopPlayFrequency);
  type.Field("matchCount", &SyncedAudioEffectPlayer::matchCount);
  type.Field("comparisonMode", &SyncedAudioEffectPlayer::comparisonMode);
  type.Field("forAudios", &SyncedAudioEffectPlayer::forAudios);
  type.Field("effect", &SyncedAudioEffectPlayer::effect);
}
