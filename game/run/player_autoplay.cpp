/*
 * Plays a whole run of the row from code, on a practice row built from letters or on a theme's
 * level, and keeps its outcome and a frame by frame recording. A constructor fills Parts and calls
 * Wire, Open lays the row and connects the character, and Start or a touch on the pad begins the
 * run. AfterFrame then has to be called once a frame until it answers true. Parts holds the state
 * these steps share; the destructor takes back what they lent to the level, which may be an asset
 * that outlives the run.
 */
#include "game/run/player_autoplay.h"

#include <stdexcept>

#include "engine/core/random_source.h"
#include "framework/core/asset_manager.h"
#include "framework/core/template_connection.h"
#include "framework/events/global_event.h"
#include "framework/pooling/pool.h"
#include "framework/pooling/pool_manager.h"
#include "framework/pooling/poolable.h"
#include "framework/scoring/score.h"
#include "game/run/axis_touch_pad.h"
#include "game/run/finish_tile.h"
#include "game/run/music_beat.h"
#include "game/run/pin.h"
#include "game/run/player_controller.h"
#include "game/run/player_explosion.h"
#include "game/run/player_movement.h"
#include "game/run/run_music.h"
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
constexpr const char* kPracticeName = "practice";
constexpr const char* kSteeringAxis = "Horizontal";

using Quillon::TemplateConnection;
using Quillon::Events::GlobalEvent;
using Quillon::Scoring::Score;

// The effects that a tile template spawns during a run: its landing bands'
// score effects and its pins' blasts.
void CollectEffects(const engine::SceneObject& root, std::vector<Quillon::Pooling::Poolable*>& effects) {
  // A band or pin without an effect adds a null entry, and a template used twice adds its effects
  // twice.
  for (const ScrollTile* tile : root.GetComponentsInChildren<ScrollTile>(true))
    for (const TileScore& band : tile->scores) effects.push_back(band.scoreTemplate.get());
  for (const Pin* pin : root.GetComponentsInChildren<Pin>(true)) effects.push_back(pin->explodeEffect.get());
}

// The character's input during a run: the automatic steering, the player's
// (the touch pad's axis while it is dragged, else the keys' axis), or a
// recording played back frame by frame; what the character read is kept.
class RunInput : public engine::AssetOf<RunInput>, public SteeringInput {
 public:
  TestInput automatic;
  RunSteering steering = RunSteering::Automatic;
  const PlayerReplay* playback = nullptr;
  // Index of the frame being played, moved on by AfterFrame, so several reads within one frame get
  // the same recorded value.
  int64_t frame = 0;
  // The last value the character read; AfterFrame records it and sets it back to 0, so a frame
  // without a read is recorded as 0.
  float lastRead = 0;

  float GetAxis(std::string_view axis) override {
    // A playback takes precedence over the steering mode, and reads 0 once its frames run out.
    if (playback) {
      const size_t i = static_cast<size_t>(frame);
      lastRead = i < playback->frames.size() ? playback->frames[i].axis : 0.0f;
    } else if (steering == RunSteering::Automatic) {
      lastRead = automatic.GetAxis(axis);
    } else {
      engine::Input& input = engine::World::Current().input();
      const auto pad = input.virtualInput().FindAxis(axis);
      const float touch = pad ? pad->GetValue() : 0.0f;
      // A pad that rests at exactly 0 counts as not dragged, which lets the keys through.
      lastRead = touch != 0 ? touch : input.GetAxis(axis);
    }
    return lastRead;
  }
  // Only GetAxis changes its source; the raw axis, the buttons and the mouse come from the
  // automatic input in every mode.
  float GetAxisRaw(std::string_view axis) override { return automatic.GetAxisRaw(axis); }
  bool GetButton(std::string_view name) override { return automatic.GetButton(name); }
  bool GetButtonDown(std::string_view name) override { return automatic.GetButtonDown(name); }
  bool GetButtonUp(std::string_view name) override { return automatic.GetButtonUp(name); }
  engine::Vector2 mousePosition() override { return automatic.mousePosition(); }
};

