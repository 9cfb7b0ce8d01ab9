/*
 * Steers a set of tracks towards a target sum of values. Each loop event schedules a delayed Mix,
 * which shuffles the tracks and then starts or stops them one by one, measuring the sum again
 * after each step. The changes themselves are left to the tracks, which in the synced case act at
 * the next boundary. Enabling begins the cycle, and disabling silences the tracks and ends it.
 */
#include "framework/audio/synced_audio_mixer.h"

#include <algorithm>
#include <utility>

#include "engine/core/random_source.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::Audio {
namespace {
engine::RandomSource& Random() { return engine::World::Current().Service<engine::RandomService>().source(); }
}  // namespace

// Turning it off also drops a remix already waiting. Turning it on starts nothing by itself: the
// next loop event does.
void SyncedAudioMixer::SetAutoMix(bool on) {
  autoMix = on;
  if (!on) CancelRemix();
}

int32_t SyncedAudioMixer::PlayingSum() const {
  int32_t total = 0;
  for (const engine::Ref<SyncedAudioSource>& audio : audios)
    if (audio && audio->PlayingOrWaiting()) total += audio->trackValue;
  return total;
}

// Works greedily and never takes a step back within one call, so the sum can pass the target: from
// 1 towards 2 with only a track of value 3 stopped, it ends at 4. A target equal to the sum
// changes no track and sets Direction to -1.
void SyncedAudioMixer::Mix(int32_t count) {
  sum = PlayingSum();
  if (count == -1) count = GetMixAmount();
  // Fisher–Yates: each position swapped with one at or after it.
  for (size_t i = 0; i + 1 < audios.size(); ++i) {
    // The upper bound is excluded. With three tracks, position 0 draws from 0 to 2 and position 1
    // from 1 to 2.
    const auto j =
        static_cast<size_t>(Random().IntRange(static_cast<int32_t>(i), static_cast<int32_t>(audios.size())));
    std::swap(audios[i], audios[j]);
  }
  if (count > sum) {
    Direction = 1;
    while (sum < count) {
      // A started track leaves Stopped and is not offered again, so the loop ends when the
      // candidates run out, even if their values are 0.
      if (!Play(GetBestPlay(sum, count))) break;
      sum = PlayingSum();
    }
  } else {
    Direction = -1;
    while (sum > count) {
      // Ends in the same way: StopSynced takes the track out of Playing, the only state
      // GetBestStop considers.
      if (!Stop(GetBestStop(sum, count))) break;
      sum = PlayingSum();
    }
  }
}

SyncedAudioSource* SyncedAudioMixer::GetBestPlay(int32_t current, int32_t desired) {
  SyncedAudioSource* best = nullptr;
  for (const engine::Ref<SyncedAudioSource>& audio : audios) {
    if (!audio || audio->State != SyncedAudioSource::PlayState::Stopped) continue;
    // From 2 to 5 the gap is 3. Over stopped values 1, 3, 2, 3 the pick goes from the 1 to the
    // first 3 and then to the last 3.
    if (!best || audio->trackValue == desired - current) best = audio.get();
  }
  return best;
}

SyncedAudioSource* SyncedAudioMixer::GetBestStop(int32_t current, int32_t desired) {
  // The list is kept between calls, so that a remix allocates nothing.
  std::vector<SyncedAudioSource*>& playing = playing_;
  playing.clear();
  for (const engine::Ref<SyncedAudioSource>& audio : audios)
    if (audio && audio->State == SyncedAudioSource::PlayState::Playing) playing.push_back(audio.get());
  if (playing.empty()) return nullptr;
  const auto n = static_cast<int32_t>(playing.size());
  const int32_t start = Random().IntRange(0, n);
  SyncedAudioSource* best = nullptr;
  for (int32_t k = 0; k < n; ++k) {
    SyncedAudioSource* audio = playing[static_cast<size_t>((start + k) % n)];
    // From 5 down to 3 the gap is 2. For values 2, 1, 2 and start 1, the pick is the 1, then the
    // last 2, then the first 2, where the walk ends.
    if (!best || audio->trackValue == current - desired) best = audio;
  }
  return best;
}

int32_t SyncedAudioMixer::GetMixAmount() {
  // The curve's value is cut to a whole number (2.9 gives 2) and is not limited by minTracks or
  // maxTracks.
  if (useMixCurve) return static_cast<int32_t>(mixCurve.Evaluate(static_cast<float>(loopCounter)));
  const int32_t low = minTracks;
  // A maxTracks of 30 counts as 20, and one below minTracks counts as minTracks. std::clamp
  // requires minTracks to be no more than kMaxTracksLimit.
  const int32_t high = std::clamp(maxTracks, minTracks, kMaxTracksLimit);
  return Random().IntRange(low, high + 1);
}

