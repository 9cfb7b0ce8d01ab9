// Frame costs of the user-interface event system: a scroll view of 200
// buttons (a level-select strip made larger) on a screen-space canvas, with
// the pointer dragging the strip or hovering over the buttons, against the
// same frames with the event system disabled (the baseline, in the same
// process). Heap allocations are counted with a replaced global allocator
// and reported per steady-state frame (must be 0).
#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace {
using namespace engine;

RectTransform& Element(HeadlessWorld& h, SceneObject* parent, Vector2 position, Vector2 size) {
  SceneObject& o = h.CreateObject("Element");
  if (parent) o.SetParent(parent, false);
  RectTransform& r = o.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = {0, 0};
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

struct Strip {
  EventSystem* events = nullptr;
  int clicks = 0;
};

Strip BuildStrip(HeadlessWorld& h) {
  Strip strip;
  SceneObject& canvas = h.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  strip.events = &h.CreateObject("EventSystem").AddComponent<EventSystem>();
  RectTransform& view = Element(h, &canvas, {0, 600}, {1080, 600});
  view.gameObject().AddComponent<Image>();
  view.gameObject().AddComponent<RectMask2D>();
  ScrollRect& scroll = view.gameObject().AddComponent<ScrollRect>();
  scroll.vertical = false;
  scroll.movementType = ScrollRect::MovementType::Unrestricted;
  RectTransform& content = Element(h, &view.gameObject(), {0, 0}, {200 * 300, 600});
  scroll.content = &content;
  for (int i = 0; i < 200; ++i) {
    RectTransform& item = Element(h, &content.gameObject(), {float(i) * 300 + 20, 50}, {260, 500});
    item.gameObject().AddComponent<Image>();
    item.gameObject().AddComponent<Button>().onClick.Subscribe([&strip] { ++strip.clicks; });
    RectTransform& label = Element(h, &item.gameObject(), {0, 0}, {260, 100});
    label.gameObject().AddComponent<Text>().text = "<b>Theme</b>";
  }
  h.Step(3);
  return strip;
}

// Pointer positions over the strip: dragging left and right 40 pixels a
// frame, or a mouse hovering across the buttons (enters and exits every few
// frames).
Vector2 DragAt(uint64_t frame) { return {540.0f - float(frame % 20) * 40.0f, 900}; }
Vector2 HoverAt(uint64_t frame) { return {float(frame % 40) * 25.0f, 900}; }

void RunFrames(benchmark::State& state, bool enabled, bool drag) {
  HeadlessWorld h(1.0f / 60.0f);
  Strip strip = BuildStrip(h);
  strip.events->SetEnabled(enabled);
  const auto at = drag ? DragAt : HoverAt;
  if (drag) h.PointerDown(at(0));
  for (uint64_t i = 0; i < 40; ++i) {  // past the drag threshold and buffer growth
    h.PointerMove(at(i));
    h.Step();
  }
  bench::MeasureFrames(state, [&](uint64_t n) {
    h.PointerMove(at(n));
    h.Step();
  });
}

void BM_DragStrip200Buttons(benchmark::State& state) { RunFrames(state, true, true); }
void BM_DragStrip200Buttons_NoEventSystem(benchmark::State& state) { RunFrames(state, false, true); }
void BM_HoverStrip200Buttons(benchmark::State& state) { RunFrames(state, true, false); }
void BM_HoverStrip200Buttons_NoEventSystem(benchmark::State& state) { RunFrames(state, false, false); }
BENCHMARK(BM_DragStrip200Buttons);
BENCHMARK(BM_DragStrip200Buttons_NoEventSystem);
BENCHMARK(BM_HoverStrip200Buttons);
BENCHMARK(BM_HoverStrip200Buttons_NoEventSystem);

}  // namespace

BENCHMARK_MAIN();
