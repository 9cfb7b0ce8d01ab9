/*
 * Checks how the generator lays out, moves, recycles and rebuilds the row, and how it keeps speed,
 * completion and best results. Tests fill the layout first, then Open builds the row and Start
 * sets it moving; frames stepped without Start must leave everything in place. Two collections
 * matter: tiles holds what can be landed on, while the static scrollObjects also holds empty slots
 * and scenery. A tile's Index is its place in the layout, which differs from its place in tiles
 * once entries are empty or recycled.
 */
#include "game/run/scroll_map_generator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/persistence/persistent_data.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_object_list.h"
#include "run_fixture.h"

namespace run_test {
namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using RowGeneration = RunFixture;

// The generation point lies 40 ahead and a tile is 2 long, giving 20 slots. Those from z -10 to -2
// lie before the origin and stay empty, which leaves 15 for the layout, from z 0 to 28.
TEST_F(RowGeneration, EmptySlotsFillTheRowBehindZeroAndTheLayoutStartsThere) {
  PlainLayout(30);
  Open();
  EXPECT_EQ(generator->index, 15);
  EXPECT_EQ(generator->TileSpawnCount(), 20);
  std::vector<float> expected;
  for (int i = 0; i < 15; ++i) expected.push_back(2.0f * i);
  EXPECT_THAT(TileZs(), ElementsAreArray(expected));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(generator->tiles[static_cast<size_t>(i)]->Index(), i);
  // The five empty slots scroll too: every registered object, oldest first.
  std::vector<float> all;
  for (const auto& object : ScrollMapGenerator::scrollObjects())
    all.push_back(object->transform().position().z);
  ASSERT_EQ(all.size(), 20u);
  EXPECT_THAT(std::vector<float>(all.begin(), all.begin() + 5), ElementsAre(-10, -8, -6, -4, -2));
  EXPECT_EQ(generator->lastTile.get(), generator->tiles.back().get());
  EXPECT_EQ(generator->StartTile(), generator->tiles.front().get());
  EXPECT_EQ(generator->GetTileAfter(generator->tiles[3].get()), generator->tiles[4].get());
  EXPECT_EQ(generator->GetTileAfter(generator->tiles.back().get()), nullptr);
}

// The empty entry still takes up its slot at z 2, so the second tile stands at 4 with layout index
// 2. Five slots before the origin and three entries make eight scroll objects.
TEST_F(RowGeneration, EmptyLayoutEntriesScrollButAreNeverLandedOn) {
  level.map = {plain.kind.get(), empty.kind.get(), plain.kind.get()};
  Open();
  EXPECT_EQ(generator->index, 3);  // a short layout spawns every entry and then nothing
  EXPECT_THAT(TileZs(), ElementsAre(0, 4));
  EXPECT_EQ(generator->tiles[1]->Index(), 2);
  EXPECT_EQ(ScrollMapGenerator::scrollObjects().size(), 8u);
}

TEST_F(RowGeneration, NothingMovesWhileTheRunIsNotPlaying) {
  PlainLayout(30);
  // A background speed above zero, so the scenery would move if the run counted as playing.
  theme.bgScrollSpeed = 1;
  Open();
  engine::SceneObject& scenery = h.CreateObject("Hill");
  scenery.AddComponent<ScrollObject>().isBackground = true;
  h.Step(30);
  EXPECT_EQ(TileZs().front(), 0);
  EXPECT_EQ(scenery.transform().position().z, 0);
  EXPECT_EQ(generator->ScrollAmount(), engine::Vector3(0, 0, 0));
}

TEST_F(RowGeneration, TilesBehindTheBoundsAreRecycledAndTheRowStaysEvenlySpaced) {
  PlainLayout(100);
  Open();
  Start();
  // 2 tiles per second of 2 units: 4 units per second; 3 seconds move the row 12 units.
  h.StepSeconds(3.0);
  const std::vector<float> zs = TileZs();
  for (size_t i = 1; i < zs.size(); ++i) EXPECT_NEAR(zs[i] - zs[i - 1], 2.0f, 1e-3f) << i;
  // A tile starts at twice its index and has moved 12 back. Entry 0 would be at -12, behind the
  // back face at -11, so entry 1 at -10 is now the front.
  EXPECT_NEAR(zs.front(), 0.0f - 12.0f + 2.0f * (generator->tiles.front()->Index()), 1e-3f);
  EXPECT_GT(zs.front(), -11.0f);                               // behind the back face nothing stays
  EXPECT_EQ(ScrollMapGenerator::scrollObjects().size(), 20u);  // one slot spawned per slot recycled
  // The five empty slots and entry 0 have gone, and six new entries were spawned in their place.
  EXPECT_EQ(generator->index, 15 + 6);
  EXPECT_EQ(generator->tiles.back()->Index(), generator->index - 1);
}

TEST_F(RowGeneration, LoopingSceneryWrapsForwardAndBackgroundTakesTheThemeStep) {
  PlainLayout(100);
  theme.bgScrollSpeed = 1;
  Open();
  engine::SceneObject& cloud = h.CreateObject("Cloud");
  // Half a unit in front of the back face, so a row step of 1 is enough to take it past.
  cloud.transform().SetPosition({3, 1, -10.5f});
  cloud.AddComponent<ScrollObject>().looping = true;
  engine::SceneObject& hill = h.CreateObject("Hill");
  hill.AddComponent<ScrollObject>().isBackground = true;
  Start();
  h.Step(1, 0.25f);  // row step 1 unit, background 1 + 0.5 units
  // The background moves with the row and adds its own step: 0.25 s × 1 tile per second × 2 units
  // = 0.5 on top of 1.
  EXPECT_NEAR(hill.transform().position().z, -1.5f, 1e-4f);
  // -11.5 is behind the back face (-11): fmod(-11.5, -10) + 30 = 28.5.
  EXPECT_NEAR(cloud.transform().position().z, 28.5f, 1e-4f);
  EXPECT_EQ(cloud.transform().position().x, 3);
}

TEST_F(RowGeneration, SpeedRisesByBandsUpToTheLimitAndNeverFallsBelowTheBase) {
  PlainLayout(20);
  Open();
  int changes = 0;
  generator->OnSpeedChanged.Subscribe([&] { ++changes; });
  std::vector<float> speeds;
  for (int i = 0; i < 6; ++i) {
    generator->IncreaseScrollSpeed(0.1f);
    speeds.push_back(generator->scrollSpeed);
  }
  // Compared with a tolerance because repeated additions of 0.1 are not exact in floats. The sixth
  // rise stays at 2.5, the limit.
  EXPECT_THAT(speeds, testing::Pointwise(testing::FloatNear(1e-5f),
                                         std::vector<float>{2.1f, 2.2f, 2.3f, 2.4f, 2.5f, 2.5f}));
  EXPECT_FLOAT_EQ(generator->SpeedMultiplier(), 1.25f);
  // The event is raised for each call, even the sixth, which leaves the speed as it was.
  EXPECT_EQ(changes, 6);
  generator->IncreaseScrollSpeed(-5);
  // A large decrease stops at the theme's speed of 2 instead of going below zero.
  EXPECT_FLOAT_EQ(generator->scrollSpeed, 2.0f);
  generator->OnPlayerShoot();
  EXPECT_EQ(generator->scrollSpeed, 0);
  // A stopped row reports a multiplier of 1 and not 0 / 2 = 0.
  EXPECT_FLOAT_EQ(generator->SpeedMultiplier(), 1.0f);
  generator->IncreaseScrollSpeed(0.2f);
  generator->Next();  // every generation starts at the base speed
  EXPECT_FLOAT_EQ(generator->scrollSpeed, 2.0f);
  EXPECT_FLOAT_EQ(generator->SpeedMultiplier(), 1.0f);
}

// A character template: the movement component the row creates with each generation.
struct WithCharacter : RunFixture {
  // The template has to be set before Open, since the character is created along with the row. The
  // tag lets a test count the characters in the world.
  WithCharacter() {
    engine::SceneObject& root = h->objects().CreateTemplate("Character");
    root.SetTag("Player");
    root.AddComponent<PlayerMovement>();
    generator->playerTemplate = &root;
  }
  // Looks a tile up by layout index; the answer is null for an empty entry or one that is not in
  // the row at the moment.
  ScrollTile* TileAt(int layoutIndex) {
    for (const auto& t : generator->tiles)
      if (t->Index() == layoutIndex) return t.get();
    return nullptr;
  }
};

TEST_F(WithCharacter, CompletionFollowsTheCurrentTileAndTheBestIsSavedOnlyWhenHigher) {
  PlainLayout(25);
  Open();
  PlayerMovement* character = generator->player.get();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->CurrentTile(), generator->StartTile());
  // Puts the character on entry 9 directly, so completion can be checked without playing up to it.
  character->Continue(TileAt(9), TileAt(10));
  EXPECT_FLOAT_EQ(generator->CompletionPercent(), 9.0f / 20.0f);
  EXPECT_EQ(generator->NextTile(), TileAt(10));

