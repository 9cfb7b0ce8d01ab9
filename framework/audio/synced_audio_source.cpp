/*
 * Keeps the tracks of a world in step by letting one of them, the master, act as the clock. The
 * master's Update compares its position with that of the last frame and raises loop and beat
 * events; each track answers with Loop, which carries out a waiting start or stop. The other
 * sounding tracks are realigned to the master in their own Update. When the master stops or is
 * disabled, SearchMaster appoints another playing track by priority, and with none left the clock
 * rests until a track starts.
 */
#include "framework/audio/synced_audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::Audio {
namespace {

// The music clock of one world: its master, its enabled tracks and the
// three events that the master's position raises.
struct SyncedAudioClock {
  engine::CallbackList<> onLoop;
  engine::CallbackList<> onBeat;
  // Raised just before onLoop. Tracks change state on this one, so that listeners of onLoop see
  // the states after the boundary.
  engine::CallbackList<> onLoopInternal;
  engine::Ref<SyncedAudioSource> master;
  // Plain pointers, valid because OnEnable adds and OnDisable removes them. SearchMaster reorders
  // the list in place.
  std::vector<SyncedAudioSource*> audios;
};

SyncedAudioClock& Clock() { return engine::World::Current().Service<SyncedAudioClock>(); }

constexpr double kFractionScale = 4294967296.0;  // 2^32

// The position of a source in clip samples, with its fraction.
double ExactSamples(const engine::AudioSource& source) {
  // The fraction counts in steps of 2^-32: sample 100 with fraction 2147483648 is 100.5.
  return static_cast<double>(source.positionSamples()) + source.positionFraction() / kFractionScale;
}

engine::AudioClip* ClipOf(SyncedAudioSource& track) {
  engine::AudioSource* audio = track.Audio();
  return audio ? audio->clip() : nullptr;
}

// A count of 0 or less is treated as one chunk, which keeps the divisions that use it valid.
int32_t Chunks(int32_t chunks) { return std::max(1, chunks); }

}  // namespace

// --- The world's music clock ---------------------------------------------------

engine::CallbackList<>& SyncedAudioSource::OnLoop() { return Clock().onLoop; }
engine::CallbackList<>& SyncedAudioSource::OnBeat() { return Clock().onBeat; }
engine::CallbackList<>& SyncedAudioSource::OnLoopInternal() { return Clock().onLoopInternal; }
SyncedAudioSource* SyncedAudioSource::Master() { return Clock().master.get(); }
const std::vector<SyncedAudioSource*>& SyncedAudioSource::audios() { return Clock().audios; }

void SyncedAudioSource::SetMaster(SyncedAudioSource* track) {
  Clock().master = track;
  if (!track) return;
  // The new master's chunk position (not its whole position: a master taken
  // over in a later chunk would otherwise see a boundary at once).
  const int64_t chunk = track->OwnChunkSamples();
  const int64_t position = track->Audio() ? track->Audio()->positionSamples() : 0;
  // With chunks of 48000 samples, a master at 100000 is stored as 4000. lastBeat is set likewise,
  // so that the takeover itself raises no beat.
  track->lastFrameTimeSample = static_cast<int32_t>(chunk > 0 ? position % chunk : position);
  track->lastBeat = track->CurrentBeat();
}

double SyncedAudioSource::ChunkLengthExact() {
  SyncedAudioSource* master = Master();
  engine::AudioClip* clip = master ? ClipOf(*master) : nullptr;
  if (!clip) return 0;
  // In clip seconds, before pitch: an 8 s clip in 4 chunks gives 2.
  return static_cast<double>(clip->samples()) / engine::kAudioSampleRate / Chunks(master->chunks);
}

double SyncedAudioSource::TimeUntilLoopExact() {
  SyncedAudioSource* master = Master();
  const double chunk = ChunkLengthExact();
  if (!master || chunk <= 0) return 0;
  // At 5 s with 2 s chunks, 1 s remains. Exactly on a boundary the answer is a whole chunk, not 0.
  return chunk - std::fmod(master->Position(), chunk);
}

