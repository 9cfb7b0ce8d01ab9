#include "framework/pooling/pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/pooling/pool_manager.h"
#include "pool_test_support.h"

namespace Quillon::Pooling {
namespace {
using engine::HeadlessWorld;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using ::testing::ElementsAre;

constexpr const char* kMaxSize =
    "Pool attached to Tiles has reached its max size and is still trying to spawn";

TEST(Pool, SpawnsUpToItsMaxSizeThenAnswersNone) {
  struct Case {
    int32_t desired, max;
    int spawns;
    int32_t made, idle;
  };
  // A limit below the desired size only matters once the stack is empty.
  for (const Case c : {Case{10, 10, 11, 10, 0}, Case{10, 3, 11, 10, 0}, Case{2, 4, 5, 4, 0}}) {
    HeadlessWorld h;
    TileTemplate tile(h.world());
    Pool& pool = MakePool(h.world(), *tile.poolable, c.desired, c.max);
    EXPECT_EQ(pool.TotalPoolableCount(), c.desired);
    std::vector<Poolable*> out;
    for (int i = 0; i < c.spawns; ++i) out.push_back(pool.Spawn());
    EXPECT_EQ(out.back(), nullptr) << c.desired << "/" << c.max;
    EXPECT_NE(out[c.made - 1], nullptr);
    EXPECT_EQ(pool.spawnedCount, c.made);
    EXPECT_EQ(pool.maxSpawnedCount, c.made);
    EXPECT_EQ(static_cast<int32_t>(pool.pool.size()), c.idle);
    EXPECT_EQ(h.logs().Count(kMaxSize), static_cast<size_t>(c.spawns - c.made));
    EXPECT_EQ(pool.Spawn<Marker>(), nullptr);  // the generic form answers none too
  }
}

TEST(Pool, SpawnShowsThenPlacesThenNotifiesAndKillHidesThenNotifies) {
  std::vector<std::string> log;
  HeadlessWorld h;
  TileTemplate tile(h.world(), &log);
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
  log.clear();
  const Quaternion turned = glm::angleAxis(1.0f, Vector3{0, 1, 0});
  Poolable* copy = pool.Spawn(Vector3{0, 5, 0}, turned);
  ASSERT_NE(copy, nullptr);
  // Enabling sees the idle placement; the spawn sees the new one.
  EXPECT_THAT(log, ElementsAre("root enable y=1 active", "child enable y=2 active", "root spawn y=5 active",
                               "child spawn y=6 active"));
  EXPECT_TRUE(copy->Alive());
  EXPECT_EQ(copy->pool(), &pool);
  EXPECT_NEAR(copy->transform().rotation().w, turned.w, 1e-6f);
  log.clear();
  copy->Kill();
  EXPECT_THAT(log, ElementsAre("root disable y=5 inactive", "child disable y=6 inactive",
                               "root kill y=5 inactive", "child kill y=6 inactive"));
  EXPECT_FALSE(copy->Alive());
  EXPECT_EQ(pool.spawnedCount, 0);
  log.clear();
  copy->Kill();  // a second kill only warns
  EXPECT_TRUE(h.logs().Contains(LogLevel::Warning, "Tried to kill a dead poolable"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(pool.spawnedCount, 0);
  EXPECT_EQ(pool.pool.size(), 1u);
}

TEST(Pool, APositionWithoutRotationOrTheReversePlacesNothing) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 2);
  Poolable* a = pool.Spawn(Vector3{0, 5, 0}, std::nullopt);
  Poolable* b = pool.Spawn(std::nullopt, glm::angleAxis(1.0f, Vector3{0, 1, 0}));
  EXPECT_EQ(a->transform().position(), (Vector3{0, 1, 0}));
  EXPECT_EQ(b->transform().rotation(), Quaternion(1, 0, 0, 0));
  EXPECT_TRUE(a->Alive() && b->Alive());
}

TEST(Pool, SetActiveIsHonouredForMadeAndReplacedCopies) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 3);
  // The only idle copy was destroyed elsewhere: dropped, then one is made.
  h->objects().DestroyImmediate(pool.pool.back()->gameObject());
  Poolable* replaced = pool.Spawn(std::nullopt, std::nullopt, false);
  ASSERT_NE(replaced, nullptr);
  EXPECT_FALSE(replaced->gameObject().activeSelf());
  EXPECT_TRUE(replaced->Alive());
  Poolable* made = pool.Spawn(std::nullopt, std::nullopt, false);  // stack empty: made on demand
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->gameObject().activeSelf());
  EXPECT_EQ(pool.spawnedCount, 2);
  EXPECT_EQ(pool.TotalPoolableCount(), 2);
}

