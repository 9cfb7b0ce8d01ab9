#pragma once
// LifecycleEvents: authored reactions run at moments of the component's
// life: creation, first frame, enabling, taken from a pool, disabling,
// destruction, returned to a pool.
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"
#include "framework/core/spawnable.h"

namespace Quillon::Events {

enum class LifecycleEventType : int {
  Create = 0,
  Start = 1,
  Enable = 2,
  OnSpawn = 3,
  Disable = 4,
  Destroy = 5,
  OnKill = 6
};

struct LifecycleEvent {
  LifecycleEventType eventType = LifecycleEventType::Create;
  engine::ReactionList lifecycleEvent;
};

class LifecycleEvents : public engine::ComponentOf<LifecycleEvents>, public ISpawnable {
 public:
  std::vector<LifecycleEvent> events;

  // Runs, in array order, the reactions of every entry of that type.
  void InvokeEvents(LifecycleEventType eventType);

  void Awake() override { InvokeEvents(LifecycleEventType::Create); }
  void Start() override { InvokeEvents(LifecycleEventType::Start); }
  void OnEnable() override { InvokeEvents(LifecycleEventType::Enable); }
  void OnDisable() override { InvokeEvents(LifecycleEventType::Disable); }
  void OnDestroy() override { InvokeEvents(LifecycleEventType::Destroy); }
  void OnSpawn() override { InvokeEvents(LifecycleEventType::OnSpawn); }
  void OnKill() override { InvokeEvents(LifecycleEventType::OnKill); }
};

}  // namespace Quillon::Events