float SyncedAudioSource::ChunkLength() { return static_cast<float>(ChunkLengthExact()); }
float SyncedAudioSource::TimeUntilLoop() { return static_cast<float>(TimeUntilLoopExact()); }

// A track waiting to stop is still heard and counts; one waiting to play is silent and does not.
int32_t SyncedAudioSource::PlayingCount() {
  int32_t count = 0;
  for (const SyncedAudioSource* track : audios())
    if (track->State == PlayState::Playing || track->State == PlayState::WaitingToStop) ++count;
  return count;
}

// --- This track ------------------------------------------------------------------

engine::AudioSource* SyncedAudioSource::Audio() {
  // Looked up on first use, so that it also works when called before Awake.
  if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
  return audioSource.get();
}

double SyncedAudioSource::Position() {
  engine::AudioSource* audio = Audio();
  return audio ? ExactSamples(*audio) / engine::kAudioSampleRate : 0;
}

int64_t SyncedAudioSource::OwnChunkSamples() {
  engine::AudioClip* clip = ClipOf(*this);
  return clip ? clip->samples() / Chunks(chunks) : 0;
}

int32_t SyncedAudioSource::CurrentBeat() {
  // At 120 bpm, 1.6 s is 3.2 beats and gives 3. The number falls back when the clip wraps round.
  return static_cast<int32_t>(Position() / SECONDS_PER_MINUTE * bpm);
}

float SyncedAudioSource::NormalizedTime() {
  engine::AudioClip* clip = ClipOf(*this);
  if (!clip || clip->samples() == 0) return 0;
  const double length = static_cast<double>(clip->samples()) / engine::kAudioSampleRate;
  // The phase within the chunk, from 0 to below 1: 5 s into an 8 s clip of 4 chunks is 2.5 chunks
  // and gives 0.5.
  return static_cast<float>(std::fmod(Position() / length * Chunks(chunks), 1.0));
}

std::string SyncedAudioSource::StateName() {
  std::string name = Master() == this ? " (Master)" : "";
  switch (State) {
    case PlayState::Playing:
      return name + " (Playing)";
    case PlayState::WaitingToPlay:
      return name + " (Waiting to Play)";
    case PlayState::WaitingToStop:
      return name + " (Waiting to Stop)";
    case PlayState::Stopped:
      break;
  }
  return name + " (Stopped)";
}

// --- Starting and stopping ---------------------------------------------------------

void SyncedAudioSource::PlaySynced() {
  if (State != PlayState::Stopped) return;
  // With a master the source is silenced and waits for this track's loop or beat event. Without
  // one there is no boundary to wait for, so it starts now and becomes the master.
  if (Master()) {
    State = PlayState::WaitingToPlay;
    if (engine::AudioSource* audio = Audio()) audio->Stop();
  } else {
    PlayNow();
  }
  StateChanged.Invoke(State);
}

void SyncedAudioSource::PlayNow() {
  // WaitingToPlay is accepted because Loop carries out a waiting start through this method.
  if (State != PlayState::Stopped && State != PlayState::WaitingToPlay) return;
  engine::AudioSource* audio = Audio();
  if (audio) audio->SetLoop(loop);
  // A track that does not loop is marked to stop from the start, so its next event ends it. The
  // state must be set before SearchMaster, which considers only Playing tracks.
  State = loop ? PlayState::Playing : PlayState::WaitingToStop;
  SyncedAudioSource* master = Master();
  if (audio) {
    audio->SetTimeSamples(0);
    audio->Play();
  }
  if (!master) {
    SetMaster(this);
  } else {
    // Starts on the master's phase within its chunk, on the mixer's side
    // (the same sample as the master), instead of from 0 a frame late.
    playOffset = -static_cast<float>(master->Position());
    if (master != this) Realign(*master);
    // The new track may have a higher priority than the present master and take over from it.
    SearchMaster();
  }
  StateChanged.Invoke(State);
}

void SyncedAudioSource::StopSynced() {
  if (State != PlayState::Playing) return;
  State = PlayState::WaitingToStop;
  // Keeps the clip from starting over while the track waits for the event that stops it.
  if (engine::AudioSource* audio = Audio()) audio->SetLoop(false);
  StateChanged.Invoke(State);
}

