// Frame costs of the interface framework: 50 text displays bound to the
// data-binding table, each refreshed every frame by a producer that sets its
// value by name, and a snapping page list that the pointer drags, lets go
// (the list picks a page and glides there) and drags again. Heap allocations
// are counted with a replaced global allocator and reported per
// steady-state frame (goal: 0).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ui/bind_components.h"
#include "framework/ui/data_binding_manager.h"
#include "framework/ui/scroll_snap.h"

namespace {
using namespace engine;
using Quillon::DataBinding::BindText;
using Quillon::DataBinding::DataBindingManager;

constexpr int kDisplays = 50;

RectTransform& Element(HeadlessWorld& h, SceneObject* parent, Vector2 position, Vector2 size) {
  SceneObject& o = h.CreateObject("Element");
  if (parent) o.SetParent(parent, false);
  RectTransform& r = o.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = {0, 0};
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

// Sets every display's value by name each frame, as game code does.
class Producer : public ComponentOf<Producer> {
 public:
  std::vector<std::string> names;
  int frame = 0;
  void Update() override {
    ++frame;
    for (size_t i = 0; i < names.size(); ++i)
      DataBindingManager::Set(names[i], Value(static_cast<float>((frame + int(i)) % 1000) * 0.25f));
  }
};

struct Screen {
  Producer* producer = nullptr;
  Quillon::UI::ScrollSnap* list = nullptr;
};

Screen Build(HeadlessWorld& h, bool displays, bool list) {
  Screen screen;
  SceneObject& canvas = h.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  h.CreateObject("EventSystem").AddComponent<EventSystem>();
  if (displays) {
    screen.producer = &h.CreateObject("Producer").AddComponent<Producer>();
    for (int i = 0; i < kDisplays; ++i) {
      const std::string name = "value" + std::to_string(i);
      screen.producer->names.push_back(name);
      RectTransform& label = Element(h, &canvas, {0, float(i) * 30}, {400, 30});
      label.gameObject().AddComponent<Text>().text = "Coins: {{" + name + ":0.00}} of {{total:N0}}";
      label.gameObject().AddComponent<BindText>();
    }
    DataBindingManager::Set("total", Value(12500));
  }
  if (list) {
    RectTransform& view = Element(h, &canvas, {0, 1600}, {1080, 300});
    view.gameObject().AddComponent<Image>();
    auto& snap = view.gameObject().AddComponent<Quillon::UI::ScrollSnap>();
    snap.vertical = false;
    RectTransform& content = Element(h, &view.gameObject(), {0, 0}, {1080 * 8, 300});
    snap.content = &content;
    for (int i = 0; i < 8; ++i) Element(h, &content.gameObject(), {float(i) * 1080, 0}, {1080, 300});
    screen.list = &snap;
  }
  h.Step(3);
  return screen;
}

// A 30-frame cycle: press, drag left 25 pixels a frame for 20 frames, let go
// and glide for the rest; every other cycle drags right.
void PointerAt(HeadlessWorld& h, uint64_t frame) {
  const uint64_t phase = frame % 30;
  const float direction = (frame / 30) % 2 == 0 ? -1.0f : 1.0f;
  const Vector2 start{540, 1750};
  if (phase == 0) h.PointerDown(start);
  else if (phase <= 20) h.PointerMove(start + Vector2(direction * 25.0f * float(phase), 0));
  else if (phase == 21) h.PointerUp(start + Vector2(direction * 500.0f, 0));
}

void RunFrames(benchmark::State& state, bool displays, bool list) {
  HeadlessWorld h(1.0f / 60.0f);
  Build(h, displays, list);
  uint64_t frame = 0;
  for (; frame < 120; ++frame) {  // buffers grow to their size; every path runs once
    if (list) PointerAt(h, frame);
    h.Step();
  }
  bench::MeasureFrames(state, [&](uint64_t n) {
    if (list) PointerAt(h, frame + n);
    h.Step();
  });
}

void BM_BoundDisplays50(benchmark::State& state) { RunFrames(state, true, false); }
void BM_DragSnapList(benchmark::State& state) { RunFrames(state, false, true); }
void BM_BoundDisplays50AndSnapList(benchmark::State& state) { RunFrames(state, true, true); }
void BM_EmptyScreen(benchmark::State& state) { RunFrames(state, false, false); }
BENCHMARK(BM_BoundDisplays50);
BENCHMARK(BM_DragSnapList);
BENCHMARK(BM_BoundDisplays50AndSnapList);
BENCHMARK(BM_EmptyScreen);

}  // namespace

BENCHMARK_MAIN();
