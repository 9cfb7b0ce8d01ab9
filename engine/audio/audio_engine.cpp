/*
 * Carries the game's audio state to the mixer as numbered batches of commands, and brings the
 * mixer's status back for the main thread to read. Sources, listeners and groups change state
 * here; Send queues the resulting commands, and Commit closes a batch with a fence. BeginFrame
 * commits, lets the test clock mix if no device is open, and then takes the new status; EndFrame
 * works out group gains and flushes voice settings. The batch number ties the two directions
 * together: it tells which commands have been applied and when retired clip data may be released.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_audio_output.h"
#include "engine/audio/test_clock_output.h"
#include "engine/core/log.h"
#include "engine/world/world.h"

namespace engine {
namespace {

constexpr float kSilentDb = -80;  // levels at or below this are silence

// -20 dB gives 0.1 and -40 dB gives 0.01. The cut at -80 makes the gain exactly zero instead of
// 0.0001.
float DbToGain(float db) { return db <= kSilentDb ? 0.0f : std::pow(10.0f, db / 20.0f); }

class WavCapture final : public AudioCapture {
 public:
  // Keeps only a reference, so the writer has to outlive this object.
  explicit WavCapture(WavStreamWriter& writer) : writer_(writer) {}
  void Write(std::span<const float> interleaved) override { writer_.Write(interleaved); }

 private:
  WavStreamWriter& writer_;
};

}  // namespace

AudioEngine::AudioEngine(World& world) : world_(world) {
  dirtyList_.reserve(kMaxVoices);
  retired_.reserve(kMaxVoices);
  mixers_.reserve(8);
  // Must exist before the first frame callback, because BeginFrame pumps it whenever no device is
  // open.
  StartTestClock();
  frameStart_ = world_.onFrameStart.Subscribe([this] { BeginFrame(); });
  frameEnd_ = world_.onRender.Subscribe([this] { EndFrame(); });
}

AudioEngine::~AudioEngine() {
  world_.onFrameStart.Unsubscribe(frameStart_);
  world_.onRender.Unsubscribe(frameEnd_);
  device_.reset();  // the output thread stops before anything it reads goes
  StopWavCapture();
}

void AudioEngine::StartTestClock() {
  // The clock gets the address of capture_, not its present value, so a capture set or cleared
  // later takes effect without a new clock.
  testClock_ = std::make_unique<TestClockOutput>(mixer_, world_.time().realtimeSinceStartup, &capture_);
}

bool AudioEngine::OpenDevice(int bufferFrames) {
  // An open device is kept as it is; the buffer size asked for in a second call is ignored.
  if (device_) return true;
  std::string error;
  auto device = SdlAudioOutput::Open(mixer_, std::clamp(bufferFrames, 64, 4096), error);
  if (!device) {
    Log::Warning("Could not open an audio device: " + error);
    return false;
  }
  Log::Info("Audio output: " + device->name() + ", " + std::to_string(device->bufferFrames()) +
            " frames at " + std::to_string(kAudioSampleRate) + " Hz (" +
            std::to_string(device->latency() * 1000).substr(0, 5) + " ms buffer)");
  // Closes the batch gathered so far, so the commands already queued need not wait for the next
  // frame start to be released to the mixer.
  Commit();
  device_ = std::move(device);
  return true;
}

void AudioEngine::CloseDevice() {
  if (!device_) return;
  // The device goes first, since both outputs render from the same mixer_. The new clock then
  // starts at the present time, so the time the device covered is not mixed again.
  device_.reset();
  StartTestClock();
}

const std::string& AudioEngine::outputName() const { return (device_ ? device_ : testClock_)->name(); }
double AudioEngine::outputLatency() const { return (device_ ? device_ : testClock_)->latency(); }

bool AudioEngine::StartWavCapture(const std::filesystem::path& path, std::string& error) {
  // Ends an earlier recording even if opening the new file then fails.
  StopWavCapture();
  if (!wav_.Open(path, kAudioChannels, kAudioSampleRate, error)) return false;
  wavCapture_ = std::make_unique<WavCapture>(wav_);
  capture_ = wavCapture_.get();
  return true;
}

void AudioEngine::StopWavCapture() {
  // A capture installed through SetCapture is left in place. Our own pointer is cleared before the
  // object behind it is destroyed.
  if (wavCapture_ && capture_ == wavCapture_.get()) capture_ = nullptr;
  wavCapture_.reset();
  wav_.Close();
}

// --- Frames -------------------------------------------------------------------

void AudioEngine::Commit() {
  // The fence carries the number that the mixer's status later reports back. With openBatch_ at 7,
  // fence 7 closes the batch, and whatever is sent afterwards belongs to batch 8.
  MixCommand fence;
  fence.op = MixOp::Fence;
  fence.batch = openBatch_;
  // Send keeps room for the fence, so this push always fits.
  mixer_.commands().Push(fence);
  mixer_.commands().Commit();
  ++openBatch_;
}

void AudioEngine::BeginFrame() {
  // Voices marked since the last EndFrame still join the batch that is about to close.
  for (int voice : dirtyList_) FlushVoice(voice);
  dirtyList_.clear();
  Commit();
  // Pumped after the commit and before the status is taken, so under the test clock this frame
  // already sees the effect of the commands just committed.
  if (!device_) testClock_->Pump(world_.time().realtimeSinceStartup);
  mixer_.AcquireStatus();
  const uint64_t applied = mixer_.status().batch;
  // Data retired while batch 7 was open is let go once the status reports 7 or higher.
  std::erase_if(retired_, [applied](const Retired& r) { return r.batch <= applied; });
}

void AudioEngine::EndFrame() {
  // Runs before the voices are flushed, so the gains of a moving snapshot are queued ahead of this
  // frame's voice settings.
  UpdateGroups();
  // A spatial source depends on where it and the listener are, and movement does not mark a voice.
  // These voices are therefore marked each frame.
  for (int i = 0; i < kMaxVoices; ++i)
    if (owners_[i] && owners_[i]->spatialBlend() > 0) MarkDirty(i);
  for (int voice : dirtyList_) FlushVoice(voice);
  dirtyList_.clear();
}

// --- Voices -------------------------------------------------------------------

int AudioEngine::AcquireVoice(AudioSource& owner) {
  // The lowest free slot wins. The caller has to handle -1, which means that no voice was free.
  for (int i = 0; i < kMaxVoices; ++i) {
    if (owners_[i]) continue;
    owners_[i] = &owner;
    dirty_[i] = false;
    return i;
  }
  if (!warnedVoices_) {
    Log::Error("Audio: all " + std::to_string(kMaxVoices) + " voices are in use; '" +
               owner.gameObject().GetName() + "' stays silent");
    warnedVoices_ = true;
  }
  return -1;
}

void AudioEngine::ReleaseVoice(int voice) {
  // Ids out of range are ignored, so a source that was given -1 can hand it back unchecked.
  if (voice < 0 || voice >= kMaxVoices) return;
  owners_[voice] = nullptr;
  if (dirty_[voice]) {
    dirty_[voice] = false;
    std::erase(dirtyList_, voice);
  }
}

void AudioEngine::Send(const MixCommand& command) {
  BatchQueue<MixCommand>& queue = mixer_.commands();
  // Room for this command and the fence that closes its batch.
  if (queue.freeSlots() >= 2) {
    queue.Push(command);
    return;
  }
  // A frame that sends this much is split into several batches: send what
  // there is and let the mixer catch up. The main thread may wait here; the
  // output thread never waits for it.
  if (!warnedQueue_) {
    Log::Warning("Audio: more than " + std::to_string(queue.capacity()) +
                 " commands in one frame; they reach the mixer in several batches");
    warnedQueue_ = true;
  }
  Commit();
  // Without a device no other thread empties the queue. Rendering zero frames here is meant to
  // take in the commands without moving the output clock.
  if (!device_) mixer_.Render(nullptr, 0);
  // Bounded at 200 sleeps of at least 1 ms each, so a stalled output cannot hang the game. The
  // command is queued only if room has appeared by then.
  for (int i = 0; i < 200 && queue.freeSlots() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (queue.freeSlots() >= 2) queue.Push(command);
}

void AudioEngine::MarkDirty(int voice) {
  if (voice < 0 || voice >= kMaxVoices || dirty_[voice] || !owners_[voice]) return;
  dirty_[voice] = true;
  dirtyList_.push_back(voice);
}

void AudioEngine::FlushVoice(int voice) {
  if (voice < 0 || voice >= kMaxVoices || !owners_[voice]) return;
  if (dirty_[voice]) {
    dirty_[voice] = false;
    // Leaves the id in dirtyList_ when called from outside the flush pass; a
    // later pass finds it clean and skips it.
  }
  MixCommand c;
  c.op = MixOp::SetParams;
  c.voice = static_cast<uint16_t>(voice);
  // The owner fills in the settings at this moment, so the command carries the latest values,
  // however many changes came before it.
  owners_[voice]->BuildParams(c.params);
  Send(c);
}

const VoiceStatus& AudioEngine::Status(int voice) const {
  // Static, so that the reference returned for -1 or an index past the status's voices stays
  // valid.
  static const VoiceStatus kNone{};
  const MixerStatus& s = mixer_.status();
  return voice >= 0 && voice < s.voiceCount ? s.voices[voice] : kNone;
}

void AudioEngine::Retire(std::shared_ptr<const ClipData> data) {
  // Commands already sent that use this data lie in the open batch or an earlier one, so the open
  // batch's number is the one to wait for.
  if (data) retired_.push_back({openBatch_, std::move(data)});
}

// --- Listener -----------------------------------------------------------------

void AudioEngine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  MixCommand c;
  c.op = MixOp::SetPaused;
  c.flag = paused;
  Send(c);
}

void AudioEngine::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  MixCommand c;
  c.op = MixOp::SetMasterGain;
  c.value = volume_;
  Send(c);
}

void AudioEngine::AddListener(AudioListener& listener) {
  // Taking it out first means that adding a listener again moves it to the back, the place the
  // position is read from, instead of listing it twice.
  RemoveListener(listener);
  listeners_.push_back(&listener);
}

void AudioEngine::RemoveListener(AudioListener& listener) { std::erase(listeners_, &listener); }

Vector3 AudioEngine::listenerPosition() const {
  return listeners_.empty() ? Vector3(0) : listeners_.back()->transform().position();
}

Vector3 AudioEngine::listenerRight() const {
  return listeners_.empty() ? Vector3(1, 0, 0) : listeners_.back()->transform().right();
}

// --- Groups and snapshots -----------------------------------------------------

int AudioEngine::GroupIndex(const AudioMixerGroup* group) {
  if (!group) return 0;
  for (int i = 1; i < groupCount_; ++i)
    if (groups_[i].group == group) return i;
  // Parents first, so that a group's parent always has a lower index.
  const int parent = group->parent && group->parent.get() != group ? GroupIndex(group->parent.get()) : 0;
  if (groupCount_ >= kMaxMixerGroups) {
    if (!warnedGroups_) {
      Log::Error("Audio: more than " + std::to_string(kMaxMixerGroups - 1) + " mixer groups; '" +
                 group->GetName() + "' plays unmixed");
      warnedGroups_ = true;
    }
    return 0;
  }
  GroupState& g = groups_[groupCount_];
  // Resets sentGain to -1. No real gain is negative, so the first UpdateGroups is certain to send
  // this group's gain.
  g = {};
  g.group = group;
  g.parent = parent;
  g.levelDb = group->volume;
  if (const AudioMixer* mixer = group->mixer.get()) {
    const MixerState& state = StateOf(*mixer);
    // A group first used after a snapshot was chosen starts at that snapshot's level, not at its
    // authored volume.
    if (state.snapshot) g.levelDb = state.snapshot->LevelOf(*group);
  }
  // With both ends equal, a transition already running leaves the new group where it is.
  g.fromDb = g.toDb = g.levelDb;
  groupsDirty_ = true;
  return groupCount_++;
}

AudioEngine::MixerState& AudioEngine::StateOf(const AudioMixer& mixer) {
  for (MixerState& m : mixers_)
    if (m.mixer == &mixer) return m;
  // Growing the vector can move its elements, so a reference returned earlier must not be kept
  // across another call.
  mixers_.push_back({&mixer});
  return mixers_.back();
}

AudioEngine::GroupState* AudioEngine::FindExposed(const AudioMixer& mixer, std::string_view name) {
  const AudioMixerGroup* group = mixer.FindExposed(name);
  if (!group) return nullptr;
  const int index = GroupIndex(group);
  // Index 0 means that the group table is full. The root must not be changed in the group's place,
  // so the name counts as not found.
  return index > 0 ? &groups_[index] : nullptr;
}

bool AudioEngine::SetFloat(const AudioMixer& mixer, std::string_view name, float decibels) {
  GroupState* g = FindExposed(mixer, name);
  // A NaN would spread through the gain products to every group below this one.
  if (!g || !std::isfinite(decibels)) return false;
  g->overridden = true;
  g->overrideDb = decibels;
  groupsDirty_ = true;
  return true;
}

bool AudioEngine::GetFloat(const AudioMixer& mixer, std::string_view name, float& decibels) {
  GroupState* g = FindExposed(mixer, name);
  if (!g) return false;
  decibels = g->overridden ? g->overrideDb : g->levelDb;
  return true;
}

bool AudioEngine::ClearFloat(const AudioMixer& mixer, std::string_view name) {
  GroupState* g = FindExposed(mixer, name);
  if (!g) return false;
  // Transitions keep moving levelDb under an override, so the group returns to where the snapshots
  // have it now, not to the level it had when SetFloat was called.
  g->overridden = false;
  groupsDirty_ = true;
  return true;
}

void AudioEngine::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds) {
  const AudioMixer* mixer = snapshot.mixer.get();
  if (!mixer) return;
  MixerState& state = StateOf(*mixer);
  state.snapshot = &snapshot;
  state.start = world_.time().realtimeSinceStartup;
  state.length = std::max(0.0f, seconds);
  state.moving = true;
  for (int i = 1; i < groupCount_; ++i) {
    GroupState& g = groups_[i];
    if (!g.group || g.group->mixer.get() != mixer) continue;
    // Starts from the level reached so far, so interrupting a running transition causes no jump.
    g.fromDb = g.levelDb;
    g.toDb = snapshot.LevelOf(*g.group);
  }
  UpdateGroups();
}

const AudioMixerSnapshot* AudioEngine::currentSnapshot(const AudioMixer& mixer) const {
  for (const MixerState& m : mixers_)
    if (m.mixer == &mixer) return m.snapshot;
  return nullptr;
}

void AudioEngine::UpdateGroups() {
  const double now = world_.time().realtimeSinceStartup;
  for (MixerState& m : mixers_) {
    if (!m.moving) continue;
    // From 0 to -20 dB over 4 seconds, t is 0.25 after one second and the level is -5 dB. A length
    // of zero goes straight to the target.
    const double t = m.length > 0 ? std::clamp((now - m.start) / m.length, 0.0, 1.0) : 1.0;
    for (int i = 1; i < groupCount_; ++i) {
      GroupState& g = groups_[i];
      if (!g.group || g.group->mixer.get() != m.mixer) continue;
      g.levelDb = static_cast<float>(g.fromDb + (g.toDb - g.fromDb) * t);
    }
    if (t >= 1) m.moving = false;
    groupsDirty_ = true;
  }
  if (!groupsDirty_) return;
  groupsDirty_ = false;
  float gains[kMaxMixerGroups];
  gains[0] = 1;
  for (int i = 1; i < groupCount_; ++i) {
    GroupState& g = groups_[i];
    // One forward pass is enough because a parent's index is lower than its child's. Two nested
    // groups at -20 dB give 0.1 * 0.1 = 0.01, and a silent parent silences everything below it.
    gains[i] = gains[g.parent] * DbToGain(g.overridden ? g.overrideDb : g.levelDb);
    if (gains[i] == g.sentGain) continue;
    g.sentGain = gains[i];
    MixCommand c;
    c.op = MixOp::SetGroupGain;
    c.other = static_cast<uint16_t>(i);
    c.value = gains[i];
    Send(c);
  }
}

namespace AudioSettings {
double dspTime() { return World::Current().Service<AudioEngine>().dspTime(); }
int outputSampleRate() { return kAudioSampleRate; }
}  // namespace AudioSettings

}  // namespace engine