TEST(Pool, PositionModeKeepsIdleCopiesActiveFarAway) {
  std::vector<std::string> log;
  HeadlessWorld h;
  TileTemplate tile(h.world(), &log);
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 2, Pool::HideMode::POSITION);
  for (Poolable* idle : pool.GetPool()) {
    EXPECT_TRUE(idle->gameObject().activeInHierarchy());
    EXPECT_EQ(idle->transform().position(), Pool::hidePostiion);
  }
  log.clear();
  Poolable* copy = pool.Spawn(Vector3{0, 3, 0}, Quaternion(1, 0, 0, 0));
  EXPECT_THAT(log, ElementsAre("root spawn y=3 active", "child spawn y=4 active"));  // no second enable
  Poolable* unplaced = pool.Spawn();
  EXPECT_EQ(unplaced->transform().position(), Pool::hidePostiion);
  log.clear();
  copy->Kill();
  EXPECT_THAT(log, ElementsAre("root kill y=9000 active", "child kill y=9001 active"));
}

TEST(Pool, SizeConvergesByOneIdleCopyPerInterval) {
  HeadlessWorld h(0.25f);
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 5);
  std::vector<Poolable*> out;
  for (int i = 0; i < 5; ++i) out.push_back(pool.Spawn());
  h.Step(8);  // two intervals: nothing idle to shrink, copies out are kept
  EXPECT_EQ(pool.TotalPoolableCount(), 5);
  for (Poolable* p : out) p->Kill();
  // Every frame for eight seconds: the total steps down one at a time, at
  // least an interval apart, and stops at the desired size.
  std::vector<int32_t> totals{pool.TotalPoolableCount()};
  double lastChange = -1;
  for (int frame = 0; frame < 32; ++frame) {
    h.Step();
    if (pool.TotalPoolableCount() == totals.back()) continue;
    totals.push_back(pool.TotalPoolableCount());
    const double now = engine::Time::GameTime();
    if (lastChange >= 0) {
      EXPECT_GE(now - lastChange, 1.0);
    }
    lastChange = now;
  }
  EXPECT_THAT(totals, ElementsAre(5, 4, 3, 2));
  EXPECT_EQ(h->objects().FindObjectsOfType<Poolable>(true).size(), 2u);
  pool.desiredSize = 4;
  h.Step(4);
  EXPECT_EQ(pool.TotalPoolableCount(), 3);
  EXPECT_FALSE(pool.pool.back()->gameObject().activeSelf());  // grown hidden
}

TEST(Pool, WarmUpCachesOnceOnIdleCopiesAndOnCopiesMadeLater) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 3);
  Poolable* out = pool.Spawn();
  pool.WarmUpPool<Marker>();
  pool.WarmUpPool<Marker>();
  EXPECT_EQ(pool.cachedTypes.size(), 1u);
  EXPECT_FALSE(out->IsCached<Marker>());  // copies that are out are not touched
  EXPECT_TRUE(pool.pool.back()->IsCached<Marker>());
  Marker* fromIdle = pool.Spawn<Marker>();
  Marker* made = pool.Spawn<Marker>();  // made on demand, cached as it is made
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(fromIdle, fromIdle->GetComponent<Marker>());
  EXPECT_TRUE(made->GetComponent<Poolable>()->IsCached<Marker>());
  EXPECT_FALSE(h.logs().Contains("is already caching"));
}

