// Delimited and fixed-width text: reading fields into the active sheet, writing the texts its cells
// show, and opening a text file as a new one-sheet workbook.
#include <algorithm>
#include <cmath>

#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VirtualCellEvents.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/numberformat/SerialDates.h"
#include "Core/streams/TextReader.h"
#include "Core/streams/TextWriter.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

bool IsLineEnd(int32_t c) { return c == u'\r' || c == u'\n'; }

// How a fixed-width field is placed in its width.
enum class TTextAlign { Left, Center, Right };

// The value kind that decides general alignment: a formula counts by its result.
TCellValueKind ShownKind(const TCellValue& value) {
  if (!value.IsFormula()) return value.Kind;
  switch (value.Result.Kind) {
    case TFormulaValueKind::StringValue: return TCellValueKind::StringValue;
    case TFormulaValueKind::Boolean: return TCellValueKind::Boolean;
    case TFormulaValueKind::Error: return TCellValueKind::Error;
    case TFormulaValueKind::Empty: return TCellValueKind::Empty;
    default: return TCellValueKind::Number;
  }
}

TTextAlign AlignOf(const TVxlFormat& format, TCellValueKind kind) {
  switch (format.HAlignment) {
    case THVxlAlignment::General:
      if (kind == TCellValueKind::Empty || kind == TCellValueKind::StringValue) return TTextAlign::Left;
      if (kind == TCellValueKind::Boolean || kind == TCellValueKind::Error) return TTextAlign::Center;
      return TTextAlign::Right;
    case THVxlAlignment::Center:
    case THVxlAlignment::CenteredAcrossSelection: return TTextAlign::Center;
    case THVxlAlignment::Right: return TTextAlign::Right;
    default: return TTextAlign::Left;
  }
}

std::u16string Spaces(int32_t count) { return std::u16string(size_t(std::max(count, 0)), u' '); }

// A quoted field: the opening quote is taken; two quotes in a row give one, and the end of the
// text also ends the field. Characters after the closing quote up to the next delimiter or line end
// belong to the same field ("ab"cd is abcd), as csv readers take them. Leaves `c` at the character
// that ended the field.
std::u16string ReadQuotedField(TTextReader& reader, char16_t quote, char16_t delimiter, int32_t& c) {
  std::u16string field;
  for (c = reader.Read(); c >= 0; c = reader.Read()) {
    if (c != quote) {
      field.push_back(char16_t(c));
      continue;
    }
    c = reader.Read();
    if (c != quote) break;
    field.push_back(quote);
  }
  for (; c >= 0 && c != delimiter && !IsLineEnd(c); c = reader.Read()) field.push_back(char16_t(c));
  return field;
}

}  // namespace

bool TXlsFile::StoreTextField(int32_t row, int32_t col, size_t position, const std::u16string& field,
                              const std::vector<ColumnImportType>& columnTypes,
                              const std::vector<std::u16string>& dateFormats, bool& stop) {
  const ColumnImportType type = position < columnTypes.size() ? columnTypes[position] : ColumnImportType::Convert;
  if (type == ColumnImportType::Skip) return false;
  if (VirtualMode) {
    // Nothing is stored: the field goes to the cell-read event as the value it stands for.
    int32_t xf = std::max(GetCellFormat(row, col), 0);
    TCellValue value = TCellValue::CreateString(field);
    if (type != ColumnImportType::Text) {
      value = ConvertStringToCellValue(TRichString(field), xf, dateFormats);
      if (value.Kind == TCellValueKind::DateTime)
        value = TCellValue::CreateNumber(CellDateTimeToSerial(GetOptions1904Dates(), value.Number));
    }
    const std::u16string sheet = GetActiveSheetName();
    TVirtualCellReadEventArgs args(TVirtualCellValue::Create(activeSheet_, row, col, std::move(value), xf), {sheet},
                                   sheet);
    DoVirtualCellRead(args);
    stop = args.NextSheet.empty();
    return true;
  }
  if (type == ColumnImportType::Text) SetCellValueKeepFormat(row, col, TCellValue::CreateString(field));
  else SetCellFromText(row, col, field, dateFormats);
  return true;
}

bool TXlsFile::VirtualTextDeclined() {
  if (!VirtualMode) return false;
  TVirtualCellStartReadingEventArgs start(std::vector<std::u16string>{GetActiveSheetName()});
  DoVirtualCellStartReading(start);
  return start.NextSheet != GetActiveSheetName();
}

