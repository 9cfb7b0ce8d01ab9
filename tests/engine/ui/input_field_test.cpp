// Text entry: focus by pointer, typing filtered by content type, editing
// keys, submit and cancel.
#include "engine/ui/input_field.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/keys.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;
using ::testing::ElementsAre;

// Drives an input field in a headless world by sending taps, text and keys through its input, then
// checks the field's text, its label, its focus and the events it raised. The fixture builds a
// canvas, an event system and a field with a child label, and subscribes to both events so that
// each test can compare what was reported. Members are initialised top to bottom, so the world
// must stay ahead of the references built from it.
class TextEntry : public ::testing::Test {
 protected:
  // Declared before the world and so destroyed after it, which keeps the lists alive for the
  // callbacks that push into them.
  std::vector<std::string> ended, submitted;
  HeadlessWorld h{0.02f};
  Canvas& canvas = MakeCanvas(h);
  EventSystem& events = MakeEventSystem(h);
  SceneObject& object = MakeElement(h, "Field", canvas.gameObject(), At(100, 100, 400, 80));
  InputField& field = object.AddComponent<InputField>();
  Text& label = MakeElement(h, "Text", object, At(0, 0, 400, 80)).AddComponent<Text>();

  void SetUp() override {
    object.AddComponent<Image>();
    // The label covers the whole field, so it is taken out of pointer hits and the field's own
    // image receives the tap.
    label.raycastTarget = false;
    field.textComponent = &label;
    field.onEndEdit.Subscribe([this](const std::string& t) { ended.push_back(t); });
    field.onSubmit.Subscribe([this](const std::string& t) { submitted.push_back(t); });
  }
  void Type(std::string_view text) {
    h->input().TextInput(text);
    h.Step();
  }
  void Key(int key) { h.PressKey(key); }
};

TEST_F(TextEntry, PointerFocusesAndAPressElsewhereEndsEditing) {
  EXPECT_FALSE(field.isFocused());
  // Typed without focus, so it must be dropped; otherwise the later check would see "ignoredhi".
  Type("ignored");
  h.Tap({200, 140});
  EXPECT_TRUE(field.isFocused());
  EXPECT_TRUE(h->input().textInputActive());
  Type("hi");
  EXPECT_EQ(field.text(), "hi");
  EXPECT_EQ(label.text, "hi");
  h.Tap({900, 1500});
  EXPECT_FALSE(field.isFocused());
  EXPECT_FALSE(h->input().textInputActive());
  EXPECT_THAT(ended, ElementsAre("hi"));
}

TEST_F(TextEntry, EditingKeysWorkAtTheCaret) {
  field.ActivateInputField();
  Type("h\xC3\xA9llo");  // one two-byte character
  Key(Key::Left);
  Key(Key::Left);
  // Two steps left from the end put the caret between the two l's, so Backspace removes the first.
  Key(Key::Backspace);
  EXPECT_EQ(field.text(), "h\xC3\xA9lo");
  Key(Key::Home);
  Key(Key::Delete);
  Type("J");
  EXPECT_EQ(field.text(), "J\xC3\xA9lo");
  EXPECT_EQ(field.caretPosition(), 1);
  Key(Key::End);
  Type("!");
  EXPECT_EQ(field.text(), "J\xC3\xA9lo!");

  // Return submits and ends a one-line field.
  Key(Key::Return);
  EXPECT_THAT(submitted, ElementsAre("J\xC3\xA9lo!"));
  EXPECT_THAT(ended, ElementsAre("J\xC3\xA9lo!"));
  EXPECT_FALSE(field.isFocused());
}

TEST_F(TextEntry, EscapePutsBackTheTextEditingBeganWith) {
  field.SetText("keep");
  field.ActivateInputField();
  Type(" this");
  Key(Key::Escape);
  EXPECT_EQ(field.text(), "keep");
  // Cancelling still reports the end of editing, with the restored text and not "keep this".
  EXPECT_THAT(ended, ElementsAre("keep"));
}

TEST_F(TextEntry, ContentTypesFilterWhatIsTyped) {
  using CT = InputField::ContentType;
  struct Case {
    CT type;
    const char* typed;
    const char* kept;
  } cases[] = {
      {CT::Standard,
       "a b\x01\n\xFF"
       "c",
       "a bc"},  // control characters and malformed bytes dropped
      {CT::IntegerNumber, "-12-3.4a", "-1234"},
      {CT::DecimalNumber, "-1.2.3", "-1.23"},
      {CT::Alphanumeric, "ab_1 \xC3\xA9", "ab1"},
      {CT::Name, " john  o'neil", "John O'neil"},
      {CT::EmailAddress, "a@b@c..d", "a@bc.d"},
      {CT::Pin, "12ab34", "1234"},
  };
  for (const Case& c : cases) {
    field.contentType = c.type;
    // One field serves all cases, so the text kept by the previous case is cleared first.
    field.SetText("");
    field.ActivateInputField();
    Type(c.typed);
    EXPECT_EQ(field.text(), c.kept) << int(c.type);
    field.DeactivateInputField();
  }
}

TEST_F(TextEntry, LimitPasswordReadOnlyAndMultiLine) {
  field.characterLimit = 3;
  field.contentType = InputField::ContentType::Password;
  field.ActivateInputField();
  // The literal is split because b, c and d are hex digits and would be read as part of the
  // escape. The limit counts characters: é, b and c fit although they take four bytes.
  Type(
      "\xC3\xA9"
      "bcd");
  EXPECT_EQ(field.text(),
            "\xC3\xA9"
            "bc");
  EXPECT_EQ(label.text, "***");  // the secret never reaches the label
  field.DeactivateInputField();

  field.readOnly = true;
  field.ActivateInputField();
  Type("x");
  Key(Key::Backspace);
  EXPECT_EQ(field.text(),
            "\xC3\xA9"
            "bc");
  field.DeactivateInputField();

  field.readOnly = false;
  field.characterLimit = 0;
  field.contentType = InputField::ContentType::Standard;
  field.lineType = InputField::LineType::MultiLine;
  field.SetText("a");
  field.ActivateInputField();
  // In a multi-line field Return adds a line break and editing goes on.
  Key(Key::Return);
  Type("b");
  EXPECT_EQ(field.text(), "a\nb");
  EXPECT_TRUE(field.isFocused());
}

}  // namespace
}  // namespace engine
