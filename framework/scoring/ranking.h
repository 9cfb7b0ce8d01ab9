#pragma once
// Ranks (levels) of one score: each rank holds the values below its upper
// limit that no earlier rank holds; values at or above the last limit belong
// to the last rank.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/sprite.h"
#include "framework/core/tag.h"
#include "framework/scoring/score.h"

namespace Quillon::Scoring {

class Ranking : public engine::AssetOf<Ranking> {
 public:
  struct Rank {
    int32_t Index = 0;  // position in ranks, set when the asset loads
    std::string name;
    int32_t upperLimit = 0;
    engine::Ref<engine::Sprite> icon;
  };

  engine::Ref<Score> score;
  std::vector<Rank> ranks;

  Score* GetScore() const { return score.get(); }
  // The first rank whose upper limit is above `value`, else the last.
  // A ranking in use has at least one rank.
  const Rank& GetRank(int32_t value) const;
  // 0 for the first rank, else the upper limit of the rank before.
  int32_t GetLowerLimit(const Rank& rank) const;
  const Rank& CurrentRank() const { return GetRank(score ? score->Value() : 0); }
  const Rank& FinalRank() const { return ranks.back(); }

  // Numbers the ranks and raises every limit to at least the one before.
  void Normalize();
  bool OnFieldsWritten(std::string& field, std::string& message) override;
};

// Unlocks the connection's entity once the ranking's current rank reaches `level`.
class TagRankUnlock : public Tag {
 public:
  engine::Ref<Ranking> ranking;
  int32_t level = 0;

 protected:
  void Run(TemplateConnection& connection, engine::SceneObject& obj) override;
};

}  // namespace Quillon::Scoring