// Notes the run's outcome when its win or lose event is raised.
class OutcomeListener : public Quillon::Events::IQuillonEvent {
 public:
  std::string* outcome = nullptr;
  const char* result = "";
  // No engine object owns the listener: it lives in Parts, and the destructor deregisters it by
  // hand.
  engine::Object* Owner() const override { return nullptr; }
  void InvokeEvent() override {
    if (outcome) *outcome = result;
  }
  void InvokeEvent(const engine::Value&) override { InvokeEvent(); }
};

// The scene's listener of the shot: the row stops, the first finish tile knocks its pins.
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
        // Stopping at the first finish tile keeps a second one from starting its own pin check and
        // reporting another result.
        return;
      }
  }
  void InvokeEvent(const engine::Value&) override { InvokeEvent(); }
};

// A level's fields that the run fills when the level leaves them empty, and
// empties again when it ends.
struct Filled {
  engine::Ref<Score>* field;
  // Compared with the field at the end, so a score that was put there in the meantime stays.
  Score* value;
};

}  // namespace

struct AutoplayRun::Parts {
  explicit Parts(engine::World& w) : world(w) {}

  engine::World& world;
  // Held by unique_ptr because the level's map refers to the connections, whose addresses must not
  // move when the vector grows.
  std::vector<std::unique_ptr<TemplateConnection>> kinds;  // a practice row's
  // Destroyed from last to first when the run ends.
  std::vector<engine::SceneObject*> owned;                 // objects made here
  // Lent to the level through Fill where its own score fields are empty.
  Score score{"AutoplayScore", 9001}, exp{"AutoplayExp", 9002}, expTotal{"AutoplayExpTotal", 9003},
      money{"AutoplayMoney", 9004}, moneyTotal{"AutoplayMoneyTotal", 9005};
  GlobalEvent win{"AutoplayWin", 9006}, lose{"AutoplayLose", 9007};
  // The events the outcome listeners are registered with, the level's own or the two above; the
  // destructor deregisters from these same ones.
  GlobalEvent* winEvent = &win;
  GlobalEvent* loseEvent = &lose;
  OutcomeListener onWin, onLose;
  ScrollMap practiceLevel;
  ScrollTheme practiceTheme{"AutoplayTheme", 9010};
  // Level and theme point at the practice pair unless the theme constructor redirects them, which
  // it must do before Wire reads them.
  ScrollMap* level = &practiceLevel;
  ScrollTheme* theme = &practiceTheme;
  std::vector<Filled> filled;
  GlobalEvent shootEvent{"AutoplayShoot", 9011};
  GlobalEvent* shotEvent = nullptr;  // the one the listener is registered with
  ShotListener listener;
  RunInput input;
  engine::SeededRandom steeringRandom;
  engine::SceneObject* characterTemplate = nullptr;
  ScrollMapGenerator* generator = nullptr;
  ScrollMusic* music = nullptr;
  AxisTouchPad* pad = nullptr;
  engine::CallbackToken tileToken = 0;
  // "unfinished" marks an open run: Ended compares with this very text, so both places have to
  // change together.
  std::string outcome = "unfinished";
  int32_t landings = 0;
  int64_t frames = 0;
  // `touched` means that a start was asked for, `started` that the level has reported itself as
  // playing, which can come some frames later.
  bool touched = false;
  bool started = false;
  std::vector<ReplayFrame> recorded;

  void Pool(engine::SceneObject& root) {
    // A level's map names the same kind many times; a template that already has a pool from this
    // run gets no second one.
    for (engine::SceneObject* object : owned)
      if (auto* pool = object->GetComponent<Quillon::Pooling::Pool>())
        if (pool->poolableTemplate.get() == root.GetComponent<Quillon::Pooling::Poolable>()) return;
    engine::SceneObject& poolObject = world.objects().CreateObject(root.GetName() + " Pool");
    // Inactive while its fields are set, so that the pool finds its template and sizes in place
    // when it is activated.
    poolObject.SetActive(false);
    auto& pool = poolObject.AddComponent<Quillon::Pooling::Pool>();
    pool.poolableTemplate = root.GetComponent<Quillon::Pooling::Poolable>();
    pool.desiredSize = kPoolSize;
    pool.maxSize = kPoolSize;
    poolObject.SetActive(true);
    owned.push_back(&poolObject);
  }

