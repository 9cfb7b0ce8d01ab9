// The score and rank displays, stepped frame by frame.
#include "framework/scoring/score_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../core/key_test_support.h"
#include "engine/animation/animator_controller.h"
#include "framework/scoring/rank_display.h"

namespace Quillon::Scoring {
namespace {
using ::testing::ElementsAre;

// The single state has no transitions, so nothing uses up a trigger and it stays set until Fired
// resets it.
std::shared_ptr<const engine::AnimatorController> Controller() {
  std::string error;
  auto controller = engine::ReadAnimatorController(R"({ "parameters": [
      {"name": "Bump", "type": "trigger"}, {"name": "RankUp", "type": "trigger"},
      {"name": "Filling", "type": "bool"} ],
    "states": [ {"name": "Idle"} ] })",
                                                   "display.json", error);
  EXPECT_NE(controller, nullptr) << error;
  return controller;
}

class DisplayTest : public KeyTest {
 protected:
  DisplayTest() { world.SetFrameDelta(0.25f); }
  engine::Text& Label(engine::SceneObject& object) { return object.AddComponent<engine::Text>(); }
  engine::Animator& Anim(engine::SceneObject& object) {
    engine::Animator& anim = object.AddComponent<engine::Animator>();
    anim.SetController(Controller());
    return anim;
  }
  // Whether the trigger fired since the last look.
  static bool Fired(engine::Animator& anim, const char* trigger) {
    const bool set = anim.GetBool(trigger);
    anim.ResetTrigger(trigger);
    return set;
  }
  Score score{"Coins", 12};
};

TEST_F(DisplayTest, ScoreDisplayShowsTheValueAtOnceAndNothingForZero) {
  engine::SceneObject& object = world.CreateObject("Coins");
  engine::Text& text = Label(object);
  ScoreDisplay& display = object.AddComponent<ScoreDisplay>();
  display.format = "{0:#,##0}";
  display.score = score;
  world.Step();
  EXPECT_EQ(text.text, "");
  // The text follows inside SetPoints, with no frame in between.
  score.SetPoints(1250);
  EXPECT_EQ(text.text, "1,250");
  display.emptyStringWhenZero = false;
  score.SetPoints(0);
  EXPECT_EQ(text.text, "0");

  Score gems{"Gems", 13};
  gems.SetPoints(7);
  display.SetScore(&gems);
  EXPECT_EQ(text.text, "7");
  score.SetPoints(99);  // no longer listened to
  EXPECT_EQ(text.text, "7");
}

TEST_F(DisplayTest, ACountRunsFromTheShownNumberAndShowsNothingWhilePassingZero) {
  score.SetPoints(-20);  // saved
  engine::SceneObject& object = world.CreateObject("Coins");
  engine::Text& text = Label(object);
  engine::Animator& anim = Anim(object);
  engine::AudioSource& audio = object.AddComponent<engine::AudioSource>();
  ScoreDisplay& display = object.AddComponent<ScoreDisplay>();
  display.format = "{0}";
  display.animate = true;
  display.animationTime = 1;
  display.animator = anim;
  display.scoreAudio = audio;
  display.score = score;
  world.Step();
  EXPECT_EQ(text.text, "-20");
  // Clears a trigger that showing the first value may have set, so that the next check sees only
  // the change to 20.
  Fired(anim, "Bump");

  // The count covers 40 points in one second, so each 0.25 s frame adds 10. The first step is
  // already taken inside SetPoints, which is why the list starts at -10; the 0 on the way shows as
  // an empty text because emptyStringWhenZero is on unless a test turns it off.
  score.SetPoints(20);
  std::vector<std::string> shown{text.text};
  EXPECT_TRUE(Fired(anim, "Bump"));
  EXPECT_TRUE(audio.loop());
  for (int frame = 0; frame < 5; ++frame) {
    world.Step();
    shown.push_back(text.text);
  }
  EXPECT_THAT(shown, ElementsAre("-10", "", "10", "20", "20", "20"));
  EXPECT_EQ(display.DisplayScore, 20);
  EXPECT_FALSE(display.scoreAnimation.IsRunning());
  EXPECT_FALSE(audio.loop());  // the sound ends with its loop

  // From 20 to 17 the first quarter gives 19.25, shown as 19.
  score.SetPoints(17);  // a falling count rounds down
  EXPECT_EQ(text.text, "19");
}

