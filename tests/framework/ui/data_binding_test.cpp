// The data-binding table and its bound components.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/content/content_library.h"
#include "engine/reflect/type_builder.h"
#include "framework/ui/bind_components.h"
#include "framework/ui/bind_property.h"
#include "framework/ui/bind_reactions.h"
#include "framework/ui/data_binding_dictionary.h"
#include "framework/ui/data_binding_manager.h"

namespace Quillon::DataBinding {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Counts notifications without reading the value, which lets a test tell a repeated notification
// from a changed value.
struct Counter : IBindable {
  int calls = 0;
  void UpdateBindData() override { ++calls; }
};

// A component with members to bind to, and an operation taking a float.
class Gauge : public engine::ComponentOf<Gauge> {
 public:
  float level = 0;
  // Filled by the "Receive" operation registered at the end of the file, in the order of the
  // calls.
  std::vector<float> received;
};

class DataBindingTest : public KeyTest {};

TEST_F(DataBindingTest, ValuesAreNotConvertedAndMissingNamesReadAsDefaults) {
  EXPECT_FALSE(DataBindingManager::Get<bool>("AllowTappingControl"));
  // The integer 1 is stored as an integer. Reading it as bool gives the default false, while
  // reading it as int32_t gives 1.
  DataBindingManager::Set("AllowTappingControl", engine::Value(1));
  EXPECT_FALSE(DataBindingManager::Get<bool>("AllowTappingControl"));
  EXPECT_EQ(DataBindingManager::Get<int32_t>("AllowTappingControl"), 1);
  DataBindingManager::Set("AllowTappingControl", engine::Value(true));
  EXPECT_TRUE(DataBindingManager::Get<bool>("AllowTappingControl"));
  // A missing colour reads as all zeros, alpha included, and not as opaque black.
  EXPECT_EQ(DataBindingManager::Get<engine::Color>("tint"), (engine::Color{0, 0, 0, 0}));
  EXPECT_TRUE(DataBindingManager::Get("nothing").IsNone());
}

TEST_F(DataBindingTest, EverySetNotifiesInBindingOrderAndUnwatchedNamesGetAnEmptyEntry) {
  Counter a, b;
  DataBindingManager::Bind("coins", a);
  DataBindingManager::Bind("coins", b);
  EXPECT_EQ(a.calls, 0);  // binding does not refresh
  DataBindingManager::Set("coins", engine::Value(3));
  // Setting the same value again still notifies, so the two calls count twice. Code that reacts to
  // a binding must cope with notifications that change nothing.
  DataBindingManager::Set("coins", engine::Value(3));
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 2);
  DataBindingManager::Unbind("coins", a);
  DataBindingManager::Set("coins", engine::Value(4));
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 3);
  DataBindingManager::Set("lonely", engine::Value(1));
  // Set creates the entry even though nobody is bound to the name, so the slot exists with a bound
  // count of 0.
  ASSERT_NE(DataBindingManager::FindSlot("lonely"), nullptr);
  EXPECT_EQ(DataBindingManager::FindSlot("lonely")->BoundCount(), 0u);
}

TEST_F(DataBindingTest, TextTemplatesFormatTheirPlaceholders) {
  engine::SceneObject& object = world.CreateObject("Coins");
  auto& text = object.AddComponent<engine::Text>();
  // Written before BindText is added, because the component takes its template from the text it
  // finds and then overwrites that text with the result.
  text.text = "You have {{coins:0.00}} coins, {{name}}!";
  auto& bound = object.AddComponent<BindText>();
  EXPECT_EQ(text.text, "You have  coins, !");  // unset names show nothing
  // The part after the colon is a format and not part of the key: {{coins:0.00}} watches "coins".
  EXPECT_THAT(bound.keys, ElementsAre("coins", "name"));
  DataBindingManager::Set("coins", engine::Value(2.5f));
  DataBindingManager::Set("name", engine::Value("Ada"));
  EXPECT_EQ(text.text, "You have 2.50 coins, Ada!");
  // The format applies to integers as well, so 7 shows as 7.00. The name is read again from the
  // table, so it stays in place although only the coins changed.
  DataBindingManager::Set("coins", engine::Value(7));
  EXPECT_EQ(text.text, "You have 7.00 coins, Ada!");
  // A new template rebinds: the old names no longer reach it.
  bound.Bind("{{lives}} left");
  DataBindingManager::Set("lives", engine::Value(3));
  // If the old binding were still there, this would rewrite the text. It stays "3 left" because
  // Bind dropped "coins" and "name".
  DataBindingManager::Set("coins", engine::Value(1));
  EXPECT_EQ(text.text, "3 left");
}

