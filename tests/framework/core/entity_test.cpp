/*
 * Exercises entities, which are keys with typed data, a parent and an unlock state, together with
 * the classes that tie them to scene objects. An entity holds an authored list and the run-time
 * values built from it by OnAfterDeserialize; GetData reads the latter, so that call has to come
 * first. Unlock states go to the fixture's store, and errors and warnings are checked through its
 * captured logs. Identification registers its scene object for an entity while it is enabled,
 * TemplateConnection runs tags on a template or a copy, and EntityFilter accepts entities by
 * walking their parent chain.
 */
#include "framework/core/entity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "framework/core/entity_filter.h"
#include "framework/core/identification.h"
#include "framework/core/template_connection.h"
#include "key_test_support.h"

namespace Quillon {
namespace {
using engine::LogLevel;
using ::testing::ElementsAre;

// Loads the entity as if it came from authored data. Without OnAfterDeserialize the records would
// sit in the list and GetData would not find them.
Entity MakeEntity(const char* name, int32_t id, std::vector<DynamicValueData> data = {}) {
  Entity entity(name, id);
  entity.data = std::move(data);
  entity.OnAfterDeserialize();
  return entity;
}

TEST_F(KeyTest, TypedDataReadsExactTypesOnly) {
  Entity entity = MakeEntity("Runner", 1, {{"speed", int32_t{3}}, {"tint", engine::Color{1, 0, 0, 1}}});
  // The stored 3 is an Int32 and is not widened to a float, so the fallback 2.0 comes back and an
  // error is logged.
  EXPECT_EQ(entity.GetData<float>("speed", 2.0f), 2.0f);
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Runner does not have data for key speed of type Single"));
  EXPECT_EQ(entity.GetData<int32_t>("speed", 2), 3);
  EXPECT_EQ(entity.GetData<engine::Color>("tint", {}), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(entity.GetDataType("speed"), "Int32");
  EXPECT_EQ(entity.GetDataType("nothing"), "");

  // Cleared so that the empty log below speaks for the lookup on plain alone.
  logs.Clear();
  Entity plain = MakeEntity("Plain", 2);
  EXPECT_EQ(plain.GetData<float>("speed", 2.0f), 2.0f);  // absent: silent
  EXPECT_TRUE(logs.Messages().empty());
}

TEST_F(KeyTest, RunTimeValuesComeFromTheAuthoredListFirstValueWins) {
  Entity entity = MakeEntity("Tile", 1, {{"size", int32_t{1}}, {"", int32_t{5}}, {"size", int32_t{2}}});
  // Three records give one run-time value: the record with an empty key is skipped and the second
  // "size" loses to the first, so size is 1 and not 2.
  EXPECT_EQ(entity.information.size(), 1u);
  EXPECT_EQ(entity.GetData<int32_t>("size", 0), 1);
  entity.SetData("size", int32_t{9});
  entity.SetData("label", std::string("x"));
  EXPECT_EQ(entity.GetData<int32_t>("size", 0), 9);
  EXPECT_EQ(entity.data.size(), 3u);  // the authored list is untouched
  entity.OnAfterDeserialize();        // loading again drops run-time changes
  EXPECT_EQ(entity.GetData<int32_t>("size", 0), 1);
  EXPECT_FALSE(entity.HasData("label"));
  // The same list is handed out, not a copy, so it still holds the duplicate and the empty key.
  EXPECT_EQ(&entity.UnsortedData(), &entity.data);
}

TEST_F(KeyTest, ReferenceDataAndNone) {
  Entity other = MakeEntity("Other", 2);
  // A record can hold none on purpose. That differs from a missing key: "nobody" must give nullptr
  // below, not the fallback.
  Entity entity = MakeEntity("Holder", 1, {{"friend", &other}, {"nobody", AnyValue{}}});
  EXPECT_EQ(entity.GetData<Entity*>("friend", nullptr), &other);
  EXPECT_EQ(entity.GetData<Key*>("friend", nullptr), &other);     // derived types are accepted
  EXPECT_EQ(entity.GetData<Entity*>("nobody", &other), nullptr);  // a stored none reads as none
  // An entity is no scene object, so this is a type mismatch, handled like a wrong number type:
  // fallback and error.
  EXPECT_EQ(entity.GetData<engine::SceneObject*>("friend", nullptr), nullptr);
  EXPECT_TRUE(
      logs.Contains(LogLevel::Error, "Holder does not have data for key friend of type engine::SceneObject"));
}

TEST_F(KeyTest, ParentFallbackIsOneLevelOnly) {
  Entity grandparent = MakeEntity("Grand", 1, {{"speed", 5.0f}});
  Entity parent = MakeEntity("Parent", 2, {{"speed", 4.0f}, {"jump", 1.0f}});
  Entity child = MakeEntity("Child", 3, {{"jump", 2.0f}});
  parent.parent = &grandparent;
  child.parent = &parent;
  // The child has no speed, so the parent's 4 is used and not the grandparent's 5. For jump the
  // child's own 2 wins over the parent's 1.
  EXPECT_EQ(child.GetDataFromParent<float>("speed", 0), 4.0f);
  EXPECT_EQ(child.GetDataFromParent<float>("jump", 0), 2.0f);
  // Erased from the run-time values, which is where lookups go; the authored record stays and
  // would return at the next load.
  parent.information.erase("speed");
  EXPECT_EQ(child.GetDataFromParent<float>("speed", -1), -1.0f);  // the grandparent is not asked
  EXPECT_EQ(grandparent.GetDataFromParent<float>("none", -1), -1.0f);
  // Unlike the data fallback, GetRoot climbs the whole chain.
  EXPECT_EQ(&child.GetRoot(), &grandparent);
}

TEST_F(KeyTest, IsEntityWalksTheParentChain) {
  Entity root = MakeEntity("Root", 1), middle = MakeEntity("Middle", 2), leaf = MakeEntity("Leaf", 3),
         stranger = MakeEntity("Stranger", 4);
  middle.parent = &root;
  leaf.parent = &middle;
  // An entity counts as itself, and the chain is followed from child to ancestor only, so root is
  // not a leaf.
  EXPECT_TRUE(leaf.IsEntity(&leaf));
  EXPECT_TRUE(leaf.IsEntity(&root));
  EXPECT_FALSE(root.IsEntity(&leaf));
  EXPECT_FALSE(leaf.IsEntity(&stranger));
  EXPECT_FALSE(leaf.IsEntity(nullptr));
  // An ordinary chain must not set off the loop check tested below.
  EXPECT_TRUE(logs.Messages(LogLevel::Error).empty());
}

TEST_F(KeyTest, ParentLoopsEndWithAnError) {
  Entity self = MakeEntity("Self", 1), copy = MakeEntity("Copy", 1);
  self.parent = &copy;  // a parent with the child's id
  Entity stranger = MakeEntity("Stranger", 9);
  // The parent is a different object but carries the same id 1, which is enough for the walk to
  // stop with an error.
  EXPECT_FALSE(self.IsEntity(&stranger));
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Self parent check caused infinite loop"));

  Entity a = MakeEntity("A", 2), b = MakeEntity("B", 3);
  a.parent = &b;
  b.parent = &a;  // a longer ring would otherwise never end
  // The walk goes from A to B, and B's parent is A again, where it started. It stops there and the
  // error names B, the last entity before the repeat.
  EXPECT_FALSE(a.IsEntity(&stranger));
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "B parent check caused infinite loop"));
  // B is found before the ring closes, so a loop does not spoil a match on the way.
  EXPECT_TRUE(a.IsEntity(&b));
  // A ring has no real root; GetRoot settles for the last entity before the start repeats.
  EXPECT_EQ(&a.GetRoot(), &b);
}

TEST_F(KeyTest, UnlockStoresOnceAndAnnounces) {
  Entity entity("Hero", 7);
  // Needed for the locked state to show: with the default on, IsUnlocked would be true whatever
  // the store holds.
  entity.unlockedByDefault = false;
  std::vector<Entity*> unlocked;
  auto token = Entity::onEntityUnlocked().Subscribe([&](Entity& e) { unlocked.push_back(&e); });
  EXPECT_EQ(entity.PrefsKey(), "Unlocked7");
  EXPECT_FALSE(entity.IsUnlocked());
  entity.Unlock();
  EXPECT_EQ(store.GetInt("Unlocked7"), 1);
  EXPECT_TRUE(entity.IsUnlocked());
  // The store already holds 1, so this call changes nothing and must not add a second entry to the
  // list.
  entity.Unlock();
  EXPECT_THAT(unlocked, ElementsAre(&entity));
  entity.Lock();
  EXPECT_FALSE(entity.IsUnlocked());
  // The handler captures a local by reference, so it has to go before that local does.
  Entity::onEntityUnlocked().Unsubscribe(token);
}

TEST_F(KeyTest, UnlockedByDefaultAnnouncesOnlyAfterALock) {
  Entity entity("Starter", 8);
  int announced = 0;
  auto token = Entity::onEntityUnlocked().Subscribe([&](Entity&) { ++announced; });
  // With no stored value and the default on there is nothing to change, so nothing is written or
  // announced.
  entity.Unlock();
  EXPECT_EQ(announced, 0);
  EXPECT_FALSE(store.HasKey("Unlocked8"));
  entity.Lock();
  // The fallback -1 tells a stored 0 from a missing entry, which a fallback of 0 could not.
  EXPECT_EQ(store.GetInt("Unlocked8", -1), 0);
  EXPECT_TRUE(entity.IsUnlocked());  // still unlocked by default
  // Now a stored 0 can turn into 1, so the unlock is announced although IsUnlocked was true all
  // along.
  entity.Unlock();
  EXPECT_EQ(announced, 1);
  Entity::onEntityUnlocked().Unsubscribe(token);
}

TEST_F(KeyTest, EntitySaveDataRoundTrip) {
  Entity locked("(Rare) Dragon", 5);
  locked.unlockedByDefault = false;
  SaveDataMap data;
  locked.GetSaveData(data);
  // The entry is filed under the prefs key, with the display name beside the value; the leading
  // "(Rare) " is dropped.
  EXPECT_EQ(data.at("Unlocked5"), (SaveDataKeyValuePair{"Dragon", int32_t{0}}));
  locked.Unlock();
  locked.GetSaveData(data);
  EXPECT_EQ(data.at("Unlocked5").value, SaveDataValue(int32_t{1}));

  // Puts 0 into the store, so the 1 expected after SetSaveData can only come from the save data.
  locked.Lock();
  data["Unlocked5"].value = 1.0;  // numbers come back from JSON as doubles
  locked.SetSaveData(data);
  EXPECT_EQ(store.GetInt("Unlocked5"), 1);
  locked.SetSaveData({});  // absent: the default
  EXPECT_EQ(store.GetInt("Unlocked5", -1), 0);

  // Starts from 1 so that a kept value can be told from the default 0, which an absent entry would
  // give.
  store.SetInt("Unlocked5", 1);
  data["Unlocked5"].value = std::string("not a number");
  locked.SetSaveData(data);
  EXPECT_EQ(store.GetInt("Unlocked5"), 1);  // kept
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "Save data value for Unlocked5 cannot be converted to Int32: not a number"));
  EXPECT_FALSE(locked.HasSaveData());
}