  // Makes a tile template, lets `addTile` put the tile component on it, and wraps it in a
  // connection that the level's map can refer to. `position` is stored only when `sideways` is
  // true; otherwise the kind carries no position data at all.
  TemplateConnection* Kind(const std::string& name, auto addTile, bool empty = false, float position = 0,
                           bool sideways = false) {
    auto kind = std::make_unique<TemplateConnection>(name, 9100 + static_cast<int32_t>(kinds.size()));
    engine::SceneObject& root = world.objects().CreateTemplate(name);
    root.AddComponent<Quillon::Pooling::Poolable>();
    addTile(root);
    kind->SetTemplate(&root);
    if (empty) kind->SetData(ScrollMapGenerator::EMPTY_KEY, true);
    if (sideways) kind->SetData(ScrollTile::POSITION_KEY, position);
    // Has to follow the adding of the Poolable, which Pool looks up on the root.
    Pool(root);
    owned.push_back(&root);
    kinds.push_back(std::move(kind));
    return kinds.back().get();
  }

  // Lends `value` to an empty field and notes the loan for the destructor; a field that has a
  // score keeps it.
  void Fill(engine::Ref<Score>& field, Score& value) {
    if (field) return;
    field = &value;
    filled.push_back({&field, &value});
  }
};

// Builds a practice level with one map entry per letter: "PLSF" gives a plain tile, one at side
// position -1.5, a shoot tile and a finish tile. All six kinds are made whether or not the layout
// uses them, and any other letter throws.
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
        p.practiceLevel.map.emplace_back(plain);
        break;
      case 'E':
        p.practiceLevel.map.emplace_back(empty);
        break;
      case 'L':
        p.practiceLevel.map.emplace_back(left);
        break;
      case 'R':
        p.practiceLevel.map.emplace_back(right);
        break;
      case 'S':
        p.practiceLevel.map.emplace_back(shoot);
        break;
      case 'F':
        p.practiceLevel.map.emplace_back(finish);
        break;
      default:
        throw std::invalid_argument(std::string("unknown layout letter '") + letter + "'");
    }
  }
  p.practiceLevel.SetName("AutoplayLevel");
  p.practiceTheme.scrollSpeed = scrollSpeed;
  p.practiceTheme.levels = {&p.practiceLevel};
  p.practiceTheme.centerTile = plain;

  // The character: movement, shot and controller.
  engine::SceneObject& character = world.objects().CreateTemplate("AutoplayCharacter");
  character.SetTag("Player");
  character.AddComponent<PlayerMovement>().jumpCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  character.AddComponent<PlayerExplosion>();
  character.AddComponent<PlayerController>();
  p.owned.push_back(&character);
  p.characterTemplate = &character;
  Wire();
  // Set after Wire, which creates the generator.
  p.generator->emptyTile = empty;
}

