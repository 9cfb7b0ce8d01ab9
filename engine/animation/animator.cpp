/*
 * Steps a controller's state machine for one object: the controller is shared and constant, while
 * parameter values, current state and state time are kept per animator. Frame updates go through
 * Advance, which moves time, feeds curves to bound sinks, tells the behaviours and then looks for
 * a transition; states are entered in SwitchNow. Callbacks may call back into the animator, so
 * notifyDepth_ marks that one is running. Switches are then parked in pendingState_ and removed
 * controller behaviours in retired_. values_ runs parallel to the controller's parameter list, so
 * both must change together.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/animation/animator_controller_asset.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

namespace engine {

// The copy shares the controller but resumes at the same state and time with its own values.
// Pending switch, callback depth and retired behaviours keep their defaults: a copy made inside a
// callback must start at depth 0, or its Advance would keep returning early.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      speed(other.speed),
      updateMode(other.updateMode),
      keepStateOnDisable(other.keepStateOnDisable),
      controller_(other.controller_),
      controllerAsset_(other.controllerAsset_),
      values_(other.values_),
      current_(other.current_),
      stateTime_(other.stateTime_),
      firstStep_(other.firstStep_),
      warnedParameters_(other.warnedParameters_),
      warnedStates_(other.warnedStates_) {
  behaviours_.reserve(other.behaviours_.size());
  for (const Attached& a : other.behaviours_)
    behaviours_.push_back({a.stateId, a.fromController, a.behaviour->Clone()});
}

Animator::~Animator() = default;

// SetController clears controllerAsset_, so the asset is stored after that call; the other order
// would lose it.
void Animator::SetControllerAsset(Ref<AnimatorControllerAsset> asset) {
  AnimatorControllerAsset* a = asset.get();
  SetController(a ? a->controller() : nullptr);
  controllerAsset_ = asset;
}

// Behaviours added through AddBehaviour stay and are matched by state id against the new
// controller; the old controller's own are dropped. current_ goes to -1 without a notification, so
// the old state's behaviours get no OnStateExit.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controllerAsset_ = nullptr;
  for (auto it = behaviours_.begin(); it != behaviours_.end();) {
    if (it->fromController) {
      // A behaviour whose callback is running must outlive the call.
      if (notifyDepth_ > 0) retired_.push_back(std::move(*it));
      it = behaviours_.erase(it);
    } else {
      ++it;
    }
  }
  controller_ = std::move(controller);
  ResetValues();
  current_ = -1;
  stateTime_ = 0;
  pendingState_ = -1;
  MakeControllerBehaviours();
  if (isActiveAndEnabled()) EnsureStarted();
}

// Clones the prototypes because the controller may be shared: each animator needs behaviour
// instances with their own state. The true flag lets SetController find and remove them later.
void Animator::MakeControllerBehaviours() {
  if (!controller_) return;
  for (const AnimatorState& state : controller_->states())
    for (const auto& prototype : state.behaviours)
      behaviours_.push_back({state.id, true, prototype->Clone()});
}

// Rebuilds values_ in the order of the controller's parameters, since Find, ConditionsHold and
// Advance use one index for both lists. Without a controller the list stays empty.
void Animator::ResetValues() {
  values_.clear();
  if (!controller_) return;
  values_.reserve(controller_->parameters().size());
  for (const AnimatorParameter& p : controller_->parameters())
    values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
}

// --- Parameters --------------------------------------------------------------

void Animator::WarnOnce(std::vector<int>& warned, int id, const std::string& text) const {
  // Missing and wrongly typed parameters share one list, so an id gets one warning whichever
  // problem came first. The lists are kept when the controller changes.
  if (std::find(warned.begin(), warned.end(), id) != warned.end()) return;
  warned.push_back(id);
  Log::Warning("Animator on '" + gameObject().GetName() + "': " + text);
}

// Common lookup behind the setters and getters. Null means the parameter is missing, has another
// type, or there is no controller, and the caller then skips the write or returns a default. The
// pointer goes into values_ and is valid only until ResetValues runs.
const Animator::Value* Animator::Find(int id, std::string_view name, AnimatorParameterType type) const {
  const int index = controller_ ? controller_->FindParameter(id) : -1;
  if (index < 0) {
    WarnOnce(warnedParameters_, id,
             name.empty() ? "parameter with id " + std::to_string(id) + " does not exist"
                          : "parameter '" + std::string(name) + "' does not exist");
    return nullptr;
  }
  const AnimatorParameter& p = controller_->parameters()[index];
  if (p.type != type) {
    WarnOnce(warnedParameters_, id,
             "parameter '" + p.name + "' is a " + std::string(AnimatorParameterTypeName(p.type)) +
                 ", not a " + std::string(AnimatorParameterTypeName(type)));
    return nullptr;
  }
  return &values_[index];
}

Animator::Value* Animator::Find(int id, std::string_view name, AnimatorParameterType type) {
  return const_cast<Value*>(std::as_const(*this).Find(id, name, type));
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = Find(StringToHash(name), name, AnimatorParameterType::Float)) v->f = value;
}
void Animator::SetFloat(int id, float value) {
  if (Value* v = Find(id, {}, AnimatorParameterType::Float)) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = Find(StringToHash(name), name, AnimatorParameterType::Int)) v->i = value;
}
void Animator::SetInteger(int id, int value) {
  if (Value* v = Find(id, {}, AnimatorParameterType::Int)) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = Find(StringToHash(name), name, AnimatorParameterType::Bool)) v->b = value;
}
void Animator::SetBool(int id, bool value) {
  if (Value* v = Find(id, {}, AnimatorParameterType::Bool)) v->b = value;
}
// A trigger uses the same b field as a bool. What sets it apart is its type, which makes Advance
// clear it when a transition testing it fires.
void Animator::SetTrigger(std::string_view name) {
  if (Value* v = Find(StringToHash(name), name, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::SetTrigger(int id) {
  if (Value* v = Find(id, {}, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = Find(StringToHash(name), name, AnimatorParameterType::Trigger)) v->b = false;
}
void Animator::ResetTrigger(int id) {
  if (Value* v = Find(id, {}, AnimatorParameterType::Trigger)) v->b = false;
}
// A missing parameter reads as 0, which looks like a real zero; HasParameter tells them apart
// without logging.
float Animator::GetFloat(std::string_view name) const {
  const Value* v = Find(StringToHash(name), name, AnimatorParameterType::Float);
  return v ? v->f : 0;
}
float Animator::GetFloat(int id) const {
  const Value* v = Find(id, {}, AnimatorParameterType::Float);
  return v ? v->f : 0;
}
int Animator::GetInteger(std::string_view name) const {
  const Value* v = Find(StringToHash(name), name, AnimatorParameterType::Int);
  return v ? v->i : 0;
}
int Animator::GetInteger(int id) const {
  const Value* v = Find(id, {}, AnimatorParameterType::Int);
  return v ? v->i : 0;
}
bool Animator::ReadBool(int id, std::string_view name) const {
  // Reads a bool or a trigger (whether it is set).
  const int index = controller_ ? controller_->FindParameter(id) : -1;
  // Triggers are answered before the call to Find, which would reject them as not being a bool and
  // log a warning. A missing parameter falls through so that Find reports it.
  if (index >= 0 && controller_->parameters()[index].type == AnimatorParameterType::Trigger)
    return values_[index].b;
  const Value* v = Find(id, name, AnimatorParameterType::Bool);
  return v && v->b;
}
bool Animator::GetBool(std::string_view name) const { return ReadBool(StringToHash(name), name); }
bool Animator::GetBool(int id) const { return ReadBool(id, {}); }
bool Animator::HasParameter(int id) const { return controller_ && controller_->FindParameter(id) >= 0; }

// --- States ------------------------------------------------------------------

bool Animator::HasState(int stateId) const { return controller_ && controller_->FindState(stateId) >= 0; }

void Animator::Play(std::string_view stateName, float normalizedTime) {
  const int id = StringToHash(stateName);
  // Checked here as well as in the id overload so that the warning can show the name instead of
  // the hash.
  if (!HasState(id)) {
    WarnOnce(warnedStates_, id, "state '" + std::string(stateName) + "' does not exist");
    return;
  }
  Play(id, normalizedTime);
}

void Animator::Play(int stateId, float normalizedTime) {
  const int index = controller_ ? controller_->FindState(stateId) : -1;
  if (index < 0) {
    WarnOnce(warnedStates_, stateId, "state with id " + std::to_string(stateId) + " does not exist");
    return;
  }
  // Negative and non-finite times become 0, but values above 1 are kept: 2.5 on a looping state
  // starts halfway through its third cycle.
  RequestSwitch(index, std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f);
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
  AnimatorStateInfo info;
  if (!controller_ || current_ < 0) return info;
  const AnimatorState& s = controller_->states()[current_];
  info.nameHash = s.id;
  info.name = s.name;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  info.normalizedTime = static_cast<float>(NormalizedTime());
  return info;
}

bool Animator::IsInState(std::string_view stateName) const {
  return current_ >= 0 && controller_->states()[current_].name == stateName;
}

// Not wrapped or capped: 5 seconds in a 2-second state gives 2.5, whether it loops or not.
// ExitTimeReached relies on this to count cycles.
double Animator::NormalizedTime() const {
  return current_ < 0 ? 0.0 : stateTime_ / controller_->states()[current_].length;
}

void Animator::Rebind() {
  ResetValues();
  current_ = -1;
  stateTime_ = 0;
  pendingState_ = -1;
  if (isActiveAndEnabled()) EnsureStarted();
}

void Animator::EnsureStarted() {
  // The pendingState_ test keeps a parked Play from being overwritten by the default state when
  // the animator is enabled or rebound within a callback.
  if (controller_ && current_ < 0 && pendingState_ < 0) RequestSwitch(controller_->defaultState, 0);
}

void Animator::RequestSwitch(int state, float normalizedTime) {
  if (notifyDepth_ > 0) {
    // There is a single slot, so a later request in the same callback round replaces the earlier
    // one.
    pendingState_ = state;
    pendingTime_ = normalizedTime;
    return;
  }
  SwitchNow(state, normalizedTime);
}

void Animator::SwitchNow(int state, float normalizedTime) {
  // Behaviours may ask for another state while being told of this one; the
  // last request wins. A chain that never settles is cut off.
  for (int hops = 0;; ++hops) {
    // A switch requested by an exit callback does not cancel this one: the target state is still
    // entered first, then left for the requested one.
    if (current_ >= 0) Notify(Notice::Exit);
    current_ = state;
    // Turns normalised time into seconds: an offset of 0.25 into a 2-second state starts at 0.5.
    stateTime_ = static_cast<double>(normalizedTime) * controller_->states()[state].length;
    firstStep_ = true;
    Notify(Notice::Enter);
    // Applied on entry so that bound properties take the new state's values now, not at the next
    // step.
    ApplyCurves();
    if (pendingState_ < 0) return;
    // hops starts at 0, so the chain is cut after 33 entries and the animator stays in the last
    // one.
    if (hops == 32) {
      Log::Error("Animator on '" + gameObject().GetName() +
                 "': state behaviours keep switching states; stopped in '" +
                 controller_->states()[current_].name + "'");
      pendingState_ = -1;
      return;
    }
    state = pendingState_;
    normalizedTime = pendingTime_;
    pendingState_ = -1;
  }
}

void Animator::Notify(Notice notice) {
  if (current_ < 0) return;
  // Keep the controller (and the state name in `info`) alive through
  // callbacks that replace it.
  std::shared_ptr<const AnimatorController> keep = controller_;
  const AnimatorStateInfo info = GetCurrentStateInfo();
  // While this is above 0, Play and transitions are parked, Advance does nothing, and
  // SetController retires behaviours instead of destroying them.
  ++notifyDepth_;
  // By index: a callback may add behaviours.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    if (behaviours_[i].stateId != info.nameHash) continue;
    // Refers to the heap object, not the vector element, so it stays valid if the callback adds
    // behaviours and the vector reallocates.
    StateBehaviour& b = *behaviours_[i].behaviour;
    switch (notice) {
      case Notice::Enter:
        b.OnStateEnter(*this, info);
        break;
      case Notice::Update:
        b.OnStateUpdate(*this, info);
        break;
      case Notice::Exit:
        b.OnStateExit(*this, info);
        break;
    }
  }
  if (--notifyDepth_ == 0) retired_.clear();
}

void Animator::ApplyCurves() {
  if (current_ < 0 || bindings_.empty()) return;
  std::shared_ptr<const AnimatorController> keep = controller_;
  const AnimatorState& s = keep->states()[current_];
  if (s.curves.empty()) return;
  // At 2.5 seconds in a 1-second state, a looping state samples its curves at 0.5 and any other
  // holds them at 1.
  const double t = s.loop ? std::fmod(stateTime_, static_cast<double>(s.length))
                          : std::min(stateTime_, static_cast<double>(s.length));
  // Sinks are outside code too, so they get the same protection as behaviour callbacks.
  ++notifyDepth_;
  for (const AnimatorPropertyCurve& curve : s.curves)
    for (const Binding& binding : bindings_)
      if (binding.propertyId == curve.propertyId && binding.sink) {
        binding.sink(curve.curve.Evaluate(static_cast<float>(t)));
        break;
      }
  if (--notifyDepth_ == 0) retired_.clear();
}

// All conditions must hold, and an empty list holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const bool isInt = controller_->parameters()[c.parameter].type == AnimatorParameterType::Int;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        holds = v.b;
        break;
      case AnimatorConditionMode::IfNot:
        holds = !v.b;
        break;
      case AnimatorConditionMode::Greater:
        holds = isInt ? v.i > c.threshold : v.f > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = isInt ? v.i < c.threshold : v.f < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // Equality works on the integer value, with the threshold cut towards zero: 2.9 compares
        // as 2.
        holds = v.i == static_cast<int32_t>(c.threshold);
        break;
      case AnimatorConditionMode::NotEqual:
        holds = v.i != static_cast<int32_t>(c.threshold);
        break;
    }
    if (!holds) return false;
  }
  return true;
}

namespace {
// Frame deltas add up with rounding errors: 3 × 0.1 s may fall a hair short
// of 0.3 s. Exit points within this much normalised time count as reached.
constexpr double kExitTimeTolerance = 1e-6;

// Whether the source state's normalised time reached the transition's exit
// point during this step: [previous, current] on the state's first step,
// (previous, current] afterwards.
bool ExitTimeReached(const AnimatorState& s, const AnimatorTransition& t, double previous, double current,
                     bool firstStep) {
  if (!t.hasExitTime) return true;
  const double e = t.exitTime - kExitTimeTolerance;
  // Without looping the exit point stays reached, so a condition that becomes true later can still
  // fire the transition.
  if (!s.loop) return current >= e;
  // In a looping state an exit time below 1 comes round every cycle, while one of 1 or more is
  // passed once per visit.
  const bool recurs = t.exitTime < 1;
  // Number of exit points e + k at or below x (strictly below x for `strict`).
  auto points = [&](double x, bool strict) -> double {
    if (strict ? x <= e : x < e) return 0;
    if (!recurs) return 1;
    return strict ? std::ceil(x - e) : std::floor(x - e) + 1;
  };
  // Reached when this step passed a new exit point. With exit time 0.75, going from 0.7 to 0.8
  // raises the count from 0 to 1; 0.8 to 1.7 leaves it at 1; 1.7 to 1.8 raises it to 2.
  return points(current, false) > points(previous, firstStep);
}
}  // namespace

const AnimatorTransition* Animator::PickTransition(double previous, double current, bool firstStep) const {
  const AnimatorState& s = controller_->states()[current_];
  for (const AnimatorTransition& t : controller_->anyStateTransitions()) {
    // Without this, an any-state transition whose conditions stay true would restart its own
    // target state again and again.
    if (t.to == current_ && !t.canTransitionToSelf) continue;
    if (ExitTimeReached(s, t, previous, current, firstStep) && ConditionsHold(t)) return &t;
  }
  for (const AnimatorTransition& t : s.transitions)
    if (ExitTimeReached(s, t, previous, current, firstStep) && ConditionsHold(t)) return &t;
  return nullptr;
}

void Animator::Advance(float deltaTime) {
  if (!controller_ || notifyDepth_ > 0) return;
  if (current_ < 0) {
    SwitchNow(controller_->defaultState, 0);
    if (current_ < 0) return;
  }
  // Taken after the possible entry above, whose callbacks may replace the controller. It keeps s
  // and the chosen transition valid to the end of the step.
  std::shared_ptr<const AnimatorController> keep = controller_;
  const AnimatorState& s = keep->states()[current_];
  const double previous = NormalizedTime();
  const bool firstStep = firstStep_;
  // Cleared before any switch below, because SwitchNow sets it again for the state it enters.
  firstStep_ = false;
  const double step = std::isfinite(deltaTime) ? std::max(deltaTime, 0.0f) : 0.0f;
  stateTime_ += step * std::max(speed, 0.0f) * s.speed;
  ApplyCurves();
  Notify(Notice::Update);
  if (controller_ != keep || current_ < 0) return;  // replaced by a callback
  if (pendingState_ >= 0) {
    const int state = pendingState_;
    // Cleared first, or SwitchNow would take it for a new request and enter the state twice. A
    // parked switch also ends the step before transitions are tested, so their triggers stay set.
    pendingState_ = -1;
    SwitchNow(state, pendingTime_);
    return;
  }
  const AnimatorTransition* t = PickTransition(previous, NormalizedTime(), firstStep);
  if (!t) return;
  // Triggers are consumed before the switch, so a callback that sets one again during the switch
  // does not lose it.
  for (const AnimatorCondition& c : t->conditions)
    if (keep->parameters()[c.parameter].type == AnimatorParameterType::Trigger)
      values_[c.parameter].b = false;
  SwitchNow(t->to, t->offset);
}

// --- Behaviours and bindings ---------------------------------------------------

StateBehaviour& Animator::AddBehaviour(std::string_view stateName,
                                       std::unique_ptr<StateBehaviour> behaviour) {
  // The state name is not checked: a behaviour for a name the controller lacks is simply not
  // called. One added for the state already running gets no OnStateEnter until that state is
  // entered again.
  StateBehaviour& ref = *behaviour;
  behaviours_.push_back({StringToHash(stateName), false, std::move(behaviour)});
  return ref;
}

void Animator::BindProperty(std::string_view property, std::function<void(float)> sink) {
  const int id = StringToHash(property);
  for (Binding& b : bindings_)
    if (b.propertyId == id) {
      // Also refills a slot that UnbindProperty emptied, so repeated binding and unbinding does
      // not grow the list.
      b.sink = std::move(sink);
      return;
    }
  bindings_.push_back({id, std::move(sink)});
}

void Animator::UnbindProperty(std::string_view property) {
  const int id = StringToHash(property);
  // Cleared, not erased: ApplyCurves may be iterating.
  for (Binding& b : bindings_)
    if (b.propertyId == id) b.sink = nullptr;
}

// --- Lifecycle -----------------------------------------------------------------

void Animator::OnEnable() { EnsureStarted(); }

void Animator::OnDisable() {
  // With the state kept, current_ stays set, so EnsureStarted has nothing to do on the next
  // enable.
  if (keepStateOnDisable) return;
  ResetValues();
  current_ = -1;
  stateTime_ = 0;
  pendingState_ = -1;
}

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace engine

REFLECT_TYPE(engine::Animator, engine::Component) {
  using engine::Animator;
  // Goes through the setter so that assigning the property also rebuilds values and behaviours.
  type.Property("controller", &Animator::controllerAsset, &Animator::SetControllerAsset);
  type.Field("speed", &Animator::speed);
  type.Field("updateMode", &Animator::updateMode);
  type.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
  // The lambdas pick the overload that takes a name; Rebind has only one form and can be given
  // directly.
  type.Operation("SetTrigger", [](Animator& a, const std::string& name) { a.SetTrigger(name); });
  type.Operation("ResetTrigger", [](Animator& a, const std::string& name) { a.ResetTrigger(name); });
  type.Operation("Play", [](Animator& a, const std::string& state) { a.Play(state); });
  type.Operation<&Animator::Rebind>("Rebind");
}
