#include "framework/core/behaviours.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/time/time.h"

namespace Quillon {

void FastBehaviour::OnEnable() {
  const float now = static_cast<float>(engine::Time::GameTime());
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

void CacheBehaviour::Cache(const std::type_info& type) {
  const std::type_index key(type);
  if (cache_.count(key)) {
    engine::Log::Warning(gameObject().GetName() + " is already caching an object of type " +
                         engine::detail::DemangledName(type));
    return;
  }
  engine::Component* found = nullptr;
  const engine::SceneObject& object = gameObject();
  for (size_t i = 0; i < object.componentCount(); ++i)
    if (std::type_index(typeid(object.GetComponentAt(i))) == key) {
      found = &object.GetComponentAt(i);
      break;
    }
  cache_.emplace(key, engine::Ref<engine::Component>(found));
}

}  // namespace Quillon
