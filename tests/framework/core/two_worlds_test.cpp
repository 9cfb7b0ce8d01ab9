// Everything the framework keeps for a running application belongs to its
// world: two worlds, side by side or one after the other, never see each
// other's keys, assets, singletons, loading tasks or entity registrations.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/net/net_test_support.h"
#include "engine/testing/headless_world.h"
#include "framework/core/application_manager.h"
#include "framework/core/asset_manager.h"
#include "framework/core/entity.h"
#include "framework/core/key.h"
#include "framework/core/loading_task.h"
#include "framework/core/sequence_manager.h"

namespace Quillon {
namespace {
using engine::HeadlessWorld;
using engine::net_test::TempDir;
using engine::net_test::WriteFile;

void WriteKey(const std::filesystem::path& resources, const char* name, int id) {
  WriteFile(resources / (std::string(name) + ".json"),
            std::string(R"({ "kind": "asset", "type": "Quillon::Key", "name": ")") + name +
                R"(", "fields": { "id": )" + std::to_string(id) + " } }");
}

// Starts an application in `h` whose built-in resources are the keys of `folder`.
void StartUp(HeadlessWorld& h, const std::filesystem::path& folder) {
  AssetManager::Initialize(folder);
  h.CreateObject("Assets").AddComponent<AssetManager>();
  h.Step();
}

class Task final : public ITask {
 public:
  std::string TaskKey() const override { return "Loading"; }
  std::string TaskMessage() const override { return "working"; }
  int TotalTasks() const override { return 2; }
  int CompletedTasks() const override { return 1; }
};

TEST(TwoWorlds, SideBySideNeitherSeesTheOther) {
  TempDir dir;
  WriteKey(dir / "a", "Ice", 1);
  WriteKey(dir / "b", "Fire", 2);
  auto a = std::make_unique<HeadlessWorld>();
  StartUp(*a, dir / "a");
  Task task;
  TaskObserver::RegisterTask(task);
  SequenceManager* sequenceA = SequenceManager::Instance();
  Entity hero("Hero", 7);
  engine::SceneObject& player = a->CreateObject("Player");
  Entity::RegisterEntity(hero, player);

  auto b = std::make_unique<HeadlessWorld>();  // now the current world
  EXPECT_FALSE(AssetManager::ResourcesLoaded());
  EXPECT_TRUE(Key::AllKeys().empty());
  EXPECT_EQ(Key::GetKey(1), nullptr);
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
  EXPECT_TRUE(Entity::FindEnityObjects(hero).empty());
  SequenceManager* sequenceB = SequenceManager::Instance();
  EXPECT_NE(sequenceB, sequenceA);
  EXPECT_EQ(sequenceB->gameObject().scene(), &b->world().scenes().survivorsScene());
  StartUp(*b, dir / "b");
  ASSERT_TRUE(Key::ready());
  EXPECT_EQ(Key::GetKey(2)->GetName(), "Fire");
  EXPECT_EQ(Key::GetKey(1), nullptr);
  b->world().NotifyQuit();
  EXPECT_EQ(SequenceManager::Instance(), nullptr);

  b.reset();  // `a` is current again, untouched by everything `b` did
  EXPECT_TRUE(Key::ready());
  ASSERT_EQ(Key::AllKeys().size(), 1u);
  EXPECT_EQ(Key::GetKey(1)->GetName(), "Ice");
  EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);
  EXPECT_EQ(SequenceManager::Instance(), sequenceA) << "not quitting: only b quit";
  ASSERT_EQ(Entity::FindEnityObjects(hero).size(), 1u);
  TaskObserver::DeregisterTask(task);
}

TEST(TwoWorlds, OneAfterTheOtherTheSecondStartsClean) {
  TempDir dir;
  WriteKey(dir / "a", "Ice", 1);
  {
    HeadlessWorld first;
    StartUp(first, dir / "a");
    ASSERT_TRUE(AssetManager::AssetsReady());
    ApplicationManager::Instance()->Pause();
    first->NotifyQuit();
  }
  HeadlessWorld second;
  EXPECT_FALSE(AssetManager::ResourcesLoaded());
  EXPECT_FALSE(AssetManager::AssetsReady());
  EXPECT_TRUE(AssetManager::allResources().empty());
  EXPECT_FALSE(Key::ready());
  EXPECT_FALSE(ApplicationManager::paused());
  EXPECT_NE(ApplicationManager::Instance(), nullptr) << "the quitting flag was the first world's";
  StartUp(second, dir / "a");  // the same resources load again, into this world
  ASSERT_TRUE(Key::ready());
  EXPECT_EQ(Key::GetKey(1)->GetName(), "Ice");
}

}  // namespace
}  // namespace Quillon
