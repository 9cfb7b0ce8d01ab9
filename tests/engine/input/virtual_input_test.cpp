// The registry of named virtual axes and buttons that on-screen controls
// write and input sources read.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {
namespace {

TEST(VirtualInput, AxisLifecycleFromRegistrationToRemoval) {
  LogCapture logs(false);
  VirtualInput v;
  EXPECT_EQ(v.GetAxis("Horizontal"), 0);  // nothing registered yet
  auto axis = v.RegisterAxis("Horizontal");
  axis->Update(0.75f);
  EXPECT_EQ(v.GetAxis("Horizontal"), 0.75f);
  v.SetAxis("Horizontal", -0.5f);
  EXPECT_EQ(axis->GetValue(), -0.5f);

  // A second control registering the same name shares the axis.
  auto again = v.RegisterAxis("Horizontal");
  EXPECT_EQ(again, axis);
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "There is already a virtual axis named Horizontal registered."));
  EXPECT_EQ(v.FindAxis("Horizontal"), axis);

  // After removal, readers get 0 and a kept handle is still safe to write.
  v.UnregisterAxis("Horizontal");
  EXPECT_FALSE(v.AxisExists("Horizontal"));
  axis->Update(1);
  EXPECT_EQ(v.GetAxis("Horizontal"), 0);
  v.SetAxis("Horizontal", 1);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "No virtual axis named Horizontal is registered."));
  v.UnregisterAxis("Horizontal");  // unknown names are ignored
}

TEST(VirtualInput, ButtonDownAndUpLastUntilTheEndOfTheFrame) {
  Input in;  // the input ends the registry's frame with its own
  VirtualInput& v = in.virtualInput();
  auto jump = v.RegisterButton("Jump");
  v.SetButtonDown("Jump");
  v.SetButtonDown("Jump");  // already held: no second down
  EXPECT_TRUE(v.GetButtonDown("Jump"));
  EXPECT_TRUE(v.GetButton("Jump"));
  in.EndFrame();
  EXPECT_FALSE(v.GetButtonDown("Jump"));
  EXPECT_TRUE(v.GetButton("Jump"));
  jump->Released();
  EXPECT_TRUE(v.GetButtonUp("Jump"));
  EXPECT_FALSE(v.GetButton("Jump"));
  in.EndFrame();
  EXPECT_FALSE(v.GetButtonUp("Jump"));
  EXPECT_FALSE(v.GetButton("Missing"));
}

}  // namespace
}  // namespace engine
