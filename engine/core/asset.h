#pragma once
// Assets: engine objects that are not scene objects — keys, collections,
// settings, clips. They belong to an AssetRegistry for the life of the
// application and are found there by name and by key id.
//
// Concrete assets derive from AssetOf<Self, Base = Asset>, which gives them
// their type name.
#include <cstdint>
#include <string>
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

  // Called by the content loader once every field of the asset's document is
  // written, before the asset enters its registry: an asset whose fields
  // must agree with each other answers false, with the path of the field at
  // fault below the document's "fields" (empty: the fields as a whole) and
  // the problem, and its document fails.
  virtual bool OnFieldsWritten(std::string& /*field*/, std::string& /*message*/) { return true; }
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
