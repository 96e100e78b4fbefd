// Opening a package whose sheet shows one large picture, made in memory (tests/support/DrawingPackage.h):
// - OpenLargePicture: a picture of 64 MiB (a PNG signature and bytes that do not deflate, stored),
//   below the limit of a part; picture_open_seconds per open and peak_bytes, the allocator's peak
//   above what was live before the open (the package's own bytes, as a file opened is held, count).
// - OpenOversizedPicture: a picture that inflates to 1 GiB from some 1 MB of deflate data, past the
//   limit of a part; refusal_seconds until the open is refused, and peak_bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "PeakTiming.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "support/DrawingPackage.h"

using namespace Vexilo;

namespace {

using testing::PicturePackage;
const auto Write = testing::WritePackageText;

const std::string kSignature = "\x89PNG\r\n\x1A\n";

void BM_OpenLargePicture(benchmark::State& state) {
  InitializeEngine();
  const TBytes package = PicturePackage([](TStream& s) {
    Write(s, kSignature);
    std::mt19937_64 random(7);
    std::string chunk(1 << 20, '\0');
    for (int i = 0; i < 64; ++i) {
      for (size_t k = 0; k < chunk.size(); k += 8) {
        const uint64_t v = random();
        for (size_t b = 0; b < 8; ++b) chunk[k + b] = char(v >> (8 * b));
      }
      Write(s, i == 63 ? chunk.substr(kSignature.size()) : chunk);
    }
  }, false);
  Bench::MeasureSecondsAndPeak(state, "picture_open_seconds", [&] {
    TXlsFile workbook;
    TMemoryStream stream(package);
    workbook.OpenStream(stream, TFileFormats::Automatic);
    if (workbook.GetImageCount() != 1) state.SkipWithError("the picture was not read");
  });
}
BENCHMARK(BM_OpenLargePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenOversizedPicture(benchmark::State& state) {
  InitializeEngine();
  const TBytes package = PicturePackage([](TStream& s) {
    Write(s, kSignature);
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 1024; ++i) Write(s, zeros);
  }, true);
  Bench::MeasureSecondsAndPeak(state, "refusal_seconds", [&] {
    TXlsFile workbook;
    TMemoryStream stream(package);
    try {
      workbook.OpenStream(stream, TFileFormats::Automatic);
    } catch (const EVexiloException&) {
      return;
    }
    state.SkipWithError("the picture was read");
  });
}
BENCHMARK(BM_OpenOversizedPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
