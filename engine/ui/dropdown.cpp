/*
 * Keeps a chosen index into a list of options, mirrors it in a caption, and builds and tears down
 * the pop-up list. Show creates a blocker and a list under the root canvas, and MakeItem fills the
 * list with one toggle per option. A toggle's change goes through SetValue and then Hide, while a
 * click on the blocker only calls Hide. Both callbacks hold the drop-down by Ref, because the
 * generated objects are not its children and may outlive it.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/world/world.h"

namespace engine {

// With three options a value of 5 becomes 2; with none, any value becomes 0. An unchanged value
// returns early, without refresh or event. The new value is stored and shown before listeners run,
// so they already read it from value().
void Dropdown::Set(int value, bool notify) {
  const int last = std::max(static_cast<int>(options.size()) - 1, 0);
  value = std::clamp(value, 0, last);
  if (value == value_) return;
  value_ = value;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

// The index stays as it was, so filling an empty list shows its first option.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) options.push_back({text, {}});
  RefreshShownValue();
}

// Goes back to index 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options are public and can shrink without the index following, so the index is checked
  // again here; out of range gives an empty caption and no picture.
  const bool any = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (Text* caption = captionText.get()) caption->text = any ? options[value_].text : std::string();
  if (Image* picture = captionImage.get()) {
    picture->sprite = any ? options[value_].image : nullptr;
    picture->SetEnabled(picture->sprite != nullptr);
  }
}

SceneObject& Dropdown::MakeItem(SceneObject& list, int index, float height) {
  World& world = World::Current();
  const OptionData& option = options[static_cast<size_t>(index)];
  SceneObject* item = nullptr;
  if (const SceneObject* pattern = itemTemplate.get()) {
    item = &world.objects().Instantiate(*pattern, &list);
    // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
    item->SetActive(true);
  } else {
    item = &world.objects().CreateObject("Item");
    item->SetParent(&list, false);
    item->AddComponent<RectTransform>();
    item->AddComponent<Image>();
    item->AddComponent<Toggle>();
    SceneObject& label = world.objects().CreateObject("Item Label");
    label.SetParent(item, false);
    label.AddComponent<RectTransform>().StretchToParent();
    label.AddComponent<Text>();
  }
  item->SetName("Item " + std::to_string(index) + ": " + option.text);
  RectTransform* rect = RectOf(*item);
  if (!rect) rect = &item->AddComponent<RectTransform>();
  // Anchored across the top edge of the list, so the item takes the list's width and hangs down
  // from its own top. At a height of 30, item 2 sits at y = -60.
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->anchoredPosition = {0, -height * float(index)};
  rect->sizeDelta = {0, height};
  if (Text* label = item->GetComponentInChildren<Text>(true)) label->text = option.text;
  if (Toggle* toggle = item->GetComponentInChildren<Toggle>(true)) {
    // Set before subscribing and without notice, so marking the current option does not choose it
    // and close the list.
    toggle->SetIsOnWithoutNotify(index == value_);
    Ref<Dropdown> self(this);
    // The toggle's new state is ignored: clicking the option that is already on switches its
    // toggle off, but still just closes the list, since Set sees no change.
    toggle->onValueChanged.Subscribe([self, index](bool) {
      if (Dropdown* dropdown = self.get()) {
        dropdown->SetValue(index);
        dropdown->Hide();
      }
    });
  }
  return *item;
}

// Does nothing when already open, inactive, not interactable or without options, so repeated
// clicks cannot stack up lists.
void Dropdown::Show() {
  if (IsExpanded() || !IsActive() || !IsInteractable() || options.empty()) return;
  Canvas* root = RootCanvasOf(gameObject());
  const RectTransform* own = rectTransform();
  if (!root || !own) {
    Log::Warning("Dropdown " + gameObject().GetName() +
                 " needs a RectTransform under a Canvas to show its list.");
    return;
  }
  World& world = World::Current();
  SceneObject& canvasObject = root->gameObject();

  // Made before the list, so as the earlier sibling it is drawn beneath it. Its clear image shows
  // nothing but is a graphic that the pointer can hit.
  SceneObject& blocker = world.objects().CreateObject("Blocker");
  blocker.SetParent(&canvasObject, false);
  blocker.AddComponent<RectTransform>().StretchToParent();
  blocker.AddComponent<Image>().color = Color::Clear();
  Ref<Dropdown> self(this);
  blocker.AddComponent<Button>().onClick.Subscribe([self] {
    if (Dropdown* dropdown = self.get()) dropdown->Hide();
  });
  blocker_ = blocker;

  const Rect area = own->CanvasRect();
  const float height = itemHeight > 0 ? itemHeight : area.height();
  const float listHeight = height * float(options.size());
  SceneObject& list = world.objects().CreateObject("Dropdown List");
  list.SetParent(&canvasObject, false);
  RectTransform& rect = list.AddComponent<RectTransform>();
  // Anchored to the canvas's lower left corner, so the positions taken from CanvasRect can be used
  // directly as offsets.
  rect.anchorMin = rect.anchorMax = {0, 0};
  rect.sizeDelta = {area.width(), listHeight};
  const float screenTop = ScreenCanvasRect(root->EffectiveScaleFactor()).max.y;
  // Opens upwards only if the list does not fit below and does fit above; if neither fits, it
  // opens below. A drop-down from y = 40 to 70 with three items of 30 would reach -50 below, so
  // the list goes from 70 to 160 if the screen is that high.
  const bool above = area.min.y - listHeight < 0 && area.max.y + listHeight <= screenTop;
  rect.pivot = above ? Vector2(0, 0) : Vector2(0, 1);
  rect.anchoredPosition = above ? Vector2(area.min.x, area.max.y) : area.min;
  list_ = list;
  for (int i = 0; i < static_cast<int>(options.size()); ++i) MakeItem(list, i, height);
}

// Does nothing when the list is closed. Clearing both references makes IsExpanded false at once,
// so Show can open a new list straight away.
void Dropdown::Hide() {
  World& world = World::Current();
  if (SceneObject* list = list_.get()) world.objects().Destroy(*list);
  if (SceneObject* blocker = blocker_.get()) world.objects().Destroy(*blocker);
  list_ = nullptr;
  blocker_ = nullptr;
}

void Dropdown::OnPointerClick(PointerEventData&) { Show(); }

void Dropdown::OnDisable() {
  // The list hangs under the root canvas, not under this object, so it would stay open if it were
  // not closed here.
  Hide();
  Selectable::OnDisable();
}

}  // namespace engine

REFLECT_RECORD(engine::Dropdown::OptionData) { type.Field("text", &engine::Dropdown::OptionData::text); }

REFLECT_TYPE(engine::Dropdown, engine::Selectable) {
  using engine::Dropdown;
  type.Field("options", &Dropdown::options);
  type.Field("captionText", &Dropdown::captionText);
  type.Field("captionImage", &Dropdown::captionImage);
  type.Field("itemTemplate", &Dropdown::itemTemplate);
  type.Field("itemHeight", &Dropdown::itemHeight);
  // Setting the value by reflection raises no event. The setter clamps to the options present at
  // that moment, so a value set before them ends up as 0.
  type.Property("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);
  type.Operation("SetValue", &Dropdown::SetValue);
  type.Operation("Show", &Dropdown::Show);
  type.Operation("Hide", &Dropdown::Hide);
  type.Operation("RefreshShownValue", &Dropdown::RefreshShownValue);
}