TEST(PoolManager, OnDemandPoolIsFoundRegisteredAndFilledAtTheNextLookUp) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Poolable* first = PoolManager::Spawn(*tile.poolable);
  ASSERT_NE(first, nullptr);
  engine::SceneObject* made = h->objects().Find("Tile Pool");
  ASSERT_NE(made, nullptr);
  Pool& pool = *made->GetComponent<Pool>();
  EXPECT_FALSE(pool.initialized);
  EXPECT_FALSE(pool.populated);
  EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr);
  EXPECT_EQ(pool.TotalPoolableCount(), 1);

  Marker* second = PoolManager::Spawn<Marker>(*tile.poolable, Vector3{0, 4, 0}, Quaternion(1, 0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform().position(), (Vector3{0, 4, 0}));
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &pool);
  EXPECT_EQ(&PoolManager::GetPool(*tile.poolable), &pool);
  EXPECT_EQ(pool.TotalPoolableCount(), 11);  // filled to ten idle, then one taken
  h.Step();                                  // the first interval
  EXPECT_EQ(pool.TotalPoolableCount(), 10);
  EXPECT_EQ(pool.spawnedCount, 2);
}

TEST(PoolManager, InitializePoolsRegistersThePlacedPoolsOfTheTemplates) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  TileTemplate coin(h.world(), nullptr, "Coin");
  // Placed without a template when it woke: found by the scene search.
  Pool& placed = h.CreateObject("Placed").AddComponent<Pool>();
  placed.poolableTemplate = *coin.poolable;
  placed.desiredSize = 3;
  EXPECT_FALSE(placed.initialized);
  Poolable* templates[] = {tile.poolable, coin.poolable};
  PoolManager::InitializePools(templates);
  EXPECT_EQ(PoolManager::Find(*coin.poolable), &placed);
  EXPECT_EQ(placed.TotalPoolableCount(), 3);
  Pool* tiles = PoolManager::Find(*tile.poolable);
  ASSERT_NE(tiles, nullptr);  // made on demand, then initialised
  EXPECT_EQ(tiles->gameObject().GetName(), "Tile Pool");
  EXPECT_EQ(tiles->TotalPoolableCount(), 10);
}

TEST(PoolManager, DuplicatePoolIsDestroyedAndLeavesTheFirstRegistered) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& first = MakePool(h.world(), *tile.poolable, 1, 1);
  Pool& second = MakePool(h.world(), *tile.poolable, 1, 1, Pool::HideMode::DISABLE, "Again");
  const std::string message =
      "Only one instance of pool type Again can exist in the application, destroying the new pool now";
  EXPECT_TRUE(h.logs().Contains(LogLevel::Error, message));
  EXPECT_TRUE(
      h.logs().Contains(LogLevel::Error, "Exception in Quillon::Pooling::Pool on 'Again': " + message));
  EXPECT_FALSE(second.populated);
  engine::Ref<engine::SceneObject> again(second.gameObject());
  h.Step();
  EXPECT_FALSE(again);
  // The duplicate's end removed nothing: the first pool is still found.
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &first);
  EXPECT_EQ(PoolManager::Spawn(*tile.poolable)->pool(), &first);
  h->objects().DestroyImmediate(first.gameObject());
  EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr);
}

// A pool registered while its object was inactive never woke, so its end
// tells the registry nothing: the entry it leaves holds no place, and the
// next pool of the template registers instead of being refused.
TEST(PoolManager, APoolThatEndedBeforeItWokeLeavesNoEntryBehind) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  engine::SceneObject& asleep = h->objects().CreateObject("Asleep");
  asleep.SetActive(false);
  Pool& early = asleep.AddComponent<Pool>();
  early.poolableTemplate = *tile.poolable;
  early.desiredSize = 1;
  early.Initialize();
  ASSERT_EQ(PoolManager::Find(*tile.poolable), &early);
  h->objects().DestroyImmediate(asleep);
  EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr);
  Pool& next = MakePool(h.world(), *tile.poolable, 1, 1, Pool::HideMode::DISABLE, "Next");
  EXPECT_EQ(h.logs().Messages(LogLevel::Error), std::vector<std::string>{});
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &next);
  ASSERT_NE(PoolManager::Spawn(*tile.poolable), nullptr);
  EXPECT_EQ(next.spawnedCount, 1);
}

