/*
 * Builds the state machine data that animators run, either through the checked Add calls or by
 * parsing a JSON document. Names are resolved to vector indices as they are read, so parameters
 * must exist before the conditions that test them, and states before the transitions that join
 * them. The Add calls validate before they store anything and report through an error string. The
 * JSON helpers instead throw from any depth, and ReadAnimatorController turns that throw into a
 * null result with a message.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/assets/file_io.h"
#include "engine/assets/strict_json.h"

namespace engine {

std::string_view AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, which lets a
  // compiler warn when a new enumerator is not handled.
  return "?";
}

// Compares against AnimatorParameterTypeName, so the two directions share one spelling. A new type
// must be added to this list as well. The match is case-sensitive, and `type` is left untouched
// when nothing matches.
bool ParseAnimatorParameterType(std::string_view text, AnimatorParameterType& type) {
  for (auto t : {AnimatorParameterType::Float, AnimatorParameterType::Int, AnimatorParameterType::Bool,
                 AnimatorParameterType::Trigger})
    if (text == AnimatorParameterTypeName(t)) {
      type = t;
      return true;
    }
  return false;
}

bool ParseAnimatorConditionMode(std::string_view text, AnimatorConditionMode& mode) {
  static constexpr std::pair<std::string_view, AnimatorConditionMode> kModes[] = {
      {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
      {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
      {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
  // The search is linear and exact: "ifNot" matches but "ifnot" does not. On failure `mode` keeps
  // whatever the caller had in it, so callers must test the result first.
  for (const auto& [name, m] : kModes)
    if (text == name) {
      mode = m;
      return true;
    }
  return false;
}

// AddTransition enforces this rule, but both document readers ask it beforehand so that they can
// blame the exact mode field instead of the whole transition.
bool AnimatorConditionModeSuits(AnimatorConditionMode mode, AnimatorParameterType type) {
  switch (mode) {
    case AnimatorConditionMode::If:
      return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    case AnimatorConditionMode::IfNot:
      // A trigger can be tested with If but not with IfNot.
      return type == AnimatorParameterType::Bool;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
      return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
      return type == AnimatorParameterType::Int;
  }
  return false;
}

namespace {

// Checks a new name against the names already taken by `items`.
template <class T>
bool CheckNewName(const std::vector<T>& items, const std::string& name, int id, const char* what,
                  std::string& error) {
  if (name.empty()) {
    error = std::string("a ") + what + " needs a name";
    return false;
  }
  // The name is compared before the id because equal names also have equal ids. Reaching the
  // second test with a match therefore means that two different names hash to the same id, which
  // would make look-ups by id ambiguous.
  for (const T& item : items) {
    if (item.name == name) {
      error = std::string("two ") + what + "s are named '" + name + "'";
      return false;
    }
    if (item.id == id) {
      error = std::string(what) + "s '" + item.name + "' and '" + name + "' have the same id";
      return false;
    }
  }
  return true;
}

}  // namespace

int AnimatorController::AddParameter(std::string name, AnimatorParameterType type, std::string& error) {
  // Hashed before the name is moved into the vector below; afterwards the string could no longer
  // be relied on.
  int id = Animator::StringToHash(name);
  if (!CheckNewName(parameters_, name, id, "parameter", error)) return -1;
  // The default values keep their initial 0 and false; callers set them afterwards through
  // parameters(). Appending may reallocate, so references taken from parameters() before this call
  // must not be kept.
  parameters_.push_back({std::move(name), id, type});
  return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorController::AddState(std::string name, float length, bool loop, std::string& error) {
  int id = Animator::StringToHash(name);
  // The name is checked before the length, and BuildAnimatorController depends on that order when
  // it works out which field to blame.
  if (!CheckNewName(states_, name, id, "state", error)) return -1;
  // Written as a negation so that NaN, which fails any comparison, is refused too. Infinity passes
  // the first test and is stopped by the second.
  if (!(length > 0) || !std::isfinite(length)) {
    error = "state '" + name + "' needs a length above 0";
    return -1;
  }
  AnimatorState state;
  // The name is moved only now, after the length error above has had its chance to quote it.
  state.name = std::move(name);
  state.id = id;
  state.length = length;
  state.loop = loop;
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size()) - 1;
}

bool AnimatorController::AddTransition(int from, AnimatorTransition transition, std::string& error) {
  // Kept signed so that it compares properly with the -1 that stands for the any-state list. With
  // 3 states, `from` may be -1 to 2 and `to` 0 to 2.
  const int stateCount = static_cast<int>(states_.size());
  if (from < -1 || from >= stateCount) {
    error = "the transition's source state does not exist";
    return false;
  }
  if (transition.to < 0 || transition.to >= stateCount) {
    error = "the transition's target state does not exist";
    return false;
  }
  if (transition.conditions.empty() && !transition.hasExitTime) {
    error = "a transition needs a condition or an exit time";
    return false;
  }
  // The exit time is checked only when it is in use, so an unused one may hold any value. The
  // negated comparison also turns away NaN.
  if (transition.hasExitTime && !(transition.exitTime >= 0)) {
    error = "the exit time must be 0 or more";
    return false;
  }
  if (!(transition.offset >= 0)) {
    error = "the offset must be 0 or more";
    return false;
  }
  // The index is range-checked before it is used on parameters_. The whole list is checked before
  // the transition is stored, so a refusal leaves the controller unchanged.
  for (const AnimatorCondition& c : transition.conditions) {
    if (c.parameter < 0 || c.parameter >= static_cast<int>(parameters_.size())) {
      error = "a condition names a parameter that does not exist";
      return false;
    }
    const AnimatorParameter& p = parameters_[c.parameter];
    if (!AnimatorConditionModeSuits(c.mode, p.type)) {
      error = "a condition's mode does not suit the " + std::string(AnimatorParameterTypeName(p.type)) +
              " parameter '" + p.name + "'";
      return false;
    }
  }
  (from < 0 ? anyState_ : states_[from].transitions).push_back(std::move(transition));
  return true;
}

// Scans in insertion order and answers a position, which is what conditions store. AddParameter
// refuses an id already in use, so there is at most one match among the ids it assigned.
int AnimatorController::FindParameter(int id) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].id == id) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int id) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Only the hash is compared, so a name no state has can still find one whose id it shares. Callers
// that need the exact name compare it with the found state's name afterwards.
int AnimatorController::FindState(std::string_view name) const {
  return FindState(Animator::StringToHash(name));
}

// --- JSON reader -------------------------------------------------------------

namespace {

using nlohmann::json;
namespace sj = strict_json;

// Passed to sj::Array for each list read through Reader::Array. Lists are handled separately, so
// the curves of one state do not count against those of another.
constexpr size_t kMaxItems = 10'000;

// Carries the document's name so that a failure can report it with the field. Callers build the
// field paths as they descend, for example "states[2].curves[0].keys[1]". `doc` is only a view, so
// the text behind it must outlive the reader.
struct Reader {
  std::string_view doc;

  // Being noreturn lets functions such as ParameterType and ReadWrap end on a call to this without
  // a return statement.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    sj::Fail(doc, field, problem);
  }
  // Answers a pointer into the object, or null when the key is absent. A key that is present with
  // a JSON null is not absent: it gives a valid pointer and then fails the caller's type check.
  const json* Optional(const json& object, const char* key) const {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }
  float Float(const json& value, const std::string& field) const {
    if (!value.is_number()) Fail(field, "must be a number");
    double d = value.get<double>();
    // The limit lies just under the largest float, about 3.4028e38, so the narrowing below cannot
    // overflow. A value of 1e39 is fine as a double but is refused here.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) Fail(field, "must be a finite number");
    return static_cast<float>(d);
  }
  int32_t Int(const json& value, const std::string& field) const {
    // The test is on how the number is written: 2 is accepted, while 2.0 is parsed as floating
    // point and refused. The range is tested in 64 bits before narrowing, so 2147483648 fails
    // instead of wrapping.
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
      Fail(field, "must be a 32-bit integer");
    return static_cast<int32_t>(value.get<int64_t>());
  }
  bool Bool(const json& value, const std::string& field) const {
    // There is no conversion from numbers or strings, so 0, 1 and "true" are all refused.
    if (!value.is_boolean()) Fail(field, "must be true or false");
    return value.get<bool>();
  }
  // An object whose members are all among `known`: a misspelt member would
  // otherwise be dropped without a word.
  const json& Object(const json& value, const std::string& field,
                     std::initializer_list<std::string_view> known) const {
    if (!value.is_object()) Fail(field, "must be an object");
    // The root object is passed with an empty field, in which case the bare key is reported:
    // "stats" rather than ".stats". Deeper members get the full path, such as "states[0].lenght".
    for (auto it = value.begin(); it != value.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        Fail(field.empty() ? it.key() : field + "." + it.key(), "is not a known member");
    return value;
  }
  // Takes the parent object rather than the list. Required lists such as "states" and "keys" come
  // straight here, while optional ones are first tested with Optional.
  const json& Array(const json& object, const char* key, const std::string& field) const {
    return sj::Array(doc, sj::Member(doc, object, key, field), field, kMaxItems);
  }
  std::string String(const json& object, const char* key, const std::string& field) const {
    return sj::String(doc, sj::Member(doc, object, key, field), field);
  }
};

AnimatorParameterType ParameterType(const Reader& r, const std::string& text, const std::string& field) {
  // Left uninitialised because it is read only after a successful parse; the other path ends in
  // Fail.
  AnimatorParameterType type;
  if (ParseAnimatorParameterType(text, type)) return type;
  r.Fail(field, "must be \"float\", \"int\", \"bool\" or \"trigger\"");
}

AnimatorConditionMode ConditionMode(const Reader& r, const std::string& text, const std::string& field) {
  AnimatorConditionMode mode;
  if (ParseAnimatorConditionMode(text, mode)) return mode;
  r.Fail(field, "must be \"if\", \"ifNot\", \"greater\", \"less\", \"equals\" or \"notEqual\"");
}

WrapMode ReadWrap(const Reader& r, const json& value, const std::string& field) {
  // A value that is not a string falls through to the same failure as an unknown word, so both get
  // the list of accepted words.
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text == "clamp") return WrapMode::Clamp;
    if (text == "loop") return WrapMode::Loop;
    if (text == "pingPong") return WrapMode::PingPong;
    if (text == "clampForever") return WrapMode::ClampForever;
  }
  r.Fail(field, "must be \"clamp\", \"loop\", \"pingPong\" or \"clampForever\"");
}

void ReadParameter(const Reader& r, AnimatorController& c, const json& item, const std::string& field) {
  r.Object(item, field, {"name", "type", "default"});
  std::string name = r.String(item, "name", field + ".name");
  auto type = ParameterType(r, r.String(item, "type", field + ".type"), field + ".type");
  std::string error;
  int index = c.AddParameter(std::move(name), type, error);
  // Name problems found by AddParameter are reported against the whole entry, because it answers a
  // single error text without saying which member caused it.
  if (index < 0) r.Fail(field, error);
  // This reference stays valid because no other parameter is added before the function returns.
  AnimatorParameter& p = c.parameters()[index];
  if (const json* d = r.Optional(item, "default")) {
    const std::string f = field + ".default";
    // The declared type decides how the default is read and which field receives it. An int
    // parameter with a default of 1.5 therefore fails instead of being rounded. Without a default
    // the value stays 0 or false.
    switch (type) {
      case AnimatorParameterType::Float:
        p.defaultFloat = r.Float(*d, f);
        break;
      case AnimatorParameterType::Int:
        p.defaultInt = r.Int(*d, f);
        break;
      case AnimatorParameterType::Bool:
        p.defaultBool = r.Bool(*d, f);
        break;
      case AnimatorParameterType::Trigger:
        r.Fail(f, "is not allowed for a trigger");
    }
  }
}

void ReadCurve(const Reader& r, AnimatorState& state, const json& item, const std::string& field) {
  r.Object(item, field, {"property", "keys", "preWrap", "postWrap"});
  // Filled locally and appended at the end, once the property, keys and wrap modes have all been
  // accepted.
  AnimatorPropertyCurve curve;
  curve.property = r.String(item, "property", field + ".property");
  if (curve.property.empty()) r.Fail(field + ".property", "must not be empty");
  curve.propertyId = Animator::StringToHash(curve.property);
  const json& keys = r.Array(item, "keys", field + ".keys");
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string f = field + ".keys[" + std::to_string(k) + "]";
    const json& key = keys[k];
    // A key gives both tangents or neither, so three numbers are refused.
    if (!key.is_array() || (key.size() != 2 && key.size() != 4))
      r.Fail(f, "must be [time, value] or [time, value, inTangent, outTangent]");
    Keyframe frame;
    frame.time = r.Float(key[0], f + "[0]");
    frame.value = r.Float(key[1], f + "[1]");
    // A key of two numbers keeps the tangents a Keyframe starts with.
    if (key.size() == 4) {
      frame.inTangent = r.Float(key[2], f + "[2]");
      frame.outTangent = r.Float(key[3], f + "[3]");
    }
    // A negative index means the key was not taken. With keys [[0, 1], [0, 2]] the error names
    // keys[1], the later of the two.
    if (curve.curve.AddKey(frame) < 0) r.Fail(f, "repeats the time of another key");
  }
  if (const json* w = r.Optional(item, "preWrap"))
    curve.curve.preWrapMode = ReadWrap(r, *w, field + ".preWrap");
  if (const json* w = r.Optional(item, "postWrap"))
    curve.curve.postWrapMode = ReadWrap(r, *w, field + ".postWrap");
  state.curves.push_back(std::move(curve));
}

// "transitions" is accepted as a member here but not read, since its targets may be states further
// down the list. ReadAnimatorController returns to it in a second pass.
void ReadState(const Reader& r, AnimatorController& c, const json& item, const std::string& field) {
  r.Object(item, field, {"name", "length", "speed", "loop", "behaviours", "curves", "transitions"});
  std::string name = r.String(item, "name", field + ".name");
  float length = 1;
  if (const json* v = r.Optional(item, "length")) length = r.Float(*v, field + ".length");
  bool loop = false;
  if (const json* v = r.Optional(item, "loop")) loop = r.Bool(*v, field + ".loop");
  std::string error;
  int index = c.AddState(std::move(name), length, loop, error);
  if (index < 0) r.Fail(field, error);
  // Valid until the next AddState, which may move the vector's contents. Everything below works on
  // this one state.
  AnimatorState& state = c.states()[index];
  if (const json* v = r.Optional(item, "speed")) {
    state.speed = r.Float(*v, field + ".speed");
    // A plain comparison is enough because Float has already refused values that are not finite. A
    // speed of 0 is allowed.
    if (state.speed < 0) r.Fail(field + ".speed", "must be 0 or more");
  }
  // Used only to test for presence; Array then fetches the same member again and checks its form.
  if (r.Optional(item, "behaviours")) {
    const json& list = r.Array(item, "behaviours", field + ".behaviours");
    for (size_t b = 0; b < list.size(); ++b) {
      const std::string f = field + ".behaviours[" + std::to_string(b) + "]";
      // Behaviours with fields are authored in controller assets, whose
      // fields the content loader reads (assets they refer to included).
      if (list[b].is_object())
        r.Fail(f, "a behaviour with fields is written in an AnimatorControllerAsset document");
      std::string behaviour = sj::String(r.doc, list[b], f);
      auto made = CreateStateBehaviour(behaviour);
      if (!made) r.Fail(f, "names the behaviour '" + behaviour + "', which is not registered");
      state.behaviours.push_back(std::move(made));
    }
  }
  if (r.Optional(item, "curves")) {
    const json& list = r.Array(item, "curves", field + ".curves");
    for (size_t k = 0; k < list.size(); ++k)
      ReadCurve(r, state, list[k], field + ".curves[" + std::to_string(k) + "]");
  }
}

void ReadTransition(const Reader& r, AnimatorController& c, int from, const json& item,
                    const std::string& field) {
  r.Object(item, field, {"to", "conditions", "exitTime", "offset", "canTransitionToSelf"});
  AnimatorTransition t;
  const std::string to = r.String(item, "to", field + ".to");
  // FindState matches by hash, so the next line compares the actual names to rule out a different
  // state with the same id.
  t.to = c.FindState(to);
  if (t.to < 0 || c.states()[t.to].name != to) r.Fail(field + ".to", "names no state '" + to + "'");
  if (const json* v = r.Optional(item, "exitTime")) {
    // The presence of the member is what turns the exit time on, so "exitTime": 0 counts as having
    // one.
    t.hasExitTime = true;
    t.exitTime = r.Float(*v, field + ".exitTime");
  }
  if (const json* v = r.Optional(item, "offset")) t.offset = r.Float(*v, field + ".offset");
  if (const json* v = r.Optional(item, "canTransitionToSelf")) {
    // Refused for a state's own transitions even when the value is false, because the test is for
    // the member and not for what it holds.
    if (from >= 0) r.Fail(field + ".canTransitionToSelf", "is only for any-state transitions");
    t.canTransitionToSelf = r.Bool(*v, field + ".canTransitionToSelf");
  }
  if (r.Optional(item, "conditions")) {
    const json& list = r.Array(item, "conditions", field + ".conditions");
    for (size_t k = 0; k < list.size(); ++k) {
      const std::string f = field + ".conditions[" + std::to_string(k) + "]";
      r.Object(list[k], f, {"parameter", "mode", "value"});
      AnimatorCondition cond;
      const std::string parameter = r.String(list[k], "parameter", f + ".parameter");
      cond.parameter = c.FindParameter(Animator::StringToHash(parameter));
      if (cond.parameter < 0 || c.parameters()[cond.parameter].name != parameter)
        r.Fail(f + ".parameter", "names no parameter '" + parameter + "'");
      cond.mode = ConditionMode(r, r.String(list[k], "mode", f + ".mode"), f + ".mode");
      const AnimatorParameter& p = c.parameters()[cond.parameter];
      if (!AnimatorConditionModeSuits(cond.mode, p.type))
        r.Fail(f + ".mode", "does not suit the " + std::string(AnimatorParameterTypeName(p.type)) +
                                " parameter '" + p.name + "'");
      // "if" and "ifNot" work without a value. One that is given is still read and stored, so it
      // must be a number even for a bool parameter.
      const bool needsValue =
          cond.mode != AnimatorConditionMode::If && cond.mode != AnimatorConditionMode::IfNot;
      // For an int parameter the value has to be an integer: 3 is stored as 3.0f and 2.5 fails.
      // The threshold is a float in either case.
      if (const json* v = r.Optional(list[k], "value"))
        cond.threshold = p.type == AnimatorParameterType::Int ? static_cast<float>(r.Int(*v, f + ".value"))
                                                              : r.Float(*v, f + ".value");
      else if (needsValue) r.Fail(f + ".value", "is missing");
      t.conditions.push_back(cond);
    }
  }
  std::string error;
  // What is left for AddTransition to refuse, such as having neither a condition nor an exit time,
  // concerns the transition as a whole and is reported at that level.
  if (!c.AddTransition(from, std::move(t), error)) r.Fail(field, error);
}

}  // namespace

std::shared_ptr<const AnimatorController> ReadAnimatorController(std::string_view text,
                                                                 std::string_view document,
                                                                 std::string& error) {
  Reader r{document};
  try {
    json root = sj::ParseObject(document, text, kAnimatorControllerMaxBytes);
    r.Object(root, "", {"name", "parameters", "defaultState", "states", "anyState"});
    // Held by a local pointer, so a throw further down releases the half-built controller.
    auto controller = std::make_shared<AnimatorController>();
    if (const json* v = r.Optional(root, "name")) controller->name = sj::String(document, *v, "name");
    if (r.Optional(root, "parameters")) {
      const json& list = r.Array(root, "parameters", "parameters");
      for (size_t i = 0; i < list.size(); ++i)
        ReadParameter(r, *controller, list[i], "parameters[" + std::to_string(i) + "]");
    }
    const json& states = r.Array(root, "states", "states");
    if (states.empty()) r.Fail("states", "must list at least one state");
    // States first, so that transitions may name any of them.
    for (size_t i = 0; i < states.size(); ++i)
      ReadState(r, *controller, states[i], "states[" + std::to_string(i) + "]");
    // The JSON index doubles as the controller's state index, because each ReadState call above
    // appended exactly one state or threw.
    for (size_t i = 0; i < states.size(); ++i) {
      const std::string field = "states[" + std::to_string(i) + "].transitions";
      if (!r.Optional(states[i], "transitions")) continue;
      const json& list = r.Array(states[i], "transitions", field);
      for (size_t k = 0; k < list.size(); ++k)
        ReadTransition(r, *controller, static_cast<int>(i), list[k], field + "[" + std::to_string(k) + "]");
    }
    if (r.Optional(root, "anyState")) {
      const json& list = r.Array(root, "anyState", "anyState");
      for (size_t k = 0; k < list.size(); ++k)
        ReadTransition(r, *controller, -1, list[k], "anyState[" + std::to_string(k) + "]");
    }
    // When the member is absent, defaultState keeps its initial 0, which is the first state
    // listed.
    if (const json* v = r.Optional(root, "defaultState")) {
      const std::string name = sj::String(document, *v, "defaultState");
      int index = controller->FindState(name);
      if (index < 0 || controller->states()[index].name != name)
        r.Fail("defaultState", "names no state '" + name + "'");
      controller->defaultState = index;
    }
    return controller;
  } catch (const sj::FieldError& e) {
    // Only field errors are turned into a message; other exceptions pass through to the caller. On
    // success `error` is not written, so the returned pointer is what tells the outcome.
    error = e.text;
    return nullptr;
  }
}

std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::filesystem::path& path,
                                                                 std::string& error) {
  std::string text;
  std::string readError;
  if (!ReadWholeFile(path, kAnimatorControllerMaxBytes, text, readError)) {
    error = readError;
    return nullptr;
  }
  // Errors show only the file's name, without its folder. The temporary string lives until the
  // call returns, long enough for the view the reader keeps.
  return ReadAnimatorController(text, path.filename().string(), error);
}

}  // namespace engine
