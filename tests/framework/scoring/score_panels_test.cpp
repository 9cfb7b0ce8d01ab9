// The panels that announce a new rank and follow a combo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "framework/audio/audio_manager.h"
#include "framework/core/application_manager.h"
#include "framework/scoring/combo_display.h"
#include "framework/scoring/rank_up_display.h"

namespace Quillon::Scoring {
namespace {

// Shared ground for the panel tests: a frame lasts 0.25 s and the application manager exists
// before a panel does. The score's id, 7, shows up again in the preference key a panel stores
// under.
class ScorePanelTest : public KeyTest {
 protected:
  ScorePanelTest() {
    world.SetFrameDelta(0.25f);
    ApplicationManager::Instance();
  }
  // A panel object, inactive until the test has wired it.
  engine::SceneObject& Panel(const char* name) {
    // The object has to be off before components are added, otherwise they would start with their
    // references still unset. Each test switches it on once the fields are filled.
    engine::SceneObject& object = world.CreateObject(name);
    object.SetActive(false);
    return object;
  }
  Score score{"Experience", 7};
};

TEST_F(ScorePanelTest, ANewRankIsAnnouncedOnceAndOnlyTheLatestOfSeveral) {
  Ranking ranking;
  ranking.SetName("Ranks");
  ranking.score = score;
  // The entries all begin with Index 0. The test later expects Gold to be stored as 2, its
  // position in the list, so Normalize() has to run before the panel gets the ranking.
  ranking.ranks = {{0, "Bronze", 100, {}}, {0, "Silver", 300, {}}, {0, "Gold", 600, {}}};
  ranking.Normalize();
  engine::SceneObject& object = Panel("RankUp");
  engine::Text& header = object.AddComponent<engine::Text>();
  RankUpDisplay& panel = object.AddComponent<RankUpDisplay>();
  panel.ranking = ranking;
  panel.header = header;
  object.SetActive(true);
  world.Step();  // hides itself
  // The key joins the ranking's name and the score's id, so two rankings over different scores
  // keep separate records.
  EXPECT_EQ(panel.PrefsKey(), "Ranks7");

  panel.Check();
  EXPECT_FALSE(object.activeSelf()) << "rank 0 is never announced";
  // No check happens while the score is in Silver's range, so the jump from rank 0 leads to a
  // single announcement. 700 is above Gold's own limit of 600 too, but the last rank has none
  // after it and keeps the score.
  score.SetPoints(700);  // past two limits at once
  panel.Check();
  EXPECT_TRUE(object.activeSelf());
  EXPECT_EQ(header.text, "Gold");
  // The panel remembers the announced rank by index. The fallback of -1 tells a missing entry
  // apart from a stored rank 0.
  EXPECT_EQ(store.GetInt("Ranks7", -1), 2);

  // Hiding leaves the stored index at 2, so the second check finds the current rank already
  // announced and the panel stays off.
  panel.HideIfActive();
  panel.Check();
  EXPECT_FALSE(object.activeSelf()) << "announced already";
}

class ComboPanelTest : public ScorePanelTest {
 protected:
  // The member initialisers have already created the inactive panel when this body runs. What
  // remains is to give the audio manager its default source and the panel its animator, combo,
  // displays and clip, each before the object concerned is switched on.
  ComboPanelTest() {
    combo.score = score;
    engine::SceneObject& audio = world.CreateObject("Audio");
    audio.SetActive(false);
    engine::AudioSource& setting = audio.AddComponent<engine::AudioSource>();
    setting.SetPlayOnAwake(false);
    audio.AddComponent<Audio::AudioManager>().defaultSetting = &setting;
    audio.SetActive(true);

    std::string error;
    engine::Animator& anim = object.AddComponent<engine::Animator>();
    // The parameters are the ones the tests read through Fired(). The only state has no transition
    // that could use up a trigger.
    anim.SetController(engine::ReadAnimatorController(R"({ "parameters": [
        {"name": "Showing", "type": "bool"}, {"name": "AddPoints", "type": "trigger"},
        {"name": "AddCombo", "type": "trigger"}, {"name": "Cancel", "type": "trigger"} ],
      "states": [ {"name": "Idle"} ] })",
                                                      "combo.json", error));
    panel.combo = combo;
    panel.scoreDisplay = Counter("Points");
    panel.counterDisplay = Counter("Count");
    panel.pointsClip = ping.get();
    object.SetActive(true);
    world.Step();  // hides itself
  }
  // Each display sits on a child object of its own, so the count can be hidden while the panel and
  // the points stay visible. The bare format makes the text equal the number.
  UI::UIDisplay& Counter(const char* name) {
    engine::SceneObject& child = world.CreateObject(name);
    child.SetParent(&object, false);
    child.AddComponent<engine::Text>();
    UI::UIDisplay& shown = child.AddComponent<UI::UIDisplay>();
    shown.format = "{0}";
    return shown;
  }
  // The entities are held by pointer, so a returned reference stays valid when the vector grows.
  Entity& Trick(int32_t points) {
    tricks.push_back(std::make_unique<Entity>());
    tricks.back()->SetData("Points", points);
    return *tricks.back();
  }
  // Reading also clears the trigger. A later true therefore means that it was raised again since
  // the last call.
  bool Fired(const char* trigger) {
    engine::Animator& anim = *object.GetComponent<engine::Animator>();
    const bool set = anim.GetBool(trigger);
    anim.ResetTrigger(trigger);
    return set;
  }
  ComboScoring combo;
  std::vector<std::unique_ptr<Entity>> tricks;
  // 24000 samples on one channel at 48000 Hz last half a second, long enough to be still playing
  // when the test asks.
  std::unique_ptr<engine::AudioClip> ping =
      engine::AudioClip::Create("ping", 1, 48000, std::vector<float>(24000, 0.1f));
  // The order of these two members matters: the panel component is added to the object initialised
  // just before it.
  engine::SceneObject& object = Panel("Combo");
  ComboDisplay& panel = object.AddComponent<ComboDisplay>();
};

