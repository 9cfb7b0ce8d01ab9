#pragma once
// The game's flow around a run, driven by the run's stages: the title
// ("Tap to play") while the row waits for the first tap, the run screen
// (score and completion) while it plays, and after the end a screen to try
// the level again or go on to the next one. One run lives at a time; another
// try or the next level makes a new run from the source.
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/run/axis_touch_pad.h"
#include "game/screens/calibration_screen.h"
#include "game/screens/screen_run.h"

namespace bouncer {

inline constexpr const char* kTapToPlay = "Tap to play";
inline constexpr const char* kWonTitle = "Level complete!";
inline constexpr const char* kLostTitle = "Splat!";
inline constexpr const char* kTryAgain = "Try again";
inline constexpr const char* kNextLevel = "Next level";
// The end screen shows this long after the run ends, so the splat or the
// falling pins can be seen first.
inline constexpr float kEndScreenDelay = 0.8f;

enum class RunStage { Title, Playing, Ended };

class RunScreens : public engine::ComponentOf<RunScreens> {
 public:
  RunSource source;
  int level = 0;
  // The latency calibration, opened from the title screen (its button, or the C key).
  engine::Ref<CalibrationScreen> calibration;

  RunScreens() = default;
  // A copy takes the settings; it builds its own screens and run when it wakes.
  RunScreens(const RunScreens& other)
      : source(other.source), level(other.level), calibration(other.calibration) {}

  RunStage stage() const { return stage_; }
  ScreenRun* run() const { return run_.get(); }
  // Whether the end screen is up (it follows the end after kEndScreenDelay).
  bool EndScreenShown() const;
  // The level again, or the next one (entry points of the end screen's buttons).
  void Retry();
  void Next();
  // The first tap: the run starts.
  void Play();
  void OpenCalibration();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void Open(int newLevel);
  void ShowStage(RunStage stage);
  void ShowEnd();

  std::unique_ptr<ScreenRun> run_;
  RunStage stage_ = RunStage::Title;
  float endedAt_ = 0;
  int pendingLevel_ = -1;  // a new run asked for by a button, made at the next update
  int shownScore_ = -1;
  int shownPercent_ = -1;
  engine::Ref<engine::SceneObject> title_, hud_, end_;
  engine::Ref<engine::Text> levelLabel_, score_, completion_, endTitle_, endDetail_;
  engine::Ref<engine::Image> completionBar_;
  engine::Ref<engine::Button> retry_, next_, calibrate_;
  engine::Ref<AxisTouchPad> pad_;
};

}  // namespace bouncer
