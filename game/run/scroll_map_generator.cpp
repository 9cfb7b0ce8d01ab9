/*
 * Builds a level's row of tiles, moves the registered scroll objects back while a run plays, and
 * replaces the tiles that fall behind. Generate fills the opening slots through GenerateTile and
 * creates the character; Update then drives Scroll, which recycles tiles and calls GenerateTile
 * for the entries ahead. Three members tie this together: index is the next layout entry, lastTile
 * anchors the next position, and tiles keeps the non-empty tiles in order. Next, Continue and
 * CleanUp tear the row down, and the first two build it again. The nested Run passes the
 * character's questions to the generator or the current ScrollMap.
 */
#include "game/run/scroll_map_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "framework/persistence/persistent_data.h"
#include "framework/pooling/pool_manager.h"
#include "framework/ui/data_binding_manager.h"
#include "game/run/finish_tile.h"
#include "game/run/level_control.h"
#include "game/run/player_movement.h"
#include "game/run/scroll_map.h"
#include "game/run/scroll_object_list.h"
#include "game/run/scroll_theme.h"
#include "game/run/scroll_tile.h"
#include "game/run/shoot_tile.h"

namespace {
constexpr engine::Vector3 kForward{0, 0, 1};
constexpr engine::Vector3 kBack{0, 0, -1};
const engine::Quaternion kUnrotated{1, 0, 0, 0};

bool IsEmptyKind(const Quillon::TemplateConnection& kind) {
  return kind.GetData<bool>(ScrollMapGenerator::EMPTY_KEY, false);
}

// The character handles tiles as RowTile, so the cast goes through TileComponent to reach the
// ScrollTile. A null tile, or a component of another type, gives null.
ScrollTile* AsTile(RowTile* tile) {
  return tile ? dynamic_cast<ScrollTile*>(&tile->TileComponent()) : nullptr;
}
}  // namespace

// --- Queries -------------------------------------------------------------------

int32_t ScrollMapGenerator::TileSpawnCount() const {
  // The cast drops the fraction: generationPoint.z 21 with tileSize 2 gives 10, although the loop
  // in Generate fills 11 slots (0 to 20).
  return static_cast<int32_t>(generationPoint.z / tileSize);
}

ScrollTile* ScrollMapGenerator::StartTile() const { return tiles.empty() ? nullptr : tiles.front().get(); }

// Because empty tiles are not listed, the tile returned can lie several slots ahead. An unlisted
// tile (already recycled, say) and the last one both give null.
ScrollTile* ScrollMapGenerator::GetTileAfter(const ScrollTile* tile) const {
  auto it = std::find(tiles.begin(), tiles.end(), tile);
  if (it == tiles.end() || ++it == tiles.end()) return nullptr;
  return it->get();
}

ScrollTile* ScrollMapGenerator::NextTile() const {
  PlayerMovement* character = player.get();
  return character ? GetTileAfter(AsTile(character->CurrentTile())) : nullptr;
}

// Measured from the last tile spawned, empty ones included, so gaps in the layout keep their
// width. Before any tile exists the generator's own position stands in.
engine::Vector3 ScrollMapGenerator::TileGenerationPoint() const {
  const ScrollTile* last = lastTile.get();
  const engine::Vector3 from = last ? last->transform().position() : transform().position();
  return from + kForward * tileSize;
}

// scrollSpeed counts tiles per second: speed 3, tileSize 2 and a frame of 0.02 s give a step of
// 0.12 towards -z.
engine::Vector3 ScrollMapGenerator::ScrollAmount() const {
  const ScrollMap* run = ScrollMap::Current();
  if (!run || !run->Playing()) return {0, 0, 0};
  return kBack * (scrollSpeed * tileSize * engine::Time::DeltaTime());
}

// Does not ask whether a run is playing; Scroll, which Update calls only during one, adds it to
// the row's step. It uses the theme's speed, so the background still drifts when scrollSpeed is 0.
engine::Vector3 ScrollMapGenerator::BackgroundScrollAmount() const {
  const ScrollTheme* theme = Theme.get();
  if (!theme) return {0, 0, 0};
  return kBack * (theme->bgScrollSpeed * tileSize * engine::Time::DeltaTime());
}

