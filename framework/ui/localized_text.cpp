/*
 * Two components that write translated text into a text element and do so again whenever the
 * language changes. LocalizationDisplay looks up a fixed key, while LocalizedText remembers the
 * last identifier it was given in OriginalValue and translates from that, never from its own
 * output. LocalizedText is also a link in a display chain: it can take its identifier from a
 * parent setter and hands its translation to its listeners. Both subscribe in Awake with callbacks
 * that capture this, so OnDestroy has to unsubscribe them.
 */
#include "framework/ui/localized_text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "framework/ui/localization.h"

namespace Quillon::Localization {
namespace {

void ToUpper(std::string& text) {
  // The characters pass as unsigned char because std::toupper is undefined for negative values
  // other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

// The plain element wins when both are set; the result is null when neither exists.
engine::Text* TargetOf(const engine::Ref<engine::Text>& text, const engine::Ref<engine::Text>& tmpText) {
  if (engine::Text* plain = text.get()) return plain;
  return tmpText.get();
}

bool Blank(const std::string& text) {
  // An empty string counts as blank too, since all_of is true for an empty range.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// --- LocalizationDisplay -----------------------------------------------------

LocalizationDisplay::LocalizationDisplay(const LocalizationDisplay& other)
    : ComponentOf(other),
      key(other.key),
      forceUpperCase(other.forceUpperCase),
      text(other.text),
      tmpText(other.tmpText) {}

void LocalizationDisplay::Awake() {
  // Fetched only when neither is set: a fetched text would take precedence over an authored
  // tmpText.
  if (!text && !tmpText) text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
  languageToken_ = Localization::OnLanguageChanged().Subscribe([this] { LocalizeText(); });
}

void LocalizationDisplay::OnDestroy() { Localization::OnLanguageChanged().Unsubscribe(languageToken_); }

void LocalizationDisplay::LocalizeText() {
  engine::Text* target = TargetOf(text, tmpText);
  if (!target) return;
  // Without a language the identifier shows, never an empty label.
  shown_ = Localization::Get(key).value_or(key);
  if (forceUpperCase) ToUpper(shown_);
  target->SetText(shown_);
}

// --- LocalizedText -----------------------------------------------------------

LocalizedText::LocalizedText(const LocalizedText& other)
    : ComponentOf(other), forceUpperCase(other.forceUpperCase), text(other.text), tmpText(other.tmpText) {}

const std::string& LocalizedText::TextValue() const {
  if (engine::Text* target = TargetOf(text, tmpText)) return target->text;
  throw std::runtime_error("No text component exists on " + gameObject().GetName());
}

void LocalizedText::Awake() {
  if (!text && !tmpText) text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
  languageToken_ = Localization::OnLanguageChanged().Subscribe([this] { LocalizeText(); });
  // TextValue() is evaluated before Initialize runs, so an element is needed even when waiting for
  // a parent. If the parent has already shown, this text's own starting identifier is translated
  // at once; otherwise it waits for the value the parent passes.
  Initialize([this](const std::string& value) { LocalizeText(value); }, TextValue());
  // A text that waits for its parent does not watch its element, so text written there is not
  // taken as an identifier.
  if (!waitForParentDisplay) {
    auto rebuilt = [this] { LocalizeText(TextValue()); };
    if (engine::Text* plain = text.get()) textToken_ = plain->onTextChanged.Subscribe(rebuilt);
    if (engine::Text* rich = tmpText.get()) tmpTextToken_ = rich->onTextChanged.Subscribe(rebuilt);
  }
}

void LocalizedText::OnDestroy() {
  Localization::OnLanguageChanged().Unsubscribe(languageToken_);
  UnregisterFromParent();
  if (engine::Text* plain = text.get()) plain->onTextChanged.Unsubscribe(textToken_);
  if (engine::Text* rich = tmpText.get()) rich->onTextChanged.Unsubscribe(tmpTextToken_);
}

void LocalizedText::LocalizeText(const std::string& value) {
  // Writing the translation can come back here through onTextChanged. Without this guard "Spielen"
  // would replace "menu.play" as the identifier, and the next language change would look up the
  // wrong text.
  if (notDirty) return;
  OriginalValue = value;
  LocalizeText();
}

void LocalizedText::LocalizeText() {
  if (OriginalValue.empty()) return;
  Localization* current = Localization::Current();
  // Find is used without a fallback, so ordinary text that is no identifier logs no warning.
  const std::string* translated = current ? current->Find(OriginalValue) : nullptr;
  // With no usable translation nothing is written and no listener is told.
  if (!translated || Blank(*translated)) return;
  notDirty = true;
  SetValue = *translated;
  // Upper-casing touches only the copy in SetValue; OriginalValue must keep its case to be found
  // again.
  if (forceUpperCase) ToUpper(SetValue);
  // Listeners take over the showing of the text, so the element is written here only when nobody
  // listens.
  if (!TryInvokeOnSetDisplay(SetValue))
    if (engine::Text* target = TargetOf(text, tmpText)) target->SetText(SetValue);
  notDirty = false;
}

}  // namespace Quillon::Localization

using Quillon::Localization::LocalizationDisplay;
using Quillon::Localization::LocalizedText;
using StringListener = Quillon::UI::BaseDisplayListener<std::string>;
using StringSetter = Quillon::UI::BaseDisplaySetter<std::string>;

REFLECT_TYPE(StringSetter, engine::Component) {
  type.Field("SetValue", &StringSetter::SetValue);
  // Offered for reading only, as RegisterOnSetDisplay relies on it to decide whether a late
  // listener's action runs at once.
  type.ReadOnly("alreadyInvoked", [](const StringSetter& s) { return s.alreadyInvoked; });
}
REFLECT_TYPE(StringListener, StringSetter) {
  type.Field("waitForParentDisplay", &StringListener::waitForParentDisplay);
  type.Field("parentDisplaySetter", &StringListener::parentDisplaySetter);
}
REFLECT_TYPE(LocalizationDisplay, engine::Component) {
  type.Field("key", &LocalizationDisplay::key);
  type.Field("forceUpperCase", &LocalizationDisplay::forceUpperCase);
  type.Field("text", &LocalizationDisplay::text);
  type.Field("tmpText", &LocalizationDisplay::tmpText);
  type.Operation("LocalizeText", [](LocalizationDisplay& d) { d.LocalizeText(); });
}
REFLECT_TYPE(LocalizedText, StringListener) {
  type.Field("forceUpperCase", &LocalizedText::forceUpperCase);
  type.Field("text", &LocalizedText::text);
  type.Field("tmpText", &LocalizedText::tmpText);
  type.Operation("LocalizeText", [](LocalizedText& d) { d.LocalizeText(); });
  // With an argument the identifier is replaced first; without one the remembered identifier is
  // translated again.
  type.Operation("LocalizeText", [](LocalizedText& d, const std::string& id) { d.LocalizeText(id); });
}
