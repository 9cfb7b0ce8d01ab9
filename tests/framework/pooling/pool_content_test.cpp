// Pools, pooled templates and their triggers authored in JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/pooling/destroy.h"
#include "framework/pooling/pool_manager.h"
#include "support/content_errors.h"

namespace Quillon::Pooling {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const char* kTile = R"({ "kind": "template", "root": { "name": "Tile", "components": [
  { "type": "Poolable" },
  { "type": "Destroy", "fields": { "destroyAfterSeconds": true, "seconds": 0.5 } } ] } })";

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
  ASSERT_THAT(
      test_support::ErrorTexts(library.Load({{"tile.json", kTile}, {"row.json", Scene(R"(["Destroy"])")}})),
      IsEmpty());
  h.LoadSceneNow("Row");
  Pool& pool = *h->objects().Find("Tiles")->GetComponent<Pool>();
  EXPECT_EQ(pool.hideMode, Pool::HideMode::POSITION);
  EXPECT_EQ(pool.updateInterval, 2);
  EXPECT_THAT(pool.CachedTypeNames(), ElementsAre("Quillon::Pooling::Destroy"));
  EXPECT_EQ(pool.TotalPoolableCount(), 3);
  Destroy* spawned = pool.Spawn<Destroy>();
  ASSERT_NE(spawned, nullptr);
  EXPECT_TRUE(spawned->GetComponent<Poolable>()->IsCached<Destroy>());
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
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("row.json: objects[0].components[0].fields.cachedTypes"));
}

}  // namespace
}  // namespace Quillon::Pooling
