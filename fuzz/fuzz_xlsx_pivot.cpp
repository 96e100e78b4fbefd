// Fuzzes the pivot definition reader: the bytes as a pivot cache definition and as a pivot table
// definition read alone, their ranges moved by inserted and deleted rows and columns, then
// written into a package part.
#include <cstddef>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

namespace {

using namespace Vexilo;

// The bytes count as a definition only when their first tag is a start tag named root; otherwise
// load never runs and nothing is written. Loading and the range edits share one guard, so a
// refusal in either ends the run before the write.
template <class TPivot, class TLoad>
void Exercise(const uint8_t* data, size_t size, std::string_view root, TLoad&& load) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TPivot pivot(nullptr, nullptr);
  // Leaving the lambda early still counts as having run, so this flag tells a foreign root from a
  // loaded definition.
  bool read = false;
  if (!RanOrRefused([&] {
        auto reader = TOpenXmlReader::CreateForXml(stream, kSpreadsheetMLNamespaceUri);
        if (!reader->NextTag() || !reader->OnStartTag() || reader->ElementNameUtf8() != root) return;
        read = true;
    load(pivot, *reader);
    for (const auto& record : pivot.Records) {
      // A count of 3 inserts rows across all 16384 columns, -1 then deletes column 1 over all
      // 1048576 rows, and the last call moves a block onto a place it overlaps.
      record->ArrangeInsertRange({u"Sheet1", true}, TXlsCellRange::Create(2, 0, 3, 16383), 3, 0);
      record->ArrangeInsertRange({u"Sheet1", true}, TXlsCellRange::Create(0, 1, 1048575, 1), 0, -1);
      record->ArrangeMoveRange({u"Sheet1", true}, TXlsCellRange::Create(0, 0, 100, 10), 5, 5);
    }
      }) ||
      !read)
    return;
  // The write is outside the guard: an exception here escapes and stops the fuzzer, so whatever
  // was read and moved must be writable.
  TMemoryStream out;
  TOpenXmlWriter writer(out, true);
  writer.CreatePart(u"/xl/pivot.xml", u"application/xml");
  pivot.SaveToXml(writer, root, true);
  writer.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Exercise<TXlsxPivotCache>(data, size, "pivotCacheDefinition",
                            [](TXlsxPivotCache& cache, TOpenXmlReader& reader) { cache.LoadFromXml(reader); });
  Exercise<TXlsxPivotTable>(data, size, "pivotTableDefinition", [](TXlsxPivotTable& table, TOpenXmlReader& reader) {
    int64_t cacheId = -1;
    table.LoadFromXml(reader, cacheId);
  });
  return 0;
}
