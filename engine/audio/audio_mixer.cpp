/*
 * Checks and links the authored mixer assets: groups and snapshots add themselves to their mixer
 * in Awake and leave it when destroyed. Names are looked up in those lists, and OnFieldsWritten
 * rejects bad levels, parent loops and links across mixers, naming the field at fault. The levels
 * in force at run time are not stored here; SetFloat, GetFloat, ClearFloat and TransitionTo pass
 * the request to the current world's AudioEngine.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace engine {
namespace {

constexpr float kMinDb = -80;
constexpr float kMaxDb = 20;

// Both limits are allowed. NaN and infinity fail the finite check.
bool LevelInRange(float db) { return std::isfinite(db) && db >= kMinDb && db <= kMaxDb; }
std::string RangeMessage(float db) { return fmt::format("a level of {} dB is outside -80 to 20", db); }

template <class T>
T* FindNamed(const std::vector<T*>& list, std::string_view name) {
  // With duplicate names the one that joined first is found; null means no match.
  for (T* item : list)
    if (item->GetName() == name) return item;
  return nullptr;
}

}  // namespace

AudioMixer::~AudioMixer() = default;

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const { return FindNamed(groups_, name); }
AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
  return FindNamed(snapshots_, name);
}
AudioMixerGroup* AudioMixer::FindExposed(std::string_view name) const {
  // A group that exposes nothing has an empty exposedVolume, so an empty name would otherwise
  // match the first such group.
  if (name.empty()) return nullptr;
  for (AudioMixerGroup* g : groups_)
    if (g->exposedVolume == name) return g;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) const {
  // Can be const because the override is kept in the engine's group state; the asset's authored
  // volume does not change.
  return World::Current().Service<AudioEngine>().SetFloat(*this, name, decibels);
}
bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  return World::Current().Service<AudioEngine>().GetFloat(*this, name, decibels);
}
bool AudioMixer::ClearFloat(std::string_view name) const {
  return World::Current().Service<AudioEngine>().ClearFloat(*this, name);
}

AudioMixerGroup::~AudioMixerGroup() {
  // The mixer holds plain pointers, so a group that joined has to take itself out or leave a
  // dangling entry behind.
  if (joined_ && mixer) std::erase(mixer->groups_, this);
}

void AudioMixerGroup::Awake() {
  // joined_ keeps a second Awake from listing the group twice.
  if (joined_ || !mixer) return;
  mixer->groups_.push_back(this);
  joined_ = true;
}

bool AudioMixerGroup::OnFieldsWritten(std::string& field, std::string& message) {
  if (!mixer) {
    field = "mixer";
    message = "a mixer group needs its mixer";
    return false;
  }
  if (!LevelInRange(volume)) {
    field = "volume";
    message = RangeMessage(volume);
    return false;
  }
  // The parent chain must stay in this mixer and must not come back here.
  int depth = 0;
  for (const AudioMixerGroup* p = parent.get(); p; p = p->parent.get()) {
    // Comparing with this group is not enough: if A's parent is B, and B and C are each other's
    // parent, the walk from A never returns to A. The depth count ends such a walk.
    if (p == this || ++depth > kMaxMixerGroups) {
      field = "parent";
      message = "the parent groups lead back to '" + GetName() + "'";
      return false;
    }
    if (p->mixer.get() != mixer.get()) {
      field = "parent";
      message = "the parent group '" + p->GetName() + "' belongs to another mixer";
      return false;
    }
  }
  if (!exposedVolume.empty()) {
    // Finding this group itself is no conflict; that happens when the fields of a group already in
    // the mixer are written again.
    if (AudioMixerGroup* other = mixer->FindExposed(exposedVolume); other && other != this) {
      field = "exposedVolume";
      message = "'" + exposedVolume + "' is already exposed by the group '" + other->GetName() + "'";
      return false;
    }
  }
  return true;
}

AudioMixerSnapshot::~AudioMixerSnapshot() {
  if (joined_ && mixer) std::erase(mixer->snapshots_, this);
}

void AudioMixerSnapshot::Awake() {
  // As with groups, a snapshot without a mixer stays unlisted, and its destructor then has nothing
  // to undo.
  if (joined_ || !mixer) return;
  mixer->snapshots_.push_back(this);
  joined_ = true;
}

float AudioMixerSnapshot::LevelOf(const AudioMixerGroup& group) const {
  // The first entry for a group wins. A group the snapshot does not list goes to its authored
  // volume, so a transition gives every group of the mixer a definite target.
  for (const AudioMixerSnapshotLevel& level : levels)
    if (level.group.get() == &group) return level.volume;
  return group.volume;
}

void AudioMixerSnapshot::TransitionTo(float seconds) const {
  World::Current().Service<AudioEngine>().TransitionTo(*this, seconds);
}

bool AudioMixerSnapshot::OnFieldsWritten(std::string& field, std::string& message) {
  if (!mixer) {
    field = "mixer";
    message = "a mixer snapshot needs its mixer";
    return false;
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const AudioMixerSnapshotLevel& level = levels[i];
    // Puts the index in the reported field: a bad level in the third entry is reported at
    // "levels[2].volume".
    const std::string at = "levels[" + std::to_string(i) + "]";
    if (!level.group) {
      field = at + ".group";
      message = "a snapshot level needs a group";
      return false;
    }
    // The engine applies a snapshot only to groups of the snapshot's own mixer, so an entry for
    // another mixer's group would have no effect.
    if (level.group->mixer.get() != mixer.get()) {
      field = at + ".group";
      message = "the group '" + level.group->GetName() + "' belongs to another mixer";
      return false;
    }
    if (!LevelInRange(level.volume)) {
      field = at + ".volume";
      message = RangeMessage(level.volume);
      return false;
    }
  }
  return true;
}

}  // namespace engine

REFLECT_TYPE(engine::AudioMixer, engine::Asset) {}

REFLECT_TYPE(engine::AudioMixerGroup, engine::Asset) {
  using engine::AudioMixerGroup;
  type.Field("mixer", &AudioMixerGroup::mixer);
  type.Field("parent", &AudioMixerGroup::parent);
  type.Field("volume", &AudioMixerGroup::volume);
  type.Field("exposedVolume", &AudioMixerGroup::exposedVolume);
}

REFLECT_RECORD(engine::AudioMixerSnapshotLevel) {
  type.Field("group", &engine::AudioMixerSnapshotLevel::group);
  type.Field("volume", &engine::AudioMixerSnapshotLevel::volume);
}

REFLECT_TYPE(engine::AudioMixerSnapshot, engine::Asset) {
  using engine::AudioMixerSnapshot;
  type.Field("mixer", &AudioMixerSnapshot::mixer);
  type.Field("levels", &AudioMixerSnapshot::levels);
  type.Operation<&AudioMixerSnapshot::TransitionTo>("TransitionTo");
}
