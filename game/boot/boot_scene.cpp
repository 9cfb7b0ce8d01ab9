#include "game/boot/boot_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/routine/routine.h"
#include "engine/storage/sqlite_preference_store.h"
#include "engine/time/time.h"
#include "framework/core/application_manager.h"
#include "framework/core/asset_manager.h"
#include "framework/core/key.h"
#include "framework/persistence/persistent_data.h"
#include "game/boot/boot_view.h"
#include "game/run/level_run.h"
#include "game/screens/game_screens.h"
#include "game/screens/level_runs.h"
#include "game/screens/practice_runs.h"

namespace bouncer {
namespace {

// Bounces its object on a parabola, one bounce per period, and counts the
// bounces in the preference store so that a restart shows saved progress.
class PlaceholderBouncer : public engine::ComponentOf<PlaceholderBouncer> {
 public:
  float period = 0.5f;
  float height = 2.0f;
  int bounces = 0;

  void Start() override {
    bounces = Quillon::PersistentData::GetInt("BootBounces", 0);
    StartRoutine(Bounce());
  }

 private:
  engine::Routine Bounce() {
    for (;;) {
      float t = 0;
      while (t < period) {
        t += engine::Time::DeltaTime();
        const float x = std::min(t / period, 1.0f);
        transform().SetLocalPosition({0, 0.45f + 4 * height * x * (1 - x), 0});
        co_await engine::NextFrame{};
      }
      ++bounces;
      Quillon::PersistentData::SetInt("BootBounces", bounces);
    }
  }
};

}  // namespace

void InstallPreferenceStore(engine::World& world) {
  const std::string path = engine::PreferenceStoreFile(world.platform().persistentDataPath);
  world.SetPreferenceStore(std::make_unique<engine::SqlitePreferenceStore>(path));
}

void RunStartUpHooks(engine::World&) {
  Quillon::AssetManager::Initialize();
  Quillon::Key::InvokeOnKeysReady([] {
    engine::Log::Info("Keys ready: " + std::to_string(Quillon::Key::AllKeys().size()) + " registered");
  });
}

void AddBootScene(engine::World& world, int targetFrameRate, BootContent content) {
  world.scenes().AddSceneToBuild(kBootScene, [targetFrameRate, content](engine::Scene&) {
    engine::SceneObject& app = engine::SceneObject::Create("Application");
    app.AddComponent<Quillon::ApplicationManager>().targetFrameRate = targetFrameRate;
    app.AddComponent<Quillon::AssetManager>();
    engine::World::Current().objects().DontDestroyOnLoad(app);
    if (content == BootContent::Game) {
      // The shipped theme's levels, from the saved progress on; each run
      // brings the theme's music. Without the theme, the practice row.
      std::string error;
      if (ScrollTheme* theme = LoadShippedTheme(error)) {
        BuildGameScreens(LevelRuns(*theme), CurrentLevelIndex(*theme));
        return;
      }
      engine::Log::Error("No level to play (" + error + "); playing the practice row");
      BuildGameScreens(PracticeRuns(false));
      // The practice row has no music of its own: the first theme's, mixed
      // by its own synced mixer.
      if (const engine::SceneObject* music = Quillon::AssetManager::Content().FindTemplate("Theme1Music"))
        engine::World::Current().objects().Instantiate(*music, &engine::SceneObject::Create("Music"));
    } else {
      // Automatic play builds its runs beside the placeholder, each with its
      // theme's music: no other music plays over theirs or drives their beat.
      engine::SceneObject& ball = engine::SceneObject::Create("Placeholder");
      PlaceholderBouncer& bouncer = ball.AddComponent<PlaceholderBouncer>();
      BuildBootView(ball, &bouncer.bounces);
    }
  });
}

}  // namespace bouncer
