#pragma once
// Members of objects bound to the data-binding table through the type
// registry's member paths, resolved once when the component is created
// (and checked when its document loads, so that a binding to a member that
// does not exist fails the document).
//
// BindPropertyRead publishes the member's value under `key` every
// `updateFrame`-th call of its update phase (-1: every call; 0: never).
// BindPropertyWrite writes the bound value into the member whenever it changes.
#include <cstdint>
#include <string>

#include "engine/reflect/member_path.h"
#include "engine/scene/component.h"
#include "framework/core/behaviours.h"
#include "framework/ui/data_binding_manager.h"

namespace Quillon::DataBinding {

class BindProperty : public engine::Component {
 public:
  static constexpr int32_t kField = 4;
  static constexpr int32_t kProperty = 16;

  std::string key = "BindKey";
  engine::Ref<engine::Object> target;
  std::string memberName;
  int32_t memberInfoType = kField;
  engine::BoundMember memberInfo;  // resolved at creation

  // Resolves `memberName` on `target`; false with the reason when it does not resolve.
  bool ResolveMember(std::string* error = nullptr);
  bool OnFieldsWritten(std::string& field, std::string& message) override;
  void Awake() override;

 protected:
  BindProperty() = default;
  BindProperty(const BindProperty& other)
      : engine::Component(other),
        key(other.key),
        target(other.target),
        memberName(other.memberName),
        memberInfoType(other.memberInfoType) {}
  BindingSlot* slot_ = nullptr;
};

class BindPropertyRead : public engine::ComponentOf<BindPropertyRead, BindProperty> {
 public:
  UpdateMethod updateMethod = UpdateMethod::Update;
  int32_t updateFrame = 30;
  int32_t frameCounter = 0;

  BindPropertyRead() = default;
  BindPropertyRead(const BindPropertyRead& other)
      : ComponentOf(other), updateMethod(other.updateMethod), updateFrame(other.updateFrame) {}

  // One call of the update phase: counts, and publishes when due.
  void ElectedUpdate();
  // Sets `key` to the member's current value.
  void UpdateData();

  void Update() override {
    if (updateMethod == UpdateMethod::Update) ElectedUpdate();
  }
  void FixedUpdate() override {
    if (updateMethod == UpdateMethod::PhysicsStep) ElectedUpdate();
  }
  void LateUpdate() override {
    if (updateMethod == UpdateMethod::AfterUpdate) ElectedUpdate();
  }

 private:
  engine::Value scratch_;
};

class BindPropertyWrite : public engine::ComponentOf<BindPropertyWrite, BindProperty>, public IBindable {
 public:
  BindPropertyWrite() = default;
  BindPropertyWrite(const BindPropertyWrite& other) : ComponentOf(other) {}

  void UpdateBindData() override;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Quillon::DataBinding
