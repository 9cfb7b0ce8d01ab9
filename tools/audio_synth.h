#pragma once
// The game's music and sounds are made here, from JSON scores, rather than
// recorded: every loop has an exact sample length (a whole number of beats
// at an exact tempo) and nothing is a third-party recording.
//
// A score names one sound file per part:
//
//   { "bpm": 120, "beats": 16,
//     "parts": [
//       { "file": "theme1_drums.wav",
//         "voices": [
//           { "instrument": "kick", "pattern": "x---x---x---x---", "gain": 0.9 },
//           { "instrument": "bass", "notes": [[0, 36, 0.5], [2, 43, 0.5]], "gain": 0.5 } ] },
//       { "file": "hit1.wav", "seconds": 0.3, "voices": [ { "instrument": "hit", "notes": [[0, 76, 0.2]] } ]
//       } ] }
//
// A part without "seconds" is a loop of `beats` beats: patterns (one step
// per character, "x" a hit, `stepsPerBeat` steps a beat, 4 by default) and
// notes ([beat, MIDI note, length in beats]) repeat to fill it, and a tail
// that runs past the end wraps to its start, so the loop joins seamlessly.
// A part with "seconds" is a one-shot of that length (notes in seconds).
//
// Instruments: kick, snare, hat, bass, pad, chime, hit, splat.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tools {

struct SynthPart {
  std::string file;
  std::vector<float> samples;  // mono, at kSynthRate
};

inline constexpr int kSynthRate = 48000;

// Renders every part of a score. False with `error` (naming the JSON path)
// for a malformed score, an unknown instrument, or a tempo whose beat is not
// a whole number of samples.
bool RenderScore(const nlohmann::json& score, std::vector<SynthPart>& parts, std::string& error);

// Reads every *.json score in `scores` and writes its parts as 16-bit WAV
// files into `out`. False with `error` at the first failure.
bool RenderScores(const std::filesystem::path& scores, const std::filesystem::path& out, std::string& error);

// The frequency of a MIDI note (69: 440 Hz).
double NoteFrequency(double note);

}  // namespace tools
