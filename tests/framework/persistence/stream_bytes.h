#pragma once
// Builds object-stream bytes by hand, for streams our writer never makes:
// .NET layouts we must read, and malformed or hostile ones.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/persistence/base64.h"

namespace Quillon::Serialization::testing {

struct StreamBytes {
  std::vector<uint8_t> bytes;

  StreamBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  StreamBytes& U8s(std::initializer_list<uint8_t> vs) {
    bytes.insert(bytes.end(), vs);
    return *this;
  }
  StreamBytes& I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  StreamBytes& Str(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      bytes.push_back(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The stream header with root id 1.
  StreamBytes& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  StreamBytes& End() { return U8(11); }

  std::string Text() const { return Base64Encode(bytes); }
};

}  // namespace Quillon::Serialization::testing