  EXPECT_EQ(generator->BestCompletionPercent(), 0);
  generator->SaveScore();  // a first run saves anything above 0
  // The key is "Best" followed by the level's name, and 9 / 20 = 0.45.
  EXPECT_FLOAT_EQ(Quillon::PersistentData::GetFloat("BestLevel1"), 0.45f);
  character->Continue(TileAt(4), TileAt(5));
  // Entry 4 would be 4 / 20 = 0.2, which must not replace the stored 0.45.
  generator->SaveScore();
  EXPECT_FLOAT_EQ(generator->BestCompletionPercent(), 0.45f);
  score.SetPoints(150);
  // Completion is still below the best here, yet the score of 150 must be kept: the two records
  // are judged apart.
  generator->SaveScore();
  EXPECT_EQ(theme.TopScore(), 150);
}

TEST_F(WithCharacter, ContinueResumesSixBeforeTheEndOnCentreTiles) {
  PlainLayout(53);
  // 130 / 2 = 65 slots, less five before the origin, leave room for 60 entries, more than the 53
  // laid out.
  generator->generationPoint = {0, 0, 130};  // the whole layout is in view
  Open();
  ASSERT_EQ(generator->index, 53);
  // The character is beyond the resume point, so continuing has to take it back from entry 49 to
  // 53 - 6 = 47, leaving entries 47 to 52.
  generator->player->Continue(TileAt(49), TileAt(50));
  // Raised above the base so that the multiplier of 1 checked later proves a reset.
  generator->IncreaseScrollSpeed(0.3f);
  level.ContinueGame();
  ASSERT_GE(generator->tiles.size(), 2u);
  EXPECT_EQ(generator->tiles[0]->Index(), 47);
  EXPECT_EQ(generator->tiles[0]->data.get(), center.kind.get());
  EXPECT_EQ(generator->tiles[1]->data.get(), center.kind.get());
  EXPECT_EQ(generator->tiles[2]->data.get(), plain.kind.get());
  EXPECT_EQ(generator->player->CurrentTile(), generator->tiles[0].get());
  EXPECT_EQ(generator->player->NextTile(), generator->tiles[1].get());
  EXPECT_FLOAT_EQ(generator->SpeedMultiplier(), 1.0f);
  // The rebuild creates a new character, so the earlier one must be gone.
  EXPECT_EQ(h->objects().FindGameObjectsWithTag("Player").size(), 1u);
  EXPECT_EQ(generator->tiles.size(), 6u);
}

