/*
 * Decodes sound files or bytes in memory into interleaved float samples through libsndfile,
 * converts samples between rates, and writes 16-bit WAV files. Both decoders open a handle in
 * their own way, then share one routine that checks the header, reads and bounds the samples, and
 * leaves closing the handle to them. The resampler works on plain sample spans and touches no
 * file. The WAV writer holds its handle from Open through any number of Writes to Close, and the
 * one-shot write function wraps that sequence.
 */
#include "engine/audio/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

namespace engine {
namespace {

// libsndfile's virtual input over a span of bytes.
struct MemoryInput {
  // A view, not a copy: the bytes have to outlive the libsndfile handle that reads through it.
  std::span<const uint8_t> bytes;
  sf_count_t offset = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryInput*>(user)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* in = static_cast<MemoryInput*>(user);
  const sf_count_t size = static_cast<sf_count_t>(in->bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target = in->offset + offset;
  else if (whence == SEEK_END) target = size + offset;
  // Keeping the offset within 0 to size means MemoryRead never sees a negative remainder. With 100
  // bytes and the offset at 90, a seek of +20 from the current place lands on 100.
  in->offset = std::clamp<sf_count_t>(target, 0, size);
  return in->offset;
}
sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* in = static_cast<MemoryInput*>(user);
  const sf_count_t left = static_cast<sf_count_t>(in->bytes.size()) - in->offset;
  // Near the end the read comes up short: 20 bytes asked for at offset 90 of 100 give 10, and the
  // next read gives 0.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  if (n > 0) std::memcpy(out, in->bytes.data() + in->offset, static_cast<size_t>(n));
  in->offset += n;
  return n;
}
sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryInput*>(user)->offset; }

// The checks come before the allocation because the header's frame and channel counts size the
// buffer. `out` is complete only when this returns true: a truncated file has already filled part
// of it.
bool ReadOpened(SNDFILE* file, const SF_INFO& info, const std::string& name, DecodedSound& out,
                std::string& error) {
  if (info.channels < 1 || info.channels > kSoundMaxChannels) {
    error = name + ": " + std::to_string(info.channels) + " channels (only mono and stereo play)";
    return false;
  }
  if (info.samplerate < 8000 || info.samplerate > 192000) {
    error = name + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 8000 to 192000";
    return false;
  }
  if (info.frames <= 0) {
    error = name + ": no samples";
    return false;
  }
  if (info.frames > kSoundMaxFrames) {
    error = name + ": too long (" + std::to_string(info.frames) + " frames)";
    return false;
  }
  out.channels = info.channels;
  out.sampleRate = info.samplerate;
  out.samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
  const sf_count_t read = sf_readf_float(file, out.samples.data(), info.frames);
  if (read != info.frames) {
    error = name + ": truncated (" + std::to_string(read) + " of " + std::to_string(info.frames) + " frames)";
    return false;
  }
  // Some formats can carry values outside the usual range, and a damaged
  // file can decode to anything: keep every sample finite and bounded.
  for (float& s : out.samples) s = std::isfinite(s) ? std::clamp(s, -4.0f, 4.0f) : 0.0f;
  out.frames = info.frames;
  return true;
}

// Blackman-windowed sinc, 16 zero crossings either side.
constexpr int kSincHalfWidth = 16;

// The limit at 0 is given outright, since the formula would divide zero by zero there.
double Sinc(double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); }
// The window peaks at the centre (x = 0 gives t = 0.5 and 0.42 + 0.5 + 0.08 = 1) and is zero from
// `halfWidth` outwards.
double Blackman(double x, double halfWidth) {
  const double t = (x / halfWidth + 1) * 0.5;  // 0 … 1 across the window
  if (t <= 0 || t >= 1) return 0;
  return 0.42 - 0.5 * std::cos(2 * M_PI * t) + 0.08 * std::cos(4 * M_PI * t);
}

}  // namespace

bool DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &info);
  const std::string name = path.generic_string();
  if (!file) {
    std::error_code ec;
    // The error_code overload keeps a failing lookup from throwing; such a path is then reported
    // as missing.
    error = std::filesystem::exists(path, ec)
                ? name + ": not a readable sound file (" + sf_strerror(nullptr) + ")"
                : name + ": no such file";
    return false;
  }
  const bool ok = ReadOpened(file, info, name, out, error);
  sf_close(file);
  return ok;
}

