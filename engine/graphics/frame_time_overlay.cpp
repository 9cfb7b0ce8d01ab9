/*
 * Builds and updates a one-line readout of the averaged frame times. SetVisible creates a small
 * tree of canvas, panel and text on first show and afterwards only switches its root on or off.
 * LateUpdate reads the averages from the frame renderer and writes them through the label ref that
 * SetVisible filled in.
 */
#include "engine/graphics/frame_time_overlay.h"

#include <cstdio>

#include "engine/graphics/frame_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"

namespace engine {
namespace {
constexpr const char* kOverlayName = "FrameTimeOverlay";
}

void FrameTimeOverlay::LateUpdate() {
  Text* text = label.get();
  // The ref reads as empty once the text object is destroyed, so the update then does nothing.
  if (!text) return;
  const FrameTimes& t = World::Current().Service<FrameRenderer>().averageTimes();
  const double total = t.updateMs + t.submitMs + t.gpuWaitMs;
  char buffer[160];
  // Times of 4, 3 and 3 ms print as 100 fps; before any frame is recorded the total is 0, and the
  // check avoids dividing by it.
  std::snprintf(buffer, sizeof buffer, "update %.2f ms  render %.2f ms  gpu %.2f ms  (%.0f fps of CPU)",
                t.updateMs, t.submitMs, t.gpuWaitMs, total > 0 ? 1000.0 / total : 0.0);
  line_.assign(buffer);
  if (text->text != line_) text->text.assign(line_);
}

void FrameTimeOverlay::SetVisible(World& world, bool visible) {
  SceneObject* root = nullptr;
  // The search has to find a hidden overlay as well, or showing it again would build a second one.
  if (FrameTimeOverlay* overlay = world.objects().FindObjectOfType<FrameTimeOverlay>(true))
    root = &overlay->gameObject();
  if (!root) {
    if (!visible) return;
    root = &world.objects().CreateObject(kOverlayName);
    world.objects().DontDestroyOnLoad(*root);
    root->AddComponent<RectTransform>();
    Canvas& canvas = root->AddComponent<Canvas>();
    canvas.sortingOrder = 32000;
    SceneObject& panel = world.objects().CreateObject("Panel");
    panel.SetParent(root, false);
    RectTransform& panelRect = panel.AddComponent<RectTransform>();
    // Anchors and pivot share the parent's top-left corner, so the offset below puts the panel 8
    // units right and 8 down from it.
    panelRect.anchorMin = panelRect.anchorMax = panelRect.pivot = {0, 1};
    panelRect.anchoredPosition = {8, -8};
    panelRect.sizeDelta = {560, 26};
    Image& back = panel.AddComponent<Image>();
    back.color = {0, 0, 0, 0.6f};
    back.raycastTarget = false;
    SceneObject& line = world.objects().CreateObject("Line");
    line.SetParent(&panel, false);
    RectTransform& lineRect = line.AddComponent<RectTransform>();
    lineRect.StretchToParent();
    lineRect.sizeDelta = {-12, 0};
    Text& text = line.AddComponent<Text>();
    text.fontSize = 15;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = {0.85f, 1, 0.85f, 1};
    text.raycastTarget = false;
    text.supportRichText = false;
    text.horizontalOverflow = HorizontalWrapMode::Overflow;
    root->AddComponent<FrameTimeOverlay>().label = Ref<Text>(&text);
  }
  root->SetActive(visible);
}

bool FrameTimeOverlay::IsVisible(World& world) {
  FrameTimeOverlay* overlay = world.objects().FindObjectOfType<FrameTimeOverlay>(true);
  return overlay && overlay->gameObject().activeSelf();
}

}  // namespace engine