// The result is a fraction of the layout, not a number out of 100: tile index 10, JumpPosition 1,
// tileSize 2 and NavSize 42 give 10.5 / 42 = 0.25. Without a map, a character or a current tile,
// the last computed value is returned.
float ScrollMapGenerator::CompletionPercent() {
  ScrollMap* map = Map.get();
  PlayerMovement* character = player.get();
  const ScrollTile* current = character ? AsTile(character->CurrentTile()) : nullptr;
  // A layout of five entries or fewer has no distance to complete.
  if (map && current && map->NavSize() > 0)
    completionPercent = (static_cast<float>(current->Index()) + character->JumpPosition() / tileSize) /
                        static_cast<float>(map->NavSize());
  return completionPercent;
}

float ScrollMapGenerator::BestCompletionPercent() const {
  const ScrollMap* map = Map.get();
  return map ? Quillon::PersistentData::GetFloat(BEST_KEY + map->GetName(), 0.0f) : 0.0f;
}

// --- Row generation ------------------------------------------------------------

void ScrollMapGenerator::Generate() {
  // offset is the generator's placement in the scene, so a negative z there starts the row behind
  // the character.
  transform().SetPosition(Origin + offset);
  const float worldZ = transform().position().z;
  // The row holds about TileSpawnCount tiles (ahead of the character, and the
  // few behind it until they are recycled): room for twice that, so that the
  // list never grows during the run.
  tiles.reserve(static_cast<size_t>(std::max(0, 2 * TileSpawnCount())));
  // Slots behind world z = 0 get the empty tile and use up no layout entry. With the generator at
  // z = -4 and tileSize 2, slots 0 and 2 are empty and slot 4, at world z = 0, takes the first
  // entry.
  for (float s = 0; s < generationPoint.z; s += tileSize) GenerateTile(s < -worldZ, engine::Vector3{0, 0, s});
  // On a rebuild the old character has already been destroyed, so the run lets go of it before a
  // new one is created.
  if (ScrollMap* run = ScrollMap::Current()) run->SetPlayer(nullptr);
  if (engine::SceneObject* characterTemplate = playerTemplate.get()) {
    // Placed from Origin without offset, so the character does not move back with the start of the
    // row.
    engine::SceneObject& character = engine::World::Current().objects().Instantiate(
        *characterTemplate, Origin + characterTemplate->transform().localPosition(), transform().rotation());
    player = character.GetComponent<PlayerMovement>();
  }
  // Restores the theme's speed after the rises of the last run or the stop made by OnPlayerShoot.
  if (const ScrollTheme* theme = Theme.get()) scrollSpeed = theme->scrollSpeed;
  if (engine::SceneObject* intro = introTemplate.get())
    engine::World::Current().objects().Instantiate(*intro, intro->transform().localPosition() + Origin,
                                                   kUnrotated);
}

// Without localPosition the tile goes one slot beyond lastTile. Each early return leaves index,
// lastTile and tiles untouched, so the same entry is tried again at the next call.
void ScrollMapGenerator::GenerateTile(bool explicitTile, std::optional<engine::Vector3> localPosition) {
  ScrollMap* map = Map.get();
  Quillon::TemplateConnection* kind = explicitTile ? emptyTile.get() : (map ? map->GetTile(index) : nullptr);
  if (!kind) return;  // the row has ended
  const engine::Vector3 position =
      localPosition ? transform().TransformPoint(*localPosition) : TileGenerationPoint();
  engine::SceneObject* kindTemplate = kind->Template();
  Quillon::Pooling::Poolable* pooled =
      kindTemplate ? kindTemplate->GetComponent<Quillon::Pooling::Poolable>() : nullptr;
  if (!pooled) {
    engine::Log::Error("Tile kind " + kind->GetName() + " has no pooled template");
    return;
  }
  Quillon::Pooling::Poolable* spawned = Quillon::Pooling::PoolManager::Spawn(*pooled, position, kUnrotated);
  if (!spawned) return;  // the pool has reported that it is exhausted; the entry waits for the next slot
  ScrollTile* tile = spawned->GetComponent<ScrollTile>();
  if (!tile) {
    engine::Log::Error("Tile kind " + kind->GetName() + " has no ScrollTile on its template");
    spawned->Kill();
    return;
  }
  // Set for empty tiles too, since the next position is measured from here even when the tile is
  // not listed in tiles.
  lastTile = tile;
  tile->Initialize(kind, index);
  if (!IsEmptyKind(*kind)) tiles.emplace_back(tile);
  // Only layout entries advance index; the empty tiles laid behind the start must not shift the
  // layout.
  if (!explicitTile) ++index;
}

// --- Scrolling -----------------------------------------------------------------

void ScrollMapGenerator::Update() {
  if (!Map) return;
  const ScrollMap* run = ScrollMap::Current();
  if (!run || !run->Playing()) return;
  Scroll();
}

