#pragma once
// Writes values as binary object streams (MS-NRBF), laid out record for
// record the way .NET's BinaryFormatter lays out the same objects: boxed
// primitives, strings and generic lists of them are byte-for-byte what it
// writes; KeyField and the special records are written as classes of our own
// library.
#include <cstdint>
#include <vector>

#include "framework/values/serialize_value.h"

namespace Quillon::Serialization {

// Engine value types must have been replaced by their records first
// (Serialize::ConvertToSerializable); for them, and for none, this raises
// NotSupportedException.
std::vector<uint8_t> WriteObjectStream(const Value& value);

}  // namespace Quillon::Serialization