void TXlsFile::ImportTextDelimited(TTextReader& reader, int32_t firstRow, int32_t firstCol, char16_t delimiter,
                                   char16_t quote, const std::vector<ColumnImportType>& columnTypes,
                                   const std::vector<std::u16string>& dateFormats) {
  CheckOpen();
  if (VirtualTextDeclined()) return;
  int32_t row = firstRow;
  int32_t col = firstCol;
  int32_t c = reader.Read();
  bool stop = false;
  while (c >= 0 && !stop) {
    if (c == quote) {
      const std::u16string field = ReadQuotedField(reader, quote, delimiter, c);
      StoreTextField(row, col, size_t(col - firstCol), field, columnTypes, dateFormats, stop);
    } else if (c == delimiter) {
      c = reader.Read();
      ++col;
    } else if (IsLineEnd(c)) {
      // A carriage return and a line feed together end one line.
      const int32_t end = c;
      c = reader.Read();
      if (end == u'\r' && c == u'\n') c = reader.Read();
      col = firstCol;
      ++row;
    } else {
      std::u16string field;
      for (; c >= 0 && c != delimiter && !IsLineEnd(c); c = reader.Read()) field.push_back(char16_t(c));
      StoreTextField(row, col, size_t(col - firstCol), field, columnTypes, dateFormats, stop);
    }
  }
}

void TXlsFile::ImportTextFixedWidth(TTextReader& reader, int32_t firstRow, int32_t firstCol,
                                    const std::vector<int32_t>& columnWidths,
                                    const std::vector<ColumnImportType>& columnTypes,
                                    const std::vector<std::u16string>& dateFormats) {
  CheckOpen();
  if (VirtualTextDeclined()) return;
  int32_t row = firstRow - 1;
  std::u16string line;
  bool stop = false;
  // An empty line ends the text, as the end of the file does.
  while (!stop && reader.ReadLine(line) && !line.empty()) {
    ++row;
    int32_t col = firstCol;
    size_t start = 0;
    for (size_t position = 0; position < columnWidths.size() && start < line.size() && !stop; ++position) {
      const size_t count = std::min(size_t(std::max(columnWidths[position], 0)), line.size() - start);
      // A skipped field leaves its column to the fields after it.
      if (StoreTextField(row, col, position, line.substr(start, count), columnTypes, dateFormats, stop)) ++col;
      start += count;
    }
  }
}

TXlsCellRange TXlsFile::ExportRange(const TXlsCellRange& range) const {
  const bool empty = range.IsNull() || (range.Top == 0 && range.Left == 0 && range.Bottom == 0 && range.Right == 0);
  if (!empty) return range;
  return TXlsCellRange::Create(1, 1, GetRowCount(), GetColCountOfCells());
}

int32_t TXlsFile::EffectiveXF(int32_t row, int32_t col) const {
  const int32_t own = GetCellFormat(row, col);
  if (own >= 0) return own;
  const TSheet& sheet = ActiveSheet();
  if (const TRowRecord* record = sheet.Cells.GetRowRecord(row - 1); record && record->IsFormatted())
    return record->GetXF();
  return sheet.Columns().GetColXFOrZero(col - 1);
}

void TXlsFile::ExportTextDelimited(TTextWriter& writer, const TXlsCellRange& range, char16_t delimiter,
                                   bool exportHidden) {
  CheckOpen();
  const TXlsCellRange r = ExportRange(range);
  if (r.Bottom < r.Top || r.Right < r.Left) return;
  for (int32_t row = r.Top; row <= r.Bottom; ++row) {
    if (!exportHidden && GetRowHidden(row)) continue;
    for (int32_t col = r.Left; col <= r.Right; ++col) {
      if (!exportHidden && GetColHidden(col)) continue;
      std::u16string text = GetCellDisplayText(row, col).ToString();
      if (text.find_first_of(std::u16string{delimiter, u'"', u'\r', u'\n'}) != std::u16string::npos) {
        std::u16string quoted = u"\"";
        for (char16_t ch : text) {
          if (ch == u'"') quoted.push_back(u'"');
          quoted.push_back(ch);
        }
        text = quoted + u"\"";
      }
      writer.Write(text);
      // A row whose last column is hidden still ends with the delimiter before the line end.
      if (col != r.Right) writer.Write(std::u16string_view(&delimiter, 1));
    }
    writer.Write(u"\r\n");
  }
}

