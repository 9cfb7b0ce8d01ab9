// An object that keeps an activation plan (pooled copies) must wake and sleep
// exactly as one that does not: each scenario runs on two identical worlds,
// one whose root keeps a plan, and both journals must be the same.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/recorder.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {
using testing::Journal;

// Records its calls; the hooks (each called once) let a scenario act from
// inside a walk.
class Probe : public ComponentOf<Probe> {
 public:
  explicit Probe(Journal* journal = nullptr) : journal_(journal) {}
  Journal* journal_;
  std::function<void(Probe&)> onEnable, onDisable;

  void Awake() override { Note("Awake"); }
  void OnEnable() override {
    Note("OnEnable");
    CallOnce(onEnable);
  }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override {
    Note("OnDisable");
    CallOnce(onDisable);
  }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void CallOnce(std::function<void(Probe&)>& hook) {
    if (!hook) return;
    const std::function<void(Probe&)> call = std::move(hook);
    hook = nullptr;
    call(*this);
  }
  void Note(const char* event) { journal_->push_back(gameObject().GetName() + "." + event); }
};

// A component with no callbacks of its own: enabled by its flags alone.
class Plain : public ComponentOf<Plain> {};

// R { Probe, Plain }, children A { Probe, Probe (disabled) }, B (inactive)
// { B1 { Probe, Plain } }, C { Probe, Plain (disabled) }; Outside { Probe
// (disabled) } is not part of R.
struct Tree {
  SceneObject* r;
  SceneObject* a;
  SceneObject* b;
  SceneObject* b1;
  SceneObject* c;
  SceneObject* outside;
  Probe* probeR;
  Probe* probeA;
  Probe* probeC;
  Probe* probeOutside;
  Plain* plain;
  Plain* plainC;
};

using Scenario = std::function<void(HeadlessWorld&, Tree&, Journal&)>;

Journal Run(bool keepPlan, const Scenario& scenario) {
  Journal journal;
  {
    HeadlessWorld h(0.02f);
    Tree t{};
    auto child = [&](const char* name, SceneObject& parent) -> SceneObject& {
      SceneObject& o = h.CreateObject(name);
      o.SetParent(&parent, false);
      return o;
    };
    t.r = &h.CreateObject("R");
    const Ref<SceneObject> root(t.r);  // R may be destroyed by the scenario
    t.probeR = &t.r->AddComponent<Probe>(&journal);
    t.plain = &t.r->AddComponent<Plain>();
    t.a = &child("A", *t.r);
    t.probeA = &t.a->AddComponent<Probe>(&journal);
    t.a->AddComponent<Probe>(&journal).SetEnabled(false);
    t.b = &child("B", *t.r);
    t.b->SetActive(false);
    t.b1 = &child("B1", *t.b);
    t.b1->AddComponent<Probe>(&journal);
    t.b1->AddComponent<Plain>();
    t.c = &child("C", *t.r);
    t.probeC = &t.c->AddComponent<Probe>(&journal);
    t.plainC = &t.c->AddComponent<Plain>();
    t.plainC->SetEnabled(false);
    t.outside = &h.CreateObject("Outside");
    t.probeOutside = &t.outside->AddComponent<Probe>(&journal);
    t.probeOutside->SetEnabled(false);
    if (keepPlan) h->lifecycle().KeepActivationPlan(*t.r);
    h.Step();
    journal.push_back("--");
    scenario(h, t, journal);
    h.Step();
    // The flags every walk leaves behind.
    if (root) {
      root->ForEachInHierarchy([&](SceneObject& o) {
        journal.push_back(o.GetName() + (o.activeInHierarchy() ? " active" : " inactive"));
        for (size_t i = 0; i < o.componentCount(); ++i)
          journal.push_back(std::string(o.GetComponentAt(i).TypeName()) +
                            (o.GetComponentAt(i).isActiveAndEnabled() ? " enabled" : " disabled"));
      });
    }
  }
  return journal;
}

void ExpectSameWalks(const Scenario& scenario) {
  const Journal tree = Run(false, scenario);
  const Journal plan = Run(true, scenario);
  EXPECT_EQ(plan, tree);
  EXPECT_GT(tree.size(), 1u);
}

void Toggle(SceneObject& o) {
  o.SetActive(false);
  o.SetActive(true);
}

// Components without callbacks are shown and hidden by their flags alone:
// each one's enabled state after every show and hide is the tree walk's.
TEST(ActivationPlan, ComponentsWithoutCallbacksFollowTheirOwnAndTheirObjectsFlags) {
  ExpectSameWalks([](HeadlessWorld& h, Tree& t, Journal& journal) {
    auto note = [&](const char* step) {
      journal.push_back(std::string(step) + (t.plain->isActiveAndEnabled() ? " R" : " -") +
                        (t.plainC->isActiveAndEnabled() ? " C" : " -") +
                        (t.b1->GetComponent<Plain>()->isActiveAndEnabled() ? " B1" : " -"));
    };
    Toggle(*t.r);
    note("shown");
    t.r->SetActive(false);
    t.plain->SetEnabled(false);  // changed while hidden
    t.plainC->SetEnabled(true);
    t.r->SetActive(true);
    note("shown after changes");
    t.b->SetActive(true);
    Toggle(*t.r);
    note("B shown");
    t.r->SetActive(false);
    note("hidden");
    t.plain->SetEnabled(true);
    h.Step();
    t.r->SetActive(true);
    note("shown again");
  });
}

