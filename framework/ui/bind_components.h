#pragma once
// Components bound to names of the data-binding table (DataBindingManager):
// each resolves its names once, when it is created, and refreshes when a
// bound name changes.
//
// BindActivate   its object is active exactly when the bound bool is true and
//                its parent display (if it waits for one) passed true.
// BindGraphicColor  the widget's colour follows the bound colour.
// BindText       a template with placeholders "{{name}}" or "{{name:format}}"
//                (format: a numeric or date format, "0.00", "N0"), each
//                replaced by the bound value; a name without a value shows
//                nothing. Without useRegex the whole text is the value of `key`.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/ui/data_binding_manager.h"
#include "framework/ui/display_setter.h"

namespace Quillon::DataBinding {

class BindActivate : public engine::ComponentOf<BindActivate, UI::BaseDisplayListener<bool>>,
                     public IBindable {
 public:
  std::string key = "ActivateMe";

  BindActivate() = default;
  BindActivate(const BindActivate& other) : ComponentOf(other), key(other.key) {}

  void UpdateBindData() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  BindingSlot* slot_ = nullptr;
};

class BindGraphicColor : public engine::ComponentOf<BindGraphicColor>, public IBindable {
 public:
  std::string key = "ActivateMe";
  engine::Ref<engine::Graphic> graphic;  // the widget on the same object when not set

  BindGraphicColor() = default;
  BindGraphicColor(const BindGraphicColor& other)
      : ComponentOf(other), key(other.key), graphic(other.graphic) {}

  void UpdateBindData() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  BindingSlot* slot_ = nullptr;
};

class BindText : public engine::ComponentOf<BindText, UI::BaseDisplayListener<std::string>>,
                 public IBindable {
 public:
  bool useRegex = true;
  std::string key = "TextKey";
  engine::Ref<engine::Text> text;     // the text on the same object when not set
  engine::Ref<engine::Text> tmpText;  // a second element, used when `text` is absent
  std::vector<std::string> keys;      // the names in use

  BindText() = default;
  BindText(const BindText& other)
      : ComponentOf(other),
        useRegex(other.useRegex),
        key(other.key),
        text(other.text),
        tmpText(other.tmpText) {}

  // Takes `templateText` as the template: unbinds what was bound, binds
  // its names (or `key`), then refreshes.
  void Bind(const std::string& templateText);
  void UpdateBindData() override;
  // The widget's current text.
  const std::string& Text() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Placeholder {
    size_t begin = 0;  // the "{{" in the template
    size_t end = 0;    // past the "}}"
    BindingSlot* slot = nullptr;
    std::string format;
    bool formatted = false;  // exactly one ':' in the placeholder
  };
  void UnbindAll();
  engine::Text* Target() const;

  std::vector<Placeholder> placeholders_;
  std::vector<BindingSlot*> bound_;
};

// Appends the text of a bound value: with `format` (when `formatted`) for
// numbers, else its plain text (numbers in general form, "True"/"False",
// strings as they are, objects by name). Allocates nothing when `out` has
// room, for numbers, booleans and strings.
void AppendBoundValue(std::string& out, const engine::Value& value, std::string_view format, bool formatted);

}  // namespace Quillon::DataBinding
