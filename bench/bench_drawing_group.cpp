// A drawing group of 200 pictures of 200 KiB each, as MSODRAWINGGROUP and CONTINUE records: read
// into its record tree and written back. Counters: seconds_per_round_trip, and peak_bytes, the most
// memory the round trip held beyond the records it read (the written records go to a stream that
// only counts them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "CountingAllocator.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace {

using namespace Vexilo;

constexpr int kPictures = 200;
constexpr size_t kPictureSize = 200 * 1024;

void PutHeader(TBytes& out, int32_t pre, int32_t id, size_t size) {
  const size_t at = out.size();
  out.resize(at + 8);
  PutUInt16At(out, at, uint16_t(pre));
  PutUInt16At(out, at + 2, uint16_t(id));
  PutUInt32At(out, at + 4, uint32_t(size));
}

// The group's tree: a drawing-group record, the store with its PNG entries, split-menu colours.
TBytes GroupTree() {
  std::mt19937 random(47);
  const size_t entrySize = 44 + 17 + kPictureSize;
  TBytes store;
  for (int i = 0; i < kPictures; ++i) {
    PutHeader(store, 6 << 4 | 2, 0xF007, entrySize);
    const size_t at = store.size();
    store.resize(at + entrySize);
    store[at] = store[at + 1] = 6;
    for (size_t b = 2; b < 18; ++b) store[at + b] = uint8_t(random());
    PutUInt32At(store, at + 20, uint32_t(kPictureSize + 17));
    PutUInt32At(store, at + 24, 1);
    PutUInt16At(store, at + 36, 0x6E00);
    PutUInt16At(store, at + 38, 0xF01E);
    PutUInt32At(store, at + 40, uint32_t(kPictureSize + 17));
    for (size_t b = at + 44; b < at + entrySize; ++b) store[b] = uint8_t(random());
  }
  TBytes body;
  PutHeader(body, 0, 0xF006, 16);
  body.insert(body.end(), {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  PutHeader(body, kPictures << 4 | 0xF, 0xF001, store.size());
  body.insert(body.end(), store.begin(), store.end());
  PutHeader(body, 4 << 4, 0xF11E, 16);
  body.resize(body.size() + 16, 0);
  TBytes tree;
  PutHeader(tree, 0xF, 0xF000, body.size());
  tree.insert(tree.end(), body.begin(), body.end());
  return tree;
}

// MSODRAWINGGROUP and CONTINUE records of at most 8224 data bytes.
TBytes AsRecords(const TBytes& tree) {
  TBytes stream;
  for (size_t at = 0; at < tree.size(); at += 8224) {
    const size_t n = std::min<size_t>(8224, tree.size() - at);
    const uint16_t id = at == 0 ? 0x00EB : 0x003C;
    stream.insert(stream.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(n), uint8_t(n >> 8)});
    stream.insert(stream.end(), tree.begin() + int64_t(at), tree.begin() + int64_t(at + n));
  }
  return stream;
}

// Counts what is written, keeps nothing.
class TCountingStream final : public IDataStream {
 public:
  int64_t Position() const override { return position_; }
  TEncryptionData& GetEncryptionData() override { return encryption_; }

 protected:
  void WriteBytes(const uint8_t*, size_t count) override { position_ += int64_t(count); }

 private:
  int64_t position_ = 0;
  TEncryptionData encryption_;
};

void BM_DrawingGroupRoundTrip(benchmark::State& state) {
  const TBytes records = AsRecords(GroupTree());
  int64_t peak = 0;
  double seconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const int64_t before = Bench::g_liveBytes.load();
    Bench::g_peakBytes.store(before);
    const auto start = std::chrono::steady_clock::now();
    {
      TDrawingGroup group(0x00EB);
      TRecordStreamLoader loader(records, true);
      loader.ReadHeader();
      std::unique_ptr<TBaseRecord> first = loader.LoadRecord(true);
      group.LoadFromStream(&loader, static_cast<TxBaseRecord&>(*first));
      first.reset();
      TCountingStream out;
      group.SaveToStream(out, nullptr);
      if (out.Position() != int64_t(records.size())) state.SkipWithError("written size differs");
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, Bench::g_peakBytes.load() - before);
    ++rounds;
  }
  state.counters["seconds_per_round_trip"] = seconds / double(rounds);
  state.counters["peak_bytes"] = double(peak);
}
BENCHMARK(BM_DrawingGroupRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
