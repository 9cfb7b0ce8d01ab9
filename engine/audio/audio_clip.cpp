/*
 * Prepares sample data for playback, either from floats passed in by code or from a decoded sound
 * file. Create and Load both resample to the mixing rate first and then meet in SetSamples, which
 * installs a new shared block. OnFieldsWritten is the authored route: it turns the content path
 * into a real one, runs Load, and reports a failure at the field "file".
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/audio/sound_file.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/content_file.h"

namespace engine {

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int sampleRate,
                                             std::span<const float> interleaved) {
  auto clip = std::make_unique<AudioClip>();
  clip->SetName(std::move(name));
  // Clamped before the resampling, so that Resample and SetSamples work with the same channel
  // count.
  channels = std::clamp(channels, 1, kSoundMaxChannels);
  clip->SetSamples(Resample(interleaved, channels, sampleRate, kAudioSampleRate), channels, sampleRate);
  return clip;
}

void AudioClip::SetSamples(std::vector<float> interleaved, int channels, int sampleRate) {
  // A new block is built and swapped in whole, so anyone still holding the old pointer keeps its
  // samples unchanged.
  auto data = std::make_shared<ClipData>();
  data->channels = channels;
  data->frames = static_cast<int64_t>(interleaved.size()) / channels;
  // Drops an incomplete last frame: 7 floats in stereo make 3 frames, and 6 floats are kept.
  interleaved.resize(static_cast<size_t>(data->frames * channels));
  data->samples = std::move(interleaved);
  data_ = std::move(data);
  sourceRate_ = sampleRate;
}

bool AudioClip::Load(const std::filesystem::path& path, std::string& error) {
  DecodedSound sound;
  if (!DecodeSoundFile(path, sound, error)) return false;
  // samples() narrows the frame count to int. This count is the file's own, before resampling can
  // lengthen it, hence the margin of four.
  if (sound.frames > INT32_MAX / 4) {
    error = path.generic_string() + ": too long for a clip";
    return false;
  }
  SetSamples(Resample(sound.samples, sound.channels, sound.sampleRate, kAudioSampleRate), sound.channels,
             sound.sampleRate);
  return true;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  if (!data_) return false;
  // The offset counts frames: 100 in a stereo clip starts at float 200. A negative offset reads
  // from the start.
  const size_t from = static_cast<size_t>(std::max(offsetSamples, 0)) * static_cast<size_t>(data_->channels);
  // Clearing first makes everything past the clip's end silence; an offset beyond the end still
  // answers true.
  std::fill(out.begin(), out.end(), 0.0f);
  if (from < data_->samples.size()) {
    const size_t n = std::min(out.size(), data_->samples.size() - from);
    std::copy_n(data_->samples.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin());
  }
  return true;
}

bool AudioClip::OnFieldsWritten(std::string& field, std::string& message) {
  if (file.empty()) {
    field = "file";
    message = "an audio clip needs a sound file";
    return false;
  }
  std::filesystem::path path;
  if (!ContentFilePath(file, path, message)) {
    field = "file";
    return false;
  }
  std::string error;
  if (!Load(path, error)) {
    field = "file";
    message = error;
    return false;
  }
  return true;
}

}  // namespace engine

REFLECT_TYPE(engine::AudioClip, engine::Asset) {
  using engine::AudioClip;
  type.Field("file", &AudioClip::file);
  type.ReadOnly("length", [](const AudioClip& c) { return c.length(); });
  type.ReadOnly("samples", [](const AudioClip& c) { return static_cast<int32_t>(c.samples()); });
  type.ReadOnly("channels", [](const AudioClip& c) { return static_cast<int32_t>(c.channels()); });
  type.ReadOnly("frequency", [](const AudioClip& c) { return static_cast<int32_t>(c.frequency()); });
}