TEST_F(KeyTest, EntityPatchCopiesDescriptionUnlockAndValues) {
  Entity registered = MakeEntity("Hero", 4, {{"speed", int32_t{1}}});
  registered.description = "old";
  Register(registered);
  // The patch finds its target by the id 4, not by name, and is not registered itself. ApplyPatch
  // is called on the patch and writes into the registered entity.
  Entity patch = MakeEntity("Hero v2", 4, {{"speed", int32_t{2}}});
  patch.description = "new";
  patch.unlockedByDefault = false;
  EXPECT_TRUE(patch.ApplyPatch());
  EXPECT_EQ(registered.GetName(), "Hero v2");
  EXPECT_EQ(registered.description, "new");
  EXPECT_FALSE(registered.unlockedByDefault);
  // The run-time values change as well, so no reload is needed after a patch.
  EXPECT_EQ(registered.GetData<int32_t>("speed", 0), 2);

  Entity stray = MakeEntity("Stray", 40, {{"speed", int32_t{3}}});
  EXPECT_FALSE(stray.ApplyPatch());
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Can't apply patch to Stray as no object exists with ID 40"));
  // Still 2 and not 3: a patch without a target leaves other entities alone.
  EXPECT_EQ(registered.GetData<int32_t>("speed", 0), 2);
}

