// What a save in the other file format reads of content kept as the file gave it: the first byte
// chooses the reader. 0: the rest as a link part's cached values (sheetDataSet markup) made into XCT
// and CRN records, which are written back as markup; 1: the rest as XCT and CRN records (a byte of
// kind, a byte of size, the body) written as markup; 2: the rest as a sheet's kept markup read for
// its newer validation rules. No input may crash; an engine error is a refusal of the input.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxExternalCache.h"
#include "XlsAdapter/xlsx/sheets/XlsxNewerValidations.h"

using namespace Vexilo;

namespace {

void WriteAsMarkup(const TMiscRecordList& cache) {
  TMemoryStream out;
  TOpenXmlWriter writer(out, true);
  writer.CreatePart(u"/xl/externalLinks/externalLink1.xml", u"application/xml");
  writer.WriteStartDocument("externalLink", true);
  WriteSheetDataSetOfCache(writer, cache);
  writer.WriteEndDocument();
  writer.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const std::u16string markup = FromUtf8(std::string(rest.begin(), rest.end()));
  if (!RanOrRefused([&] {
    TMiscRecordList cache;
    switch (data[0] % 3) {
      case 0: {
        std::vector<TCachedCellsLeftOut> leftOut;
        AppendCacheOfSheetDataSet({markup}, cache, leftOut);
        WriteAsMarkup(cache);
        break;
      }
      case 1:
        for (size_t at = 0; at + 2 <= rest.size();) {
          const int32_t id = rest[at] & 1 ? kCrnRecordId : kXctRecordId;
          const size_t length = std::min<size_t>(rest[at + 1], rest.size() - at - 2);
          cache.Add(std::make_unique<TExternCacheRecord>(
              id, TBytes(rest.begin() + std::ptrdiff_t(at + 2), rest.begin() + std::ptrdiff_t(at + 2 + length))));
          at += 2 + length;
        }
        WriteAsMarkup(cache);
        break;
      default:
        NewerValidationsOfSheet({markup});
        break;
    }
  })) return 0;
  return 0;
}
