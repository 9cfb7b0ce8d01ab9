#pragma once
// An animator controller authored as an asset document: the same state
// machine a controller document describes, written as registered records so
// that the content loader reads it and scenes refer to it by name.
//
//   { "kind": "asset", "type": "AnimatorControllerAsset", "name": "PanelController",
//     "fields": {
//       "parameters": [ { "name": "Show", "type": "trigger" } ],
//       "defaultState": "Hidden",
//       "states": [
//         { "name": "Hidden", "length": 0.25,
//           "behaviours": ["CanvasGroupCurves",
//                          { "type": "AnimationStateEvents", "enterEvent": { "asset": "Hiding" },
//                            "triggers": [ { "position": 0.5, "eventTrigger": { "asset": "Half" } } ] }],
//           "transitions": [ { "to": "Shown", "conditions": [ { "parameter": "Show", "mode": "if" } ] } ] },
//         { "name": "Shown", "curves": [ { "property": "alpha", "curve": { "keys": [...] } } ] } ] } }
//
// A behaviour entry is a registered behaviour type's name, or an object
// with "type" and the behaviour's fields, read like a component's fields
// (asset references resolve as the document loads).
// Names (parameter types, condition modes, states, parameters) are written
// as in a controller document. The records become an AnimatorController
// through its own checks (AnimatorController::AddParameter, AddState,
// AddTransition), so both forms accept the same machines. A record that
// does not make a sound controller fails its document with the path of the
// field at fault ("fields.states[0].transitions[0].to: ...").
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/animation_curve.h"
#include "engine/core/asset.h"

namespace engine {

struct AnimatorParameterEntry {
  std::string name;
  std::string type = "float";  // "float", "int", "bool" or "trigger"
  // Only the default of the parameter's own type is used.
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorConditionEntry {
  std::string parameter;
  std::string mode = "if";  // "if", "ifNot", "greater", "less", "equals", "notEqual"
  float value = 0;          // the threshold of greater/less/equals/notEqual
};

struct AnimatorTransitionEntry {
  std::string to;
  std::vector<AnimatorConditionEntry> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float offset = 0;
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorCurveEntry {
  std::string property;
  AnimationCurve curve;
};

struct AnimatorStateEntry {
  std::string name;
  float length = 1;
  float speed = 1;
  bool loop = false;
  // Registered behaviour types configured by their fields; the controller
  // keeps them as the prototypes its animators clone.
  std::vector<std::shared_ptr<StateBehaviour>> behaviours;
  std::vector<AnimatorCurveEntry> curves;
  std::vector<AnimatorTransitionEntry> transitions;
};

// Where a controller built from records went wrong: the field path (below
// the asset's fields) and the problem.
struct AnimatorControllerProblem {
  std::string field;
  std::string message;
};

// Builds a controller from the records; null with `problem` when they do not
// make a sound one.
std::shared_ptr<const AnimatorController> BuildAnimatorController(
    const std::string& name, const std::vector<AnimatorParameterEntry>& parameters,
    const std::vector<AnimatorStateEntry>& states, const std::vector<AnimatorTransitionEntry>& anyState,
    const std::string& defaultState, AnimatorControllerProblem& problem);

class AnimatorControllerAsset : public AssetOf<AnimatorControllerAsset> {
 public:
  std::vector<AnimatorParameterEntry> parameters;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorStateEntry> states;
  std::vector<AnimatorTransitionEntry> anyState;

  ~AnimatorControllerAsset() override;

  // The controller the records describe, built the first time it is asked
  // for (change the records before that); null when they are not sound
  // (problem() says why).
  std::shared_ptr<const AnimatorController> controller() const;
  const AnimatorControllerProblem& problem() const { return problem_; }

  bool OnFieldsWritten(std::string& field, std::string& message) override;
  void Awake() override;

 private:
  mutable bool built_ = false;
  mutable std::shared_ptr<const AnimatorController> controller_;
  mutable AnimatorControllerProblem problem_;
};

}  // namespace engine
