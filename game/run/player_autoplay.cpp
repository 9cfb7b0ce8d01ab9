#include "game/run/player_autoplay.h"

#include <stdexcept>

#include "framework/core/template_connection.h"
#include "framework/events/global_event.h"
#include "framework/pooling/pool.h"
#include "framework/pooling/poolable.h"
#include "framework/scoring/score.h"
#include "game/run/finish_tile.h"
#include "game/run/music_beat.h"
#include "game/run/player_controller.h"
#include "game/run/player_explosion.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_theme.h"
#include "game/run/scroll_tile.h"
#include "game/run/shoot_tile.h"
#include "game/run/test_input.h"

namespace {

constexpr float kSideOffset = 1.5f;
constexpr int32_t kPoolSize = 40;
constexpr float kPinCheckSeconds = 1;

using Quillon::TemplateConnection;
using Quillon::Scoring::Score;

// The character's input during automatic play: the automatic steering, or a
// recording played back frame by frame; what the character read is kept.
class AutoplayInput : public engine::AssetOf<AutoplayInput>, public SteeringInput {
 public:
  TestInput automatic;
  const PlayerReplay* playback = nullptr;
  int64_t frame = 0;
  float lastRead = 0;

  float GetAxis(std::string_view axis) override {
    if (playback) {
      const size_t i = static_cast<size_t>(frame);
      lastRead = i < playback->frames.size() ? playback->frames[i].axis : 0.0f;
    } else {
      lastRead = automatic.GetAxis(axis);
    }
    return lastRead;
  }
  float GetAxisRaw(std::string_view axis) override { return automatic.GetAxisRaw(axis); }
  bool GetButton(std::string_view name) override { return automatic.GetButton(name); }
  bool GetButtonDown(std::string_view name) override { return automatic.GetButtonDown(name); }
  bool GetButtonUp(std::string_view name) override { return automatic.GetButtonUp(name); }
  engine::Vector2 mousePosition() override { return automatic.mousePosition(); }
};

// The scene's listener of the shot: the row stops, the first finish tile knocks its pins.
// Notes the run's outcome when its win or lose event is raised.
class OutcomeListener : public Quillon::Events::IQuillonEvent {
 public:
  std::string* outcome = nullptr;
  const char* result = "";
  engine::Object* Owner() const override { return nullptr; }
  void InvokeEvent() override {
    if (outcome) *outcome = result;
  }
  void InvokeEvent(const engine::Value&) override { InvokeEvent(); }
};

class ShotListener : public Quillon::Events::IQuillonEvent {
 public:
  ScrollMapGenerator* generator = nullptr;
  engine::Object* Owner() const override { return nullptr; }
  void InvokeEvent() override {
    if (!generator) return;
    generator->OnPlayerShoot();
    for (const auto& tile : generator->tiles)
      if (auto* finish = dynamic_cast<FinishTile*>(tile.get())) {
        finish->OnPlayerShoot();
        return;
      }
  }
  void InvokeEvent(const engine::Value&) override { InvokeEvent(); }
};

}  // namespace

struct AutoplayRun::Parts {
  explicit Parts(engine::World& w) : world(w) {}

  engine::World& world;
  std::vector<std::unique_ptr<TemplateConnection>> kinds;
  std::vector<engine::SceneObject*> owned;  // templates and pool objects made here
  Score score{"AutoplayScore", 9001}, exp{"AutoplayExp", 9002}, expTotal{"AutoplayExpTotal", 9003},
      money{"AutoplayMoney", 9004}, moneyTotal{"AutoplayMoneyTotal", 9005};
  Quillon::Events::GlobalEvent win{"AutoplayWin", 9006}, lose{"AutoplayLose", 9007};
  OutcomeListener onWin, onLose;
  ScrollMap level;
  ScrollTheme theme{"AutoplayTheme", 9010};
  Quillon::Events::GlobalEvent shootEvent{"AutoplayShoot", 9011};
  ShotListener listener;
  AutoplayInput input;
  ScrollMapGenerator* generator = nullptr;
  engine::CallbackToken tileToken = 0;
  std::string outcome = "unfinished";
  int32_t landings = 0;
  int64_t frames = 0;
  bool started = false;
  std::vector<ReplayFrame> recorded;

