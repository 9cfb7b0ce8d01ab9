/*
 * Converts pointer position into a steering value on a named virtual axis, and starts the run on
 * the first touch that counts. Enabling finds or registers the axis and resets the delay and the
 * started flag; each Update then reads the pointer, checks area and delay, and writes the axis;
 * disabling removes the axis. Steering has two modes, chosen when the pad is enabled: absolute
 * position on the screen, or distance dragged from the press.
 */
#include "game/run/axis_touch_pad.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "engine/world/world.h"
#include "game/run/player_run.h"

namespace {
float Now() { return static_cast<float>(engine::Time::GameTime()); }
engine::Input& EngineInput() { return engine::World::Current().input(); }
}  // namespace

void AxisTouchPad::Tap() { startPositionX = EngineInput().pointer().position.x; }

// The left and bottom edges belong to the pad, the right and top ones do not: a pad at x 0 with
// width 100 takes 0 up to, but not including, 100.
bool AxisTouchPad::Contains(const engine::Vector2& point) const {
  const engine::Platform& platform = engine::World::Current().platform();
  const float width = screenRect.z > 0 ? screenRect.z : static_cast<float>(platform.screenWidth);
  const float height = screenRect.w > 0 ? screenRect.w : static_cast<float>(platform.screenHeight);
  return point.x >= screenRect.x && point.x < screenRect.x + width && point.y >= screenRect.y &&
         point.y < screenRect.y + height;
}

// An axis already registered under this name is reused, and set to 0 so that no old steering
// carries over. The control mode is read here once, so a change in the run takes effect at the
// next enabling.
void AxisTouchPad::OnEnable() {
  PlayerRun* run = PlayerRun::Current();
  allowTappingControl = run && run->AllowTappingControl();
  engine::VirtualInput& axes = EngineInput().virtualInput();
  m_HorizontalVirtualAxis = axes.FindAxis(axisName);
  if (!m_HorizontalVirtualAxis) m_HorizontalVirtualAxis = axes.RegisterAxis(axisName);
  m_HorizontalVirtualAxis->Update(0);
  if (tutorial) tutorial->SetActive(true);
  timer = Now();
  playing = false;
}

void AxisTouchPad::OnDisable() {
  engine::VirtualInput& axes = EngineInput().virtualInput();
  if (axes.AxisExists(axisName)) axes.UnregisterAxis(axisName);
}

void AxisTouchPad::Update() {
  const engine::PointerState& pointer = EngineInput().pointer();
  // Letting go does not centre the axis; it keeps the last value written.
  if (!pointer.held) {
    m_Dragging = false;
    return;
  }
  m_Dragging = Contains(pointer.position);
  if (!m_Dragging) return;
  // Comes before the delay test, so a press made during the delay still anchors the drag. If it is
  // held until the delay has passed, it starts the run without a new press.
  if (pointer.pressed) startPositionX = pointer.position.x;
  if (Now() - timer <= minTouchDelay) return;
  if (!playing) {
    playing = true;
    if (PlayerRun* run = PlayerRun::Current()) run->StartGame();
    if (tutorial) tutorial->SetActive(false);
  }
  const float screenWidth = static_cast<float>(engine::World::Current().platform().screenWidth);
  // On a screen 1000 wide, tapping at 750 gives 0.75 * 2 - 1 = 0.5, with the centre as 0. Dragging
  // from 400 to 600 gives 0.2. At sensitivity 1.5 these become 0.75 and 0.3.
  const float b = allowTappingControl ? pointer.position.x / screenWidth * 2 - 1
                                      : (pointer.position.x - startPositionX) / screenWidth;
  value = b * sensitivity;
  // Only the axis is clamped; `value` keeps the unclamped figure.
  if (m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(std::clamp(value, -1.0f, 1.0f));
}

REFLECT_TYPE(AxisTouchPad, engine::Component) {
  type.Field("axisName", &AxisTouchPad::axisName);
  type.Field("sensitivity", &AxisTouchPad::sensitivity);
  type.Field("minTouchDelay", &AxisTouchPad::minTouchDelay);
  type.Field("tutorial", &AxisTouchPad::tutorial);
  type.Field("screenRect", &AxisTouchPad::screenRect);
  type.ReadOnly("value", [](const AxisTouchPad& p) { return p.value; });
  type.ReadOnly("playing", [](const AxisTouchPad& p) { return p.playing; });
  type.Operation<&AxisTouchPad::Tap>("Tap");
}