TEST_F(ComboPanelTest, PointsShowThePanelAndTheCountShowsFromTwoOn) {
  EXPECT_FALSE(object.activeSelf());
  combo.AddComboPoints(Trick(10));
  EXPECT_TRUE(object.activeSelf());
  EXPECT_EQ(panel.scoreDisplay->Text(), "10");
  EXPECT_FALSE(panel.counterDisplay->gameObject().activeSelf()) << "a chain of one shows no count";
  EXPECT_TRUE(Fired("AddPoints"));
  EXPECT_TRUE(Fired("AddCombo"));
  EXPECT_TRUE(Audio::AudioManager::Instance()->IsPlaying(ping.get()));

  // The second trick counts double: 10 * 1 + 20 * 2 = 50.
  combo.AddComboPoints(Trick(20));
  EXPECT_EQ(panel.scoreDisplay->Text(), "50");
  EXPECT_TRUE(panel.counterDisplay->gameObject().activeSelf());
  EXPECT_EQ(panel.counterDisplay->Text(), "2");
  EXPECT_TRUE(Fired("AddPoints") && Fired("AddCombo"));

  combo.Cancel();
  EXPECT_TRUE(Fired("Cancel"));
  EXPECT_TRUE(Fired("AddCombo")) << "the reset before every cancel is a count change";
  EXPECT_FALSE(panel.counterDisplay->gameObject().activeSelf());

  // AddPoints was last cleared before the cancel, so finding it unset below shows that neither the
  // cancel nor the unanimated points raised it.
  panel.showWithAnimation = false;
  combo.AddComboPoints(Trick(10));
  EXPECT_FALSE(Fired("AddPoints"));
  EXPECT_FALSE(Fired("AddCombo"));
}

}  // namespace
}  // namespace Quillon::Scoring
