// Malformed, truncated and hostile object streams: each ends in a clear
// SerializationException, without crashing, hanging or allocating without bound.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "framework/persistence/base64.h"
#include "framework/persistence/gzip.h"
#include "framework/persistence/nrbf_parser.h"
#include "framework/persistence/nrbf_reader.h"
#include "framework/persistence/nrbf_writer.h"
#include "framework/persistence/serialize.h"
#include "framework/values/serialize_errors.h"
#include "tests/framework/persistence/stream_bytes.h"

namespace Quillon::Serialization {
namespace {

using testing::StreamBytes;

// Returns the message rather than throwing, with a fixed text for a stream that was accepted, so
// such a case fails on a readable mismatch. Exceptions of other types pass through and fail the
// test.
std::string ErrorOf(const std::vector<uint8_t>& bytes) {
  try {
    ReadObjectStream(bytes);
  } catch (const SerializationException& e) {
    return e.what();
  }
  return "(no error)";
}

// Picks values whose streams differ in structure: a primitive array, strings with a repeat that is
// stored as a reference, class objects in a list, and records with nested or plain fields.
std::vector<std::vector<uint8_t>> ValidStreams() {
  return {
      WriteObjectStream(std::vector<int32_t>{3, 5}),
      WriteObjectStream(std::vector<std::string>{"a", "bc", "a"}),
      WriteObjectStream(std::vector<KeyField>{{"Ice", "g1", 1}, {"", "", 2}}),
      WriteObjectStream(AnimationCurveSerializable{{{1, 2, 3, 4}, {5, 6, 7, 8}}, 2, 8}),
      WriteObjectStream(Float4{1, 2, 3, 4, "Quaternion"}),
  };
}

TEST(ObjectStreamHostileTest, EveryTruncationIsAnError) {
  for (const auto& stream : ValidStreams()) {
    // Stops one short of the full length. The longest cut loses just the end record, so the reader
    // has to insist on that record even when the value itself is complete.
    for (size_t length = 0; length < stream.size(); ++length) {
      SCOPED_TRACE(length);
      std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(length));
      EXPECT_THROW(ReadObjectStream(cut), SerializationException);
    }
  }
}

// Any single changed byte either still reads or fails cleanly; the
// sanitizer build turns any out-of-bounds access into a failure.
TEST(ObjectStreamHostileTest, CorruptedBytesNeverCrash) {
  for (const auto& stream : ValidStreams()) {
    for (size_t i = 0; i < stream.size(); ++i) {
      // As the top byte of a little-endian int32, 0x7F makes a count or id huge and 0x80 or 0xFF
      // makes it negative; in a string length, 0x80 and 0xFF also claim that another length byte
      // follows.
      for (uint8_t replacement :
           {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
        std::vector<uint8_t> corrupt = stream;
        corrupt[i] = replacement;
        // A successful read is fine here, since a changed byte may still spell a valid value;
        // another exception type escapes and fails the test.
        try {
          ReadObjectStream(corrupt);
        } catch (const SerializationException&) {
        }
      }
    }
  }
}

TEST(ObjectStreamHostileTest, HostileStreamsGiveClearErrors) {
  const std::string listOfString =
      "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
      "PublicKeyToken=b77a5c561934e089]]";
  // Starts a stream whose object 1 is a list with the given type name, _items reference and _size.
  // It leaves out the array and the end record, so each case adds its own, matching or not.
  auto list = [&](std::string_view name, int32_t itemsRef, int32_t size) {
    return StreamBytes()
        .Header()
        .U8(4)
        .I32(1)
        .Str(name)
        .I32(3)
        .Str("_items")
        .Str("_size")
        .Str("_version")
        .U8s({6, 0, 0, 8, 8})
        .U8(9)
        .I32(itemsRef)
        .I32(size)
        .I32(0);
  };
  // Each array holds one element, the next array, which makes 200 levels against a limit of 64. No
  // end record is needed because the reader gives up long before it.
  StreamBytes deep = StreamBytes().Header();
  for (int i = 0; i < 200; ++i) deep.U8(16).I32(i + 1).I32(1);  // arrays nested in arrays
  // Each null has its own byte, so the claimed length is true and only the cap on the number of
  // values can refuse it.
  StreamBytes manyNulls = StreamBytes().Header().U8(16).I32(1).I32(2'000'000);
  for (int i = 0; i < 2'000'000; ++i) manyNulls.U8(10);
  manyNulls.End();
  // Forty lengths follow a rank of 33, so the bytes don't run out and the rank itself has to be
  // what is refused.
  StreamBytes highRank = StreamBytes().Header().U8(7).I32(1).U8(2).I32(33);
  for (int i = 0; i < 40; ++i) highRank.I32(0);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  };
  // The string length FF FF FF FF 07 decodes, seven bits a byte, to 0x7FFFFFFF, which is in range
  // but longer than the stream; ending in 7F it exceeds an int32. In the huge null run, the run
  // fits its array and the list size, so nothing is inconsistent, and the reader must stop at the
  // null element 0 instead of reserving two billion slots first.
  const std::vector<Case> cases = {
      {"empty", {}, "not an object stream (no header record) at byte 0"},
      {"other data", {'h', 'e', 'l', 'l', 'o'}, "not an object stream"},
      {"wrong version", StreamBytes().U8(0).I32(1).I32(-1).I32(2).I32(0).End().bytes,
       "unsupported format version 2.0"},
      {"no end record", StreamBytes().Header().U8(6).I32(1).Str("x").bytes,
       "truncated stream (no end record)"},
      {"root missing", StreamBytes().Header(7).U8(6).I32(1).Str("x").End().bytes,
       "the root object 7 is not in the stream"},
      {"array length beyond the bytes",
       StreamBytes().Header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8).End().bytes, "truncated stream"},
      {"string length beyond the bytes",
       StreamBytes().Header().U8(6).I32(1).U8s({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).bytes, "truncated stream"},
      {"string length over 5 bytes",
       StreamBytes().Header().U8(6).I32(1).U8s({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).bytes,
       "string length out of range"},
      {"negative member count", StreamBytes().Header().U8(4).I32(1).Str("T").I32(-1).bytes,
       "negative member count -1"},
      {"member count beyond the bytes", StreamBytes().Header().U8(4).I32(1).Str("T").I32(1'000'000).bytes,
       "member count 1000000 is more than the stream holds"},
      {"objects nested too deep", deep.bytes, "objects nested deeper than 64"},
      {"too many values", manyNulls.bytes, "more than 1000000 values in one stream"},
      {"null run overruns its array", StreamBytes().Header().U8(17).I32(1).I32(3).U8(13).U8(4).End().bytes,
       "run of nulls overruns the array"},
      {"huge null run inside a huge list",
       list(listOfString, 2, 0x7FFFFFFF).U8(17).I32(2).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).End().bytes,
       "element 0 of " + listOfString + " is null"},
      {"list size beyond its array", list(listOfString, 2, 3).U8(17).I32(2).I32(1).U8(10).End().bytes,
       "list size 3 does not fit its array"},
      {"list whose items are itself", list(listOfString, 1, 0).End().bytes, "is not a one-dimensional array"},
      {"reference to nothing", list(listOfString, 9, 0).End().bytes,
       "reference to object 9 that is not in the stream"},
      {"id defined twice", StreamBytes().Header().U8(6).I32(1).Str("a").U8(6).I32(1).Str("b").End().bytes,
       "object id 1 is defined twice"},
      {"unknown class metadata", StreamBytes().Header().U8(1).I32(1).I32(5).End().bytes,
       "class metadata 5 is not defined"},
      {"undefined library", StreamBytes().Header().U8(5).I32(1).Str("T").I32(0).I32(3).End().bytes,
       "library id 3 is not defined"},
      {"unsupported type", StreamBytes().Header().U8(4).I32(1).Str("System.DateTime").I32(0).End().bytes,
       "type 'System.DateTime' is not supported"},
      {"unsupported list element type",
       list("System.Collections.Generic.List`1[[System.Int64, mscorlib]]", 2, 0)
           .U8(15)
           .I32(2)
           .I32(0)
           .U8(9)
           .End()
           .bytes,
       "lists of 'System.Int64' are not supported"},
      {"bad primitive code", StreamBytes().Header().U8(15).I32(1).I32(1).U8(4).End().bytes,
       "invalid primitive type 4"},
      {"array rank out of range", highRank.bytes, "array rank 33 out of range"},
      {"remoting message", StreamBytes().Header().U8(21).End().bytes, "unexpected record type 21"},
      {"bare array", StreamBytes().Header().U8(15).I32(1).I32(0).U8(8).End().bytes,
       "a bare array is not a supported value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(ErrorOf(c.bytes).find(c.error), std::string::npos) << ErrorOf(c.bytes);
  }
}

TEST(ObjectStreamHostileTest, ZipBombIsAnErrorNotAnAllocation) {
  std::vector<uint8_t> zeros(kMaxObjectStreamBytes + 1, 0);
  std::string text = Base64Encode(GzipCompress(zeros));
  // Shows that the text is small, so a size check on the input can't be what refuses it; the cap
  // has to act during decompression.
  EXPECT_LT(text.size(), 100'000u);
  engine::LogCapture log(false);
  try {
    Serialize::DeserializeObject(text, ValueType::IntList, true);
    FAIL() << "a zip bomb was read";
  } catch (const SerializationException& e) {
    EXPECT_NE(std::string(e.what()).find("and as gzip: gzip: decompressed size exceeds 16777216 bytes"),
              std::string::npos)
        << e.what();
  }
}

TEST(ObjectStreamHostileTest, OversizedStreamIsRefusedByBothReaders) {
  // The object stream reader refuses the size first, which is logged as an error, then the XML
  // reader refuses it too and its message is thrown. Both messages name the size, not the content,
  // though a run of '<' is no XML document either.
  std::string text = Base64Encode(std::vector<uint8_t>(kMaxObjectStreamBytes + 1, '<'));
  engine::LogCapture log(false);
  try {
    Serialize::DeserializeObject(text, ValueType::String);
    FAIL() << "an oversized stream was read";
  } catch (const SerializationException& e) {
    EXPECT_EQ(std::string(e.what()), "XML: document of 16777217 bytes exceeds the limit of 16777216");
  }
  EXPECT_EQ(
      log.Messages(engine::LogLevel::Error),
      std::vector<std::string>{"Attempting to fix exception: Object stream: stream of 16777217 bytes exceeds "
                               "the limit of 16777216 at byte 0"});
}

}  // namespace
}  // namespace Quillon::Serialization
