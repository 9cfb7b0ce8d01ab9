#pragma once
// Mixers as authored assets: a mixer, its groups (each a level in decibels,
// under a parent group or directly under the output) and its snapshots
// (levels for some or all of its groups). A group can expose its level as a
// named parameter, set and read with SetFloat and GetFloat; an exposed
// parameter that has been set wins over snapshots until ClearFloat.
//
//   { "kind": "asset", "type": "AudioMixer", "name": "GameMixer" }
//   { "kind": "asset", "type": "AudioMixerGroup", "name": "Music",
//     "fields": { "mixer": { "asset": "GameMixer" }, "volume": -3, "exposedVolume": "MusicVolume" } }
//   { "kind": "asset", "type": "AudioMixerSnapshot", "name": "Paused",
//     "fields": { "mixer": { "asset": "GameMixer" },
//                 "levels": [ { "group": { "asset": "Music" }, "volume": -12 } ] } }
//
// The assets only describe the mixer; its current levels belong to each
// world's audio engine, so two worlds never hear each other's settings.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioMixerGroup;
class AudioMixerSnapshot;

class AudioMixer : public AssetOf<AudioMixer> {
 public:
  ~AudioMixer() override;

  // Groups and snapshots that name this mixer, in the order they loaded.
  const std::vector<AudioMixerGroup*>& groups() const { return groups_; }
  const std::vector<AudioMixerSnapshot*>& snapshots() const { return snapshots_; }
  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
  // The group whose level is exposed under `name`.
  AudioMixerGroup* FindExposed(std::string_view name) const;

  // Exposed levels in decibels, in the current world. False for a name that
  // no group exposes.
  bool SetFloat(std::string_view name, float decibels) const;
  bool GetFloat(std::string_view name, float& decibels) const;
  bool ClearFloat(std::string_view name) const;

 private:
  friend class AudioMixerGroup;
  friend class AudioMixerSnapshot;
  std::vector<AudioMixerGroup*> groups_;
  std::vector<AudioMixerSnapshot*> snapshots_;
};

class AudioMixerGroup : public AssetOf<AudioMixerGroup> {
 public:
  Ref<AudioMixer> mixer;
  Ref<AudioMixerGroup> parent;  // none: directly under the output
  float volume = 0;             // decibels, where no snapshot says otherwise
  std::string exposedVolume;    // name of the exposed level parameter; empty: not exposed

  ~AudioMixerGroup() override;
  void Awake() override;  // joins its mixer
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  bool joined_ = false;
};

struct AudioMixerSnapshotLevel {
  Ref<AudioMixerGroup> group;
  float volume = 0;  // decibels
};

class AudioMixerSnapshot : public AssetOf<AudioMixerSnapshot> {
 public:
  Ref<AudioMixer> mixer;
  std::vector<AudioMixerSnapshotLevel> levels;

  ~AudioMixerSnapshot() override;
  // The level this snapshot gives `group`: its entry, else the group's own volume.
  float LevelOf(const AudioMixerGroup& group) const;
  // Moves the current world's mixer to this snapshot over `seconds` of real time.
  void TransitionTo(float seconds) const;

  void Awake() override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  bool joined_ = false;
};

}  // namespace engine
