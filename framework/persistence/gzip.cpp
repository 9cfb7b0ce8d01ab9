#include "framework/persistence/gzip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

constexpr int kGzipWindowBits = 16 + MAX_WBITS;  // gzip framing, not zlib
constexpr size_t kChunk = 64 * 1024;

std::string ZlibMessage(const z_stream& stream, int code) {
  if (stream.msg) return stream.msg;
  return "zlib error " + std::to_string(code);
}

}  // namespace

std::vector<uint8_t> GzipCompress(std::span<const uint8_t> bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw SerializationException("gzip: cannot start the compressor");
  std::vector<uint8_t> out;
  size_t offset = 0;
  int code = Z_OK;
  do {
    size_t take = std::min<size_t>(bytes.size() - offset, UINT_MAX);
    stream.next_in = const_cast<Bytef*>(bytes.data() + offset);
    stream.avail_in = static_cast<uInt>(take);
    offset += take;
    int flush = offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      size_t used = out.size();
      out.resize(used + kChunk);
      stream.next_out = out.data() + used;
      stream.avail_out = static_cast<uInt>(kChunk);
      code = deflate(&stream, flush);
      out.resize(used + kChunk - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (offset < bytes.size());
  deflateEnd(&stream);
  if (code != Z_STREAM_END) throw SerializationException("gzip: compression did not finish");
  return out;
}

std::vector<uint8_t> GzipDecompress(std::span<const uint8_t> bytes, size_t maxOutput) {
  if (bytes.size() < 2 || bytes[0] != 0x1f || bytes[1] != 0x8b)
    throw SerializationException("gzip: not a gzip stream (bad magic number)");
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    throw SerializationException("gzip: cannot start the decompressor");
  std::vector<uint8_t> out;
  size_t offset = 0;
  int code = Z_OK;
  while (true) {
    if (stream.avail_in == 0 && offset < bytes.size()) {
      size_t take = std::min<size_t>(bytes.size() - offset, UINT_MAX);
      stream.next_in = const_cast<Bytef*>(bytes.data() + offset);
      stream.avail_in = static_cast<uInt>(take);
      offset += take;
    }
    // Never grow past the cap (plus one byte, to tell "exactly at" from "over").
    size_t limit = maxOutput == SIZE_MAX ? SIZE_MAX : maxOutput + 1;
    size_t room = std::min(kChunk, limit - out.size());
    size_t used = out.size();
    out.resize(used + room);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(room);
    code = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + room - stream.avail_out);
    if (code == Z_STREAM_END) break;
    if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
      std::string message = "gzip: corrupt stream: " + ZlibMessage(stream, code);
      inflateEnd(&stream);
      throw SerializationException(message);
    }
    if (out.size() > maxOutput) {
      inflateEnd(&stream);
      throw SerializationException("gzip: decompressed size exceeds " + std::to_string(maxOutput) + " bytes");
    }
    // No progress possible: input exhausted before the end of the stream.
    if (code == Z_BUF_ERROR || (stream.avail_in == 0 && offset == bytes.size() && stream.avail_out != 0)) {
      inflateEnd(&stream);
      throw SerializationException("gzip: truncated stream");
    }
  }
  inflateEnd(&stream);
  if (out.size() > maxOutput)
    throw SerializationException("gzip: decompressed size exceeds " + std::to_string(maxOutput) + " bytes");
  return out;
}

}  // namespace Quillon::Serialization
