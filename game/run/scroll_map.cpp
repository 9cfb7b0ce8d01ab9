#include "game/run/scroll_map.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "framework/core/points.h"
#include "game/calibration/latency_calibration.h"
#include "game/run/music_beat.h"
#include "game/run/scroll_map_generator.h"
#include "game/run/scroll_theme.h"
#include "game/run/shoot_tile.h"

namespace {
// Whether the open run was continued after a loss, in one world.
struct ContinueState {
  bool usedContinue = false;
};
void SetUsedContinue(bool used) { engine::World::Current().Service<ContinueState>().usedContinue = used; }
// The stage events are optional: a level that names none raises nothing.
void RaiseStage(Quillon::Events::GlobalEvent* event) {
  if (event) event->InvokeGlobal();
}
engine::RandomSource& WorldRandom() {
  return engine::World::Current().Service<engine::RandomService>().source();
}
}  // namespace

// --- Layout ------------------------------------------------------------------

void ShuffleTiles(std::vector<engine::Ref<Quillon::TemplateConnection>>& entries,
                  engine::RandomSource& random) {
  for (size_t n = entries.size(); n >= 2; --n) {
    size_t k;
    if (n <= 255) {
      // One byte per draw; bytes at or above the last whole multiple of n are
      // drawn again, so every residue is equally likely.
      const uint32_t limit = static_cast<uint32_t>(n * (255 / n));
      uint32_t b;
      do b = random.NextUint() & 0xFFu;
      while (b >= limit);
      k = b % n;
    } else {
      // A byte cannot pick among more than 255 entries; a whole draw can.
      k = static_cast<size_t>(random.IntRange(0, static_cast<int32_t>(n)));
    }
    std::swap(entries[k], entries[n - 1]);
  }
}

std::vector<engine::Ref<Quillon::TemplateConnection>> TileArea::Generate(engine::RandomSource& random) const {
  std::vector<engine::Ref<Quillon::TemplateConnection>> entries;
  for (const TileData& data : tiles)
    for (int32_t i = 0; i < data.rarity; ++i) entries.push_back(data.tile);
  if (!shuffle) return entries;
  ShuffleTiles(entries, random);
  if (emptyTileFrequencyMin >= 1 && emptyTileFrequencyMax >= 1) {
    const int64_t last = static_cast<int64_t>(entries.size()) - ScrollMap::EMPTY_MAX;
    int64_t p = random.IntRange(emptyTileFrequencyMin, emptyTileFrequencyMax);
    while (p < last) {
      entries[static_cast<size_t>(p)] = emptyTile;
      p += random.IntRange(emptyTileFrequencyMin, emptyTileFrequencyMax);
    }
  }
  return entries;
}

void TileArea::UpdateNames() {
  for (TileData& data : tiles)
    if (Quillon::TemplateConnection* kind = data.tile.get()) data.name = kind->Name();
}

void ScrollMap::GenerateMap() { GenerateMap(WorldRandom()); }

void ScrollMap::GenerateMap(engine::RandomSource& random) {
  std::vector<engine::Ref<Quillon::TemplateConnection>> entries;
  for (const TileArea& area : areas) {
    std::vector<engine::Ref<Quillon::TemplateConnection>> part = area.Generate(random);
    entries.insert(entries.end(), part.begin(), part.end());
  }
  map = std::move(entries);
}

Quillon::TemplateConnection* ScrollMap::GetTile(int32_t index) {
  if (index < 0 || index >= Size()) return nullptr;
  return map[static_cast<size_t>(index)].get();
}

float ScrollMap::GetJumpCompletion(float jumpPosition) const {
  return jumpPosition * (1.0f / static_cast<float>(Size() - 5));
}

namespace {
// Whether a kind is an empty slot, read from its authored values: the kind's
// own document may not have built its run-time values yet.
bool AuthoredEmpty(const Quillon::TemplateConnection& kind) {
  if (kind.HasData(ScrollMapGenerator::EMPTY_KEY))
    return kind.GetData<bool>(ScrollMapGenerator::EMPTY_KEY, false);
  for (const Quillon::DynamicValueData& value : kind.data)
    if (value.key == ScrollMapGenerator::EMPTY_KEY) {
      const Quillon::AnyValue decoded = value.dynamicValue.Decoded();
      return std::holds_alternative<bool>(decoded) && std::get<bool>(decoded);
    }
  return false;
}

bool IsShootKind(const Quillon::TemplateConnection& kind) {
  const engine::SceneObject* root = kind.Template();
  return root && root->GetComponent<ShootTile>();
}
}  // namespace

