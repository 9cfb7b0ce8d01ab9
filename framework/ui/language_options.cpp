/*
 * Fills a drop-down with the active language tables and turns a chosen row into a language change.
 * The rows and activeLocalizations are built in one pass and share their indexes, which is how a
 * selected index leads back to its table. Filling may happen again at any time and replaces both.
 */
#include "framework/ui/language_options.h"

#include <string>

#include "engine/reflect/type_builder.h"
#include "framework/core/asset_manager.h"

namespace Quillon::Localization {

void LanguageOptions::Start() {
  if (usingAssetManager) {
    // The callback holds a Ref and checks it, because the component may be gone by the time the
    // assets are loaded.
    AssetManager::InvokeOnAssetsLoaded([self = engine::Ref<LanguageOptions>(this)] {
      if (LanguageOptions* options = self.get()) options->PopulateDropdown();
    });
  } else {
    PopulateDropdown();
  }
}

void LanguageOptions::PopulateDropdown() {
  engine::Dropdown* list = dropdown.get();
  if (!list) return;
  activeLocalizations.clear();
  std::vector<std::string> names;
  for (Localization* table : Key::FindAll<Localization>()) {
    if (!table->active) continue;
    activeLocalizations.emplace_back(table);
    names.push_back(table->displayName);
  }
  list->ClearOptions();
  list->AddOptions(names);
  // Filling the list again must not subscribe a second time, or one choice would be handled twice.
  if (!subscribed_) {
    selectedToken_ = list->onValueChanged.Subscribe([this](int index) { OnLanguageSelected(index); });
    subscribed_ = true;
  }
  // The current language is selected without notification, so that showing it does not count as a
  // choice by the player.
  const std::string current = Localization::CurrentLanguage();
  for (size_t i = 0; i < activeLocalizations.size(); ++i)
    if (Localization* table = activeLocalizations[i].get(); table && table->GetName() == current)
      list->SetValueWithoutNotify(static_cast<int>(i));
}

void LanguageOptions::OnLanguageSelected(int index) {
  if (index < 0 || static_cast<size_t>(index) >= activeLocalizations.size()) return;
  if (Localization* table = activeLocalizations[static_cast<size_t>(index)].get())
    Localization::SetLanguage(table->GetName());
}

void LanguageOptions::OnDestroy() {
  if (engine::Dropdown* list = dropdown.get(); list && subscribed_)
    list->onValueChanged.Unsubscribe(selectedToken_);
}

}  // namespace Quillon::Localization

using Quillon::Localization::LanguageOptions;
REFLECT_TYPE(LanguageOptions, engine::Component) {
  type.Field("usingAssetManager", &LanguageOptions::usingAssetManager);
  type.Field("dropdown", &LanguageOptions::dropdown);
  type.Operation("PopulateDropdown", [](LanguageOptions& o) { o.PopulateDropdown(); });
  type.Operation("OnLanguageSelected",
                 [](LanguageOptions& o, int32_t index) { o.OnLanguageSelected(index); });
}
