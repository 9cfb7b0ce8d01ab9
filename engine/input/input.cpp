/*
 * Collects device events into the state that one frame reads, and answers named axes and buttons
 * from it. Events set held state plus flags for the frame; EndFrame clears the flags but leaves
 * held state alone, so a key stays down across frames until KeyUp or ReleaseAll. Buttons compare
 * their mapping with the held, down or up set, while GetAxis returns a value smoothed from the
 * held keys.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/time/time.h"

namespace engine {

Input::Input(const TimeState* time) : axes_(DefaultInputAxes()), time_(time) {}

void Input::PointerDown(Vector2 position, PointerId id, double time) {
  if (pointer_.held && id != pointer_.id) return;
  pointer_.id = id;
  pointer_.position = position;
  // Pressing at 1.00 s, releasing and pressing again at 1.01 s within one frame keeps 1.00.
  if (!pointer_.held && !pointer_.pressed) pointer_.pressTime = time;
  if (!pointer_.held) pointer_.pressed = true;
  pointer_.held = true;
}

void Input::PointerMove(Vector2 position, PointerId id) {
  if (pointer_.held && id != pointer_.id) return;
  pointer_.id = id;
  pointer_.position = position;
}

void Input::PointerUp(Vector2 position, PointerId id) {
  if (pointer_.held && id != pointer_.id) return;
  pointer_.position = position;
  // A tap that starts and ends between two frames leaves both pressed and released set with held
  // false, so the frame still sees it.
  if (pointer_.held) pointer_.released = true;
  pointer_.held = false;
}

void Input::PointerScroll(Vector2 delta) { pointer_.scrollDelta += delta; }

void Input::KeyDown(int key, double time) {
  if (!InRange(key)) return;
  // Repeated down events for a key already held change neither its flag nor its time.
  if (!held_[key] && !down_[key]) downTime_[key] = time;
  if (!held_[key]) down_[key] = true;
  held_[key] = true;
}

void Input::KeyUp(int key) {
  if (!InRange(key)) return;
  if (held_[key]) up_[key] = true;
  held_[key] = false;
}

void Input::TextInput(std::string_view utf8) { inputString_.append(utf8); }

void Input::ReleaseAll() {
  // The held keys must be copied into the up flags before the reset, or their release would go
  // unseen.
  up_ |= held_;
  held_.reset();
  // Passing the pointer's own id gets past the check that ignores other devices.
  PointerUp(pointer_.position, pointer_.id);
}

void Input::EndFrame() {
  AdvanceAxes();
  pointer_.pressed = pointer_.released = false;
  pointer_.pressTime = kNoEventTime;
  pointer_.scrollDelta = {0, 0};
  down_.reset();
  up_.reset();
  inputString_.clear();
  virtual_.EndFrame();
}

// --- Named axes and buttons -------------------------------------------------

InputAxis* Input::Mapping(std::string_view name) {
  // The result points into axes_, so it must not be kept across SetAxis or ResetAxes.
  for (auto& axis : axes_)
    if (axis.name == name) return &axis;
  if (std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) == reportedUnknown_.end()) {
    reportedUnknown_.emplace_back(name);
    Log::Error("Input axis " + std::string(name) + " is not set up.");
  }
  return nullptr;
}

bool Input::AnyPositive(const InputAxis& axis, const std::bitset<kKeyCount>& keys, bool pointer) const {
  if (axis.primaryPointer && pointer) return true;
  return std::any_of(axis.positiveKeys.begin(), axis.positiveKeys.end(),
                     [&](int key) { return InRange(key) && keys[key]; });
}

float Input::Raw(const InputAxis& axis) const {
  const bool positive = AnyPositive(axis, held_, pointer_.held);
  const bool negative = std::any_of(axis.negativeKeys.begin(), axis.negativeKeys.end(),
                                    [&](int key) { return InRange(key) && held_[key]; });
  // Opposite keys held together cancel: 1 - 1 gives 0.
  return static_cast<float>(positive) - static_cast<float>(negative);
}

void Input::AdvanceAxes() {
  if (!time_) return;
  const TimeState& time = *time_;
  // Further reads in the same frame stop here; otherwise each would push the smoothing another
  // step.
  if (smoothedFrame_ == time.frameCount) return;
  smoothedFrame_ = time.frameCount;
  for (auto& axis : axes_) AdvanceAxis(axis, Raw(axis), time.unscaledDeltaTime);
}

float Input::GetAxis(std::string_view name) {
  AdvanceAxes();
  const InputAxis* axis = Mapping(name);
  return axis ? axis->value : 0;
}

float Input::GetAxisRaw(std::string_view name) {
  const InputAxis* axis = Mapping(name);
  return axis ? Raw(*axis) : 0;
}

bool Input::GetButton(std::string_view name) {
  const InputAxis* axis = Mapping(name);
  return axis && AnyPositive(*axis, held_, pointer_.held);
}

bool Input::GetButtonDown(std::string_view name) {
  const InputAxis* axis = Mapping(name);
  // Keys are tested one by one, so pressing a second key of the same button counts as a new press
  // even while the first is held.
  return axis && AnyPositive(*axis, down_, pointer_.pressed);
}

bool Input::GetButtonUp(std::string_view name) {
  const InputAxis* axis = Mapping(name);
  return axis && AnyPositive(*axis, up_, pointer_.released);
}

void Input::SetAxis(InputAxis axis) {
  for (auto& existing : axes_)
    if (existing.name == axis.name) {
      // The whole record is replaced, including the smoothed value, which continues from whatever
      // the new mapping carries.
      existing = std::move(axis);
      return;
    }
  axes_.push_back(std::move(axis));
}

void Input::ResetAxes() { axes_ = DefaultInputAxes(); }

}  // namespace engine