bool DecodeSoundBytes(std::span<const uint8_t> bytes, const std::string& name, DecodedSound& out,
                      std::string& error) {
  // libsndfile keeps a pointer to `input` and calls back through it until sf_close, so it stays in
  // this scope for the handle's whole life.
  MemoryInput input{bytes};
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &input);
  if (!file) {
    error = name + ": not a readable sound file (" + sf_strerror(nullptr) + ")";
    return false;
  }
  const bool ok = ReadOpened(file, info, name, out, error);
  sf_close(file);
  return ok;
}

// Each output frame is a weighted mean of the input frames around its place in the input, the same
// weights serving every channel.
std::vector<float> Resample(std::span<const float> in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || channels < 1) return {in.begin(), in.end()};
  const int64_t inFrames = static_cast<int64_t>(in.size()) / channels;
  // Rounded to the nearest frame: 441 frames at 44100 Hz become 480 at 48000 Hz.
  const int64_t outFrames = std::llround(static_cast<double>(inFrames) * toRate / fromRate);
  std::vector<float> out(static_cast<size_t>(outFrames * channels), 0.0f);
  const double ratio = static_cast<double>(fromRate) / toRate;  // input frames per output frame
  // Going down in rate, the filter's cut-off follows the lower Nyquist.
  const double scale = std::min(1.0, 1.0 / ratio);
  // In input frames: from 96000 to 48000 Hz the ratio is 2 and the scale 0.5, so the filter
  // reaches 32 frames either side. Going up in rate it stays at 16.
  const double halfWidth = kSincHalfWidth / scale;
  std::vector<double> weights;
  for (int64_t o = 0; o < outFrames; ++o) {
    // Computed afresh from `o`, so rounding errors don't build up over a long clip.
    const double centre = o * ratio;
    const int64_t first = static_cast<int64_t>(std::ceil(centre - halfWidth));
    const int64_t last = static_cast<int64_t>(std::floor(centre + halfWidth));
    weights.clear();
    double total = 0;
    for (int64_t i = first; i <= last; ++i) {
      const double x = (i - centre) * scale;
      weights.push_back(Sinc(x) * Blackman(x, kSincHalfWidth));
      total += weights.back();
    }
    if (total == 0) continue;
    for (int c = 0; c < channels; ++c) {
      double sum = 0;
      // Frames beyond either end count as silence, yet their weights remain in `total`.
      // Subtracting `first` keeps each sample paired with its weight when the range is cut short.
      for (int64_t i = std::max<int64_t>(first, 0); i <= std::min(last, inFrames - 1); ++i)
        sum += weights[static_cast<size_t>(i - first)] * in[static_cast<size_t>(i * channels + c)];
      out[static_cast<size_t>(o * channels + c)] = static_cast<float>(sum / total);
    }
  }
  return out;
}

bool WriteWavFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels,
                  int sampleRate, std::string& error) {
  WavStreamWriter writer;
  if (!writer.Open(path, channels, sampleRate, error)) return false;
  if (!writer.Write(interleaved)) {
    error = path.generic_string() + ": write failed";
    return false;
  }
  writer.Close();
  return true;
}

WavStreamWriter::WavStreamWriter() = default;
WavStreamWriter::~WavStreamWriter() { Close(); }

bool WavStreamWriter::Open(const std::filesystem::path& path, int channels, int sampleRate,
                           std::string& error) {
  // An earlier file is finished first, even if the new one then fails to open.
  Close();
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  if (!file) {
    error = path.generic_string() + ": cannot write (" + sf_strerror(nullptr) + ")";
    return false;
  }
  // Float input is scaled to the 16-bit range and clipped there rather than wrapped.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  file_ = file;
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  return true;
}

bool WavStreamWriter::Write(std::span<const float> interleaved) {
  if (!file_ || failed_) return false;
  // Whole frames only: five stereo samples write two frames and the fifth is left out.
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels_));
  if (frames == 0) return true;
  const sf_count_t written = sf_writef_float(static_cast<SNDFILE*>(file_), interleaved.data(), frames);
  frames_ += written;
  // A short write sticks: later calls return false until the next successful Open.
  if (written != frames) failed_ = true;
  return !failed_;
}

// Clearing the handle makes a second call do nothing, so the destructor can follow an explicit
// Close.
void WavStreamWriter::Close() {
  if (!file_) return;
  sf_close(static_cast<SNDFILE*>(file_));
  file_ = nullptr;
}

}  // namespace engine