// Look-ups alternate between templates and outlive the pools they found: each
// answers the template's current pool, never one found for another template
// or one that has gone.
TEST(PoolManager, LookUpsFollowTemplatesAndPoolsThatComeAndGo) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  TileTemplate gem(h.world(), nullptr, "Gem");
  Pool& tiles = MakePool(h.world(), *tile.poolable, 1, 1);
  Pool& gems = MakePool(h.world(), *gem.poolable, 1, 1, Pool::HideMode::DISABLE, "Gems");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(PoolManager::Find(*tile.poolable), &tiles);
    EXPECT_EQ(PoolManager::Find(*gem.poolable), &gems);
  }
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &tiles);
  h->objects().DestroyImmediate(tiles.gameObject());
  EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr);
  Pool& again = MakePool(h.world(), *tile.poolable, 1, 1, Pool::HideMode::DISABLE, "Tiles again");
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &again);
  EXPECT_EQ(PoolManager::Spawn(*tile.poolable)->pool(), &again);
  EXPECT_EQ(PoolManager::Find(*gem.poolable), &gems);
}

// A spawn finds the template's pool through a note the registry keeps on the
// template. However the pool goes, the next spawn takes a copy of the pool
// registered then, never one of the pool that went (under ASan: never reads
// it). (The note of another world's registry is passed over: see below.)
TEST(PoolManager, SpawnsFollowThePoolRegisteredNowHoweverTheLastOneWent) {
  struct Case {
    const char* how;
    void (*end)(HeadlessWorld&, Pool&);
  };
  const Case cases[] = {
      {"destroyed at once",
       [](HeadlessWorld& h, Pool& pool) { h->objects().DestroyImmediate(pool.gameObject()); }},
      {"destroyed at the frame's end",
       [](HeadlessWorld& h, Pool& pool) {
         h->objects().Destroy(pool.gameObject());
         h.Step();
       }},
      {"its component alone destroyed",
       [](HeadlessWorld& h, Pool& pool) { h->objects().DestroyImmediate(pool); }},
  };
  for (const Case& c : cases) {
    HeadlessWorld h;
    TileTemplate tile(h.world());
    Pool& first = MakePool(h.world(), *tile.poolable, 2, 2);
    ASSERT_EQ(PoolManager::Spawn(*tile.poolable)->pool(), &first) << c.how;
    c.end(h, first);
    EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr) << c.how;
    Pool& second = MakePool(h.world(), *tile.poolable, 2, 2, Pool::HideMode::DISABLE, "Tiles again");
    EXPECT_EQ(PoolManager::Find(*tile.poolable), &second) << c.how;
    Poolable* copy = PoolManager::Spawn(*tile.poolable, Vector3{0, 3, 0}, Quaternion(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr) << c.how;
    EXPECT_EQ(copy->pool(), &second) << c.how;
    EXPECT_EQ(second.spawnedCount, 1) << c.how;
  }
}

TEST(PoolManager, EachWorldHasItsOwnPools) {
  auto a = std::make_unique<HeadlessWorld>();
  TileTemplate tile(a->world());
  Pool& pool = MakePool(a->world(), *tile.poolable, 1, 1);
  EXPECT_EQ(PoolManager::Find(*tile.poolable), &pool);
  {
    HeadlessWorld b;  // current while it lives
    EXPECT_EQ(PoolManager::Find(*tile.poolable), nullptr);
  }
}

TEST(Poolable, KillAfterReturnsTheCopyOnceAndNeverReachesItsNextLife) {
  HeadlessWorld h(0.25f);
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
  Poolable* copy = pool.Spawn();
  copy->KillAfter(1);
  h.Step(4);
  EXPECT_FALSE(copy->Alive());
  EXPECT_EQ(pool.Spawn(), copy);
  copy->KillAfter(1);
  h.Step(2);
  copy->Kill();  // killed early: the pending kill is dropped
  EXPECT_EQ(pool.Spawn(), copy);
  h.Step(4);
  EXPECT_TRUE(copy->Alive());
  EXPECT_FALSE(h.logs().Contains("Tried to kill a dead poolable"));
}