  TemplateConnection* Kind(const std::string& name, auto addTile, bool empty = false, float position = 0,
                           bool sideways = false) {
    auto kind = std::make_unique<TemplateConnection>(name, 9100 + static_cast<int32_t>(kinds.size()));
    engine::SceneObject& root = world.objects().CreateTemplate(name);
    root.AddComponent<Quillon::Pooling::Poolable>();
    addTile(root);
    kind->SetTemplate(&root);
    if (empty) kind->SetData(ScrollMapGenerator::EMPTY_KEY, true);
    if (sideways) kind->SetData(ScrollTile::POSITION_KEY, position);
    engine::SceneObject& poolObject = world.objects().CreateObject(name + " Pool");
    poolObject.SetActive(false);
    auto& pool = poolObject.AddComponent<Quillon::Pooling::Pool>();
    pool.poolableTemplate = root.GetComponent<Quillon::Pooling::Poolable>();
    pool.desiredSize = kPoolSize;
    pool.maxSize = kPoolSize;
    poolObject.SetActive(true);
    owned.push_back(&poolObject);
    owned.push_back(&root);
    kinds.push_back(std::move(kind));
    return kinds.back().get();
  }
};

AutoplayRun::AutoplayRun(engine::World& world, std::string_view layout, float scrollSpeed)
    : parts_(std::make_unique<Parts>(world)) {
  Parts& p = *parts_;
  auto plainTile = [](engine::SceneObject& root) { root.AddComponent<ScrollTile>(); };
  TemplateConnection* plain = p.Kind("AutoplayPlain", plainTile);
  TemplateConnection* empty = p.Kind("AutoplayEmpty", plainTile, true);
  TemplateConnection* left = p.Kind("AutoplayLeft", plainTile, false, -kSideOffset, true);
  TemplateConnection* right = p.Kind("AutoplayRight", plainTile, false, kSideOffset, true);
  TemplateConnection* shoot =
      p.Kind("AutoplayShoot", [](engine::SceneObject& root) { root.AddComponent<ShootTile>(); });
  TemplateConnection* finish = p.Kind("AutoplayFinish", [](engine::SceneObject& root) {
    root.AddComponent<FinishTile>().endTimeout = kPinCheckSeconds;
  });
  for (char letter : layout) {
    switch (letter) {
      case 'P':
        p.level.map.emplace_back(plain);
        break;
      case 'E':
        p.level.map.emplace_back(empty);
        break;
      case 'L':
        p.level.map.emplace_back(left);
        break;
      case 'R':
        p.level.map.emplace_back(right);
        break;
      case 'S':
        p.level.map.emplace_back(shoot);
        break;
      case 'F':
        p.level.map.emplace_back(finish);
        break;
      default:
        throw std::invalid_argument(std::string("unknown layout letter '") + letter + "'");
    }
  }
  for (Score* s : {&p.score, &p.exp, &p.expTotal, &p.money, &p.moneyTotal}) s->saveOnChange = false;
  p.level.SetName("AutoplayLevel");
  p.level.score = &p.score;
  p.level.exp = &p.exp;
  p.level.expTotal = &p.expTotal;
  p.level.money = &p.money;
  p.level.moneyTotal = &p.moneyTotal;
  p.level.winGameEvent = &p.win;
  p.level.loseGameEvent = &p.lose;
  p.win.debug = p.lose.debug = false;
  p.onWin.outcome = p.onLose.outcome = &p.outcome;
  p.onWin.result = "won";
  p.onLose.result = "lost";
  Quillon::Events::GlobalEvent::RegisterHandler(p.onWin, p.win);
  Quillon::Events::GlobalEvent::RegisterHandler(p.onLose, p.lose);
  p.theme.scrollSpeed = scrollSpeed;
  p.theme.levels = {&p.level};
  p.theme.centerTile = plain;

  // The character: movement steered by the autoplay input, shot and controller.
  p.input.automatic.trackWidth = 8;  // drag steering: x = axis × 8, so the aim lands on the tile
  p.input.automatic.smooth = 4;
  p.input.automatic.targetOffset = {0, 0.4f};  // aim a little off the landing point, by the seed
  p.shootEvent.debug = false;
  engine::SceneObject& character = world.objects().CreateTemplate("AutoplayCharacter");
  character.SetTag("Player");
  auto& movement = character.AddComponent<PlayerMovement>();
  movement.jumpCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  movement.inputObject = &p.input;
  character.AddComponent<PlayerExplosion>();
  character.AddComponent<PlayerController>().shootEvent = &p.shootEvent;
  p.owned.push_back(&character);

  engine::SceneObject& object = world.objects().CreateObject("AutoplayGenerator");
  object.SetActive(false);
  object.transform().SetPosition({0, 0, -10});
  p.generator = &object.AddComponent<ScrollMapGenerator>();
  p.generator->tileSize = 2;
  p.generator->generationPoint = {0, 0, 40};
  p.generator->size = {10, 10, 2};
  p.generator->emptyTile = empty;
  p.generator->score = &p.score;
  p.generator->playerTemplate = &character;
  object.SetActive(true);
  p.owned.push_back(&object);
  p.listener.generator = p.generator;
  Quillon::Events::GlobalEvent::RegisterHandler(p.listener, p.shootEvent);
}