TEST_F(DataBindingTest, TextWithoutPlaceholdersShowsTheValueOfItsKey) {
  engine::SceneObject& object = world.CreateObject("Plain");
  // Inactive while the component is set up, so it binds only at SetActive(true), when useRegex and
  // key already have their values.
  object.SetActive(false);
  auto& text = object.AddComponent<engine::Text>();
  text.text = "start";
  auto& bound = object.AddComponent<BindText>();
  bound.useRegex = false;
  bound.key = "title";
  object.SetActive(true);
  EXPECT_EQ(text.text, "start");  // no value yet: unchanged
  // Booleans are shown with a capital letter, True and not true.
  DataBindingManager::Set("title", engine::Value(true));
  EXPECT_EQ(text.text, "True");
}

TEST_F(DataBindingTest, ASwitchFollowsItsValueAndItsParentDisplay) {
  engine::SceneObject& parentObject = world.CreateObject("Parent");
  auto& parent = parentObject.AddComponent<BindActivate>();  // key "ActivateMe", unset: inactive
  EXPECT_FALSE(parentObject.activeSelf());
  engine::SceneObject& childObject = world.CreateObject("Child");
  childObject.SetActive(false);
  auto& child = childObject.AddComponent<BindActivate>();
  child.key = "showChild";
  child.waitForParentDisplay = true;
  // Both objects are created separately and this reference is what ties the child's switch to the
  // parent's, so the effect does not come from the scene hierarchy.
  child.parentDisplaySetter = engine::Ref<engine::Object>(&parent);
  childObject.SetActive(true);  // created: registered with the parent, showing its own value
  EXPECT_FALSE(childObject.activeSelf());
  DataBindingManager::Set("ActivateMe", engine::Value(false));  // the parent passes false down
  // The child's own value is now true, but it shows only if the parent's is true as well. The
  // value is not lost: it takes effect as soon as the parent passes true below.
  DataBindingManager::Set("showChild", engine::Value(true));
  EXPECT_FALSE(childObject.activeSelf());  // the parent passed false
  DataBindingManager::Set("ActivateMe", engine::Value(true));
  EXPECT_TRUE(parentObject.activeSelf());
  EXPECT_TRUE(childObject.activeSelf());
  // The reverse case: the parent still passes true, and the child's own false is enough to hide
  // it.
  DataBindingManager::Set("showChild", engine::Value(false));
  EXPECT_FALSE(childObject.activeSelf());
}

