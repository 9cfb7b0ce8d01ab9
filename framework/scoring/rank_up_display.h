#pragma once
// RankUpDisplay: a panel that announces a new rank once. The index of the
// last rank it announced is stored per ranking under the ranking's name
// followed by its score's id ("Ranks7"); Check shows the panel when the
// current rank is past it, and Show stores the current one, so a player who
// skipped several ranks sees only the latest.
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/scoring/ranking.h"
#include "framework/ui/display_behaviour.h"

namespace Quillon::Scoring {

class RankUpDisplay : public engine::ComponentOf<RankUpDisplay, DisplayBehaviour> {
 public:
  engine::Ref<Ranking> ranking;
  engine::Ref<engine::Text> header;
  engine::Ref<engine::Image> icon;

  // The key of the last announced index (empty without a ranking or score).
  std::string PrefsKey() const;
  void Check();
  // Shows the panel with the current rank's name and icon, and stores its index.
  void Show() override;
};

}  // namespace Quillon::Scoring
