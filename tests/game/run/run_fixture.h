#pragma once
// A headless world with a tile row: a generator at world z -10, tile kinds
// (plain, empty, shooting, finish) with pooled templates, one theme of one
// level, the run's scores and stage events, and a record of the stages
// raised. No character unless a test makes one.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/memory_preference_store.h"
#include "engine/testing/headless_world.h"
#include "framework/core/template_connection.h"
#include "framework/events/global_event.h"
#include "framework/events/quillon_event.h"
#include "framework/pooling/pool.h"
#include "framework/pooling/poolable.h"
#include "framework/scoring/score.h"
#include "game/run/music_beat.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_theme.h"
#include "game/run/scroll_tile.h"

namespace run_test {

// A tile kind whose template root carries a Poolable and a tile component T.
struct Kind {
  std::unique_ptr<Quillon::TemplateConnection> kind;
  engine::SceneObject* root = nullptr;
};

template <class T = ScrollTile>
Kind MakeKind(engine::World& world, const std::string& name, int32_t id, bool empty = false) {
  Kind k;
  k.kind = std::make_unique<Quillon::TemplateConnection>(name, id);
  k.root = &world.objects().CreateTemplate(name);
  k.root->AddComponent<Quillon::Pooling::Poolable>();
  k.root->AddComponent<T>();
  k.kind->SetTemplate(k.root);
  if (empty) k.kind->SetData(ScrollMapGenerator::EMPTY_KEY, true);
  return k;
}

// A pool for a kind, sized for a whole test.
inline Quillon::Pooling::Pool& MakePool(engine::World& world, engine::SceneObject& root, int32_t size = 80) {
  engine::SceneObject& object = world.objects().CreateObject(root.GetName() + " Pool");
  object.SetActive(false);
  Quillon::Pooling::Pool& pool = object.AddComponent<Quillon::Pooling::Pool>();
  pool.poolableTemplate = root.GetComponent<Quillon::Pooling::Poolable>();
  pool.desiredSize = size;
  pool.maxSize = size;
  object.SetActive(true);
  return pool;
}

using StageEvent = Quillon::Events::GlobalEvent;

// Records the name of its event each time it is raised.
class StageLog final : public Quillon::Events::IQuillonEvent {
 public:
  StageLog(StageEvent& event, std::vector<std::string>& out) : event_(event), out_(out) {
    StageEvent::RegisterHandler(*this, event);
  }
  ~StageLog() override {
    if (engine::World::TryCurrent()) StageEvent::DeregisterHandler(*this, event_);
  }
  engine::Object* Owner() const override { return &event_; }
  void InvokeEvent() override { out_.push_back(event_.GetName()); }
  void InvokeEvent(const engine::Value&) override { InvokeEvent(); }

 private:
  StageEvent& event_;
  std::vector<std::string>& out_;
};

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    plain = MakeKind(h.world(), "Plain", 101);
    empty = MakeKind(h.world(), "Empty", 102, true);
    center = MakeKind(h.world(), "Center", 103);
    for (Kind* k : {&plain, &empty, &center}) MakePool(h.world(), *k->root);

    for (auto* s : {&score, &exp, &expTotal, &money, &moneyTotal}) s->saveOnChange = false;
    level.SetName("Level1");
    level.score = &score;
    level.exp = &exp;
    level.expTotal = &expTotal;
    level.money = &money;
    level.moneyTotal = &moneyTotal;
    StageEvent* events[] = {&open, &start, &win, &lose, &end, &exit, &next, &cont, &collect};
    const char* names[] = {"open", "start", "win", "lose", "end", "exit", "next", "continue", "collect"};
    for (int i = 0; i < 9; ++i) events[i]->SetName(names[i]);
    level.openGameEvent = &open;
    level.startGameEvent = &start;
    level.winGameEvent = &win;
    level.loseGameEvent = &lose;
    level.endGameEvent = &end;
    level.exitGameEvent = &exit;
    level.nextGameEvent = &next;
    level.continueGameEvent = &cont;
    level.collectRewardsEvent = &collect;
    for (StageEvent* e : events) logs.push_back(std::make_unique<StageLog>(*e, stages));

    theme.scrollSpeed = 2;
    theme.levels = {&level};
    theme.centerTile = center.kind.get();

    engine::SceneObject& object = h.CreateObject("Generator");
    object.SetActive(false);
    object.transform().SetPosition({0, 0, -10});
    generator = &object.AddComponent<ScrollMapGenerator>();
    generator->tileSize = 2;
    generator->generationPoint = {0, 0, 40};
    generator->center = {0, 0, 0};
    generator->size = {10, 10, 2};  // back face at world z -11
    generator->emptyTile = empty.kind.get();
    generator->score = &score;
    object.SetActive(true);
  }

  // A layout of `count` plain entries.
  void PlainLayout(int count) { level.map.assign(static_cast<size_t>(count), plain.kind.get()); }
  // What the level controller does when a level is played.
  void Open() {
    generator->Theme = &theme;
    generator->Map = theme.CurrentLevel();
    generator->Origin = {0, 0, 0};
    level.OpenGame();
    generator->Generate();
  }
  // The first touch, then the next beat.
  void Start() {
    level.StartGame();
    MusicBeat().Invoke();
    generator->StartGame();
  }
  // A character that is not the row's: the one tests land with.
  PlayerMovement& Lander() {
    if (!lander) lander = &h.CreateObject("Lander").AddComponent<PlayerMovement>();
    return *lander;
  }
  std::vector<float> TileZs() const {
    std::vector<float> zs;
    for (const auto& t : generator->tiles) zs.push_back(t->transform().position().z);
    return zs;
  }

  engine::HeadlessWorld h;
  Kind plain, empty, center;
  Quillon::Scoring::Score score{"Score", 201}, exp{"Exp", 202}, expTotal{"ExpTotal", 203},
      money{"Money", 204}, moneyTotal{"MoneyTotal", 205};
  StageEvent open, start, win, lose, end, exit, next, cont, collect;
  ScrollMap level;
  ScrollTheme theme{"Theme", 7};
  ScrollMapGenerator* generator = nullptr;
  std::vector<std::string> stages;
  std::vector<std::unique_ptr<StageLog>> logs;
  PlayerMovement* lander = nullptr;
};

}  // namespace run_test