bool ScrollMap::OnFieldsWritten(std::string& field, std::string& message) {
  int32_t lastShoot = -1;
  for (int32_t i = 0; i < Size(); ++i) {
    const Quillon::TemplateConnection* kind = map[static_cast<size_t>(i)].get();
    if (!kind) {
      field = "map[" + std::to_string(i) + "]";
      message = "names no tile kind";
      return false;
    }
    if (IsShootKind(*kind)) lastShoot = i;
  }
  if (lastShoot < 0) return true;
  int32_t after = 0;
  for (int32_t i = lastShoot + 1; i < Size(); ++i)
    if (!AuthoredEmpty(*map[static_cast<size_t>(i)])) ++after;
  if (after >= kMinTilesAfterShoot) return true;
  field = "map";
  message = "the shooting tile at entry " + std::to_string(lastShoot) + " needs at least " +
            std::to_string(kMinTilesAfterShoot) + " tile after it, the layout has " + std::to_string(after);
  return false;
}

// --- Stages ------------------------------------------------------------------

bool ScrollMap::UsedContinue() {
  engine::World* world = engine::World::TryCurrent();
  const ContinueState* state = world ? world->FindService<ContinueState>() : nullptr;
  return state && state->usedContinue;
}

void ScrollMap::OpenGame() {
  SetCurrent(this);
  Current()->SetPlaying(false);
  SetUsedContinue(false);
  RaiseStage(openGameEvent.get());
}

namespace {
// When the last beat of the music sounded, on the unscaled clock; none while
// no music plays.
std::optional<double> LastBeatTime() {
  const std::optional<double> since = SecondsSinceMusicBeat();
  if (!since) return std::nullopt;
  return engine::Time::UnscaledTime() - *since;
}

// How long ago the touch that starts the run went down: a press of this
// frame carries its event's time, which the latency calibration measured
// against too; a start without one (a key, a pointer held since an earlier
// frame, a call from content) happens now.
double TouchAge() {
  engine::World& world = engine::World::Current();
  const engine::PointerState& pointer = world.input().pointer();
  if (!pointer.pressed || pointer.pressTime == engine::kNoEventTime) return 0;
  return std::max(0.0, world.clock().Seconds() - pointer.pressTime);
}
}  // namespace

void ScrollMap::StartGame() {
  if (beatToken_) return;  // already waiting for the beat
  // A touch reaches us the calibrated audio-plus-input latency after the
  // player touched on the music as they heard it: the run starts on the
  // first beat after that moment, which may be one that already sounded.
  touchHeardAt_ = engine::Time::UnscaledTime() - TouchAge() - bouncer::SavedInputOffset();
  const std::optional<double> lastBeat = LastBeatTime();
  if (lastBeat && *lastBeat >= touchHeardAt_ - engine::kTimeEpsilon) {
    BeatStart();
    return;
  }
  engine::Ref<ScrollMap> self = this;
  beatToken_ = MusicBeat().Subscribe([self] {
    ScrollMap* map = self.get();
    if (!map) return;
    // A beat before the heard touch (the player taps early) is not theirs.
    const std::optional<double> beat = LastBeatTime();
    if (beat && *beat < map->touchHeardAt_ - engine::kTimeEpsilon) return;
    map->BeatStart();
  });
}

void ScrollMap::BeatStart() {
  MusicBeat().Unsubscribe(beatToken_);
  beatToken_ = 0;
  if (ScrollMap* current = Current()) current->SetPlaying(true);
  RaiseStage(startGameEvent.get());
}

void ScrollMap::WinGame() {
  RaiseStage(winGameEvent.get());
  EndGame();
}

void ScrollMap::LoseGame() {
  RaiseStage(loseGameEvent.get());
  EndGame();
}

void ScrollMap::EndGame() {
  if (ScrollMap* current = Current()) current->SetPlaying(false);
  if (Quillon::Scoring::Score* experience = exp.get())
    experience->AddPoints(ScrollMapGenerator::Instance()->Index() * EXP_MULTIPLIER);
  RaiseStage(endGameEvent.get());
  ResetAchievements();
}

