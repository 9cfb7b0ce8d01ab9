// Frame costs of the renderer at 1280×720 on a scene shaped like a run: a
// row of 60 tiles of three kinds scrolling towards the character, 10 pins, a
// character with eyes, the sun with shadows and two point lights, a burst of
// particles and an interface canvas with texts and a progress bar.
//
// Counters per frame, after warm-up frames:
//   submit_ms         CPU time of the main thread in render submission (building and
//                     issuing the draws; not the time it waits for the GPU)
//   submit_wall_ms    the same submission in wall-clock time: above submit_ms when
//                     the main thread waits inside it (for the driver's thread or the GPU)
//   draw_calls        GL draw calls (shadow map, sky, scene, interface)
//   triangles         triangles the camera passes submit (the interface's not counted)
//   shadow_triangles  triangles the shadow map's pass submits
//   allocs_per_frame  heap allocations of the world's update plus the render
//   gather_ms, shadow_ms, cameras_ms, overlays_ms, resolve_ms
//                     submit_ms by pass: the scene's gathering and upload, the
//                     shadow map, the camera passes (clear, sky, draws, their
//                     canvases), the overlay canvases, the multisample resolve
//   fps               whole frames per second, waiting for the GPU (on the
//                     software renderer when there is no GPU)
// Goals: submit_ms ≤ 1, draw_calls ≤ 40, allocs_per_frame = 0.
// The context runs with Mesa's threaded dispatch (engine/render/gl_driver.h):
// the driver's side of each call, which on Mesa's software renderer
// (llvmpipe) includes the vertex shading, clipping and binning of every
// triangle, runs on the driver's thread. Run with mesa_glthread=false in the
// environment to do it in the submitting thread, as without threaded
// dispatch; the label names the renderer. Run with GALLIUM_NOOP=1 for Mesa's
// no-op driver (label "NOOP"): that leaves our own submission and the GL
// state tracker, without the software GPU's work.
// BM_RenderRunScene draws a fixed scene of that shape; BM_RenderGameRun the
// game's own screens over a run of the practice row while it plays.
#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/counting_allocator.h"
#include "bench/thread_time.h"
#include "engine/graphics/frame_renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/game_screens.h"
#include "game/screens/practice_runs.h"

namespace {
using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kTiles = 60;
constexpr float kTileSpacing = 2.4f;

std::shared_ptr<Material> Lit(Color color, float glossiness = 0.4f) {
  auto m = std::make_shared<Material>();
  m->SetColor(color);
  m->SetFloat("_Glossiness", glossiness);
  return m;
}

SceneObject& Shape(PrimitiveType type, Vector3 position, Vector3 scale,
                   const std::shared_ptr<Material>& material, SceneObject* parent = nullptr) {
  SceneObject& o = CreatePrimitive(type);
  if (parent) o.SetParent(parent, false);
  o.transform().SetLocalPosition(position);
  o.transform().SetLocalScale(scale);
  o.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
  return o;
}

// Moves the row towards the character and wraps tiles that pass behind it.
class Scroller : public ComponentOf<Scroller> {
 public:
  float speed = 6;
  void Update() override {
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
      Transform& t = gameObject().GetChild(i).transform();
      Vector3 p = t.localPosition();
      p.z -= speed * (1.0f / 60.0f);
      if (p.z < -4) p.z += kTiles * kTileSpacing;
      t.SetLocalPosition(p);
    }
  }
};

