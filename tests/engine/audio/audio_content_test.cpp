// Clips and mixers as authored documents.
#include <cmath>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_file.h"
#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using namespace audio_test;
using ::testing::HasSubstr;

// Writes `frames` of a 441 Hz sine (the same on every channel) in `format`.
void WriteTone(const std::filesystem::path& path, int format, int channels, int rate, int frames) {
  // Zeroed first, because libsndfile reads this struct when opening for writing and takes the
  // channel count, rate and format from it.
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  // A fatal assertion in a helper returns from the helper alone; the calling test carries on.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Samples are interleaved: frame i of channel c sits at i * channels + c, so a stereo file needs
  // twice as many floats as frames.
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] = 0.5f * std::sin(2 * M_PI * 441.0 * i / rate);
  // This call counts frames, not single samples, so the channel count must not be multiplied in.
  sf_writef_float(file, samples.data(), frames);
  // Closing completes the file, which has to happen before a document that names it is loaded.
  sf_close(file);
}

// Both strings are pasted into the JSON without escaping, so they must not contain quotes or
// backslashes.
std::string ClipDocument(const std::string& name, const std::string& file) {
  return R"({ "kind": "asset", "type": "AudioClip", "name": ")" + name + R"(", "fields": { "file": ")" +
         file + R"(" } })";
}

// Loads content documents from strings into a headless world, while the sound files they name lie
// in a temporary folder. The library is built from the world and the registry, so those two have
// to be declared before it.
class AudioContentTest : public ::testing::Test {
 protected:
  HeadlessWorld world{kFrame};
  AssetRegistry assets;
  ContentLibrary library{world.world(), assets};
  test_support::TempDir dir{"audio-content"};

  // The "file" field of a clip is resolved against this path, so it has to be set before the first
  // Load.
  AudioContentTest() { world->platform().dataPath = dir.Path().string(); }

  // Returns one string for each error, so an empty list means that the documents loaded. Assets
  // stay in the registry between calls, which lets a later document refer to an earlier one.
  std::vector<std::string> Load(const std::vector<std::pair<std::string, std::string>>& documents) {
    std::vector<ContentSource> sources;
    for (auto& [file, text] : documents) sources.push_back({file, text});
    std::vector<std::string> errors;
    for (const ContentError& e : library.Load(sources)) errors.push_back(e.ToString());
    return errors;
  }
};