void ScrollMap::ResetAchievements() {
  for (const engine::Ref<Quillon::Key>& achievement : resetAchievements)
    if (auto* points = dynamic_cast<Quillon::IPoints*>(achievement.get())) points->SetPoints(0);
}

void ScrollMap::StopAndExitGame() {
  if (ScrollMap* current = Current()) current->SetPlaying(false);
  ScrollMapGenerator::Instance()->StopGame();
  RaiseStage(endGameEvent.get());
  ExitGame();
}

void ScrollMap::ExitGame() { RaiseStage(exitGameEvent.get()); }

void ScrollMap::ResetGame() {
  SetUsedContinue(false);
  ScrollMapGenerator::Instance()->Next();
  RaiseStage(nextGameEvent.get());
}

void ScrollMap::ContinueGame() {
  SetUsedContinue(true);
  ScrollMapGenerator::Instance()->Continue();
  RaiseStage(continueGameEvent.get());
}

void ScrollMap::NextGame() {
  ScrollTheme* theme = ScrollMapGenerator::Instance()->Theme.get();
  if (theme && theme->Complete()) ExitGame();
  else ResetGame();
}

void ScrollMap::CollectRewards(int32_t multiplier) {
  if (money && moneyTotal) moneyTotal->AddPoints(multiplier * money->Value());
  if (money) money->Reset();
  if (exp && expTotal) expTotal->AddPoints(multiplier * exp->Value());
  if (exp) exp->Reset();
  RaiseStage(collectRewardsEvent.get());
}

void ScrollMap::CleanUp() { ScrollMapGenerator::Instance()->CleanUp(); }

// --- Registration --------------------------------------------------------------

REFLECT_RECORD(TileData) {
  type.Field("name", &TileData::name);
  type.Field("tile", &TileData::tile);
  type.Field("rarity", &TileData::rarity);
}

REFLECT_RECORD(TileArea) {
  type.Field("name", &TileArea::name);
  type.Field("shuffle", &TileArea::shuffle);
  type.Field("emptyTileFrequencyMin", &TileArea::emptyTileFrequencyMin);
  type.Field("emptyTileFrequencyMax", &TileArea::emptyTileFrequencyMax);
  type.Field("emptyTile", &TileArea::emptyTile);
  type.Field("tiles", &TileArea::tiles);
}

REFLECT_TYPE(ScrollMap, engine::Asset) {
  type.Field("score", &ScrollMap::score);
  type.Field("exp", &ScrollMap::exp);
  type.Field("expTotal", &ScrollMap::expTotal);
  type.Field("money", &ScrollMap::money);
  type.Field("moneyTotal", &ScrollMap::moneyTotal);
  type.Field("map", &ScrollMap::map);
  type.Field("areas", &ScrollMap::areas);
  type.Field("resetAchievements", &ScrollMap::resetAchievements);
  type.Field("openGameEvent", &ScrollMap::openGameEvent);
  type.Field("startGameEvent", &ScrollMap::startGameEvent);
  type.Field("winGameEvent", &ScrollMap::winGameEvent);
  type.Field("loseGameEvent", &ScrollMap::loseGameEvent);
  type.Field("endGameEvent", &ScrollMap::endGameEvent);
  type.Field("exitGameEvent", &ScrollMap::exitGameEvent);
  type.Field("nextGameEvent", &ScrollMap::nextGameEvent);
  type.Field("continueGameEvent", &ScrollMap::continueGameEvent);
  type.Field("collectRewardsEvent", &ScrollMap::collectRewardsEvent);
  type.Operation<&ScrollMap::OpenGame>("OpenGame");
  type.Operation<&ScrollMap::StartGame>("StartGame");
  type.Operation<&ScrollMap::WinGame>("WinGame");
  type.Operation<&ScrollMap::LoseGame>("LoseGame");
  type.Operation<&ScrollMap::EndGame>("EndGame");
  type.Operation<&ScrollMap::StopAndExitGame>("StopAndExitGame");
  type.Operation<&ScrollMap::ExitGame>("ExitGame");
  type.Operation<&ScrollMap::ResetGame>("ResetGame");
  type.Operation<&ScrollMap::ContinueGame>("ContinueGame");
  type.Operation<&ScrollMap::NextGame>("NextGame");
  type.Operation<&ScrollMap::CollectRewards>("CollectRewards");
  type.Operation<&ScrollMap::CleanUp>("CleanUp");
  type.Operation("GenerateMap", [](ScrollMap& m) { m.GenerateMap(); });
}
