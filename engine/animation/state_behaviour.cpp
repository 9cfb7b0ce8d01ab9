#include "engine/animation/state_behaviour.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, StateBehaviourFactory, std::less<>>& Factories() {
  static std::map<std::string, StateBehaviourFactory, std::less<>> factories;
  return factories;
}
}  // namespace

void RegisterStateBehaviour(std::string name, StateBehaviourFactory factory) {
  Factories()[std::move(name)] = std::move(factory);
}

bool IsStateBehaviourRegistered(std::string_view name) { return Factories().find(name) != Factories().end(); }

std::unique_ptr<StateBehaviour> CreateStateBehaviour(std::string_view name) {
  auto it = Factories().find(name);
  if (it == Factories().end() || !it->second) return nullptr;
  return it->second();
}

}  // namespace engine
