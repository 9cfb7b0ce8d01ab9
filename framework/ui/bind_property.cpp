/*
 * Connects a member of an object with a slot of the binding table, in either direction.
 * ResolveMember turns target and memberName into memberInfo, both when fields are written and
 * again on Awake, which also looks up the slot. The reading component copies the member into the
 * slot on counted update calls; the writing one registers on the slot and copies its value into
 * the member.
 */
#include "framework/ui/bind_property.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace Quillon::DataBinding {

bool BindProperty::ResolveMember(std::string* error) {
  // Cleared first, so a failed attempt leaves no binding to an earlier target or member.
  memberInfo = {};
  engine::Object* object = target.get();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!object) return fail("no target to bind '" + memberName + "' on");
  // The type is checked but not used in the lookup below, which goes by name alone.
  if (memberInfoType != kField && memberInfoType != kProperty)
    return fail("memberInfoType must be 4 (a field) or 16 (a property), not " +
                std::to_string(memberInfoType));
  const engine::TypeInfo* type = engine::TypeRegistry::Global().TypeOf(*object);
  if (!type) return fail("the type of '" + engine::DisplayName(*object) + "' is not registered");
  std::string why;
  std::optional<engine::MemberPath> path = engine::MemberPath::Resolve(*type, memberName, &why);
  if (!path) return fail("'" + engine::DisplayName(*object) + "' has no member '" + memberName + "': " + why);
  memberInfo = engine::BoundMember(*object, std::move(*path));
  return true;
}

bool BindProperty::OnFieldsWritten(std::string& field, std::string& message) {
  if (ResolveMember(&message)) return true;
  // Every failure is reported against this field, even when the target is the cause; the message
  // tells which.
  field = "memberName";
  return false;
}

void BindProperty::Awake() {
  std::string why;
  if (!ResolveMember(&why)) engine::Log::Error("BindProperty on " + gameObject().GetName() + ": " + why);
  // Looked up even after a failed resolve, since BindPropertyWrite::Awake dereferences the slot.
  slot_ = &DataBindingManager::Slot(key);
}

void BindPropertyRead::ElectedUpdate() {
  ++frameCounter;
  // With updateFrame 30, calls 30, 60 and so on publish. The test for > 0 also keeps 0 out of the
  // remainder, and negatives other than -1 do not publish.
  if (updateFrame == -1 || (updateFrame > 0 && frameCounter % updateFrame == 0)) UpdateData();
}

void BindPropertyRead::UpdateData() {
  // When the member cannot be read, the slot keeps its last value.
  if (!slot_ || !memberInfo.Read(scratch_)) return;
  DataBindingManager::Set(*slot_, scratch_);
}

void BindPropertyWrite::Awake() {
  // Must run first, as it sets the slot used next. The explicit update afterwards picks up a value
  // that was already there.
  BindProperty::Awake();
  DataBindingManager::Bind(*slot_, *this);
  UpdateBindData();
}

void BindPropertyWrite::UpdateBindData() {
  // Without a bound value the member keeps what it has.
  if (slot_ && slot_->hasValue()) memberInfo.Write(slot_->value());
}

void BindPropertyWrite::OnDestroy() {
  if (slot_) DataBindingManager::Unbind(*slot_, *this);
}

}  // namespace Quillon::DataBinding

using Quillon::DataBinding::BindProperty;
using Quillon::DataBinding::BindPropertyRead;
using Quillon::DataBinding::BindPropertyWrite;
REFLECT_TYPE(BindProperty, engine::Component) {
  type.Field("key", &BindProperty::key);
  type.Field("target", &BindProperty::target);
  type.Field("memberName", &BindProperty::memberName);
  type.Field("memberInfoType", &BindProperty::memberInfoType);
}
REFLECT_TYPE(BindPropertyRead, BindProperty) {
  type.Field("updateMethod", &BindPropertyRead::updateMethod);
  type.Field("updateFrame", &BindPropertyRead::updateFrame);
  type.Operation("ElectedUpdate", [](BindPropertyRead& b) { b.ElectedUpdate(); });
  type.Operation("UpdateData", [](BindPropertyRead& b) { b.UpdateData(); });
}
REFLECT_TYPE(BindPropertyWrite, BindProperty) {
  type.Operation("UpdateBindData", [](BindPropertyWrite& b) { b.UpdateBindData(); });
}
