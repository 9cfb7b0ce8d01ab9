#pragma once
// A reaction list run with the value bound to a name of the data-binding
// table, when the component is created, starts or is enabled (triggerMethod)
// or when InvokeWithBindData is called.
#include <string>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"
#include "framework/core/initializer.h"
#include "framework/core/variable_type.h"
#include "framework/ui/data_binding_manager.h"

namespace Quillon::DataBinding {

// The reactions and the one value type they take. The entries' operations
// are resolved by the reaction list when they are added or loaded.
struct BindEventHandler {
  VariableType parameterType = VariableType::None;
  engine::ReactionList eventHandler;

  // Checks that every entry takes the parameter type (logs the ones that do not).
  void Initialize();
  // Throws std::logic_error "Variable type None is not supported" for
  // parameterType None, and std::invalid_argument "Type mismatch between
  // selected parameter type <type> and given value type <type>" for a value
  // of another type; otherwise passes the value to every entry.
  void Invoke(const engine::Value& value) const;
};

class BindReactions : public engine::ComponentOf<BindReactions> {
 public:
  std::string key = "BindedEvent";
  InitializeMethod triggerMethod = InitializeMethod::None;
  BindEventHandler bindEvent;

  BindReactions() = default;
  BindReactions(const BindReactions& other)
      : ComponentOf(other), key(other.key), triggerMethod(other.triggerMethod), bindEvent(other.bindEvent) {}

  void InvokeWithBindData();

  void Awake() override;
  void Start() override;
  void OnEnable() override;

 private:
  BindingSlot* slot_ = nullptr;
};

}  // namespace Quillon::DataBinding