TEST_F(KeyTest, IdentificationRegistersWhileEnabled) {
  Entity hero("(Blue) Hero", 3);
  // Declared before the world's block, since the end of that block still adds the last event.
  std::vector<std::string> events;
  {
    engine::HeadlessWorld h;  // the registrations and their notifications are this world's
    Entity::onEntityRegistered().Subscribe(
        [&](Entity& e, engine::SceneObject& o) { events.push_back("+" + e.Name() + " " + o.GetName()); });
    Entity::onEntityDeregistered().Subscribe(
        [&](Entity& e, engine::SceneObject& o) { events.push_back("-" + e.Name() + " " + o.GetName()); });
    engine::SceneObject& object = h.CreateObject("Player");
    // The component is added while the object is inactive, so that the entity is in place before
    // the first enabling registers it.
    object.SetActive(false);
    auto& id = object.AddComponent<Identification>();
    id.entity = &hero;
    object.SetActive(true);
    EXPECT_EQ(object.GetName(), "Player Hero");
    EXPECT_EQ(id.CachedTransform(), &object.transform());
    EXPECT_EQ(&id.RepresentedObject(), &object);
    // The assertion guards the index on the next line against an empty list.
    ASSERT_EQ(Entity::FindEnityObjects(hero).size(), 1u);
    EXPECT_EQ(Entity::FindEnityObjects(hero)[0].get(), &object);

    object.SetActive(false);
    EXPECT_TRUE(Entity::FindEnityObjects(hero).empty());
    object.SetActive(true);  // each enabling appends the name again
    EXPECT_EQ(object.GetName(), "Player Hero Hero");

    Entity other("Other", 4);
    // While enabled, a new key takes effect at once: the object leaves hero's list and joins
    // other's. Its name is not extended, as the "+Other" event shows.
    id.SetKey(&other);
    EXPECT_TRUE(Entity::FindEnityObjects(hero).empty());
    EXPECT_EQ(Entity::FindEnityObjects(other).size(), 1u);
    id.SetEnabled(false);
    id.SetKey(&hero);  // while disabled: registered at the next enabling, once
    EXPECT_TRUE(Entity::FindEnityObjects(hero).empty());
    EXPECT_TRUE(Entity::FindEnityObjects(other).empty());
    id.SetEnabled(true);
    EXPECT_EQ(Entity::FindEnityObjects(hero).size(), 1u);
  }
  // The name grows before each registration; the world's end disables the
  // component, which deregisters it (the last event).
  EXPECT_THAT(events,
              ElementsAre("+Hero Player Hero", "-Hero Player Hero", "+Hero Player Hero Hero",
                          "-Hero Player Hero Hero", "+Other Player Hero Hero", "-Other Player Hero Hero",
                          "+Hero Player Hero Hero Hero", "-Hero Player Hero Hero Hero"));
}

