/*
 * Tests keys: named objects with an id that are registered, looked up, patched and used to save
 * values. Register fills the registry, InitializeAll then initialises the keys and marks the
 * registry ready, and actions asked for earlier wait until that moment. Registry and store entries
 * go by id, so several tests give two keys the same id on purpose. FakeAssets plays the asset
 * source at the end and shows the two steps of start-up, built-in keys first and then content.
 */
#include "framework/core/key.h"

#include <stdexcept>
#include <unordered_set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/core/key_startup.h"
#include "framework/core/key_state.h"
#include "key_test_support.h"

namespace Quillon {
namespace {
using engine::LogLevel;
using ::testing::ElementsAre;

TEST(KeyName, LeadingDecorationIsRemoved) {
  struct Case {
    const char* asset;
    const char* display;
  };
  // At most one decoration goes: a closed bracket group with the blanks after it, or a single
  // underscore. So "__Twice" keeps one underscore and "(a)(b) c" keeps its second group. A bracket
  // that is never closed, or one in mid-name, is left alone.
  for (Case c : {Case{"(Ice) Crystal", "Crystal"}, Case{"_Hidden", "Hidden"}, Case{"Plain", "Plain"},
                 Case{"(Ice)Crystal", "Crystal"}, Case{"(Ice) \t Crystal", "Crystal"},
                 Case{"__Twice", "_Twice"}, Case{"(Unclosed Crystal", "(Unclosed Crystal"},
                 Case{"(a)(b) c", "(b) c"}, Case{"", ""}, Case{"Mid (x) name", "Mid (x) name"}}) {
    Key key(c.asset, 1);
    EXPECT_EQ(key.Name(), c.display) << c.asset;
  }
}

TEST(KeyName, FollowsRenames) {
  Key key("(Ice) Crystal", 1);
  EXPECT_EQ(key.Name(), "Crystal");
  key.SetName("_Fire");
  EXPECT_EQ(key.GetName(), "_Fire");
  EXPECT_EQ(key.Name(), "Fire");
  // The display name must therefore follow the object's current name and not rely on being told by
  // Key::SetName.
  static_cast<engine::Object&>(key).SetName("Water");  // a rename that bypasses the key
  EXPECT_EQ(key.Name(), "Water");
}

TEST_F(KeyTest, SavedValuesLiveUnderTheKeyTextAndId) {
  Key key("Hero", 42);
  key.Save("Health", int32_t{5});
  // The store's name is the text followed by the id: "Health" and 42 give "Health42", so keys with
  // different ids do not share the entry.
  EXPECT_EQ(store.GetInt("Health42", -1), 5);
  EXPECT_EQ(std::get<int32_t>(key.savedData.at("Health")), 5);
  EXPECT_EQ(key.Load("Health", int32_t{9}), 5);
  key.Clear("Health");
  EXPECT_FALSE(store.HasKey("Health42"));
  // Clearing removes the store entry but leaves an empty one in savedData, so at() still finds it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(key.savedData.at("Health")));
  EXPECT_EQ(key.Load("Health", int32_t{9}), 9);

  key.Save("Speed", 1.5f);
  key.Save("Title", std::string("Sir"));
  EXPECT_FLOAT_EQ(store.GetFloat("Speed42"), 1.5f);
  EXPECT_EQ(key.Load("Title", std::string("none")), "Sir");
  // The default's type picks the typed read: a float entry read as an integer is the default.
  EXPECT_EQ(key.Load("Speed", int32_t{3}), 3);
}

TEST_F(KeyTest, UnsupportedSavedValuesThrowAndWriteNothing) {
  Key key("Hero", 42);
  struct Case {
    AnyValue value;
    const char* message;
  };
  for (const Case& c : {Case{true, "Saving data of type Boolean is not supported"},
                        Case{2.5, "Saving data of type Double is not supported"},
                        Case{engine::Vector3(1, 2, 3), "Saving data of type Vector3 is not supported"},
                        Case{std::monostate{}, "Saving data of type None is not supported"}}) {
    try {
      key.Save("X", c.value);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    try {
      // Load refuses the same types with the same message, judging by the default it is given.
      key.Load("X", c.value);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The type is checked before anything is written, so neither the store nor savedData keeps a
  // trace.
  EXPECT_FALSE(store.HasKey("X42"));
  EXPECT_TRUE(key.savedData.empty());
}

TEST_F(KeyTest, DuplicateIdKeepsTheFirstAndLogs) {
  Key first("Crystal", 7), second("(Fire) Gem", 7), other("Stone", 8);
  Register(first, second, other);
  // The message gives the raw name, decoration included, of the key that was turned away.
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Duplicate keys found on (Fire) Gem with ID 7"));
  EXPECT_EQ(logs.Messages(LogLevel::Error).size(), 1u);
  EXPECT_EQ(Key::GetKey(7), &first);
  EXPECT_THAT(Key::AllKeys(), ElementsAre(&first, &other));
}

TEST_F(KeyTest, LookUps) {
  struct Special : Key {
    using Key::Key;
  };
  Key a("(Ice) Crystal", 1), b("Crystal", 2);
  Special c("Crystal", 3);
  Register(a, b, c);
  EXPECT_EQ(Key::GetKey(2), &b);
  EXPECT_EQ(Key::GetKey(99), nullptr);
  EXPECT_EQ(Key::GetKey<Special>(3), &c);
  // Key 2 exists but is a plain Key, so the typed lookup gives nullptr instead of a wrong cast.
  EXPECT_EQ(Key::GetKey<Special>(2), nullptr);
  // By raw asset name, first in registration order.
  EXPECT_EQ(Key::GetKey(std::string_view("Crystal")), &b);
  // Only a whole raw name matches. That is also why b was found above although a, registered
  // earlier, is displayed as "Crystal".
  EXPECT_EQ(Key::GetKey(std::string_view("Ice")), nullptr);
  EXPECT_THAT(Key::FindAll<Special>(), ElementsAre(&c));
  EXPECT_EQ(Key::FindAll<Key>().size(), 3u);
  EXPECT_EQ(KeyId(&b), 2);
  // 0 stands for no key, so callers need no null check of their own.
  EXPECT_EQ(KeyId(nullptr), 0);
}

TEST_F(KeyTest, DestroyedKeyLeavesTheRegistry) {
  Key kept("Kept", 1);
  auto gone = std::make_unique<Key>("Gone", 2);
  Register(kept, *gone);
  Key copy(*gone);  // same id, never registered: its end changes nothing
  // Ending a registered key takes it out of the registry, which frees id 2 for the replacement
  // below.
  gone.reset();
  EXPECT_EQ(Key::GetKey(2), nullptr);
  EXPECT_THAT(Key::AllKeys(), ElementsAre(&kept));
  Key replacement("Replacement", 2);
  Register(replacement);
  EXPECT_EQ(Key::GetKey(2), &replacement);
  EXPECT_FALSE(logs.Contains(LogLevel::Error, "Duplicate keys found on Replacement with ID 2"));
}

// Notes each initialisation in a shared journal, after the base class has done its part, so that
// its place among the queued actions can be checked.
struct CountingKey : Key {
  using Key::Key;
  std::vector<std::string>* journal = nullptr;
  void Initialize() override {
    Key::Initialize();
    journal->push_back("init " + GetName());
  }
};

TEST_F(KeyTest, KeysReadyRunsEachActionOnceAfterEveryInitialize) {
  std::vector<std::string> journal;
  CountingKey a("A", 1), b("B", 2);
  a.journal = b.journal = &journal;
  Register(a, b);
  int raised = 0;
  Key::OnKeysReady().Subscribe([&] { ++raised; });
  Key::InvokeOnKeysReady([&] { journal.push_back("early"); });
  Key::InvokeOnKeysReady([&] {
    // Asked for while the registry announces itself: runs at once, not never.
    Key::InvokeOnKeysReady([&] { journal.push_back("nested"); });
  });
  Key::InvokeOnKeysReady({});  // an empty action is ignored
  EXPECT_FALSE(Key::ready());
  EXPECT_TRUE(journal.empty());

  // Both keys are initialised in registration order before the queued actions run, so an action
  // may rely on every registered key.
  Key::InitializeAll();
  EXPECT_TRUE(Key::ready());
  EXPECT_THAT(journal, ElementsAre("init A", "init B", "early", "nested"));
  Key::InvokeOnKeysReady([&] { journal.push_back("late"); });
  EXPECT_EQ(journal.back(), "late");

  Key::InitializeAll();  // keys initialise again, but ready is announced only once
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "early"), 1);
}

TEST_F(KeyTest, PatchRenamesTheRegisteredKey) {
  Key registered("Old name", 5);
  Register(registered);
  Key patch("(New) name", 5);
  // Called on the unregistered patch; the registered key with the same id 5 takes over its name.
  EXPECT_TRUE(patch.ApplyPatch());
  EXPECT_EQ(registered.GetName(), "(New) name");
  EXPECT_EQ(registered.Name(), "name");
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Patched object (New) name"));

  Key quiet("Quiet", 5);
  quiet.debug = false;
  logs.Clear();
  EXPECT_TRUE(quiet.ApplyPatch());
  EXPECT_TRUE(logs.Messages().empty());
}

TEST_F(KeyTest, PatchWithoutRegisteredKeyChangesNothing) {
  Key registered("Registered", 5);
  Register(registered);
  Key patch("Stray", 6);
  EXPECT_FALSE(patch.ApplyPatch());
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Can't apply patch to Stray as no object exists with ID 6"));
  // The success message must not appear after a failed patch.
  EXPECT_FALSE(logs.Contains("Patched object Stray"));
  EXPECT_EQ(registered.GetName(), "Registered");
  EXPECT_EQ(Key::GetKey(6), nullptr);
}

// A key whose one value lives under "Count" and its id. The calls name Key:: because the overrides
// without arguments hide the base versions that take a text and a value.
struct Counter : StateKey {
  using StateKey::StateKey;
  int32_t value = 0;
  void Load() override { value = Key::Load("Count", int32_t{0}); }
  void Save() override { Key::Save("Count", value); }
};

TEST_F(KeyTest, StateKeysLoadWhenInitialisedUnlessTheyOptOut) {
  // The numbers in the names are the ids of the two keys created below, so each finds its own
  // entry.
  store.SetInt("Count1", 4);
  store.SetInt("Count2", 6);
  Counter loads("Loads", 1), stays("Stays", 2);
  stays.autoLoad = false;
  Register(loads, stays);
  Key::InitializeAll();
  EXPECT_EQ(loads.value, 4);
  // Stays at 0 although the store holds 6, because this key opted out of loading.
  EXPECT_EQ(stays.value, 0);

  // The patch shares id 1 with loads and carries its autoLoad setting over to it.
  Counter patch("Loads", 1);
  patch.autoLoad = false;
  EXPECT_TRUE(patch.ApplyPatch());
  EXPECT_FALSE(loads.autoLoad);
}

TEST_F(KeyTest, KeyFieldsCompareByTheKeyTheyReferTo) {
  Key ice("Ice", 1), fire("Fire", 2);
  Register(ice, fire);
  KeyField a{"Ice", "g1", 1}, b{"other name", "g2", 1}, c{"", "", 2}, unregistered1{"", "", 50},
      unregistered2{"", "", 51};
  EXPECT_EQ(KeyOf(a), &ice);
  // Equal although the names and texts differ, because both fields lead to the key with id 1.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  // Ids 50 and 51 lead to no key, and two fields without a key compare equal.
  EXPECT_TRUE(unregistered1 == unregistered2);
  std::hash<KeyField> hash;
  EXPECT_EQ(hash(a), hash(b));
  std::unordered_set<KeyField> set{a, b, c};
  // Equal fields must hash alike for this to work: a and b fall together and c remains, which
  // makes two.
  EXPECT_EQ(set.size(), 2u);
}

// The asset manager's side of start-up, as the key registry sees it.
struct FakeAssets : KeyAssetSource {
  // Each flag decides whether an action runs at once or waits in its list.
  bool resourcesLoaded = false, assetsReady = false;
  std::vector<std::function<void()>> onResources, onAssets;
  std::vector<Key*> resources, content;
  void InvokeOnResourcesLoaded(std::function<void()> action) override {
    if (resourcesLoaded) action();
    else onResources.push_back(std::move(action));
  }
  void InvokeOnAssetsLoaded(std::function<void()> action) override {
    if (assetsReady) action();
    else onAssets.push_back(std::move(action));
  }
  std::vector<Key*> ResourceKeys() override { return resources; }
  std::vector<Key*> ContentKeys() override { return content; }
  void LoadResources() {
    // The flag is set before the loop, so an action that asks again from inside runs directly and
    // does not grow the list being walked.
    resourcesLoaded = true;
    for (auto& a : onResources) a();
  }
  void AssetsReady() {
    assetsReady = true;
    for (auto& a : onAssets) a();
  }
};

TEST_F(KeyTest, StartUpRegistersBuiltInKeysFirstThenContent) {
  // Built-in and content share id 3 on purpose, to show which one keeps it.
  Counter builtIn("Built-in", 3), content("Content", 3), more("More", 4);
  FakeAssets assets;
  assets.resources = {&builtIn};
  assets.content = {&content, &more};
  store.SetInt("Count4", 2);
  bool announced = false;
  // Becomes true only if more has loaded its 2 from the store before the action runs, so it checks
  // the order as well as the call.
  Key::InvokeOnKeysReady([&] { announced = more.value == 2; });

  RegisterKeysAtStartUp(assets);
  // Registering at start-up only queues work so far, as neither flag is set.
  EXPECT_TRUE(Key::AllKeys().empty());
  assets.LoadResources();
  EXPECT_THAT(Key::AllKeys(), ElementsAre(&builtIn));
  EXPECT_FALSE(Key::ready());
  // Content is registered in this step, after the built-in keys, so the built-in key keeps id 3
  // and the content key is reported as a duplicate.
  assets.AssetsReady();
  EXPECT_EQ(Key::GetKey(3), &builtIn);
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Duplicate keys found on Content with ID 3"));
  EXPECT_TRUE(Key::ready());
  EXPECT_TRUE(announced);
}

TEST_F(KeyTest, StartUpAfterAssetsAreReadyRunsAtOnce) {
  Key builtIn("Built-in", 1);
  FakeAssets assets;
  assets.resources = {&builtIn};
  // With both flags set beforehand, the actions run inside RegisterKeysAtStartUp and the registry
  // is ready when it returns.
  assets.resourcesLoaded = assets.assetsReady = true;
  RegisterKeysAtStartUp(assets);
  EXPECT_EQ(Key::GetKey(1), &builtIn);
  EXPECT_TRUE(Key::ready());
}

}  // namespace
}  // namespace Quillon
