/*
 * Implements the dictionary workbook by handing each call to import_, which works through the
 * adapter owned here. Cell contents cross this interface as text in both directions.
 */
#include "core/ImportDictionaryBook.h"

#include "XlsAdapter/legacy/VxlMessages.h"

namespace Tabrovik {

TImportDictionaryBook::TImportDictionaryBook(std::unique_ptr<Vexilo::UExcelAdapter::TExcelAdapter> adapter)
    : adapter_(std::move(adapter)) {
  // import_ gets a plain pointer while adapter_ keeps the ownership, so the adapter must not be
  // replaced while import_ still uses it.
  import_.SetAdapter(adapter_.get());
}

void TImportDictionaryBook::OpenFile(const std::u16string& fileName) { import_.OpenFile(fileName); }
int32_t TImportDictionaryBook::SheetCount() { return import_.SheetCount(); }
int32_t TImportDictionaryBook::ActiveSheet() { return import_.ActiveSheet(); }
void TImportDictionaryBook::SetActiveSheet(int32_t sheet) { import_.SetActiveSheet(sheet); }
std::u16string TImportDictionaryBook::ActiveSheetName() { return import_.ActiveSheetName(); }
int32_t TImportDictionaryBook::MaxRow() { return import_.MaxRow(); }
int32_t TImportDictionaryBook::MaxCol() { return import_.MaxCol(); }

std::u16string TImportDictionaryBook::CellText(int32_t row, int32_t col) {
  return Vexilo::UVxlMessages::VariantToText(import_.CellValue(row, col));
}

void TImportDictionaryBook::SetCellText(int32_t row, int32_t col, const std::u16string& text) {
  // The text is handed over as a string variant even when it looks like a number, such as "12".
  import_.SetCellValue(row, col, Vexilo::TVariant::FromString(text));
}

}  // namespace Tabrovik
