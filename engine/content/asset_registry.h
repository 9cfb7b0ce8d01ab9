#pragma once
// The owner of assets for the life of the application: assets enter once,
// are found by name and by key id, and are destroyed only with the registry.
// The application's registry is a service of its world
// (`World::Service<AssetRegistry>()`).
// Names are unique; when two assets carry the same key id the first one to
// enter is the one found by that id (the key system reports the clash).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AssetRegistry {
 public:
  AssetRegistry() = default;
  ~AssetRegistry();
  AssetRegistry(const AssetRegistry&) = delete;
  AssetRegistry& operator=(const AssetRegistry&) = delete;

  // Takes the asset, indexes it by name and key id and calls its Awake.
  // Throws std::invalid_argument when its name is empty or already taken.
  Asset& Add(std::unique_ptr<Asset> asset);
  template <class T, class... Args>
  T& Create(std::string name, Args&&... args) {
    auto asset = std::make_unique<T>(std::forward<Args>(args)...);
    asset->SetName(std::move(name));
    return static_cast<T&>(Add(std::move(asset)));
  }

  Asset* Find(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }
  Asset* FindByKeyId(int32_t id) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  // Every asset of class T, in the order they entered.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (auto& asset : assets_)
      if (auto* t = dynamic_cast<T*>(asset.get())) out.push_back(t);
    return out;
  }
  size_t size() const { return assets_.size(); }

 private:
  std::vector<std::unique_ptr<Asset>> assets_;
  std::map<std::string, Asset*, std::less<>> byName_;
  std::unordered_map<int32_t, Asset*> byKeyId_;
};

}  // namespace engine
