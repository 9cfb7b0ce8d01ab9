/*
 * Keeps widgets in step with values in the binding table. On Awake a component looks up its slots
 * by name and registers on them; UpdateBindData then pulls the current values, and OnDestroy takes
 * the registration back. BindActivate and BindText also take a value from a display through the
 * callback given to Initialize. That value is kept in OriginalValue and combined with the bound
 * ones into SetValue, which is what gets shown.
 */
#include "framework/ui/bind_components.h"

#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "framework/format/format.h"

namespace Quillon::DataBinding {

// Number kinds leave the switch for the shared formatting at the end; the other kinds append their
// text and return, so a format has no effect on them. An empty value appends nothing.
void AppendBoundValue(std::string& out, const engine::Value& value, std::string_view format, bool formatted) {
  Formatting::Number number;
  switch (value.kind()) {
    case engine::ValueKind::None:
      return;
    case engine::ValueKind::Bool:
      out += value.Get<bool>() ? "True" : "False";
      return;
    case engine::ValueKind::String:
      out += value.Get<std::string>();
      return;
    case engine::ValueKind::Int:
      number = Formatting::Number(value.Get<int32_t>());
      break;
    case engine::ValueKind::Float:
      number = Formatting::Number(value.Get<float>());
      break;
    case engine::ValueKind::Double:
      number = Formatting::Number(value.Get<double>());
      break;
    case engine::ValueKind::ObjectRef:
      // A reference that no longer leads to an object adds no text.
      if (const engine::Object* object = value.Get<engine::Ref<engine::Object>>().get())
        out += object->GetName();
      return;
    default:
      out += engine::ToString(value);
      return;
  }
  // When the format is not accepted, the number is still shown, in general form.
  if (formatted && Formatting::AppendNumber(out, number, format)) return;
  Formatting::AppendNumber(out, number, "G");
}

// --- BindActivate -------------------------------------------------------------

void BindActivate::Awake() {
  // The slot has to be in place before Initialize, because the callback ends in UpdateBindData,
  // which does nothing without one.
  slot_ = &DataBindingManager::Slot(key);
  DataBindingManager::Bind(*slot_, *this);
  Initialize(
      [this](const bool& shown) {
        OriginalValue = shown;
        UpdateBindData();
      },
      true);
}

void BindActivate::UpdateBindData() {
  if (!slot_) return;
  // Both sides must agree: a parent that passed true and a bound false give false. OriginalValue
  // stays untouched, so the object can come back when the bound value turns true.
  SetValue = OriginalValue && DataBindingManager::GetFrom<bool>(slot_->value());
  gameObject().SetActive(SetValue);
  InvokeOnSetDisplay(SetValue);  // listeners below follow this display
}

void BindActivate::OnDestroy() {
  if (slot_) DataBindingManager::Unbind(*slot_, *this);
  UnregisterFromParent();
}

// --- BindGraphicColor ---------------------------------------------------------

void BindGraphicColor::Awake() {
  if (!graphic) graphic = engine::Ref<engine::Graphic>(GetComponent<engine::Graphic>());
  slot_ = &DataBindingManager::Slot(key);
  DataBindingManager::Bind(*slot_, *this);
  UpdateBindData();
}

void BindGraphicColor::UpdateBindData() {
  if (engine::Graphic* widget = graphic.get(); widget && slot_)
    widget->color = DataBindingManager::GetFrom<engine::Color>(slot_->value());
}

void BindGraphicColor::OnDestroy() {
  if (slot_) DataBindingManager::Unbind(*slot_, *this);
}

// --- BindText -----------------------------------------------------------------

engine::Text* BindText::Target() const {
  if (engine::Text* plain = text.get()) return plain;
  return tmpText.get();
}

// Throws when neither element is present, so Awake fails on an object without any text.
const std::string& BindText::Text() const {
  if (engine::Text* target = Target()) return target->text;
  throw std::runtime_error("No text component exists");
}

void BindText::Awake() {
  if (!text && !tmpText) text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
  // A copy is needed: Text() refers to the widget's own string, which the refresh at the end of
  // Bind overwrites. The text authored in the widget thus serves as the default template.
  const std::string current = Text();
  Initialize([this](const std::string& templateText) { Bind(templateText); }, current);
}

void BindText::UnbindAll() {
  for (BindingSlot* slot : bound_) DataBindingManager::Unbind(*slot, *this);
  bound_.clear();
  placeholders_.clear();
  keys.clear();
}

// Placeholders hold offsets into OriginalValue, so the template and the placeholder list must be
// replaced together. Old slots are released first, which lets the same names be bound again.
void BindText::Bind(const std::string& templateText) {
  OriginalValue = templateText;
  UnbindAll();
  // Registers once per slot however often its name occurs: "{{a}}/{{a}}" makes two placeholders
  // and two keys but one binding.
  auto bindOnce = [this](BindingSlot& slot) {
    for (BindingSlot* held : bound_)
      if (held == &slot) return;
    bound_.push_back(&slot);
    DataBindingManager::Bind(slot, *this);
  };
  if (useRegex) {
    // "{{", characters other than '}', "}}".
    size_t at = 0;
    while ((at = OriginalValue.find("{{", at)) != std::string::npos) {
      const size_t close = OriginalValue.find('}', at + 2);
      if (close == std::string::npos) break;
      // A single '}' spoils the opening braces before it, and the search goes on behind it. In
      // "{{a}b}} {{c}}" only "c" becomes a placeholder; the rest stays literal text.
      if (close + 1 >= OriginalValue.size() || OriginalValue[close + 1] != '}') {
        at = close + 1;
        continue;
      }
      // For "HP {{hp:0.0}}", `at` is 3 and `close` is 11, so the inner text is "hp:0.0" and the
      // placeholder ends at 13. It splits into the name "hp" and the format "0.0".
      const std::string inner = OriginalValue.substr(at + 2, close - at - 2);
      const size_t colon = inner.find(':');
      Placeholder placeholder;
      placeholder.begin = at;
      placeholder.end = close + 2;
      const std::string name = inner.substr(0, colon);
      if (colon != std::string::npos) {
        placeholder.format = inner.substr(colon + 1);
        // A second colon, as in "{{t:mm:ss}}", turns formatting off: the name is still "t", but
        // its value appears as plain text.
        placeholder.formatted = placeholder.format.find(':') == std::string::npos;
      }
      placeholder.slot = &DataBindingManager::Slot(name);
      keys.push_back(name);
      bindOnce(*placeholder.slot);
      placeholders_.push_back(std::move(placeholder));
      at = close + 2;
    }
  } else {
    SetValue = OriginalValue;  // shown until the key has a value
    bindOnce(DataBindingManager::Slot(key));
  }
  UpdateBindData();
}

// Rebuilds the whole text from the template on each change. With hp at 7.5, "HP {{hp:0.0}}!" is
// put together from the literal "HP ", the value "7.5" and the tail "!".
void BindText::UpdateBindData() {
  if (useRegex) {
    SetValue.clear();
    size_t literal = 0;
    for (const Placeholder& p : placeholders_) {
      SetValue.append(OriginalValue, literal, p.begin - literal);
      if (p.slot->hasValue()) AppendBoundValue(SetValue, p.slot->value(), p.format, p.formatted);
      // The next literal stretch starts behind this placeholder. This relies on the list being in
      // template order, as the scan in Bind leaves it.
      literal = p.end;
    }
    SetValue.append(OriginalValue, literal, std::string::npos);
  } else if (!bound_.empty() && bound_.front()->hasValue()) {
    // Reached only once the slot has a value; until then SetValue keeps the text that Bind put
    // there.
    SetValue.clear();
    AppendBoundValue(SetValue, bound_.front()->value(), {}, false);
  }
  if (engine::Text* target = Target()) target->SetText(SetValue);
}

void BindText::OnDestroy() {
  UnbindAll();
  UnregisterFromParent();
}

}  // namespace Quillon::DataBinding

