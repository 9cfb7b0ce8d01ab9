// Throughput of the text form (object stream + Base64, optionally gzip):
// encoding and decoding a list of 10,000 integers, a list of 1,000 KeyFields
// and a list of 10,000 short strings, the round trips (encode then decode)
// that the goals are set against, and the Base64 codec on its own.
// Argument 0 is plain text, 1 is compressed.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/persistence/base64.h"
#include "framework/persistence/serialize.h"

namespace {

using Quillon::KeyField;
using namespace Quillon::Serialization;

Value IntList() {
  std::vector<int32_t> list(10'000);
  // 7919 and 100,003 are both prime, so the 10,000 products leave distinct remainders in scattered
  // order: i = 12 gives 95028, i = 13 wraps from 102947 to 2944. The largest product, about 79
  // million, is far from overflowing, and each remainder fits an int32_t.
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int32_t>(i * 7919 % 100'003);
  return list;
}

Value KeyFields() {
  std::vector<KeyField> list;
  // Entry 2 becomes "Entity 2", "5f2c62e9a0b17c", 1002. No two entries are equal, and the strings
  // lengthen as i grows.
  for (int32_t i = 0; i < 1'000; ++i)
    list.push_back({"Entity " + std::to_string(i), "5f2c" + std::to_string(i * 31) + "e9a0b17c", 1000 + i});
  return list;
}

Value ShortStrings() {
  std::vector<std::string> list;
  for (int32_t i = 0; i < 10'000; ++i) list.push_back("item" + std::to_string(i));
  return list;
}

// The caller builds the value before the loop, so generating the list is not timed. `type` has to
// name the kind of list held in `value`, and `elements` has to equal its length: it only scales
// the reported rate and is not checked here.
void RoundTrip(benchmark::State& state, const Value& value, ValueType type, size_t elements) {
  bool compressed = state.range(0) != 0;
  for (auto _ : state) {
    Value read =
        Serialize::DeserializeObject(Serialize::SerializeObject(value, compressed), type, compressed);
    benchmark::DoNotOptimize(&read);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
}

void Encode(benchmark::State& state, const Value& value, size_t elements) {
  bool compressed = state.range(0) != 0;
  // Declared outside the loop because each text dies with its iteration; the last size is used for
  // all of them.
  size_t textBytes = 0;
  for (auto _ : state) {
    std::string text = Serialize::SerializeObject(value, compressed);
    textBytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  // Bytes are those of the finished text, after any compression, so bytes per second do not
  // compare between the two arguments. Items per second do.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
  state.counters["text_bytes"] = static_cast<double>(textBytes);
}

void Decode(benchmark::State& state, const Value& value, ValueType type, size_t elements) {
  bool compressed = state.range(0) != 0;
  // Encoded once ahead of the loop, with the same flag the decoder gets, so only decoding is
  // timed.
  const std::string text = Serialize::SerializeObject(value, compressed);
  for (auto _ : state) {
    Value read = Serialize::DeserializeObject(text, type, compressed);
    benchmark::DoNotOptimize(&read);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_EncodeIntList(benchmark::State& state) { Encode(state, IntList(), 10'000); }
void BM_DecodeIntList(benchmark::State& state) { Decode(state, IntList(), ValueType::IntList, 10'000); }
void BM_EncodeKeyFields(benchmark::State& state) { Encode(state, KeyFields(), 1'000); }
void BM_DecodeKeyFields(benchmark::State& state) {
  Decode(state, KeyFields(), ValueType::KeyFieldList, 1'000);
}

void BM_RoundTripIntList(benchmark::State& state) { RoundTrip(state, IntList(), ValueType::IntList, 10'000); }
void BM_RoundTripShortStrings(benchmark::State& state) {
  RoundTrip(state, ShortStrings(), ValueType::StringList, 10'000);
}
void BM_EncodeShortStrings(benchmark::State& state) { Encode(state, ShortStrings(), 10'000); }
void BM_DecodeShortStrings(benchmark::State& state) {
  Decode(state, ShortStrings(), ValueType::StringList, 10'000);
}

// The Base64 codec alone, on the object stream of the integer list (66 KB).
void BM_Base64Encode(benchmark::State& state) {
  // Undoing the Base64 of a serialized list gives the codec real stream bytes to work on.
  const std::vector<uint8_t> bytes = Base64Decode(Serialize::SerializeObject(IntList()));
  for (auto _ : state) {
    std::string text = Base64Encode(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
void BM_Base64Decode(benchmark::State& state) {
  const std::string text = Serialize::SerializeObject(IntList());
  for (auto _ : state) {
    std::vector<uint8_t> bytes = Base64Decode(text);
    benchmark::DoNotOptimize(bytes.data());
  }
  // This rate counts Base64 characters, while BM_Base64Encode counts raw bytes. Four characters
  // carry three bytes, so equal rates here and there do not mean equal work.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_RoundTripIntList)->Arg(0)->Arg(1);
BENCHMARK(BM_RoundTripShortStrings)->Arg(0)->Arg(1);
BENCHMARK(BM_EncodeShortStrings)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeShortStrings)->Arg(0)->Arg(1);
// No Arg here or on the next line, as neither function reads state.range(0).
BENCHMARK(BM_Base64Encode);
BENCHMARK(BM_Base64Decode);
BENCHMARK(BM_EncodeIntList)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeIntList)->Arg(0)->Arg(1);
BENCHMARK(BM_EncodeKeyFields)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeKeyFields)->Arg(0)->Arg(1);

}  // namespace

// Stays outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
