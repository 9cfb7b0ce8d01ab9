/*
 * Gadget is the probe at the centre: each of its methods appends a line to calls, which tests
 * compare with the expected text. Fire also runs the onFire list, whose reactions may call back
 * into the same gadget or destroy it. Destroy and Spawn act on the current world, so a test that
 * has them do so needs one in place.
 */
#pragma once
// Registered types shared by the registry, reaction, message and content tests.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/reflect/reaction_list.h"
#include "engine/world/world.h"

namespace engine::testing {

// The values leave a gap, so Angry travels through reflection as the int 2, not as its position in
// the list.
enum class Mood { Calm = 0, Angry = 2 };

struct Stats {
  int32_t best = 0;
  float ratio = 0;
};

struct RankedStats : Stats {
  std::string rank;
};

class Settings : public AssetOf<Settings> {
 public:
  int32_t id = 0;
  float speed = 1;
  Ref<Settings> fallback;
  Ref<SceneObject> prefab;
  int awakeCount = 0;
  int32_t KeyId() const override { return id; }
  void Awake() override { ++awakeCount; }
};

// Holds a field of every kind and records the operations called on it.
class Gadget : public ComponentOf<Gadget> {
 public:
  bool flag = false;
  int32_t count = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Vector2 v2{0};
  Vector3 v3{0};
  Vector4 v4{0};
  Vector2Int i2{0};
  Vector3Int i3{0};
  Quaternion rotation{1, 0, 0, 0};
  Color tint;
  AnimationCurve curve;
  Ref<SceneObject> target;
  Ref<Gadget> peer;
  Ref<Settings> settings;
  KeyRef key;
  std::vector<int32_t> numbers;
  std::vector<Ref<SceneObject>> targets;
  Mood mood = Mood::Calm;
  RankedStats stats;
  std::vector<Stats> history;
  ReactionList onFire;

  std::vector<std::string> calls;

  // Records itself first, so "Fire" stands before whatever the reactions add. Nothing touches the
  // gadget after Invoke, because a reaction may have destroyed it.
  void Fire() {
    calls.push_back("Fire");
    onFire.Invoke();
  }
  void Add(int32_t n) {
    count += n;
    calls.push_back("Add(" + std::to_string(n) + ")");
  }
  // Uses std::to_string, which prints six decimals, so 2.5 gives "Scale(2.500000)"; Move goes
  // through ToString and prints 0.5 as "0.5".
  void Scale(float f) { calls.push_back("Scale(" + std::to_string(f) + ")"); }
  void SetLabel(const std::string& text) {
    label = text;
    calls.push_back("SetLabel(" + text + ")");
  }
  void Toggle(bool on) { calls.push_back(on ? "Toggle(true)" : "Toggle(false)"); }
  void Take(const Value& v) { calls.push_back("Take(" + ToString(v) + ")"); }
  void Move(int32_t steps, float speed, SceneObject* toward) {
    calls.push_back("Move(" + std::to_string(steps) + ", " + ToString(Value(speed)) + ", " +
                    (toward ? toward->GetName() : std::string("none")) + ")");
  }
  void Aim(SceneObject* o) { calls.push_back("Aim(" + (o ? o->GetName() : std::string("none")) + ")"); }
  // The name is read and recorded before the object goes, since destroying it may take this gadget
  // along.
  void Destroy(SceneObject* o) {
    calls.push_back("Destroy(" + (o ? o->GetName() : std::string("none")) + ")");
    if (o) World::Current().objects().DestroyImmediate(*o);
  }
  void ClearReactions() {
    calls.push_back("ClearReactions");
    onFire.Clear();
  }
  // With no target set, the call is recorded and nothing is created.
  void Spawn() {
    calls.push_back("Spawn");
    if (target) World::Current().objects().Instantiate(*target);
  }
};

// Inherits Gadget's fields and operations.
class LoudGadget : public ComponentOf<LoudGadget, Gadget> {
 public:
  int32_t volume = 11;
  void Shout() { calls.push_back("Shout"); }
};

// Not registered.
class Hidden : public ComponentOf<Hidden> {};

// Two types with the same short name.
class Twin : public ComponentOf<Twin> {};
namespace other {
class Twin : public ComponentOf<Twin> {};
}  // namespace other

}  // namespace engine::testing
