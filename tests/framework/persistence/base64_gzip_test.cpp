#include <random>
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

// The fast paths (vector steps, table groups) hand over to the general
// decoder at the first group that is not plain alphabet; whatever the text,
// the answer or the error must be the general decoder's, to the message.
TEST(Base64Test, FastPathsAnswerAsTheGeneralCodecDoes) {
  std::mt19937 random(8);  // fixed: the same texts every run
  auto outcome = [](auto&& decode, std::string_view text) {
    try {
      std::vector<uint8_t> bytes = decode(text);
      return std::string(bytes.begin(), bytes.end());
    } catch (const FormatException& e) {
      return std::string("error: ") + e.what();
    }
  };
  const std::string kChars = "AZaz09+/= \n\t*-\x80\xff\x00";
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes(random() % 200);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    std::string text = Base64Encode(bytes);
    ASSERT_EQ(text, detail::Base64EncodeScalar(bytes));
    ASSERT_EQ(Base64Decode(text), bytes);
    // Up to three characters replaced, inserted or dropped anywhere.
    for (int edits = random() % 4; edits > 0 && !text.empty(); --edits) {
      size_t at = random() % text.size();
      char c = kChars[random() % kChars.size()];
      switch (random() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.insert(text.begin() + static_cast<ptrdiff_t>(at), c);
          break;
        default:
          text.erase(at, 1);
      }
    }
    ASSERT_EQ(outcome(Base64Decode, text), outcome(detail::Base64DecodeGeneral, text)) << text;
  }
  // Every byte value in every place of a vector step.
  const std::string valid = Base64Encode(std::vector<uint8_t>(48, 0xA5));
  for (int c = 0; c < 256; ++c) {
    for (size_t at = 0; at < 32; ++at) {
      std::string text = valid;
      text[at] = static_cast<char>(c);
      ASSERT_EQ(outcome(Base64Decode, text), outcome(detail::Base64DecodeGeneral, text)) << c << " at " << at;
    }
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
  // The stated size at the end is outside input: a wrong one changes nothing.
  std::vector<uint8_t> understated = packed;
  understated[understated.size() - 4] ^= 0x40;
  EXPECT_THROW(GzipDecompress(understated), SerializationException);  // the trailer must match
  std::vector<uint8_t> followed = packed;
  followed.insert(followed.end(), {1, 0, 0, 0});  // bytes after the member
  EXPECT_EQ(GzipDecompress(followed), data);
}

}  // namespace
}  // namespace Quillon::Serialization
