/*
 * Renders JSON scores to mono WAV files by adding notes, sample by sample, into one buffer per
 * part. RenderScores hands each score file to RenderScore, which checks the tempo, sizes the
 * buffers and calls RenderVoice for each voice. RenderVoice turns pattern steps and notes into
 * start frames, and AddNote mixes in the chosen instrument function. Buffers may pass full scale
 * while voices add up, so scaling to the part's level has to follow the last voice.
 */
#include "tools/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_file.h"
#include "engine/core/random_source.h"

namespace tools {
namespace {

using nlohmann::json;
constexpr double kTwoPi = 6.283185307179586;

// One note of an instrument, rendered from its own start: `t` seconds into
// the note, `length` its held length, `hz` its pitch.
using Instrument = float (*)(double t, double length, double hz, engine::RandomSource& noise);

// Rises linearly over `attack` seconds while decaying exponentially from the start; after `decay`
// seconds the decay factor is about 0.37. An attack of 0 skips the division and starts at full
// level, as the noise in Hit does.
float Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return static_cast<float>(a * std::exp(-t / decay));
}

// The phase is the integral of 45 + 105 * exp(-t / 0.03) Hz, which keeps the glide exact: 150 Hz
// at t = 0, about 84 Hz at 0.03 s. Length and pitch are ignored.
float Kick(double t, double, double, engine::RandomSource&) {
  // A sine falling from 150 Hz to 45 Hz.
  const double phase = kTwoPi * (45 * t + (150 - 45) * 0.03 * (1 - std::exp(-t / 0.03)));
  return Envelope(t, 0.002, 0.18) * static_cast<float>(std::sin(phase));
}
float Snare(double t, double, double, engine::RandomSource& noise) {
  const float tone = static_cast<float>(std::sin(kTwoPi * 190 * t)) * Envelope(t, 0.001, 0.05);
  return 0.5f * tone + 0.6f * (2 * noise.Value() - 1) * Envelope(t, 0.001, 0.09);
}
float Hat(double t, double, double, engine::RandomSource& noise) {
  return (2 * noise.Value() - 1) * Envelope(t, 0.0005, 0.025);
}
// A saw with a simple wave-shaping for warmth, released at its length.
float Saw(double t, double hz) { return static_cast<float>(2 * (t * hz - std::floor(t * hz + 0.5))); }
// Holds 1 up to `length`, then falls in a straight line to 0 over `release` seconds; a bass note
// of 0.5 s is at one half at 0.515 s. The clamp keeps the rest of the tail silent instead of
// negative.
float Release(double t, double length, double release) {
  if (t < length) return 1;
  return static_cast<float>(std::max(0.0, 1 - (t - length) / release));
}
float Bass(double t, double length, double hz, engine::RandomSource&) {
  const float s = 0.6f * Saw(t, hz) + 0.4f * static_cast<float>(std::sin(kTwoPi * hz * t));
  return std::tanh(1.5f * s) * Envelope(t, 0.004, 0.6) * Release(t, length, 0.03);
}
float Pad(double t, double length, double hz, engine::RandomSource&) {
  // Two saws 0.3 percent either side of the pitch drift against each other: at 440 Hz they lie
  // 2.64 Hz apart and beat that often a second.
  const float s = (Saw(t, hz * 0.997) + Saw(t, hz * 1.003)) * 0.35f +
                  0.3f * static_cast<float>(std::sin(kTwoPi * hz * t));
  const double a = std::min(1.0, t / 0.25);
  return static_cast<float>(a) * s * Release(t, length, 0.4);
}
float Chime(double t, double, double hz, engine::RandomSource&) {
  // A bell: the fundamental and two inharmonic partials.
  const double s = std::sin(kTwoPi * hz * t) + 0.4 * std::sin(kTwoPi * hz * 2.76 * t) * std::exp(-t / 0.15) +
                   0.2 * std::sin(kTwoPi * hz * 5.4 * t) * std::exp(-t / 0.07);
  return Envelope(t, 0.002, 0.6) * static_cast<float>(s) * 0.6f;
}
float Hit(double t, double, double hz, engine::RandomSource& noise) {
  const double s = std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * hz * 1.5 * t);
  return Envelope(t, 0.001, 0.08) * static_cast<float>(s) * 0.6f +
         0.2f * (2 * noise.Value() - 1) * Envelope(t, 0, 0.01);
}
float Splat(double t, double, double hz, engine::RandomSource& noise) {
  // Noise swept down through a rough low-pass (the tone below it).
  const double drop = hz * std::exp(-t / 0.08);
  return Envelope(t, 0.002, 0.15) *
         (0.6f * (2 * noise.Value() - 1) * static_cast<float>(std::exp(-t / 0.05)) +
          0.5f * static_cast<float>(std::sin(kTwoPi * drop * t)));
}

