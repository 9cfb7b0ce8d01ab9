/*
 * Turns one frame's typed characters and key presses into edits of a UTF-8 string while the field
 * has focus. Update passes each typed code point through Validate and Insert, applies the erasing
 * and caret keys, and reports these edits together before it handles Return or Escape. The caret
 * counts code points, so each edit converts it to a byte offset first. Focus starts in
 * ActivateInputField and ends in DeactivateInputField, which also switch text input on and off.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <string_view>

#include "engine/input/keys.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "engine/world/world.h"

namespace engine {
namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code point just before byte offset `end`, or 0 at the start.
int CodePointBefore(std::string_view text, size_t end) {
  // UTF-8 continuation bytes look like 10xxxxxx, so the loop backs over them and one more step
  // reaches the lead byte. In "aé" with end 3, start goes to 2, then 1, where é is decoded.
  size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start > 0) --start;
  size_t pos = start;
  return start < end ? utf8::Next(text.substr(0, end), pos) : 0;
}

}  // namespace

void InputField::Set(std::string text, bool notify) {
  // Equal text raises no event, so a handler that sets the same text again does not recurse.
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = std::clamp(caret_, 0, utf8::Length(text_));
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

std::string InputField::displayText() const {
  if (contentType == ContentType::Password || contentType == ContentType::Pin)
    return std::string(static_cast<size_t>(utf8::Length(text_)), asteriskChar);
  return text_;
}

void InputField::SetCaretPosition(int position) { caret_ = std::clamp(position, 0, utf8::Length(text_)); }

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) label->text = displayText();
  // The hint follows the text, not the focus: it stays visible in a focused field until something
  // is typed.
  if (Graphic* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  // Selection and click can both call this for one press; the second call must not overwrite the
  // text kept for Escape or move the caret.
  if (focused_ || !IsActive() || !IsInteractable()) return;
  focused_ = true;
  originalText_ = text_;
  caret_ = utf8::Length(text_);
  World::Current().input().SetTextInputActive(true);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so an onEndEdit handler that disables the field does not raise it
  // twice.
  focused_ = false;
  if (World* world = World::TryCurrent()) world->input().SetTextInputActive(false);
  onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  DeactivateInputField();
  Selectable::OnDeselect();
}

// Submitting ends editing without deselecting the field, so a click must be able to start it
// again.
void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

int InputField::Validate(int c) const {
  if (c < 0) return -1;
  const bool multiLine = lineType == LineType::MultiLine;
  if (c == '\n') return multiLine && contentType == ContentType::Standard ? c : -1;
  if (c < 0x20 || c == 0x7F) return -1;
  const size_t at = utf8::Offset(text_, caret_);
  const int before = CodePointBefore(text_, at);
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password:
      return c;
    case ContentType::Pin:
      return IsDigit(c) ? c : -1;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber: {
      // Nothing may go in front of a leading minus: with "-5" and the caret at 0, a 7 would give
      // "7-5". A lone "-" or "." is accepted, so the text need not be a complete number.
      if (IsDigit(c)) return (at == 0 && text_.starts_with('-')) ? -1 : c;
      if (c == '-') return caret_ == 0 && !text_.starts_with('-') ? c : -1;
      if (c == '.' && contentType == ContentType::DecimalNumber)
        return text_.find('.') == std::string::npos && !(at == 0 && text_.starts_with('-')) ? c : -1;
      return -1;
    }
    case ContentType::Alphanumeric:
      return IsDigit(c) || IsAsciiLetter(c) ? c : -1;
    case ContentType::Name: {
      // Words start with a capital letter; no leading or double spaces.
      const bool wordStart = caret_ == 0 || before == ' ';
      if (c == ' ') return wordStart ? -1 : c;
      if (c == '\'') return wordStart ? -1 : c;
      if (!(IsAsciiLetter(c) || c >= 0x80)) return -1;
      // Typing b after "Ann " gives 98 - 97 + 65 = 66, which is B. Letters beyond ASCII keep their
      // case.
      if (wordStart && c >= 'a' && c <= 'z') return c - 'a' + 'A';
      return c;
    }
    case ContentType::EmailAddress: {
      static constexpr std::string_view kSymbols = "!#$%&'*+-/=?^_`{|}~";
      if (IsDigit(c) || IsAsciiLetter(c) || kSymbols.find(char(c)) != std::string_view::npos) return c;
      if (c == '@') return text_.find('@') == std::string::npos ? c : -1;
      if (c == '.') return before != '.' && caret_ > 0 ? c : -1;
      return -1;
    }
  }
  // Each case returns, so only a value outside the enumeration gets here.
  return -1;
}

void InputField::Insert(int c) {
  // Text set from code may already exceed the limit; it is kept whole but cannot grow by typing.
  if (characterLimit > 0 && utf8::Length(text_) >= characterLimit) return;
  std::string encoded;
  utf8::Append(encoded, c);
  text_.insert(utf8::Offset(text_, caret_), encoded);
  ++caret_;
}

void InputField::Erase(int from, int count) {
  // Both offsets are measured before the text changes. In "abc" with the caret at 3, Backspace
  // passes from = 2 and leaves the caret at 2; Delete passes the caret itself, which stays put.
  const size_t start = utf8::Offset(text_, from);
  const size_t end = utf8::Offset(text_, from + count);
  text_.erase(start, end - start);
  caret_ = std::clamp(from, 0, utf8::Length(text_));
}

void InputField::Changed() {
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputField::Update() {
  if (!focused_) return;
  Input& input = World::Current().input();
  // Compared after the edits, so a character typed and erased in the same frame raises no event.
  const std::string before = text_;
  if (!readOnly) {
    const std::string& typed = input.inputString();
    for (size_t pos = 0; pos < typed.size();) {
      // Each character is judged against the text left by the one before: "1.2.3" typed at once
      // into an empty decimal field becomes "1.23".
      const int c = Validate(utf8::Next(typed, pos));
      if (c >= 0) Insert(c);
    }
    if (input.GetKeyDown(Key::Backspace) && caret_ > 0) Erase(caret_ - 1, 1);
    if (input.GetKeyDown(Key::Delete) && caret_ < utf8::Length(text_)) Erase(caret_, 1);
  }
  if (input.GetKeyDown(Key::Left)) SetCaretPosition(caret_ - 1);
  if (input.GetKeyDown(Key::Right)) SetCaretPosition(caret_ + 1);
  if (input.GetKeyDown(Key::Home)) SetCaretPosition(0);
  if (input.GetKeyDown(Key::End)) SetCaretPosition(utf8::Length(text_));
  if (text_ != before) Changed();

  const bool enter = input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::KeypadEnter);
  if (enter && lineType == LineType::MultiLine && !readOnly) {
    Insert('\n');
    Changed();
  } else if (enter) {
    // onSubmit comes before onEndEdit, while the field is still focused. A read-only multi-line
    // field also submits here.
    onSubmit.Invoke(text_);
    DeactivateInputField();
  } else if (input.GetKeyDown(Key::Escape)) {
    // Restored first, so that onEndEdit receives the original text.
    Set(originalText_, true);
    DeactivateInputField();
  }
}

}  // namespace engine

REFLECT_TYPE(engine::InputField, engine::Selectable) {
  using engine::InputField;
  type.Field("textComponent", &InputField::textComponent);
  type.Field("placeholder", &InputField::placeholder);
  type.Field("contentType", &InputField::contentType);
  type.Field("lineType", &InputField::lineType);
  type.Field("characterLimit", &InputField::characterLimit);
  type.Field("readOnly", &InputField::readOnly);
  // Writing the property raises no onValueChanged, unlike the SetText operation.
  type.Property("text", &InputField::text, &InputField::SetTextWithoutNotify);
  type.Operation("SetText", &InputField::SetText);
  type.Operation("ActivateInputField", &InputField::ActivateInputField);
  type.Operation("DeactivateInputField", &InputField::DeactivateInputField);
}
