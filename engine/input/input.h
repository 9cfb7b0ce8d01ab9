#pragma once
// Input state of the current frame: the primary pointer, the keyboard, text
// typed, named axes and buttons, and the registry of virtual axes and buttons
// that on-screen controls write. The app feeds it from SDL events between
// frames (engine/input/sdl_input.h); tests inject directly.
// "Pressed"/"released"/"down"/"up" flags hold for the frame after the event
// and are cleared at the end of that frame.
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

struct PointerState {
  Vector2 position{0, 0};  // pixels, origin bottom-left
  bool held = false;
  bool pressed = false;            // went down this frame
  bool released = false;           // went up this frame
  PointerId id = kMousePointerId;  // the device that last drove it
  Vector2 scrollDelta{0, 0};       // wheel movement this frame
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
  void PointerDown(Vector2 position, PointerId id = kMousePointerId);
  void PointerMove(Vector2 position, PointerId id = kMousePointerId);
  void PointerUp(Vector2 position, PointerId id = kMousePointerId);
  void PointerScroll(Vector2 delta);
  void KeyDown(int key);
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
  std::string inputString_;
  bool textInputActive_ = false;
  std::vector<InputAxis> axes_;
  std::vector<std::string> reportedUnknown_;
  const TimeState* time_;
  uint64_t smoothedFrame_ = 0;
  VirtualInput virtual_;
};

}  // namespace engine