TEST_F(RowGeneration, ReusableScrollObjectsSurviveEveryRebuildAndOthersAreKilled) {
  PlainLayout(30);
  Open();
  engine::SceneObject& keep = h.CreateObject("Keep");
  ScrollObject& kept = keep.AddComponent<ScrollObject>();
  kept.reuseable = true;
  engine::SceneObject& drop = h.CreateObject("Drop");
  // A weak view of the object: it turns false when the object is destroyed, which is what the test
  // waits for.
  engine::Ref<ScrollObject> dropped = &drop.AddComponent<ScrollObject>();
  generator->Next();
  EXPECT_TRUE(ScrollObjectList::Contains(kept));
  h.Step();
  EXPECT_FALSE(dropped);  // not pooled: destroyed
  generator->Continue();
  EXPECT_TRUE(ScrollObjectList::Contains(kept));
  generator->CleanUp();
  EXPECT_TRUE(ScrollObjectList::Contains(kept));
  // Only the reusable object is left; the empty slots have been taken out along with the tiles.
  EXPECT_EQ(ScrollMapGenerator::scrollObjects().size(), 1u);
  EXPECT_EQ(generator->Map.get(), nullptr);
  EXPECT_EQ(generator->Theme.get(), nullptr);
  EXPECT_TRUE(generator->tiles.empty());
  EXPECT_EQ(generator->transform().position(), engine::Vector3(0, 0, -10));
}

TEST_F(RowGeneration, AnotherTryRebuildsTheRowFromTheStart) {
  PlainLayout(30);
  Open();
  Start();
  // Two seconds move the row 8 units, which recycles four slots and brings index to 19. The
  // rebuild therefore has real progress to undo when it returns to 15.
  h.StepSeconds(2.0);
  generator->Next();
  EXPECT_EQ(generator->index, 15);
  EXPECT_EQ(TileZs().front(), 0);
  EXPECT_EQ(generator->tiles.front()->Index(), 0);
  EXPECT_EQ(ScrollMapGenerator::scrollObjects().size(), 20u);
}

}  // namespace
}  // namespace run_test
