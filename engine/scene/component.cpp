#include "engine/scene/component.h"

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include <cxxabi.h>

#include "engine/core/log.h"
#include "engine/routine/routine.h"
#include "engine/world.h"

namespace engine {

namespace detail {
const char* DemangledName(const std::type_info& type) {
  static std::unordered_map<std::type_index, std::string> names;
  auto it = names.find(type);
  if (it != names.end()) return it->second.c_str();
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  return names.emplace(type, std::move(name)).first->second.c_str();
}
}  // namespace detail

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() { MarkDead(); }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* world = World::TryCurrent();
  if (!world || !owner_ || !owner_->activeInHierarchy()) return;
  if (enabled) world->ActivateComponent(*this);
  else world->DeactivateComponent(*this, false);
}

RoutineRef Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy() || destroyQueued_) {
    Log::Error("Routine couldn't be started because the object '" +
               (owner_ ? owner_->GetName() : std::string("?")) + "' is inactive!");
    return {};
  }
  return World::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineRef& routine) { World::Current().routines().Stop(routine); }

void Component::StopAllRoutines() {
  if (routineCount_ > 0) World::Current().routines().StopAll(*this);
}

uint64_t Component::Invoke(std::function<void()> action, float seconds) {
  return World::Current().Invoke(*this, std::move(action), seconds);
}

uint64_t Component::InvokeRepeating(std::function<void()> action, float seconds, float repeatRate) {
  return World::Current().Invoke(*this, std::move(action), seconds, repeatRate);
}

void Component::CancelInvoke(uint64_t id) { World::Current().CancelInvoke(id); }
void Component::CancelInvoke() { World::Current().CancelInvokes(*this); }
bool Component::IsInvoking() const { return invokeCount_ > 0; }

}  // namespace engine
