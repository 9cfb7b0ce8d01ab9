// The records of the text form registered with the type registry, each from
// its one field list (record_fields.h), so authored content and the saves
// agree on every record's fields and their order.
#include "engine/reflect/type_builder.h"
#include "framework/values/record_fields.h"

namespace Quillon::Serialization {
namespace {

template <class Record>
void RegisterFields(engine::TypeBuilder<Record>& type) {
  ForEachField<Record>([&](const auto& field) { type.Field(std::string(field.name), field.member); });
}

}  // namespace

REFLECT_RECORD(::Quillon::KeyField) { RegisterFields(type); }
REFLECT_RECORD(Float2) { RegisterFields(type); }
REFLECT_RECORD(Float3) { RegisterFields(type); }
REFLECT_RECORD(Float4) { RegisterFields(type); }
REFLECT_RECORD(Int2) { RegisterFields(type); }
REFLECT_RECORD(Int3) { RegisterFields(type); }
REFLECT_RECORD(Color4) { RegisterFields(type); }
REFLECT_RECORD(KeyframeSerializable) { RegisterFields(type); }
REFLECT_RECORD(AnimationCurveSerializable) { RegisterFields(type); }

}  // namespace Quillon::Serialization