// Adds a ranking with limits 100, 300 and 600 and a display for it, with the score at 50. Each
// rank's bar runs from the previous limit to its own, so Gold spans 300 to 600. Members are
// initialised in the order of declaration, so bar has to come before the references made from it.
class RankDisplayTest : public DisplayTest {
 protected:
  RankDisplayTest() {
    ranking.score = score;
    ranking.ranks = {{0, "Bronze", 100, {}}, {0, "Silver", 300, {}}, {0, "Gold", 600, {}}};
    ranking.Normalize();
    score.SetPoints(50);
    bar.AddComponent<engine::Image>();
    display.ranking = ranking;
    display.slider = fill;
    display.text = label;
    display.animateTime = 1;
  }
  // Steps until the fill ends; answers the rank-ups seen on the way.
  int FillToTheEnd() {
    int rankUps = 0;
    // 100 frames are 25 s, well beyond the one second that each of the three ranks takes. The
    // trigger is reset after every frame, so rank-ups in different frames are counted separately;
    // two in one frame would count as one.
    for (int frame = 0; frame < 100; ++frame) {
      world.Step();
      rankUps += Fired(anim, "RankUp");
    }
    return rankUps;
  }
  Ranking ranking;
  engine::SceneObject& bar = world.CreateObject("Rank");
  engine::Animator& anim = Anim(bar);
  UI::FillDisplay& fill = bar.AddComponent<UI::FillDisplay>();
  engine::Text& label = Label(bar);
  RankDisplay& display = bar.AddComponent<RankDisplay>();
};

TEST_F(RankDisplayTest, AJumpAcrossTwoLimitsFillsRankAfterRank) {
  world.Step();
  EXPECT_EQ(fill.MinValue(), 0);
  EXPECT_EQ(fill.MaxValue(), 100);
  EXPECT_EQ(fill.Value(), 50);
  // The fill goes 50 to 100, 100 to 300, then 300 to 350, and crossing the two limits raises
  // RankUp twice.
  score.SetPoints(350);
  world.Step(2);
  EXPECT_TRUE(anim.GetBool("Filling"));
  EXPECT_EQ(label.text, "75");  // half-way from 50 to the first limit
  EXPECT_EQ(FillToTheEnd(), 2);
  EXPECT_EQ(fill.MinValue(), 300);
  EXPECT_EQ(fill.MaxValue(), 600);
  EXPECT_EQ(fill.Value(), 350);
  EXPECT_EQ(label.text, "350");
  EXPECT_FALSE(anim.GetBool("Filling"));
  EXPECT_EQ(display.ourScoreValue, 350);
}

TEST_F(RankDisplayTest, TheFinalRankHasNoLevelUpAndItsBarStaysFull) {
  world.Step();
  // 5000 lies above the last limit, so the shown value stops at 600 and the routine ends there.
  score.SetPoints(5000);
  EXPECT_EQ(FillToTheEnd(), 2);  // into Silver and into Gold, none beyond
  EXPECT_EQ(fill.MinValue(), 300);
  EXPECT_EQ(fill.Value(), 600);
  EXPECT_EQ(display.ourScoreValue, 600);
  EXPECT_FALSE(display.animationRoutine.IsRunning());
}

TEST_F(RankDisplayTest, WithoutFillTimeTheBarJumpsToTheRankThatHoldsTheValue) {
  // With no fill time the whole run finishes inside SetPoints, so the checks need no further
  // frame. The drop to 450 stays within Gold, whose bar starts at 300, and is shown at once.
  display.animateTime = 0;
  world.Step();
  score.SetPoints(5000);  // fills every rank at once, and ends
  EXPECT_FALSE(display.animationRoutine.IsRunning());
  EXPECT_EQ(fill.MinValue(), 300);
  EXPECT_EQ(fill.Value(), 600);
  score.SetPoints(450);
  EXPECT_EQ(fill.Value(), 450);
}

}  // namespace
}  // namespace Quillon::Scoring
