/*
 * Checks the audio mixer from the outside: the tests push commands, commit them, render some
 * frames, then compare the samples and the voice status with values worked out by hand or by a
 * plain reference formula. No output thread runs, so the mixer's clock moves only when a test
 * calls Render. Pushed commands wait for the fence that Commit adds, and status is fetched right
 * after rendering. Tests that run a table of cases replace the mixer and reset the batch number
 * together, so every case starts from frame 0.
 */
#include "engine/audio/mixer.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using namespace audio_test;

// A mixer driven directly, as an output thread would drive it.
class MixerTest : public ::testing::Test {
 protected:
  std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
  // Keeps the clips alive for the whole test, because commands carry raw ClipData pointers into
  // them.
  std::vector<std::unique_ptr<AudioClip>> clips;
  // Starts at 1 because status().batch reads 0 until a first fence has been taken. It goes back to
  // 1 with each new mixer.
  uint64_t batch = 1;

  const ClipData* Clip(std::vector<float> mono) {
    clips.push_back(MakeClip(std::move(mono)));
    return clips.back()->data().get();
  }
  // Returns void because ASSERT_TRUE demands it. A failed push marks the test as failed but leaves
  // only this helper, so the calling test runs on.
  void Send(const MixCommand& c) { ASSERT_TRUE(mixer->commands().Push(c)); }
  // The fence goes in last and carries the batch number, which status().batch reports once the
  // mixer has taken the commands before it.
  void Commit() {
    MixCommand fence;
    fence.batch = batch++;
    Send(fence);
    mixer->commands().Commit();
  }
  // Gives `voice` a clip and starts it (at `when`, or at once), in one batch.
  void Start(int voice, const ClipData* clip, VoiceParams params = {}, int64_t when = -1) {
    // One command object is reused, so the voice number set here goes out with all three commands.
    // Clip and parameters are queued ahead of Play, so the voice has both when it starts.
    MixCommand c;
    c.voice = static_cast<uint16_t>(voice);
    c.op = MixOp::SetClip;
    c.clip = clip;
    Send(c);
    c.op = MixOp::SetParams;
    c.params = params;
    Send(c);
    c.op = MixOp::Play;
    c.when = when;
    Send(c);
    Commit();
  }
  std::vector<float> Render(int frames) {
    // Filled with -1 so that a frame the mixer did not write shows up instead of passing for
    // silence.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -1.0f);
    mixer->Render(out.data(), frames);
    // Fetches the status this render left behind, so that Voice() and status() describe the frames
    // just returned.
    mixer->AcquireStatus();
    return out;
  }
  const VoiceStatus& Voice(int i) { return mixer->status().voices[i]; }
};

// Equal gain on both sides. The step keeps its default, which plays at pitch one.
VoiceParams Gain(float gain, bool loop = false) {
  VoiceParams p;
  p.gainLeft = p.gainRight = gain;
  p.loop = loop;
  return p;
}

// The ramp makes position audible: frame 500 must be 0.5 * 500 / 1000 = 0.25. This also shows that
// a voice starts at its full gain, with no fade in. The clock counts all 1200 frames, including
// the 200 after the voice stopped.
TEST_F(MixerTest, PitchOnePlaysTheClipSampleForSampleAndStopsAtItsEnd) {
  Start(0, Clip(Ramp(1000)), Gain(0.5f));
  const std::vector<float> out = Render(1200);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.5f * i / 1000) << "frame " << i;
  for (int i = 1000; i < 1200; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;
  EXPECT_EQ(Voice(0).state, VoiceState::Stopped);
  EXPECT_EQ(mixer->status().dspFrames, 1200u);
}

// Frame 299 holds the ramp's last value and frame 300 is 0 again. After 1000 frames the clip has
// wrapped three times and stands at frame 100.
TEST_F(MixerTest, ALoopingClipWrapsWithoutAGap) {
  Start(0, Clip(Ramp(300)), Gain(0.5f, true));
  const std::vector<float> out = Render(1000);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.5f * (i % 300) / 300) << "frame " << i;
  EXPECT_EQ(Voice(0).state, VoiceState::Playing);
  EXPECT_EQ(Voice(0).position, 1000 % 300);
}

