/*
 * Switches a theme's music between its base loop and the full arrangement, and ties pitch to the
 * run's speed. Awake gathers the parts that the other methods loop over, so parts added later are
 * not reached. Initialize subscribes UpdatePitch to the current run and Deinitialize undoes that,
 * while Play and Stop switch the layers independently of the subscription.
 */
#include "game/run/run_music.h"

#include "engine/reflect/type_builder.h"
#include "framework/audio/audio_manager.h"
#include "game/run/player_run.h"

using Quillon::Audio::SyncedAudioEffect;
using Quillon::Audio::SyncedAudioSource;
using Quillon::Audio::SyncedAudioTrackList;

namespace {

template <class T>
void Gather(engine::SceneObject& object, std::vector<engine::Ref<T>>& out) {
  out.clear();
  for (T* found : object.GetComponentsInChildren<T>(true)) out.emplace_back(found);
}

}  // namespace

void ScrollMusic::Awake() {
  mixer = GetComponent<Quillon::Audio::SyncedAudioMixer>();
  Gather(gameObject(), audios);
  Gather(gameObject(), effects);
  Gather(gameObject(), tracklists);
  Gather(gameObject(), animatedAudios);
  // Only the base loop can sound until a run's music starts.
  for (auto& list : tracklists)
    if (list) list->SetEnabled(false);
  for (auto& effect : effects)
    if (effect) effect->SetEnabled(false);
}

void ScrollMusic::OnDestroy() { Deinitialize(); }

void ScrollMusic::Initialize() {
  // Dropping the earlier subscription first keeps a repeated call from leaving two. The pitch
  // itself stays as it is until the next speed change or a direct UpdatePitch.
  Deinitialize();
  followed_ = PlayerRun::Current();
  if (followed_) speedToken_ = followed_->OnSpeedChanged().Subscribe([this] { UpdatePitch(); });
}

void ScrollMusic::Deinitialize() {
  // The run followed may have gone (a new row); its list went with it.
  if (followed_ && followed_ == PlayerRun::Current()) followed_->OnSpeedChanged().Unsubscribe(speedToken_);
  followed_ = nullptr;
}

void ScrollMusic::UpdatePitch() {
  PlayerRun* run = PlayerRun::Current();
  if (!run) return;
  // With a base speed of 4 tiles per second and a current speed of 6, the multiplier and so the
  // pitch is 1.5.
  const float pitch = run->SpeedMultiplier();
  for (auto& source : audios)
    if (source)
      if (engine::AudioSource* player = source->Audio()) player->SetPitch(pitch);
  for (auto& effect : effects)
    if (effect && effect->Audio) effect->Audio->SetPitch(pitch);
}

void ScrollMusic::Play() {
  if (startHit)
    if (auto* manager = Quillon::Audio::AudioManager::Instance()) manager->PlayAudio(startHit.get());
  if (mixer) {
    mixer->SetAutoMix(true);
    mixer->PlayAll();
  }
  for (auto& list : tracklists)
    if (list) list->SetEnabled(true);
  for (auto& effect : effects)
    if (effect) effect->SetEnabled(true);
}

void ScrollMusic::Stop() {
  // On an inactive object nothing below runs, so layers that Play enabled stay enabled.
  if (!gameObject().activeInHierarchy()) return;
  if (mixer) {
    mixer->SetAutoMix(false);
    // This reaches the base loop too; PlayBase has to be called to bring it back.
    mixer->StopAllNow();
  }
  for (auto& effect : effects) {
    if (!effect) continue;
    effect->SetEnabled(false);
    effect->StopScheduled();
  }
  for (auto& animator : animatedAudios) {
    if (!animator) continue;
    animator->gameObject().SetActive(false);  // its animation starts over
    animator->gameObject().SetActive(true);
  }
  for (auto& list : tracklists) {
    if (!list) continue;
    list->SetEnabled(false);
    list->ResetTrack();
  }
}

void ScrollMusic::PlayBase() {
  if (mixer) mixer->Play(baseAudio.get());
}

void ScrollMusic::StopBase() {
  // Stops the whole mixer, not baseAudio alone.
  if (mixer) mixer->StopAllNow();
}

// Only the two authored references are registered as fields; the lists and the mixer are found
// again by Awake.
REFLECT_TYPE(ScrollMusic, engine::Component) {
  type.Field("startHit", &ScrollMusic::startHit);
  type.Field("baseAudio", &ScrollMusic::baseAudio);
  type.Operation<&ScrollMusic::Initialize>("Initialize");
  type.Operation<&ScrollMusic::Deinitialize>("Deinitialize");
  type.Operation<&ScrollMusic::UpdatePitch>("UpdatePitch");
  type.Operation<&ScrollMusic::Play>("Play");
  type.Operation<&ScrollMusic::Stop>("Stop");
  type.Operation<&ScrollMusic::PlayBase>("PlayBase");
  type.Operation<&ScrollMusic::StopBase>("StopBase");
}