// The spawn and kill calls of a probes' log, without position and activity.
std::vector<std::string> SpawnAndKillCalls(const std::vector<std::string>& log) {
  std::vector<std::string> heard;
  for (const std::string& line : log) {
    const std::string head = line.substr(0, line.find(' ', line.find(' ') + 1));
    if (head.ends_with("spawn") || head.ends_with("kill")) heard.push_back(head);
  }
  return heard;
}

// The first spawn gathers what the copy holds then: room for the template's
// spawnables is made when the pool makes the copy, and a copy that was given
// more while idle is still heard in full; an inactive child is not.
TEST(Poolable, FirstSpawnGathersTheIdleCopyAsItIsThen) {
  struct Case {
    const char* what;
    void (*change)(engine::SceneObject& child, std::vector<std::string>* log);
    std::vector<std::string> firstLife;
  };
  const Case cases[] = {
      {"as made", nullptr, {"root spawn", "child spawn", "root kill", "child kill"}},
      {"two spawnables added to the child",
       [](engine::SceneObject& child, std::vector<std::string>* log) {
         for (const char* label : {"extra", "more"}) {
           Probe& probe = child.AddComponent<Probe>();
           probe.log = log;
           probe.label = label;
         }
       },
       {"root spawn", "child spawn", "extra spawn", "more spawn", "root kill", "child kill", "extra kill",
        "more kill"}},
      {"child made inactive",
       [](engine::SceneObject& child, std::vector<std::string>*) { child.SetActive(false); },
       {"root spawn", "root kill"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    HeadlessWorld h;
    TileTemplate tile(h.world(), &log);
    Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
    Poolable* idle = pool.GetPool().at(0);
    if (c.change) c.change(idle->gameObject().GetChild(0), &log);
    log.clear();
    ASSERT_EQ(pool.Spawn(), idle) << c.what;
    idle->Kill();
    const std::vector<std::string> heard = SpawnAndKillCalls(log);
    EXPECT_EQ(heard, c.firstLife) << c.what;
  }
}

// Breaks the copy from inside a spawn: destroys the given component.
class Breaker : public engine::ComponentOf<Breaker>, public ISpawnable {
 public:
  engine::Ref<engine::Component> victim;
  void OnSpawn() override {
    if (engine::Component* c = victim.get()) engine::World::Current().objects().DestroyImmediate(*c);
  }
  void OnKill() override {}
};

// The spawnables are gathered once; what was destroyed since is never
// called, what only moved away still is.
TEST(Poolable, SpawnablesDestroyedSinceTheGatheringAreSkipped) {
  struct Case {
    const char* what;
    bool breakDuringSpawn;
    void (*change)(HeadlessWorld&, engine::SceneObject& child);  // between the two lives
    std::vector<std::string> secondLife;
  };
  const Case cases[] = {
      {"child's probe destroyed",
       false,
       [](HeadlessWorld& h, engine::SceneObject& child) {
         h->objects().DestroyImmediate(*child.GetComponent<Probe>());
       },
       {"root spawn", "root kill"}},
      {"child destroyed",
       false,
       [](HeadlessWorld& h, engine::SceneObject& child) { h->objects().DestroyImmediate(child); },
       {"root spawn", "root kill"}},
      {"child moved out of the copy",
       false,
       [](HeadlessWorld&, engine::SceneObject& child) { child.SetParent(nullptr, true); },
       {"root spawn", "child spawn", "root kill", "child kill"}},
      {"child's probe destroyed by an earlier spawnable", true, nullptr, {"root spawn", "root kill"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    HeadlessWorld h;
    TileTemplate tile(h.world(), &log);
    tile.poolable->gameObject().AddComponent<Breaker>();
    Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
    Poolable* copy = pool.Spawn();
    engine::SceneObject& child = copy->gameObject().GetChild(0);
    copy->Kill();
    if (c.change) c.change(h, child);
    if (c.breakDuringSpawn) copy->GetComponent<Breaker>()->victim = child.GetComponent<Probe>();
    log.clear();
    ASSERT_EQ(pool.Spawn(), copy) << c.what;
    copy->Kill();
    const std::vector<std::string> heard = SpawnAndKillCalls(log);
    EXPECT_EQ(heard, c.secondLife) << c.what;
  }
}

}  // namespace
}  // namespace Quillon::Pooling