void SyncedAudioSource::StopNow() {
  // A track waiting to play has a silent source already, so it returns to Stopped without raising
  // StateChanged.
  if (State != PlayState::Playing && State != PlayState::WaitingToStop) {
    State = PlayState::Stopped;
    return;
  }
  // Set before the search, which would otherwise choose this track again.
  State = PlayState::Stopped;
  if (Master() == this) SearchMaster();
  if (engine::AudioSource* audio = Audio()) audio->Stop();
  StateChanged.Invoke(State);
}

void SyncedAudioSource::StopAndDestroy() {
  StopNow();
  engine::World::Current().objects().Destroy(gameObject());
}

// Runs once for each beat or loop event, depending on the list Awake subscribed to. Update also
// calls it for a waiting track when there is no master.
void SyncedAudioSource::Loop() {
  switch (State) {
    case PlayState::Playing:
      if (SyncedAudioSource* master = Master())
        playOffset = static_cast<float>(Position() - master->Position());
      break;
    case PlayState::WaitingToStop:
      StopNow();
      break;
    case PlayState::WaitingToPlay:
      PlayNow();
      break;
    case PlayState::Stopped:
      break;
  }
}

void SyncedAudioSource::SearchMaster() {
  // Highest priority first, equal priorities in the order they were enabled:
  // a stable insertion sort, in place (the list is a few tracks long, and
  // std::stable_sort would take a buffer from the heap at every search).
  auto& list = Clock().audios;
  for (size_t i = 1; i < list.size(); ++i) {
    SyncedAudioSource* track = list[i];
    size_t j = i;
    // The strict comparison leaves equal priorities in order: 1, 3, 1, 2 becomes 3, 2, 1, 1.
    for (; j > 0 && list[j - 1]->masterPriority < track->masterPriority; --j) list[j] = list[j - 1];
    list[j] = track;
  }
  SyncedAudioSource* found = nullptr;
  for (SyncedAudioSource* track : list)
    if (track->State == PlayState::Playing) {
      found = track;
      break;
    }
  // Null when no track is Playing; tracks that wait to stop are not candidates.
  SetMaster(found);
  if (!found) return;
  const double masterPosition = found->Position();
  for (SyncedAudioSource* track : list)
    if (track != found) track->playOffset = static_cast<float>(track->Position() - masterPosition);
}

// Moves this track to the master's phase while keeping it the nearest whole number of chunks away.
// With 48000-sample chunks, the track at 1000 and the master at 98000, the difference is -97000,
// or about -2.02 chunks. That rounds to -2, so the offset is -96000 and the track belongs at 2000.
// Nothing happens if either source or clip is missing.
void SyncedAudioSource::Realign(SyncedAudioSource& master) {
  engine::AudioSource* own = Audio();
  engine::AudioSource* reference = master.Audio();
  engine::AudioClip* masterClip = ClipOf(master);
  if (!own || !reference || !masterClip || !own->clip()) return;
  const double chunk = static_cast<double>(masterClip->samples()) / Chunks(master.chunks);
  if (chunk <= 0) return;
  // The whole number of chunks nearest to the current offset (ties to the
  // even one), in samples.
  const double difference = ExactSamples(*own) - ExactSamples(*reference);
  const double chunksApart = std::nearbyint(difference / chunk);
  const int64_t offset = std::llround(chunksApart * chunk);
  playOffset = static_cast<float>(static_cast<double>(offset) / engine::kAudioSampleRate);
  const int64_t ownSamples = own->clip()->samples();
  int64_t wanted = ownSamples > 0 ? (reference->positionSamples() + offset) % ownSamples : 0;
  // The remainder keeps the sign of a negative sum. With the master at 30000 and an offset of
  // -48000, the sum is -18000, which in a clip of 96000 samples means 78000.
  if (wanted < 0) wanted += ownSamples;
  // Already on the sample (and fraction) it should be: nothing to send.
  if (own->positionSamples() == wanted && own->positionFraction() == reference->positionFraction()) return;
  own->AlignTo(*reference, offset);
}

