// Any bytes read as delimited text by the older reading component (the first byte picks the
// delimiter and the column kinds), written back as text and read again as text only: every cell
// reads back as the text it showed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char16_t delimiters[] = {u',', u';', u'\t', u'|'};
  const char16_t delimiter = delimiters[data[0] & 3];
  const UTextDelim::TColumnKinds kinds{uint8_t((data[0] >> 2) & 3), uint8_t((data[0] >> 4) & 3)};
  TXLSXAdapter adapter;
  TVexiloImport first;
  first.SetAdapter(&adapter);
  TMemoryStream input(TBytes(data + 1, data + size));
  if (!RanOrRefused([&] {
    first.LoadFromTextStream(input, delimiter, kinds);
  })) return 0;  // past the sheet's last row or column
  TMemoryStream saved;
  first.SaveToStreamAsText(saved, delimiter);
  saved.SetPosition(0);
  TVexiloImport again;
  again.SetAdapter(&adapter);
  again.LoadFromTextStream(saved, delimiter, UTextDelim::TColumnKinds(size_t(std::min(first.MaxCol(), 64)), 1));
  const int32_t rows = std::min(first.MaxRow(), 40);
  const int32_t cols = std::min(first.MaxCol(), 40);
  int32_t color = 0;
  for (int32_t row = 1; row <= rows; ++row)
    for (int32_t col = 1; col <= cols; ++col) {
      const TVariant value = first.CellValue(row, col);
      const std::u16string shown = value.IsEmpty() ? u"" : first.GetWorkbook()->FormatValue1904(
                                                              value, first.FormatList(std::max(first.CellFormat(row, col), 0)).Format, color);
      if (again.CellValue(row, col).ToText() != shown) std::abort();
    }
  return 0;
}
