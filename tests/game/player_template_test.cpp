// The shipped character template, played on a fixture row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/asset_registry.h"
#include "engine/content/content_library.h"
#include "engine/physics/collider.h"
#include "game/run/player_controller.h"
#include "tests/game/player_fixture.h"

namespace {

struct CharacterWorld : PlayerWorld {
  engine::AssetRegistry assets;
  engine::ContentLibrary library{world.world(), assets};
  PlayerController* controller = nullptr;

  explicit CharacterWorld(float playerX) {
    // The character's sounds are built-in resources.
    const std::string content = std::string(PROJECT_SOURCE_DIR) + "/content";
    world->platform().dataPath = content;
    EXPECT_TRUE(library.LoadFolder(content + "/resources").empty());
    const auto errors = library.LoadFolder(content + "/characters");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].ToString());
    AddTile(0, -2);
    AddTile(0, 0);
    AddTile(0, 2);
    const engine::SceneObject* characterTemplate = library.FindTemplate("Character");
    EXPECT_NE(characterTemplate, nullptr);
    if (!characterTemplate) return;
    auto& character =
        world.objects().Instantiate(*characterTemplate, {playerX, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    controller = character.GetComponent<PlayerController>();
    run.player = controller->movement();
    controller->movement()->lerpSpeed = 0;
  }
};

TEST(CharacterTemplate, CopyIsWiredToItsOwnParts) {
  CharacterWorld w(0);
  ASSERT_NE(w.controller, nullptr);
  EXPECT_EQ(w.controller->gameObject().tag(), "Player");
  EXPECT_TRUE(w.controller->GetComponent<engine::SphereCollider>()->isTrigger);
  EXPECT_EQ(&w.controller->movement()->gameObject(), &w.controller->gameObject());
  EXPECT_NE(w.controller->explosion(), nullptr);
  ASSERT_TRUE(w.controller->shootEvent);
  EXPECT_EQ(w.controller->shootEvent->GetName(), "PlayerShoot");
  EXPECT_FLOAT_EQ(w.controller->animator()->GetFloat("Speed"), w.run.baseSpeed);
  EXPECT_EQ(w.controller->movement()->CurrentTile(), w.run.tiles[0]);
}

TEST(CharacterTemplate, MissSplatsAndStopsPlaying) {
  CharacterWorld w(1.5f);
  ASSERT_NE(w.controller, nullptr);
  w.controller->StartGame();
  EXPECT_TRUE(w.controller->animator()->GetBool("Playing"));
  w.run.playing = true;
  w.world.Step();
  EXPECT_EQ(w.run.losses, 1);
  EXPECT_FALSE(w.controller->animator()->GetBool("Playing"));
  w.world.Step();
  EXPECT_TRUE(w.controller->animator()->IsInState("Splat"));
}

TEST(CharacterTemplate, ShotStopsTheAnimator) {
  CharacterWorld w(0);
  ASSERT_NE(w.controller, nullptr);
  w.controller->StartGame();
  w.controller->TriggerShoot();
  auto* animator = w.controller->animator();
  EXPECT_FALSE(animator->GetBool("Playing"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Jump"), 0);
  EXPECT_EQ(animator->GetInteger("Random"), -1);
  w.world.Step(2);
  EXPECT_TRUE(animator->IsInState("Stopped"));
}

}  // namespace
