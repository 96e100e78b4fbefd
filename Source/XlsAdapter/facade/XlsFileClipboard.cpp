// A block of the active sheet in the two forms the clipboard carries: tab-separated text, and a
// compound file whose workbook stream holds the globals and the block's sheet alone. A paste opens
// what it is given into a scratch workbook object and copies that workbook's block in, so that
// formats, merged blocks, rules and hyperlinks come along as they do between two open workbooks.

#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextReader.h"
#include "Core/streams/TextWriter.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The clipboard's text goes through the text reader and writer as UTF-16 without a byte-order mark.
constexpr char kClipboardEncoding[] = "UTF-16LE";

std::u16string FromUtf16Le(const TBytes& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return text;
}

TBytes ToUtf16Le(std::u16string_view text) {
  TBytes bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

void CheckPastePosition(int32_t row, int32_t col) {
  CheckRow(row);
  CheckCol(col);
}

}  // namespace

void TXlsFile::CopyToClipboardFormat(const TXlsCellRange& range, std::u16string* text, TStream* stream) {
  CheckOpen();
  CheckRow(range.Top);
  CheckCol(range.Left);
  CheckRow(range.Bottom);
  CheckCol(range.Right);
  Recalc(false);
  const TXlsCellRange block = NormalizedZeroBased(range);
  if (text != nullptr) {
    // Hidden rows and columns are copied too, as a save as text writes them: the block pasted
    // elsewhere keeps its shape.
    TMemoryStream written;
    TTextWriter writer(written, kClipboardEncoding, false);
    ExportTextDelimited(writer, block.ToOneBased(), u'\t', true);
    writer.Flush();
    *text += FromUtf16Le(written.Bytes());
  }
  if (stream != nullptr) {
    TMemoryStream kept(keptOle2_);
    SaveXlsRange(*workbook_, kept, *stream, block, activeSheet_ - 1);
  }
}

void TXlsFile::PasteFromXlsClipboardFormat(int32_t row, int32_t col, TVxlInsertMode mode, TStream& stream) {
  CheckOpen();
  CheckPastePosition(row, col);
  TXlsFile scratch;
  scratch.OpenStream(stream, TFileFormats::Automatic);
  SetInvalidateFormulas(true);
  TWorkbook& pasted = scratch.Workbook();
  if (pasted.SheetCount() == 0 || !pasted.IsWorksheet(0)) return;
  // The block is the first sheet's used range; a copied block holds only the cells inside it.
  const TCellList& cells = pasted.Sheets[0]->Cells;
  const TXlsCellRange used = cells.CalcDimensions();
  const TCellRow* top = cells.GetRow(used.Top);
  if (top == nullptr || !top->HasData()) return;  // an empty sheet
  InsertAndCopyRange(used.ToOneBased(), row, col, 1, mode, TRangeCopyMode::CopyAll, &scratch, 1);
}

void TXlsFile::PasteFromTextClipboardFormat(int32_t row, int32_t col, TVxlInsertMode mode, std::u16string_view text) {
  CheckOpen();
  CheckPastePosition(row, col);
  if (text.empty()) return;
  SetInvalidateFormulas(true);
  TXlsFile scratch;
  scratch.NewDefaultFile();
  TMemoryStream bytes(ToUtf16Le(text));
  TTextReader reader(bytes, kClipboardEncoding, false);
  scratch.ImportTextDelimited(reader, 1, 1, u'\t', u'"', {}, {});
  const int32_t rows = scratch.GetRowCount(), cols = scratch.GetColCountOfCells();
  if (rows == 0 || cols == 0) return;
  InsertAndCopyRange(TXlsCellRange::Create(1, 1, rows, cols), row, col, 1, mode, TRangeCopyMode::CopyAll, &scratch, 1);
}

}  // namespace Vexilo
