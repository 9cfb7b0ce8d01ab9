#pragma once
// State behaviours: small objects attached to a state of an animator's state
// machine and told when the state is entered, on every frame it runs (with
// its normalised time) and when it is left.
//
// Each animator owns its own behaviour instances (copies of a template get
// copies of its behaviours). Behaviours are attached in code
// (Animator::AddBehaviour) or listed in a controller: there each entry is a
// configured prototype that every animator running the controller clones,
// so run state (a trigger that has fired) is never shared between animators.
//
// A behaviour type that documents may name registers with the type
// registry as a record derived from StateBehaviour, with the fields content
// may set:
//
//   REFLECT_TYPE(Hit, engine::StateBehaviour) { type.Field("strength", &Hit::strength); }
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/scene/component.h"

namespace engine {

class Animator;

// What a behaviour is told about the state it is attached to.
struct AnimatorStateInfo {
  int nameHash = 0;
  std::string_view name;
  float length = 1;  // seconds at speed 1
  float speed = 1;   // the state's own speed multiplier
  bool loop = false;
  // Time in the state divided by its length: 0 at entry, 1 after one
  // length, 1.5 halfway through the second loop. Keeps growing past 1 for a
  // state that does not loop (it holds its last frame).
  float normalizedTime = 0;
  bool IsName(std::string_view stateName) const { return name == stateName; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}

  virtual std::unique_ptr<StateBehaviour> Clone() const = 0;
  virtual std::string_view TypeName() const = 0;
};

// Concrete behaviours derive from StateBehaviourOf<Self>, which supplies
// copying and the type name.
template <class Self>
class StateBehaviourOf : public StateBehaviour {
 public:
  std::unique_ptr<StateBehaviour> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  std::string_view TypeName() const override { return detail::DemangledName(typeid(Self)); }
};

// Whether `name` is a registered state behaviour type that can be made, and
// a new default one of it (null, with `error` when given, otherwise).
bool IsStateBehaviourRegistered(std::string_view name);
std::shared_ptr<StateBehaviour> CreateStateBehaviour(std::string_view name, std::string* error = nullptr);

}  // namespace engine
