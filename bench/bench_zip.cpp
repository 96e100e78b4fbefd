// Inflating a 50 MB zip entry (a generated worksheet part) through the zip reader, beside bare inflate
// loops over the same compressed bytes: ISA-L's, which the reader uses (the floor), and zlib's. Also
// deflating it through the zip writer. All report bytes per second of uncompressed data.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "BenchUtil.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"

namespace {

// The step for output buffers and for feeding the writer: 64 KiB, or 65,536 bytes, so a 50 MB part
// passes through in several hundred pieces and the buffer's size weighs the same in each inflate
// loop.
constexpr int64_t kChunk = 64 * 1024;

// Built on the first call and kept for the whole run. The benchmarks reach it before their timed
// loops, directly or through Archive, so the generation is not measured.
const std::string& Sheet() {
  static const std::string xml = Vexilo::Bench::GenerateSheetXml(50u * 1000 * 1000);
  return xml;
}

// The deflated input that the reader and both bare inflate loops share, made once. Close must come
// before the bytes are taken, since a zip's central directory follows its entries.
const Vexilo::TBytes& Archive() {
  static const Vexilo::TBytes bytes = [] {
    Vexilo::TMemoryStream stream;
    Vexilo::TZippyWriter zip;
    zip.Open(stream);
    Vexilo::TStream& entry = zip.AddEntryUndated(u"xl/worksheets/sheet1.xml", Vexilo::TZippyWriter::kMethodByName);
    Vexilo::WriteStreamBuffer(entry, Sheet().data(), static_cast<int64_t>(Sheet().size()));
    zip.Close();
    return stream.Bytes();
  }();
  return bytes;
}

void BM_ZipReader_InflateEntry(benchmark::State& state) {
  const Vexilo::TBytes& archive = Archive();
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    Vexilo::TReadOnlyMemoryStream stream(archive.data(), static_cast<int64_t>(archive.size()));
    Vexilo::TZippyReader zip;
    zip.Open(stream);
    auto entry = zip.OpenEntry(u"xl/worksheets/sheet1.xml");
    int64_t total = 0;
    // A result of zero or less ends the entry. The bytes overwrite the same buffer, and only their
    // total is kept.
    for (int64_t n; (n = entry->Read(out.data(), kChunk)) > 0;) total += n;
    benchmark::DoNotOptimize(total);
  }
  Vexilo::Bench::ReportRate(state, Sheet().size());
}
BENCHMARK(BM_ZipReader_InflateEntry)->Unit(benchmark::kMillisecond);

// The archive's one entry as the inflate loops take it: its deflated bytes and its sizes.
struct TDeflatedEntry {
  // Points into the static archive, so it stays valid after the reader and stream in FirstEntry
  // are gone.
  const uint8_t* Data;
  uint32_t CompressedSize;
  uint32_t UncompressedSize;
};

TDeflatedEntry FirstEntry() {
  const Vexilo::TBytes& archive = Archive();
  Vexilo::TReadOnlyMemoryStream stream(archive.data(), static_cast<int64_t>(archive.size()));
  Vexilo::TZippyReader zip;
  zip.Open(stream);
  const Vexilo::TZipFileInfo& info = zip.Entries().GetItem(0);
  // A zip local header has 30 fixed bytes, then the name: "xl/worksheets/sheet1.xml" is 24
  // characters. With the header at offset 0, the data starts at byte 54. Another entry name or an
  // extra field would move it, and the 24 has to follow.
  const size_t dataStart = static_cast<size_t>(info.LocalHeaderOffset) + 30 + 24;  // name, no extra field
  return {archive.data() + dataStart, info.CompressedSize, info.UncompressedSize};
}