TEST_F(AudioContentTest, AuthoredClipsAreDecodedOnceAtTheMixingRate) {
  std::filesystem::create_directories(dir / "audio");
  WriteTone(dir / "audio/mono44.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 44100);
  WriteTone(dir / "audio/stereo48.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 24000);
  WriteTone(dir / "audio/stereo44.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 22050);
  ASSERT_THAT(Load({{"a.json", ClipDocument("Mono", "audio/mono44.wav")},
                    {"b.json", ClipDocument("Flac", "audio/stereo48.flac")},
                    {"c.json", ClipDocument("Ogg", "audio/stereo44.ogg")}}),
              ::testing::IsEmpty());
  // Lengths are counted after conversion to 48,000 Hz. 44,100 frames at 44,100 Hz last one second
  // and become 48,000; 22,050 frames last half a second and become 24,000; the file already at
  // 48,000 Hz keeps its 24,000. The rate of the file stays readable as sourceFrequency.
  struct Expect {
    const char* name;
    int samples, channels, sourceRate;
  };
  for (const Expect& e :
       {Expect{"Mono", 48000, 1, 44100}, Expect{"Flac", 24000, 2, 48000}, Expect{"Ogg", 24000, 2, 44100}}) {
    auto* clip = assets.Find<AudioClip>(e.name);
    ASSERT_NE(clip, nullptr) << e.name;
    EXPECT_EQ(clip->samples(), e.samples) << e.name;
    EXPECT_FLOAT_EQ(clip->length(), e.samples / 48000.0f) << e.name;
    EXPECT_EQ(clip->channels(), e.channels) << e.name;
    EXPECT_EQ(clip->sourceFrequency(), e.sourceRate) << e.name;
    EXPECT_EQ(clip->frequency(), kAudioSampleRate) << e.name;
  }
  // The converted tone is still 441 Hz, sample for sample (away from the ends).
  std::vector<float> data(48000);
  ASSERT_TRUE(assets.Find<AudioClip>("Mono")->GetData(data, 0));
  // The expected wave divides by 48000, the new rate. Samples that were merely relabelled and not
  // resampled would play at 441 * 48000 / 44100 = 480 Hz and soon drift out of tolerance. The
  // first and last 1,000 samples are left out because a resampler has no input beyond the ends.
  for (int i = 1000; i < 47000; i += 37)
    ASSERT_NEAR(data[i], 0.5 * std::sin(2 * M_PI * 441.0 * i / 48000), 2e-3) << "sample " << i;
}

TEST_F(AudioContentTest, AClipThatCannotBePlayedFailsItsDocumentAtTheFileField) {
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // documents load.
  std::ofstream(dir / "text.wav") << "not a sound at all";
  // A well-formed sound file, so the channel count is what is wrong with it.
  WriteTone(dir / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 48000, 100);
  struct Case {
    std::string file, message;
  };
  // The two paths that lead out of the content folder are refused as paths, with a different
  // message from that of a missing file.
  const Case cases[] = {
      {"missing.wav", "missing.wav: no such file"},
      {"text.wav", "text.wav: not a readable sound file"},
      {"quad.wav", "4 channels (only mono and stereo play)"},
      {"../outside.wav", "'../outside.wav' is not a path inside the content folder"},
      {"/etc/passwd", "'/etc/passwd' is not a path inside the content folder"},
      {"", "an audio clip needs a sound file"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = Load({{"clip.json", ClipDocument("Bad", c.file)}});
    ASSERT_EQ(errors.size(), 1u) << c.file;
    EXPECT_THAT(errors[0], HasSubstr("clip.json: fields.file: ")) << c.file;
    EXPECT_THAT(errors[0], HasSubstr(c.message)) << c.file;
    // A failed document registers nothing, which also lets the next case use the same name.
    EXPECT_EQ(assets.Find("Bad"), nullptr);
  }
}

// A mixer with an exposed master, a music group under it and a quiet snapshot.
const std::vector<std::pair<std::string, std::string>> kMixer = {
    {"mixer.json", R"({ "kind": "asset", "type": "AudioMixer", "name": "Game" })"},
    {"master.json", R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "Master",
        "fields": { "mixer": { "asset": "Game" }, "exposedVolume": "MasterVolume" } })"},
    {"music.json", R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "Music",
        "fields": { "mixer": { "asset": "Game" }, "parent": { "asset": "Master" }, "volume": -6.0206,
                    "exposedVolume": "MusicVolume" } })"},
    {"quiet.json", R"({ "kind": "asset", "type": "AudioMixerSnapshot", "name": "Quiet",
        "fields": { "mixer": { "asset": "Game" },
                    "levels": [ { "group": { "asset": "Music" }, "volume": -26.0206 } ] } })"},
};

TEST_F(AudioContentTest, GroupsExposedLevelsAndSnapshotsSetWhatASourceSounds) {
  // The levels in these documents are chosen for round gains: -6.0206 dB is 10^(-6.0206/20) = 0.5,
  // and -26.0206 dB is 0.05.
  ASSERT_THAT(Load(kMixer), ::testing::IsEmpty());
  auto* mixer = assets.Find<AudioMixer>("Game");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->groups().size(), 2u);
  EXPECT_EQ(mixer->FindSnapshot("Quiet"), assets.Find<AudioMixerSnapshot>("Quiet"));

  Capture capture;
  world->Service<AudioEngine>().SetCapture(&capture);
  // With a constant signal of 0.8, an output sample divided by 0.8 is the gain. The clip lasts one
  // second and the test runs longer, so it has to loop.
  auto clip = MakeClip(Constant(0.8f, 48000));
  AudioSource& source = world.CreateObject("Music").AddComponent<AudioSource>();
  source.SetClip(clip.get());
  source.SetLoop(true);
  source.SetOutputAudioMixerGroup(assets.Find<AudioMixerGroup>("Music"));
  source.Play();
  // Steps two frames and takes the last sample, so that a change just made has reached the output.
  // Clearing first keeps older frames out of the reading.
  auto level = [&] {
    capture.samples.clear();
    world.Step(2);
    return capture.left(capture.frames() - 1);
  };
  // 0.8 * 0.5 = 0.4; Master has no level of its own yet.
  EXPECT_NEAR(level(), 0.4f, 1e-4) << "the group's own -6 dB";

  float db = 0;
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", -6.0206f));
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", db));
  EXPECT_FLOAT_EQ(db, -6.0206f);
  // Master at -6.0206 dB halves the signal again: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_NEAR(level(), 0.2f, 1e-4) << "the parent's level applies to its children";
  EXPECT_FALSE(mixer->SetFloat("Nothing", 0));
  EXPECT_FALSE(mixer->GetFloat("Nothing", db));

  // Music goes from -6.0206 to -26.0206 dB in one second, so after half of it the level is 10 dB
  // down, at -16.0206. Fading the gain itself would give (0.5 + 0.05) / 2 = 0.275, or about -11.2
  // dB.
  mixer->FindSnapshot("Quiet")->TransitionTo(1.0f);
  world.StepSeconds(0.5);
  ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
  EXPECT_NEAR(db, -16.0206f, 0.01f) << "half way, linearly in decibels";
  // 1.1 seconds in all, past the end of the transition, where the level must rest exactly on the
  // target.
  world.StepSeconds(0.6);
  ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
  EXPECT_FLOAT_EQ(db, -26.0206f);
  // Master still halves the signal, since the snapshot lists no level for it: 0.8 * 0.5 * 0.05 =
  // 0.02.
  EXPECT_NEAR(level(), 0.02f, 1e-4);

  // 0 dB is a gain of 1, which leaves 0.8 * 0.5 from Master.
  mixer->SetFloat("MusicVolume", 0);
  EXPECT_NEAR(level(), 0.4f, 1e-4) << "a set parameter wins over the snapshot";
  // Clearing goes back to the snapshot's -26.0206 dB, not to the -6.0206 dB of the group's
  // document, which would sound at 0.2.
  mixer->ClearFloat("MusicVolume");
  EXPECT_NEAR(level(), 0.02f, 1e-4) << "until it is cleared";
}

