#pragma once
// A drop-down list of the languages offered to the player (the active
// tables, in key registry order); choosing one makes it the current
// language and saves the choice.
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/scene/component.h"
#include "engine/ui/dropdown.h"
#include "framework/ui/localization.h"

namespace Quillon::Localization {

class LanguageOptions : public engine::ComponentOf<LanguageOptions> {
 public:
  bool usingAssetManager = false;  // fill once the asset manager has loaded its assets
  engine::Ref<engine::Dropdown> dropdown;
  std::vector<engine::Ref<Localization>> activeLocalizations;

  LanguageOptions() = default;
  LanguageOptions(const LanguageOptions& other)
      : ComponentOf(other), usingAssetManager(other.usingAssetManager), dropdown(other.dropdown) {}

  void PopulateDropdown();
  // SetLanguage with the name of activeLocalizations[index]; ignored out of range.
  void OnLanguageSelected(int index);

  void Start() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken selectedToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace Quillon::Localization
