// The XML reader over a generated 50 MB worksheet part, beside libxml2's xmlTextReader on the same
// bytes doing the same work: every element's name, the r and t attributes of each cell, the text of
// each value. Both report bytes per second. Also the sheet-data scanner alone (the work of the
// second thread when a sheet opens), its chunks of cell events dropped as they fill: over the same
// part, and over the sheet of the peer workbook as the engine writes it (PeerWorkbookCells.h). And
// the whole load of the peer sheet into a cell list on one thread (the scan and the building of its
// cells, the two threads' work of an open), with the freeing of the cells after it as a counter.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <chrono>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/SheetArena.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "BenchUtil.h"
#include "PeerWorkbookCells.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

namespace {

const std::string& Sheet() {
  static const std::string xml = Vexilo::Bench::GenerateSheetXml(50u * 1000 * 1000);
  return xml;
}

void BM_XmlReader_SheetPart(benchmark::State& state) {
  const std::string& xml = Sheet();
  for (auto _ : state) {
    Vexilo::TReadOnlyMemoryStream stream(xml.data(), xml.size());
    Vexilo::TXmlReader reader(stream);
    size_t cells = 0, chars = 0;
    std::u16string text;
    while (reader.NextTag()) {
      if (reader.IsEndTag()) continue;
      const std::string_view name = reader.LocalNameUtf8();
      if (name == "c") {
        cells += reader.GetAttribute(u"r").size() + reader.GetAttribute(u"t").size();
      } else if ((name == "v" || name == "t" || name == "f") && !reader.IsEmptyElement()) {
        if (reader.ReadText(text)) chars += text.size();
      }
    }
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(chars);
  }
  Vexilo::Bench::ReportRate(state, xml.size());
}
BENCHMARK(BM_XmlReader_SheetPart)->Unit(benchmark::kMillisecond);

void BM_libxml2_TextReader_SheetPart(benchmark::State& state) {
  const std::string& xml = Sheet();
  for (auto _ : state) {
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    size_t cells = 0, chars = 0;
    while (xmlTextReaderRead(reader) == 1) {
      if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
      if (std::strcmp(name, "c") == 0) {
        for (const char* att : {"r", "t"}) {
          xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(att));
          if (value != nullptr) cells += std::strlen(reinterpret_cast<char*>(value));
          xmlFree(value);
        }
      } else if ((std::strcmp(name, "v") == 0 || std::strcmp(name, "t") == 0 || std::strcmp(name, "f") == 0) &&
                 !xmlTextReaderIsEmptyElement(reader)) {
        xmlChar* value = xmlTextReaderReadString(reader);
        if (value != nullptr) chars += std::strlen(reinterpret_cast<char*>(value));
        xmlFree(value);
      }
    }
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(chars);
  }
  Vexilo::Bench::ReportRate(state, xml.size());
}
BENCHMARK(BM_libxml2_TextReader_SheetPart)->Unit(benchmark::kMillisecond);

// The peer workbook's one sheet as the engine's package writer writes it: 100,000 rows of ten cells.
const std::string& PeerSheet() {
  static const std::string xml = [] {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:J100000\"/><sheetData>";
    char number[64];
    const auto put = [&](double value) {
      out.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    };
    for (int row = 0; row < kPeerRows; ++row) {
      const std::string r = std::to_string(row + 1);
      const auto cell = [&](char col, const char* attributes) {
        out += "<c r=\"";
        out += col;
        out += r + "\"" + attributes + ">";
      };
      out += "<row r=\"" + r + "\" spans=\"1:10\">";
      cell('A', ""), out += "<v>", put(PeerNumber(row)), out += "</v></c>";
      cell('B', " t=\"s\""), out += "<v>" + std::to_string(row * 7919 % 1000 * 2) + "</v></c>";
      cell('C', " t=\"s\""), out += "<v>" + std::to_string(row + 1000) + "</v></c>";
      cell('D', " s=\"1\""), out += "<v>", put(PeerDate(row)), out += "</v></c>";
      cell('E', " t=\"b\""), out += "<v>" + std::to_string(PeerBoolean(row)) + "</v></c>";
      cell('F', ""), out += "<v>", put(PeerWhole(row)), out += "</v></c>";
      cell('G', ""), out += "<f>A" + r + "*2+F" + r + "</f><v>", put(PeerFormulaG(row)), out += "</v></c>";
      cell('H', ""), out += "<f>IF(E" + r + ",A" + r + ",F" + r + "/4)</f><v>", put(PeerFormulaH(row)), out += "</v></c>";
      cell('I', " s=\"2\""), out += "<v>", put(PeerPercent(row)), out += "</v></c>";
      cell('J', " s=\"3\""), out += "<v>", put(PeerDecimal(row)), out += "</v></c>";
      out += "</row>";
    }
    out += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
    return out;
  }();
  return xml;
}

