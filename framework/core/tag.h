#pragma once
// Tags: small rule assets run against the template object of a
// TemplateConnection (for example "unlock this entity once a rank is
// reached"). A tag belongs to one connection and can be switched off.
#include <string>
#include <typeinfo>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/scene_object.h"
#include "framework/values/any_value.h"

namespace Quillon {

class TemplateConnection;

class Tag : public engine::Asset {
 public:
  engine::Ref<TemplateConnection> owner;
  bool enabled = true;

  std::string_view TypeName() const override;

  // Sets the owner and names the tag asset after its own type.
  void Initialize(TemplateConnection& connection);
  // Runs the tag when it is enabled.
  void RunTag(TemplateConnection& connection, engine::SceneObject& obj);

 protected:
  virtual void Run(TemplateConnection& connection, engine::SceneObject& obj) = 0;

  // The component of type T on `obj`. Without one, logs "Trying to apply tag
  // of type <tag type> but it does not contain a component of type <T>" and
  // answers false.
  template <class T>
  bool GetComponent(engine::SceneObject& obj, T*& component) const {
    component = obj.GetComponent<T>();
    if (component) return true;
    engine::Log::Error("Trying to apply tag of type " + std::string(TypeName()) +
                       " but it does not contain a component of type " +
                       engine::detail::DemangledName(typeid(T)));
    return false;
  }
};

}  // namespace Quillon
