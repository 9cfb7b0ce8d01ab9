#pragma once
// Components: behaviour attached to a scene object.
//
// Lifecycle (see docs/architecture.md for the full order):
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes enabled and active
//   Start      once, before its first FixedUpdate/Update, if enabled then
//   FixedUpdate, Update, LateUpdate   while enabled and active
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when destroyed, if Awake ran
// plus application pause, focus and quit notifications.
//
// Concrete components derive from ComponentOf<Self, Base = Component>, which
// supplies copying (for template copies), the type name and the set of
// per-frame hooks the class overrides, so that the loop calls only those.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_name.h"

namespace engine {

class SceneObject;
class Transform;
class Routine;
class RoutineRef;
class Collider;
struct Collision;

enum HookBits : uint8_t {
  kHookFixedUpdate = 1,
  kHookUpdate = 2,
  kHookLateUpdate = 4,
  kHookTrigger = 8,     // overrides one of the OnTrigger callbacks
  kHookCollision = 16,  // overrides one of the OnCollision callbacks
  // Lifecycle callbacks that activation and deactivation call only when the
  // class overrides them: a component without them is enabled and disabled
  // by its flags alone. One with neither Start nor LateUpdate is started when
  // first enabled instead of waiting in the start queue: the start pass runs
  // before every FixedUpdate and Update pass that could reach it, so nothing
  // can tell the difference (a LateUpdate could: it waits for the start).
  kHookOnEnable = 32,
  kHookStart = 64,
  kHookOnDisable = 128,
};
inline constexpr uint8_t kLifecycleHooks = kHookOnEnable | kHookStart | kHookOnDisable;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  // Physics contacts (engine/physics), raised in the fixed step after the
  // solver on every enabled component of both objects involved. `other` is
  // the collider of the other object; the collision describes the other side.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  // Called by the content loader once every field of the component's
  // document is written: a component whose fields are out of range answers
  // false, with the field at fault and the problem, and its document fails.
  virtual bool OnFieldsWritten(std::string& /*field*/, std::string& /*message*/) { return true; }

  virtual std::unique_ptr<Component> Clone() const = 0;
  // The hooks the class overrides (HookBits). A class that does not derive
  // through ComponentOf is called for every lifecycle callback.
  virtual uint8_t Hooks() const { return kLifecycleHooks; }
  std::string_view TypeName() const override { return "Component"; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabledNotified_; }
  // Destroy was asked for; the destruction takes effect at the end of the frame.
  bool destroyQueued() const { return destroyQueued_; }

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Routines (stepwise work across frames) hosted by this component. They stop
  // when the host's object is deactivated or the host destroyed.
  RoutineRef StartRoutine(Routine routine);
  void StopRoutine(const RoutineRef& routine);
  void StopAllRoutines();

  // Calls `action` after `seconds` of game time (0: at the next frame's
  // invoke pass). Answers an id for CancelInvoke. Owned by this component:
  // cancelled when it is destroyed.
  uint64_t Invoke(std::function<void()> action, float seconds);
  uint64_t InvokeRepeating(std::function<void()> action, float seconds, float repeatRate);
  void CancelInvoke(uint64_t id);
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  // The world's parts own the lifecycle state below.
  friend class SceneObject;
  friend class Lifecycle;
  friend class ObjectManager;
  friend class Invocations;
  friend class RoutineScheduler;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not
  bool destroyQueued_ = false;
  bool destroyed_ = false;  // OnDestroy ran
  uint8_t hooks_ = 0;       // Hooks(), read once when the component first wakes
  int32_t hookSlot_[3] = {-1, -1, -1};
  uint32_t routineCount_ = 0;
  uint32_t invokeCount_ = 0;
};

namespace detail {
template <class Self, class Base>
constexpr uint8_t HookMaskOf() {
  uint8_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&Self::FixedUpdate), void (Component::*)()>)
    mask |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&Self::Update), void (Component::*)()>) mask |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&Self::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
  using TriggerHook = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&Self::OnTriggerEnter), TriggerHook> ||
                !std::is_same_v<decltype(&Self::OnTriggerStay), TriggerHook> ||
                !std::is_same_v<decltype(&Self::OnTriggerExit), TriggerHook>)
    mask |= kHookTrigger;
  using CollisionHook = void (Component::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&Self::OnCollisionEnter), CollisionHook> ||
                !std::is_same_v<decltype(&Self::OnCollisionStay), CollisionHook> ||
                !std::is_same_v<decltype(&Self::OnCollisionExit), CollisionHook>)
    mask |= kHookCollision;
  if constexpr (!std::is_same_v<decltype(&Self::OnEnable), void (Component::*)()>) mask |= kHookOnEnable;
  if constexpr (!std::is_same_v<decltype(&Self::Start), void (Component::*)()>) mask |= kHookStart;
  if constexpr (!std::is_same_v<decltype(&Self::OnDisable), void (Component::*)()>) mask |= kHookOnDisable;
  return mask;
}
}  // namespace detail

template <class Self, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  uint8_t Hooks() const override { return detail::HookMaskOf<Self, Base>(); }
  std::string_view TypeName() const override { return detail::DemangledName(typeid(Self)); }
};

}  // namespace engine

// Component's template members are defined after SceneObject.
#include "engine/scene/scene_object.h"
