#include "XlsAdapter/legacy/TextDelim.h"

#include "Core/streams/TextReader.h"
#include "Core/streams/TextWriter.h"
#include "XlsAdapter/legacy/ExcelAdapter.h"

namespace Vexilo::UTextDelim {

namespace {

// The number-format code of a cell; a cell without a format, or with one outside the list, shows
// with format 0.
std::u16string CellFormatCode(UExcelAdapter::TExcelFile& workbook, int32_t row, int32_t col) {
  int32_t xf = workbook.GetCellFormat(row, col);
  if (xf < 0 || xf >= workbook.FormatListCount()) xf = 0;
  return workbook.GetFormatList(xf).Format;
}

std::u16string CellText(UExcelAdapter::TExcelFile& workbook, int32_t row, int32_t col) {
  const TVariant value = workbook.GetCellValue(row, col);
  if (value.IsEmpty()) return {};
  int32_t color = 0;  // the colour a format picks is of no use in text
  return workbook.FormatValue1904(value, CellFormatCode(workbook, row, col), color);
}

bool NeedsQuotes(std::u16string_view text, char16_t delimiter) {
  return text.find_first_of(std::u16string{delimiter, u'"', u'\n', u'\r'}) != std::u16string_view::npos;
}

bool EndsUnquotedField(int32_t c, char16_t delimiter) { return c < 0 || c == delimiter || c == u'\r' || c == u'\n'; }

// Collects characters from `c` up to the delimiter, a line end or the end of the text; leaves `c` at
// the character that ended the field.
void ReadUnquoted(TTextReader& reader, char16_t delimiter, int32_t& c, std::u16string& field) {
  for (; !EndsUnquotedField(c, delimiter); c = reader.Read()) field.push_back(char16_t(c));
}

// A quoted field, the opening quote taken: two quotes give one, and the end of the text ends it.
// Characters after the closing quote up to the next delimiter or line end belong to the same field
// ("ab"cd is abcd), as csv readers take them. Leaves `c` at the character that ended the field.
std::u16string ReadQuoted(TTextReader& reader, char16_t delimiter, int32_t& c) {
  std::u16string field;
  for (c = reader.Read(); c >= 0; c = reader.Read()) {
    if (c != u'"') {
      field.push_back(char16_t(c));
      continue;
    }
    c = reader.Read();
    if (c != u'"') break;
    field.push_back(u'"');
  }
  ReadUnquoted(reader, delimiter, c, field);
  return field;
}

void StoreField(UExcelAdapter::TExcelFile& workbook, int32_t row, int32_t col, size_t position,
                const std::u16string& field, const TColumnKinds& columnKinds) {
  const uint8_t kind = position < columnKinds.size() ? columnKinds[position] : uint8_t(ckConvert);
  if (kind == ckSkip) return;
  if (kind == ckText) return workbook.SetCellValue(row, col, TVariant::FromString(field));
  workbook.SetCellString(row, col, field, u"", u"");
}

}  // namespace

std::u16string QuoteText(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (char16_t ch : text) {
    if (ch == u'"') quoted.push_back(u'"');
    quoted.push_back(ch);
  }
  quoted.push_back(u'"');
  return quoted;
}

void SaveRangeAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                          std::string_view encoding, const UVxlMessages::TXlsCellRange& range) {
  TTextWriter writer(stream, encoding, false);
  for (int32_t row = range.Top; row <= range.Bottom; ++row) {
    for (int32_t col = range.Left; col <= range.Right; ++col) {
      std::u16string text = CellText(workbook, row, col);
      if (NeedsQuotes(text, delimiter)) text = QuoteText(text);
      text.push_back(col < range.Right ? delimiter : u'\r');
      if (col == range.Right) text.push_back(u'\n');
      writer.Write(text);
    }
  }
  writer.Flush();
}

void SaveRangeAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                          const UVxlMessages::TXlsCellRange& range) {
  SaveRangeAsTextDelim(stream, workbook, delimiter, {}, range);
}

void SaveAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                     std::string_view encoding) {
  UVxlMessages::TXlsCellRange range;
  range.Left = 1;
  range.Top = 1;
  range.Right = workbook.MaxCol();
  range.Bottom = workbook.MaxRow();
  SaveRangeAsTextDelim(stream, workbook, delimiter, encoding, range);
}

void SaveAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter) {
  SaveAsTextDelim(stream, workbook, delimiter, {});
}

void LoadFromTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter, bool detectBom,
                       std::string_view encoding, const TColumnKinds& columnKinds, int32_t firstRow,
                       int32_t firstCol) {
  TTextReader reader(stream, encoding, detectBom);
  int32_t row = firstRow;
  int32_t col = firstCol;
  int32_t c = reader.Read();
  while (c >= 0) {
    std::u16string field;
    if (c == delimiter) {
      ++col;
      c = reader.Read();
      continue;
    }
    if (c == u'\n' || c == u'\r') {
      // Only a line feed starts a row; a carriage return is dropped.
      if (c == u'\n') {
        ++row;
        col = firstCol;
      }
      c = reader.Read();
      continue;
    }
    if (c == u'"') field = ReadQuoted(reader, delimiter, c);
    else ReadUnquoted(reader, delimiter, c, field);
    StoreField(workbook, row, col, size_t(col - firstCol), field, columnKinds);
  }
}

void LoadFromTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                       const TColumnKinds& columnKinds, int32_t firstRow, int32_t firstCol) {
  LoadFromTextDelim(stream, workbook, delimiter, true, {}, columnKinds, firstRow, firstCol);
}

}  // namespace Vexilo::UTextDelim
