#pragma once
// Assets: engine objects that are not scene objects — keys, collections,
// settings, clips. They belong to an AssetRegistry for the life of the
// application and are found there by name and by key id.
//
// Concrete assets derive from AssetOf<Self, Base = Asset>, which gives them
// their type name.
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine {

class Asset : public Object {
 public:
  Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;
  ~Asset() override;

  std::string_view TypeName() const override { return "Asset"; }

  // The stable id by which saved data and other assets refer to this asset;
  // 0 when it has none. Read when the asset enters its registry.
  virtual int32_t KeyId() const { return 0; }

  // Called once, when the asset enters its registry (after a document's
  // field values have been written).
  virtual void Awake() {}
};

namespace detail {
const char* AssetTypeName(const std::type_info& type);
}

template <class Self, class Base = Asset>
class AssetOf : public Base {
 public:
  using Base::Base;
  std::string_view TypeName() const override { return detail::AssetTypeName(typeid(Self)); }
};

}  // namespace engine
