// Feeds arbitrary bytes to the object-stream reader and to the whole text
// path (Base64, gzip, object stream, XML fallback). Only the codec's own
// errors may come out; anything else (a crash, a sanitizer report, another
// exception) is a finding. A stream that reads must write back to bytes that
// read to the same value again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/log.h"
#include "framework/persistence/base64.h"
#include "framework/persistence/nrbf_reader.h"
#include "framework/persistence/nrbf_writer.h"
#include "framework/persistence/serialize.h"
#include "framework/values/serialize_errors.h"

using namespace Quillon::Serialization;

namespace {

void CheckRewriteIsStable(const Value& value) {
  std::vector<uint8_t> once = WriteObjectStream(value);
  std::vector<uint8_t> twice = WriteObjectStream(ReadObjectStream(once));
  if (once != twice) __builtin_trap();
}

template <class Fn>
void Expecting(Fn&& fn) {
  try {
    fn();
  } catch (const SerializationException&) {
  } catch (const XmlException&) {
  } catch (const FormatException&) {
  } catch (const NotSupportedException&) {
  } catch (const InvalidCastException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  std::span<const uint8_t> bytes(data, size);

  Value read;
  try {
    read = ReadObjectStream(bytes);
  } catch (const SerializationException&) {
  }
  if (!std::holds_alternative<std::monostate>(read)) CheckRewriteIsStable(read);  // must not throw either

  if (size == 0) return 0;
  // The first byte picks the requested type and whether to inflate.
  auto type = static_cast<ValueType>(data[0] % static_cast<uint8_t>(ValueType::Count));
  bool compressed = (data[0] & 0x80) != 0;
  std::span<const uint8_t> rest = bytes.subspan(1);
  Expecting([&] { Serialize::DeserializeObject(Base64Encode(rest), type, compressed); });
  Expecting([&] {
    Serialize::DeserializeObject(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()),
                                 type, compressed);
  });
  return 0;
}
