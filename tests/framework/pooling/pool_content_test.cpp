// Pools, pooled templates and their triggers authored in JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/events/message_receiver.h"
#include "framework/pooling/destroy.h"
#include "framework/pooling/pool_manager.h"
#include "framework/pooling/spawner.h"
#include "support/content_errors.h"

namespace Quillon::Pooling {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A tile that returns itself to its pool half a second after it spawns.
const char* kTile = R"({ "kind": "template", "root": { "name": "Tile", "components": [
  { "type": "Poolable" },
  { "type": "Destroy", "fields": { "destroyAfterSeconds": true, "seconds": 0.5 } } ] } })";

// Splices cachedTypes in as raw JSON, so the caller passes a whole array such as ["Destroy"]. The
// numeric hideMode 1 is read back as POSITION.
std::string Scene(const std::string& cachedTypes) {
  return R"({ "kind": "scene", "name": "Row", "objects": [ { "name": "Tiles", "components": [
    { "type": "Pool", "fields": { "poolableTemplate": { "template": "Tile", "component": "Poolable" },
      "desiredSize": 3, "maxSize": 4, "hideMode": 1, "updateInterval": 2,
      "cachedTypes": )" +
         cachedTypes + R"( } } ] } ] })";
}

TEST(PoolContent, AuthoredPoolFillsFromItsTemplateAndItsCopiesReturnThemselves) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  // The scene refers to the template by its name, Tile, and not by its document's name. Loading
  // must give no errors before the scene is opened, since the lines after it dereference what they
  // find.
  ASSERT_THAT(
      test_support::ErrorTexts(library.Load({{"tile.json", kTile}, {"row.json", Scene(R"(["Destroy"])")}})),
      IsEmpty());
  h.LoadSceneNow("Row");
  Pool& pool = *h->objects().Find("Tiles")->GetComponent<Pool>();
  EXPECT_EQ(pool.hideMode, Pool::HideMode::POSITION);
  EXPECT_EQ(pool.updateInterval, 2);
  // The document wrote the short name Destroy; the pool reports the qualified one.
  EXPECT_THAT(pool.CachedTypeNames(), ElementsAre("Quillon::Pooling::Destroy"));
  EXPECT_EQ(pool.TotalPoolableCount(), 3);
  Destroy* spawned = pool.Spawn<Destroy>();
  ASSERT_NE(spawned, nullptr);
  EXPECT_TRUE(spawned->GetComponent<Poolable>()->IsCached<Destroy>());
  // Matches the half second authored in the tile, so the copy's own timer is what returns it.
  h.StepSeconds(0.5);
  EXPECT_FALSE(spawned->GetComponent<Poolable>()->Alive());
  EXPECT_EQ(pool.spawnedCount, 0);
}

TEST(PoolContent, CachedTypesMustNameRegisteredComponents) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  auto errors = test_support::ErrorTexts(
      library.Load({{"tile.json", kTile}, {"row.json", Scene(R"(["NoSuchThing"])")}}));
  // Asserted rather than expected because the next line reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("row.json: objects[0].components[0].fields.cachedTypes"));
}

// A button whose authored reaction drops crates through a spawner's operation
// with two parameters, written as an array of its two arguments.
std::string DropScene(const std::string& argument) {
  // The outer array of the argument holds one element for each parameter: in [[[1, 0, 0]], 0] the
  // first is a list of one position and the second a float. The button is the second object, hence
  // objects[1] in the error paths expected below.
  return R"({ "kind": "scene", "name": "Yard", "objects": [
    { "name": "Placer", "components": [ { "type": "Spawner",
      "fields": { "templateToSpawn": { "template": "Crate" } } } ] },
    { "name": "Button", "components": [ { "type": "Quillon::Events::MessageReceiver", "fields": { "key": "drop",
      "onTrigger": [ { "target": { "path": "Placer", "component": "Spawner" },
        "operation": "SpawnAtPositions", "argument": )" +
         argument + R"( } ] } } ] } ] })";
}
// The crate has no Poolable; the spawner's template is a plain object.
const char* kCrate = R"({ "kind": "template", "root": { "name": "Crate" } })";

TEST(SpawnerContent, AnAuthoredReactionSpawnsAtEachOfThreePositionsInOneFrame) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  ASSERT_THAT(
      test_support::ErrorTexts(library.Load(
          {{"crate.json", kCrate}, {"yard.json", DropScene("[[[1, 0, 0], [2, 0, 0], [3, 0, 5]], 0]")}})),
      IsEmpty());
  h.LoadSceneNow("Yard");
  auto& spawner = *h->objects().Find("Placer")->GetComponent<Spawner>();
  auto& button = *h->objects().Find("Button")->GetComponent<Events::MessageReceiver>();
  // The message must equal the receiver's authored key for its reaction to run. No step follows,
  // so all three crates must exist when the call returns.
  button.TriggerMessage("drop");
  std::vector<engine::Vector3> positions;
  // The matcher below also checks order: crates must be listed in the order of the authored
  // positions. The cast to a reference throws if an entry is not a scene object.
  for (const auto& spawned : spawner.cleanupObjects)
    positions.push_back(dynamic_cast<engine::SceneObject&>(*spawned.get()).transform().position());
  EXPECT_THAT(positions,
              ElementsAre(engine::Vector3(1, 0, 0), engine::Vector3(2, 0, 0), engine::Vector3(3, 0, 5)));
  EXPECT_THAT(h.logs().Messages(engine::LogLevel::Error), IsEmpty());
}

TEST(SpawnerContent, ArgumentsOfTheWrongCountOrKindFailTheDocument) {
  // The first two cases have the wrong number of arguments and fail at the operation lookup, which
  // counts the outer elements. The last two have the right number but a bad value, so the path
  // goes on to the culprit: argument[0][0] is the first position, short of one number, and
  // argument[1] is text where a float belongs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[[[1, 0, 0]]]",
       "yard.json: objects[1].components[0].fields.onTrigger[0].argument: reaction 0 of field 'onTrigger' of "
       "MessageReceiver: 'Placer' (Spawner) has no operation 'SpawnAtPositions' taking 1 argument (it has "
       "SpawnAtPositions(array of vector3, float))"},
      {"[[[1, 0, 0]], 0, 1]", "has no operation 'SpawnAtPositions' taking 3 arguments"},
      {"[[[1, 0]], 0]", "yard.json: objects[1].components[0].fields.onTrigger[0].argument[0][0]"},
      {"[[[1, 0, 0]], \"soon\"]", "yard.json: objects[1].components[0].fields.onTrigger[0].argument[1]"},
  };
  for (const auto& [argument, expected] : cases) {
    SCOPED_TRACE(argument);
    // A fresh world and library for each case, so nothing loaded by an earlier one can affect the
    // error count.
    engine::HeadlessWorld h;
    engine::AssetRegistry assets;
    engine::ContentLibrary library{h.world(), assets};
    auto errors =
        test_support::ErrorTexts(library.Load({{"crate.json", kCrate}, {"yard.json", DropScene(argument)}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(expected));
  }
}

}  // namespace
}  // namespace Quillon::Pooling
