// The game executable. Opens an SDL2 window with an OpenGL 3.3 context and
// draws the game in it when a display is available; otherwise, or with
// --headless, it plays without a window on a fixed frame delta.
// --screenshot writes the last frame as PNG: from the window, or headless
// from an offscreen context (Mesa's software renderer without a GPU).
// In a window the sound goes to the sound card (SDL's dummy driver where
// there is none); a headless run opens no audio device and mixes on the test
// clock, which --audio-out writes to a WAV file.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <epoxy/gl.h>

#include "app/autoplay/headless_runs.h"
#include "app/autoplay/whole_number.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/core/random_source.h"
#include "engine/graphics/frame_renderer.h"
#include "engine/graphics/frame_time_overlay.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_driver.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/png_file.h"
#include "engine/render/render_target.h"
#include "engine/time/thread_cpu_time.h"
#include "engine/world/world.h"
#include "framework/core/application_manager.h"
#include "game/boot/boot_scene.h"
#include "game/boot/saving_notice.h"

namespace {

// Exit codes (also listed by --help and in the README).
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // an unexpected failure while playing
constexpr int kExitUsage = 2;    // the command line is wrong
constexpr int kExitContent = 3;  // the content folder is missing or not a folder
constexpr int kExitOutput = 4;   // the screenshot or the sound file could not be drawn or written

constexpr const char* kExitCodesHelp =
    "Exit codes: 0 played and quit; 1 failed while playing; 2 wrong command line;\n"
    "3 the content folder is missing or not a folder; 4 the screenshot or the sound file could not be drawn "
    "or written.";

struct Options {
  bool headless = false;
  long frames = -1;  // -1: until quit (window) or the headless default
  int width = 540;
  int height = 960;
  int fps = 60;
  std::string dataDir;
  std::string contentDir;
  std::string screenshot;
  std::string audioOut;     // headless: a WAV file of everything the mixer played
  HeadlessRunOptions runs;  // headless: the automatic runs
};

constexpr long kAutoplayMaxFrames = 36000;     // ten minutes: a run that has not ended by then stops
constexpr long kScreenshotDefaultFrames = 60;  // one second: the boot scene has settled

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
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    engine::Log::Info("No display (neither DISPLAY nor WAYLAND_DISPLAY is set); playing headless");
    return false;
  }
  // Without a Wayland display SDL would still try Wayland first, and the
  // Wayland library prints a frightening line about XDG_RUNTIME_DIR.
  if (!wayland || !*wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  engine::PrepareGlDriver();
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
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the frame is drawn offscreen and copied in
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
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
  // Wait for the display's refresh (adaptively where the driver can).
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  engine::Log::Info(std::string("Drawing with ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                    ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

// Focus loss pauses the game through the application manager; getting it
// back resumes what the focus loss paused (and nothing the game paused).
// The manager is looked up, never made: focus events can come before the
// first scene has loaded it.
struct FocusPause {
  bool pausedByFocus = false;
  void Lost(engine::World& world) {
    auto* manager = world.objects().FindObjectOfType<Quillon::ApplicationManager>();
    if (!manager || Quillon::ApplicationManager::paused()) return;
    manager->Pause();
    pausedByFocus = true;
  }
  void Gained(engine::World& world) {
    auto* manager = world.objects().FindObjectOfType<Quillon::ApplicationManager>();
    if (manager && pausedByFocus) manager->Resume();
    pausedByFocus = false;
  }
};

void PumpEvents(engine::World& world, Window& w, FocusPause& focus) {
  engine::Platform& platform = world.platform();
  engine::SdlWindowSize size;
  SDL_GetWindowSize(w.window, &size.width, &size.height);
  SDL_GL_GetDrawableSize(w.window, &size.pixelWidth, &size.pixelHeight);
  platform.screenWidth = size.pixelWidth;
  platform.screenHeight = size.pixelHeight;
  // Presses carry their time on the world's clock (a tap is timed to the
  // millisecond, not to the frame that reads it).
  SDL_PumpEvents();
  const engine::SdlEventClock clock{world.clock().Seconds(), SDL_GetTicks()};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    engine::FeedSdlEvent(e, world.input(), size, clock);
    switch (e.type) {
      case SDL_QUIT:
        platform.Quit();
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) platform.Quit();
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
          const bool full = SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_F3)
          engine::FrameTimeOverlay::SetVisible(world, !engine::FrameTimeOverlay::IsVisible(world));
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.SetApplicationFocus(true);
            focus.Gained(world);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            world.SetApplicationFocus(false);
            focus.Lost(world);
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

int WriteScreenshot(engine::RenderTarget& target, const std::string& file) {
  engine::RgbaImage image{target.width(), target.height(), {}};
  target.ReadPixels(image.pixels);
  std::string error;
  if (!engine::WritePng(file, image, error)) {
    engine::Log::Error("Screenshot not written: " + error);
    return kExitOutput;
  }
  engine::Log::Info("Screenshot written to " + file + " (" + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + ")");
  return kExitOk;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int PlayWindowed(engine::World& world, Window& w, const Options& options) {
  using clock = std::chrono::steady_clock;
  engine::AudioEngine& audio = world.Service<engine::AudioEngine>();
  if (audio.OpenDevice())
    engine::Log::Info("Audio through " + audio.outputName() + ", latency " +
                      std::to_string(static_cast<int>(audio.outputLatency() * 1000 + 0.5)) + " ms");
  engine::RenderTarget target;
  engine::FrameRenderer& renderer = world.Service<engine::FrameRenderer>();
  FocusPause focus;
  long frame = 0;
  const long frames = options.frames >= 0          ? options.frames
                      : options.screenshot.empty() ? -1
                                                   : kScreenshotDefaultFrames;
  while (!world.platform().quitRequested && (frames < 0 || frame < frames)) {
    const auto frameStart = clock::now();
    PumpEvents(world, w, focus);
    world.Tick();
    const auto updated = clock::now();
    const double submitStart = engine::ThreadCpuSeconds();
    const engine::Platform& platform = world.platform();
    target.Resize(platform.screenWidth, platform.screenHeight);
    renderer.Render(target);
    const double submitMs = (engine::ThreadCpuSeconds() - submitStart) * 1000;
    // The GPU wait is only measured to the end while someone looks at it.
    if (engine::FrameTimeOverlay::IsVisible(world)) glFinish();
    const auto finished = clock::now();
    // Submission is the processor time the render call took; the rest of its
    // wall time (a driver waiting for its queue inside the call, as Mesa's
    // software renderer does between passes) and the finish are the GPU wait.
    const double renderMs = Milliseconds(finished - updated);
    renderer.RecordFrameTimes({Milliseconds(updated - frameStart), std::min(submitMs, renderMs),
                               std::max(0.0, renderMs - submitMs)});
    target.PresentToWindow(platform.screenWidth, platform.screenHeight);
    SDL_GL_SwapWindow(w.window);
    ++frame;
    // Keep to the target frame rate when the swap does not wait for the display.
    const int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : options.fps;
    if (fps > 0) std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / fps));
  }
  const int result = options.screenshot.empty() ? kExitOk : WriteScreenshot(target, options.screenshot);
  world.NotifyQuit();
  engine::Log::Info("Played " + std::to_string(frame) + " frames in a window");
  return result;
}

int PlayHeadless(engine::World& world, engine::ManualClock& clock, const Options& options,
                 std::unique_ptr<engine::OffscreenContext>& context) {
  const float delta = 1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60);
  engine::AudioEngine& audio = world.Service<engine::AudioEngine>();
  if (!options.audioOut.empty()) {
    std::string error;
    if (!audio.StartWavCapture(options.audioOut, error)) {
      engine::Log::Error("Could not write the sound to " + options.audioOut + ": " + error);
      return kExitOutput;
    }
  }
  // Headless play is automatic play (app/autoplay): runs of the shipped
  // theme's levels. A screenshot shows the boot scene as it stands instead.
  const bool autoplay = options.screenshot.empty();
  const long limit = options.frames >= 0 ? options.frames
                     : autoplay          ? kAutoplayMaxFrames
                                         : kScreenshotDefaultFrames;
  const auto start = std::chrono::steady_clock::now();
  int result = kExitOk;
  HeadlessFrames frames{world, clock};
  if (autoplay) result = PlayHeadlessRuns(frames, options.runs, delta, limit);
  while (!autoplay && frames.count < limit && !world.platform().quitRequested) frames.Step(delta);
  const long frame = frames.count;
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
  if (!options.screenshot.empty()) {
    std::string error;
    context = engine::OffscreenContext::Create(error);
    if (!context) {
      engine::Log::Error("Screenshot not drawn: no offscreen OpenGL context (" + error + ")");
      result = kExitOutput;
    } else {
      engine::RenderTarget target;
      target.Resize(world.platform().screenWidth, world.platform().screenHeight);
      world.Service<engine::FrameRenderer>().Render(target);
      result = WriteScreenshot(target, options.screenshot);
    }
  }
  world.NotifyQuit();
  return result;
}

// A content folder that is missing, or a file, plays on with nothing in it:
// refuse it at once with a clear message.
bool CheckContentFolder(const std::string& folder) {
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) {
    engine::Log::Error("Content folder '" + folder +
                       "' does not exist (give the shipped content with --content-dir)");
    return false;
  }
  if (!std::filesystem::is_directory(status)) {
    engine::Log::Error("Content folder '" + folder +
                       "' is not a folder (give the shipped content with --content-dir)");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App cli{
      "Bouncer: a character bounces along a row of tiles in time with the music.\n"
      "Opens a window when a display is available, else plays headless."};
  cli.footer(
      std::string(
          "In a window: tap or click to play, drag or the arrow keys steer, C calibrates the latency,\n"
          "F11 full screen, F3 frame times, Esc quits.\n") +
      kExitCodesHelp);
  cli.add_flag("--headless", options.headless, "Play without a window, on a fixed frame delta");
  cli.add_option(
         "--frames", options.frames,
         "Stop after this many frames (headless: each run at most, else when it ends; with --screenshot: 60)")
      ->check(WholeNumber(0, 1000000000));
  cli.add_option("--fps", options.fps, "Target frames per second (headless: the fixed frame delta)")
      ->check(WholeNumber(1, 1000));
  cli.add_option("--width", options.width, "Window width in pixels")->check(WholeNumber(64, 8192));
  cli.add_option("--height", options.height, "Window height in pixels")->check(WholeNumber(64, 8192));
  cli.add_option("--data-dir", options.dataDir,
                 "Folder for saves and caches (default: ~/.local/share/Bouncer)");
  cli.add_option("--content-dir", options.contentDir, "Folder of the shipped content (default: ./content)");
  cli.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file, then quit");
  cli.add_option("--audio-out", options.audioOut,
                 "Play headless and write what the mixer played to this WAV file (16-bit, 48 kHz stereo)");
  AddHeadlessRunOptions(cli, options.runs);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return kExitUsage;
  }

  // The GL context (a window's or an offscreen one) outlives the world, whose
  // renderer releases its GL objects when the world goes.
  Window window;
  std::unique_ptr<engine::OffscreenContext> offscreen;
  // Headless play keeps time by its frame deltas alone (a clock that only
  // the frames advance), so that every run, its music and its timers are the
  // same on each play, however fast the frames are stepped.
  const bool windowed = !options.headless && options.audioOut.empty() && OpenWindow(window, options);
  auto frameClock = std::make_unique<engine::ManualClock>();
  engine::ManualClock& headlessClock = *frameClock;
  engine::World world(windowed ? std::unique_ptr<engine::Clock>(std::make_unique<engine::WallClock>())
                               : std::move(frameClock));
  engine::Platform& platform = world.platform();
  platform.persistentDataPath = options.dataDir;
  platform.dataPath = options.contentDir;
  engine::DetectPlatform(platform);
  if (!CheckContentFolder(platform.dataPath.empty() ? "content" : platform.dataPath)) return kExitContent;
  try {
    bouncer::InstallPreferenceStore(world);
    bouncer::ShowNoticeWhenSavingFails(world);
    bouncer::RunStartUpHooks(world);
    // In a window the game's screens play; headless play builds its own run.
    const bool screens = windowed || !options.screenshot.empty();
    bouncer::AddBootScene(world, options.fps,
                          screens ? bouncer::BootContent::Game : bouncer::BootContent::Placeholder);
    world.scenes().LoadScene(bouncer::kBootScene);
    if (windowed) return PlayWindowed(world, window, options);
    platform.screenWidth = options.width;
    platform.screenHeight = options.height;
    return PlayHeadless(world, headlessClock, options, offscreen);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Bouncer stopped: ") + e.what());
    return kExitFailure;
  }
}
