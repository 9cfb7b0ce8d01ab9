// Throughput of the text form (object stream + Base64, optionally gzip):
// encoding and decoding a list of 10,000 integers and a list of 1,000
// KeyFields. Argument 0 is plain text, 1 is compressed.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/persistence/serialize.h"

namespace {

using Quillon::KeyField;
using namespace Quillon::Serialization;

Value IntList() {
  std::vector<int32_t> list(10'000);
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int32_t>(i * 7919 % 100'003);
  return list;
}

Value KeyFields() {
  std::vector<KeyField> list;
  for (int32_t i = 0; i < 1'000; ++i)
    list.push_back({"Entity " + std::to_string(i), "5f2c" + std::to_string(i * 31) + "e9a0b17c", 1000 + i});
  return list;
}

void Encode(benchmark::State& state, const Value& value, size_t elements) {
  bool compressed = state.range(0) != 0;
  size_t textBytes = 0;
  for (auto _ : state) {
    std::string text = Serialize::SerializeObject(value, compressed);
    textBytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
  state.counters["text_bytes"] = static_cast<double>(textBytes);
}

void Decode(benchmark::State& state, const Value& value, ValueType type, size_t elements) {
  bool compressed = state.range(0) != 0;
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

BENCHMARK(BM_EncodeIntList)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeIntList)->Arg(0)->Arg(1);
BENCHMARK(BM_EncodeKeyFields)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeKeyFields)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