void TXlsFile::ExportTextFixedWidth(TTextWriter& writer, const TXlsCellRange& range, int32_t charsForFirstColumn,
                                    const std::vector<int32_t>& columnWidths, bool exportHidden,
                                    bool useCellFormats) {
  CheckOpen();
  const TXlsCellRange r = ExportRange(range);
  if (r.Bottom < r.Top || r.Right < r.Left) return;
  for (int32_t row = r.Top; row <= r.Bottom; ++row) {
    if (!exportHidden && GetRowHidden(row)) continue;
    std::u16string pending;  // text that overflowed from a cell to its left
    int32_t padding = 0;
    int32_t span = 0;
    bool mergedOpen = false;
    std::u16string mergedText;
    TTextAlign mergedAlign = TTextAlign::Left;
    const int32_t firstColWidth = GetColWidth(r.Left);
    size_t field = 0;
    for (int32_t col = r.Left; col <= r.Right; ++col) {
      if (!exportHidden && GetColHidden(col)) continue;
      std::u16string text = GetCellDisplayText(row, col).ToString();
      if (text.empty()) text = pending;
      int32_t width;
      if (!columnWidths.empty()) {
        if (field >= columnWidths.size()) break;
        width = columnWidths[field];
      } else if (charsForFirstColumn > 0) {
        width = firstColWidth == 0 ? 0
                                   : int32_t(std::nearbyint(double(charsForFirstColumn) * GetColWidth(col) /
                                                            double(firstColWidth)));
      } else {
        width = int32_t(text.size());
      }
      ++field;
      span = mergedOpen ? span + width : width;
      // The empty cells of an open merged block lead to its last column, where its text is written.
      if (text.empty() && !mergedOpen) {
        padding += width;
        continue;
      }
      TTextAlign align = TTextAlign::Left;
      if (mergedOpen) {
        align = mergedAlign;
      } else if (useCellFormats && pending.empty()) {
        int32_t xf = -1;
        const TCellValue value = GetCellValue(row, col, xf);
        align = AlignOf(GetFormat(EffectiveXF(row, col)), ShownKind(value));
      }
      bool isNumber = false;
      if (useCellFormats) {
        int32_t xf = -1;
        const TCellValueKind kind = ShownKind(GetCellValue(row, col, xf));
        isNumber = kind == TCellValueKind::Number || kind == TCellValueKind::DateTime;
      }
      if (align == TTextAlign::Left) {
        writer.Write(Spaces(padding));
      } else {
        TXlsCellRange block;
        if (GetMergedCellRange(row, col, block) && col != block.Right) {
          // Not the block's last column: its text waits for the end of the block.
          padding += width;
          if (!mergedOpen) {
            mergedText = text;
            mergedAlign = align;
          }
          mergedOpen = true;
          continue;
        }
        if (mergedOpen) {
          text = mergedText;
          mergedOpen = false;
          width += padding;
        } else {
          // Empty cells before a right-aligned or centred text keep their width, as they do before
          // a left-aligned one, so that every field stays in its column.
          writer.Write(Spaces(padding));
        }
      }
      padding = 0;
      const int32_t length = int32_t(text.size());
      if (length > width) {
        if (align == TTextAlign::Right && useCellFormats) {
          writer.Write(isNumber ? std::u16string(size_t(std::max(width, 0)), u'#')
                                : text.substr(size_t(length - std::max(width, 0))));
          pending.clear();
        } else {
          writer.Write(text.substr(0, size_t(std::max(width, 0))));
          pending = useCellFormats && align != TTextAlign::Right ? text.substr(size_t(std::max(width, 0))) : u"";
        }
        continue;
      }
      int32_t before = 0;
      if (useCellFormats && pending.empty()) {
        if (align == TTextAlign::Center)
          before = length > span ? width - length : (span - length) / 2 + (width - span);
        else if (align == TTextAlign::Right)
          before = width - length;
      }
      before = std::clamp(before, 0, width - length);
      writer.Write(Spaces(before));
      writer.Write(text);
      writer.Write(Spaces(width - length - before));
      pending.clear();
    }
    if (useCellFormats) writer.Write(pending);
    writer.Write(u"\r\n");
  }
}

void TXlsFile::OpenText(TStream& stream, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                        const std::vector<ColumnImportType>& columnTypes,
                        const std::vector<std::u16string>& dateFormats, std::string_view encoding, bool detectBom) {
  // The text goes into a workbook of its own, which replaces this one only when all of it was read.
  TXlsFile imported;
  imported.NewFile(1, 0);
  // In virtual mode the fields reach this object's events.
  imported.VirtualMode = VirtualMode;
  imported.OnVirtualCellStartReading = [this](TExcelFile&, TVirtualCellStartReadingEventArgs& args) {
    DoVirtualCellStartReading(args);
  };
  imported.OnVirtualCellRead = [this](TExcelFile&, TVirtualCellReadEventArgs& args) { DoVirtualCellRead(args); };
  TTextReader reader(stream, GetEncodingOrUtf8(encoding), detectBom);
  imported.ImportTextDelimited(reader, firstRow, firstCol, delimiter, u'"', columnTypes, dateFormats);
  fileName_.clear();
  TakeOver(std::move(imported.workbook_), std::move(imported.keptOle2_), TFileFormats::Xls);
  SetInvalidateFormulas(false);
  recalculating_ = false;
}

}  // namespace Vexilo
