// Widgets as authored data: registered with the type registry, and a
// button's authored reactions run on click.
#include <gtest/gtest.h>

#include "engine/reflect/type_registry.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;

// Checks widgets as data: a button calls an operation on another widget by its name, and the type
// registry can look up widget types with their fields and operations. The first test taps a real
// button in a headless world and records the order of effects; the second only queries the global
// registry.
TEST(WidgetTypes, ButtonRunsItsReactionsThenItsListeners) {
  std::vector<std::string> order;
  HeadlessWorld h;
  Canvas& canvas = MakeCanvas(h);
  MakeEventSystem(h);
  Button& button = MakeButton(h, "Play", canvas.gameObject(), At(0, 0, 100, 100), nullptr);
  Slider& slider = MakeElement(h, "Volume", canvas.gameObject(), At(500, 500, 10, 10)).AddComponent<Slider>();
  slider.SetMaxValue(10);
  // Setting the slider's value raises this event, which shows when the reaction ran.
  slider.onValueChanged.Subscribe([&](float) { order.push_back("reaction"); });
  button.onClick.Subscribe([&] { order.push_back("listener"); });
  // Binds the call SetValue(3) to the click. It is added after the listener was subscribed, so the
  // order checked below does not come from the order of registration.
  ASSERT_TRUE(button.clickReactions.AddFixed(slider, "SetValue", Value(3.0f)));

  h.Tap({50, 50});
  EXPECT_FLOAT_EQ(slider.value(), 3);
  EXPECT_EQ(order, (std::vector<std::string>{"reaction", "listener"}));

  // A button that is not interactable runs neither.
  button.interactable = false;
  h.Tap({50, 50});
  // Still the two entries from the first tap.
  EXPECT_EQ(order.size(), 2u);
}

TEST(WidgetTypes, RegisteredWithTheirAuthoredMembers) {
  const TypeRegistry& registry = TypeRegistry::Global();
  struct Case {
    const char* type;
    const char* field;
    const char* operation;
    ValueKind argument;
  } cases[] = {
      {"engine::Button", "onClick", "Press", ValueKind::None},
      {"engine::Toggle", "isOn", "SetIsOn", ValueKind::Bool},
      {"engine::Slider", "interactable", "SetValue", ValueKind::Float},
      {"engine::Dropdown", "options", "Show", ValueKind::None},
      {"engine::InputField", "text", "SetText", ValueKind::String},
      {"engine::ScrollRect", "horizontalNormalizedPosition", "StopMovement", ValueKind::None},
      {"engine::Text", "color", "SetText", ValueKind::String},
      {"engine::RectTransform", "anchoredPosition", "StretchToParent", ValueKind::None},
  };
  for (const Case& c : cases) {
    const TypeInfo* type = registry.Find(c.type);
    // Ends the test on a missing type, because the pointer is dereferenced next.
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_TRUE(type->CanCreate()) << c.type;
    EXPECT_NE(type->FindField(c.field), nullptr) << c.type << "." << c.field;
    // An operation is looked up by name together with its argument kind, None meaning that it
    // takes no argument.
    EXPECT_NE(type->FindOperation(c.operation, c.argument), nullptr) << c.type << "." << c.operation;
  }
  // For these types only the registration itself is checked, not their members or whether they can
  // be created.
  for (const char* plain : {"engine::Canvas", "engine::CanvasGroup", "engine::Image", "engine::RawImage",
                            "engine::RectMask2D", "engine::ToggleGroup", "engine::EventSystem"})
    EXPECT_NE(registry.Find(plain), nullptr) << plain;
}

}  // namespace
}  // namespace engine
