/*
 * Turns authored asset entries, which refer to parameters and states by name, into an
 * AnimatorController that links them by index. BuildAnimatorController adds parameters, then
 * states, then transitions, and stops at the first Fault thrown by a helper, handing it back as a
 * field path and a message. The asset runs that build on first demand and keeps the outcome, so
 * its load check, Awake and later users share one result. The registrations at the end make the
 * entries' fields known to reflection.
 */
#include "engine/animation/animator_controller_asset.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace engine {

namespace {

// Thrown inside the build; answered as the problem.
struct Fault {
  // Path of the offending entry from the asset's top, such as "states[1].transitions[0].to".
  std::string field;
  std::string message;
};

// Calls nest to build longer paths: Index("states", 2) gives "states[2]", and wrapping that plus
// ".transitions" with 0 gives "states[2].transitions[0]".
std::string Index(const std::string& field, size_t i) { return field + "[" + std::to_string(i) + "]"; }

// Look-ups go by id; the name is compared too, so that a name that merely
// shares another's id is not taken for it.
int ParameterNamed(const AnimatorController& c, const std::string& name) {
  const int index = c.FindParameter(Animator::StringToHash(name));
  return index >= 0 && c.parameters()[index].name == name ? index : -1;
}
int StateNamed(const AnimatorController& c, const std::string& name) {
  const int index = c.FindState(name);
  return index >= 0 && c.states()[index].name == name ? index : -1;
}

void AddParameter(AnimatorController& c, const AnimatorParameterEntry& entry, const std::string& field) {
  AnimatorParameterType type;
  if (!ParseAnimatorParameterType(entry.type, type))
    throw Fault{field + ".type", "'" + entry.type + "' is not \"float\", \"int\", \"bool\" or \"trigger\""};
  std::string error;
  const int index = c.AddParameter(entry.name, type, error);
  // The type has already been parsed, so an empty name, a taken name or a shared id are the only
  // reasons left, and all of them belong to ".name".
  if (index < 0) throw Fault{field + ".name", error};
  AnimatorParameter& p = c.parameters()[index];
  // All three defaults are copied whatever the type is, since an entry holds them side by side.
  // The JSON reader instead has one default, read according to the type.
  p.defaultFloat = entry.defaultFloat;
  p.defaultInt = entry.defaultInt;
  p.defaultBool = entry.defaultBool;
}

void AddState(AnimatorController& c, const AnimatorStateEntry& entry, const std::string& field) {
  std::string error;
  const int index = c.AddState(entry.name, entry.length, entry.loop, error);
  if (index < 0) {
    // The name (empty, taken) is checked before the length.
    const bool nameAtFault = entry.name.empty() || c.FindState(entry.name) >= 0;
    // A failed AddState stores nothing, so finding the name here means an earlier state holds that
    // name or its id. A second "Idle" is blamed on ".name", while a new "Run" with length 0 is
    // blamed on ".length".
    throw Fault{field + (nameAtFault ? ".name" : ".length"), error};
  }
  AnimatorState& state = c.states()[index];
  // The negated form also refuses NaN, which "speed < 0" would let through.
  if (!(entry.speed >= 0))
    throw Fault{field + ".speed", "state '" + entry.name + "' needs a speed of 0 or more"};
  state.speed = entry.speed;
  for (size_t b = 0; b < entry.behaviours.size(); ++b) {
    // An empty slot is refused here because the animators running the controller clone each
    // behaviour the state holds.
    if (!entry.behaviours[b]) throw Fault{Index(field + ".behaviours", b), "the behaviour is missing"};
    state.behaviours.push_back(entry.behaviours[b]);
  }
  for (size_t k = 0; k < entry.curves.size(); ++k) {
    const AnimatorCurveEntry& curve = entry.curves[k];
    if (curve.property.empty())
      throw Fault{Index(field + ".curves", k) + ".property", "the property is empty"};
    // The curve is copied whole, keys and wrap modes together. The id is derived from the name
    // here so that it agrees with the one the JSON reader computes.
    state.curves.push_back({curve.property, Animator::StringToHash(curve.property), curve.curve});
  }
}

void AddTransition(AnimatorController& c, int from, const AnimatorTransitionEntry& entry,
                   const std::string& field) {
  AnimatorTransition t;
  t.to = StateNamed(c, entry.to);
  if (t.to < 0) throw Fault{field + ".to", "names no state '" + entry.to + "'"};
  // The flag is a field of its own, so exitTime can be copied regardless; AddTransition looks at
  // it only when the flag is set.
  t.hasExitTime = entry.hasExitTime;
  t.exitTime = entry.exitTime;
  t.offset = entry.offset;
  // Only true is refused on a state's own transition, because an entry cannot tell false from left
  // unset.
  if (entry.canTransitionToSelf && from >= 0)
    throw Fault{field + ".canTransitionToSelf", "is only for any-state transitions"};
  t.canTransitionToSelf = entry.canTransitionToSelf;
  for (size_t k = 0; k < entry.conditions.size(); ++k) {
    const AnimatorConditionEntry& ce = entry.conditions[k];
    const std::string f = Index(field + ".conditions", k);
    AnimatorCondition cond;
    cond.parameter = ParameterNamed(c, ce.parameter);
    if (cond.parameter < 0) throw Fault{f + ".parameter", "names no parameter '" + ce.parameter + "'"};
    // Writes straight into the condition, which is dropped with the throw if the word is unknown.
    if (!ParseAnimatorConditionMode(ce.mode, cond.mode))
      throw Fault{
          f + ".mode",
          "'" + ce.mode + "' is not \"if\", \"ifNot\", \"greater\", \"less\", \"equals\" or \"notEqual\""};
    const AnimatorParameter& p = c.parameters()[cond.parameter];
    if (!AnimatorConditionModeSuits(cond.mode, p.type))
      throw Fault{f + ".mode", "'" + ce.mode + "' does not suit the " +
                                   std::string(AnimatorParameterTypeName(p.type)) + " parameter '" + p.name +
                                   "'"};
    // Int parameters are compared with a threshold held as a float, so a fraction is refused: 3.0
    // passes and 2.5 fails. NaN fails as well, being unequal to itself.
    if (p.type == AnimatorParameterType::Int && ce.value != std::trunc(ce.value))
      throw Fault{f + ".value", "the int parameter '" + p.name + "' is compared with a whole number"};
    cond.threshold = ce.value;
    t.conditions.push_back(cond);
  }
  // The remaining checks (a condition or an exit time, no negative times)
  // are the controller's own.
  std::string error;
  // Reported against the transition as a whole, since the controller's message does not say which
  // field is at fault.
  if (!c.AddTransition(from, std::move(t), error)) throw Fault{field, error};
}

}  // namespace

