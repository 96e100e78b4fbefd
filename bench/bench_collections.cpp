// The engine's collections and byte readers at the sizes of large workbooks: a million records
// appended to a list, a million keys in a dictionary, a megabyte of record bytes read field by field.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/streams/ByteHelpers.h"
#include "Core/collections/UDictionary.h"
#include "Core/collections/UList.h"

using namespace Vexilo;

// Measures the engine's list, dictionary, field readers and base64 encoder, each benchmark taking
// its size from the Arg of its registration. Containers are made inside the timed loop, so growth
// from empty and destruction count as well, while input keys and bytes are prepared before it.
// Each result goes to DoNotOptimize, which keeps the compiler from dropping the work.
static void BM_ListAppend(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    TuList<int64_t> list;
    for (int32_t i = 0; i < n; ++i) list.Add(i);
    benchmark::DoNotOptimize(list.Count());
  }
  // kIsRate divides the total over all iterations by the elapsed time.
  state.counters["items/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListAppend)->Arg(1000000);

static void BM_DictionaryAddAndFind(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    TuDictionary<int32_t, int32_t> dict;
    // The product is taken unsigned because it passes 32 bits: i = 542363 wraps to key 5301. As
    // 7919 is odd, keys stay distinct, so Add meets no duplicate.
    for (int32_t i = 0; i < n; ++i) dict.Add(int32_t(uint32_t(i) * 7919u), i);
    int64_t sum = 0;
    // Must use the same key formula as the Add loop, since the result of Find is dereferenced
    // unchecked.
    for (int32_t i = 0; i < n; ++i) sum += *dict.Find(int32_t(uint32_t(i) * 7919u));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["keys/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DictionaryAddAndFind)->Arg(1000000);

static void BM_StringDictionary(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  std::vector<std::u16string> keys;
  // char16_t(i) repeats after 65536, but the letter then differs: 0 gives A and 65536 gives Q, so
  // all 100,000 keys are distinct.
  for (int32_t i = 0; i < n; ++i) keys.push_back(u"Sheet" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(i));
  for (auto _ : state) {
    TuDictionary<std::u16string, int32_t> dict;
    for (int32_t i = 0; i < n; ++i) dict.SetItem(keys[size_t(i)], i);
    benchmark::DoNotOptimize(dict.Count());
  }
  state.counters["keys/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StringDictionary)->Arg(100000);

static void BM_ByteReaders(benchmark::State& state) {
  TBytes record(size_t(state.range(0)));
  for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 31);
  for (auto _ : state) {
    uint64_t sum = 0;
    // Reads 8-byte records as fields of 2, 4 and 2 bytes; the bound leaves a shorter tail unread.
    for (size_t i = 0; i + 8 <= record.size(); i += 8) sum += GetUInt16At(record, i) + GetUInt32At(record, i + 2) + uint64_t(GetUInt16At(record, i + 6));
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(record.size()) * int64_t(state.iterations()));
}
BENCHMARK(BM_ByteReaders)->Arg(1 << 20);

static void BM_Base64(benchmark::State& state) {
  TBytes data(size_t(state.range(0)), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(BytesToBase64(data));
  // Counts the input bytes, not the longer base64 text.
  state.SetBytesProcessed(int64_t(data.size()) * int64_t(state.iterations()));
}
BENCHMARK(BM_Base64)->Arg(1 << 20);

// The same loop as BM_ListAppend over std::vector, a baseline for TuList.
static void BM_VectorAppend(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    std::vector<int64_t> list;
    for (int32_t i = 0; i < n; ++i) list.push_back(i);
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_VectorAppend)->Arg(1000000);
