// Scores, ranks, rank tags, recharging scores and their displays authored
// as JSON documents, and the errors content-check reports for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/core/template_connection.h"
#include "framework/scoring/combo_display.h"
#include "framework/scoring/rank_display.h"
#include "framework/scoring/rank_up_display.h"
#include "framework/scoring/ranking.h"
#include "framework/scoring/rechargeable_score.h"
#include "framework/scoring/score_display.h"

namespace Quillon::Scoring {
namespace {
using ::testing::HasSubstr;

// Loads documents from strings into a library bound to a headless world. The world is declared
// before the library because the library is built on it and has to be destroyed first.
class ScoringContent : public ::testing::Test {
 protected:
  // Turns the errors into text, so a test can look for the document name, the field path and the
  // reason in one string.
  std::vector<std::string> Load(std::vector<engine::ContentSource> sources) {
    std::vector<std::string> out;
    for (const engine::ContentError& e : library.Load(std::move(sources))) out.push_back(e.ToString());
    return out;
  }
  engine::HeadlessWorld h;
  engine::ContentLibrary library{h.world()};
};

// The name is what other documents use to refer to this score. Saving on change is off in this
// one.
const char* kXp = R"({ "kind": "asset", "type": "Quillon::Scoring::Score", "name": "Experience",
  "fields": { "id": 7, "maxValue": 100000, "saveOnChange": false } })";
// Silver's limit of 50 is below Bronze's 100 on purpose, to show that loading puts the limits in
// order. No index is authored either.
const char* kRanks = R"({ "kind": "asset", "type": "Quillon::Scoring::Ranking", "name": "Ranks",
  "fields": { "score": { "asset": "Experience" }, "ranks": [
    { "name": "Bronze", "upperLimit": 100 }, { "name": "Silver", "upperLimit": 50 },
    { "name": "Gold", "upperLimit": 600 } ] } })";

// Loads seven documents together that point at each other by asset name: the ranking needs the
// score, the tag and the displays need the ranking, and the combo panel needs the combo. One
// broken link would appear in the error list.
TEST_F(ScoringContent, RanksTagsRechargeAndDisplaysLoad) {
  const auto errors = Load({
      {"xp.json", kXp},
      {"ranks.json", kRanks},
      {"silver.json", R"({ "kind": "asset", "type": "Quillon::Scoring::TagRankUnlock", "name": "AtSilver",
        "fields": { "ranking": { "asset": "Ranks" }, "level": 1 } })"},
      {"lives.json", R"({ "kind": "asset", "type": "Quillon::Scoring::RechargeableScore", "name": "Lives",
        "fields": { "id": 8, "rechargeLimit": 5, "rechargeValue": 1, "rechargeTime": 600 } })"},
      {"hud.json", R"({ "kind": "template", "root": { "name": "Hud", "components": [
        { "type": "engine::Text" },
        { "type": "Quillon::Scoring::ScoreDisplay", "fields": { "score": { "asset": "Experience" },
          "format": "{0:N0}", "animate": true, "animationTime": 0.5, "animationTrigger": "Pop" } },
        { "type": "Quillon::UI::FillDisplay" },
        { "type": "Quillon::Scoring::RankDisplay", "fields": { "ranking": { "asset": "Ranks" },
          "animateTime": 2, "slider": { "path": "Hud", "component": "Quillon::UI::FillDisplay" } } } ] } })"},
      {"combo.json", R"({ "kind": "asset", "type": "Quillon::Scoring::ComboScoring", "name": "Tricks",
        "fields": { "id": 9, "score": { "asset": "Experience" }, "maxCombo": 5 } })"},
      {"panels.json", R"({ "kind": "template", "root": { "name": "Panels", "components": [
        { "type": "Quillon::Scoring::RankUpDisplay", "fields": { "ranking": { "asset": "Ranks" },
          "autoHide": true } },
        { "type": "Quillon::Scoring::ComboDisplay", "fields": { "combo": { "asset": "Tricks" },
          "showWithAnimation": false } } ] } })"},
  });
  // The message is evaluated only when the assertion fails, and then there is a first error to
  // print.
  ASSERT_TRUE(errors.empty()) << errors[0];
  const Ranking& ranks = *library.assets().Find<Ranking>("Ranks");
  // Silver has been raised from 50 to Bronze's 100, so authored rankings get the same treatment as
  // ones built in code.
  EXPECT_EQ(ranks.ranks[1].upperLimit, 100) << "limits never decrease";
  // The index comes from the position in the authored list.
  EXPECT_EQ(ranks.ranks[2].Index, 2);
  const auto& tag = *library.assets().Find<TagRankUnlock>("AtSilver");
  // Comparing addresses shows that the reference leads to the registered asset itself and not to a
  // copy of it.
  EXPECT_EQ(tag.ranking.get(), &ranks);
  EXPECT_EQ(tag.level, 1);
  const auto& lives = *library.assets().Find<RechargeableScore>("Lives");
  EXPECT_EQ(lives.rechargeTime, 600);
  // The fields are read from the template's own components, without making an instance of it.
  engine::SceneObject& hud = *library.FindTemplate("Hud");
  const ScoreDisplay& shown = *hud.GetComponent<ScoreDisplay>();
  EXPECT_EQ(shown.score.get(), library.assets().Find<Score>("Experience"));
  EXPECT_EQ(shown.animationTrigger, "Pop");
  EXPECT_EQ(shown.format, "{0:N0}");
  const RankDisplay& bar = *hud.GetComponent<RankDisplay>();
  // The authored path names the root, "Hud", so the slider resolves to the FillDisplay on the same
  // object as the rank bar.
  EXPECT_EQ(bar.slider.get(), hud.GetComponent<UI::FillDisplay>());
  EXPECT_EQ(bar.animateTime, 2);
  engine::SceneObject& panels = *library.FindTemplate("Panels");
  // Both panels are reached through one template, yet each is linked to its own asset: the rank
  // panel to the ranking, the combo panel to the chain.
  EXPECT_EQ(panels.GetComponent<RankUpDisplay>()->ranking.get(), &ranks);
  EXPECT_TRUE(panels.GetComponent<RankUpDisplay>()->autoHide);
  EXPECT_EQ(panels.GetComponent<ComboDisplay>()->combo.get(), library.assets().Find<ComboScoring>("Tricks"));
  EXPECT_FALSE(panels.GetComponent<ComboDisplay>()->showWithAnimation);
}

// A period of 0 is refused at loading, while the 600 in the test above is accepted. The author
// gets exactly one error, which names the document, the path of the field and the smallest value
// allowed.
TEST_F(ScoringContent, ARechargePeriodUnderASecondFailsItsDocument) {
  const auto errors = Load({{"lives.json", R"({ "kind": "asset",
      "type": "Quillon::Scoring::RechargeableScore", "name": "Lives",
      "fields": { "id": 8, "rechargeLimit": 5, "rechargeValue": 1, "rechargeTime": 0 } })"}});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("lives.json: fields.rechargeTime"));
  EXPECT_THAT(errors[0], HasSubstr("at least 1 second"));
}

}  // namespace
}  // namespace Quillon::Scoring