// Works in two phases: first every object takes its step and those behind the bounds are recycled
// or wrapped, then the freed slots are refilled at the far end.
void ScrollMapGenerator::Scroll() {
  const engine::Vector3 step = ScrollAmount();
  const engine::Vector3 backgroundStep = step + BackgroundScrollAmount();
  // World z of the rear face of the bounds: centre z 5 and size z 20 put it at -5.
  const float backFace = transform().TransformPoint(center).z - size.z * 0.5f;
  const float generatorZ = transform().position().z;
  const float wrapTo = transform().TransformPoint(generationPoint).z;
  // Objects leave the list while it is walked (a recycled tile is disabled by
  // its pool): the pass walks a copy, kept between frames so it allocates nothing.
  pass_.assign(scrollObjects().begin(), scrollObjects().end());
  int32_t recycled = 0;
  for (const engine::Ref<ScrollObject>& ref : pass_) {
    ScrollObject* object = ref.get();
    // An object destroyed since the copy was made reads as null here.
    if (!object) continue;
    engine::Transform& placement = object->transform();
    placement.SetPosition(placement.position() + (object->isBackground ? backgroundStep : step));
    const engine::Vector3 position = placement.position();
    // Objects behind the bounds that are neither tiles nor looping are left alone: they stay
    // registered and keep moving back.
    if (position.z > backFace) continue;
    if (auto* tile = dynamic_cast<ScrollTile*>(object)) {
      auto listed = std::find(tiles.begin(), tiles.end(), tile);
      // The entry goes before Kill, because the pool can hand the same tile out again for a later
      // slot and tiles would then list it in its old place as well. Empty tiles are not found here
      // but still count as recycled.
      if (listed != tiles.end()) tiles.erase(listed);
      tile->Kill();
      ++recycled;
    } else if (object->looping) {
      // Keeps the overshoot, so wrapped objects hold their spacing: with the generator at z = -4
      // and wrapTo 16, an object at -5 leaves a remainder of -1 and lands at 15.
      placement.SetPosition({position.x, position.y, std::fmod(position.z, generatorZ) + wrapTo});
      object->Loop();
    }
  }
  // The replacements are spawned once every object has taken its step, so each
  // lands exactly one slot beyond the tile before it.
  for (int32_t i = 0; i < recycled; ++i) GenerateTile(false, std::nullopt);
}

// --- Speed, completion, score ----------------------------------------------------

void ScrollMapGenerator::IncreaseScrollSpeed(float scrollSpeedIncrement) {
  // Without a theme there is no base speed to clamp against, so nothing changes and no callback
  // fires.
  const ScrollTheme* theme = Theme.get();
  if (!theme) return;
  const float base = theme->scrollSpeed;
  // The speed stays between base and base + maxSpeedAdditive, which must not be negative. With
  // base 2 and a limit of 0.5, 2.4 + 0.2 is cut to 2.5 and the multiplier becomes 1.25.
  scrollSpeed = std::clamp(scrollSpeed + scrollSpeedIncrement, base, base + maxSpeedAdditive);
  speedMultiplier_ = base > 0 ? scrollSpeed / base : 1.0f;
  // Invoked after both values are set, so listeners read the new multiplier; it also fires when
  // the clamp left the speed as it was.
  OnSpeedChanged.Invoke();
}

// Only the speed changes: the multiplier keeps its value, and the next Generate brings the theme's
// speed back.
void ScrollMapGenerator::OnPlayerShoot() { scrollSpeed = 0; }

// Call it while the character still exists, since CompletionPercent reads its current tile. The
// top score is saved even when no map is set.
void ScrollMapGenerator::SaveScore() {
  ScrollTheme* theme = Theme.get();
  if (theme && score) theme->SaveScore(score->Value());
  ScrollMap* map = Map.get();
  if (!map) return;
  const float completion = CompletionPercent();
  if (BestCompletionPercent() < completion)
    Quillon::PersistentData::SetFloat(BEST_KEY + map->GetName(), completion);
}

// --- Stages ----------------------------------------------------------------------

void ScrollMapGenerator::StartGame() {
  if (ScrollTile* first = StartTile()) first->Bounce(true);
  if (LevelControl* level = LevelControl::Selected()) level->StartGame();
}

// OnStop comes last, so its listeners find the selected level already stopped.
void ScrollMapGenerator::StopGame() {
  if (LevelControl* level = LevelControl::Selected()) level->StopGame();
  OnStop.Invoke();
}