TEST_F(MixerTest, PositionsAdvanceByThePitchInExactFixedPoint) {
  constexpr int64_t kClipFrames = 48000;
  const ClipData* clip = Clip(Constant(0.1f, kClipFrames));
  const float pitches[] = {0.5f, 1.1f, 1.25f, 1.5f, 2.0f};
  for (size_t v = 0; v < std::size(pitches); ++v) {
    VoiceParams p = Gain(0.1f, true);
    // The step is 32.32 fixed point: whole clip frames in the high half, the fraction in the low
    // half.
    p.step = static_cast<uint64_t>(std::llround(static_cast<double>(pitches[v]) * kUnitStep));
    Start(static_cast<int>(v), clip, p);
  }
  constexpr uint64_t kFrames = 100003;
  Render(kFrames);
  for (size_t v = 0; v < std::size(pitches); ++v) {
    const auto step =
        static_cast<unsigned __int128>(std::llround(static_cast<double>(pitches[v]) * kUnitStep));
    // Multiplying once gives the exact sum of all the steps, so any rounding that crept in from
    // block to block would show. At pitch 1.5 the total is 150004.5 frames: position 150004 %
    // 48000 = 6004, fraction one half.
    const unsigned __int128 total = step * kFrames;
    EXPECT_EQ(Voice(static_cast<int>(v)).position, static_cast<int64_t>(total >> 32) % kClipFrames)
        << "pitch " << pitches[v];
    EXPECT_EQ(Voice(static_cast<int>(v)).fraction, static_cast<uint32_t>(total)) << "pitch " << pitches[v];
  }
}

// The four-point interpolation of the mixer, frame by frame, written out
// plainly: sample `index` of `channel`, wrapped for a loop, held at the
// first frame before the start and silent after the end.
float ReferenceTap(const std::vector<float>& s, int channels, int64_t index, int channel, bool loop) {
  const auto frames = static_cast<int64_t>(s.size()) / channels;
  // In C++ a remainder keeps the sign of the index, hence the second step: -1 in 1013 frames
  // becomes 1012.
  if (index < 0) index = loop ? (index % frames + frames) % frames : 0;
  else if (index >= frames) {
    if (!loop) return 0;
    index %= frames;
  }
  return s[static_cast<size_t>(index * channels + channel)];
}
float ReferenceSample(const std::vector<float>& s, int channels, int64_t p, uint32_t fraction, int channel,
                      bool loop) {
  const float x0 = ReferenceTap(s, channels, p, channel, loop);
  if (fraction == 0) return x0;
  // Scales the 32-bit fraction to a float: 0x80000000 becomes 0.5.
  const float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
  const float xm1 = ReferenceTap(s, channels, p - 1, channel, loop);
  const float x1 = ReferenceTap(s, channels, p + 1, channel, loop);
  const float x2 = ReferenceTap(s, channels, p + 2, channel, loop);
  const float c1 = 0.5f * (x1 - xm1);
  const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
  const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
  // A Catmull-Rom curve that passes through x0 at t = 0 and x1 at t = 1. For taps 0, 0, 1, 1 the
  // halfway value is 0.5. The test compares floats exactly, so regrouping this arithmetic could
  // change a last bit and fail it.
  return ((c3 * t + c2) * t + c1) * t + x0;
}