Instrument Find(const std::string& name) {
  static const std::pair<const char*, Instrument> kInstruments[] = {
      {"kick", Kick}, {"snare", Snare}, {"hat", Hat}, {"bass", Bass},
      {"pad", Pad},   {"chime", Chime}, {"hit", Hit}, {"splat", Splat}};
  for (const auto& [n, f] : kInstruments)
    if (name == n) return f;
  return nullptr;
}

// How long an instrument rings past its held length.
constexpr double kTail = 1.5;

// Adds one note at `startFrame`; with `wrap`, what passes the end joins the start.
void AddNote(std::vector<float>& out, int64_t startFrame, double length, double hz, float gain,
             Instrument instrument, bool wrap, engine::RandomSource& noise) {
  const auto n = static_cast<int64_t>(out.size());
  const auto frames = static_cast<int64_t>((length + kTail) * kSynthRate);
  for (int64_t i = 0; i < frames; ++i) {
    int64_t at = startFrame + i;
    if (at >= n) {
      if (!wrap) break;
      // A loop of 24000 frames puts frame 25000 at 1000, and the modulo also handles a note longer
      // than the whole loop. `n` is above 0 whenever `wrap` is set, because RenderScore refuses
      // loops without beats.
      at %= n;
    }
    out[static_cast<size_t>(at)] += gain * instrument(static_cast<double>(i) / kSynthRate, length, hz, noise);
  }
}

bool RenderVoice(const json& voice, const std::string& where, std::vector<float>& out, double secondsPerUnit,
                 double unitsInPart, bool wrap, std::string& error) {
  if (!voice.is_object() || !voice.contains("instrument") || !voice["instrument"].is_string()) {
    error = where + ": a voice needs an \"instrument\"";
    return false;
  }
  const Instrument instrument = Find(voice["instrument"].get<std::string>());
  if (!instrument) {
    error = where + ".instrument: unknown instrument '" + voice["instrument"].get<std::string>() + "'";
    return false;
  }
  const float gain = voice.value("gain", 0.7f);
  // One generator serves the whole voice, so a note's noise depends on the notes drawn before it.
  // A fixed seed lets the same score render the same way again.
  engine::SeededRandom noise(voice.value("seed", 1u));
  // `unit` is a beat in a loop and a second in a one-shot. Each start is rounded from its own
  // position, so errors do not add up: at 120 bpm beat 2.25 is 1.125 s, frame 54000.
  auto frameOf = [&](double unit) {
    return static_cast<int64_t>(std::llround(unit * secondsPerUnit * kSynthRate));
  };
  if (voice.contains("pattern")) {
    if (!voice["pattern"].is_string() || voice["pattern"].get<std::string>().empty()) {
      error = where + ".pattern: a pattern is a non-empty string";
      return false;
    }
    const std::string pattern = voice["pattern"];
    const double steps = voice.value("stepsPerBeat", 4.0);
    if (!(steps > 0)) {
      error = where + ".stepsPerBeat: must be above 0";
      return false;
    }
    // A loop of 16 beats at 4 steps has 64 steps, so a pattern of 16 characters plays four times.
    // Hits are held 0.1 s and have pitch 0, which leaves the saws and sines of pitched instruments
    // silent.
    const auto total = static_cast<int64_t>(std::llround(unitsInPart * steps));
    for (int64_t s = 0; s < total; ++s)
      if (pattern[static_cast<size_t>(s) % pattern.size()] == 'x')
        AddNote(out, frameOf(s / steps), 0.1, 0, gain, instrument, wrap, noise);
  }
  if (voice.contains("notes")) {
    if (!voice["notes"].is_array()) {
      error = where + ".notes: an array of [start, note, length]";
      return false;
    }
    for (size_t i = 0; i < voice["notes"].size(); ++i) {
      const json& note = voice["notes"][i];
      if (!note.is_array() || note.size() != 3 || !note[0].is_number() || !note[1].is_number() ||
          !note[2].is_number() || note[0].get<double>() < 0 || note[2].get<double>() <= 0) {
        error = where + ".notes[" + std::to_string(i) + "]: [start ≥ 0, note, length > 0]";
        return false;
      }
      const double start = note[0];
      // With wrapping on, a start beyond the end would otherwise land inside the loop.
      if (start >= unitsInPart) continue;
      AddNote(out, frameOf(start), note[2].get<double>() * secondsPerUnit,
              NoteFrequency(note[1].get<double>()), gain, instrument, wrap, noise);
    }
  }
  return true;
}

}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz. Fractions give the pitches
// in between.
double NoteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

