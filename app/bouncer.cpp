// The game executable. Opens an SDL2 window with an OpenGL 3.3 context and
// clears it every frame when a display is available; otherwise, or with
// --headless, it plays without a window on a fixed frame delta. In a window
// the sound goes to the sound card (SDL's dummy driver where there is none);
// a headless run opens no audio device and mixes on the test clock, which
// --audio-out writes to a WAV file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_opengl.h>

#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/platform.h"
#include "engine/world/world.h"
#include "game/boot/boot_scene.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;  // -1: until quit (window) or the headless default
  int width = 540;
  int height = 960;
  int fps = 60;
  std::string dataDir;
  std::string contentDir;
  std::string audioOut;  // headless: a WAV file of everything the mixer played
};

constexpr long kHeadlessDefaultFrames = 600;  // ten seconds of play at 60 frames a second

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// Answers false (after logging why) when no window can be opened here.
bool OpenWindow(Window& w, const Options& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Info(std::string("No display available (") + SDL_GetError() + "); playing headless");
    return false;
  }
  // SDL falls back to drivers that draw nowhere when no display is there;
  // playing "in a window" nobody can see is headless play done slowly.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    engine::Log::Info("No display available (video driver '" + driver + "'); playing headless");
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w.window =
      SDL_CreateWindow("Bouncer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) {
    engine::Log::Info(std::string("Could not open a window (") + SDL_GetError() + "); playing headless");
    return false;
  }
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) {
    engine::Log::Info(std::string("Could not create an OpenGL 3.3 context (") + SDL_GetError() +
                      "); playing headless");
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  return true;
}

void PumpEvents(engine::World& world, Window& w) {
  engine::Platform& platform = world.platform();
  engine::SdlWindowSize size;
  SDL_GetWindowSize(w.window, &size.width, &size.height);
  SDL_GL_GetDrawableSize(w.window, &size.pixelWidth, &size.pixelHeight);
  platform.screenWidth = size.pixelWidth;
  platform.screenHeight = size.pixelHeight;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    engine::FeedSdlEvent(e, world.input(), size);
    switch (e.type) {
      case SDL_QUIT:
        platform.Quit();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) platform.Quit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.SetApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            world.SetApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            world.SetApplicationPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            world.SetApplicationPaused(false);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  // Text fields ask for the keyboard; SDL then sends text input events.
  if (world.input().textInputActive() != static_cast<bool>(SDL_IsTextInputActive())) {
    if (world.input().textInputActive()) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

int PlayWindowed(engine::World& world, Window& w, const Options& options) {
  using clock = std::chrono::steady_clock;
  engine::AudioEngine& audio = world.Service<engine::AudioEngine>();
  if (audio.OpenDevice())
    engine::Log::Info("Audio through " + audio.outputName() + ", latency " +
                      std::to_string(static_cast<int>(audio.outputLatency() * 1000 + 0.5)) + " ms");
  long frame = 0;
  while (!world.platform().quitRequested && (options.frames < 0 || frame < options.frames)) {
    const auto frameStart = clock::now();
    PumpEvents(world, w);
    world.Tick();
    const engine::Color background = bouncer::BackgroundColor(world);
    glViewport(0, 0, world.platform().screenWidth, world.platform().screenHeight);
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w.window);
    ++frame;
    // Keep to the target frame rate when the swap does not wait for the display.
    const int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : options.fps;
    if (fps > 0) std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / fps));
  }
  world.NotifyQuit();
  engine::Log::Info("Played " + std::to_string(frame) + " frames in a window");
  return 0;
}

int PlayHeadless(engine::World& world, const Options& options) {
  const long frames = options.frames >= 0 ? options.frames : kHeadlessDefaultFrames;
  const float delta = 1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60);
  engine::AudioEngine& audio = world.Service<engine::AudioEngine>();
  if (!options.audioOut.empty()) {
    std::string error;
    if (!audio.StartWavCapture(options.audioOut, error)) {
      engine::Log::Error("Could not write the sound to " + options.audioOut + ": " + error);
      return 1;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  for (; frame < frames && !world.platform().quitRequested; ++frame) world.RunFrame(delta);
  world.NotifyQuit();
  if (!options.audioOut.empty()) {
    const int64_t written = audio.capturedFrames();
    audio.StopWavCapture();
    engine::Log::Info("Wrote " + std::to_string(written) + " frames of sound (48 kHz stereo) to " +
                      options.audioOut);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char line[160];
  std::snprintf(line, sizeof line, "Played %ld frames headless (%.2f s of game time) in %.3f s", frame,
                world.time().time, seconds);
  engine::Log::Info(line);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App cli{
      "Bouncer: a character bounces along a row of tiles in time with the music.\n"
      "Opens a window when a display is available, else plays headless."};
  cli.add_flag("--headless", options.headless, "Play without a window, on a fixed frame delta");
  cli.add_option("--frames", options.frames, "Stop after this many frames (headless default: 600)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--fps", options.fps, "Target frames per second (headless: the fixed frame delta)")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--data-dir", options.dataDir,
                 "Folder for saves and caches (default: ~/.local/share/Bouncer)");
  cli.add_option("--content-dir", options.contentDir, "Folder of the shipped content (default: ./content)");
  cli.add_option("--audio-out", options.audioOut,
                 "Play headless and write what the mixer played to this WAV file (16-bit, 48 kHz stereo)");
  CLI11_PARSE(cli, argc, argv);

  engine::World world;
  engine::Platform& platform = world.platform();
  platform.persistentDataPath = options.dataDir;
  platform.dataPath = options.contentDir;
  engine::DetectPlatform(platform);
  bouncer::InstallPreferenceStore(world);
  bouncer::RunStartUpHooks(world);
  bouncer::AddBootScene(world);
  world.scenes().LoadScene(bouncer::kBootScene);

  if (!options.headless && options.audioOut.empty()) {
    Window window;
    if (OpenWindow(window, options)) return PlayWindowed(world, window, options);
  }
  platform.screenWidth = options.width;
  platform.screenHeight = options.height;
  return PlayHeadless(world, options);
}
