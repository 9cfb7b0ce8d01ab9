// Feeds arbitrary bytes to the gzip reader, as they are and behind a valid
// gzip header, with a small cap on the inflated size. Only the codec's own
// error may come out, and nothing larger than the cap; bytes compressed by
// the writer must inflate to themselves. Anything else (a crash, a sanitizer
// report, another exception, an answer over the cap) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/persistence/gzip.h"
#include "framework/values/serialize_errors.h"

using namespace Quillon::Serialization;

namespace {

constexpr size_t kCap = 1 << 20;

void Inflate(std::span<const uint8_t> bytes) {
  try {
    if (GzipDecompress(bytes, kCap).size() > kCap) __builtin_trap();
  } catch (const SerializationException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  Inflate(bytes);
  // The same bytes as the deflate data of a member with a plain header, so
  // that the fuzzer reaches the inflater without having to find the header.
  std::vector<uint8_t> member = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
  member.insert(member.end(), bytes.begin(), bytes.end());
  Inflate(member);

  std::vector<uint8_t> packed = GzipCompress(bytes);
  if (GzipDecompress(packed, size) != std::vector<uint8_t>(bytes.begin(), bytes.end())) __builtin_trap();
  return 0;
}
