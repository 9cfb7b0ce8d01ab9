#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/persistence/base64.h"
#include "framework/persistence/gzip.h"
#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF", "+/8="},
  };
  for (const auto& [raw, text] : vectors) {
    EXPECT_EQ(Base64Encode(Bytes(raw)), text);
    EXPECT_EQ(Base64Decode(text), Bytes(raw));
  }
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy "), Bytes("foobar"));
}

TEST(Base64Test, MalformedTextIsAFormatError) {
  for (std::string_view text : {"Zg=", "Zm9v*", "Z===", "Zg==Zg==", "=Zg=", "Zm9-", "Zg=x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Base64Decode(text), FormatException);
  }
}

TEST(GzipTest, RoundTripsAndRefusesBadStreams) {
  std::vector<uint8_t> data(200'000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 251);
  std::vector<uint8_t> packed = GzipCompress(data);
  EXPECT_EQ(GzipDecompress(packed), data);
  EXPECT_EQ(GzipDecompress(GzipCompress({})), std::vector<uint8_t>{});

  std::vector<uint8_t> truncated(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packed.size() / 2));
  std::vector<uint8_t> corrupt = packed;
  corrupt[20] ^= 0xFF;
  EXPECT_THROW(GzipDecompress(truncated), SerializationException);
  EXPECT_THROW(GzipDecompress(corrupt), SerializationException);
  EXPECT_THROW(GzipDecompress(Bytes("plain")), SerializationException);
  EXPECT_THROW(GzipDecompress({}), SerializationException);
  // Exactly at the cap is fine; one byte over is refused.
  EXPECT_EQ(GzipDecompress(packed, data.size()).size(), data.size());
  EXPECT_THROW(GzipDecompress(packed, data.size() - 1), SerializationException);
}

}  // namespace
}  // namespace Quillon::Serialization
