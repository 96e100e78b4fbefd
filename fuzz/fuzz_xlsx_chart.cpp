// Fuzzes the chart part reader: a chart part alone read into a chart space (its formulas parsed
// without a workbook, so references to sheets are kept as text), copied, and its chart written.
// What this writer wrote must read back and write again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

namespace {

using namespace Vexilo;

std::unique_ptr<TXlsxChartSpace> LoadChartSpace(TStream& stream) {
  auto reader = TOpenXmlReader::CreateForXml(stream, kChartNamespace);
  auto space = std::make_unique<TXlsxChartSpace>();
  if (!reader->NextTag()) return space;
  while (reader->OnStartTag()) {
    if (reader->ElementNameUtf8() == "chartSpace") space->LoadFromXml(*reader, nullptr, -1, nullptr);
    else reader->SkipElement();
  }
  return space;
}

std::string Write(const TXlsxChartSpace& space) {
  TMemoryStream out;
  TXmlWriter xml(out, TXmlEncoding::Utf8, false);
  xml.WriteStartElementPrefixed(u"c", u"chartSpace", kChartNamespace);
  if (space.Chart && space.Chart->Root) space.Chart->Root->SaveToXml(TXChartSaveData{xml});
  xml.WriteEndElement();
  xml.Close();
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  std::unique_ptr<TXlsxChartSpace> space;
  if (!RanOrRefused([&] {
    space = LoadChartSpace(stream);
  })) return 0;
  const std::string first = Write(*space->CopyTo({}));
  if (first != Write(*space)) std::abort();
  TMemoryStream again(TBytes(first.begin(), first.end()));
  if (Write(*LoadChartSpace(again)) != first) std::abort();
  return 0;
}