RectTransform& Element(HeadlessWorld& h, SceneObject& parent, Vector2 anchor, Vector2 position,
                       Vector2 size) {
  SceneObject& o = h.CreateObject("Element");
  o.SetParent(&parent, false);
  RectTransform& r = o.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

void BuildRunScene(HeadlessWorld& h) {
  RenderSettingsData& settings = RenderSettings::Current();
  settings.fog = true;
  settings.fogMode = FogMode::Linear;
  settings.fogStartDistance = 20;
  settings.fogEndDistance = 80;

  SceneObject& camera = h.CreateObject("Camera");
  camera.SetTag(kMainCameraTag);
  camera.transform().SetPosition({0, 4, -6});
  camera.transform().SetEulerAngles({20, 0, 0});
  camera.AddComponent<Camera>().clearFlags = CameraClearFlags::Skybox;
  SceneObject& sun = h.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  Light& light = sun.AddComponent<Light>();
  light.type = LightType::Directional;
  light.shadows = LightShadows::Soft;
  for (int i = 0; i < 2; ++i) {
    SceneObject& lamp = h.CreateObject("Lamp");
    lamp.transform().SetPosition({i ? 3.f : -3.f, 2, 10.f + 15 * i});
    Light& point = lamp.AddComponent<Light>();
    point.color = {1, 0.5f, 0.8f, 1};
    point.range = 8;
  }

  // Tiles of three kinds (plain, decoy, hazard), each kind one material of one mesh.
  SceneObject& row = h.CreateObject("Row");
  row.AddComponent<Scroller>();
  const std::shared_ptr<Material> kinds[3] = {Lit({0.98f, 0.74f, 0.28f, 1}), Lit({0.32f, 0.64f, 0.98f, 1}),
                                              Lit({0.9f, 0.25f, 0.3f, 1})};
  for (int i = 0; i < kTiles; ++i) {
    const int kind = i % 7 == 3 ? 2 : i % 2;
    Shape(kind == 2 ? PrimitiveType::Cylinder : PrimitiveType::Cube,
          {(i % 3 - 1) * 0.8f, -0.15f, i * kTileSpacing},
          kind == 2 ? Vector3(1.2f, 0.15f, 1.2f) : Vector3(1.7f, 0.3f, 1.7f), kinds[kind], &row);
  }
  auto pin = Lit({0.98f, 0.97f, 0.95f, 1}, 0.7f);
  for (int i = 0; i < 10; ++i)
    Shape(PrimitiveType::Cylinder, {-0.9f + 0.45f * (i % 5), 0.4f, 30.f + (i / 5) * 0.6f}, {0.2f, 0.4f, 0.2f},
          pin, &row);

  // The character: a ball with two eyes.
  SceneObject& character =
      Shape(PrimitiveType::Sphere, {0, 1, 0}, Vector3(0.9f), Lit({1, 0.36f, 0.3f, 1}, 0.8f));
  auto eye = Lit(Color::White(), 0.9f);
  auto pupil = Lit({0.05f, 0.05f, 0.08f, 1}, 0.9f);
  for (float side : {-0.18f, 0.18f}) {
    Shape(PrimitiveType::Sphere, {side, 0.12f, -0.4f}, Vector3(0.22f), eye, &character);
    Shape(PrimitiveType::Sphere, {side, 0.12f, -0.49f}, Vector3(0.1f), pupil, &character);
  }

  SceneObject& burst = h.CreateObject("Landing");
  burst.transform().SetEulerAngles({-90, 0, 0});
  ParticleSystem& particles = burst.AddComponent<ParticleSystem>();
  particles.useAutoRandomSeed = false;
  particles.rateOverTime = 60;
  particles.startLifetime = ParticleRange::Constant(2);
  particles.startSize = {0.1f, 0.3f};
  burst.AddComponent<ParticleSystemRenderer>();

  // The run screen: score, completion bar, a hint.
  SceneObject& canvas = h.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  Element(h, canvas, {0.5f, 1}, {0, -20}, {400, 60}).gameObject().AddComponent<Text>().text = "<b>1280</b>";
  RectTransform& bar = Element(h, canvas, {0.5f, 1}, {0, -90}, {600, 16});
  bar.gameObject().AddComponent<Image>().color = {0, 0, 0, 0.3f};
  Image& fill = Element(h, bar.gameObject(), {0, 0}, {0, 0}, {600, 16}).gameObject().AddComponent<Image>();
  fill.type = Image::Type::Filled;
  fill.fillMethod = Image::FillMethod::Horizontal;
  fill.SetFillAmount(0.4f);
  Element(h, canvas, {0.5f, 0}, {0, 40}, {900, 40}).gameObject().AddComponent<Text>().text =
      "Steer with the mouse · Niveau 3 · Уровень 3";
  for (Text* text : h->objects().FindObjectsOfType<Text>()) {
    text->fontSize = 28;
    text->alignment = TextAnchor::MiddleCenter;
  }
}

struct Frames {
  double submitSeconds = 0;
  double gatherMs = 0, shadowMs = 0, camerasMs = 0, overlaysMs = 0, resolveMs = 0;  // sums
  double wallSeconds = 0;
  double submitWall = 0;
  uint64_t allocations = 0;
  int drawCalls = 0;
  int triangles = 0;  // of the last frame: camera passes, shadow map
  int shadowTriangles = 0;
};

void RunFrames(HeadlessWorld& h, RenderTarget& target, int count, Frames* measure) {
  FrameRenderer& renderer = h->Service<FrameRenderer>();
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t allocationsBefore = bench::AllocationCount();
    h.Step();
    // Processor time of this thread: what submission costs the game's main
    // thread, without the time it waits for a software renderer's threads.
    const double submitStart = bench::ThreadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    renderer.Render(target);
    const double submitEnd = bench::ThreadSeconds();
    const auto wallEnd = std::chrono::steady_clock::now();
    const uint64_t allocationsAfter = bench::AllocationCount();
    glFinish();
    const auto finished = std::chrono::steady_clock::now();
    if (!measure) continue;
    measure->submitSeconds += submitEnd - submitStart;
    measure->submitWall += std::chrono::duration<double>(wallEnd - wallStart).count();
    measure->wallSeconds += std::chrono::duration<double>(finished - start).count();
    measure->allocations += allocationsAfter - allocationsBefore;
    measure->drawCalls = renderer.drawCalls();
    const SceneRenderStats& stats = renderer.scene().stats();
    measure->gatherMs += stats.gatherMs;
    measure->shadowMs += stats.shadowMs;
    measure->camerasMs += stats.camerasMs;
    measure->overlaysMs += renderer.overlaysMs();
    measure->resolveMs += renderer.resolveMs();
    measure->triangles = renderer.scene().stats().triangles;
    measure->shadowTriangles = renderer.scene().stats().shadowTriangles;
  }
}

