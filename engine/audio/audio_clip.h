#pragma once
// Sound clips: sample data (mono or stereo) with a length in seconds and in
// samples, at the mixing rate. An authored clip names a sound file under the
// content folder and is decoded (and converted to the mixing rate) once,
// when its document loads; a clip can also be made in code from samples.
//
//   { "kind": "asset", "type": "AudioClip", "name": "Kick",
//     "fields": { "file": "audio/generated/kick.wav" } }
//
// `file` is a path inside the world's read-only data folder
// (Platform::dataPath, the shipped content). A file that is missing or is
// not a sound the mixer plays fails its document at the field "file".
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/core/asset.h"

namespace engine {

class AudioClip : public AssetOf<AudioClip> {
 public:
  std::string file;  // authored: the sound file, relative to the content folder

  AudioClip() = default;

  // A clip of `channels` (1 or 2) interleaved samples at `sampleRate`,
  // converted to the mixing rate.
  static std::unique_ptr<AudioClip> Create(std::string name, int channels, int sampleRate,
                                           std::span<const float> interleaved);

  // Decodes `path` into this clip; false with `error` (the clip unchanged).
  bool Load(const std::filesystem::path& path, std::string& error);

  // Length in samples (frames at the mixing rate) and in seconds.
  int samples() const { return data_ ? static_cast<int>(data_->frames) : 0; }
  float length() const { return static_cast<float>(static_cast<double>(samples()) / kAudioSampleRate); }
  int channels() const { return data_ ? data_->channels : 0; }
  // The rate samples are counted at (the mixing rate), and the file's own.
  int frequency() const { return kAudioSampleRate; }
  int sourceFrequency() const { return sourceRate_; }
  bool loaded() const { return data_ != nullptr; }

  // Copies samples from `offsetSamples` on (interleaved) into `out`; false
  // when the clip has no data.
  bool GetData(std::span<float> out, int offsetSamples) const;

  const std::shared_ptr<const ClipData>& data() const { return data_; }

  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  void SetSamples(std::vector<float> interleaved, int channels, int sampleRate);

  std::shared_ptr<const ClipData> data_;
  int sourceRate_ = kAudioSampleRate;
};

}  // namespace engine
