/*
 * Steers by itself towards the next tile. Each GetAxis call finds the target, draws an aiming
 * offset if the target is new, and moves the stored output one limited step, so a second call in
 * the same frame steps again.
 */
#include "game/run/test_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random_source.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"

namespace {
engine::Input& EngineInput() { return engine::World::Current().input(); }
}  // namespace

float TestInput::GetAxis(std::string_view /*axis*/) {
  PlayerRun* run = PlayerRun::Current();
  RowTile* next = run ? run->NextTile() : nullptr;
  // Without a run or a next tile the last output is held.
  if (!next) return input;
  if (targetTile.get() != next) {
    targetTile = next;
    engine::RandomSource& source =
        randomSource ? *randomSource : engine::World::Current().Service<engine::RandomService>().source();
    // Drawn once per target; a draw on each call would make the aim jitter.
    setTargetOffset = source.Range(targetOffset.x, targetOffset.y);
  }
  const float d = next->Position().x - run->RowX();
  const float sign = d < 0 ? -1.0f : 1.0f;
  // A positive offset aims short of the tile on either side: with offset 0.5 and track width 2, a
  // distance of 1.5 gives 0.5 and -1.5 gives -0.5. The result is not limited to ±1.
  const float target = (d - setTargetOffset * sign) / trackWidth;
  const float step = engine::Time::DeltaTime() * smooth;
  // The clamp needs a step of at least 0, so smooth must not be negative.
  input += std::clamp(target - input, -step, step);
  return input;
}

float TestInput::GetAxisRaw(std::string_view axis) { return EngineInput().GetAxisRaw(axis); }
bool TestInput::GetButton(std::string_view buttonName) { return EngineInput().GetButton(buttonName); }
bool TestInput::GetButtonDown(std::string_view buttonName) { return EngineInput().GetButtonDown(buttonName); }
bool TestInput::GetButtonUp(std::string_view buttonName) { return EngineInput().GetButtonUp(buttonName); }
engine::Vector2 TestInput::mousePosition() { return EngineInput().pointer().position; }

REFLECT_TYPE(TestInput, engine::Asset) {
  type.Field("trackWidth", &TestInput::trackWidth);
  type.Field("smooth", &TestInput::smooth);
  type.Field("targetOffset", &TestInput::targetOffset);
  type.ReadOnly("input", [](const TestInput& t) { return t.input; });
  type.Operation("OnEnable", [](TestInput& t) { t.OnEnable(); });
}
