// The older workbook's clipboard: a block goes to the system clipboard as a binary workbook (the
// format "Biff8") and as tab-separated text, and comes back from the workbook form when the
// clipboard holds one, else from the text.
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/SystemClipboard.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

void TXLSXFile::CopyToClipboardFormat(const UVxlMessages::TXlsCellRange& range, std::u16string& textString,
                                      TStream& xlsStream) {
  textString.clear();
  workbook_->CopyToClipboardFormat(EngineRange(range), &textString, &xlsStream);
}

void TXLSXFile::PasteFromXlsClipboardFormat(int32_t row, int32_t col, TStream& stream) {
  workbook_->PasteFromXlsClipboardFormat(row, col, TVxlInsertMode::NoneDown, stream);
}

void TXLSXFile::PasteFromTextClipboardFormat(int32_t row, int32_t col, const std::u16string& data) {
  workbook_->PasteFromTextClipboardFormat(row, col, TVxlInsertMode::NoneDown, data);
}

void TXLSXFile::CopyToClipboard() {
  UVxlMessages::TXlsCellRange range;
  range.Top = 1;
  range.Left = 1;
  range.Bottom = MaxRow();
  range.Right = MaxCol();
  CopyToClipboard(range);
}

void TXLSXFile::CopyToClipboard(const UVxlMessages::TXlsCellRange& range) {
  // Both forms are made before the clipboard is touched: a block that fails leaves it as it was.
  TMemoryStream stream;
  std::u16string text;
  CopyToClipboardFormat(range, text, stream);
  GetSystemClipboard().SetBlock(stream.Bytes(), text);
}

void TXLSXFile::PasteFromClipboard(int32_t row, int32_t col) {
  ISystemClipboard& clipboard = GetSystemClipboard();
  if (std::vector<uint8_t> biff8; clipboard.GetBiff8(biff8)) {
    TMemoryStream stream(std::move(biff8));
    return PasteFromXlsClipboardFormat(row, col, stream);
  }
  if (std::u16string text; clipboard.GetText(text)) PasteFromTextClipboardFormat(row, col, text);
}

}  // namespace Vexilo