// The floor: inflate alone, then inflate with the CRC-32 that a reader must check.
void ZlibInflateLoop(benchmark::State& state, bool withCrc) {
  const TDeflatedEntry info = FirstEntry();
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    z_stream z{};
    // Negative window bits select raw deflate: a zip entry carries no zlib header or trailer.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(info.Data);
    z.avail_in = info.CompressedSize;
    int64_t total = 0;
    uLong crc = 0;
    int rc = Z_OK;
    // All the input is handed over at once, so each round only needs a fresh output buffer.
    // Z_STREAM_END or an error leaves the loop, and the total tells the two apart below.
    while (rc == Z_OK) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      const uInt produced = static_cast<uInt>(out.size() - z.avail_out);
      // The checksum runs on from chunk to chunk, over just the bytes produced in this round.
      if (withCrc) crc = crc32(crc, out.data(), produced);
      total += produced;
    }
    inflateEnd(&z);
    if (total != info.UncompressedSize) state.SkipWithError("zlib loop did not inflate the whole entry");
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(crc);
  }
  Vexilo::Bench::ReportRate(state, Sheet().size());
}

void BM_zlib_InflateLoop(benchmark::State& state) { ZlibInflateLoop(state, false); }
BENCHMARK(BM_zlib_InflateLoop)->Unit(benchmark::kMillisecond);

void BM_zlib_InflateLoopWithCrc32(benchmark::State& state) { ZlibInflateLoop(state, true); }
BENCHMARK(BM_zlib_InflateLoopWithCrc32)->Unit(benchmark::kMillisecond);

// The floor of the reader: ISA-L's inflate alone, then with the CRC-32.
void IsalInflateLoop(benchmark::State& state, bool withCrc) {
  const TDeflatedEntry info = FirstEntry();
  std::vector<uint8_t> out(kChunk);
  // The state is a large struct, so it lives on the heap and is allocated once. isal_inflate_init
  // resets it for every pass.
  const auto inflater = std::make_unique<inflate_state>();
  for (auto _ : state) {
    isal_inflate_init(inflater.get());
    inflater->next_in = const_cast<uint8_t*>(info.Data);
    inflater->avail_in = info.CompressedSize;
    int64_t total = 0;
    uint32_t crc = 0;
    while (inflater->block_state != ISAL_BLOCK_FINISH) {
      inflater->next_out = out.data();
      inflater->avail_out = static_cast<uint32_t>(out.size());
      if (isal_inflate(inflater.get()) != ISAL_DECOMP_OK) break;
      const uint32_t produced = static_cast<uint32_t>(out.size() - inflater->avail_out);
      // Input that runs out before the final block would yield nothing more, and the loop would
      // spin. Leaving here makes the total fall short, which is reported below.
      if (produced == 0 && inflater->block_state != ISAL_BLOCK_FINISH) break;
      if (withCrc) crc = crc32_gzip_refl(crc, out.data(), produced);
      total += produced;
    }
    if (total != info.UncompressedSize) state.SkipWithError("ISA-L loop did not inflate the whole entry");
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(crc);
  }
  Vexilo::Bench::ReportRate(state, Sheet().size());
}

void BM_isal_InflateLoop(benchmark::State& state) { IsalInflateLoop(state, false); }
BENCHMARK(BM_isal_InflateLoop)->Unit(benchmark::kMillisecond);

void BM_isal_InflateLoopWithCrc32(benchmark::State& state) { IsalInflateLoop(state, true); }
BENCHMARK(BM_isal_InflateLoopWithCrc32)->Unit(benchmark::kMillisecond);

void BM_ZipWriter_DeflateEntry(benchmark::State& state) {
  const std::string& sheet = Sheet();
  for (auto _ : state) {
    Vexilo::TMemoryStream stream;
    Vexilo::TZippyWriter zip;
    zip.Open(stream);
    Vexilo::TStream& entry = zip.AddEntryUndated(u"xl/worksheets/sheet1.xml", Vexilo::TZippyWriter::kMethodByName);
    // For a sheet of 50,000,000 bytes this makes 762 full chunks and a last one of 61,568.
    for (size_t at = 0; at < sheet.size(); at += kChunk) {
      const int64_t n = static_cast<int64_t>(std::min<size_t>(kChunk, sheet.size() - at));
      Vexilo::WriteStreamBuffer(entry, sheet.data() + at, n);
    }
    // Closing belongs to the timed work, as the archive is complete only after it.
    zip.Close();
    benchmark::DoNotOptimize(stream.GetSize());
  }
  Vexilo::Bench::ReportRate(state, sheet.size());
}
BENCHMARK(BM_ZipWriter_DeflateEntry)->Unit(benchmark::kMillisecond);

}  // namespace