std::shared_ptr<const AnimatorController> BuildAnimatorController(
    const std::string& name, const std::vector<AnimatorParameterEntry>& parameters,
    const std::vector<AnimatorStateEntry>& states, const std::vector<AnimatorTransitionEntry>& anyState,
    const std::string& defaultState, AnimatorControllerProblem& problem) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  try {
    for (size_t i = 0; i < parameters.size(); ++i) AddParameter(*c, parameters[i], Index("parameters", i));
    // A controller may have no parameters but not zero states, because defaultState must point at
    // one.
    if (states.empty()) throw Fault{"states", "a controller needs at least one state"};
    // States first, so that transitions may name any of them.
    for (size_t i = 0; i < states.size(); ++i) AddState(*c, states[i], Index("states", i));
    for (size_t i = 0; i < states.size(); ++i)
      for (size_t k = 0; k < states[i].transitions.size(); ++k)
        AddTransition(*c, static_cast<int>(i), states[i].transitions[k],
                      Index(Index("states", i) + ".transitions", k));
    for (size_t k = 0; k < anyState.size(); ++k) AddTransition(*c, -1, anyState[k], Index("anyState", k));
    // An empty name keeps the controller's initial index 0, the first state.
    if (!defaultState.empty()) {
      c->defaultState = StateNamed(*c, defaultState);
      if (c->defaultState < 0) throw Fault{"defaultState", "names no state '" + defaultState + "'"};
    }
  } catch (Fault& fault) {
    // The fault is caught by non-const reference so that its strings can be moved out. The partly
    // built controller is released on return.
    problem = {std::move(fault.field), std::move(fault.message)};
    return nullptr;
  }
  // Clears what an earlier failed build may have left in the caller's object.
  problem = {};
  return c;
}