TEST_F(KeyTest, SceneObjectRegistryToleratesUnknowns) {
  engine::HeadlessWorld h;
  Entity nobody("Nobody", 11);
  engine::SceneObject& object = h.CreateObject("Loose");
  EXPECT_TRUE(Entity::FindEnityObjects(nobody).empty());
  Entity::DeregisterEntity(nobody, object);  // never registered: no change
  Entity::RegisterEntity(nobody, object);
  // The same pair can be registered twice and then needs two removals; the list does not weed out
  // duplicates.
  Entity::RegisterEntity(nobody, object);
  Entity::DeregisterEntity(nobody, object);  // the first of two goes
  EXPECT_EQ(Entity::FindEnityObjects(nobody).size(), 1u);
  Entity::DeregisterEntity(nobody, object);
}

// Writes the connection's and the object's name to a journal shared by several tags, so one list
// shows order and target. The journal must be set before the tag runs.
struct RecordingTag : Tag {
  std::vector<std::string>* journal = nullptr;
  void Run(TemplateConnection& connection, engine::SceneObject& obj) override {
    journal->push_back(connection.GetName() + ":" + obj.GetName());
  }
};

// Keeps the answer of the component lookup, so a test can tell a missing component from one that
// was found.
struct NeedsIdentification : Tag {
  bool found = false;
  void Run(TemplateConnection&, engine::SceneObject& obj) override {
    Identification* id = nullptr;
    found = GetComponent(obj, id);
  }
};

