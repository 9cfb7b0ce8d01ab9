/*
 * Checks what a Destroy component does to the object it sits on, whether that object is plain,
 * pooled, the source of an effect or the parent of other objects. Each test builds its own
 * HeadlessWorld, fires a trigger by hand or steps the world until a timer fires it, then reads the
 * result back. A killed pooled copy reads as dead at once, whereas plain objects and components
 * are checked only after a step. Pools of size one make the next spawn hand back the same copy,
 * which lets a test compare two lives of it.
 */
#include "framework/pooling/destroy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/pooling/poolable_effects.h"
#include "pool_test_support.h"

namespace Quillon::Pooling {
namespace {
using engine::HeadlessWorld;
using engine::Vector3;

// An effect template: a Poolable with a PoolableEffects and its particles.
Poolable& MakeEffect(engine::World& world) {
  engine::SceneObject& root = world.objects().CreateTemplate("Sparks");
  Poolable& poolable = root.AddComponent<Poolable>();
  // Kept from playing on awake, so that a playing system later proves the effect started it.
  root.AddComponent<engine::ParticleSystem>().playOnAwake = false;
  root.AddComponent<PoolableEffects>().aliveTime = 1;
  return poolable;
}

TEST(Destroy, PlainObjectIsDestroyedAndPooledOneReturnsOnce) {
  HeadlessWorld h;
  engine::SceneObject& plain = h.CreateObject("Crate");
  Destroy& crateTrigger = plain.AddComponent<Destroy>();
  engine::SceneObject& lamp = h.CreateObject("Lamp");
  ASSERT_TRUE(crateTrigger.onDestroy.AddFixed(lamp, "SetActive", engine::Value(false)));
  // Taken before the trigger because the Ref can still be tested once the object is gone, when the
  // plain reference must not be used.
  engine::Ref<engine::SceneObject> crate(plain);
  crateTrigger.TriggerDestroy();
  EXPECT_FALSE(lamp.activeSelf());  // the reactions ran
  h.Step();
  EXPECT_FALSE(crate);

  TileTemplate tile(h.world());
  // Added to the template before the pool is made, so that the pool's copies carry a Destroy of
  // their own.
  tile.poolable->gameObject().AddComponent<Destroy>();
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
  Poolable* copy = pool.Spawn();
  Destroy& trigger = *copy->GetComponent<Destroy>();
  EXPECT_EQ(trigger.poolable.get(), copy);
  trigger.TriggerDestroy();
  trigger.TriggerDestroy();  // before the next spawn: nothing
  EXPECT_FALSE(copy->Alive());
  // A second Kill on a dead copy logs this warning, so its absence shows that the repeated trigger
  // stopped before it reached the poolable.
  EXPECT_FALSE(h.logs().Contains("Tried to kill a dead poolable"));
  EXPECT_EQ(pool.pool.size(), 1u);
  EXPECT_EQ(pool.Spawn(), copy);  // the spawn re-arms the trigger
  trigger.TriggerDestroyWithoutEffect();
  EXPECT_FALSE(copy->Alive());
}

TEST(Destroy, EffectComesFromItsPoolWhereTheObjectWasAndReturnsAfterItsTime) {
  HeadlessWorld h(0.25f);
  Poolable& sparks = MakeEffect(h.world());
  // Its sound: a clip drawn from a collection, on the effect's own source.
  std::unique_ptr<engine::AudioClip> crack =
      engine::AudioClip::Create("crack", 1, 48000, std::vector<float>(48000, 0.1f));
  Audio::AudioCollection sounds;
  // With a single clip in the collection the draw can only give this one, which makes the clip
  // check below exact.
  sounds.collection = {crack.get()};
  sparks.gameObject().AddComponent<engine::AudioSource>().SetPlayOnAwake(false);
  sparks.GetComponent<PoolableEffects>()->audioCollection = &sounds;
  engine::SceneObject& crate = h.CreateObject("Crate");
  // Held inactive while the fields are set, so that the trigger becomes active with its effect
  // already assigned and has effectPoolable resolved by the check below.
  crate.SetActive(false);
  crate.transform().SetPosition({2, 0, 0});
  Destroy& trigger = crate.AddComponent<Destroy>();
  trigger.destroyEffect = sparks.gameObject();
  trigger.destroyEffectOffset = {0, 1, 0};
  crate.SetActive(true);
  ASSERT_EQ(trigger.effectPoolable.get(), &sparks);
  trigger.TriggerDestroy();
  Pool* effects = PoolManager::Find(sparks);
  // The new pool is not yet registered, so the lookup answers null and the test reaches the pool
  // through its object's name, the template's name plus " Pool".
  ASSERT_EQ(effects, nullptr);  // the first spawn made its pool on demand
  engine::SceneObject* pool = h->objects().Find("Sparks Pool");
  ASSERT_NE(pool, nullptr);
  Poolable* shown = pool->GetChild(0).GetComponent<Poolable>();
  EXPECT_TRUE(shown->Alive());
  // The crate's position plus the offset: (2, 0, 0) + (0, 1, 0).
  EXPECT_EQ(shown->transform().position(), (Vector3{2, 1, 0}));
  EXPECT_TRUE(shown->GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_EQ(shown->GetComponent<engine::AudioSource>()->clip(), crack.get());
  EXPECT_TRUE(shown->GetComponent<engine::AudioSource>()->isPlaying());
  h.StepSeconds(1);
  EXPECT_FALSE(shown->Alive());
  EXPECT_FALSE(shown->gameObject().activeSelf());
}

TEST(Destroy, DelayedTriggerOfOneLifeNeverReachesTheNext) {
  HeadlessWorld h(0.25f);
  TileTemplate tile(h.world());
  Destroy& authored = tile.poolable->gameObject().AddComponent<Destroy>();
  authored.destroyAfterSeconds = true;
  authored.seconds = 1;
  Pool& pool = MakePool(h.world(), *tile.poolable, 1, 1);
  Poolable* copy = pool.Spawn();
  h.StepSeconds(1);
  EXPECT_FALSE(copy->Alive());  // the timer of the spawn returned it
  ASSERT_EQ(pool.Spawn(), copy);
  // The second life starts at 1 s and would end at 2 s, but is killed at 1.5 s. The third starts
  // there, is still alive at 2.25 s and ends at 2.5 s.
  h.StepSeconds(0.5);
  copy->Kill();  // returned early by something else
  ASSERT_EQ(pool.Spawn(), copy);
  h.StepSeconds(0.75);  // past the old life's due time
  EXPECT_TRUE(copy->Alive());
  h.StepSeconds(0.25);
  EXPECT_FALSE(copy->Alive());  // its own timer, one second after this spawn
}

TEST(Destroy, ComponentsOnlyAndChildren) {
  HeadlessWorld h;
  engine::SceneObject& parent = h.CreateObject("Rack");
  Marker& marker = parent.AddComponent<Marker>();
  Destroy& trigger = parent.AddComponent<Destroy>();
  trigger.destroyComponent = true;
  // With destroyComponent set only the listed components go, which is why the rack itself outlives
  // both triggers.
  trigger.components = {engine::Ref<engine::Component>(marker)};
  trigger.TriggerDestroy();
  trigger.TriggerDestroy();  // a component-only trigger may fire again
  h.Step();
  EXPECT_EQ(parent.GetComponent<Marker>(), nullptr);
  EXPECT_TRUE(parent.IsAlive());

  engine::SceneObject& plainChild = h.CreateObject("Plain");
  plainChild.SetParent(&parent);
  engine::SceneObject& triggered = h.CreateObject("Triggered");
  triggered.SetParent(&parent);
  Destroy& childTrigger = triggered.AddComponent<Destroy>();
  childTrigger.destroyComponent = true;
  childTrigger.components = {engine::Ref<engine::Component>(triggered.AddComponent<Marker>())};
  engine::Ref<engine::SceneObject> plain(plainChild);
  trigger.TriggerDestroyChildren(false);
  h.Step();
  EXPECT_FALSE(plain);
  EXPECT_TRUE(triggered.IsAlive());  // its own trigger ran: only its marker went
  EXPECT_EQ(triggered.GetComponent<Marker>(), nullptr);
}

TEST(Destroy, PoolableChildrenAreKilled) {
  HeadlessWorld h;
  TileTemplate tile(h.world());
  Pool& pool = MakePool(h.world(), *tile.poolable, 2, 2);
  engine::SceneObject& holder = h.CreateObject("Holder");
  Destroy& trigger = holder.AddComponent<Destroy>();
  Poolable* a = pool.Spawn();
  Poolable* b = pool.Spawn();
  // Moving the copies under the holder does not detach them from their pool: the kills still bring
  // its spawnedCount from 2 back to 0.
  a->gameObject().SetParent(&holder);
  b->gameObject().SetParent(&holder);
  trigger.TriggerDestroyPoolableChildren();
  EXPECT_FALSE(a->Alive());
  EXPECT_FALSE(b->Alive());
  EXPECT_EQ(pool.spawnedCount, 0);
}

}  // namespace
}  // namespace Quillon::Pooling
