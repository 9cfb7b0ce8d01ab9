// SDL events as the app's event pump delivers them, turned into input.
#include "engine/input/sdl_input.h"

#include <cstring>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

#include "engine/input/keys.h"

namespace engine {
namespace {

// A 100 x 200 point window drawn at 200 x 400 pixels.
const SdlWindowSize kWindow{100, 200, 200, 400};

// SDL_Event is a union whose motion and button members are laid out differently, so only the
// member that belongs to the type is filled in. Button events are for the left button unless a
// test changes them afterwards.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
  }
  return e;
}

// Finger coordinates run from 0 to 1 across the window, not in points. The default touch device is
// an ordinary one, distinct from SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.fingerId = finger;
  e.tfinger.touchId = touch;
  return e;
}

TEST(SdlInput, MouseDrivesThePointerInPixelsFromTheBottomLeft) {
  Input in;
  EXPECT_TRUE(FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), in, kWindow));
  // Points are doubled to pixels, then y is flipped: 20 becomes 40, and 399 - 40 is 359.
  EXPECT_EQ(in.pointer().position, Vector2(20, 400 - 1 - 40));
  EXPECT_TRUE(in.pointer().pressed && in.pointer().held);
  FeedSdlEvent(Mouse(SDL_MOUSEMOTION, 0, 0), in, kWindow);
  EXPECT_EQ(in.pointer().position, Vector2(0, 399));
  FeedSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 0, 199), in, kWindow);
  EXPECT_FALSE(in.pointer().held);
  // The lowest point row, 199, maps to 398 and so to pixel row 1 rather than 0.
  EXPECT_EQ(in.pointer().position, Vector2(0, 1));

  // Other buttons and mouse events made up from touches are skipped.
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  right.button.button = SDL_BUTTON_RIGHT;
  EXPECT_FALSE(FeedSdlEvent(right, in, kWindow));
  EXPECT_FALSE(FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID), in, kWindow));
  EXPECT_FALSE(in.pointer().held);
}

TEST(SdlInput, FirstFingerOwnsThePointerAndMouseTouchesAreSkipped) {
  Input in;
  FeedSdlEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.0f, 3), in, kWindow);
  // Fingers scale by the size minus one, so x is 0.5 * 199 = 99.5 and a y of 0 is the top row,
  // 399. A coordinate of 1 therefore lands on the last pixel, as the (199, 0) below shows, and not
  // one past it.
  EXPECT_EQ(in.pointer().position, Vector2(0.5f * 199, 399));
  EXPECT_TRUE(in.pointer().IsTouch());
  FeedSdlEvent(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 4), in, kWindow);  // second finger
  FeedSdlEvent(Finger(SDL_FINGERMOTION, 0.1f, 0.1f, 4), in, kWindow);
  FeedSdlEvent(Finger(SDL_FINGERMOTION, 1.0f, 1.0f, 3), in, kWindow);
  EXPECT_EQ(in.pointer().position, Vector2(199, 0));
  FeedSdlEvent(Finger(SDL_FINGERUP, 0.1f, 0.1f, 4), in, kWindow);
  EXPECT_TRUE(in.pointer().held);
  FeedSdlEvent(Finger(SDL_FINGERUP, 1.0f, 1.0f, 3), in, kWindow);
  EXPECT_FALSE(in.pointer().held);
  // No finger is down at this point, so the event is refused for its touch device and not because
  // another finger owns the pointer.
  EXPECT_FALSE(FeedSdlEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID), in, kWindow));
  EXPECT_FALSE(in.pointer().held);
}

TEST(SdlInput, KeysTextWheelAndFocusLoss) {
  Input in;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_LEFT;
  FeedSdlEvent(key, in, kWindow);
  EXPECT_TRUE(in.GetKeyDown(Key::Left));
  in.EndFrame();
  // EndFrame has cleared the first press, so a down flag seen below could only come from the
  // repeat.
  key.key.repeat = 1;  // auto-repeat is not a new press
  EXPECT_FALSE(FeedSdlEvent(key, in, kWindow));
  EXPECT_FALSE(in.GetKeyDown(Key::Left));

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "\xC3\xA9t\xC3\xA9");
  FeedSdlEvent(text, in, kWindow);
  EXPECT_EQ(in.inputString(), "\xC3\xA9t\xC3\xA9");

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only the precise value is set, so the fraction has to come from there; the flipped direction
  // turns 1.5 into -1.5.
  wheel.wheel.preciseY = 1.5f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  FeedSdlEvent(wheel, in, kWindow);
  EXPECT_EQ(in.pointer().scrollDelta, Vector2(0, -1.5f));

  FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), in, kWindow);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  // The left arrow has been held since the start of the test and the mouse button was just
  // pressed. Neither gets an up event of its own, so losing the focus has to release both.
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(FeedSdlEvent(focus, in, kWindow));
  EXPECT_FALSE(in.GetKey(Key::Left));
  EXPECT_FALSE(in.pointer().held);
}

// Presses carry their SDL stamp as a time on the world's clock, read once
// per pump with SDL's ticks; stamps too far from those ticks carry none.
TEST(SdlInput, PressesCarryTheirEventTimeOnTheWorldsClock) {
  // The world's clock reads 100.0 seconds at 5000 SDL ticks, which are milliseconds.
  const SdlEventClock clock{100.0, 5000};
  struct Case {
    uint32_t ticksNow, timestamp;
    double time;
  };
  // A stamp 16 ms old gives 100 - 0.016 = 99.984, and one 2 ms ahead is held at the present,
  // 100.0. Stamps 1001 ms old or 1500 ms ahead give no time. In the last case the unsigned
  // difference 10 - 0xFFFFFFF6 wraps to 20 ms, hence 99.98.
  for (const Case& c : {Case{5000, 5000, 100.0}, Case{5000, 4984, 99.984}, Case{5000, 5002, 100.0},
                        Case{5000, 3999, kNoEventTime}, Case{5000, 6500, kNoEventTime},
                        Case{10, 0xFFFFFFF6u, 99.98}}) {  // across the wrap of SDL's ticks
    SCOPED_TRACE(c.timestamp);
    EXPECT_NEAR(SdlEventTime(c.timestamp, {clock.clockNow, c.ticksNow}), c.time, 1e-9);
  }
  EXPECT_EQ(SdlEventTime(5000, {}), kNoEventTime) << "no clock given";

  Input in;
  SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
  down.common.timestamp = 4990;
  FeedSdlEvent(down, in, kWindow, clock);
  EXPECT_NEAR(in.pointer().pressTime, 99.99, 1e-9);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_SPACE;
  key.common.timestamp = 4995;
  FeedSdlEvent(key, in, kWindow, clock);
  EXPECT_NEAR(in.GetKeyDownTime(Key::Space), 99.995, 1e-9);
  // Press times last as long as the press flags: the end of the frame drops both.
  in.EndFrame();
  EXPECT_EQ(in.pointer().pressTime, kNoEventTime);
  EXPECT_EQ(in.GetKeyDownTime(Key::Space), kNoEventTime);
}

}  // namespace
}  // namespace engine