bool RenderScore(const json& score, std::vector<SynthPart>& parts, std::string& error) {
  if (!score.is_object() || !score.contains("parts") || !score["parts"].is_array()) {
    error = "$: a score is an object with \"parts\"";
    return false;
  }
  const int bpm = score.value("bpm", 120);
  const int beats = score.value("beats", 16);
  // A beat is 2880000 / bpm samples: 120 gives 24000, while 7 leaves a remainder and is refused.
  // The zero test must come first, since it guards the modulo.
  if (bpm <= 0 || (kSynthRate * 60) % bpm != 0) {
    error = "$.bpm: " + std::to_string(bpm) + " gives no whole number of samples per beat";
    return false;
  }
  if (beats <= 0) {
    error = "$.beats: must be above 0";
    return false;
  }
  const int64_t beatFrames = kSynthRate * 60 / bpm;
  for (size_t p = 0; p < score["parts"].size(); ++p) {
    const json& part = score["parts"][p];
    const std::string where = "$.parts[" + std::to_string(p) + "]";
    if (!part.is_object() || !part.contains("file") || !part["file"].is_string()) {
      error = where + ": a part needs a \"file\"";
      return false;
    }
    const std::string file = part["file"];
    if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.find("..") != std::string::npos) {
      error = where + ".file: a plain file name";
      return false;
    }
    const bool oneShot = part.contains("seconds");
    const double seconds = oneShot && part["seconds"].is_number() ? part["seconds"].get<double>() : 0;
    if (oneShot && !(seconds > 0 && seconds <= 10)) {
      error = where + ".seconds: a length of 0 to 10 seconds";
      return false;
    }
    SynthPart out{file, std::vector<float>(static_cast<size_t>(oneShot ? std::llround(seconds * kSynthRate)
                                                                       : beatFrames * beats))};
    const json& voices = part.value("voices", json::array());
    for (size_t v = 0; v < voices.size(); ++v)
      if (!RenderVoice(voices[v], where + ".voices[" + std::to_string(v) + "]", out.samples,
                       oneShot ? 1.0 : 60.0 / bpm, oneShot ? seconds : beats, !oneShot, error))
        return false;
    // Every part peaks at the same level, below full scale.
    float peak = 0;
    for (float s : out.samples) peak = std::max(peak, std::fabs(s));
    const float level = part.value("level", 0.7f);
    // A silent part has no peak to divide by and is left as it is. Otherwise a peak of 1.4 at
    // level 0.7 halves every sample, so voice gains set only the balance within a part.
    if (peak > 0)
      for (float& s : out.samples) s *= level / peak;
    parts.push_back(std::move(out));
  }
  return true;
}

bool RenderScores(const std::filesystem::path& scores, const std::filesystem::path& out, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(scores, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // An unreadable folder gives an empty loop, so the error is looked at afterwards.
  if (ec) {
    error = scores.string() + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path);
    // With exceptions off, bad input, including a file that did not open, comes back as a
    // discarded value.
    const json score = json::parse(in, nullptr, false);
    if (score.is_discarded()) {
      error = path.string() + ": not JSON";
      return false;
    }
    std::vector<SynthPart> parts;
    if (!RenderScore(score, parts, error)) {
      error = path.string() + ": " + error;
      return false;
    }
    // Writing starts after the whole score has rendered, so a malformed score leaves none of its
    // parts behind.
    for (const SynthPart& part : parts)
      if (!engine::WriteWavFile(out / part.file, part.samples, 1, kSynthRate, error)) return false;
  }
  return true;
}

}  // namespace tools