// The result says only that there was a track. One that is already playing ignores the call and
// still gives true.
bool SyncedAudioMixer::Play(SyncedAudioSource* audio) {
  if (!audio) return false;
  if (autoMix) audio->PlaySynced();
  else audio->PlayNow();
  return true;
}

bool SyncedAudioMixer::Stop(SyncedAudioSource* audio) {
  if (!audio) return false;
  audio->StopSynced();
  return true;
}

void SyncedAudioMixer::PlayAll() {
  for (const engine::Ref<SyncedAudioSource>& audio : audios) Play(audio.get());
}

void SyncedAudioMixer::PlayOnly(SyncedAudioSource* only) {
  for (const engine::Ref<SyncedAudioSource>& audio : audios)
    if (audio.get() != only) Stop(audio.get());
  Play(only);
}

void SyncedAudioMixer::StopAll() {
  for (const engine::Ref<SyncedAudioSource>& audio : audios)
    if (audio && audio->PlayingOrWaiting()) audio->StopSynced();
  // Without this, the next loop's remix would start tracks again.
  SetAutoMix(false);
}

void SyncedAudioMixer::StopAllNow() {
  for (const engine::Ref<SyncedAudioSource>& audio : audios)
    if (audio) audio->StopNow();
  SetAutoMix(false);
}

void SyncedAudioMixer::CancelRemix() {
  if (remix_) CancelInvoke(remix_);
  remix_ = 0;
}

// Counts first, so the first remix after creation reads the curve at 1. A loop that arrives before
// the delay has passed replaces the waiting remix instead of adding a second.
void SyncedAudioMixer::LoopStep() {
  if (!autoMix) return;
  ++loopCounter;
  CancelRemix();
  remix_ = Invoke(
      [this] {
        remix_ = 0;
        InvokeMix();
      },
      MIX_LOOP_DELAY);
}

void SyncedAudioMixer::OnEnable() {
  // Room for every track, so that filling the list in GetBestStop does not allocate.
  playing_.reserve(audios.size());
  if (autoMix) {
    // The opening uses minTracks itself, not a draw. If the world has no master yet, the first
    // track picked plays at once and becomes it, and the others wait for its next boundary.
    Mix(minTracks);
    LoopStep();
  }
  loopToken_ = SyncedAudioSource::OnLoop().Subscribe([this] { LoopStep(); });
}

void SyncedAudioMixer::OnDisable() {
  // Also turns autoMix off, which cancels the waiting remix and its captured pointer to this
  // object.
  StopAllNow();
  SyncedAudioSource::OnLoop().Unsubscribe(loopToken_);
  loopToken_ = 0;
}

bool SyncedAudioMixer::OnFieldsWritten(std::string&, std::string&) {
  mixDelay = std::max<int32_t>(1, mixDelay);
  maxTracks = std::clamp(maxTracks, minTracks, kMaxTracksLimit);
  return true;
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::SyncedAudioMixer, engine::Component) {
  using Quillon::Audio::SyncedAudioMixer;
  using Quillon::Audio::SyncedAudioSource;
  type.Field("autoMix", &SyncedAudioMixer::autoMix);
  type.Field("useMixCurve", &SyncedAudioMixer::useMixCurve);
  type.Field("mixDelay", &SyncedAudioMixer::mixDelay);
  type.Field("mixCurve", &SyncedAudioMixer::mixCurve);
  type.Field("minTracks", &SyncedAudioMixer::minTracks);
  type.Field("maxTracks", &SyncedAudioMixer::maxTracks);
  type.Field("audios", &SyncedAudioMixer::audios);
  type.Property("AutoMix", &SyncedAudioMixer::AutoMix, &SyncedAudioMixer::SetAutoMix);
  type.Property("MixDelay", &SyncedAudioMixer::MixDelay, &SyncedAudioMixer::SetMixDelay);
  type.Operation<&SyncedAudioMixer::Mix>("Mix");
  type.Operation<&SyncedAudioMixer::PlayAll>("PlayAll");
  // Wrapped in a lambda that drops the bool result.
  type.Operation("Play", [](SyncedAudioMixer& m, SyncedAudioSource* audio) { m.Play(audio); });
  type.Operation<&SyncedAudioMixer::PlayOnly>("PlayOnly");
  type.Operation("Stop", [](SyncedAudioMixer& m, SyncedAudioSource* audio) { m.Stop(audio); });
  type.Operation<&SyncedAudioMixer::StopAll>("StopAll");
  type.Operation<&SyncedAudioMixer::StopAllNow>("StopAllNow");
}
