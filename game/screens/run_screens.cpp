/*
 * Builds the touch pad and the title, run and end layers once, then moves between them as a small
 * state machine. Open() makes a run and shows the title, and Play() starts it. While it plays,
 * LateUpdate() polls it, refreshes the score and completion, and notices the end. Update() handles
 * input and brings up the end screen after the delay. Retry() and Next() just leave a level in
 * pendingLevel_, which the next Update() passes to Open(), closing the loop.
 */
#include "game/screens/run_screens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/world/world.h"
#include "game/run/scroll_map_generator.h"
#include "game/screens/screen_ui.h"

namespace bouncer {
namespace {

using engine::Color;
using engine::SceneObject;

constexpr Color kShade{0.05f, 0.06f, 0.12f, 0.55f};
constexpr Color kGo{0.20f, 0.72f, 0.36f, 1};
constexpr Color kAgain{0.90f, 0.42f, 0.22f, 1};
constexpr float kBarWidth = 300;

float Now() { return static_cast<float>(engine::Time::GameTime()); }

}  // namespace

void RunScreens::Awake() {
  SceneObject& events = SceneObject::Create("EventSystem");
  events.SetParent(&gameObject(), false);
  events.AddComponent<engine::EventSystem>();

  // The touch pad covers the screen; it writes the steering axis while the run plays.
  SceneObject& padObject = SceneObject::Create("TouchPad");
  padObject.SetParent(&gameObject(), false);
  // Stays inactive outside play: Play() switches it on, and the run's end or Open() switches it
  // off.
  padObject.SetActive(false);
  pad_ = &padObject.AddComponent<AxisTouchPad>();
  pad_->minTouchDelay = 0;

  SceneObject& canvas = AddScreenCanvas("Run Canvas", 10);
  canvas.SetParent(&gameObject(), false);

  SceneObject& title = AddLayer(canvas, "Title Screen");
  title_ = &title;
  AddLabel(title, "Game", {0.5f, 1}, {0, -110}, {520, 90}, "<b>BOUNCER</b>", 64, kInk);
  levelLabel_ = &AddLabel(title, "Level", {0.5f, 1}, {0, -185}, {500, 44}, "", 28, kSoftInk);
  AddLabel(title, "Tap", {0.5f, 0}, {0, 210}, {500, 60}, std::string("<b>") + kTapToPlay + "</b>", 40, kInk);
  AddLabel(title, "Hint", {0.5f, 0}, {0, 160}, {520, 36}, "Drag or use the arrow keys to land on every tile",
           18, kSoftInk);
  calibrate_ = &AddButton(title, "Calibrate", {0.5f, 0}, {0, 60}, {240, 56}, "Calibrate (C)",
                          {0.26f, 0.42f, 0.78f, 0.9f});
  calibrate_->onClick.Subscribe([this] { OpenCalibration(); });

  SceneObject& hud = AddLayer(canvas, "Run Screen");
  hud_ = &hud;
  // Each element hangs from its top edge (pivot = anchor): the score's box
  // ends above the track, so the digits never run into the bar.
  score_ = &AddLabel(hud, "Score", {0.5f, 1}, {0, -40}, {300, 80}, "", 56, kInk);
  SceneObject& track = AddElement(hud, "Completion Track", {0.5f, 1}, {0, -122}, {kBarWidth, 12});
  track.AddComponent<engine::Image>().color = {1, 1, 1, 0.25f};
  // Hangs from the middle of the track's left edge, so the width set in LateUpdate() grows it to
  // the right from zero.
  SceneObject& bar = AddElement(track, "Completion Bar", {0, 0.5f}, {0, 0}, {0, 12});
  completionBar_ = &bar.AddComponent<engine::Image>();
  completionBar_->color = {1, 0.86f, 0.30f, 1};
  completion_ = &AddLabel(hud, "Completion", {0.5f, 1}, {0, -142}, {300, 36}, "", 22, kSoftInk);

  SceneObject& end = AddLayer(canvas, "End Screen");
  end_ = &end;
  AddBackdrop(end, "Shade", kShade);
  endTitle_ = &AddLabel(end, "Result", {0.5f, 0.5f}, {0, 200}, {520, 80}, "", 52, kInk);
  endDetail_ = &AddLabel(end, "Detail", {0.5f, 0.5f}, {0, 130}, {520, 44}, "", 26, kSoftInk);
  retry_ = &AddButton(end, "Retry", {0.5f, 0.5f}, {0, 0}, {300, 84}, kTryAgain, kAgain);
  retry_->onClick.Subscribe([this] { Retry(); });
  next_ = &AddButton(end, "Next", {0.5f, 0.5f}, {0, -110}, {300, 84}, kNextLevel, kGo);
  next_->onClick.Subscribe([this] { Next(); });

  // Has to come last: Open() uses the pad and the three layers without checking them.
  Open(level);
}

void RunScreens::OnDestroy() { run_.reset(); }

bool RunScreens::EndScreenShown() const { return end_ && end_->activeSelf(); }

// Works in any stage, also mid-run. Open() does not compare levels, so asking for the current one
// still makes a new run.
void RunScreens::Retry() { pendingLevel_ = level; }

// Does not ask whether the run was won; ShowEnd() handles that by hiding the button. With 3
// levels, a call at level 2 requests nothing.
void RunScreens::Next() {
  if (level + 1 < source.levels) pendingLevel_ = level + 1;
}

void RunScreens::OpenCalibration() {
  if (stage_ == RunStage::Title && calibration) calibration->Open();
}

void RunScreens::Play() {
  // A second tap, or a source that made no run, ends here.
  if (stage_ != RunStage::Title || !run_) return;
  run_->Start();
  ShowStage(RunStage::Playing);
  if (source.runsBringTouchPad) return;
  // The pad starts from where the pointer is, so the first tap does not steer.
  pad_->gameObject().SetActive(true);
  pad_->playing = true;
  pad_->Tap();
}

void RunScreens::Open(int newLevel) {
  run_.reset();  // the old row, its character and its pools go first
  level = std::clamp(newLevel, 0, std::max(0, source.levels - 1));
  // Needed when a retry arrives mid-run, while the pad is still on.
  pad_->gameObject().SetActive(false);
  // Without a make callback, or when it returns null, run_ stays empty: the title still shows, but
  // Play() refuses to start.
  if (source.make) run_ = source.make(level);
  if (run_) {
    run_->Open();
    // A scene is torn down from its last root back; this object goes last
    // among the run's, so that the run is taken apart before its objects.
    gameObject().SetSiblingIndex(std::numeric_limits<int>::max());
  }
  if (levelLabel_) levelLabel_->text = source.name ? source.name(level) : "";
  // No percentage equals -1, so the first LateUpdate() of play rewrites the label and bar left by
  // the previous run.
  shownScore_ = shownPercent_ = -1;
  ShowStage(RunStage::Title);
}

void RunScreens::ShowStage(RunStage stage) {
  stage_ = stage;
  title_->SetActive(stage == RunStage::Title);
  hud_->SetActive(stage != RunStage::Title);
  // Hidden whatever the stage; ShowEnd() alone turns it on.
  end_->SetActive(false);
}

// Uses run_ unchecked: the Ended stage is entered from LateUpdate() with a run present, and Open()
// returns the stage to Title.
void RunScreens::ShowEnd() {
  const AutoplayOutcome o = run_->Outcome();
  const bool won = o.outcome == "won";
  const bool last = level + 1 >= source.levels;
  endTitle_->text = std::string("<b>") + (won ? kWonTitle : kLostTitle) + "</b>";
  // A won run stops on the shooting tile, short of the row's end: its
  // completion would read as an unfinished level under "Level complete!".
  endDetail_->text = "Score " + std::to_string(o.score);
  if (!won)
    endDetail_->text +=
        " · " + std::to_string(static_cast<int>(std::lround(o.completion * 100))) + "% of the level";
  if (won && last) endDetail_->text += " · every level done";
  // This visibility also decides what Return does in Update(): next level when shown, otherwise a
  // retry, as after winning the last level.
  next_->gameObject().SetActive(won && !last);
  hud_->SetActive(false);
  end_->SetActive(true);
}

void RunScreens::Update() {
  // Handled before the stages, and returning early keeps this frame's key or pointer press from
  // starting the fresh run at once.
  if (pendingLevel_ >= 0) {
    const int next = pendingLevel_;
    pendingLevel_ = -1;
    Open(next);
    return;
  }
  const engine::Input& input = engine::World::Current().input();
  switch (stage_) {
    case RunStage::Title: {
      // The calibration covers the title while it is open; the row waits.
      const bool calibrating = calibration && calibration->stage() != CalibrationStage::Closed;
      title_->SetActive(!calibrating);
      if (calibrating) break;
      // C is tested first and a press on the calibrate button is excluded, so opening the
      // calibration does not also start the run.
      if (input.GetKeyDown(engine::Key::C)) OpenCalibration();
      else if ((input.pointer().pressed && !PointerOver(calibrate_->gameObject())) ||
               input.GetKeyDown(engine::Key::Space) || input.GetKeyDown(engine::Key::Return))
        Play();
      break;
    }
    case RunStage::Playing:
      break;
    case RunStage::Ended:
      // Return is ignored until the end screen is up, and also in the frame that shows it.
      if (!EndScreenShown() && Now() - endedAt_ >= kEndScreenDelay) ShowEnd();
      else if (EndScreenShown() && input.GetKeyDown(engine::Key::Return))
        next_->gameObject().activeSelf() ? Next() : Retry();
      break;
  }
}

void RunScreens::LateUpdate() {
  if (!run_ || stage_ != RunStage::Playing) return;
  if (run_->AfterFrame()) {
    // Leaving Playing makes the check at the top stop later frames, so source.ended hears of each
    // run's end once.
    stage_ = RunStage::Ended;
    endedAt_ = Now();
    pad_->gameObject().SetActive(false);
    if (source.ended) source.ended(level, run_->Outcome());
  }
  // Also reached in the ending frame, so the final score and completion stay on screen during the
  // delay.
  const AutoplayOutcome o = run_->Outcome();
  if (o.score != shownScore_) {
    shownScore_ = o.score;
    score_->text = "<b>" + std::to_string(o.score) + "</b>";
  }
  // Clamping first keeps the bar inside its track: 0.456 becomes 46 percent and a width of 138 out
  // of 300.
  const int percent = static_cast<int>(std::lround(std::clamp(o.completion, 0.0f, 1.0f) * 100));
  if (percent != shownPercent_) {
    shownPercent_ = percent;
    completion_->text = std::to_string(percent) + "%";
    completionBar_->gameObject().GetComponent<engine::RectTransform>()->sizeDelta.x =
        kBarWidth * static_cast<float>(percent) / 100.0f;
  }
}

}  // namespace bouncer

// The operations share the buttons' methods and their guards, so Play outside the title does
// nothing.
REFLECT_TYPE(bouncer::RunScreens, engine::Component) {
  type.Field("level", &bouncer::RunScreens::level);
  type.Operation<&bouncer::RunScreens::Retry>("Retry");
  type.Operation<&bouncer::RunScreens::Next>("Next");
  type.Operation<&bouncer::RunScreens::Play>("Play");
  type.Operation<&bouncer::RunScreens::OpenCalibration>("OpenCalibration");
  type.Field("calibration", &bouncer::RunScreens::calibration);
}
