// Saving a package whose sheet shows a chart: 400,000 numbers (100,000 rows x 4 columns) and a line
// chart of 4 series, one over each column. The packages are generated here (with and without the
// chart, the same cells) and left in the build tree; each is opened once by the workbook object.
// Each iteration saves both; chart_save_seconds is what the chart adds to a save (the save with it
// minus the save without it), chart_share that over the save without it (aim: under 0.2), and
// peak_bytes the allocator's peak above what was live before the save with the chart.
//
// Beside it, the chart part of that save deflated the way the zip writer deflates an entry asked to
// be fast, and the way it did before (zlib's fastest level in the same blocks of 256 KiB, each with
// the 32 KiB before it as dictionary): processor time of all threads, and deflated_bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"

using Vexilo::Bench::g_liveBytes;
using Vexilo::Bench::g_peakBytes;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kSeries = 4;
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::u16string kType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string SheetPart(bool chart) {
  std::string text = kDeclaration + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\"><sheetData>";
  text.reserve(size_t(kRows) * 120);
  for (int32_t r = 1; r <= kRows; ++r) {
    text += "<row r=\"" + std::to_string(r) + "\">";
    for (int32_t c = 0; c < kSeries; ++c)
      text += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r) + "\"><v>" +
              std::to_string(r * 0.25 + c * 1000) + "</v></c>";
    text += "</row>";
  }
  text += "</sheetData>";
  if (chart) text += "<drawing r:id=\"rId1\"/>";
  return text + "</worksheet>";
}

std::string ChartPart() {
  std::string series;
  for (int32_t c = 0; c < kSeries; ++c) {
    const std::string column(1, char('A' + c));
    series += "<c:ser><c:idx val=\"" + std::to_string(c) + "\"/><c:order val=\"" + std::to_string(c) +
              "\"/><c:val><c:numRef><c:f>Sheet1!$" + column + "$1:$" + column + "$" + std::to_string(kRows) +
              "</c:f></c:numRef></c:val></c:ser>";
  }
  return kDeclaration + "<c:chartSpace xmlns:c=\"" + kChart + "\" xmlns:a=\"http://schemas.openxmlformats.org/" +
         "drawingml/2006/main\" xmlns:r=\"" + kRels + "\"><c:chart><c:plotArea><c:layout/><c:lineChart>" +
         "<c:grouping val=\"standard\"/>" + series +
         "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
         "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
         "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";
}

std::string DrawingPart() {
  return kDeclaration +
         "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from><xdr:col>5"
         "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to>"
         "<xdr:col>12</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>20</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
         "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
         "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
         "</xdr:xfrm><a:graphic><a:graphicData uri=\"" + kChart + "\"><c:chart xmlns:c=\"" + kChart +
         "\" xmlns:r=\"" + kRels + "\" r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame>"
         "<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>";
}

// The package, also written into the build tree.
TBytes Package(bool chart) {
  TMemoryStream stream;
  TPackageWriter writer(stream);
  const auto part = [&](std::u16string_view name, std::u16string_view type, const std::string& text) {
    auto partWriter = writer.CreatePart(name, type);
    partWriter->Stream().Write(text.data(), int64_t(text.size()));
  };
  part(u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
       kDeclaration + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels +
           "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  part(u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
       SheetPart(chart));
  writer.AddRelationship(u"", u"xl/workbook.xml", u"rId1", kType + u"officeDocument", false);
  writer.AddRelationship(u"/xl/workbook.xml", u"worksheets/sheet1.xml", u"rId1", kType + u"worksheet", false);
  if (chart) {
    part(u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", DrawingPart());
    part(u"/xl/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml", ChartPart());
    writer.AddRelationship(u"/xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml", u"rId1", kType + u"drawing",
                           false);
    writer.AddRelationship(u"/xl/drawings/drawing1.xml", u"../charts/chart1.xml", u"rId1", kType + u"chart", false);
  }
  writer.Close();
  const std::string path =
      std::string(VEXILO_BENCH_OUTPUT_DIR) + (chart ? "/bench_xlsx_chart_with.xlsx" : "/bench_xlsx_chart_without.xlsx");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Bytes().size()));
  return stream.Bytes();
}