// No shared formula group has a master: the scan goes on in the chunk it has.
class TNoMasters : public Vexilo::TXlsxSheetDataScanner::ISharedGroups {
 public:
  bool HasMaster(int32_t, Vexilo::TSheetDataChunk*&) override { return false; }
};

// The scanner's walk from sheetData's start tag to past its end, chunks of the loader's size
// cleared as they fill; reports bytes per second and the events' bytes of one walk.
void ScanSheetData(benchmark::State& state, const std::string& xml) {
  size_t eventBytes = 0;
  for (auto _ : state) {
    Vexilo::TReadOnlyMemoryStream stream(xml.data(), xml.size());
    Vexilo::TXmlReader reader(stream);
    while (reader.NextTag() && reader.LocalNameUtf8() != "sheetData") {
    }
    TNoMasters groups;
    Vexilo::TXlsxSheetDataScanner scanner(reader, groups);
    Vexilo::TSheetDataChunk chunk;
    eventBytes = 0;
    for (bool done = false; !done;) {
      Vexilo::TSheetDataChunk* filling = &chunk;
      done = scanner.Scan(filling, 128 * 1024);
      eventBytes += chunk.Bytes.size();
      chunk.Clear();
    }
    benchmark::DoNotOptimize(eventBytes);
  }
  state.counters["event_bytes"] = double(eventBytes);
  Vexilo::Bench::ReportRate(state, xml.size());
}

void BM_SheetDataScanner_SheetPart(benchmark::State& state) { ScanSheetData(state, Sheet()); }
BENCHMARK(BM_SheetDataScanner_SheetPart)->Unit(benchmark::kMillisecond);

void BM_SheetDataScanner_PeerSheet(benchmark::State& state) { ScanSheetData(state, PeerSheet()); }
BENCHMARK(BM_SheetDataScanner_PeerSheet)->Unit(benchmark::kMillisecond);

// The peer sheet loaded into a cell list on the caller's thread, as a sheet part's load lays it (in
// a sheet arena), its shared strings a table of as many items as the sheet names; the list's
// freeing is timed apart (free_ms), as a workbook's close frees it.
void BM_SheetDataLoader_PeerSheet(benchmark::State& state) {
  const std::string& xml = PeerSheet();
  Vexilo::TSST sst;
  std::vector<Vexilo::TSSTEntry*> items;
  for (int i = 0; i < kPeerRows + 1000; ++i) {
    const std::string text = "item " + std::to_string(i);
    items.push_back(sst.AddText(std::u16string(text.begin(), text.end())));
  }
  double freeMs = 0;
  for (auto _ : state) {
    auto cells = std::make_unique<Vexilo::TCellList>(sst);
    {
      Vexilo::TSheetArenaScope arena;
      Vexilo::TReadOnlyMemoryStream stream(xml.data(), xml.size());
      Vexilo::TXmlReader reader(stream);
      while (reader.NextTag() && reader.LocalNameUtf8() != "sheetData") {
      }
      Vexilo::TXlsxSheetDataContext context;
      context.SST = &sst;
      context.SharedStrings = &items;
      context.ScanThread = Vexilo::TXlsxSheetDataContext::TScanThread::Caller;
      Vexilo::TXlsxSheetDataLoader loader(reader, *cells, context);
      loader.Read();
    }
    benchmark::DoNotOptimize(cells->CellTotal());
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    cells.reset();
    freeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["free_ms"] = freeMs / double(state.iterations());
  Vexilo::Bench::ReportRate(state, xml.size());
}
BENCHMARK(BM_SheetDataLoader_PeerSheet)->Unit(benchmark::kMillisecond);

}  // namespace
