/*
 * Gives tags their shared behaviour: naming, ownership and the enabled check that stands between a
 * connection and a concrete tag's Run.
 */
#include "framework/core/tag.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/template_connection.h"

namespace Quillon {

// typeid on *this yields the dynamic type, so a derived tag reports its own name.
std::string_view Tag::TypeName() const { return engine::detail::DemangledName(typeid(*this)); }

void Tag::Initialize(TemplateConnection& connection) {
  owner = &connection;
  SetName(std::string(TypeName()));
}

void Tag::RunTag(TemplateConnection& connection, engine::SceneObject& obj) {
  if (enabled) Run(connection, obj);
}

}  // namespace Quillon

// Tags are authored as assets of their concrete types.
using Quillon::Tag;
REFLECT_TYPE(Tag, engine::Asset) { type.Field("enabled", &Tag::enabled); }
