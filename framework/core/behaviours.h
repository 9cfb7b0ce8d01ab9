#pragma once
// Three small component bases:
//   FastBehaviour      work at a fixed interval, spread apart by a per-instance offset
//   UpdatingBehaviour  work in one chosen update phase
//   CacheBehaviour     cached look-up of sibling components
// Concrete classes derive as ComponentOf<Concrete, FastBehaviour> etc.
#include <typeindex>
#include <unordered_map>

#include "engine/world/world.h"

namespace Quillon {

class FastBehaviour : public engine::Component {
 public:
  float updateInterval = 1;
  float updateTime = 0;
  float updateOffset = 0;

  virtual void IntervalUpdate() = 0;
  virtual void NewOnEnable() {}
  virtual void NewUpdate() {}
  float GetUpdateInterval() const { return updateInterval; }
  void SetUpdateInterval(float interval) { updateInterval = interval; }

  void OnEnable() override;
  void Update() override;
};

enum class UpdateMethod { Update = 0, PhysicsStep = 1, AfterUpdate = 2, None = 3 };

class UpdatingBehaviour : public engine::Component {
 public:
  UpdateMethod updateMethod = UpdateMethod::Update;
  virtual void ElectedUpdate() = 0;

  void Update() override {
    if (updateMethod == UpdateMethod::Update) ElectedUpdate();
  }
  void FixedUpdate() override {
    if (updateMethod == UpdateMethod::PhysicsStep) ElectedUpdate();
  }
  void LateUpdate() override {
    if (updateMethod == UpdateMethod::AfterUpdate) ElectedUpdate();
  }
};

class CacheBehaviour : public engine::Component {
 public:
  bool debug = false;

  engine::Transform& CachedTransform() const { return transform(); }

  template <class T>
  void Cache() {
    Cache(typeid(T));
  }
  // Stores the sibling component of exactly this type (or none).
  void Cache(const std::type_info& type) { Cache(std::type_index(type)); }
  void Cache(std::type_index type);
  template <class T>
  bool IsCached() const {
    return cache_.count(std::type_index(typeid(T))) > 0;
  }
  // The cached component for T, fetched and cached on first use; none when
  // what is cached is not a T.
  template <class T>
  T* GetCachedComponent() {
    auto it = cache_.find(std::type_index(typeid(T)));
    if (it == cache_.end()) {
      T* found = GetComponent<T>();
      cache_.emplace(std::type_index(typeid(T)), engine::Ref<engine::Component>(found));
      return found;
    }
    return dynamic_cast<T*>(it->second.get());
  }

  CacheBehaviour() = default;
  // A copy caches afresh from its own siblings.
  CacheBehaviour(const CacheBehaviour& other) : engine::Component(other), debug(other.debug) {}

 private:
  std::unordered_map<std::type_index, engine::Ref<engine::Component>> cache_;
};

}  // namespace Quillon