AutoplayRun::AutoplayRun(engine::World& world, ScrollTheme& theme, const LevelRunOptions& options)
    : parts_(std::make_unique<Parts>(world)) {
  Parts& p = *parts_;
  const int32_t count = static_cast<int32_t>(theme.levels.size());
  // A negative index takes the theme's current level, any other counts from 0. In a theme of three
  // levels, index 3 finds none, and the message, which counts from 1, says there is no level 4.
  ScrollMap* level = options.level < 0       ? theme.CurrentLevel()
                     : options.level < count ? theme.levels[static_cast<size_t>(options.level)].get()
                                             : nullptr;
  if (!level)
    throw std::invalid_argument("theme " + theme.GetName() + " has no level " +
                                std::to_string(options.level + 1) + " (it has " + std::to_string(count) +
                                ")");
  engine::SceneObject* character = Quillon::AssetManager::Content().FindTemplate(options.character);
  if (!character) throw std::invalid_argument("no character template named " + options.character);
  // Both lookups have succeeded by now, so a wrong level or character name throws before Wire
  // changes the level.
  p.level = level;
  p.theme = &theme;
  p.characterTemplate = character;
  p.input.steering = options.steering;
  // The generator first: tiles that the pools make at once look it up.
  Wire();
  // Every kind the row can spawn gets a pool.
  std::vector<TemplateConnection*> used;
  // The list may hold nulls and repeats: the loops below skip the nulls, and Pool passes over a
  // template it has already served.
  for (const auto& kind : level->map) used.push_back(kind.get());
  used.push_back(theme.centerTile.get());
  for (const TileArea& area : level->areas) used.push_back(area.emptyTile.get());
  for (TemplateConnection* kind : used)
    if (kind && kind->Template()) p.Pool(*kind->Template());
  // The last empty kind wins, so an area's empty tile goes before one from the map or the centre
  // tile.
  for (TemplateConnection* kind : used)
    if (kind && kind->GetData<bool>(ScrollMapGenerator::EMPTY_KEY, false)) p.generator->emptyTile = kind;
  // Their effects' pools are filled now, not on the frame of the first landing.
  std::vector<Quillon::Pooling::Poolable*> effects;
  for (TemplateConnection* kind : used)
    if (kind && kind->Template()) CollectEffects(*kind->Template(), effects);
  Quillon::Pooling::PoolManager::InitializePools(effects);
  // The theme's intro (the start pad), when there is one: "<theme>Intro".
  p.generator->introTemplate = Quillon::AssetManager::Content().FindTemplate(theme.GetName() + "Intro");
  // With automatic steering `pad` stays null, and the run begins only through Start.
  if (options.steering == RunSteering::Player) {
    engine::SceneObject& padObject = world.objects().CreateObject("RunTouchPad");
    p.pad = &padObject.AddComponent<AxisTouchPad>();
    p.pad->axisName = kSteeringAxis;
    p.owned.push_back(&padObject);
  }
}

// What both kinds of run share: scores and stage events, the outcome, the
// automatic steering's settings and the row's generator.
void AutoplayRun::Wire() {
  Parts& p = *parts_;
  // Applies to the run's own scores only; those the level brings keep their setting.
  for (Score* s : {&p.score, &p.exp, &p.expTotal, &p.money, &p.moneyTotal}) s->saveOnChange = false;
  ScrollMap& level = *p.level;
  p.Fill(level.score, p.score);
  p.Fill(level.exp, p.exp);
  p.Fill(level.expTotal, p.expTotal);
  p.Fill(level.money, p.money);
  p.Fill(level.moneyTotal, p.moneyTotal);
  if (!level.winGameEvent) level.winGameEvent = &p.win;
  if (!level.loseGameEvent) level.loseGameEvent = &p.lose;
  // Read back from the level, so the listeners hear the event it holds whether that was authored
  // or lent.
  p.winEvent = level.winGameEvent.get();
  p.loseEvent = level.loseGameEvent.get();
  p.win.debug = p.lose.debug = p.shootEvent.debug = false;
  p.onWin.outcome = p.onLose.outcome = &p.outcome;
  p.onWin.result = "won";
  p.onLose.result = "lost";
  GlobalEvent::RegisterHandler(p.onWin, *p.winEvent);
  GlobalEvent::RegisterHandler(p.onLose, *p.loseEvent);

  p.input.automatic.trackWidth = 8;  // drag steering: x = axis × 8, so the aim lands on the tile
  p.input.automatic.smooth = 4;
  p.input.automatic.targetOffset = {0, 0.4f};  // aim a little off the landing point, by the seed
  // One draw from the world's random source seeds a separate one. The steering then varies with
  // the world's seed, yet its later draws do not shift the sequence that the rest of the world
  // sees.
  p.steeringRandom.Seed(p.world.Service<engine::RandomService>().source().NextUint());
  p.input.automatic.randomSource = &p.steeringRandom;

  engine::SceneObject& object = p.world.objects().CreateObject("AutoplayGenerator");
  // Inactive until the fields are set, so that the generator does not come up half configured.
  object.SetActive(false);
  object.transform().SetPosition({0, 0, -10});
  p.generator = &object.AddComponent<ScrollMapGenerator>();
  p.generator->tileSize = 2;
  p.generator->generationPoint = {0, 0, 40};
  p.generator->size = {10, 10, 2};
  p.generator->score = level.score.get();
  p.generator->playerTemplate = p.characterTemplate;
  object.SetActive(true);
  p.owned.push_back(&object);
  p.listener.generator = p.generator;
}