AnimatorControllerAsset::~AnimatorControllerAsset() = default;

std::shared_ptr<const AnimatorController> AnimatorControllerAsset::controller() const {
  // A failed build is remembered as well: controller_ stays null, problem_ says why, and later
  // calls do not try again.
  if (!built_) {
    controller_ = BuildAnimatorController(GetName(), parameters, states, anyState, defaultState, problem_);
    built_ = true;
  }
  return controller_;
}

bool AnimatorControllerAsset::OnFieldsWritten(std::string& field, std::string& message) {
  // This call must come first, as it is what fills problem_. Returning false passes on the field
  // and message copied below.
  if (controller()) return true;
  field = problem_.field;
  message = problem_.message;
  return false;
}

void AnimatorControllerAsset::Awake() {
  // An asset made in code enters its registry without the loader's check.
  if (!controller())
    Log::Error("Animator controller '" + GetName() + "': " + problem_.field + ": " + problem_.message);
}

}  // namespace engine

// The names registered here and below are also the ones used in fault paths such as
// "parameters[0].type", so renaming a field means changing both places.
REFLECT_RECORD(engine::AnimatorParameterEntry) {
  using engine::AnimatorParameterEntry;
  type.Field("name", &AnimatorParameterEntry::name);
  type.Field("type", &AnimatorParameterEntry::type);
  type.Field("defaultFloat", &AnimatorParameterEntry::defaultFloat);
  type.Field("defaultInt", &AnimatorParameterEntry::defaultInt);
  type.Field("defaultBool", &AnimatorParameterEntry::defaultBool);
}

REFLECT_RECORD(engine::AnimatorConditionEntry) {
  using engine::AnimatorConditionEntry;
  type.Field("parameter", &AnimatorConditionEntry::parameter);
  type.Field("mode", &AnimatorConditionEntry::mode);
  type.Field("value", &AnimatorConditionEntry::value);
}

REFLECT_RECORD(engine::AnimatorTransitionEntry) {
  using engine::AnimatorTransitionEntry;
  type.Field("to", &AnimatorTransitionEntry::to);
  type.Field("conditions", &AnimatorTransitionEntry::conditions);
  // Stored explicitly, whereas the JSON reader derives it from whether "exitTime" is present.
  type.Field("hasExitTime", &AnimatorTransitionEntry::hasExitTime);
  type.Field("exitTime", &AnimatorTransitionEntry::exitTime);
  type.Field("offset", &AnimatorTransitionEntry::offset);
  type.Field("canTransitionToSelf", &AnimatorTransitionEntry::canTransitionToSelf);
}

REFLECT_RECORD(engine::AnimatorCurveEntry) {
  type.Field("property", &engine::AnimatorCurveEntry::property);
  type.Field("curve", &engine::AnimatorCurveEntry::curve);
}

REFLECT_RECORD(engine::AnimatorStateEntry) {
  using engine::AnimatorStateEntry;
  type.Field("name", &AnimatorStateEntry::name);
  type.Field("length", &AnimatorStateEntry::length);
  type.Field("speed", &AnimatorStateEntry::speed);
  type.Field("loop", &AnimatorStateEntry::loop);
  type.Field("behaviours", &AnimatorStateEntry::behaviours);
  type.Field("curves", &AnimatorStateEntry::curves);
  type.Field("transitions", &AnimatorStateEntry::transitions);
}

// No name is registered at this level; the controller takes its name from GetName() when it is
// built.
REFLECT_TYPE(engine::AnimatorControllerAsset, engine::Asset) {
  using engine::AnimatorControllerAsset;
  type.Field("parameters", &AnimatorControllerAsset::parameters);
  type.Field("defaultState", &AnimatorControllerAsset::defaultState);
  type.Field("states", &AnimatorControllerAsset::states);
  type.Field("anyState", &AnimatorControllerAsset::anyState);
}