TEST_F(DataBindingTest, ColoursFollowTheirName) {
  engine::SceneObject& object = world.CreateObject("Tint");
  auto& image = object.AddComponent<engine::Text>();
  // No key is set, so the component watches its default, "ActivateMe". That name has no value yet,
  // which is why the colour becomes all zeros at once.
  object.AddComponent<BindGraphicColor>();
  EXPECT_EQ(image.color, (engine::Color{0, 0, 0, 0}));
  DataBindingManager::Set("ActivateMe", engine::Value(engine::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(image.color, (engine::Color{1, 0.5f, 0, 1}));
}

TEST_F(DataBindingTest, MembersArePublishedEveryNthCallAndWrittenOnChange) {
  engine::SceneObject& object = world.CreateObject("Gauge");
  auto& gauge = object.AddComponent<Gauge>();
  // Switched off while both binders are configured. They look up the named member when the object
  // is activated, so target and memberName must be set by then.
  object.SetActive(false);
  auto& read = object.AddComponent<BindPropertyRead>();
  read.target = engine::Ref<engine::Object>(&gauge);
  read.memberName = "level";
  read.key = "level";
  // With None the component does not update by itself, so the ElectedUpdate calls in the loop are
  // the only ones that advance its counter.
  read.updateMethod = UpdateMethod::None;
  auto& write = object.AddComponent<BindPropertyWrite>();
  write.target = engine::Ref<engine::Object>(&gauge);
  write.memberName = "level";
  write.key = "setLevel";
  object.SetActive(true);
  // Checked before the loop, since without a bound member nothing would be published and the case
  // that expects an empty list would pass for the wrong reason.
  ASSERT_TRUE(read.memberInfo.bound());

  struct Case {
    int32_t updateFrame;
    std::vector<int> publishedOn;
  };
  // An updateFrame of 30 publishes on every 30th call, -1 on each call and 0 on none.
  for (const Case& c : {Case{30, {30, 60}}, Case{-1, {1, 2, 3}}, Case{0, {}}}) {
    read.updateFrame = c.updateFrame;
    // The counter carries over between cases, so it starts again at 0 to make call 30 the first
    // one published.
    read.frameCounter = 0;
    // A value the loop never uses, as the levels run from 1 upwards. Whatever the previous case
    // left in the table can then not pass for a new publication.
    DataBindingManager::Set("level", engine::Value(-1.0f));
    const int calls = c.updateFrame == -1 ? 3 : 60;
    std::vector<int> published;
    for (int i = 1; i <= calls; ++i) {
      gauge.level = static_cast<float>(i);
      read.ElectedUpdate();
      // Each call has its own level, so the table holds i only if this very call published it.
      if (DataBindingManager::Get<float>("level") == static_cast<float>(i)) published.push_back(i);
    }
    EXPECT_EQ(published, c.publishedOn) << c.updateFrame;
  }
  // The writer listens to "setLevel" and the reader publishes to "level", so the calls to Set in
  // the loop never touched the gauge.
  DataBindingManager::Set("setLevel", engine::Value(42.0f));
  EXPECT_EQ(gauge.level, 42.0f);
}

TEST_F(DataBindingTest, ReactionsGetTheBoundValueOfTheirType) {
  engine::SceneObject& object = world.CreateObject("Reacting");
  auto& gauge = object.AddComponent<Gauge>();
  object.SetActive(false);
  auto& reactions = object.AddComponent<BindReactions>();
  reactions.key = "speed";
  reactions.bindEvent.parameterType = VariableType::Float;
  // The handler passes the bound value on as an argument, and its kind has to agree with the float
  // that "Receive" takes.
  ASSERT_TRUE(reactions.bindEvent.eventHandler.AddPassed(gauge, "Receive", engine::ValueKind::Float));
  // With Enable the reaction fires when the object is activated, so the value must be in the table
  // before SetActive(true).
  reactions.triggerMethod = InitializeMethod::Enable;
  DataBindingManager::Set("speed", engine::Value(1.5f));
  object.SetActive(true);
  EXPECT_THAT(gauge.received, ElementsAre(1.5f));
  // Replaces the float by an integer. As the trigger is Enable, this does not invoke the reaction,
  // and the mismatch comes up only in the explicit call below.
  DataBindingManager::Set("speed", engine::Value(2));
  EXPECT_THROW(
      {
        try {
          reactions.InvokeWithBindData();
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(),
                       "Type mismatch between selected parameter type Single and given value type Int32");
          // Placeholder
          throw;
        }
      },
      std::invalid_argument);
  // With no parameter type chosen there is nothing to compare the value with, and the call is
  // refused with a different exception type.
  reactions.bindEvent.parameterType = VariableType::None;
  EXPECT_THROW(reactions.InvokeWithBindData(), std::logic_error);
}

TEST_F(DataBindingTest, DictionariesFillTheTableWhenKeysInitialise) {
  DataBindingDictionary dictionary{"Flags", 77};
  dictionary.Set("AllowTappingControl", AnyValue(true));
  dictionary.Set("speed", AnyValue(2.0f));
  // The dictionary is filled by code and not by the content loader, so the step that follows
  // loading is called by hand.
  dictionary.OnAfterDeserialize();
  DataBindingManager::Set("AllowTappingControl", engine::Value(false));
  Register(dictionary);
  // Initialising copies the registered entries into the table and overwrites what is there: the
  // false set just before becomes true.
  Key::InitializeAll();
  EXPECT_TRUE(DataBindingManager::Get<bool>("AllowTappingControl"));
  EXPECT_EQ(DataBindingManager::Get<float>("speed"), 2.0f);
  // Once initialised, a change to the dictionary reaches the table at once, without another
  // InitializeAll.
  dictionary.Set("speed", AnyValue(3.0f));  // as the remote configuration writes
  EXPECT_EQ(DataBindingManager::Get<float>("speed"), 3.0f);
}

TEST(DataBindingContent, ABindingToAMemberThatDoesNotExistFailsItsDocument) {
  engine::HeadlessWorld h;
  engine::AssetRegistry assets;
  engine::ContentLibrary library{h.world(), assets};
  // Builds the same scene for any member name, so the good and the bad document differ only in the
  // member, which also serves as the scene's name.
  auto scene = [](const std::string& member) {
    return R"({ "kind": "scene", "name": ")" + member + R"(", "objects": [ { "name": "Label", "components": [
      { "type": "engine::Text" },
      { "type": "Quillon::DataBinding::BindPropertyRead", "fields": { "key": "size",
        "target": { "path": "Label", "component": "engine::Text" }, "memberName": ")" +
           member + R"(" } } ] } ] })";
  };
  // The control case: with a member that Text really has, the document loads. The error further
  // down can then only come from the misspelt name.
  EXPECT_THAT(library.Load({{"good.json", scene("fontSize")}}), IsEmpty());
  engine::ContentLibrary other{h.world(), assets};
  auto errors = other.Load({{"bad.json", scene("fontSise")}});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].ToString(), HasSubstr("memberName"));
  EXPECT_THAT(errors[0].ToString(), HasSubstr("has no member 'fontSise'"));
}

}  // namespace
}  // namespace Quillon::DataBinding

using Quillon::DataBinding::Gauge;
// Registers the names that the tests use as strings: "level" for the property binders and
// "Receive" for the reaction. Without the registration neither could be found by name.
REFLECT_TYPE(Gauge, engine::Component) {
  type.Field("level", &Gauge::level);
  type.Operation("Receive", [](Gauge& g, float v) { g.received.push_back(v); });
}
