/*
 * Checks how spawners turn templates into copies: at given positions, in a loop, by chance, from a
 * collection, or scattered in a shape. Each test builds a world with its templates and gets its
 * spawner from MakeSpawner. Copies are read back through cleanupObjects, the spawner's own list,
 * whose size and positions stand for what was spawned. The chance and collection tests take
 * scripted or seeded numbers, so their outcome repeats, while the shape test checks bounds.
 */
#include "framework/pooling/spawner.h"

#include <deque>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/pooling/random_spawner.h"
#include "pool_test_support.h"

namespace Quillon::Pooling {
namespace {
using engine::HeadlessWorld;
using engine::Vector3;

// Answers the given 32-bit draws in order, then zeros.
class ScriptedRandom : public engine::RandomSource {
 public:
  explicit ScriptedRandom(std::deque<uint32_t> draws) : draws_(std::move(draws)) {}
  uint32_t NextUint() override {
    if (draws_.empty()) return 0;
    const uint32_t next = draws_.front();
    draws_.pop_front();
    return next;
  }

 private:
  std::deque<uint32_t> draws_;
};

constexpr uint32_t kLow = 0x10000000u;   // Value() = 0.0625
constexpr uint32_t kHigh = 0xF0000000u;  // Value() = 0.9375

// The object is switched off before the component is added, so the spawner first enables with its
// template and pooling flag already set.
template <class S = Spawner>
S& MakeSpawner(HeadlessWorld& h, engine::SceneObject* original, bool pooled = false) {
  engine::SceneObject& object = h.CreateObject("Spawner");
  object.SetActive(false);
  S& spawner = object.AddComponent<S>();
  spawner.templateToSpawn = original;
  spawner.shouldPool = pooled;
  object.SetActive(true);
  return spawner;
}

// Entries can be scene objects or components, so a component is followed to the object that owns
// it. The entries must still be alive when this is called.
std::vector<Vector3> Positions(const std::vector<engine::Ref<engine::Object>>& spawned) {
  std::vector<Vector3> out;
  for (const auto& entry : spawned) {
    engine::Object* o = entry.get();
    auto* object = dynamic_cast<engine::SceneObject*>(o);
    if (!object) object = &dynamic_cast<engine::Component*>(o)->gameObject();
    out.push_back(object->transform().position());
  }
  return out;
}

// Frames of 0.25 s divide the one-second delay evenly, so each StepSeconds(1) covers one wait.
// With a delay the first copy still appears inside the call, which gives 1, 2 and then 3 copies.
TEST(Spawner, SpawnsAtEachPositionAtOnceOrOnePerDelay) {
  HeadlessWorld h(0.25f);
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  Spawner& spawner = MakeSpawner(h, &crate);
  const std::vector<Vector3> points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  spawner.SpawnAtPositions(points, 0);
  EXPECT_EQ(Positions(spawner.cleanupObjects), points);

  spawner.cleanupObjects.clear();
  spawner.SpawnAtPositions(points, 1);
  EXPECT_EQ(spawner.cleanupObjects.size(), 1u);
  h.StepSeconds(1);
  EXPECT_EQ(spawner.cleanupObjects.size(), 2u);
  h.StepSeconds(1);
  EXPECT_EQ(Positions(spawner.cleanupObjects), points);
}

// The pool holds two copies, so two pooled spawns use it up; the third spawn is switched to a
// plain crate and lands at index 2. Disabling the spawner must then treat the kinds differently:
// the pair goes back to the pool, the crate is destroyed.
TEST(Spawner, SelfCleanupGivesPooledCopiesBackAndDestroysPlainOnes) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 2);
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  Spawner& spawner = MakeSpawner(h, &tile.poolable->gameObject(), true);
  spawner.selfCleanup = true;
  spawner.Spawn();
  spawner.Spawn();
  spawner.shouldPool = false;
  spawner.Spawn(&crate);
  ASSERT_EQ(spawner.cleanupObjects.size(), 3u);
  EXPECT_EQ(pool.spawnedCount, 2);
  // A separate reference is kept because the cleanup empties the list; it turns false once the
  // crate is gone.
  engine::Ref<engine::Object> plain = spawner.cleanupObjects[2];
  spawner.gameObject().SetActive(false);
  h.Step();
  EXPECT_EQ(pool.spawnedCount, 0);
  EXPECT_EQ(pool.pool.size(), 2u);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(spawner.cleanupObjects.empty());
}

TEST(Spawner, PooledSpawnOfAnObjectUsesItsPoolAndRefusesATemplateWithoutOne) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  Spawner& spawner = MakeSpawner(h, nullptr, true);
  spawner.Spawn(&tile.poolable->gameObject());
  EXPECT_EQ(pool.spawnedCount, 1);
  EXPECT_EQ(spawner.Template(), &tile.poolable->gameObject());
  spawner.SetTemplate(&crate);
  EXPECT_TRUE(
      h.logs().Contains(engine::LogLevel::Warning,
                        "Spawner Spawner is set to pool but its template has no Poolable; the template is "
                        "not changed"));
  EXPECT_EQ(spawner.Template(), &tile.poolable->gameObject());
  // Still pooled after the refusal; the pool is at its limit, so nothing
  // comes back and nothing is kept.
  spawner.Spawn();
  EXPECT_EQ(spawner.poolableTemplate.get(), tile.poolable);
  EXPECT_EQ(pool.spawnedCount, 1);
  EXPECT_EQ(spawner.cleanupObjects.size(), 1u);
}

