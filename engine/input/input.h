#pragma once
// Input state of the current frame: the primary pointer, the keyboard, text
// typed, named axes and buttons, and the registry of virtual axes and buttons
// that on-screen controls write. The app feeds it from SDL events between
// frames (engine/input/sdl_input.h); tests inject directly.
// "Pressed"/"released"/"down"/"up" flags hold for the frame after the event
// and are cleared at the end of that frame.
//
// Presses may carry when they happened, in seconds of the world's clock
// (World::clock(); the platform layer converts its event times once): what
// times a tap to the millisecond, where the frame that reads it is up to a
// frame late. Events without a time carry kNoEventTime.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"
#include "engine/input/input_axes.h"
#include "engine/input/virtual_input.h"

namespace engine {

constexpr int kKeyCount = 512;  // SDL scancodes

// Which device owns the primary pointer: the mouse, or the finger of that id.
using PointerId = int64_t;
constexpr PointerId kMousePointerId = -1;

// The time of an event that carries none (the world's clock never reads below 0).
inline constexpr double kNoEventTime = -1;

struct PointerState {
  Vector2 position{0, 0};  // pixels, origin bottom-left
  bool held = false;
  bool pressed = false;             // went down this frame
  bool released = false;            // went up this frame
  PointerId id = kMousePointerId;   // the device that last drove it
  double pressTime = kNoEventTime;  // when it went down this frame (the first press)
  Vector2 scrollDelta{0, 0};        // wheel movement this frame
  bool IsTouch() const { return id != kMousePointerId; }
};

struct TimeState;

class Input {
 public:
  // Axes are smoothed with the frame time of `time` (the world's); without
  // one they are not smoothed.
  explicit Input(const TimeState* time = nullptr);

  const PointerState& pointer() const { return pointer_; }
  bool GetKey(int key) const { return InRange(key) && held_[key]; }
  bool GetKeyDown(int key) const { return InRange(key) && down_[key]; }
  bool GetKeyUp(int key) const { return InRange(key) && up_[key]; }
  // When the key went down this frame; kNoEventTime if it did not or the
  // event carried no time.
  double GetKeyDownTime(int key) const { return GetKeyDown(key) ? downTime_[key] : kNoEventTime; }
  // Text typed this frame (UTF-8).
  const std::string& inputString() const { return inputString_; }
  // Whether a text field wants typed text: the app starts text input (and
  // the on-screen keyboard) while it is on.
  bool textInputActive() const { return textInputActive_; }
  void SetTextInputActive(bool active) { textInputActive_ = active; }

  // Named axes and buttons (DefaultInputAxes unless changed). An unknown
  // name logs an error once and answers 0 / false.
  float GetAxis(std::string_view name);
  float GetAxisRaw(std::string_view name);
  bool GetButton(std::string_view name);
  bool GetButtonDown(std::string_view name);
  bool GetButtonUp(std::string_view name);
  // Adds a mapping, or replaces the one of the same name.
  void SetAxis(InputAxis axis);
  void ResetAxes();
  const std::vector<InputAxis>& axes() const { return axes_; }

  VirtualInput& virtualInput() { return virtual_; }
  const VirtualInput& virtualInput() const { return virtual_; }

  // The primary pointer follows one device at a time: while it is held,
  // events of another device (a second finger) are ignored.
  void PointerDown(Vector2 position, PointerId id = kMousePointerId, double time = kNoEventTime);
  void PointerMove(Vector2 position, PointerId id = kMousePointerId);
  void PointerUp(Vector2 position, PointerId id = kMousePointerId);
  void PointerScroll(Vector2 delta);
  void KeyDown(int key, double time = kNoEventTime);
  void KeyUp(int key);
  void TextInput(std::string_view utf8);
  // Lets go of every held key and the pointer (the window lost focus).
  void ReleaseAll();
  // Clears the this-frame flags; called by the loop at the end of a frame.
  void EndFrame();

 private:
  static bool InRange(int key) { return key >= 0 && key < kKeyCount; }
  InputAxis* Mapping(std::string_view name);
  float Raw(const InputAxis& axis) const;
  bool AnyPositive(const InputAxis& axis, const std::bitset<kKeyCount>& keys, bool pointer) const;
  // Smooths every axis once per frame, with that frame's delta: at the first
  // read of the frame or, when nothing reads, at its end.
  void AdvanceAxes();

  PointerState pointer_;
  std::bitset<kKeyCount> held_, down_, up_;
  std::array<double, kKeyCount> downTime_{};  // valid while down_
  std::string inputString_;
  bool textInputActive_ = false;
  std::vector<InputAxis> axes_;
  std::vector<std::string> reportedUnknown_;
  const TimeState* time_;
  uint64_t smoothedFrame_ = 0;
  VirtualInput virtual_;
};

}  // namespace engine
