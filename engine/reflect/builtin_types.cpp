// The engine's own types in the global registry: the roots that registered
// types derive from, and what reactions, messages and bindings may reach on
// any scene object or component.
#include "engine/reflect/type_builder.h"

namespace engine::detail {

void RegisterBuiltinTypes(TypeRegistry& registry) {
  TypeBuilder<Object>::Register<void>(
      registry, [](TypeBuilder<Object>& type) { type.Property("name", &Object::GetName, &Object::SetName); });
  TypeBuilder<SceneObject>::Register<Object>(registry, [](TypeBuilder<SceneObject>& type) {
    type.Property("tag", &SceneObject::tag, &SceneObject::SetTag);
    type.Property("layer", &SceneObject::layer, &SceneObject::SetLayer);
    type.Property("active", &SceneObject::activeSelf, &SceneObject::SetActive);
    type.Operation<&SceneObject::SetActive>("SetActive");
  });
  TypeBuilder<Component>::Register<Object>(registry, [](TypeBuilder<Component>& type) {
    type.Property("enabled", &Component::enabled, &Component::SetEnabled);
    type.Operation<&Component::SetEnabled>("SetEnabled");
  });
  TypeBuilder<Asset>::Register<Object>(registry, nullptr);
  // A placement node: referable on its own (a typed value may hold one).
  TypeBuilder<Transform>::Register<Object>(registry, [](TypeBuilder<Transform>& type) {
    type.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition);
    type.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation);
    type.Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
    type.Property("position", &Transform::position, &Transform::SetPosition);
    type.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
  });
}

}  // namespace engine::detail
