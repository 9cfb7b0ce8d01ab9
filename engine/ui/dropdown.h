#pragma once
// A widget that shows the chosen one of its options and, when clicked,
// opens a list of them over the rest of the interface. Choosing an item sets
// `value` (raising `onValueChanged` when it changes) and closes the list; a
// press anywhere outside the list closes it without a change.
//
// The open list is made under the root canvas, drawn last (on top): a
// full-screen blocker, then the list below the drop-down (above it when it
// would leave the bottom of the screen) with one toggle per option, the
// current one on. Items are copies of `itemTemplate` when one is set (a
// Toggle and a Text at or below its root), else plain generated items.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/widget_event.h"

namespace engine {

class Image;
class Sprite;
class Text;

class Dropdown : public ComponentOf<Dropdown, Selectable>, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Ref<SceneObject> itemTemplate;
  float itemHeight = 0;  // canvas units; 0: the drop-down's own height
  WidgetEvent<int> onValueChanged;

  int value() const { return value_; }
  // Kept within the options (0 when there are none).
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return list_.IsAlive(); }
  SceneObject* list() const { return list_.get(); }

  void OnPointerClick(PointerEventData& event) override;
  void Start() override { RefreshShownValue(); }
  void OnDisable() override;

 private:
  void Set(int value, bool notify);
  SceneObject& MakeItem(SceneObject& list, int index, float height);

  int value_ = 0;
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
};

}  // namespace engine
