/*
 * Turns a value or string into bytes in one reused buffer and copies them to up to two text
 * elements. Each SetDisplayText fills buffer_ and ends in Pad, which stops a running reveal,
 * records the length and shows the text. AnimateText takes the same path, then blanks the elements
 * and lets Reveal show growing prefixes of the buffer.
 */
#include "framework/ui/ui_display.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/utf8.h"

namespace Quillon::UI {

// ready_ stays false in the copy, so its first Awake or text change builds its own buffer.
UIDisplay::UIDisplay(const UIDisplay& other)
    : engine::ComponentOf<UIDisplay>(other),
      format(other.format),
      capacity(other.capacity),
      display(other.display),
      tmpDisplay(other.tmpDisplay) {}

void UIDisplay::Awake() { EnsureBuffer(); }

// Called from Awake and from the setters, so text can be set before Awake runs; the ready_ test
// then keeps Awake from wiping it.
void UIDisplay::EnsureBuffer() {
  if (ready_) return;
  ready_ = true;
  if (!display) display = GetComponent<engine::Text>();
  buffer_.assign(static_cast<size_t>(std::max(capacity, 0)), NULL_CHAR);
}

void UIDisplay::SetDisplayText(Formatting::Number value) { SetFormatted(value); }

void UIDisplay::SetDisplayText(Formatting::Duration value) { SetFormatted(value); }

void UIDisplay::SetDisplayText(std::string_view text) {
  EnsureBuffer();
  buffer_.assign(text);  // also right for the display's own Text()
  Pad();
}

void UIDisplay::SetFormatted(const Formatting::Arg& value) {
  EnsureBuffer();
  buffer_.clear();
  if (!Formatting::AppendValue(buffer_, format, value)) {
    // Remembers only the last failing format, so a display updated every frame logs once, and a
    // different failing format logs again.
    if (failedFormat_ != format) {
      failedFormat_ = format;
      engine::Log::Error("The format \"" + format + "\" of the display on " + gameObject().GetName() +
                         " cannot show its value");
    }
    Formatting::AppendValue(buffer_, "", value);
  }
  Pad();
}

void UIDisplay::Pad() {
  // Reveal holds a view into buffer_, so it must not resume once the text has changed.
  if (textAnimation.IsRunning()) StopRoutine(textAnimation);
  oldLength = length;
  // Taken before the padding, in bytes: "12,500" with a capacity of 10 gives a length of 6 in a
  // buffer of 10.
  length = static_cast<int32_t>(buffer_.size());
  // Clearing and refilling keeps the storage; the padding restores the
  // buffer to its full capacity for the next text.
  if (buffer_.size() < static_cast<size_t>(std::max(capacity, 0)))
    buffer_.resize(static_cast<size_t>(capacity), NULL_CHAR);
  Show(static_cast<size_t>(length));
}

void UIDisplay::Show(size_t bytes) {
  if (engine::Text* text = display.get()) text->text.assign(buffer_.data(), bytes);
  if (engine::Text* text = tmpDisplay.get()) text->text.assign(buffer_.data(), bytes);
}

void UIDisplay::AnimateText(std::string_view text) {
  SetDisplayText(text);
  Show(0);
  if (!gameObject().activeInHierarchy()) {
    Show(static_cast<size_t>(length));  // routines cannot run here: show it whole
    return;
  }
  textAnimation = StartRoutine(Reveal());
}

// Steps by whole code points, so a multi-byte character is never cut: "Gé!" shows 1, 3 and then 4
// bytes. There is no wait after the last one, so the routine ends as soon as the whole text shows.
engine::Routine UIDisplay::Reveal() {
  const std::string_view whole = Text();
  size_t shown = 0;
  while (shown < whole.size()) {
    engine::utf8::Next(whole, shown);
    Show(shown);
    if (shown < whole.size()) co_await engine::NextFrame{};
  }
}

void UIDisplay::AnimateJump() {
  if (textAnimation.IsRunning()) StopRoutine(textAnimation);
  Show(static_cast<size_t>(length));
}

}  // namespace Quillon::UI

using Quillon::UI::UIDisplay;
REFLECT_TYPE(UIDisplay, engine::Component) {
  type.Field("format", &UIDisplay::format);
  type.Field("capacity", &UIDisplay::capacity);
  type.Field("display", &UIDisplay::display);
  type.Field("tmpDisplay", &UIDisplay::tmpDisplay);
  type.ReadOnly("length", [](const UIDisplay& d) { return d.length; });
  type.ReadOnly("Animating", [](const UIDisplay& d) { return d.Animating(); });
  type.Operation("SetDisplayText", [](UIDisplay& d, float value) { d.SetDisplayText(value); });
  type.Operation("SetDisplayText", [](UIDisplay& d, int32_t value) { d.SetDisplayText(value); });
  type.Operation("SetDisplayText", [](UIDisplay& d, const std::string& text) { d.SetDisplayText(text); });
  type.Operation("AnimateText", [](UIDisplay& d, const std::string& text) { d.AnimateText(text); });
  type.Operation<&UIDisplay::AnimateJump>("AnimateJump");
}
