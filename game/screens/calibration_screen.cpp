/*
 * Measures how late taps come after a steady click, then lets the player line up a flash with the
 * same click. Awake builds the hidden canvas once, and Open sets the time of the first click, from
 * which tap offsets, flashes and scheduled sounds are all counted. Update drives the rest: it
 * schedules clicks, feeds input to the current stage and lights the flash. ShowStage makes every
 * change of stage, and the offsets are stored only by Save.
 */
#include "game/screens/calibration_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "game/calibration/latency_calibration.h"
#include "game/screens/screen_ui.h"

namespace bouncer {
namespace {

using engine::Color;
using engine::SceneObject;

constexpr Color kButton{0.26f, 0.42f, 0.78f, 1};
constexpr double kLeadIn = 0.5;         // seconds from opening to the first click
constexpr double kScheduleAhead = 0.2;  // clicks are handed to the sound card this early

// A short, bright click: a decaying 1.6 kHz tone of 30 ms.
std::shared_ptr<engine::AudioClip> MakeClick() {
  constexpr int kRate = 48000;
  // 48000 * 3 / 100 is 1440 samples; by the last one the decay has brought the tone to about 3% of
  // its start, so it ends without an audible cut.
  std::vector<float> samples(kRate * 3 / 100);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples[i] = static_cast<float>(0.8 * std::sin(2 * 3.14159265358979 * 1600 * t) * std::exp(-t * 120));
  }
  return std::shared_ptr<engine::AudioClip>(engine::AudioClip::Create("Click", 1, kRate, samples));
}

std::string Milliseconds(double seconds) {
  return std::to_string(static_cast<int>(std::lround(seconds * 1000))) + " ms";
}

}  // namespace

double CalibrationScreen::Now() const { return engine::World::Current().clock().Seconds(); }

void CalibrationScreen::Awake() {
  // The member keeps the clip alive, as the source is handed a plain pointer.
  click_ = MakeClick();
  gameObject().AddComponent<engine::AudioSource>().SetClip(click_.get());

  SceneObject& canvas = AddScreenCanvas("Calibration Canvas", 20);
  canvas.SetParent(&gameObject(), false);
  canvas_ = &canvas;
  AddBackdrop(canvas, "Shade", {0.06f, 0.07f, 0.14f, 0.92f});
  flash_ = &AddBackdrop(canvas, "Flash", {1, 1, 1, 0.85f});
  AddLabel(canvas, "Title", {0.5f, 1}, {0, -100}, {520, 70}, std::string("<b>") + kCalibrationTitle + "</b>",
           48, kInk);
  instruction_ = &AddLabel(canvas, "Instruction", {0.5f, 1}, {0, -180}, {520, 44}, "", 28, kInk);
  detail_ = &AddLabel(canvas, "Detail", {0.5f, 1}, {0, -230}, {520, 40}, "", 20, kSoftInk);
  // The three buttons share a layer so that ShowStage can switch them together; Close sits on the
  // canvas itself and stays available in both stages.
  SceneObject& controls = AddLayer(canvas, "Flash Controls");
  flashControls_ = &controls;
  AddButton(controls, "Earlier", {0.5f, 0}, {-140, 260}, {200, 70}, "- 10 ms", kButton)
      .onClick.Subscribe([this] { ShiftFlash(-kFlashStepSeconds); });
  AddButton(controls, "Later", {0.5f, 0}, {140, 260}, {200, 70}, "+ 10 ms", kButton)
      .onClick.Subscribe([this] { ShiftFlash(kFlashStepSeconds); });
  AddButton(controls, "Save", {0.5f, 0}, {0, 160}, {300, 70}, "Save", {0.20f, 0.72f, 0.36f, 1})
      .onClick.Subscribe([this] { Save(); });
  engine::Button& close =
      AddButton(canvas, "Close", {0.5f, 0}, {0, 60}, {300, 70}, "Close", {0.5f, 0.5f, 0.56f, 1});
  close.onClick.Subscribe([this] { Close(); });
  closeButton_ = &close.gameObject();
  // Must come last, since ShowStage uses the canvas, controls and labels set above.
  ShowStage(CalibrationStage::Closed);
}

void CalibrationScreen::Open() {
  taps_.clear();
  flashOffset_ = SavedVideoOffset();
  // firstClick_ stays fixed as the origin of the beat, while nextScheduled_ moves on with each
  // click handed over.
  firstClick_ = nextScheduled_ = Now() + kLeadIn;
  ShowStage(CalibrationStage::Taps);
}

void CalibrationScreen::Close() { ShowStage(CalibrationStage::Closed); }

void CalibrationScreen::ShowStage(CalibrationStage stage) {
  stage_ = stage;
  canvas_->SetActive(stage != CalibrationStage::Closed);
  flashControls_->SetActive(stage == CalibrationStage::Flash);
  if (stage == CalibrationStage::Taps) {
    instruction_->text = kTapAlong;
    detail_->text = "0 of " + std::to_string(kCalibrationTaps) + " taps";
  } else if (stage == CalibrationStage::Flash) {
    instruction_->text = kMoveTheFlash;
    detail_->text = "Taps " + Milliseconds(tapOffset_) + " late · flash " + Milliseconds(flashOffset_);
  }
}

