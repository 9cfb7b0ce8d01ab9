#pragma once
// Reads the data-contract XML documents that older saves hold (the form
// .NET's DataContractSerializer writes) for the types the text form supports:
// <int>5</int>, <ArrayOfint><int>3</int>...</ArrayOfint>, <KeyField><keyID>..
// Element names are matched without their namespaces; members may come in
// any order and a missing member keeps its default.
#include <cstdint>
#include <span>

#include "framework/values/serialize_value.h"

namespace Quillon::Serialization {

// A document that does not parse raises XmlException; a document of the
// wrong shape, with a malformed value or larger than kMaxObjectStreamBytes
// raises SerializationException; a
// type the XML form has no element for (engine types, none) raises
// NotSupportedException.
Value ReadDataContractXml(std::span<const uint8_t> bytes, ValueType type);

}  // namespace Quillon::Serialization
