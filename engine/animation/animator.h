#pragma once
// Animator: a component that runs an AnimatorController's state machine on
// its object.
//
// Parameters (float, int, bool, trigger) are set and read by name or by the
// id Animator::StringToHash(name), which callers compute once. A write or
// read of a parameter the controller does not have (or of another type) is
// ignored, with one warning per name and animator:
//   "Animator on '<object>': parameter '<name>' does not exist"
//   "Animator on '<object>': parameter '<name>' is a <type>, not a <type>"
//
// Each frame (Update, while enabled) the current state's time advances by
// the frame's delta (game time, or real time with UpdateMode::UnscaledTime)
// × speed × the state's speed; property curves of the state are applied; the
// state's behaviours get OnStateUpdate with the normalised time; then the
// first transition that may fire (any-state transitions first, then the
// state's own, each in authored order) switches state at once: the old
// state's behaviours get OnStateExit, the new state starts at the
// transition's offset and its behaviours get OnStateEnter. Triggers stay set
// until a transition that tests them fires (or ResetTrigger). At most one
// transition fires per frame. There is no cross-fade: states carry no poses.
//
// The default state is entered when the animator becomes enabled and active
// with a controller. Disabling it (component or object) rebinds it: no
// current state, parameters back to their defaults — so an animator whose
// object is deactivated and activated again starts over. Set
// keepStateOnDisable to keep state and parameters instead.
//
// Play(state) switches at once (from the start, or at a normalised time).
// A Play or a transition requested from inside a behaviour callback takes
// effect when that callback returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_behaviour.h"
#include "engine/scene/component.h"

namespace engine {

class AnimatorControllerAsset;

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

class Animator : public ComponentOf<Animator> {
 public:
  // FNV-1a over the name's bytes. Stable across runs and builds.
  static constexpr int StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
      hash ^= static_cast<uint8_t>(c);
      hash *= 16777619u;
    }
    return static_cast<int>(hash);
  }

  Animator() = default;
  // Copies controller, settings, parameter values, state and behaviours;
  // property bindings are not copied (they point into the original's
  // object), so components bind again on their copy.
  Animator(const Animator& other);
  ~Animator() override;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }
  // Runs the asset's controller (none: no controller). Authored animators
  // name their controller this way.
  void SetControllerAsset(Ref<AnimatorControllerAsset> asset);
  Ref<AnimatorControllerAsset> controllerAsset() const { return controllerAsset_; }

  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepStateOnDisable = false;

  // --- Parameters ----------------------------------------------------------
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  // Also answers whether a trigger is set.
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  bool HasParameter(int id) const;

  // --- States --------------------------------------------------------------
  // Switches to the state now, at `normalizedTime` (0: from the start). An
  // unknown state is logged ("Animator on '<object>': state '<name>' does
  // not exist") once per name and ignored.
  void Play(std::string_view stateName, float normalizedTime = 0);
  void Play(int stateId, float normalizedTime = 0);
  bool HasState(int stateId) const;
  // The current state; a default info (name empty) when there is none.
  AnimatorStateInfo GetCurrentStateInfo() const;
  bool IsInState(std::string_view stateName) const;
  // Back to no state and default parameters; the default state is entered
  // again at once when the animator is enabled and active.
  void Rebind();
  // One step of `deltaTime` seconds (what Update does with the frame time).
  void Advance(float deltaTime);

  // --- Behaviours ----------------------------------------------------------
  template <class T, class... Args>
  T& AddBehaviour(std::string_view stateName, Args&&... args) {
    auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *behaviour;
    AddBehaviour(stateName, std::move(behaviour));
    return ref;
  }
  StateBehaviour& AddBehaviour(std::string_view stateName, std::unique_ptr<StateBehaviour> behaviour);
  // First behaviour of type T, on any state.
  template <class T>
  T* GetBehaviour() const {
    for (const Attached& a : behaviours_)
      if (auto* t = dynamic_cast<T*>(a.behaviour.get())) return t;
    return nullptr;
  }

  // --- Property curves -----------------------------------------------------
  // A state's curve for `property` calls `sink` with its value every frame
  // the state runs. One sink per property; binding again replaces it. A sink
  // must not bind or unbind properties itself.
  void BindProperty(std::string_view property, std::function<void(float)> sink);
  void UnbindProperty(std::string_view property);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Value {
    float f = 0;
    int32_t i = 0;
    bool b = false;
  };
  struct Attached {
    int stateId = 0;
    bool fromController = false;
    std::unique_ptr<StateBehaviour> behaviour;
  };
  struct Binding {
    int propertyId = 0;
    std::function<void(float)> sink;
  };
  enum class Notice { Enter, Update, Exit };

  Value* Find(int id, std::string_view name, AnimatorParameterType type);
  const Value* Find(int id, std::string_view name, AnimatorParameterType type) const;
  bool ReadBool(int id, std::string_view name) const;
  void WarnOnce(std::vector<int>& warned, int id, const std::string& text) const;
  void ResetValues();
  void MakeControllerBehaviours();
  void EnsureStarted();
  void RequestSwitch(int state, float normalizedTime);
  void SwitchNow(int state, float normalizedTime);
  void Notify(Notice notice);
  void ApplyCurves();
  double NormalizedTime() const;
  const AnimatorTransition* PickTransition(double previous, double current, bool firstStep) const;
  bool ConditionsHold(const AnimatorTransition& t) const;

  std::shared_ptr<const AnimatorController> controller_;
  Ref<AnimatorControllerAsset> controllerAsset_;  // where controller_ came from, if from an asset
  std::vector<Value> values_;                     // one per controller parameter
  std::vector<Attached> behaviours_;
  std::vector<Attached> retired_;  // removed during a callback, freed after it
  std::vector<Binding> bindings_;
  int current_ = -1;        // state index, -1: none
  double stateTime_ = 0;    // seconds in the current state, scaled by the speeds
  bool firstStep_ = false;  // no Advance yet since the state was entered
  int notifyDepth_ = 0;
  int pendingState_ = -1;
  float pendingTime_ = 0;
  // Ids already warned about, so that each name is reported once.
  mutable std::vector<int> warnedParameters_;
  mutable std::vector<int> warnedStates_;
};

}  // namespace engine