// Empties the list first, then puts reuseable objects back in their old order and kills the rest.
// The copy is needed because Deregister erases from the very list that scrollObjects returns by
// reference.
void ScrollMapGenerator::CleanScrollObjects() {
  std::vector<engine::Ref<ScrollObject>> objects = scrollObjects();
  for (const engine::Ref<ScrollObject>& ref : objects)
    if (ScrollObject* object = ref.get()) ScrollObjectList::Deregister(*object);
  tiles.clear();
  for (const engine::Ref<ScrollObject>& ref : objects) {
    ScrollObject* object = ref.get();
    if (!object) continue;
    if (object->reuseable) Register(*object);
    else object->Kill();
  }
}

// Destroyed at once rather than queued, so the old character is gone before Generate creates the
// next.
void ScrollMapGenerator::DestroyPlayer() {
  if (PlayerMovement* character = player.get())
    engine::World::Current().objects().DestroyImmediate(character->gameObject());
  player = nullptr;
}

void ScrollMapGenerator::Next() {
  index = 0;
  CleanScrollObjects();
  DestroyPlayer();
  transform().SetPosition(offset);
  speedMultiplier_ = 1;
  // Read again because the theme's stored level index may have moved on since the last build;
  // without a theme the current Map is played again.
  if (ScrollTheme* theme = Theme.get()) Map = theme->CurrentLevel();
  Generate();
  if (LevelControl* level = LevelControl::Selected()) level->NextGame();
}

void ScrollMapGenerator::Continue() {
  ScrollMap* map = Map.get();
  // Must be read before the clean-up, which empties tiles and destroys the character that NextTile
  // depends on.
  const ScrollTile* next = NextTile();
  // Leaves at least six entries to play: a layout of 40 resumes at 34 at the latest, even when the
  // next tile is 37. Layouts of six or fewer start from 0.
  const int32_t resumeLimit = map ? std::max(map->Size() - 6, 0) : 0;
  index = std::clamp(next ? next->Index() : 0, 0, resumeLimit);
  CleanScrollObjects();
  DestroyPlayer();
  transform().SetPosition(offset);
  speedMultiplier_ = 1;
  ScrollTheme* theme = Theme.get();
  if (theme) Map = theme->CurrentLevel();
  Generate();
  // The run resumes on plain centre tiles, unless the first tiles are the end of the level.
  Quillon::TemplateConnection* centerTile = theme ? theme->centerTile.get() : nullptr;
  engine::SceneObject* centerTemplate = centerTile ? centerTile->Template() : nullptr;
  Quillon::Pooling::Poolable* centerPooled =
      centerTemplate ? centerTemplate->GetComponent<Quillon::Pooling::Poolable>() : nullptr;
  // Covers the first two non-empty tiles only. A shoot or finish tile keeps its place, and a
  // failed spawn keeps the old tile.
  for (size_t i = 0; i < 2 && i < tiles.size() && centerPooled; ++i) {
    ScrollTile* old = tiles[i].get();
    if (!old || dynamic_cast<ShootTile*>(old) || dynamic_cast<FinishTile*>(old)) continue;
    Quillon::Pooling::Poolable* spawned = Quillon::Pooling::PoolManager::Spawn(
        *centerPooled, old->transform().position(), old->transform().rotation());
    ScrollTile* replacement = spawned ? spawned->GetComponent<ScrollTile>() : nullptr;
    if (!replacement) continue;
    // Takes over the old index, so completion and a later Continue still count from the right
    // layout entry.
    replacement->Initialize(centerTile, old->Index());
    // The next slot is measured from lastTile, so it must not be left on a tile about to be
    // killed.
    if (lastTile == old) lastTile = replacement;
    old->Kill();
    tiles[i] = replacement;
  }
  if (PlayerMovement* character = player.get())
    character->Continue(tiles.size() > 0 ? tiles[0].get() : nullptr,
                        tiles.size() > 1 ? tiles[1].get() : nullptr);
  if (LevelControl* level = LevelControl::Selected()) level->NextGame();
}

// Ends like Next but builds nothing; with Map null, Update returns early until a new map is set.
void ScrollMapGenerator::CleanUp() {
  index = 0;
  CleanScrollObjects();
  DestroyPlayer();
  Map = nullptr;
  Theme = nullptr;
  transform().SetPosition(offset);
  speedMultiplier_ = 1;
  if (LevelControl* level = LevelControl::Selected()) level->ExitGame();
}

// --- Registration of scroll objects ------------------------------------------------

