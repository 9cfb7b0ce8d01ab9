/*
 * Opens the panel when the current rank's index is past the stored one. Check only decides; Show
 * fills the header and icon and stores the index, so a direct call to Show counts as an
 * announcement too. With an empty key Check does nothing, while Show still opens the panel but
 * leaves its content and the stored index alone.
 */
#include "framework/scoring/rank_up_display.h"

#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Scoring {

std::string RankUpDisplay::PrefsKey() const {
  const Ranking* r = ranking.get();
  const Score* s = r ? r->score.get() : nullptr;
  if (!s) return {};
  return r->GetName() + std::to_string(s->id);
}

void RankUpDisplay::Check() {
  const Ranking* r = ranking.get();
  const std::string key = PrefsKey();
  // A non-empty key proves that `r` is not null, so the key test has to come first.
  if (key.empty() || r->ranks.empty()) return;
  // An unset key reads as 0, so index 0 is not announced, while index 2 is.
  if (PersistentData::GetInt(key, 0) < r->CurrentRank().Index) Show();
}

void RankUpDisplay::Show() {
  DisplayBehaviour::Show();
  const Ranking* r = ranking.get();
  const std::string key = PrefsKey();
  if (key.empty() || r->ranks.empty()) return;
  const Ranking::Rank& rank = r->CurrentRank();
  if (engine::Text* text = header.get()) text->text = rank.name;
  if (engine::Image* image = icon.get())
    // Rank icons belong to the ranking's assets, which outlive every panel.
    image->sprite = std::shared_ptr<engine::Sprite>(std::shared_ptr<engine::Sprite>{}, rank.icon.get());
  PersistentData::SetInt(key, rank.Index);
}

}  // namespace Quillon::Scoring

using Quillon::Scoring::RankUpDisplay;
REFLECT_TYPE(RankUpDisplay, Quillon::DisplayBehaviour) {
  type.Field("ranking", &RankUpDisplay::ranking);
  type.Field("header", &RankUpDisplay::header);
  type.Field("icon", &RankUpDisplay::icon);
  type.Operation("Check", [](RankUpDisplay& d) { d.Check(); });
}