// Undoes Open and Wire. The event listeners go first, so that nothing raised by the clean-up below
// can still change the outcome or shoot a finish tile.
AutoplayRun::~AutoplayRun() {
  Parts& p = *parts_;
  // Null when Open was not called or found no controller on the character.
  if (p.shotEvent) GlobalEvent::DeregisterHandler(p.listener, *p.shotEvent);
  GlobalEvent::DeregisterHandler(p.onWin, *p.winEvent);
  GlobalEvent::DeregisterHandler(p.onLose, *p.loseEvent);
  // The callback holds a reference to Parts, so it has to go while the character can still be
  // reached, before the generator cleans up.
  if (PlayerMovement* movement = character()) movement->OnNewTile.Unsubscribe(p.tileToken);
  if (p.music) p.music->Deinitialize();
  if (p.generator) p.generator->CleanUp();
  // Takes back only what is still the run's own; otherwise an authored level would keep pointers
  // into the Parts that are about to be freed.
  for (const Filled& f : p.filled)
    if (f.field->get() == f.value) *f.field = nullptr;
  if (p.level->winGameEvent.get() == &p.win) p.level->winGameEvent = nullptr;
  if (p.level->loseGameEvent.get() == &p.lose) p.level->loseGameEvent = nullptr;
  for (auto it = p.owned.rbegin(); it != p.owned.rend(); ++it) p.world.objects().DestroyImmediate(**it);
}

void AutoplayRun::Open() {
  Parts& p = *parts_;
  p.generator->Theme = p.theme;
  p.generator->Map = p.level;
  p.generator->Origin = {0, 0, 0};
  // An authored run score is shared by every run of the level: each starts at 0.
  if (p.level->score) p.level->score->Reset();
  p.level->OpenGame();
  p.generator->Generate();
  // The character comes from the generator, so it can be asked for only after Generate.
  PlayerMovement* movement = character();
  if (!movement) return;
  movement->SetInputObject(&p.input);
  if (auto* controller = movement->GetComponent<PlayerController>()) {
    // A controller with its own shoot event keeps it, and the listener is registered with
    // whichever event is in place.
    if (!controller->shootEvent) controller->shootEvent = &p.shootEvent;
    p.shotEvent = controller->shootEvent.get();
    GlobalEvent::RegisterHandler(p.listener, *p.shotEvent);
  }
  p.tileToken = movement->OnNewTile.Subscribe([&p, movement] {
    // A tile change that leaves the character on no tile is not counted as a landing.
    if (movement->CurrentTile()) ++p.landings;
  });
  if (engine::SceneObject* musicTemplate = p.theme->music.get()) {
    engine::SceneObject& music = p.world.objects().Instantiate(*musicTemplate);
    music.SetActive(true);
    p.owned.push_back(&music);
    // A music object without a ScrollMusic leaves this null, and the run then starts as if the
    // theme had no music.
    p.music = music.GetComponent<ScrollMusic>();
    if (p.music) {
      p.music->Initialize();
      // Only the base plays while the run waits; AfterFrame calls Play once the level is playing.
      p.music->PlayBase();
    }
  }
}

