/*
 * Checks that input can be switched off by scene blocks, by timed disables and by a direct call,
 * and that the sources and handlers reading it fall silent meanwhile. The switch state lives in
 * the world's InputSwitch service and is driven through static InputController calls, while the
 * fixture's event system shows whether interface events are off as well. All tests but the last
 * call Step before anything else, after which the static calls know the controller's event system.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/testing/headless_world.h"
#include "framework/input/input_controller.h"
#include "framework/input/input_handler.h"
#include "framework/input/standard_input.h"
#include "framework/input/transform_control.h"

// A control that reads nothing: enough to see its input source resolved.
struct IdleControl : engine::ComponentOf<IdleControl, Quillon::Control::TransformControl> {
  void ElectedUpdate() override {}
};

// The target of the input handler's reactions.
struct PressCounter : engine::ComponentOf<PressCounter> {
  int presses = 0;
  void Press() { ++presses; }
};
// Registers the method under the text name that inputAction.Add uses to find it.
REFLECT_TYPE(PressCounter, engine::Component) { type.Operation<&PressCounter::Press>("Press"); }

namespace Quillon::Inputs {
namespace {

struct InputSwitchTest : ::testing::Test {
  engine::HeadlessWorld h;
  engine::SceneObject& ui = h.CreateObject("UI");
  engine::EventSystem& system = ui.AddComponent<engine::EventSystem>();
  InputController& controller = ui.AddComponent<InputController>();

  // Returns a block on an inactive object, so that controlEventSystem is set before the block can
  // take effect; the test starts and ends it with SetActive.
  InputBlock& AddBlock(bool controlEventSystem) {
    engine::SceneObject& object = h.CreateObject("Block");
    object.SetActive(false);
    auto& block = object.AddComponent<InputBlock>();
    block.controlEventSystem = controlEventSystem;
    return block;
  }
};

TEST_F(InputSwitchTest, OverlappingBlocksKeepInputOffUntilTheLastGoes) {
  h.Step();
  EXPECT_EQ(InputController::TheSystem(), &system);
  InputBlock& a = AddBlock(false);
  InputBlock& b = AddBlock(true);
  a.gameObject().SetActive(true);
  EXPECT_FALSE(InputController::InputEnabled());
  EXPECT_TRUE(system.enabled());  // a block of input only: interface buttons still work
  b.gameObject().SetActive(true);
  EXPECT_FALSE(system.enabled());
  a.gameObject().SetActive(false);
  EXPECT_FALSE(InputController::InputEnabled());
  b.gameObject().SetActive(false);
  EXPECT_TRUE(InputController::InputEnabled());
  EXPECT_TRUE(system.enabled());
}

// With the start at t, the first disable runs to t+2. At t+1 the request for 0.5 s would end at
// t+1.5 and is ignored, while 3 s moves the end to t+4. The steps then look at t+3.9, still off,
// and at t+4.1, on again.
TEST_F(InputSwitchTest, ATimedDisableIsNotShortenedAndEndsOnTheMainThreadAfterItsTime) {
  h.Step();
  InputController::Disable(2);
  EXPECT_FALSE(InputController::InputEnabled());
  const float first = h.world().Service<InputSwitch>().enableTime;
  h.StepSeconds(1);
  InputController::Disable(0.5f);  // shorter than what runs: nothing happens
  EXPECT_EQ(h.world().Service<InputSwitch>().enableTime, first);
  const float now = h.world().time().time;
  InputController::Disable(3);
  EXPECT_FLOAT_EQ(h.world().Service<InputSwitch>().enableTime, now + 3);
  h.StepSeconds(2.9);
  EXPECT_FALSE(system.enabled());  // the first timer's time has passed: the longer disable holds
  h.StepSeconds(0.2);
  EXPECT_TRUE(system.enabled());
  EXPECT_TRUE(InputController::InputEnabled());
}

TEST_F(InputSwitchTest, ATimedDisableEndingUnderABlockLeavesTheEventSystemOff) {
  h.Step();
  InputBlock& block = AddBlock(true);
  block.gameObject().SetActive(true);
  InputController::Disable(0.5f);
  h.StepSeconds(1);
  // The timer ran out after 0.5 s, but the active block still holds the event system off;
  // deactivating the block turns it on.
  EXPECT_FALSE(system.enabled());
  block.gameObject().SetActive(false);
  EXPECT_TRUE(system.enabled());
}

TEST_F(InputSwitchTest, InputSourcesAnswerNothingWhileInputIsOff) {
  h.Step();
  Control::UserInput::CrossPlatformUserInput virtualSource;
  StandardInput standard;
  auto axis = h.world().input().virtualInput().RegisterAxis("Horizontal");
  axis->Update(0.75f);
  EXPECT_FLOAT_EQ(virtualSource.GetAxis(CommonInput::HORIZONTAL_AXIS), 0.75f);
  h.world().input().KeyDown(engine::Key::LeftCtrl);
  EXPECT_TRUE(standard.GetButton(CommonInput::FIRE_1));
  h.world().input().PointerMove({12, 34});

  // The axis value and the key stay set, so the zero and false below come from the switch alone.
  // The pointer position is still reported.
  InputController::SetInputEnabled(false);
  EXPECT_FLOAT_EQ(virtualSource.GetAxis("Horizontal"), 0);
  EXPECT_FALSE(standard.GetButton("Fire1"));
  EXPECT_EQ(standard.mousePosition(), engine::Vector3(12, 34, 0));
  EXPECT_EQ(virtualSource.mousePosition(), engine::Vector3(12, 34, 0));

  ControlInput control;
  InputController::SetInputEnabled(true);
  axis->Update(0.5f);
  // The horizontal value arrives negated in x: 0.5 gives -0.5.
  EXPECT_EQ(control.GetTranslatedInput(virtualSource), engine::Vector3(-0.5f, 0, 0));
}

TEST_F(InputSwitchTest, HandlersReactToButtonPressesOnlyWhileInputIsOn) {
  h.Step();
  engine::SceneObject& object = h.CreateObject("Handler");
  auto& counter = object.AddComponent<PressCounter>();
  auto& handler = object.AddComponent<InputHandler>();
  handler.inputAction.Add(counter, "Press");
  h.PressKey(engine::Key::LeftCtrl);
  EXPECT_EQ(counter.presses, 1);
  InputController::SetInputEnabled(false);
  h.PressKey(engine::Key::LeftCtrl);
  EXPECT_EQ(counter.presses, 1);
}

TEST_F(InputSwitchTest, ControlsResolveTheirInputSource) {
  StandardInput source;
  engine::SceneObject& object = h.CreateObject("Hero");
  object.SetActive(false);
  auto& control = object.AddComponent<IdleControl>();
  // Set while the object is inactive, because Input is resolved from it on activation.
  control.inputObject = &source;
  object.SetActive(true);
  EXPECT_EQ(control.Input, &source);

  engine::SceneObject& other = h.CreateObject("Other");
  other.SetActive(false);
  auto& lost = other.AddComponent<IdleControl>();
  // A scene object is no input source, so Input ends up null and exactly one message is logged.
  lost.inputObject = &ui;
  other.SetActive(true);
  EXPECT_EQ(lost.Input, nullptr);
  EXPECT_EQ(h.logs().Count("Cannot convertUI to IInput"), 1u);
}

}  // namespace
}  // namespace Quillon::Inputs