TEST_F(AudioContentTest, MixerDocumentsThatDoNotHoldTogetherFail) {
  // The cases refer to groups of "Game", and two of them need a second mixer to set against it, so
  // both mixers are loaded first.
  ASSERT_THAT(Load(kMixer), ::testing::IsEmpty());
  ASSERT_THAT(Load({{"other.json", R"({ "kind": "asset", "type": "AudioMixer", "name": "Other" })"}}),
              ::testing::IsEmpty());
  struct Case {
    std::string document, error;
  };
  // Each document breaks one rule against what is loaded already. A group that names itself as
  // parent is the shortest possible loop.
  const Case cases[] = {
      {R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "X", "fields": {} })",
       "x.json: fields.mixer: a mixer group needs its mixer"},
      {R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "X",
            "fields": { "mixer": { "asset": "Game" }, "volume": 30 } })",
       "x.json: fields.volume: a level of 30 dB is outside -80 to 20"},
      {R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "X",
            "fields": { "mixer": { "asset": "Other" }, "parent": { "asset": "Music" } } })",
       "x.json: fields.parent: the parent group 'Music' belongs to another mixer"},
      {R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "X",
            "fields": { "mixer": { "asset": "Game" }, "parent": { "asset": "X" } } })",
       "x.json: fields.parent: the parent groups lead back to 'X'"},
      {R"({ "kind": "asset", "type": "AudioMixerGroup", "name": "X",
            "fields": { "mixer": { "asset": "Game" }, "exposedVolume": "MusicVolume" } })",
       "x.json: fields.exposedVolume: 'MusicVolume' is already exposed by the group 'Music'"},
      {R"({ "kind": "asset", "type": "AudioMixerSnapshot", "name": "X",
            "fields": { "mixer": { "asset": "Other" }, "levels": [ { "group": { "asset": "Music" } } ] } })",
       "x.json: fields.levels[0].group: the group 'Music' belongs to another mixer"},
  };
  // ElementsAre with one string asks for exactly that error and no others, so a single mistake
  // must not set off further messages.
  for (const Case& c : cases) EXPECT_THAT(Load({{"x.json", c.document}}), ::testing::ElementsAre(c.error));
}

}  // namespace
}  // namespace engine
