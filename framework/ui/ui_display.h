#pragma once
// UIDisplay: a text display that shows numbers through a format string and
// reuses one text buffer, so that updating a shown number allocates nothing
// once the buffer has grown to the longest text shown.
//
//   auto& label = object.AddComponent<Quillon::UI::UIDisplay>();   // next to an engine::Text
//   label.format = "{0:#,##0}";
//   label.SetDisplayText(12500);      // shows "12,500"
//   label.SetDisplayText("Ready");    // shows "Ready"
//   label.AnimateText("Go!");         // "G", "Go", "Go!" on three frames
//
// `format` is a composite format ("{0:0.00}", "{0} pts") or a plain numeric
// or duration format ("N0", "mm\:ss"): see framework/format/format.h. A
// format that cannot show the value logs an error once and the value is
// shown in its general form.
//
// The buffer holds `capacity` characters and is padded with NULL_CHAR after
// the text, so its storage is reused; the text elements show the text
// without the padding. `length` is the length of the text shown in full.
//
// Derived displays (score, combo and timer displays) derive as
//   class ScoreDisplay : public engine::ComponentOf<ScoreDisplay, Quillon::UI::UIDisplay>
// and call UIDisplay::Awake() first when they override Awake.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"
#include "framework/format/format.h"

namespace Quillon::UI {

class UIDisplay : public engine::ComponentOf<UIDisplay> {
 public:
  static constexpr char NULL_CHAR = '\0';

  std::string format = "{0:0.00}";
  int32_t capacity = 10;
  // The text element on the same object (fetched at creation when not set),
  // and an optional second element that shows the same text.
  engine::Ref<engine::Text> display;
  engine::Ref<engine::Text> tmpDisplay;
  int32_t oldLength = 0;
  int32_t length = 0;
  engine::RoutineRef textAnimation;

  UIDisplay() = default;
  // A copy fetches its own text element and makes its own buffer.
  UIDisplay(const UIDisplay& other);

  void Awake() override;

  // Shows `value` formatted by `format`.
  void SetDisplayText(Formatting::Number value);
  void SetDisplayText(Formatting::Duration value);
  // Shows `text` as it is.
  void SetDisplayText(std::string_view text);
  // Shows `text` one more character (code point) per frame until all of it
  // shows. A reveal in progress is replaced.
  void AnimateText(std::string_view text);
  // Ends a reveal and shows the whole text.
  void AnimateJump();
  bool Animating() const { return textAnimation.IsRunning(); }

  // The text shown in full (without the padding), and the reusable buffer.
  std::string_view Text() const { return std::string_view(buffer_.data(), static_cast<size_t>(length)); }
  const std::string& Buffer() const { return buffer_; }

 private:
  void EnsureBuffer();
  void SetFormatted(const Formatting::Arg& value);
  void Pad();
  void Show(size_t bytes);
  engine::Routine Reveal();

  std::string buffer_;
  std::string failedFormat_;  // the format whose error was logged
  bool ready_ = false;
};

}  // namespace Quillon::UI
