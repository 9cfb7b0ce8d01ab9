/*
 * Renders scores given as JSON into sample buffers and checks their length, level, pitch and error
 * messages. Most tests go through Render, which expects success; the refusal test calls
 * RenderScore directly. The expected sample counts rest on 48000 samples a second.
 */
#include "tools/audio_synth.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tools {
namespace {

using nlohmann::json;

// EXPECT is used because ASSERT cannot leave a function that returns a value; after a refusal the
// caller still gets whatever parts were filled.
std::vector<SynthPart> Render(const json& score) {
  std::vector<SynthPart> parts;
  std::string error;
  EXPECT_TRUE(RenderScore(score, parts, error)) << error;
  return parts;
}

// The strength of `hz` in `s` (Goertzel), per sample.
double Strength(const std::vector<float>& s, size_t from, size_t count, double hz) {
  const double w = 2 * M_PI * hz / kSynthRate, c = 2 * std::cos(w);
  double a = 0, b = 0;
  for (size_t i = from; i < from + count; ++i) {
    // A resonator tuned to `hz`: a and b hold its last two outputs, so the window needs no stored
    // spectrum.
    const double n = s[i] + c * a - b;
    b = a;
    a = n;
  }
  // The magnitude drops the phase, so it doesn't matter where in its cycle the tone starts.
  return std::sqrt(a * a + b * b - c * a * b) / count;
}

TEST(AudioSynth, TheShippedLoopsAreAWholeNumberOfBeatsLong) {
  // Both loops have 16 beats: 24000 samples a beat is half a second (120 bpm), 28800 is 0.6
  // seconds (100 bpm).
  for (const auto& [file, samples] :
       {std::pair{"theme1.json", 16 * 24000}, std::pair{"theme2.json", 16 * 28800}}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/tools/audio_scores/" + file);
    const json score = json::parse(in);
    const auto parts = Render(score);
    ASSERT_GE(parts.size(), 3u) << "several tracks per theme";
    for (const SynthPart& part : parts) EXPECT_EQ(part.samples.size(), size_t(samples)) << part.file;
  }
}

TEST(AudioSynth, HitsSoundOnTheirStepsAndTailsWrapToTheLoopsStart) {
  // At 120 bpm a beat is 24000 samples, so four beats make 96000. The bass note starts at 3.9 ×
  // 24000 = 93600, only 2400 samples before the end.
  const json score = {
      {"bpm", 120},
      {"beats", 4},
      {"parts",
       {{{"file", "k.wav"},
         {"voices", {{{"instrument", "kick"}, {"pattern", "x-------"}, {"stepsPerBeat", 2}}}}},
        {{"file", "b.wav"}, {"voices", {{{"instrument", "bass"}, {"notes", {{3.9, 36, 0.5}}}}}}}}}};
  const auto parts = Render(score);
  const std::vector<float>& kick = parts[0].samples;
  ASSERT_EQ(kick.size(), 96000u);
  EXPECT_NE(kick[1], 0.0f) << "the hit starts on its step";
  float peak = 0;
  for (float s : kick) peak = std::max(peak, std::fabs(s));
  EXPECT_NEAR(peak, 0.7f, 1e-6f) << "every part peaks at its level";
  const std::vector<float>& bass = parts[1].samples;
  // Two samples are added up because a single one could fall on a zero crossing.
  EXPECT_GT(std::fabs(bass[2000]) + std::fabs(bass[3000]), 0.0f)
      << "the note past the end sounds at the start";
  EXPECT_EQ(bass[48000], 0.0f) << "silent between";
}

TEST(AudioSynth, NotesSoundAtTheirPitch) {
  const json score = {{"parts",
                       {{{"file", "c.wav"},
                         {"seconds", 1},
                         {"voices", {{{"instrument", "chime"}, {"notes", {{0, 69, 0.5}}}}}}}}}};
  const auto parts = Render(score);
  const auto& s = parts[0].samples;
  ASSERT_EQ(s.size(), 48000u);
  // The window of 9600 samples holds 88 whole cycles of 440 Hz; the other two pitches are its
  // semitone neighbours.
  const double at440 = Strength(s, 0, 9600, 440), at466 = Strength(s, 0, 9600, 466.16),
               at415 = Strength(s, 0, 9600, 415.3);
  EXPECT_GT(at440, 5 * at466);
  EXPECT_GT(at440, 5 * at415);
  // Note 81 is twelve semitones above 69, which doubles 440 Hz.
  EXPECT_DOUBLE_EQ(NoteFrequency(81), 880.0);
}

TEST(AudioSynth, BadScoresAreRefusedWithTheirPlace) {
  struct Case {
    json score;
    std::string error;
  };
  // A minute has 2880000 samples, which 7 beats don't divide evenly. The note [0, 40] is refused
  // because it has no length.
  const std::vector<Case> cases = {
      {{{"bpm", 7}, {"parts", json::array()}}, "$.bpm: 7 gives no whole number of samples per beat"},
      {{{"parts", {{{"file", "a.wav"}, {"voices", {{{"instrument", "tuba"}}}}}}}},
       "$.parts[0].voices[0].instrument: unknown instrument 'tuba'"},
      {{{"parts", {{{"file", "../a.wav"}}}}}, "$.parts[0].file: a plain file name"},
      {{{"parts", {{{"file", "a.wav"}, {"voices", {{{"instrument", "bass"}, {"notes", {{0, 40}}}}}}}}}},
       "$.parts[0].voices[0].notes[0]: [start ≥ 0, note, length > 0]"},
      {{{"parts", {{{"file", "a.wav"}, {"seconds", 100}}}}},
       "$.parts[0].seconds: a length of 0 to 10 seconds"},
      {json::array(), "$: a score is an object with \"parts\""},
  };
  for (const Case& c : cases) {
    std::vector<SynthPart> parts;
    std::string error;
    EXPECT_FALSE(RenderScore(c.score, parts, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tools