using Quillon::DataBinding::BindActivate;
using Quillon::DataBinding::BindGraphicColor;
using Quillon::DataBinding::BindText;
using BoolListener = Quillon::UI::BaseDisplayListener<bool>;
using BoolSetter = Quillon::UI::BaseDisplaySetter<bool>;
using StringListener = Quillon::UI::BaseDisplayListener<std::string>;

REFLECT_TYPE(BoolSetter, engine::Component) {
  type.Field("SetValue", &BoolSetter::SetValue);
  type.ReadOnly("alreadyInvoked", [](const BoolSetter& s) { return s.alreadyInvoked; });
}
REFLECT_TYPE(BoolListener, BoolSetter) {
  type.Field("waitForParentDisplay", &BoolListener::waitForParentDisplay);
  type.Field("parentDisplaySetter", &BoolListener::parentDisplaySetter);
}
REFLECT_TYPE(BindActivate, BoolListener) {
  type.Field("key", &BindActivate::key);
  type.Operation("UpdateBindData", [](BindActivate& b) { b.UpdateBindData(); });
}
REFLECT_TYPE(BindGraphicColor, engine::Component) {
  type.Field("key", &BindGraphicColor::key);
  type.Field("graphic", &BindGraphicColor::graphic);
  type.Operation("UpdateBindData", [](BindGraphicColor& b) { b.UpdateBindData(); });
}
REFLECT_TYPE(BindText, StringListener) {
  type.Field("useRegex", &BindText::useRegex);
  type.Field("key", &BindText::key);
  type.Field("text", &BindText::text);
  type.Field("tmpText", &BindText::tmpText);
  // Goes through Text(), so reading it throws when the component has no text element.
  type.ReadOnly("Text", [](const BindText& b) { return b.Text(); });
  type.Operation("Bind", [](BindText& b, const std::string& t) { b.Bind(t); });
  type.Operation("UpdateBindData", [](BindText& b) { b.UpdateBindData(); });
}