TEST_F(KeyTest, TemplateConnectionRunsEnabledTagsInOrder) {
  engine::HeadlessWorld h;
  engine::SceneObject& prefab = h->objects().CreateTemplate("Tile");
  TemplateConnection connection("Tile kind", 20);
  connection.SetTemplate(&prefab);
  Register(connection);
  // The template is looked up by the connection's id, which is why the connection had to be
  // registered first; an unknown id gives nullptr.
  EXPECT_EQ(TemplateConnection::GetTemplate(20), &prefab);
  EXPECT_EQ(TemplateConnection::GetTemplate(21), nullptr);

  std::vector<std::string> journal;
  RecordingTag first, second, off;
  first.journal = second.journal = off.journal = &journal;
  off.enabled = false;
  connection.AddTag(first);
  connection.AddTag(off);
  connection.AddTag(second);
  EXPECT_EQ(first.owner.get(), &connection);
  EXPECT_EQ(first.GetName(), "Quillon::(anonymous namespace)::RecordingTag");
  // Without an argument the tags run on the template itself.
  connection.RunTags();
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Applying tags to Tile"));
  engine::SceneObject& copy = h->objects().Instantiate(prefab);
  connection.RemoveTag(first);
  connection.RunTags(copy);
  // The first two entries are first and second on the template, with off skipped. After first is
  // removed, second alone runs on the copy, which adds the third.
  EXPECT_THAT(journal, ElementsAre("Tile kind:Tile", "Tile kind:Tile", "Tile kind:Tile(Clone)"));
}

TEST_F(KeyTest, TagMissingItsComponentLogsAndDoesNothing) {
  engine::HeadlessWorld h;
  engine::SceneObject& bare = h.CreateObject("Bare");
  TemplateConnection connection("Kind", 21);
  // Turns off the "Applying tags" message but not the error for a missing component.
  connection.debug = false;
  NeedsIdentification tag;
  connection.AddTag(tag);
  connection.RunTags(bare);
  EXPECT_FALSE(tag.found);
  EXPECT_TRUE(
      logs.Contains(LogLevel::Error,
                    "Trying to apply tag of type Quillon::(anonymous namespace)::NeedsIdentification but it "
                    "does not contain a component of type Quillon::Identification"));
  EXPECT_FALSE(logs.Contains("Applying tags to Bare"));
  bare.AddComponent<Identification>();
  connection.RunTags(bare);
  EXPECT_TRUE(tag.found);
}

TEST_F(KeyTest, EntityFilterAcceptsInterestsAndTheirDescendants) {
  Entity animals("Animals", 1), cat("Cat", 2), stone("Stone", 3);
  cat.parent = &animals;
  EntityFilter filter("Living", 10);
  // Only animals is listed. Cat passes through its parent, while stone has no parent and is not
  // listed.
  filter.interests.emplace_back(animals);
  EXPECT_TRUE(filter.CheckFilter(&cat));
  EXPECT_TRUE(filter.CheckFilter(&animals));
  EXPECT_FALSE(filter.CheckFilter(&stone));
  // The cast picks the overload for an entity; a bare nullptr would fit several pointer types.
  EXPECT_FALSE(filter.CheckFilter(static_cast<const Entity*>(nullptr)));

  engine::HeadlessWorld h;
  engine::SceneObject& catObject = h.CreateObject("Cat object");
  engine::SceneObject& stoneObject = h.CreateObject("Stone object");
  auto& catId = catObject.AddComponent<Identification>();
  catId.SetKey(&cat);
  auto& stoneId = stoneObject.AddComponent<Identification>();
  stoneId.SetKey(&stone);
  EXPECT_TRUE(filter.CheckFilter(&catId));
  EXPECT_FALSE(filter.CheckFilter(&catId, &catObject));  // not itself
  // The second argument names an object that may not match, so another object's presence there
  // changes nothing for the cat.
  EXPECT_TRUE(filter.CheckFilter(&catId, &stoneObject));
  const Identification* both[] = {&catId, &stoneId};
  const Identification* cats[] = {&catId};
  // One entry that fails is enough to refuse the list: the cat passes but the stone does not.
  EXPECT_FALSE(filter.CheckFilter(both, nullptr));
  EXPECT_TRUE(filter.CheckFilter(cats, nullptr));
}

}  // namespace
}  // namespace Quillon