TEST(ActivationPlan, HidingAndShowingCallWhatTheTreeWalkCalls) {
  ExpectSameWalks([](HeadlessWorld& h, Tree& t, Journal&) {
    Toggle(*t.r);
    t.b->SetActive(true);
    Toggle(*t.r);
    t.probeC->SetEnabled(false);
    t.r->SetActive(false);
    h.Step();
    t.r->SetActive(true);
  });
}

TEST(ActivationPlan, ChangesToTheHierarchyBetweenWalksAreFollowed) {
  const Scenario cases[] = {
      // Components and children added while hidden wake at the next show.
      [](HeadlessWorld& h, Tree& t, Journal& j) {
        t.r->SetActive(false);
        t.c->AddComponent<Probe>(&j);
        SceneObject& d = h.CreateObject("D");
        d.AddComponent<Probe>(&j);
        d.SetParent(t.a, false);
        t.r->SetActive(true);
        t.r->SetActive(false);
      },
      // Removed while hidden: never called again (no dangling entry).
      [](HeadlessWorld& h, Tree& t, Journal&) {
        Toggle(*t.r);
        t.r->SetActive(false);
        h.objects().DestroyImmediate(*t.probeC);
        h.objects().DestroyImmediate(*t.a);
        t.r->SetActive(true);
        t.r->SetActive(false);
      },
      // Grown past the plan's own block while hidden, then shrunk back into it.
      [](HeadlessWorld& h, Tree& t, Journal& j) {
        t.r->SetActive(false);
        std::vector<SceneObject*> added;
        for (int i = 0; i < 8; ++i) {
          SceneObject& d = h.CreateObject("D" + std::to_string(i));
          d.AddComponent<Probe>(&j);
          d.SetParent(i % 2 ? t.a : t.c, false);
          added.push_back(&d);
        }
        Toggle(*t.r);
        t.r->SetActive(false);
        for (SceneObject* d : added) h.objects().DestroyImmediate(*d);
        Toggle(*t.r);
      },
      // Moved out, moved in and reordered.
      [](HeadlessWorld&, Tree& t, Journal&) {
        t.r->SetActive(false);
        t.c->SetParent(nullptr, false);
        t.outside->SetParent(t.b, false);
        t.b->SetActive(true);
        t.b->SetSiblingIndex(0);
        t.r->SetActive(true);
        t.r->SetActive(false);
        t.r->SetActive(true);
      },
  };
  for (const Scenario& scenario : cases) ExpectSameWalks(scenario);
}

TEST(ActivationPlan, CallbacksThatChangeTheTreeDuringAWalk) {
  const Scenario cases[] = {
      // An enable destroys a later component and adds a child.
      [](HeadlessWorld& h, Tree& t, Journal& j) {
        t.r->SetActive(false);
        t.probeA->onEnable = [&h, &t, &j](Probe&) {
          h.objects().DestroyImmediate(*t.probeC);
          SceneObject& d = h.CreateObject("D");
          d.AddComponent<Probe>(&j);
          d.SetParent(t.a, false);
        };
        t.r->SetActive(true);
        Toggle(*t.r);
      },
      // An enable hides the object again, or hides and shows it.
      [](HeadlessWorld&, Tree& t, Journal&) {
        t.r->SetActive(false);
        t.probeA->onEnable = [&t](Probe&) { t.r->SetActive(false); };
        t.r->SetActive(true);
        t.r->SetActive(true);
        t.probeA->onEnable = [&t](Probe&) { Toggle(*t.r); };
        Toggle(*t.r);
      },
      // A disable removes a later component; another hides a child.
      [](HeadlessWorld& h, Tree& t, Journal&) {
        t.probeA->onDisable = [&h, &t](Probe&) { h.objects().DestroyImmediate(*t.c); };
        t.probeR->onEnable = [&t](Probe&) { t.a->SetActive(false); };
        Toggle(*t.r);
        t.a->SetActive(true);
      },
      // An enable wakes a component outside, which destroys the object now.
      [](HeadlessWorld& h, Tree& t, Journal&) {
        t.r->SetActive(false);
        t.probeOutside->onEnable = [&h, &t](Probe&) { h.objects().DestroyImmediate(*t.r); };
        t.probeA->onEnable = [&t](Probe&) { t.probeOutside->SetEnabled(true); };
        t.r->SetActive(true);
      },
      // The same while the object is being hidden.
      [](HeadlessWorld& h, Tree& t, Journal&) {
        t.probeOutside->onEnable = [&h, &t](Probe&) { h.objects().DestroyImmediate(*t.r); };
        t.probeA->onDisable = [&t](Probe&) { t.probeOutside->SetEnabled(true); };
        t.r->SetActive(false);
      },
  };
  for (const Scenario& scenario : cases) ExpectSameWalks(scenario);
}

}  // namespace
}  // namespace engine
