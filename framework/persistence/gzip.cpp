#include "framework/persistence/gzip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <libdeflate.h>

#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

// libdeflate's level 6, the zlib-like default: about zlib's ratio at several
// times its speed.
constexpr int kCompressionLevel = 6;

// Deflate cannot expand data by more than about 1032 to 1, so a first guess
// at the inflated size never needs to be larger than that.
constexpr size_t kMaxDeflateRatio = 1032;

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

[[noreturn]] void TooLarge(size_t maxOutput) {
  throw SerializationException("gzip: decompressed size exceeds " + std::to_string(maxOutput) + " bytes");
}

}  // namespace

std::vector<uint8_t> GzipCompress(std::span<const uint8_t> bytes) {
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
      libdeflate_alloc_compressor(kCompressionLevel));
  if (!compressor) throw SerializationException("gzip: cannot start the compressor");
  std::vector<uint8_t> out(libdeflate_gzip_compress_bound(compressor.get(), bytes.size()));
  size_t size =
      libdeflate_gzip_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size());
  if (size == 0) throw SerializationException("gzip: compression did not finish");
  out.resize(size);
  return out;
}

std::vector<uint8_t> GzipDecompress(std::span<const uint8_t> bytes, size_t maxOutput) {
  if (bytes.size() < 2 || bytes[0] != 0x1f || bytes[1] != 0x8b)
    throw SerializationException("gzip: not a gzip stream (bad magic number)");
  // A gzip stream is inflated whole. Its last four bytes state the inflated
  // size; they are outside input (and may belong to bytes after the member),
  // so they only make the first guess, which is bounded by what the input can
  // inflate to and by the cap (plus one byte, to tell "exactly at" from
  // "over").
  const size_t limit = maxOutput == SIZE_MAX ? SIZE_MAX : maxOutput + 1;
  size_t room = bytes.size() >= 18 ? LittleEndian32(bytes.data() + bytes.size() - 4) : 0;
  const size_t bound =
      bytes.size() > SIZE_MAX / kMaxDeflateRatio ? SIZE_MAX : bytes.size() * kMaxDeflateRatio;
  room = std::min({std::max<size_t>(room, 64), bound, limit});

  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) throw SerializationException("gzip: cannot start the decompressor");
  std::vector<uint8_t> out;
  for (;;) {
    out.resize(room);
    size_t inflated = 0;
    libdeflate_result result = libdeflate_gzip_decompress(decompressor.get(), bytes.data(), bytes.size(),
                                                          out.data(), out.size(), &inflated);
    if (result == LIBDEFLATE_SUCCESS) {
      if (inflated > maxOutput) TooLarge(maxOutput);
      out.resize(inflated);
      return out;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
      throw SerializationException("gzip: corrupt or truncated stream");
    if (room >= limit) TooLarge(maxOutput);
    room = room > limit / 2 ? limit : room * 2;
  }
}

}  // namespace Quillon::Serialization
