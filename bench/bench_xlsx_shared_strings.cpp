// Reading a shared-strings part of 101,000 items into the workbook's string table, as the open of a
// 1M-cell .xlsx does before its sheets. The part is built in memory (no zip, no inflate):
// - PlainItems: what Excel and streaming writers write for a column of unique texts and one of
//   1,000 repeated ones, "<si><t>Tõlge 17</t></si>", every item new but the repeated ones;
// - MixedItems: the same texts in the other shapes Excel writes: one in four with spaces kept
//   (xml:space="preserve"), one in eight with an entity or an "_x000D_" escape, one in sixteen rich
//   (two runs with properties), one in thirty-two with a phonetic run and its properties.
// Each reports the time per item as the counter ns_per_item.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/FontList.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"

using namespace Vexilo;

namespace {

constexpr int32_t kItems = 101000;

// The fonts of rich runs, numbered as they come (a workbook's list holds few).
class TBenchFonts : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override { return fonts_.at(size_t(index)); }
  int32_t AddFont(const TVxlFont& font) override {
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i] == font) return int32_t(i);
    fonts_.push_back(font);
    return int32_t(fonts_.size() - 1);
  }

 private:
  std::vector<TVxlFont> fonts_;
};

// Item n's text: the repeated texts first, then unique ones, as the peer workbook's part holds them.
std::string ItemText(int32_t n) {
  return n < 1000 ? "T\xC3\xB5lge " + std::to_string(n * 919 % 1000) : "M\xC3\xA4rkus " + std::to_string(n - 1000);
}

std::string ItemXml(int32_t n, bool mixed) {
  const std::string text = ItemText(n);
  if (!mixed || n % 4 == 1) return "<si><t>" + text + "</t></si>";
  if (n % 32 == 2)
    return "<si><t>" + text + "</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x82\xAB\xE3\x82\xAD</t></rPh>"
           "<phoneticPr fontId=\"1\" type=\"noConversion\"/></si>";
  if (n % 16 == 0)
    return "<si><r><rPr><b/><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/><family val=\"2\"/>"
           "<scheme val=\"minor\"/></rPr><t>" + text + "</t></r><r><rPr><sz val=\"11\"/><color rgb=\"FFFF0000\"/>"
           "<rFont val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></rPr><t xml:space=\"preserve\"> tail</t></r></si>";
  if (n % 8 == 0) return "<si><t>" + text + " &amp; co_x000D_\nnext</t></si>";
  return "<si><t xml:space=\"preserve\"> " + text + " </t></si>";
}

std::string SharedStringsPart(bool mixed) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" +
                    ToUtf8(kSpreadsheetMLNamespaceUri) + "\" count=\"200000\" uniqueCount=\"" +
                    std::to_string(kItems) + "\">";
  for (int32_t n = 0; n < kItems; ++n) xml += ItemXml(n, mixed);
  xml += "</sst>";
  return xml;
}

void ReadPart(benchmark::State& state, const std::string& xml) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TReadOnlyMemoryStream stream(xml.data(), xml.size());
    std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream, kSpreadsheetMLNamespaceUri);
    TSST table;
    TBenchFonts fonts;
    reader->NextTag();
    ReadSharedStringsPart(*reader, table, fonts);
    benchmark::DoNotOptimize(table.Count());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ns_per_item"] = seconds * 1e9 / (double(state.iterations()) * kItems);
}

void BM_SharedStringsPlainItems(benchmark::State& state) {
  static const std::string xml = SharedStringsPart(false);
  ReadPart(state, xml);
}
BENCHMARK(BM_SharedStringsPlainItems)->Unit(benchmark::kMillisecond);

void BM_SharedStringsMixedItems(benchmark::State& state) {
  static const std::string xml = SharedStringsPart(true);
  ReadPart(state, xml);
}
BENCHMARK(BM_SharedStringsMixedItems)->Unit(benchmark::kMillisecond);

}  // namespace
