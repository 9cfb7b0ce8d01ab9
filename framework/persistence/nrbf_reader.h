#pragma once
// Reads a binary object stream (MS-NRBF) back into a value. The stream says
// which type it holds: boxed Boolean, Int32, Single and Double, strings,
// generic lists of Boolean, Int32, Single, String and KeyField, KeyField and
// the special records. Anything else, and any stream that is malformed,
// truncated or over the parser's limits, raises SerializationException.
#include <cstdint>
#include <span>

#include "framework/persistence/nrbf_graph.h"
#include "framework/values/serialize_value.h"

namespace Quillon::Serialization {

Value ReadObjectStream(std::span<const uint8_t> bytes);

// The conversion step on its own, for a graph already parsed.
Value ValueFromGraph(const Nrbf::Graph& graph);

}  // namespace Quillon::Serialization
