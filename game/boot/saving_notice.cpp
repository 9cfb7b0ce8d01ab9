/*
 * Registers a callback with the preference store that builds a red strip with one line of text
 * along the bottom of the screen when saving fails. The banner is made of a canvas, a panel and a
 * text line, and is not built until the callback runs.
 */
#include "game/boot/saving_notice.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/persistence/persistent_data.h"

namespace bouncer {
namespace {

void BuildBanner(engine::World& world) {
  engine::ObjectManager& objects = world.objects();
  engine::SceneObject& root = objects.CreateObject("SavingFailedNotice");
  // Keeps the banner through scene changes; the panel and the line stay with it as its children.
  objects.DontDestroyOnLoad(root);
  root.AddComponent<engine::RectTransform>();
  // The high order draws the banner over canvases with a lower one.
  root.AddComponent<engine::Canvas>().sortingOrder = 31000;
  engine::SceneObject& panel = objects.CreateObject("Panel");
  panel.SetParent(&root, false);
  engine::RectTransform& rect = panel.AddComponent<engine::RectTransform>();
  // The anchors span the full width of the bottom edge, so a sizeDelta of 0 adds nothing to the
  // width, while 30 is the whole height. The pivot at y 0 makes the strip grow upwards from the
  // edge.
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 0};
  rect.pivot = {0.5f, 0};
  rect.sizeDelta = {0, 30};
  engine::Image& back = panel.AddComponent<engine::Image>();
  back.color = {0.55f, 0.1f, 0.1f, 0.85f};
  // Neither the strip nor its text takes pointer hits, so controls beneath stay usable.
  back.raycastTarget = false;
  engine::SceneObject& line = objects.CreateObject("Line");
  line.SetParent(&panel, false);
  line.AddComponent<engine::RectTransform>().StretchToParent();
  engine::Text& text = line.AddComponent<engine::Text>();
  text.text = kSavingFailedNotice;
  text.fontSize = 16;
  text.alignment = engine::TextAnchor::MiddleCenter;
  text.color = {1, 1, 1, 1};
  text.raycastTarget = false;
  text.supportRichText = false;
}

}  // namespace

void ShowNoticeWhenSavingFails(engine::World& world) {
  // The callback holds the world by reference, so the world must still exist whenever it runs.
  Quillon::PersistentData::InvokeOnSavingFailed([&world] { BuildBanner(world); });
}

}  // namespace bouncer
