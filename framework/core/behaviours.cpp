/*
 * Runs the timing of FastBehaviour and the sibling look-up of CacheBehaviour. OnEnable derives an
 * offset from the game time, and Update adds it whenever it schedules the next IntervalUpdate.
 * Cache files one component reference per type, which GetCachedComponent later reads.
 */
#include "framework/core/behaviours.h"

#include <cmath>
#include <cstdlib>

#include <cxxabi.h>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"

namespace Quillon {

void FastBehaviour::OnEnable() {
  const float now = static_cast<float>(engine::Time::GameTime());
  // Enabled at 7.25 s with an interval of 2, the offset is 1.25. The test for a positive interval
  // keeps fmod from dividing by zero, which would give NaN.
  updateOffset = updateInterval > 0 ? std::fmod(now, updateInterval) : 0;
  NewOnEnable();
}

void FastBehaviour::Update() {
  const float now = static_cast<float>(engine::Time::GameTime());
  if (now > updateTime) {
    updateTime = now + updateInterval + updateOffset;
    IntervalUpdate();
  }
  NewUpdate();
}

void CacheBehaviour::Cache(std::type_index key) {
  if (cache_.count(key)) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(key.name(), nullptr, nullptr, &status);
    const std::string typeName = status == 0 && demangled ? demangled : key.name();
    // __cxa_demangle allocates with malloc, so the buffer is freed here, after typeName has copied
    // it; free accepts null.
    std::free(demangled);
    engine::Log::Warning(gameObject().GetName() + " is already caching an object of type " + typeName);
    return;
  }
  engine::Component* found = nullptr;
  const engine::SceneObject& object = gameObject();
  for (size_t i = 0; i < object.componentCount(); ++i) {
    const engine::Component& component = object.GetComponentAt(i);
    // Compares the dynamic type exactly, so a component of a derived class does not match.
    if (std::type_index(typeid(component)) == key) {
      found = &object.GetComponentAt(i);
      break;
    }
  }
  // An empty reference is stored too, so a failed search counts as cached and is not repeated.
  cache_.emplace(key, engine::Ref<engine::Component>(found));
}

REFLECT_TYPE(FastBehaviour, engine::Component) {
  type.Field("updateInterval", &FastBehaviour::updateInterval);
}

REFLECT_TYPE(UpdatingBehaviour, engine::Component) {
  type.Field("updateMethod", &UpdatingBehaviour::updateMethod);
}

REFLECT_TYPE(CacheBehaviour, engine::Component) { type.Field("debug", &CacheBehaviour::debug); }

}  // namespace Quillon