void ScrollMapGenerator::Register(ScrollObject& obj) { ScrollObjectList::Register(obj); }
void ScrollMapGenerator::Deregister(ScrollObject& obj) { ScrollObjectList::Deregister(obj); }
const std::vector<engine::Ref<ScrollObject>>& ScrollMapGenerator::scrollObjects() {
  return ScrollObjectList::Objects();
}

// --- Lifecycle -------------------------------------------------------------------

void ScrollMapGenerator::Awake() {
  Singleton::Awake();
  // Taken before Generate first moves the generator; later rebuilds all start from this placement.
  offset = transform().position();
  speedMultiplier_ = 1;
  // The back pointer is set before the run is published, since most of Run's answers dereference
  // it unchecked.
  run_.generator = this;
  PlayerRun::SetCurrent(&run_);
}

void ScrollMapGenerator::OnDestroy() {
  // Clears the current run only if it is still this one, so a run set by another generator stays
  // in place.
  if (PlayerRun::Current() == &run_) PlayerRun::SetCurrent(nullptr);
}

// --- The character's view of the run -----------------------------------------------

bool ScrollMapGenerator::Run::Playing() {
  const ScrollMap* run = ScrollMap::Current();
  return run && run->Playing();
}
void ScrollMapGenerator::Run::StartGame() {
  if (ScrollMap* run = ScrollMap::Current()) run->StartGame();
}
void ScrollMapGenerator::Run::LoseGame() {
  if (ScrollMap* run = ScrollMap::Current()) run->LoseGame();
}
RowTile* ScrollMapGenerator::Run::StartTile() { return generator->StartTile(); }
RowTile* ScrollMapGenerator::Run::NextTile() { return generator->NextTile(); }
RowTile* ScrollMapGenerator::Run::GetTileAfter(RowTile* tile) {
  return generator->GetTileAfter(AsTile(tile));
}
float ScrollMapGenerator::Run::TileSize() { return generator->tileSize; }
float ScrollMapGenerator::Run::RowX() { return generator->transform().position().x; }
// Without a theme the current speed serves as the base.
float ScrollMapGenerator::Run::BaseScrollSpeed() {
  const ScrollTheme* theme = generator->Theme.get();
  return theme ? theme->scrollSpeed : generator->scrollSpeed;
}
float ScrollMapGenerator::Run::SpeedMultiplier() { return generator->SpeedMultiplier(); }
engine::CallbackList<>& ScrollMapGenerator::Run::OnSpeedChanged() { return generator->OnSpeedChanged; }
engine::Vector3 ScrollMapGenerator::Run::ScrollAmount() { return generator->ScrollAmount(); }
bool ScrollMapGenerator::Run::AllowTappingControl() {
  return Quillon::DataBinding::DataBindingManager::Get<bool>(kAllowTappingControlKey);
}

// Exposes the settings and stage operations by name; running state such as tiles, index and
// lastTile is not registered.
REFLECT_TYPE(ScrollMapGenerator, engine::Component) {
  type.Field("Map", &ScrollMapGenerator::Map);
  type.Field("Theme", &ScrollMapGenerator::Theme);
  type.Field("Origin", &ScrollMapGenerator::Origin);
  type.Field("playerTemplate", &ScrollMapGenerator::playerTemplate);
  type.Field("introTemplate", &ScrollMapGenerator::introTemplate);
  type.Field("score", &ScrollMapGenerator::score);
  type.Field("scrollSpeed", &ScrollMapGenerator::scrollSpeed);
  type.Field("tileSize", &ScrollMapGenerator::tileSize);
  type.Field("maxSpeedAdditive", &ScrollMapGenerator::maxSpeedAdditive);
  type.Field("generationPoint", &ScrollMapGenerator::generationPoint);
  type.Field("center", &ScrollMapGenerator::center);
  type.Field("size", &ScrollMapGenerator::size);
  type.Field("emptyTile", &ScrollMapGenerator::emptyTile);
  type.Operation<&ScrollMapGenerator::Generate>("Generate");
  type.Operation<&ScrollMapGenerator::StartGame>("StartGame");
  type.Operation<&ScrollMapGenerator::StopGame>("StopGame");
  type.Operation<&ScrollMapGenerator::OnPlayerShoot>("OnPlayerShoot");
  type.Operation<&ScrollMapGenerator::IncreaseScrollSpeed>("IncreaseScrollSpeed");
  type.Operation<&ScrollMapGenerator::SaveScore>("SaveScore");
  type.Operation<&ScrollMapGenerator::Next>("Next");
  type.Operation<&ScrollMapGenerator::Continue>("Continue");
  type.Operation<&ScrollMapGenerator::CleanUp>("CleanUp");
}