TEST_F(MixerTest, EveryPitchRendersExactlyTheInterpolatedSamplesAcrossBlocksEndsAndLoops) {
  // Noise, so that any tap taken from a wrong place shows; mono and stereo
  // clips, looping and not, at pitches on and off whole samples.
  struct Case {
    int channels;
    bool loop;
    double pitch;
  };
  const Case cases[] = {{1, false, 1.0},  {1, true, 1.0},  {1, false, 1.37}, {1, true, 1.37}, {1, true, 0.61},
                        {2, false, 1.37}, {2, true, 1.25}, {1, true, 2.9},   {2, true, 0.5}};
  for (const Case& c : cases) {
    mixer = std::make_unique<Mixer>();
    batch = 1;
    constexpr int kClipFrames = 1013;  // not a whole number of blocks
    std::vector<float> samples(static_cast<size_t>(kClipFrames * c.channels));
    uint32_t state = 12345;
    for (float& x : samples) {
      state = state * 1664525u + 1013904223u;
      // The top 24 bits fit a float exactly. They are mapped to -0.3 up to just under 0.3, and the
      // fixed seed gives the same noise on each run.
      x = 0.3f * (static_cast<float>(state >> 8) / 16777216.0f * 2 - 1);
    }
    clips.push_back(AudioClip::Create("noise", c.channels, kAudioSampleRate, samples));
    VoiceParams p = Gain(0.5f, c.loop);
    p.step = static_cast<uint64_t>(std::llround(c.pitch * kUnitStep));
    Start(0, clips.back()->data().get(), p);
    constexpr int kFrames = 3000;
    const std::vector<float> out = Render(kFrames);
    int64_t position = 0;
    uint32_t fraction = 0;
    bool playing = true;
    for (int i = 0; i < kFrames; ++i) {
      float left = 0, right = 0;
      if (playing) {
        left = 0.5f * ReferenceSample(samples, c.channels, position, fraction, 0, c.loop);
        // For a mono clip this is channel 0 again, so both sides must match; for stereo it is
        // channel 1.
        right = 0.5f * ReferenceSample(samples, c.channels, position, fraction, c.channels - 1, c.loop);
        // Adds the fractions in 64 bits to keep the carry: 0.8 + 0.37 leaves 0.17 and moves the
        // position one frame further.
        const uint64_t f = static_cast<uint64_t>(fraction) + (p.step & 0xffffffffu);
        position += static_cast<int64_t>((p.step >> 32) + (f >> 32));
        fraction = static_cast<uint32_t>(f);
        if (position >= kClipFrames) {
          if (c.loop) position %= kClipFrames;
          else playing = false;
        }
      }
      ASSERT_EQ(out[2 * i], left) << c.channels << " channels, pitch " << c.pitch << ", frame " << i;
      ASSERT_EQ(out[2 * i + 1], right) << c.channels << " channels, pitch " << c.pitch << ", frame " << i;
    }
  }
}

TEST_F(MixerTest, AScheduledStartSoundsOnItsOwnFrame) {
  const ClipData* clip = Clip(Constant(0.25f, 4000));
  // Frames on, inside and across the mixer's blocks; one already past when sent.
  struct Case {
    int64_t when;
    int renderedBefore;
    long expected;  // first sounding frame of the render after the schedule
  };
  // The last case asks for frame 50 when 100 are already rendered, so it must sound at once, on
  // frame 0 of the next render.
  const Case cases[] = {{0, 0, 0}, {255, 0, 255}, {256, 0, 256}, {1000, 0, 1000}, {50, 100, 0}};
  for (const Case& c : cases) {
    mixer = std::make_unique<Mixer>();
    batch = 1;
    Render(c.renderedBefore);
    Start(0, clip, Gain(1), c.when);
    Capture capture;
    const std::vector<float> out = Render(2000);
    capture.samples = out;
    EXPECT_EQ(capture.FirstSound(), c.expected) << "scheduled at " << c.when;
  }
}

TEST_F(MixerTest, CommandsWaitForTheirBatchToBeCommitted) {
  const ClipData* clip = Clip(Constant(0.5f, 4000));
  MixCommand c;
  c.op = MixOp::SetClip;
  c.clip = clip;
  Send(c);
  c.op = MixOp::Play;
  Send(c);
  EXPECT_EQ(Peak(Render(500)), 0.0f) << "nothing was committed yet";
  EXPECT_EQ(mixer->status().batch, 0u);
  Commit();
  EXPECT_GT(Peak(Render(500)), 0.4f);
  EXPECT_EQ(mixer->status().batch, 1u);
}

TEST_F(MixerTest, AnAlignedVoiceTakesItsReferencesPositionAndFraction) {
  VoiceParams p = Gain(0.1f, true);
  p.step = static_cast<uint64_t>(std::llround(1.1 * kUnitStep));
  Start(0, Clip(Constant(0.1f, 96000)), p);
  Render(12345);
  Start(1, Clip(Constant(0.1f, 48000)), p);
  Render(777);
  MixCommand align;
  align.op = MixOp::Align;
  align.voice = 1;
  align.other = 0;
  // An offset from voice 0, wrapped into voice 1's own clip. In the first round voice 0 is at
  // 19935, so voice 1 must be at 19935 - 40000 + 48000 = 27935. Both use the same step, so the
  // offset holds in later rounds.
  align.position = -40000;
  Send(align);
  Commit();
  for (int round = 0; round < 3; ++round) {
    Render(5001);
    const int64_t expected = ((Voice(0).position - 40000) % 48000 + 48000) % 48000;
    EXPECT_EQ(Voice(1).position, expected) << "round " << round;
    EXPECT_EQ(Voice(1).fraction, Voice(0).fraction) << "round " << round;
  }
}

