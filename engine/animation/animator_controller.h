#pragma once
// The state machine an Animator runs: its parameters, its states and the
// transitions between them. A controller is shared, read-only data; every
// animator that runs it keeps its own parameter values, current state and
// behaviours.
//
// Controllers are built in code (AddParameter, AddState, AddTransition) or
// read from a JSON document:
//
//   {
//     "name": "Panel",                          optional
//     "parameters": [                           optional
//       {"name": "Showing", "type": "bool", "default": false},
//       {"name": "Speed", "type": "float", "default": 1.5},
//       {"name": "Random", "type": "int", "default": -1},
//       {"name": "Show", "type": "trigger"}
//     ],
//     "defaultState": "Hidden",                 optional; else the first state
//     "states": [                               at least one
//       {"name": "Hidden",
//        "length": 0.5,                         seconds, > 0; default 1
//        "speed": 1,                            optional multiplier, >= 0
//        "loop": false,                         optional
//        "behaviours": ["LoopCounterReset"],    optional; registered behaviour
//                                               types (with their fields, in
//                                               an AnimatorControllerAsset)
//        "curves": [                            optional property curves
//          {"property": "lowPassCutoff",
//           "keys": [[0, 5000], [0.5, 200, 0, 0]],   [time, value(, in, out)]
//           "preWrap": "clamp", "postWrap": "loop"}  optional wrap modes
//        ],
//        "transitions": [
//          {"to": "Shown",
//           "conditions": [{"parameter": "Showing", "mode": "if"}],
//           "exitTime": 0.9,                    optional normalised time
//           "offset": 0}                        optional start of the target
//        ]}
//     ],
//     "anyState": [                             optional; checked first
//       {"to": "Hidden", "conditions": [{"parameter": "Hide", "mode": "if"}],
//        "canTransitionToSelf": false}
//     ]
//   }
//
// Condition modes: "if" / "ifNot" (bool; "if" also for triggers), "greater" /
// "less" (int or float, against "value"), "equals" / "notEqual" (int, against
// "value"). A transition needs at least one condition or an exit time (one
// with neither would fire every frame). Names are unique and their ids
// (Animator::StringToHash) must not collide. A member not listed here is an
// error (a misspelt one would otherwise be dropped unnoticed).
// Reading is strict: a failure names the document, the field and the
// problem, and no half-built controller is answered.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animation_curve.h"

namespace engine {

class StateBehaviour;

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

std::string_view AnimatorParameterTypeName(AnimatorParameterType type);
// The names controller documents use ("trigger", "ifNot"); false for a name
// that is none of them.
bool ParseAnimatorParameterType(std::string_view text, AnimatorParameterType& type);
bool ParseAnimatorConditionMode(std::string_view text, AnimatorConditionMode& mode);
// Whether a condition of `mode` can test a parameter of `type`.
bool AnimatorConditionModeSuits(AnimatorConditionMode mode, AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  int id = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = -1;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int to = -1;  // index into states
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  // Normalised time of the source state from which the transition may fire.
  // In a looping state it may fire each time the point recurs (exitTime + k
  // for exitTime < 1; only once for exitTime >= 1); in a state that does not
  // loop it may fire at any frame from that point on.
  float exitTime = 1;
  float offset = 0;                  // normalised start time in the target
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorPropertyCurve {
  std::string property;
  int propertyId = 0;  // Animator::StringToHash(property)
  AnimationCurve curve;
};

struct AnimatorState {
  std::string name;
  int id = 0;
  float length = 1;
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorTransition> transitions;
  // Configured prototypes: each animator running the controller clones them.
  std::vector<std::shared_ptr<const StateBehaviour>> behaviours;
  std::vector<AnimatorPropertyCurve> curves;
};

class AnimatorController {
 public:
  std::string name;

  // Each answers the new index, or -1 with `error` (an empty or duplicate
  // name, an id collision, a length that is not positive).
  int AddParameter(std::string name, AnimatorParameterType type, std::string& error);
  int AddState(std::string name, float length, bool loop, std::string& error);
  // `from` is a state index, or -1 for the any-state list. Checks the indices
  // and that each condition's mode suits its parameter's type.
  bool AddTransition(int from, AnimatorTransition transition, std::string& error);

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  std::vector<AnimatorParameter>& parameters() { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  std::vector<AnimatorState>& states() { return states_; }
  const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }

  int defaultState = 0;

  // Index by id or name, or -1.
  int FindParameter(int id) const;
  int FindState(int id) const;
  int FindState(std::string_view name) const;

 private:
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyState_;
};

inline constexpr size_t kAnimatorControllerMaxBytes = 4u << 20;

// Reads a controller document (see the format above). `document` names it
// in errors. Answers null with `error` on failure.
std::shared_ptr<const AnimatorController> ReadAnimatorController(std::string_view text,
                                                                 std::string_view document,
                                                                 std::string& error);
std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::filesystem::path& path,
                                                                 std::string& error);

}  // namespace engine
