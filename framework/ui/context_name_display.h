#pragma once
// Shows the name of a context manager's current context: an entity's
// display name, or an engine object's name; and passes it down the display
// chain.
#include <string>

#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "framework/core/context_manager.h"
#include "framework/ui/display_setter.h"

namespace Quillon::Context {

class ContextNameDisplay
    : public engine::ComponentOf<ContextNameDisplay, UI::BaseDisplaySetter<std::string>> {
 public:
  engine::Ref<ContextManager> context;

  ContextNameDisplay() = default;
  ContextNameDisplay(const ContextNameDisplay& other) : ComponentOf(other), context(other.context) {}

  // Nothing while the context is none.
  void SetContextName();
  // Writes `value` into every text component that exists, then passes it down.
  void SetName(const std::string& value);
  // The text of the first existing component (plain text, second text,
  // input field); throws std::runtime_error "No text component exists on
  // <name>" with none.
  std::string TextValue() const;

  void Awake() override;
  void OnEnable() override { SetContextName(); }
  void OnDestroy() override;

 private:
  engine::Ref<engine::Text> text_;
  engine::Ref<engine::Text> richText_;
  engine::Ref<engine::InputField> inputField_;
  engine::CallbackToken token_ = 0;
  bool subscribed_ = false;
};

}  // namespace Quillon::Context
