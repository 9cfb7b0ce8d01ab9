/*
 * Finds the rank for a value by scanning the limits in order, and prepares the list that this scan
 * relies on. OnFieldsWritten refuses an empty list and then normalizes it, so GetRank can fall
 * back on the last rank and GetLowerLimit can use `Index` as a position. TagRankUnlock decides
 * through the same lookup.
 */
#include "framework/scoring/ranking.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/template_connection.h"

namespace Quillon::Scoring {

const Ranking::Rank& Ranking::GetRank(int32_t value) const {
  // Limits are exclusive: with limits 100 and 250, 99 gives the first rank, 100 the second, and
  // 250 falls through to the last.
  for (const Rank& rank : ranks)
    if (rank.upperLimit > value) return rank;
  return ranks.back();
}

int32_t Ranking::GetLowerLimit(const Rank& rank) const {
  return rank.Index <= 0 ? 0 : ranks[static_cast<size_t>(rank.Index) - 1].upperLimit;
}

void Ranking::Normalize() {
  for (size_t i = 0; i < ranks.size(); ++i) {
    ranks[i].Index = static_cast<int32_t>(i);
    // Going front to back carries a raised limit on: 100, 50, 80 becomes 100, 100, 100. The middle
    // rank then holds no value.
    if (i > 0 && ranks[i].upperLimit < ranks[i - 1].upperLimit) ranks[i].upperLimit = ranks[i - 1].upperLimit;
  }
}

bool Ranking::OnFieldsWritten(std::string& field, std::string& message) {
  if (ranks.empty()) {
    field = "ranks";
    message = "a ranking needs at least one rank";
    return false;
  }
  Normalize();
  return true;
}

void TagRankUnlock::Run(TemplateConnection& connection, engine::SceneObject&) {
  if (connection.IsUnlocked() || !ranking || ranking->ranks.empty()) return;
  if (ranking->CurrentRank().Index >= level) connection.Unlock();
}

}  // namespace Quillon::Scoring

REFLECT_RECORD(Quillon::Scoring::Ranking::Rank) {
  using Rank = Quillon::Scoring::Ranking::Rank;
  type.Field("name", &Rank::name);
  type.Field("upperLimit", &Rank::upperLimit);
  type.Field("icon", &Rank::icon);
}

using Quillon::Scoring::Ranking;
REFLECT_TYPE(Ranking, engine::Asset) {
  type.Field("score", &Ranking::score);
  type.Field("ranks", &Ranking::ranks);
}

using Quillon::Scoring::TagRankUnlock;
REFLECT_TYPE(TagRankUnlock, Quillon::Tag) {
  type.Field("ranking", &TagRankUnlock::ranking);
  type.Field("level", &TagRankUnlock::level);
}
