#pragma once
// Messages by key: a MessageReceiver runs its reactions when triggered with
// its own key (exact, case-sensitive); a MessageBroadcaster forwards every
// key to the active receivers on its object and below it, gathered when it
// is created, and runs no reactions of its own.
#include <string>
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"

namespace Quillon::Events {

class MessageReceiver : public engine::ComponentOf<MessageReceiver> {
 public:
  std::string key;
  engine::ReactionList onTrigger;

  virtual void TriggerMessage(const std::string& messageKey);
};

class MessageBroadcaster : public engine::ComponentOf<MessageBroadcaster, MessageReceiver> {
 public:
  std::vector<engine::Ref<MessageReceiver>> recievers;

  void Awake() override { Initialize(); }
  // Gathers the active receivers of its object and descendants but itself.
  void Initialize();
  void TriggerMessage(const std::string& messageKey) override;
};

}  // namespace Quillon::Events
