// Named axes and buttons over keys and the primary pointer, this-frame
// flags, and which device owns the primary pointer.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/keys.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// Runs `probe` in its Update, where game code reads input.
class Probe : public ComponentOf<Probe> {
 public:
  std::function<void(Input&)> probe;
  void Update() override {
    if (probe) probe(World::Current().input());
  }
};

TEST(InputAxes, RawValuesOfTheDefaultMapping) {
  HeadlessWorld h(0.02f);
  Input& in = h->input();
  struct Case {
    std::vector<int> held;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0},
      {{Key::Right}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::Left, Key::D}, 0, 0},  // both directions cancel
      {{Key::W, Key::Left}, -1, 1},
      {{Key::S}, 0, -1},
  };
  for (const Case& c : cases) {
    for (int k : c.held) in.KeyDown(k);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal);
    EXPECT_EQ(in.GetAxisRaw("Vertical"), c.vertical);
    in.ReleaseAll();
    h.Step();
  }
}

TEST(InputAxes, SmoothedValueRampsSnapsAndFallsBack) {
  HeadlessWorld h(0.02f);
  Input& in = h->input();
  in.KeyDown(Key::Right);
  h.Step(5);  // 5 frames x 0.02 s x sensitivity 3
  EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-5f);
  h.Step(20);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);

  // Reversing starts again from 0 rather than sliding through it.
  in.KeyUp(Key::Right);
  in.KeyDown(Key::Left);
  h.Step();
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.06f, 1e-5f);

  // Released, it falls back at gravity 3 per second.
  h.Step(4);
  in.KeyUp(Key::Left);
  h.Step(2);
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f + 0.12f, 1e-5f);

  // Reading several times in a frame does not smooth twice.
  in.KeyDown(Key::Up);
  float first = 0, second = 0;
  h.CreateObject("Probe").AddComponent<Probe>().probe = [&](Input& i) {
    first = i.GetAxis("Vertical");
    second = i.GetAxis("Vertical");
  };
  h.Step();
  EXPECT_NEAR(first, 0.06f, 1e-5f);
  EXPECT_EQ(first, second);
}

TEST(InputAxes, ButtonsFollowKeysAndThePointerForOneFrame) {
  HeadlessWorld h(0.02f);
  std::vector<std::string> seen;
  h.CreateObject("Probe").AddComponent<Probe>().probe = [&](Input& in) {
    for (const char* name : {"Fire1", "Fire2", "Fire3"}) {
      if (in.GetButtonDown(name)) seen.push_back(std::string(name) + " down");
      if (in.GetButton(name)) seen.push_back(std::string(name) + " held");
      if (in.GetButtonUp(name)) seen.push_back(std::string(name) + " up");
    }
  };
  h.Tap({10, 10});  // the primary pointer is Fire1
  h.PressKey(Key::LeftShift);
  h.KeyDown(Key::LeftAlt);
  h.Step(2);
  EXPECT_THAT(seen, ::testing::ElementsAre("Fire1 down", "Fire1 held", "Fire1 up", "Fire3 down", "Fire3 held",
                                           "Fire3 up", "Fire2 down", "Fire2 held", "Fire2 held"));
}

TEST(InputAxes, UnknownNamesAnswerNothingAndAreReportedOnce) {
  HeadlessWorld h;
  Input& in = h->input();
  EXPECT_EQ(in.GetAxis("Jump2"), 0);
  EXPECT_FALSE(in.GetButtonDown("Jump2"));
  EXPECT_EQ(h.logs().Count("Input axis Jump2 is not set up."), 1u);

  // A mapping added later answers.
  InputAxis jump;
  jump.name = "Jump2";
  jump.positiveKeys = {Key::Space};
  in.SetAxis(jump);
  in.KeyDown(Key::Space);
  EXPECT_TRUE(in.GetButton("Jump2"));
  EXPECT_EQ(in.GetAxisRaw("Jump2"), 1);
  in.ResetAxes();
  EXPECT_FALSE(in.GetButton("Jump2"));
}

TEST(InputPointer, OneDeviceOwnsThePrimaryPointerWhileHeld) {
  Input in;
  in.PointerDown({10, 10}, 1);
  in.PointerDown({50, 50}, 2);  // a second finger
  in.PointerMove({60, 60}, 2);
  EXPECT_EQ(in.pointer().position, Vector2(10, 10));
  in.PointerUp({60, 60}, 2);
  EXPECT_TRUE(in.pointer().held);
  in.PointerMove({12, 14}, 1);
  in.PointerUp({12, 14}, 1);
  EXPECT_FALSE(in.pointer().held);
  EXPECT_TRUE(in.pointer().pressed && in.pointer().released);
  EXPECT_TRUE(in.pointer().IsTouch());
  in.EndFrame();
  EXPECT_FALSE(in.pointer().pressed || in.pointer().released);

  // Once it is up, any device takes it.
  in.PointerMove({300, 300});
  EXPECT_FALSE(in.pointer().IsTouch());
  EXPECT_EQ(in.pointer().position, Vector2(300, 300));
}

// Two presses read in one frame: the frame's press is the first, and so is its time.
TEST(InputPointer, TheFramesPressKeepsTheFirstPresssTime) {
  Input in;
  in.PointerDown({1, 1}, kMousePointerId, 2.5);
  in.PointerUp({1, 1});
  in.PointerDown({1, 1}, kMousePointerId, 2.51);
  in.KeyDown(Key::Space, 2.6);
  in.KeyUp(Key::Space);
  in.KeyDown(Key::Space, 2.61);
  EXPECT_EQ(in.pointer().pressTime, 2.5);
  EXPECT_EQ(in.GetKeyDownTime(Key::Space), 2.6);
  in.EndFrame();
  in.PointerUp({1, 1});
  in.PointerDown({1, 1});  // injected without a time
  EXPECT_EQ(in.pointer().pressTime, kNoEventTime);
}

TEST(InputPointer, ReleaseAllLetsGoOfKeysAndPointer) {
  Input in;
  in.KeyDown(Key::W);
  in.PointerDown({5, 5});
  in.EndFrame();
  in.ReleaseAll();
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.pointer().held);
  EXPECT_TRUE(in.pointer().released);
  // Out-of-range keys are ignored.
  in.KeyDown(-1);
  in.KeyDown(kKeyCount);
  EXPECT_FALSE(in.GetKey(kKeyCount));
}

TEST(InputText, TypedTextAndScrollLastOneFrame) {
  Input in;
  in.TextInput("h");
  in.TextInput("\xC3\xA9");
  in.PointerScroll({0, 1});
  in.PointerScroll({0, 2});
  EXPECT_EQ(in.inputString(), "h\xC3\xA9");
  EXPECT_EQ(in.pointer().scrollDelta, Vector2(0, 3));
  in.EndFrame();
  EXPECT_EQ(in.inputString(), "");
  EXPECT_EQ(in.pointer().scrollDelta, Vector2(0, 0));
}

}  // namespace
}  // namespace engine
