#pragma once
// The latency calibration screen. First the player taps along to clicks of
// the beat (the pointer or the space bar) until kCalibrationTaps taps are in;
// their offset from the clicks (audio output plus input latency) is kept
// when the taps agree, else the screen says why and the tapping starts
// over. Then a flash blinks with the clicks and the player shifts it
// (the arrow keys or the buttons, kFlashStepSeconds a step) until it lands
// on the click: that is the audio–video offset. "Save" keeps both in the
// preference store and closes the screen; "Close" leaves without saving
// the flash's offset.
//
// The screen keeps time on the world's clock (World::clock(), read when
// asked, not at the frame's start), the clock that input events carry their
// times on: a tap counts when it happened, not when its frame read it.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bouncer {

inline constexpr int kCalibrationTaps = 20;
inline constexpr double kClickInterval = 0.5;  // seconds: the beat at 120 per minute
inline constexpr double kFlashStepSeconds = 0.01;
inline constexpr double kFlashSeconds = 0.08;
inline constexpr const char* kCalibrationTitle = "Calibration";
inline constexpr const char* kTapAlong = "Tap along to the clicks";
inline constexpr const char* kMoveTheFlash = "Move the flash onto the click";

enum class CalibrationStage { Closed, Taps, Flash };

class CalibrationScreen : public engine::ComponentOf<CalibrationScreen> {
 public:
  CalibrationScreen() = default;
  // A copy takes no screen and no taps; it builds its own when it wakes.
  CalibrationScreen(const CalibrationScreen&) : engine::ComponentOf<CalibrationScreen>() {}

  CalibrationStage stage() const { return stage_; }
  // Seconds the taps come after the clicks (once accepted), and the flash's shift.
  double tapOffset() const { return tapOffset_; }
  double flashOffset() const { return flashOffset_; }
  int taps() const { return static_cast<int>(taps_.size()); }
  // When the first click sounds (the world's clock, seconds); the others follow every kClickInterval.
  double firstClick() const { return firstClick_; }
  // Whether the flash is lit in this frame.
  bool FlashLit() const;

  // Opens the screen at the tapping step; the clicks start half a second later.
  void Open();
  void Close();
  // A tap at the current time.
  void Tap();
  // A tap at `time` on the world's clock (what the pointer and the space
  // bar do, with their events' times).
  void TapAt(double time);
  void ShiftFlash(double seconds);
  // Saves both offsets and closes.
  void Save();

  void Awake() override;
  void Update() override;

 private:
  double Now() const;
  void ShowStage(CalibrationStage stage);
  void ScheduleClicks();

  CalibrationStage stage_ = CalibrationStage::Closed;
  double firstClick_ = 0;
  double nextScheduled_ = 0;  // the next click not yet handed to the sound card
  std::vector<double> taps_;
  double tapOffset_ = 0;
  double flashOffset_ = 0;
  std::shared_ptr<engine::AudioClip> click_;
  engine::Ref<engine::SceneObject> canvas_, flashControls_, closeButton_;
  engine::Ref<engine::Text> instruction_, detail_;
  engine::Ref<engine::Image> flash_;
};

}  // namespace bouncer
