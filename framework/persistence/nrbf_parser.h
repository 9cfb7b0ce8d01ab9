#pragma once
// Reads the records of a binary object stream (MS-NRBF) into an object graph.
// Safe on hostile input: every length, count, id and nesting depth is checked
// against the bytes that remain and against fixed limits before anything is
// allocated; a malformed or truncated stream raises SerializationException.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/persistence/nrbf_graph.h"

namespace Quillon::Serialization {

// Largest object stream read; also the cap on inflating a compressed one.
inline constexpr size_t kMaxObjectStreamBytes = size_t{16} << 20;
// Most objects, members and elements one stream may hold (bounds memory).
inline constexpr size_t kMaxObjectStreamValues = 1'000'000;
// Deepest nesting of objects written inside other objects.
inline constexpr int kMaxObjectStreamDepth = 64;

Nrbf::Graph ParseObjectStream(std::span<const uint8_t> bytes);

}  // namespace Quillon::Serialization
