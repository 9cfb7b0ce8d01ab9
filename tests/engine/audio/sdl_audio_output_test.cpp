#include "engine/audio/sdl_audio_output.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/audio/audio_engine.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// The machine this runs on may or may not have a sound card: naming a
// driver that does not exist makes the card fail everywhere, so the test
// sees the fallback to SDL's dummy driver.
TEST(SdlAudioOutput, WithoutASoundCardTheDummyDriverKeepsTheOutputClockRunning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  HeadlessWorld world;
  AudioEngine& engine = world->Service<AudioEngine>();
  EXPECT_EQ(engine.outputName(), "test clock");
  ASSERT_TRUE(engine.OpenDevice(512));
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(engine.outputName(), "SDL dummy");
  EXPECT_LE(engine.outputLatency(), 512.0 / kAudioSampleRate);
  EXPECT_TRUE(
      world.logs().Contains(LogLevel::Info,
                            "No sound card could be opened (SDL audio: Audio target 'no-such-driver' not "
                            "available); playing through SDL's dummy audio driver"));
  // The callback thread mixes on its own; each frame reads its newest status.
  for (int i = 0; i < 500 && engine.dspFrames() < 2048; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    world.Step();
  }
  EXPECT_GE(engine.dspFrames(), 2048u);
  engine.CloseDevice();
  EXPECT_EQ(engine.outputName(), "test clock");
}

}  // namespace
}  // namespace engine