// --- Lifecycle -------------------------------------------------------------------

void SyncedAudioSource::Awake() {
  if (engine::AudioSource* audio = Audio()) {
    // Remembered here because the source's own loop flag is switched off by StopSynced; PlayNow
    // restores it from this copy.
    loop = audio->loop();
    playOnEnable = audio->playOnAwake();
  }
  // Records which list was used, so that OnDestroy unsubscribes from the same one even if playMode
  // has changed since.
  loopOnBeat_ = playMode == AudioPlayMode::OnBeat;
  loopToken_ = (loopOnBeat_ ? OnBeat() : OnLoopInternal()).Subscribe([this] { Loop(); });
}

void SyncedAudioSource::OnDestroy() {
  if (loopToken_) (loopOnBeat_ ? OnBeat() : OnLoopInternal()).Unsubscribe(loopToken_);
  loopToken_ = 0;
}

void SyncedAudioSource::OnEnable() {
  Clock().audios.push_back(this);
  // A source set to play on awake is stopped again if there is a master, and joins at its next
  // event.
  if (engine::AudioSource* audio = Audio(); audio && audio->playOnAwake()) PlaySynced();
}

void SyncedAudioSource::OnDisable() {
  std::erase(Clock().audios, this);
  if (Master() == this) {
    // Out of the search: it is no longer playing.
    State = PlayState::Stopped;
    SearchMaster();
  }
  // Lets PlaySynced start the track after it is enabled again, as that acts only from Stopped.
  // StateChanged is not raised.
  State = PlayState::Stopped;
}

void SyncedAudioSource::Update() {
  SyncedAudioSource* master = Master();
  // With no master no event would arrive, so the first waiting track to update starts itself and
  // becomes the clock for the rest.
  if (!master && State == PlayState::WaitingToPlay) {
    Loop();
    master = Master();
  }
  if (!master || (State != PlayState::Playing && State != PlayState::WaitingToStop)) return;
  engine::AudioSource* audio = Audio();
  if (!audio) return;
  const int64_t position = audio->positionSamples();
  if (master != this) {
    if (lastFrameTimeSample < position) Realign(*master);
  } else {
    const int64_t chunk = OwnChunkSamples();
    const int64_t chunkPosition = chunk > 0 ? position % chunk : position;
    // A chunk position that went down means a boundary was passed. With 48000-sample chunks, going
    // from 47500 to 48300 gives 300, which is less than 47500. A wrap to the clip's beginning
    // shows in the same way.
    if (chunkPosition < lastFrameTimeSample) {
      OnLoopInternal().Invoke();
      OnLoop().Invoke();
    }
    const int32_t beat = CurrentBeat();
    // Tests for a difference, not an increase, because the beat number drops when the clip wraps.
    if (lastBeat != beat) OnBeat().Invoke();
    lastBeat = beat;
  }
  const int64_t chunk = OwnChunkSamples();
  // The position is read again, since the events above or Realign may have moved the source.
  lastFrameTimeSample = static_cast<int32_t>(chunk > 0 ? audio->positionSamples() % chunk : 0);
}

}  // namespace Quillon::Audio

// `loop` and `playOnEnable` are not registered here, as Awake takes them from the audio source.
REFLECT_TYPE(Quillon::Audio::SyncedAudioSource, engine::Component) {
  using Quillon::Audio::SyncedAudioSource;
  type.Field("bpm", &SyncedAudioSource::bpm);
  type.Field("chunks", &SyncedAudioSource::chunks);
  type.Field("masterPriority", &SyncedAudioSource::masterPriority);
  type.Field("trackValue", &SyncedAudioSource::trackValue);
  type.Field("playMode", &SyncedAudioSource::playMode);
  type.Operation<&SyncedAudioSource::PlayNow>("PlayNow");
  type.Operation<&SyncedAudioSource::PlaySynced>("PlaySynced");
  type.Operation<&SyncedAudioSource::StopNow>("StopNow");
  type.Operation<&SyncedAudioSource::StopSynced>("StopSynced");
  type.Operation<&SyncedAudioSource::StopAndDestroy>("StopAndDestroy");
}