// Begins the run once; later calls, or a call after a touch on the pad, do nothing.
void AutoplayRun::Start() {
  Parts& p = *parts_;
  if (p.touched) return;
  p.touched = true;
  // The level waits for a music beat from here on, so the beat raised below must come after this
  // call to be heard.
  p.level->StartGame();
  // Without the theme's music the touch is the beat.
  if (!p.music) MusicBeat().Invoke();
  p.generator->StartGame();
}

// Call once after each frame: it notices a touch on the pad, then the level's start, then records
// the frame, and answers whether the run has ended. The frame in which the start is noticed is
// already recorded, as entry 0.
bool AutoplayRun::AfterFrame() {
  Parts& p = *parts_;
  if (!p.touched && p.pad && p.pad->playing) {
    // The touch pad has asked the level to start: the row's first bounce.
    p.touched = true;
    p.generator->StartGame();
    if (!p.music) MusicBeat().Invoke();
  }
  if (!p.started && p.touched && p.level->Playing()) {
    p.started = true;
    // 1 << 15 is 32768 frames, about 546 seconds at 60 frames a second.
    p.recorded.reserve(1u << 15);  // a run of nine minutes records without growing
    if (p.music) p.music->Play();
  }
  if (p.started) {
    PlayerMovement* movement = character();
    p.recorded.push_back({p.input.lastRead, movement ? movement->transform().position().x : 0.0f});
    p.input.lastRead = 0;
    ++p.frames;
    // After the first recorded frame this is 1, so a playback hands out entry 1 on the next one
    // and stays in step with the recording.
    p.input.frame = p.frames;
  }
  return Ended();
}

bool AutoplayRun::Ended() const { return parts_->outcome != "unfinished"; }

bool AutoplayRun::Started() const { return parts_->started; }

AutoplayOutcome AutoplayRun::Outcome() {
  Parts& p = *parts_;
  AutoplayOutcome o;
  o.outcome = p.outcome;
  o.completion = p.generator->CompletionPercent();
  // A level without a score reports 0.
  o.score = p.level->score ? p.level->score->Value() : 0;
  o.landings = p.landings;
  o.frames = p.frames;
  return o;
}

// Keeps a pointer to `replay`, which must therefore outlive its use by this run. Set it before the
// first frame that is to be played back.
void AutoplayRun::PlayBack(const PlayerReplay& replay) { parts_->input.playback = &replay; }

PlayerReplay AutoplayRun::Recording() {
  PlayerReplay replay;
  // These touches are the same in every recording; only the axis and the character's x are noted
  // per frame.
  replay.touches = {{0, true, 0, 0}, {1, false, 0, 0}};
  replay.frames = parts_->recorded;
  const AutoplayOutcome o = Outcome();
  replay.outcome = o.outcome;
  replay.completion = o.completion;
  replay.score = o.score;
  return replay;
}

// Index of the first frame that differs, or -1 when the recordings match in full. When one is a
// prefix of the other the shorter length is the answer: 300 equal frames against a replay of 320
// give 300.
int64_t AutoplayRun::FirstDivergence(const PlayerReplay& replay) const {
  const auto& mine = parts_->recorded;
  const size_t n = std::min(mine.size(), replay.frames.size());
  for (size_t i = 0; i < n; ++i)
    if (!(mine[i] == replay.frames[i])) return static_cast<int64_t>(i);
  return mine.size() == replay.frames.size() ? -1 : static_cast<int64_t>(n);
}

// A practice row answers "practice" and not the name its level asset was given.
std::string AutoplayRun::LevelName() const {
  const Parts& p = *parts_;
  return p.level == &p.practiceLevel ? std::string(kPracticeName) : p.level->GetName();
}

// Asked from the generator at each call, not cached, and none while it has no player; callers have
// to check.
PlayerMovement* AutoplayRun::character() const { return parts_->generator->player.get(); }

ScrollMapGenerator& AutoplayRun::generator() const { return *parts_->generator; }
