#pragma once
// InputHandler: runs its reactions in a frame in which the named button went
// down, while input is on.
#include <string>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"

namespace Quillon::Inputs {

class InputHandler : public engine::ComponentOf<InputHandler> {
 public:
  std::string inputKey = "Fire1";
  engine::ReactionList inputAction;

  void Update() override;
};

}  // namespace Quillon::Inputs
