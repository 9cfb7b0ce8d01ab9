/*
 * Ties an object's enabled state to its place in ScrollObjectList, so enabling and disabling
 * decide whether the row moves it. Awake looks up the animator and poolable once; both are
 * optional, and the other methods check for them.
 */
#include "game/run/scroll_object.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "game/run/scroll_object_list.h"

namespace {
constexpr int kShowHash = engine::Animator::StringToHash("Show");
}  // namespace

void ScrollObject::Awake() {
  animator_ = GetComponent<engine::Animator>();
  poolable_ = GetComponent<Quillon::Pooling::Poolable>();
}

void ScrollObject::OnEnable() {
  ScrollObjectList::Register(*this);
  if (animateOnEnable && animator_) animator_->SetTrigger(kShowHash);
}

void ScrollObject::OnDisable() { ScrollObjectList::Deregister(*this); }

void ScrollObject::Loop() {
  if (animator_) animator_->SetTrigger(kShowHash);
}

// Pooled objects must go back through their poolable to be reused; only those without one are
// destroyed.
void ScrollObject::Kill() {
  if (poolable_) poolable_->Kill();
  else engine::World::Current().objects().Destroy(gameObject());
}

REFLECT_TYPE(ScrollObject, engine::Component) {
  type.Field("looping", &ScrollObject::looping);
  type.Field("isBackground", &ScrollObject::isBackground);
  type.Field("reuseable", &ScrollObject::reuseable);
  type.Field("animateOnEnable", &ScrollObject::animateOnEnable);
  type.Operation<&ScrollObject::Loop>("Loop");
  type.Operation<&ScrollObject::Kill>("Kill");
}
