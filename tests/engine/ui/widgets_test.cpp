// Widget state: toggles and their group, sliders, drop-downs, images.
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {
using namespace engine::testing;
using ::testing::ElementsAre;

class Widgets : public ::testing::Test {
 protected:
  std::vector<std::string> journal;
  HeadlessWorld h{0.02f};
  Canvas& canvas = MakeCanvas(h);
  EventSystem& events = MakeEventSystem(h);
  SceneObject& root = canvas.gameObject();

  Toggle& MakeToggle(const std::string& name, Rect rect, ToggleGroup* group) {
    SceneObject& o = MakeElement(h, name, root, rect);
    o.AddComponent<Image>();
    Toggle& t = o.AddComponent<Toggle>();
    t.SetGroup(group);
    t.onValueChanged.Subscribe([this, name](bool on) { journal.push_back(name + (on ? " on" : " off")); });
    return t;
  }
};

TEST_F(Widgets, ToggleGroupKeepsOneOn) {
  ToggleGroup& group = h.CreateObject("Group").AddComponent<ToggleGroup>();
  Toggle& a = MakeToggle("A", At(0, 0, 100, 100), &group);
  Toggle& b = MakeToggle("B", At(200, 0, 100, 100), &group);
  h.Step();  // the group starts: with none on, the first is turned on
  EXPECT_TRUE(a.isOn());
  EXPECT_THAT(journal, ElementsAre("A on"));

  h.Tap({250, 50});
  EXPECT_THAT(journal, ElementsAre("A on", "A off", "B on"));
  EXPECT_EQ(group.GetFirstActiveToggle(), &b);

  // Clicking the one that is on cannot turn it off...
  h.Tap({250, 50});
  EXPECT_TRUE(b.isOn());
  EXPECT_EQ(journal.size(), 3u);
  // ...unless the group allows it.
  group.allowSwitchOff = true;
  h.Tap({250, 50});
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_EQ(journal.back(), "B off");

  // A toggle that leaves the group no longer turns the others off.
  a.SetIsOn(true);
  b.SetGroup(nullptr);
  b.SetIsOn(true);
  EXPECT_TRUE(a.isOn() && b.isOn());
}

TEST_F(Widgets, ToggleShowsItsMarkAndTakesItsValueQuietly) {
  Toggle& t = MakeToggle("T", At(0, 0, 100, 100), nullptr);
  SceneObject& mark = MakeElement(h, "Mark", t.gameObject(), At(0, 0, 10, 10));
  t.graphic = &mark.AddComponent<Image>();
  h.Step();
  EXPECT_FALSE(t.graphic->enabled());
  t.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t.graphic->enabled());
  EXPECT_TRUE(journal.empty());
  t.interactable = false;
  h.Tap({50, 50});
  EXPECT_TRUE(t.isOn());
}

TEST_F(Widgets, SliderKeepsItsValueInRangeAndFollowsThePointer) {
  SceneObject& o = MakeElement(h, "Slider", root, At(100, 100, 400, 40));
  o.AddComponent<Image>();
  Slider& s = o.AddComponent<Slider>();
  SceneObject& area = MakeElement(h, "Fill Area", o, At(0, 0, 400, 40));
  RectTransform& fill = *RectOf(MakeElement(h, "Fill", area, {}));
  s.fillRect = &fill;
  std::vector<float> values;
  s.onValueChanged.Subscribe([&](float v) { values.push_back(v); });

  s.SetMaxValue(10);
  struct Case {
    float set;
    bool whole;
    float expected;
  } cases[] = {{4.4f, false, 4.4f}, {12, false, 10}, {-3, false, 0}, {4.4f, true, 4}, {4.6f, true, 5}};
  for (const Case& c : cases) {
    s.SetWholeNumbers(c.whole);
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.expected) << c.set;
  }
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);  // the fill reaches the value
  s.SetValue(5);                            // unchanged: no notification
  EXPECT_EQ(values.size(), 5u);

  // Pressing at three quarters of the area sets three quarters of the range.
  s.SetWholeNumbers(false);
  h.PointerDown({400, 120});
  h.Step();
  EXPECT_FLOAT_EQ(s.value(), 7.5f);
  // Dragging moves it at once (no threshold) and stops at the ends.
  h.PointerMove({405, 120});
  h.Step();
  EXPECT_FLOAT_EQ(s.value(), 7.625f);
  h.PointerMove({900, 120});
  h.Step();
  h.PointerUp({900, 120});
  h.Step();
  EXPECT_FLOAT_EQ(s.value(), 10);

  s.SetDirection(Slider::Direction::RightToLeft);
  h.Tap({400, 120});
  EXPECT_FLOAT_EQ(s.value(), 2.5f);
  EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.75f);
}

TEST_F(Widgets, DropdownOpensChoosesAndCloses) {
  SceneObject& o = MakeElement(h, "Dropdown", root, At(100, 1000, 300, 60));
  o.AddComponent<Image>();
  Dropdown& d = o.AddComponent<Dropdown>();
  Text& caption = MakeElement(h, "Label", o, At(0, 0, 300, 60)).AddComponent<Text>();
  caption.raycastTarget = false;
  d.captionText = &caption;
  d.AddOptions({"Easy", "Normal", "Hard"});
  std::vector<int> chosen;
  d.onValueChanged.Subscribe([&](int v) { chosen.push_back(v); });
  h.Step();
  EXPECT_EQ(caption.text, "Easy");

  // Clicking opens the list under the drop-down, one item per option.
  h.Tap({200, 1030});
  ASSERT_TRUE(d.IsExpanded());
  const Rect list = RectOf(*d.list())->ScreenRect();
  EXPECT_EQ(list, At(100, 1000 - 180, 300, 180));
  ASSERT_EQ(d.list()->childCount(), 3u);
  EXPECT_TRUE(d.list()->GetChild(0).GetComponent<Toggle>()->isOn());

  // Choosing the third item sets the value and closes the list.
  h.Tap({200, 1000 - 150});
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_THAT(chosen, ElementsAre(2));
  EXPECT_EQ(caption.text, "Hard");
  h.Step();
  EXPECT_EQ(h->objects().Find("Dropdown List"), nullptr);

  // A press outside the open list closes it without a change.
  h.Tap({200, 1030});
  ASSERT_TRUE(d.IsExpanded());
  h.Tap({900, 200});
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_THAT(chosen, ElementsAre(2));

  // Values are kept within the options.
  d.SetValue(7);
  EXPECT_EQ(d.value(), 2);
  d.ClearOptions();
  EXPECT_EQ(caption.text, "");

  // A list still open when the world ends goes with it.
  d.AddOptions({"Again"});
  d.Show();
  EXPECT_TRUE(d.IsExpanded());
}

TEST_F(Widgets, DropdownListOpensUpwardsNearTheBottom) {
  SceneObject& o = MakeElement(h, "Dropdown", root, At(100, 50, 300, 60));
  o.AddComponent<Image>();
  Dropdown& d = o.AddComponent<Dropdown>();
  d.AddOptions({"A", "B"});
  h.Tap({200, 80});
  ASSERT_TRUE(d.IsExpanded());
  EXPECT_EQ(RectOf(*d.list())->ScreenRect(), At(100, 110, 300, 120));
  o.SetActive(false);  // closing with the widget
  EXPECT_FALSE(d.IsExpanded());
}

TEST(ImageFill, AmountStaysWithinZeroAndOne) {
  Image image;
  for (auto [set, expected] : {std::pair{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}}) {
    image.SetFillAmount(set);
    EXPECT_EQ(image.fillAmount(), expected);
  }
}

}  // namespace
}  // namespace engine