AutoplayRun::~AutoplayRun() {
  Parts& p = *parts_;
  Quillon::Events::GlobalEvent::DeregisterHandler(p.listener, p.shootEvent);
  Quillon::Events::GlobalEvent::DeregisterHandler(p.onWin, p.win);
  Quillon::Events::GlobalEvent::DeregisterHandler(p.onLose, p.lose);
  if (PlayerMovement* movement = character()) movement->OnNewTile.Unsubscribe(p.tileToken);
  if (p.generator) p.generator->CleanUp();
  for (engine::SceneObject* object : p.owned) p.world.objects().DestroyImmediate(*object);
}

void AutoplayRun::Open() {
  Parts& p = *parts_;
  p.generator->Theme = &p.theme;
  p.generator->Map = p.theme.CurrentLevel();
  p.generator->Origin = {0, 0, 0};
  p.level.OpenGame();
  p.generator->Generate();
  if (PlayerMovement* movement = character())
    p.tileToken = movement->OnNewTile.Subscribe([&p, movement] {
      if (movement->CurrentTile()) ++p.landings;
    });
}

void AutoplayRun::Start() {
  Parts& p = *parts_;
  p.level.StartGame();
  MusicBeat().Invoke();
  p.generator->StartGame();
  p.recorded.reserve(1u << 15);  // a run of nine minutes records without growing
  p.started = true;
}

bool AutoplayRun::AfterFrame() {
  Parts& p = *parts_;
  if (p.started) {
    PlayerMovement* movement = character();
    p.recorded.push_back({p.input.lastRead, movement ? movement->transform().position().x : 0.0f});
    p.input.lastRead = 0;
    ++p.frames;
    p.input.frame = p.frames;
  }
  return Ended();
}

bool AutoplayRun::Ended() const { return parts_->outcome != "unfinished"; }

AutoplayOutcome AutoplayRun::Outcome() {
  Parts& p = *parts_;
  AutoplayOutcome o;
  o.outcome = p.outcome;
  o.completion = p.generator->CompletionPercent();
  o.score = p.score.Value();
  o.landings = p.landings;
  o.frames = p.frames;
  return o;
}

void AutoplayRun::PlayBack(const PlayerReplay& replay) { parts_->input.playback = &replay; }

PlayerReplay AutoplayRun::Recording() {
  PlayerReplay replay;
  replay.touches = {{0, true, 0, 0}, {1, false, 0, 0}};
  replay.frames = parts_->recorded;
  const AutoplayOutcome o = Outcome();
  replay.outcome = o.outcome;
  replay.completion = o.completion;
  replay.score = o.score;
  return replay;
}

int64_t AutoplayRun::FirstDivergence(const PlayerReplay& replay) const {
  const auto& mine = parts_->recorded;
  const size_t n = std::min(mine.size(), replay.frames.size());
  for (size_t i = 0; i < n; ++i)
    if (!(mine[i] == replay.frames[i])) return static_cast<int64_t>(i);
  return mine.size() == replay.frames.size() ? -1 : static_cast<int64_t>(n);
}

PlayerMovement* AutoplayRun::character() const { return parts_->generator->player.get(); }

ScrollMapGenerator& AutoplayRun::generator() const { return *parts_->generator; }