void Report(benchmark::State& state, const Frames& total, int frames) {
  state.counters["submit_ms"] = total.submitSeconds * 1000 / frames;
  state.counters["submit_wall_ms"] = total.submitWall * 1000 / frames;
  state.counters["gather_ms"] = total.gatherMs / frames;
  state.counters["shadow_ms"] = total.shadowMs / frames;
  state.counters["cameras_ms"] = total.camerasMs / frames;
  state.counters["overlays_ms"] = total.overlaysMs / frames;
  state.counters["resolve_ms"] = total.resolveMs / frames;
  state.counters["draw_calls"] = total.drawCalls;
  state.counters["triangles"] = total.triangles;
  state.counters["shadow_triangles"] = total.shadowTriangles;
  state.counters["allocs_per_frame"] = static_cast<double>(total.allocations) / frames;
  state.counters["fps"] = frames / total.wallSeconds;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// Renders `warmUp` frames (buffers grow to the scene, uploads happen), then
// one measured frame per iteration.
void Measure(benchmark::State& state, HeadlessWorld& h, int warmUp) {
  RenderTarget target;
  target.Resize(kWidth, kHeight, 4);
  RunFrames(h, target, warmUp, nullptr);
  Frames total;
  int frames = 0;
  for (auto _ : state) {
    RunFrames(h, target, 1, &total);
    ++frames;
  }
  Report(state, total, frames);
}

// Builds a scene with `build` in a fresh 1280×720 world on an offscreen
// context, then measures it after `warmUp` frames.
template <class Build>
void RenderBenchmark(benchmark::State& state, int warmUp, Build build) {
  std::string error;
  auto context = OffscreenContext::Create(error);
  if (!context) {
    state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
    return;
  }
  HeadlessWorld h;
  h.world().platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
  h.world().platform().screenWidth = kWidth;
  h.world().platform().screenHeight = kHeight;
  build(h);
  Measure(state, h, warmUp);
}

void BM_RenderRunScene(benchmark::State& state) { RenderBenchmark(state, 240, BuildRunScene); }
BENCHMARK(BM_RenderRunScene)->Unit(benchmark::kMillisecond)->Iterations(200);

// The game's own run: the screens over the practice row, played by the
// automatic input, measured while it plays (row, character, dust, scenery,
// run screen).
void BM_RenderGameRun(benchmark::State& state) {
  RenderBenchmark(state, 120, [](HeadlessWorld& h) {
    bouncer::BuildGameScreens(bouncer::PracticeRuns(true));
    h.Step();
    h.Tap({kWidth / 2.0f, kHeight / 3.0f});
  });
}
BENCHMARK(BM_RenderGameRun)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
