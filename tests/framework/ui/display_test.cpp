/*
 * Checks the components that put values on screen: UIDisplay writes numbers, durations and strings
 * to a Text through a format, and FillDisplay turns a value within a range into an Image's fill or
 * passes it to a Slider. The formatted characters end up both in a buffer that the display reuses
 * and in the Text on the same object. Tests add the Text, Image or Slider before the display that
 * works on it. The last test builds the same components from a content document instead of code.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/testing/headless_world.h"
#include "framework/ui/fill_display.h"
#include "framework/ui/ui_display.h"

namespace Quillon::UI {
namespace {
using engine::HeadlessWorld;
using engine::Text;

// Members are initialised in this order, so the Text is already on the object when the UIDisplay
// is added.
struct DisplayFixture : ::testing::Test {
  HeadlessWorld h;
  engine::SceneObject& object = h.CreateObject("Label");
  Text& text = object.AddComponent<Text>();
  UIDisplay& display = object.AddComponent<UIDisplay>();
};

TEST_F(DisplayFixture, NumbersShowThroughTheFormatAndTheBufferKeepsItsStorage) {
  display.SetDisplayText(12.5f);
  EXPECT_EQ(text.text, "12.50");
  EXPECT_EQ(display.length, 5);
  // The five characters are padded with NULL_CHAR to the default capacity of 10, so length, and
  // not the size of the buffer, tells where the text ends.
  EXPECT_EQ(display.Buffer(), std::string("12.50") + std::string(5, UIDisplay::NULL_CHAR));

  display.format = "{0:#,##0} pts";
  display.SetDisplayText(1234567);  // longer than the capacity: the buffer grows
  EXPECT_EQ(text.text, "1,234,567 pts");
  // Taken after the longest text has been shown, when both strings have grown as far as they need
  // to. The same addresses further down prove that shorter texts reuse that storage.
  const char* buffer = display.Buffer().data();
  const char* shown = text.text.data();
  display.SetDisplayText(7);
  EXPECT_EQ(text.text, "7 pts");
  // oldLength keeps the length of the text shown before: "1,234,567 pts" has 13 characters.
  EXPECT_EQ(display.oldLength, 13);
  EXPECT_EQ(display.Buffer().size(), 10u);  // padded to the capacity again
  display.SetDisplayText("Ready");
  EXPECT_EQ(text.text, "Ready");
  EXPECT_EQ(display.Text(), "Ready");
  EXPECT_EQ(display.Buffer().data(), buffer);
  EXPECT_EQ(text.text.data(), shown);

  // The format itself contains one backslash, which makes the colon literal. 95 seconds are 1
  // minute and 35 seconds, hence 01:35.
  display.format = "mm\\:ss";
  display.SetDisplayText(Formatting::Duration::FromSeconds(95));
  EXPECT_EQ(text.text, "01:35");
}

TEST_F(DisplayFixture, AFormatThatCannotShowTheValueIsReportedOnceAndTheValueStillShows) {
  display.format = "{0:Z}";
  display.SetDisplayText(2.5f);
  // A second value fails with the same format, yet the log holds the message once. The value
  // appears without the format, so the integer shows as a plain 3.
  display.SetDisplayText(3);
  EXPECT_EQ(text.text, "3");
  EXPECT_EQ(h.logs().Count("The format \"{0:Z}\" of the display on Label cannot show its value"), 1u);
}

TEST_F(DisplayFixture, AnimatedTextRevealsOneCharacterPerFrameUntilJumpedOrReplaced) {
  display.AnimateText("Go\xC3\xA9!");  // "Goé!": the é is one character of two bytes
  EXPECT_TRUE(display.Animating());
  // The first character is there before any frame has passed, so four characters need only three
  // steps.
  EXPECT_EQ(text.text, "G");
  h.Step();
  EXPECT_EQ(text.text, "Go");
  h.Step();
  EXPECT_EQ(text.text, "Go\xC3\xA9");
  h.Step();
  EXPECT_EQ(text.text, "Go\xC3\xA9!");
  // The text was complete after the third step. It takes one more frame for the reveal to end and
  // Animating() to turn false.
  h.Step();
  EXPECT_FALSE(display.Animating());

  display.AnimateText("Later");
  h.Step();
  display.AnimateJump();
  EXPECT_FALSE(display.Animating());
  EXPECT_EQ(text.text, "Later");
  display.AnimateText("Again");
  display.SetDisplayText(5);  // a new text ends the reveal
  // Three more frames would bring up further letters of "Again" if the reveal were still running.
  h.Step(3);
  EXPECT_EQ(text.text, "5.00");
}

TEST(FillDisplay, FillFollowsTheValueWithinTheRangeAndTheImageLimits) {
  HeadlessWorld h;
  engine::SceneObject& bar = h.CreateObject("Bar");
  engine::Image& image = bar.AddComponent<engine::Image>();
  FillDisplay& fill = bar.AddComponent<FillDisplay>();
  fill.imageFillMin = 0.2f;
  fill.imageFillMax = 0.8f;
  // The range 300 to 600 is spread over the fill limits 0.2 to 0.8. For 450 that is 0.2 + 150 /
  // 300 * 0.6 = 0.5.
  fill.SetMinValue(300);
  fill.SetMaxValue(600);
  struct Case {
    float value, fill;
  } cases[] = {{450, 0.5f}, {300, 0.2f}, {-10, 0.2f}, {900, 0.8f}};
  for (const Case& c : cases) {
    fill.SetValue(c.value);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.fill) << c.value;
    // Only the fill is limited. Value() gives back what was set, even -10 or 900.
    EXPECT_FLOAT_EQ(fill.Value(), c.value);
  }
  fill.SetMinValue(600);  // an empty range: full once reached, else empty
  fill.SetValue(600);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.8f);
  fill.SetValue(599);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.2f);
}

TEST(FillDisplay, ASliderHoldsTheRangeAndTheValue) {
  HeadlessWorld h;
  engine::SceneObject& bar = h.CreateObject("Bar");
  engine::Slider& slider = bar.AddComponent<engine::Slider>();
  FillDisplay& fill = bar.AddComponent<FillDisplay>();
  fill.SetMaxValue(10);
  fill.SetValue(4);
  EXPECT_FLOAT_EQ(slider.maxValue(), 10);
  EXPECT_FLOAT_EQ(slider.value(), 4);
  slider.SetValue(7);  // the player moved it
  EXPECT_FLOAT_EQ(fill.Value(), 7);
  fill.SetValue(25);  // the slider keeps its value within its range
  EXPECT_FLOAT_EQ(fill.Value(), 10);
  // The field keeps the 25 that was asked for, whereas Value() reads the slider, which stopped at
  // its maximum of 10.
  EXPECT_FLOAT_EQ(fill.value, 25);
}

TEST(Displays, AreAuthoredInTemplates) {
  HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  const auto errors = library.Load({{"score.json", R"({"kind": "template", "root": {"name": "Score",
      "components": [{"type": "Text"}, {"type": "Image"},
        {"type": "UIDisplay", "fields": {"format": "{0:N0}", "capacity": 4}},
        {"type": "FillDisplay", "fields": {"imageFillMax": 0.5, "MaxValue": 4}}]}})"}});
  // The message is evaluated only if the assertion fails, so errors[0] is not read from an empty
  // list.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  engine::SceneObject& copy = h->objects().Instantiate(*library.FindTemplate("Score"));
  // "12,345" has six characters against an authored capacity of 4, so the buffer must also grow
  // for a display created from a template.
  copy.GetComponent<UIDisplay>()->SetDisplayText(12345);
  EXPECT_EQ(copy.GetComponent<Text>()->PlainText(), "12,345");
  copy.GetComponent<FillDisplay>()->SetValue(1);
  // 1 out of a maximum of 4 is a quarter, and a quarter of the fill limit 0.5 is 0.125.
  EXPECT_FLOAT_EQ(copy.GetComponent<engine::Image>()->fillAmount(), 0.125f);
}

}  // namespace
}  // namespace Quillon::UI
