// Any bytes opened as a delimited text file (the first byte picks the delimiter and whether a
// byte-order mark may choose the encoding), written back as delimited text and read again: the
// same cells show the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/RichString.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = (InitializeEngine(), true);
  (void)initialized;
  if (size == 0) return 0;
  const char16_t delimiters[] = {u',', u';', u'\t', u'|'};
  const char16_t delimiter = delimiters[data[0] & 3];
  const bool detectBom = data[0] & 4;
  TMemoryStream input(TBytes(data + 1, data + size));
  TXlsFile workbook;
  if (!RanOrRefused([&] {
    workbook.OpenStreamWithEncoding(input, TFileFormats::Text, delimiter, 1, 1, {}, {}, detectBom);
  })) return 0;  // past the sheet's last row or column
  TMemoryStream saved;
  workbook.SaveStreamAs(saved, TFileFormats::Text, delimiter);
  saved.SetPosition(0);
  TXlsFile again;
  // Every field is read back as text, so that nothing is converted a second time.
  const std::vector<ColumnImportType> asText(16384, ColumnImportType::Text);
  again.OpenStreamAs(saved, TFileFormats::Text, delimiter, 1, 1, asText);
  const int32_t rows = std::min(workbook.GetRowCount(), 50);
  for (int32_t row = 1; row <= rows; ++row)
    for (int32_t col = 1; col <= std::min(workbook.GetColCountInRow(row), 50); ++col) {
      const int32_t at = workbook.GetColFromIndex(row, col);
      if (workbook.GetCellDisplayText(row, at).ToString() != again.GetCellDisplayText(row, at).ToString())
        std::abort();
    }
  return 0;
}