// A chance of 1 spawns on every call. One in 4 over 4000 calls should give about 1000 with a
// standard deviation near 27, so a margin of 100 still tells it from 1 in 3 or 1 in 5.
TEST(Spawner, RandomSpawnIsOneInTheChance) {
  HeadlessWorld h;
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  Spawner& spawner = MakeSpawner(h, &crate);
  for (int i = 0; i < 5; ++i) spawner.RandomSpawn(1);
  EXPECT_EQ(spawner.cleanupObjects.size(), 5u);
  spawner.cleanupObjects.clear();
  engine::SeededRandom seeded(7);
  for (int i = 0; i < 4000; ++i) spawner.RandomSpawn(4, seeded);
  EXPECT_NEAR(static_cast<double>(spawner.cleanupObjects.size()), 1000.0, 100.0);
}

TEST(Spawner, LoopSpawnsEveryRateUntilStopped) {
  HeadlessWorld h(0.25f);
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  Spawner& spawner = MakeSpawner(h, &crate);
  spawner.SetLoopSpawning(true);
  spawner.SetSpawnRate(0.5f);
  // Copies appear at 0, 0.5, 1 and 1.5 s, which makes four.
  spawner.Spawn();
  h.StepSeconds(1.5);
  EXPECT_EQ(spawner.cleanupObjects.size(), 4u);
  spawner.SetLoopSpawning(false);
  h.StepSeconds(1.5);
  EXPECT_EQ(spawner.cleanupObjects.size(), 5u);  // the one already scheduled, then no more
}

// Attempts 1 to 9 must take nothing from the script; if they did, the low draw would come up too
// early. The count restarts after the spawn at attempt 12, so 13 to 21 are silent again and 22
// takes the second low draw.
TEST(RandomSpawner, CountDelayWaitsForTheMinimumThenDrawsAgainstTheOdds) {
  HeadlessWorld h;
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  RandomSpawner& spawner = MakeSpawner<RandomSpawner>(h, &crate);
  spawner.spawnCountDelay = true;
  // Attempts 10 and 11 draw high (no spawn), 12 draws low (spawn); after it
  // the count starts again.
  h->Service<engine::RandomService>().SetSource(
      std::make_shared<ScriptedRandom>(std::deque<uint32_t>{kHigh, kHigh, kLow, kLow}));
  std::vector<size_t> counts;
  for (int attempt = 1; attempt <= 22; ++attempt) {
    spawner.Spawn();
    counts.push_back(spawner.cleanupObjects.size());
  }
  EXPECT_EQ(counts[8], 0u);   // attempt 9
  EXPECT_EQ(counts[10], 0u);  // attempt 11
  EXPECT_EQ(counts[11], 1u);  // attempt 12
  EXPECT_EQ(counts[20], 1u);  // the ninth attempt after it
  EXPECT_EQ(counts[21], 2u);  // the tenth: draws low
}

TEST(Spawner, ACollectionSpawnerDrawsItsTemplateAtEachSpawn) {
  HeadlessWorld h;
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  engine::SceneObject& barrel = h->objects().CreateTemplate("Barrel");
  TemplateCollection props;
  props.collection = {&crate, &barrel};
  Spawner& spawner = MakeSpawner(h, nullptr);
  spawner.spawnableType = Spawner::SpawnableType::COLLECTION;
  spawner.templateCollection = &props;
  // A draw of 1 picks the second entry and 0 the first, so the script gives barrel, crate, barrel.
  // The template argument above is null because the collection supplies the template.
  h->Service<engine::RandomService>().SetSource(
      std::make_shared<ScriptedRandom>(std::deque<uint32_t>{1, 0, 1}));
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    spawner.Spawn();
    names.push_back(spawner.cleanupObjects.back()->GetName());
  }
  EXPECT_THAT(names, ::testing::ElementsAre("Barrel(Clone)", "Crate(Clone)", "Barrel(Clone)"));
}

TEST(ShapeSpawner, ScattersInsideItsBoxAndThenKeepsAFixedPoint) {
  HeadlessWorld h;
  engine::SceneObject& crate = h->objects().CreateTemplate("Crate");
  ShapeSpawner& spawner = MakeSpawner<ShapeSpawner>(h, &crate);
  // The bounds below take the scale as the largest offset in either direction: x may run from 9 to
  // 11 around the anchor.
  spawner.transform().SetLocalScale({1, 2, 3});
  engine::SceneObject& anchor = h.CreateObject("Anchor");
  anchor.transform().SetPosition({10, 0, 0});
  spawner.SetSpawnPoint(anchor);
  for (int i = 0; i < 50; ++i) spawner.Spawn();
  for (const Vector3& p : Positions(spawner.cleanupObjects)) {
    EXPECT_LE(std::abs(p.x - 10), 1.0f);
    EXPECT_LE(std::abs(p.y), 2.0f);
    EXPECT_LE(std::abs(p.z), 3.0f);
  }
  anchor.transform().SetPosition({-50, 0, 0});  // no longer followed
  spawner.Spawn();
  EXPECT_LE(std::abs(Positions(spawner.cleanupObjects).back().x - 10), 1.0f);

  spawner.spawnShape = ShapeSpawner::Shape::SPHERE;
  spawner.SetSpawnPoint(Vector3{0, 0, 0});
  for (int i = 0; i < 50; ++i) spawner.Spawn();
  EXPECT_LE(glm::length(Positions(spawner.cleanupObjects).back()), 1.0f);
}

}  // namespace
}  // namespace Quillon::Pooling
