#pragma once
// Text elements that translate themselves.
//
// LocalizationDisplay shows the current language's text for a fixed
// identifier (`key`), when it starts and on every language change.
// LocalizedText treats whatever its element shows as an identifier: the
// identifier it starts with, any identifier code later writes into the
// element (engine::Text::SetText), or what its parent display passes down.
// An identifier that the table does not hold stays as it is.
#include <string>

#include "engine/core/callback_list.h"
#include "engine/ui/text.h"
#include "framework/ui/display_setter.h"

namespace Quillon::Localization {

class LocalizationDisplay : public engine::ComponentOf<LocalizationDisplay> {
 public:
  std::string key;
  bool forceUpperCase = false;
  engine::Ref<engine::Text> text;     // fetched at creation when not set
  engine::Ref<engine::Text> tmpText;  // a second element, used when `text` is absent

  LocalizationDisplay() = default;
  LocalizationDisplay(const LocalizationDisplay& other);

  // Writes the translation of `key` (the key itself when there is no
  // current language) into the element.
  void LocalizeText();

  void Awake() override;
  void Start() override { LocalizeText(); }
  void OnDestroy() override;

 private:
  engine::CallbackToken languageToken_ = 0;
  std::string shown_;
};

class LocalizedText : public engine::ComponentOf<LocalizedText, UI::BaseDisplayListener<std::string>> {
 public:
  bool forceUpperCase = false;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Text> tmpText;
  bool notDirty = false;  // set while it writes the text itself

  LocalizedText() = default;
  LocalizedText(const LocalizedText& other);

  // Takes `value` as the identifier and translates it (ignored while it
  // writes the element itself).
  void LocalizeText(const std::string& value);
  // Translates OriginalValue when the current language holds it.
  void LocalizeText();
  // The element's text; throws std::runtime_error "No text component exists
  // on <name>" without an element.
  const std::string& TextValue() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken languageToken_ = 0;
  engine::CallbackToken textToken_ = 0;
  engine::CallbackToken tmpTextToken_ = 0;
};

}  // namespace Quillon::Localization
