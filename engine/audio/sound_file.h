#pragma once
// Sound files through libsndfile: decoding (WAV, FLAC, OGG and the other
// formats the library reads) into float samples, conversion to another
// sample rate, and writing 16-bit PCM WAV files, whole or as a stream.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kSoundMaxChannels = 2;
inline constexpr int64_t kSoundMaxFrames = int64_t{20} * 60 * 192000;  // twenty minutes at 192 kHz

struct DecodedSound {
  std::vector<float> samples;  // interleaved
  int64_t frames = 0;
  int channels = 0;
  int sampleRate = 0;
};

// Reads a whole sound file. Answers false with `error` for a file that is
// missing, unreadable, not a sound, truncated, or outside what the mixer
// plays (one or two channels, 8 kHz to 192 kHz, at most kSoundMaxFrames).
bool DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out, std::string& error);
// The same from bytes in memory (`name` names them in errors).
bool DecodeSoundBytes(std::span<const uint8_t> bytes, const std::string& name, DecodedSound& out,
                      std::string& error);

// Converts interleaved samples from one rate to another with a windowed-sinc
// filter; the result has llround(frames × to / from) frames. The same rate
// gives the samples back unchanged.
std::vector<float> Resample(std::span<const float> interleaved, int channels, int fromRate, int toRate);

// Writes a 16-bit PCM WAV file (samples clipped to -1 … 1).
bool WriteWavFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels,
                  int sampleRate, std::string& error);

// A WAV file written as the samples come.
class WavStreamWriter {
 public:
  WavStreamWriter();
  ~WavStreamWriter();
  WavStreamWriter(const WavStreamWriter&) = delete;
  WavStreamWriter& operator=(const WavStreamWriter&) = delete;

  bool Open(const std::filesystem::path& path, int channels, int sampleRate, std::string& error);
  // Appends interleaved frames; answers false once a write has failed.
  bool Write(std::span<const float> interleaved);
  // Completes the file's header; also done by the destructor.
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  int64_t framesWritten() const { return frames_; }

 private:
  void* file_ = nullptr;  // SNDFILE*
  int channels_ = 0;
  int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace engine
