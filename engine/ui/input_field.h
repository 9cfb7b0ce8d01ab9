#pragma once
// A one-line (or multi-line) text entry. A press selects it and it takes the
// keyboard: typed text goes in at the caret, Backspace and Delete remove a
// character, Left/Right/Home/End move the caret, Return submits (a new line
// in a multi-line field), Escape puts back the text it had when editing
// began. Editing ends when the field is deselected (a press elsewhere),
// submitted, cancelled or disabled, raising `onEndEdit`.
//
// What may be typed depends on `contentType`; characters that do not fit it,
// control characters, malformed UTF-8 and text past `characterLimit` (code
// points; 0: no limit) are dropped. Text set from code is not filtered.
// Password and PIN fields show `asteriskChar` for every character.
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/widget_event.h"

namespace engine {

class Graphic;
class Text;

class InputField : public ComponentOf<InputField, Selectable>, public IPointerClickHandler {
 public:
  enum class ContentType {
    Standard,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin
  };
  enum class LineType { SingleLine, MultiLine };

  Ref<Text> textComponent;   // shows displayText()
  Ref<Graphic> placeholder;  // enabled while the text is empty
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  int characterLimit = 0;
  bool readOnly = false;
  char asteriskChar = '*';
  WidgetEvent<const std::string&> onValueChanged;
  WidgetEvent<const std::string&> onEndEdit;
  WidgetEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(std::string text) { Set(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
  std::string displayText() const;
  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);

  void ActivateInputField();
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;
  void OnPointerClick(PointerEventData& event) override;
  void Start() override { UpdateLabel(); }
  void Update() override;
  void OnDisable() override;

 private:
  void Set(std::string text, bool notify);
  void UpdateLabel();
  // The code point to insert for a typed one, or -1 to drop it.
  int Validate(int codePoint) const;
  void Insert(int codePoint);
  void Erase(int from, int count);
  void Changed();

  std::string text_;
  std::string originalText_;  // at activation, for Escape
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace engine