TEST_F(MixerTest, TheLimiterKeepsAnyMixUnderTheCeilingAndLeavesQuietOnesAlone) {
  const ClipData* loud = Clip(Sine(220, 48000, 0.9f));
  // Ten sines in phase would add up to a peak of 9 without the limiter.
  for (int v = 0; v < 10; ++v) Start(v, loud, Gain(1, true));
  const std::vector<float> out = Render(24000);
  EXPECT_LE(Peak(out), Mixer::kLimiterCeiling);
  EXPECT_GT(Rms(out), 0.3f) << "turned down, not silenced";

  mixer = std::make_unique<Mixer>();
  batch = 1;
  Start(0, Clip(Ramp(1000)), Gain(0.5f));
  const std::vector<float> quiet = Render(1000);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(quiet[2 * i], 0.5f * i / 1000);
  EXPECT_EQ(mixer->limitedFrames(), 0u);
}

TEST_F(MixerTest, FiltersPassTheirBandAndCutTheOther) {
  struct Case {
    bool lowPass;
    float cutoff;
    double hz;
    bool passes;
  };
  const Case cases[] = {
      {true, 500, 100, true}, {true, 500, 8000, false}, {false, 2000, 8000, true}, {false, 2000, 100, false}};
  for (const Case& c : cases) {
    mixer = std::make_unique<Mixer>();
    batch = 1;
    VoiceParams p = Gain(1, true);
    p.lowPass = c.lowPass;
    p.highPass = !c.lowPass;
    p.lowPassCoefficients = LowPassCoefficients(c.cutoff, 1, kAudioSampleRate);
    p.highPassCoefficients = HighPassCoefficients(c.cutoff, 1, kAudioSampleRate);
    Start(0, Clip(Sine(c.hz, 48000)), p);
    // Skips the first 4800 frames, a tenth of a second, to let the filter settle. The divisor is
    // the RMS of the unfiltered sine, so 1 means unchanged.
    const float ratio = Rms(Render(24000), 4800) / (0.5f / std::sqrt(2.0f));
    if (c.passes) EXPECT_GT(ratio, 0.9f) << c.hz << " Hz through " << c.cutoff;
    else EXPECT_LT(ratio, 0.06f) << c.hz << " Hz through " << c.cutoff;
  }
}

TEST_F(MixerTest, APauseHoldsEveryVoiceThatDoesNotIgnoreIt) {
  Start(0, Clip(Constant(0.25f, 48000)), Gain(1, true));
  VoiceParams ui = Gain(1, true);
  ui.ignorePause = true;
  Start(1, Clip(Constant(0.5f, 48000)), ui);
  Render(1000);
  MixCommand pause;
  pause.op = MixOp::SetPaused;
  pause.flag = true;
  Send(pause);
  Commit();
  const std::vector<float> out = Render(1000);
  EXPECT_EQ(Voice(0).position, 1000) << "held";
  EXPECT_EQ(Voice(1).position, 2000) << "plays on";
  // Both voices together would give 0.75.
  EXPECT_FLOAT_EQ(out[0], 0.5f) << "only the voice that ignores the pause sounds";
}

TEST_F(MixerTest, GroupAndMasterGainsScaleEveryVoiceOfTheGroup) {
  VoiceParams p = Gain(1, true);
  p.group = 3;
  Start(0, Clip(Constant(0.8f, 48000)), p);
  MixCommand c;
  c.op = MixOp::SetGroupGain;
  c.other = 3;
  c.value = 0.5f;
  Send(c);
  c.op = MixOp::SetMasterGain;
  c.value = 0.5f;
  Send(c);
  Commit();
  Render(kMixBlockFrames);  // the first block ramps to the new gains
  const std::vector<float> out = Render(100);
  // 0.8 * 0.5 group * 0.5 master = 0.2, checked on the first left and the last right sample.
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[199], 0.2f);
}

}  // namespace
}  // namespace engine
