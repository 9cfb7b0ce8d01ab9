/*
 * Objects are created, copied, moved and destroyed in a headless world, and the tests check what
 * remains afterwards. Destruction is either queued until the end of a frame or done at once, and
 * Ref values show whether an object still lives. Recorder components write their callbacks to a
 * shared Journal, which makes the order of wake and destroy calls comparable. The copy tests
 * follow references into and out of a template, and the transform tests check placement under
 * parents with scale and rotation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/recorder.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using ::testing::ElementsAre;
using testing::Journal;
using testing::Recorder;

// Holds references to objects and components, to check how copies re-point them.
class Linker : public ComponentOf<Linker> {
 public:
  // The copy test points this and recorder inside the template, so a copy must refer to its own
  // counterparts.
  Ref<SceneObject> target;
  Ref<Recorder> recorder;
  // Points outside the template, so a copy must keep the same object.
  Ref<SceneObject> outside;
  int value = 0;
};

TEST(DeferredDestroy, TakesEffectAtTheEndOfTheFrame) {
  Journal journal;
  HeadlessWorld h(0.02f);
  SceneObject& victim = h.CreateObject("V");
  victim.AddComponent<Recorder>(&journal);
  SceneObject& killer = h.CreateObject("K");
  Ref<SceneObject> ref(&victim);
  bool aliveDuringFrame = false;
  // This recorder is given no journal, so only V's callbacks are listed.
  killer.AddComponent<Recorder>().onUpdate = [&](Recorder&) {
    if (!ref) return;
    // V is queued during Update yet still gets its LateUpdate; OnDisable and OnDestroy come at the
    // end of the frame.
    World::Current().objects().Destroy(*ref);
    aliveDuringFrame = ref.IsAlive() && ref->destroyQueued();
  };
  h.Step();
  EXPECT_TRUE(aliveDuringFrame);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(h->objects().Find("V"), nullptr);
  EXPECT_THAT(journal, ElementsAre("V.Awake", "V.OnEnable", "V.Start", "V.FixedUpdate", "V.Update",
                                   "V.LateUpdate", "V.OnDisable", "V.OnDestroy"));
}

TEST(DeferredDestroy, DelayedImmediateAndComponentForms) {
  Journal journal;
  HeadlessWorld h(0.1f);
  SceneObject& a = h.CreateObject("A");
  Recorder& ra = a.AddComponent<Recorder>(&journal);
  Ref<Recorder> raRef(&ra);
  h->objects().Destroy(ra);
  EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);  // queued components are not found
  h.Step();
  EXPECT_FALSE(raRef);
  EXPECT_TRUE(a.IsAlive());

  Ref<SceneObject> later(&h.CreateObject("Later"));
  // At 0.1 s per frame the delay is five frames: alive after four, gone after the fifth.
  h->objects().Destroy(*later, 0.5f);
  h.Step(4);
  EXPECT_TRUE(later);
  h.Step();
  EXPECT_FALSE(later);

  SceneObject& b = h.CreateObject("B");
  SceneObject& child = h.CreateObject("BC");
  child.SetParent(&b);
  child.AddComponent<Recorder>(&journal);
  Ref<SceneObject> childRef(&child);
  // Drops what was recorded so far, so only the destruction is compared.
  journal.clear();
  // Destroying the parent takes the child with it, and both callbacks have run before the call
  // returns.
  h->objects().DestroyImmediate(b);
  EXPECT_FALSE(childRef);
  EXPECT_THAT(journal, ElementsAre("BC.OnDisable", "BC.OnDestroy"));
}

// Destroys its target now when it is disabled.
class DestroysOnDisable : public ComponentOf<DestroysOnDisable> {
 public:
  Ref<SceneObject> target;
  void OnDisable() override {
    // get() gives null once the target is dead, so a second disable destroys nothing.
    if (SceneObject* o = target.get()) World::Current().objects().DestroyImmediate(*o);
  }
};

TEST(DeferredDestroy, ImmediateFromAParentsDeactivationDisablesBeforeDestroying) {
  // B is marked inactive with its parent before its components hear of it;
  // destroyed in between, they still get OnDisable and leave the update list.
  Journal journal;
  HeadlessWorld h;
  SceneObject& parent = h.CreateObject("P");
  // A is parented before B, so the walk reaches A first, and A's OnDisable destroys B before B's
  // own turn.
  SceneObject& a = h.CreateObject("A");
  a.SetParent(&parent);
  SceneObject& b = h.CreateObject("B");
  b.SetParent(&parent);
  b.AddComponent<Recorder>(&journal);
  a.AddComponent<DestroysOnDisable>().target = b;
  h.Step();
  journal.clear();
  parent.SetActive(false);
  EXPECT_THAT(journal, ElementsAre("B.OnDisable", "B.OnDestroy"));
  // Showing the parent and stepping again would add entries if B were still listed for waking or
  // updates.
  parent.SetActive(true);
  h.Step(2);
  EXPECT_THAT(journal, ElementsAre("B.OnDisable", "B.OnDestroy"));
}

TEST(DeferredDestroy, ImmediateFromOwnCallbackFallsBackToDeferred) {
  HeadlessWorld h;
  SceneObject& o = h.CreateObject("Self");
  Ref<SceneObject> ref(&o);
  // The component is still running its callback here, so destroying it on the spot would pull the
  // object from under the running code. The request is logged and carried out at the end of the
  // frame.
  o.AddComponent<Recorder>().onUpdate = [](Recorder& r) {
    World::Current().objects().DestroyImmediate(r.gameObject());
  };
  h.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(
      h.logs().Count(
          "DestroyImmediate of 'Self' from its own callback; destroying at the end of the frame instead"),
      1u);
}

TEST(TemplateCopy, CopiesHierarchyAndRepointsInnerReferences) {
  Journal journal;
  HeadlessWorld h;
  SceneObject& outside = h.CreateObject("Outside");
  SceneObject& tpl = h->objects().CreateTemplate("Tile");
  SceneObject& pin = h.CreateObject("Pin");
  pin.SetParent(&tpl, false);
  pin.transform().SetLocalPosition({0, 1, 0});
  pin.SetTag("Pin");
  Recorder& rec = pin.AddComponent<Recorder>(&journal);
  Linker& link = tpl.AddComponent<Linker>();
  // Two references point within the template and one points out of it, which are the cases a copy
  // has to tell apart.
  link.target = &pin;
  link.recorder = &rec;
  link.outside = &outside;
  link.value = 7;
  // Gives the template a whole frame in which it could wrongly wake.
  h.Step();
  EXPECT_TRUE(journal.empty()) << "templates never wake";
  EXPECT_FALSE(tpl.activeInHierarchy());

  // The quaternion takes w first, so this is no rotation. The pin at local (0, 1, 0) therefore
  // lands at (5, 1, 0).
  SceneObject& copy = h->objects().Instantiate(tpl, Vector3{5, 0, 0}, Quaternion{1, 0, 0, 0});
  EXPECT_EQ(copy.GetName(), "Tile(Clone)");
  ASSERT_EQ(copy.childCount(), 1u);
  SceneObject& pinCopy = copy.GetChild(0);
  // Only the root of a copy gets the suffix; children keep their names.
  EXPECT_EQ(pinCopy.GetName(), "Pin");
  EXPECT_EQ(pinCopy.tag(), "Pin");
  EXPECT_NEAR(pinCopy.transform().position().x, 5, 1e-6);
  EXPECT_NEAR(pinCopy.transform().position().y, 1, 1e-6);
  Linker* linkCopy = copy.GetComponent<Linker>();
  ASSERT_NE(linkCopy, nullptr);
  EXPECT_EQ(linkCopy->value, 7);
  EXPECT_EQ(linkCopy->target.get(), &pinCopy);
  EXPECT_EQ(linkCopy->recorder.get(), pinCopy.GetComponent<Recorder>());
  EXPECT_EQ(linkCopy->outside.get(), &outside);  // references out of the template stay
  EXPECT_EQ(link.target.get(), &pin);            // the template is untouched
  EXPECT_NE(copy.GetInstanceId(), tpl.GetInstanceId());
  // The copied recorder writes to the same journal as its source. It wakes inside Instantiate,
  // while Start has not run because no frame has passed yet.
  EXPECT_THAT(journal, ElementsAre("Pin.Awake", "Pin.OnEnable"));

  Ref<SceneObject> copyRef(&copy);
  Recorder& copiedComponent = h->objects().Instantiate(rec);  // copying a component copies its object
  EXPECT_EQ(copiedComponent.gameObject().GetName(), "Pin(Clone)");
  // Destroying the copy must leave the template's own pin alive, as the last check shows.
  h->objects().Destroy(copy);
  h.Step();
  EXPECT_FALSE(copyRef);
  EXPECT_TRUE(link.target);
}

TEST(Find, ByNamePathTagAndType) {
  HeadlessWorld h;
  SceneObject& root = h.CreateObject("Root");
  SceneObject& a = h.CreateObject("A");
  a.SetParent(&root);
  a.SetTag("Player");
  a.AddComponent<Linker>();
  // Has the same component as A but is inactive, so each search can be checked with and without
  // inactive objects.
  SceneObject& hidden = h.CreateObject("Hidden");
  hidden.SetParent(&root);
  hidden.AddComponent<Linker>();
  hidden.SetActive(false);
  EXPECT_EQ(h->objects().Find("A"), &a);
  EXPECT_EQ(h->objects().Find("Root/A"), &a);
  EXPECT_EQ(h->objects().Find("/Root/A"), &a);
  EXPECT_EQ(h->objects().Find("Hidden"), nullptr);
  EXPECT_EQ(h->objects().FindWithTag("Player"), &a);
  EXPECT_EQ(h->objects().FindObjectsOfType<Linker>().size(), 1u);
  EXPECT_EQ(h->objects().FindObjectsOfType<Linker>(true).size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Linker>(true).size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Linker>().size(), 1u);
  // The search upwards begins at the object itself.
  EXPECT_EQ(a.GetComponentInParent<Linker>(), a.GetComponent<Linker>());
  EXPECT_EQ(&a.Root(), &root);
  EXPECT_EQ(a.GetSiblingIndex(), 0);
  // Moving A to the second place shifts Hidden to the first.
  a.SetSiblingIndex(1);
  EXPECT_EQ(hidden.GetSiblingIndex(), 0);
}

TEST(Transform, ReparentingKeepsWorldPlacementOrLocal) {
  HeadlessWorld h;
  SceneObject& parent = h.CreateObject("P");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  SceneObject& o = h.CreateObject("O");
  o.transform().SetPosition({1, 2, 3});
  o.SetParent(&parent, true);
  Vector3 p = o.transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  // Under a parent scaled by 2, a local scale of 0.5 keeps the world scale at 1.
  EXPECT_NEAR(o.transform().localScale().x, 0.5f, 1e-5);
  SceneObject& local = h.CreateObject("L");
  local.transform().SetPosition({1, 2, 3});
  local.SetParent(&parent, false);  // keeps the local placement: moves in the world
  EXPECT_NEAR(glm::length(local.transform().localPosition() - Vector3(1, 2, 3)), 0, 1e-4);
  // Scaling (1, 2, 3) by 2 gives (2, 4, 6), turning 90 degrees about y gives (6, 4, -2), and
  // adding the parent's (10, 0, 0) gives (16, 4, -2).
  EXPECT_NEAR(glm::length(local.transform().position() - Vector3(16, 4, -2)), 0, 1e-4);
  EXPECT_NEAR(local.transform().localEulerAngles().y, 0, 1e-3);
  EXPECT_NEAR(local.transform().eulerAngles().y, 90, 1e-3);
}

// Placing in one step gives what placing position, then rotation, gives,
// under every kind of parent chain.
TEST(Transform, PositionAndRotationAtOnceMatchTheTwoSteps) {
  HeadlessWorld h;
  SceneObject& plain = h.CreateObject("Plain");
  // Reads as the identity, but not bit for bit.
  SceneObject& signedZeros = h.CreateObject("Signed zeros");
  signedZeros.transform().SetPosition({0, 5, 0});
  // -0.0f equals 0 when compared as a number but has a different bit pattern, so both kinds of
  // comparison must lead to the same placement.
  signedZeros.transform().SetLocalRotation(Quaternion(1, -0.0f, 0, -0.0f));
  SceneObject& turned = h.CreateObject("Turned");
  turned.transform().SetPosition({10, 0, -4});
  // The uneven scale combined with rotations here and in Inner makes the chain harder to invert
  // than plain offsets.
  turned.transform().SetLocalScale({2, 1, 0.5f});
  turned.transform().SetLocalEulerAngles({0, 90, 30});
  SceneObject& inner = h.CreateObject("Inner");
  inner.SetParent(&turned, false);
  inner.transform().SetLocalPosition({0, 3, 0});
  inner.transform().SetLocalEulerAngles({45, 0, 0});
  const Vector3 position{1, 2, 3};
  const Quaternion rotation = glm::angleAxis(0.7f, glm::normalize(Vector3(1, 2, 0)));
  // The cast gives the list one element type, which cannot be deduced from a bare nullptr mixed
  // with object pointers.
  for (SceneObject* parent : {static_cast<SceneObject*>(nullptr), &plain, &signedZeros, &turned, &inner}) {
    SCOPED_TRACE(parent ? parent->GetName() : "no parent");
    SceneObject& twoSteps = h.CreateObject("Two");
    SceneObject& oneStep = h.CreateObject("One");
    if (parent) {
      twoSteps.SetParent(parent, false);
      oneStep.SetParent(parent, false);
    }
    twoSteps.transform().SetPosition(position);
    twoSteps.transform().SetRotation(rotation);
    oneStep.transform().SetPositionAndRotation(position, rotation);
    EXPECT_NEAR(glm::length(oneStep.transform().localPosition() - twoSteps.transform().localPosition()), 0,
                1e-5);
    EXPECT_NEAR(glm::length(oneStep.transform().position() - position), 0, 1e-4);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared.
    EXPECT_NEAR(std::abs(glm::dot(oneStep.transform().rotation(), rotation)), 1, 1e-5);
  }
}

TEST(Refs, DestroyedObjectComparesEqualToNone) {
  // Declared outside the block so that it outlives the world and can be asked once more after the
  // world is gone.
  Ref<SceneObject> ref;
  {
    HeadlessWorld h;
    SceneObject& o = h.CreateObject("X");
    ref = &o;
    Ref<Object> base = ref;
    EXPECT_TRUE(ref == base);
    EXPECT_EQ(RefCast<SceneObject>(base).get(), &o);
    // A cast to a type the object does not have gives an empty reference instead of a wrong
    // pointer.
    EXPECT_EQ(RefCast<Component>(base).get(), nullptr);
    h->objects().DestroyImmediate(o);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(ref == Ref<SceneObject>());
    SceneObject& reused = h.CreateObject("Y");  // a reused slot never revives the old ref
    EXPECT_NE(ref.get(), &reused);
  }
  EXPECT_FALSE(ref);
}

TEST(Refs, StampedRefAnswersItsObjectUntilItDies) {
  HeadlessWorld h;
  SceneObject& kept = h.CreateObject("Kept");
  SceneObject& other = h.CreateObject("Other");
  // Both are made before anything dies, so the death below affects how each is answered, but only
  // one loses its object.
  const StampedRef<SceneObject> toKept(kept), toOther(other);
  EXPECT_EQ(toKept.get(), &kept);  // nothing died: answered by its address
  h->objects().DestroyImmediate(other);
  EXPECT_EQ(toKept.get(), &kept);  // another died: answered by its slot
  EXPECT_EQ(toOther.get(), nullptr);
  // If the new object takes the old address, comparing addresses alone would bring the dead
  // reference back to life.
  h.CreateObject("New");  // may take the freed slot and memory
  EXPECT_EQ(toOther.get(), nullptr);
}

}  // namespace
}  // namespace engine
