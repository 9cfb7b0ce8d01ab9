// Feeds arbitrary text to the Base64 decoder and arbitrary bytes to the
// encoder. The decoder's fast paths must answer exactly as the general
// decoder does (the same bytes, or a FormatException with the same message);
// the encoder's vector steps as its table steps; and what is encoded must
// decode to itself. Anything else (a crash, a sanitizer report, another
// exception, a difference) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/persistence/base64.h"
#include "framework/values/serialize_errors.h"

using namespace Quillon::Serialization;

namespace {

template <class Decode>
std::string Outcome(Decode&& decode, std::string_view text) {
  try {
    std::vector<uint8_t> bytes = decode(text);
    return "ok:" + std::string(bytes.begin(), bytes.end());
  } catch (const FormatException& e) {
    return std::string("error:") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (Outcome(Base64Decode, text) != Outcome(detail::Base64DecodeGeneral, text)) __builtin_trap();

  std::span<const uint8_t> bytes(data, size);
  std::string encoded = Base64Encode(bytes);
  if (encoded != detail::Base64EncodeScalar(bytes)) __builtin_trap();
  std::vector<uint8_t> decoded = Base64Decode(encoded);
  if (!std::equal(decoded.begin(), decoded.end(), bytes.begin(), bytes.end())) __builtin_trap();
  return 0;
}
