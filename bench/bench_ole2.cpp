// Compound files: writing a workbook-sized stream record by record into a template, and reading it
// back in record-sized pieces, the way the BIFF8 writer and loader use a file. Both report bytes/s.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"

using namespace Vexilo;

namespace {

constexpr int64_t kStreamSize = 32 << 20;  // a large workbook
constexpr int64_t kRecordBody = 96;        // records are mostly small
// The template also has a "Workbook" inside a storage: the top-level one is selected by path.
constexpr std::u16string_view kWorkbookPath = std::u16string_view(u"\0Root Entry\0Workbook", 20);

TBytes Template() {
  std::ifstream in(VEXILO_OLE2_TEMPLATE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TBytes WriteWorkbook(const TBytes& templ) {
  TMemoryStream source(templ);
  TMemoryStream target;
  TOle2File file(source);
  file.PrepareForWrite(target, u"Workbook", {});
  const TBytes body(kRecordBody, 0x5A);
  for (int64_t written = 0; written < kStreamSize; written += 4 + kRecordBody) {
    file.WriteHeader(0x0203, static_cast<uint16_t>(kRecordBody));
    file.WriteMem(body, kRecordBody);
  }
  file.Finish();
  return target.Bytes();
}

void BM_Ole2WriteStream(benchmark::State& state) {
  const TBytes templ = Template();
  for (auto _ : state) benchmark::DoNotOptimize(WriteWorkbook(templ));
  state.SetBytesProcessed(state.iterations() * kStreamSize);
}
BENCHMARK(BM_Ole2WriteStream)->Unit(benchmark::kMillisecond);

void BM_Ole2ReadStream(benchmark::State& state) {
  TMemoryStream stream(WriteWorkbook(Template()));
  TBytes record(4 + kRecordBody);
  for (auto _ : state) {
    stream.SetPosition(0);
    TOle2File ole(stream);
    ole.SelectStream(kWorkbookPath);
    while (!ole.Eof(3)) ole.Read(record.data(), static_cast<int64_t>(record.size()));
    benchmark::DoNotOptimize(record.data());
  }
  state.SetBytesProcessed(state.iterations() * kStreamSize);
}
BENCHMARK(BM_Ole2ReadStream)->Unit(benchmark::kMillisecond);

}  // namespace
