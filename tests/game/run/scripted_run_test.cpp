// Whole runs without a character: the test stands in for it, landing on the
// tiles and shooting, and the run is won or lost with its stages in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/run/finish_tile.h"
#include "game/run/pin.h"
#include "game/run/shoot_tile.h"
#include "run_fixture.h"

namespace run_test {
namespace {
using ::testing::ElementsAre;

struct ScriptedRun : RunFixture {
  ScriptedRun() {
    shoot = MakeKind<ShootTile>(h.world(), "Shoot", 111);
    finish = MakeKind<FinishTile>(h.world(), "Finish", 112);
    finish.root->GetComponent<FinishTile>()->endTimeout = 2;
    engine::SceneObject& pin = h->objects().CreateObject("Pin");
    pin.SetParent(finish.root, false);
    pin.AddComponent<Pin>();
    for (Kind* k : {&shoot, &finish}) MakePool(h.world(), *k->root, 4);
    // Eight tiles, a gap, the shot, the finish, and tiles to land beyond.
    PlainLayout(8);
    level.map.push_back(empty.kind.get());
    level.map.push_back(shoot.kind.get());
    level.map.push_back(finish.kind.get());
    for (int i = 0; i < 5; ++i) level.map.push_back(plain.kind.get());
  }
  // Lands on every tile up to the shooting tile, as the character would.
  void LandUpToTheShot() {
    for (const auto& tile : generator->tiles) {
      tile->CheckTile(Lander(), tile->Position());
      if (dynamic_cast<ShootTile*>(tile.get())) break;
    }
  }
  FinishTile* FinishInRow() {
    for (const auto& tile : generator->tiles)
      if (auto* f = dynamic_cast<FinishTile*>(tile.get())) return f;
    return nullptr;
  }
  Kind shoot, finish;
};

TEST_F(ScriptedRun, ARunIsWonWhenTheShotKnocksThePinsDown) {
  Open();
  Start();
  h.StepSeconds(0.5);
  EXPECT_LT(TileZs().front(), 0.0f);  // the row moves
  LandUpToTheShot();
  generator->OnPlayerShoot();
  FinishTile* target = FinishInRow();
  ASSERT_NE(target, nullptr);
  target->OnPlayerShoot();
  const std::vector<float> stopped = TileZs();
  h.StepSeconds(2.1);
  EXPECT_EQ(TileZs(), stopped);  // the row stands still after the shot
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Info, "Win = True"));
  generator->SaveScore();
  EXPECT_THAT(stages, ElementsAre("open", "start", "win", "end"));
  EXPECT_FALSE(level.Playing());
  EXPECT_EQ(exp.Value(), generator->Index() * ScrollMap::EXP_MULTIPLIER);
  level.CollectRewards(1);
  level.NextGame();  // one level, not completed by the row itself: another try
  EXPECT_THAT(stages, ElementsAre("open", "start", "win", "end", "collect", "next"));
  EXPECT_EQ(TileZs().front(), 0);
}

TEST_F(ScriptedRun, ALostRunCanBeContinuedOnceAndThenWon) {
  Open();
  Start();
  h.StepSeconds(0.5);
  level.LoseGame();  // a missed bounce
  EXPECT_FALSE(level.Playing());
  h.StepSeconds(0.5);
  const float frozen = TileZs().front();
  h.StepSeconds(0.5);
  EXPECT_EQ(TileZs().front(), frozen);  // nothing moves after the end
  ASSERT_FALSE(ScrollMap::UsedContinue());
  level.ContinueGame();
  EXPECT_TRUE(ScrollMap::UsedContinue());
  Start();
  LandUpToTheShot();
  generator->OnPlayerShoot();
  FinishInRow()->OnPlayerShoot();
  h.StepSeconds(2.1);
  EXPECT_THAT(stages, ElementsAre("open", "start", "lose", "end", "continue", "start", "win", "end"));
}

TEST_F(ScriptedRun, AShotThatLeavesAPinStandingLosesAndTheShotRowCanBeLeft) {
  finish.root->GetComponentInChildren<Pin>(true)->gameObject().SetActive(false);
  engine::SceneObject& standing = h->objects().CreateObject("Standing");
  standing.SetParent(finish.root, false);
  Open();
  Start();
  LandUpToTheShot();
  FinishTile* target = FinishInRow();
  ASSERT_NE(target, nullptr);
  target->OnPlayerShoot();
  target->pins.emplace_back(&standing.AddComponent<Pin>());  // a pin the shot missed
  h.StepSeconds(2.1);
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Info, "Win = False"));
  level.ExitGame();
  level.CleanUp();
  EXPECT_THAT(stages, ElementsAre("open", "start", "lose", "end", "exit"));
  EXPECT_TRUE(generator->tiles.empty());
  EXPECT_EQ(generator->Map.get(), nullptr);
}

}  // namespace
}  // namespace run_test
