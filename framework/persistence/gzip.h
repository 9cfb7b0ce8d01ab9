#pragma once
// gzip streams (RFC 1952 framing), compressed and inflated as whole buffers
// with libdeflate; .NET's GZipStream reads what GzipCompress writes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Quillon::Serialization {

// Largest output GzipDecompress produces by default.
inline constexpr size_t kMaxGzipOutput = size_t{64} << 20;

std::vector<uint8_t> GzipCompress(std::span<const uint8_t> bytes);

// Inflates one gzip member. Raises SerializationException for input that is
// not gzip, is corrupt or truncated, or inflates to more than maxOutput bytes.
// Bytes after the end of the member are ignored.
std::vector<uint8_t> GzipDecompress(std::span<const uint8_t> bytes, size_t maxOutput = kMaxGzipOutput);

}  // namespace Quillon::Serialization
