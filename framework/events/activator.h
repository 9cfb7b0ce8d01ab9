#pragma once
// Activator: a panel shown and hidden by global events. Each show handler
// calls SetActive with the raise's argument, each hide handler SetInActive;
// a raise without argument (or with one that is not a boolean) shows or
// hides, a boolean false does the opposite.
#include <vector>

#include "framework/events/event_handlers.h"
#include "framework/ui/display_behaviour.h"

namespace Quillon::Events {

class Activator : public engine::ComponentOf<Activator, DisplayBehaviour> {
 public:
  std::vector<EventHandlerBasic> showHandlers;
  std::vector<EventHandlerBasic> hideHandlers;

  void Awake() override;
  void OnDestroy() override;

  // None, a non-boolean or true: Show; false: HideIfActive.
  void SetActive(const engine::Value& value);
  // None, a non-boolean or true: HideIfActive; false: Show.
  void SetInActive(const engine::Value& value);
};

}  // namespace Quillon::Events
