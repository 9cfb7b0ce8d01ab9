/*
 * Checks how tiles judge a landing, place themselves from their kind's data, and end a run at the
 * finish, along with hazards that take the character out. Tiles are created directly in a headless
 * scene and handed a kind and an index through Initialize, then probed with positions or driven by
 * stepping time. Most effects are read from pool counts, the generator's speed or the logged
 * stages. The finish tests need a run already playing, which their fixture starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/run/finish_tile.h"
#include "game/run/pin.h"
#include "game/run/scroll_tile_moving.h"
#include "game/run/scroll_tile_multi.h"
#include "game/run/splat_object.h"
#include "run_fixture.h"

namespace run_test {
namespace {
using ::testing::ElementsAre;

using Tiles = RunFixture;

// A tile of the given type spawned in the scene at x, initialised with `kind`.
template <class T>
T& PlaceTile(engine::HeadlessWorld& h, float x, Quillon::TemplateConnection* kind = nullptr) {
  engine::SceneObject& object = h.CreateObject("Tile");
  object.transform().SetPosition({x, 0, 0});
  T& tile = object.AddComponent<T>();
  tile.Initialize(kind, 0);
  return tile;
}

TEST_F(Tiles, TheOverlapTestIsStrictOnXAndIgnoresYAndZ) {
  ScrollTile& tile = PlaceTile<ScrollTile>(h, 0);
  EXPECT_EQ(tile.radius, 1);
  struct Case {
    float x;
    bool hit;
  };
  // The reach is the tile's radius plus the argument, 1 + 0.5 = 1.5. Both are exact in binary, so
  // x = 1.5 really tests the boundary, and touching edges do not count as a hit.
  for (Case c : {Case{1.49f, true}, Case{1.5f, false}, Case{-1.49f, true}, Case{-1.5f, false}, Case{0, true}})
    EXPECT_EQ(tile.CheckCollision(0.5f, {c.x, 7, -30}), c.hit) << c.x;
}

TEST_F(Tiles, ALandingScoresInTheFirstBandItFallsInOnly) {
  PlainLayout(20);
  Open();
  Kind narrow = MakeKind(h.world(), "Perfect", 401), wide = MakeKind(h.world(), "Good", 402);
  Quillon::Pooling::Pool& narrowPool = MakePool(h.world(), *narrow.root, 4);
  Quillon::Pooling::Pool& widePool = MakePool(h.world(), *wide.root, 4);
  ScrollTile& tile = PlaceTile<ScrollTile>(h, 0);
  tile.scores = {{narrow.root->GetComponent<Quillon::Pooling::Poolable>(), 0.2f, 0.1f},
                 {wide.root->GetComponent<Quillon::Pooling::Poolable>(), 0.6f, 0.3f}};
  // Bands are tried in order and the first whose distance covers the landing wins. 0.3 misses the
  // narrow 0.2 but fits the wide 0.6, whose speed gain of 0.3 takes the speed from 2 to 2.3. The
  // later landing at 0.1 fits both, yet only the narrow band spawns, so the order of `scores`
  // matters.
  tile.CheckTile(Lander(), {0.3f, 0, 0});
  EXPECT_EQ(narrowPool.spawnedCount, 0);
  EXPECT_EQ(widePool.spawnedCount, 1);
  EXPECT_FLOAT_EQ(generator->scrollSpeed, 2.3f);
  tile.CheckTile(Lander(), {0.1f, 0, 0});
  EXPECT_EQ(narrowPool.spawnedCount, 1);
  EXPECT_EQ(widePool.spawnedCount, 1);
  tile.CheckTile(Lander(), {0.9f, 0, 0});  // outside every band: nothing
  EXPECT_EQ(narrowPool.spawnedCount + widePool.spawnedCount, 2);
  tile.Bounce(true);  // the start bounce shows the first band's effect
  EXPECT_EQ(narrowPool.spawnedCount, 2);
  tile.scores.clear();
  tile.Bounce(true);  // a tile without bands shows nothing
}

TEST_F(Tiles, AKindsPositionMovesTheLandingPointAndThePillar) {
  Quillon::TemplateConnection left{"Left", 501};
  left.SetData(ScrollTile::POSITION_KEY, -1.5f);
  engine::SceneObject& object = h.CreateObject("Tile");
  object.transform().SetPosition({0, 0, 4});
  engine::SceneObject& pillar = h.CreateObject("Pillar");
  pillar.SetParent(&object, false);
  ScrollTile& tile = object.AddComponent<ScrollTile>();
  tile.pillar = &pillar;
  tile.Initialize(&left, 3);
  // The kind's offset is added to the tile's own place, 0 - 1.5 on x with z kept at 4. The pillar
  // gets the same offset locally, so it stays under the landing point.
  EXPECT_EQ(tile.Position(), engine::Vector3(-1.5f, 0, 4));
  EXPECT_EQ(pillar.transform().localPosition(), engine::Vector3(-1.5f, 0, 0));
  EXPECT_EQ(tile.Index(), 3);
  Quillon::TemplateConnection plainKind{"Plain2", 502};
  tile.Initialize(&plainKind, 4);  // a kind without a position leaves the offset
  EXPECT_EQ(tile.Position(), engine::Vector3(-1.5f, 0, 4));
}

TEST_F(Tiles, DecoysFollowTheOffsetWrappedWithinTheReachAndTouchingOneIsAMiss) {
  struct Case {
    float recorded, position, expected;
  };
  // The negative case wraps by one turn of 2 x maxOffset, as the positive does.
  for (Case c : {Case{4, -1.5f, 2.5f}, Case{6, 0, -4}, Case{-6, 0, 4}, Case{-4, -1.5f, -5.5f + 10}}) {
    engine::SceneObject& object = h.CreateObject("Multi");
    object.SetActive(false);
    engine::SceneObject& decoy = h.CreateObject("Decoy");
    decoy.transform().SetPosition({c.recorded, 0, 0});
    decoy.SetParent(&object, true);
    ScrollTileMulti& tile = object.AddComponent<ScrollTileMulti>();
    tile.crashTiles = {&decoy};
    // Activation comes after crashTiles is filled, so the tile wakes with its decoys already
    // known.
    object.SetActive(true);
    Quillon::TemplateConnection kind{"Shifted", 601};
    kind.SetData(ScrollTile::POSITION_KEY, c.position);
    tile.Initialize(&kind, 0);
    EXPECT_NEAR(decoy.transform().localPosition().x, c.expected, 1e-5f) << c.recorded << " " << c.position;
  }
  engine::SceneObject& object = h.CreateObject("Multi");
  object.SetActive(false);
  engine::SceneObject& decoy = h.CreateObject("Decoy");
  decoy.transform().SetPosition({3, 0, 0});
  decoy.SetParent(&object, true);
  ScrollTileMulti& tile = object.AddComponent<ScrollTileMulti>();
  tile.crashTiles = {&decoy};
  object.SetActive(true);
  // A touched decoy and empty air both return false; crashIndex tells them apart, holding the
  // decoy's index or -1. The probe at 3.2 is 0.2 from the decoy at 3, while 0.2 is within the
  // tile's own reach and clears the index again.
  EXPECT_FALSE(tile.CheckCollision(0.5f, {3.2f, 0, 0}));
  EXPECT_EQ(tile.crashIndex, 0);
  EXPECT_TRUE(tile.CheckCollision(0.5f, {0.2f, 0, 0}));
  EXPECT_EQ(tile.crashIndex, -1);
  EXPECT_FALSE(tile.CheckCollision(0.5f, {9, 0, 0}));
  EXPECT_EQ(tile.crashIndex, -1);
}

TEST_F(Tiles, AMovingTileLandsOnItsPillarAndFreezesWhenTheRowStops) {
  engine::SceneObject& object = h.CreateObject("Moving");
  object.transform().SetPosition({0, 0, 6});
  engine::SceneObject& pillar = h.CreateObject("Pillar");
  pillar.SetParent(&object, false);
  pillar.transform().SetLocalPosition({1.25f, 0, 0});
  engine::Animator& animator = object.AddComponent<engine::Animator>();
  ScrollTileMoving& tile = object.AddComponent<ScrollTileMoving>();
  tile.pillar = &pillar;
  Quillon::TemplateConnection kind{"Mover", 701};
  kind.SetData(ScrollTileMoving::SPEED_KEY, 3.0f);
  kind.SetData(ScrollTile::POSITION_KEY, 9.0f);  // not read by a moving tile
  tile.Initialize(&kind, 5);
  EXPECT_EQ(tile.tileAnimator.get(), &animator);
  // The landing point comes from the pillar, 1.25 on x, instead of from the kind's 9. This lets
  // the place to land follow a pillar that moves.
  EXPECT_EQ(tile.Position(), engine::Vector3(1.25f, 0, 6));
  EXPECT_EQ(tile.Index(), 5);
  // The tile is not told directly: stopping the generator has to reach its animator and bring the
  // speed to 0.
  generator->StopGame();
  EXPECT_EQ(animator.GetFloat("Speed"), 0);
}

struct Finish : RunFixture {
  Finish() {
    PlainLayout(20);
    Open();
    Start();
    engine::SceneObject& object = h.CreateObject("Finish");
    tile = &object.AddComponent<FinishTile>();
    tile->endTimeout = 1;
    // The order fixes the indices used below: pins[0] does not count towards the win and pins[1]
    // does.
    for (bool counts : {false, true}) {
      engine::SceneObject& pin = h.CreateObject(counts ? "Real" : "Decor");
      pin.SetParent(&object, false);
      pins.push_back(&pin.AddComponent<Pin>());
      pins.back()->winCondition = counts;
    }
  }
  FinishTile* tile = nullptr;
  std::vector<Pin*> pins;
};

TEST_F(Finish, ThePinCheckWinsWhenEveryPinThatCountsIsDown) {
  EXPECT_TRUE(pins[0]->KnockedDown());  // no win condition: always down
  EXPECT_FALSE(pins[1]->KnockedDown());
  // The shot starts two delays: the smash at 0.4 s and the win check after endTimeout, 1 s. At 0.5
  // s the counting pin is down but no stage has been raised, so the result waits for the check.
  // The steps add up to 0.3 + 0.2 + 0.6 = 1.1 s, just past it.
  tile->OnPlayerShoot();
  h.StepSeconds(0.3);
  EXPECT_FALSE(pins[1]->knockedDown);
  h.StepSeconds(0.2);
  EXPECT_TRUE(pins[1]->knockedDown);  // smashed 0.4 s after the shot
  EXPECT_THAT(stages, ElementsAre("open", "start"));
  h.StepSeconds(0.6);
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Info, "Win = True"));
  EXPECT_THAT(stages, ElementsAre("open", "start", "win", "end"));
  EXPECT_FALSE(level.Playing());
}

TEST_F(Finish, APinStillStandingLosesTheRun) {
  pins[1]->SetEnabled(false);  // not shot, but still gathered? no: only active pins are
  tile->OnPlayerShoot();
  EXPECT_EQ(tile->pins.size(), 1u);
  pins[1]->SetEnabled(true);
  // Joining after OnPlayerShoot gathered its pins, this one is not smashed but is still seen by
  // the win check. Added before the shot, it would be knocked down and the run won.
  tile->pins.push_back(pins[1]);  // a standing pin that counts
  h.StepSeconds(1.1);
  EXPECT_TRUE(h.logs().Contains(engine::LogLevel::Info, "Win = False"));
  EXPECT_THAT(stages, ElementsAre("open", "start", "lose", "end"));
}

TEST_F(Finish, PinsStandAsRigidBodiesAndFallUnderAnExplosion) {
  engine::SceneObject& ground = h.CreateObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
  engine::SceneObject& pinObject = pins[1]->gameObject();
  pinObject.SetParent(nullptr, true);
  // The ground's top is at y = 0, so a pin 1.5 high rests on it with its centre at 0.75. Starting
  // in contact keeps a drop from tipping it.
  pinObject.transform().SetPosition({0, 0.75f, 0});
  pinObject.AddComponent<engine::BoxCollider>().size = {0.3f, 1.5f, 0.3f};
  engine::Rigidbody& body = pinObject.AddComponent<engine::Rigidbody>();
  h.StepSeconds(0.5);
  EXPECT_NEAR(pinObject.transform().up().y, 1.0f, 1e-3f);  // it stands
  // The blast sits near the pin's top, well above its centre, and behind it on z, so it tips the
  // pin as well as pushing it. An up.y below 0.5 means a lean of more than 60 degrees.
  body.AddExplosionForce(400, {0, 1.4f, -0.6f}, 5);
  h.StepSeconds(2.0);
  EXPECT_LT(pinObject.transform().up().y, 0.5f);  // it has fallen over
}

// The collider sits on a child, yet the whole character must be deactivated. The splat and the
// deactivation happen with or without a run, while the lose event needs the level to be playing,
// which the beat brings about.
TEST(Hazards, AHazardSplatsAndDeactivatesTheCharacterButLosesOnlyDuringARun) {
  for (bool playing : {false, true}) {
    engine::HeadlessWorld h;
    ScrollMap level;
    StageEvent lose;
    lose.SetName("lose");
    level.loseGameEvent = &lose;
    std::vector<std::string> stages;
    StageLog log(lose, stages);
    level.OpenGame();
    if (playing) {
      level.StartGame();
      MusicBeat().Invoke();
    }
    engine::SceneObject& splat = h->objects().CreateTemplate("Splat");
    engine::SceneObject& hazard = h.CreateObject("Spikes");
    hazard.AddComponent<engine::BoxCollider>().isTrigger = true;
    hazard.AddComponent<SplatObject>().splatTemplate = &splat;
    engine::SceneObject& character = h.CreateObject("Character");
    character.transform().SetPosition({0, 0, 5});
    engine::SceneObject& body = h.CreateObject("Body");
    body.SetParent(&character, false);
    body.AddComponent<engine::SphereCollider>().radius = 0.5f;
    body.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    // The character first spends two frames 5 units away, so that the move afterwards makes it
    // enter the trigger instead of beginning inside it.
    h.Step(2);
    character.transform().SetPosition({0, 0, 0});
    h.Step(3);
    EXPECT_FALSE(character.activeSelf()) << playing;
    EXPECT_NE(h->objects().Find("Splat(Clone)"), nullptr) << playing;
    EXPECT_EQ(stages, playing ? std::vector<std::string>{"lose"} : std::vector<std::string>{}) << playing;
  }
}

}  // namespace
}  // namespace run_test