void CalibrationScreen::Tap() { TapAt(Now()); }

void CalibrationScreen::TapAt(double time) {
  // Taps count from half an interval before the first click: with that click at 10.0, a tap at
  // 9.75 is taken and an earlier one dropped.
  if (stage_ != CalibrationStage::Taps || time < firstClick_ - kClickInterval / 2) return;
  taps_.push_back(TapOffsetFromClicks(time, firstClick_, kClickInterval));
  detail_->text = std::to_string(taps_.size()) + " of " + std::to_string(kCalibrationTaps) + " taps";
  if (static_cast<int>(taps_.size()) < kCalibrationTaps) return;
  const TapCalibration result = EstimateTapOffset(taps_);
  // Cleared for either result, so after a refusal the stage stays at Taps and counting restarts
  // from zero; the error text stands until the next tap replaces it.
  taps_.clear();
  if (!result.accepted) {
    detail_->text = result.error;  // each refusal already asks to tap again
    return;
  }
  tapOffset_ = result.offset;
  ShowStage(CalibrationStage::Flash);
}

void CalibrationScreen::ShiftFlash(double seconds) {
  flashOffset_ =
      std::clamp(flashOffset_ + seconds, -kMaxCalibrationOffsetSeconds, kMaxCalibrationOffsetSeconds);
  detail_->text = "Taps " + Milliseconds(tapOffset_) + " late · flash " + Milliseconds(flashOffset_);
}

void CalibrationScreen::Save() {
  // Only the flash stage has an accepted tap offset from this opening, and Save can also be called
  // by name at other times.
  if (stage_ != CalibrationStage::Flash) return;
  SaveInputOffset(tapOffset_);
  SaveVideoOffset(flashOffset_);
  Close();
}

bool CalibrationScreen::FlashLit() const {
  if (stage_ != CalibrationStage::Flash) return false;
  // A positive offset makes the flash later. With the first click at 10.0 and an offset of 0.03,
  // time 10.55 gives 0.52, which is 0.02 into the beat and lit; 10.62 gives 0.09 and is dark.
  const double since = Now() - firstClick_ - flashOffset_;
  // fmod keeps the sign of a negative value, which would pass the test below and light the flash
  // before the first beat.
  if (since < 0) return false;
  return std::fmod(since, kClickInterval) < kFlashSeconds;
}

void CalibrationScreen::ScheduleClicks() {
  // Each click goes to the sound card ahead of its time, on the card's own
  // clock, so that it sounds exactly on the beat whatever the frame timing.
  const double now = Now();
  auto* source = GetComponent<engine::AudioSource>();
  while (source && nextScheduled_ - now < kScheduleAhead) {
    // A click whose time passed during a long frame is skipped, not played late, but still
    // advances the schedule, so later clicks keep to the beat.
    if (nextScheduled_ >= now)
      source->PlayScheduled(engine::AudioSettings::dspTime() + (nextScheduled_ - now));
    nextScheduled_ += kClickInterval;
  }
}

void CalibrationScreen::Update() {
  if (stage_ == CalibrationStage::Closed) return;
  ScheduleClicks();
  const engine::Input& input = engine::World::Current().input();
  if (stage_ == CalibrationStage::Taps) {
    // A press counts when its event says it happened, else now.
    auto tapAt = [this](double time) { TapAt(time >= 0 ? time : Now()); };
    // A negative event time falls back to the current time. A press on the close button is left
    // out, so that leaving does not count as a tap.
    if (input.GetKeyDown(engine::Key::Space)) tapAt(input.GetKeyDownTime(engine::Key::Space));
    else if (input.pointer().pressed && !PointerOver(*closeButton_)) tapAt(input.pointer().pressTime);
  } else {
    if (input.GetKeyDown(engine::Key::Left)) ShiftFlash(-kFlashStepSeconds);
    if (input.GetKeyDown(engine::Key::Right)) ShiftFlash(kFlashStepSeconds);
    if (input.GetKeyDown(engine::Key::Return)) Save();
  }
  // Runs after the input, so a shift or a save shows in the same frame; outside the flash stage
  // FlashLit answers false and the flash stays hidden.
  flash_->gameObject().SetActive(FlashLit());
}

}  // namespace bouncer

REFLECT_TYPE(bouncer::CalibrationScreen, engine::Component) {
  type.Operation<&bouncer::CalibrationScreen::Open>("Open");
  type.Operation<&bouncer::CalibrationScreen::Close>("Close");
  type.Operation<&bouncer::CalibrationScreen::Tap>("Tap");
  type.Operation<&bouncer::CalibrationScreen::Save>("Save");
}