TXlsFile& Opened(bool chart) {
  static TXlsFile* books[2] = {nullptr, nullptr};
  TXlsFile*& book = books[chart ? 1 : 0];
  if (book == nullptr) {
    InitializeEngine();
    book = new TXlsFile();
    TMemoryStream stream(Package(chart));
    book->OpenStream(stream, TFileFormats::Xlsx);
  }
  return *book;
}

// The processor time of this process (the save and the thread that compresses its parts): on a
// machine shared with other work the wall clock measures the others too.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double SecondsToSave(TXlsFile& book) {
  const double t0 = ProcessSeconds();
  TMemoryStream saved;
  book.SaveStream(saved, TFileFormats::Xlsx);
  return ProcessSeconds() - t0;
}

void BM_SaveWithChart(benchmark::State& state) {
  TXlsFile& with = Opened(true);
  TXlsFile& without = Opened(false);
  double withChart = 0, withoutChart = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    withoutChart += SecondsToSave(without);
    const int64_t before = g_liveBytes.load();
    g_peakBytes.store(before);
    withChart += SecondsToSave(with);
    peak = std::max(peak, g_peakBytes.load() - before);
  }
  const double n = double(state.iterations());
  state.counters["save_seconds"] = withoutChart / n;
  state.counters["chart_save_seconds"] = (withChart - withoutChart) / n;
  state.counters["chart_share"] = (withChart - withoutChart) / withoutChart;
  state.counters["peak_bytes"] = double(peak);
}
BENCHMARK(BM_SaveWithChart)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chart part as the save writes it.
const std::string& SavedChartPart() {
  static const std::string part = [] {
    TMemoryStream saved;
    Opened(true).SaveStream(saved, TFileFormats::Xlsx);
    saved.SetPosition(0);
    TZippyReader zip;
    zip.Open(saved);
    auto entry = zip.OpenEntry(u"xl/charts/chart1.xml");
    std::string text(size_t(zip.Entries().Find(u"xl/charts/chart1.xml")->UncompressedSize), '\0');
    ReadStreamBuffer(*entry, text.data(), int64_t(text.size()));
    return text;
  }();
  return part;
}

void ReportDeflate(benchmark::State& state, size_t deflatedBytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SavedChartPart().size()));
  state.counters["deflated_bytes"] = double(deflatedBytes);
}

// The fast entry through the zip writer: blocks deflated on its workers, CRC, archive.
void BM_DeflateChartPart_Writer(benchmark::State& state) {
  const std::string& part = SavedChartPart();
  int64_t deflated = 0;
  for (auto _ : state) {
    TMemoryStream archive;
    TZippyWriter zip;
    zip.Open(archive);
    TStream& entry = zip.AddEntryUndated(u"xl/charts/chart1.xml", TZippyWriter::kMethodByName, TDeflateLevel::Fast);
    WriteStreamBuffer(entry, part.data(), int64_t(part.size()));
    zip.Close();
    deflated = zip.Entries().GetItem(0).CompressedSize;
  }
  ReportDeflate(state, size_t(deflated));
}
BENCHMARK(BM_DeflateChartPart_Writer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The yardstick: zlib's fastest level over the same blocks on this thread, with the CRC.
void BM_DeflateChartPart_ZlibFastest(benchmark::State& state) {
  const std::string& text = SavedChartPart();
  const auto* part = reinterpret_cast<const Bytef*>(text.data());
  constexpr size_t kBlock = 256 * 1024, kWindow = 32 * 1024;
  std::vector<Bytef> out;
  size_t deflated = 0;
  for (auto _ : state) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    deflated = 0;
    uLong crc = 0;
    for (size_t at = 0; at < text.size(); at += kBlock) {
      const size_t n = std::min(kBlock, text.size() - at);
      const bool last = at + n == text.size();
      crc = crc32(crc, part + at, uInt(n));
      deflateReset(&z);
      if (at > 0) deflateSetDictionary(&z, part + at - kWindow, uInt(kWindow));
      out.resize(deflateBound(&z, uLong(n)) + 16);
      z.next_in = const_cast<Bytef*>(part + at);
      z.avail_in = uInt(n);
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      deflated += out.size() - z.avail_out;
    }
    deflateEnd(&z);
    benchmark::DoNotOptimize(crc);
  }
  ReportDeflate(state, deflated);
}
BENCHMARK(BM_DeflateChartPart_ZlibFastest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
