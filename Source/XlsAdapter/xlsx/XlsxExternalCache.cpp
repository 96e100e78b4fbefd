// CRN values are a type byte and 8 bytes (nil, number, boolean, error), or a type byte and a string
// with a 16-bit count; a package cell says its type in "t" ("n" when absent) and its value in "v".

#include "XlsAdapter/xlsx/XlsxExternalCache.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaParser.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"

namespace Vexilo {

namespace {

enum class TCachedKind : uint8_t { Nil = 0x00, Number = 0x01, Text = 0x02, Boolean = 0x04, Error = 0x10 };

struct TCachedCell {
  TCachedKind Kind = TCachedKind::Nil;
  double Number = 0;  // the number, the boolean (0 or 1) or the error code
  std::u16string Text;
};

// Cells by (row, column), per 0-based sheet of the book: both forms are written in this order.
using TSheetCells = std::map<std::pair<int32_t, int32_t>, TCachedCell>;
using TBookCells = std::map<int32_t, TSheetCells>;

constexpr int32_t kMaxBinaryRow = 0xFFFF;
constexpr int32_t kMaxBinaryCol = 0xFF;
constexpr size_t kMaxBinaryText = 255;
constexpr size_t kMaxCrnBody = 8224;
constexpr int32_t kMaxCrnPerXct = 0x7FFF;

// ---- binary records -> cells ----

TCachedCell ReadSerValue(TRecordReader& reader) {
  TCachedCell cell;
  const uint8_t type = reader.ReadByte();
  switch (type) {
    case 0x01: cell.Kind = TCachedKind::Number, cell.Number = reader.ReadDouble(); break;
    case 0x02: cell.Kind = TCachedKind::Text, cell.Text = reader.ReadString(2); break;
    case 0x04: cell.Kind = TCachedKind::Boolean, cell.Number = reader.ReadByte() != 0, reader.Skip(7); break;
    case 0x10: cell.Kind = TCachedKind::Error, cell.Number = reader.ReadByte(), reader.Skip(7); break;
    default: reader.Skip(8); break;  // nil, or a type no reader knows: an empty cell
  }
  return cell;
}

// A CRN: last column, first column, row, then one value per column.
void ReadCrn(const TxBaseRecord& crn, TSheetCells& cells) {
  TRecordReader reader(crn.Data);
  try {
    const int32_t lastCol = reader.ReadByte();
    const int32_t firstCol = reader.ReadByte();
    const int32_t row = reader.ReadUInt16();
    for (int32_t col = firstCol; col <= lastCol; ++col) {
      TCachedCell cell = ReadSerValue(reader);
      if (cell.Kind != TCachedKind::Nil) cells[{row, col}] = std::move(cell);
    }
  } catch (const EVexiloException&) {
    // A record cut short: the cells before the cut are kept.
  }
}

TBookCells CellsOfRecords(const TMiscRecordList& cache) {
  TBookCells book;
  TSheetCells* sheet = nullptr;
  for (int32_t i = 0; i < cache.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(cache[i]);
    if (record == nullptr) continue;
    if (record->Id == kXctRecordId && record->DataSize() >= 4) sheet = &book[GetUInt16At(record->Data, 2)];
    else if (record->Id == kCrnRecordId && sheet != nullptr) ReadCrn(*record, *sheet);
  }
  return book;
}

// ---- package cells -> binary records ----

void AppendCacheWord(TBytes& body, uint16_t value) {
  body.push_back(uint8_t(value & 0xFF));
  body.push_back(uint8_t(value >> 8));
}

TBytes SerValueBytes(const TCachedCell& cell) {
  TBytes bytes{uint8_t(cell.Kind)};
  if (cell.Kind == TCachedKind::Text) {
    const std::vector<uint8_t> text = Biff8StringBytes(cell.Text);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  }
  bytes.resize(9, 0);
  if (cell.Kind == TCachedKind::Number) Detail::WriteLE(std::span<uint8_t>(bytes), 1, cell.Number);
  else bytes[1] = uint8_t(cell.Number);
  return bytes;
}

std::unique_ptr<TExternCacheRecord> Xct(int32_t crnCount, int32_t sheet) {
  TBytes body;
  AppendCacheWord(body, uint16_t(crnCount));
  AppendCacheWord(body, uint16_t(sheet));
  return std::make_unique<TExternCacheRecord>(kXctRecordId, std::move(body));
}

// The CRNs of a sheet: a run of adjacent cells of one row each, as long as a record holds.
std::vector<std::unique_ptr<TExternCacheRecord>> CrnsOfSheet(const TSheetCells& cells) {
  std::vector<std::unique_ptr<TExternCacheRecord>> crns;
  TBytes body;
  int32_t row = -1, lastCol = -1;
  const auto finish = [&] {
    if (body.empty()) return;
    body[0] = uint8_t(lastCol);
    crns.push_back(std::make_unique<TExternCacheRecord>(kCrnRecordId, std::move(body)));
    body.clear();
  };
  for (const auto& [at, cell] : cells) {
    const TBytes value = SerValueBytes(cell);
    if (at.first != row || at.second != lastCol + 1 || body.size() + value.size() > kMaxCrnBody) {
      finish();
      row = at.first;
      body = {0, uint8_t(at.second)};
      AppendCacheWord(body, uint16_t(row));
    }
    body.insert(body.end(), value.begin(), value.end());
    lastCol = at.second;
  }
  finish();
  return crns;
}

TCachedCell CellOfPackage(std::string_view type, const std::u16string& value) {
  TCachedCell cell;
  const std::string text = ToUtf8(value);
  if (type.empty() || type == "n") {
    cell.Kind = TCachedKind::Number, cell.Number = XlsxNumber(text);
  } else if (type == "b") {
    cell.Kind = TCachedKind::Boolean, cell.Number = XlsxBoolean(text) ? 1 : 0;
  } else if (type == "e") {
    cell.Kind = TCachedKind::Error, cell.Number = ErrorCodeFromText(value, false);
  } else {
    cell.Kind = TCachedKind::Text, cell.Text = value;
  }
  return cell;
}

// The cells of kept "sheetDataSet" markup. A cell without "r" follows the one before it in its row.
void ReadSheetDataSetMarkup(TXmlReader& reader, TBookCells& book) {
  TSheetCells* sheet = nullptr;
  int32_t row = 0, col = -1;
  std::string type;
  bool inCell = false;
  bool more = reader.NextTag();
  while (more) {
    if (reader.IsEndTag()) {
      inCell = inCell && reader.LocalNameUtf8() != "cell";
      more = reader.NextTag();
      continue;
    }
    const std::string_view name = reader.LocalNameUtf8();
    if (name == "sheetData") {
      sheet = &book[int32_t(XlsxInteger(reader.GetAttributeUtf8("sheetId")))];
    } else if (name == "row") {
      const std::string_view r = reader.GetAttributeUtf8("r");
      row = r.empty() ? row + 1 : int32_t(XlsxInteger(r)) - 1;
      col = -1;
    } else if (name == "cell") {
      const std::string_view r = reader.GetAttributeUtf8("r");
      if (r.empty()) ++col;
      else XlsxCellOfReference(r, row, col);
      type = reader.GetAttributeUtf8("t");
      inCell = !reader.IsEmptyElement();
    } else if (name == "v" && inCell && sheet != nullptr) {
      const std::u16string value = reader.ReadElementText();
      (*sheet)[{row, col}] = CellOfPackage(type, value);
      continue;  // the reader is past the value already
    }
    more = reader.NextTag();
  }
}

// A value that is no value of its type (the markup was kept as read) ends what is read of the
// markup: a save does not fail over a cache.
void ReadSheetDataSet(const std::u16string& xml, TBookCells& book) {
  const std::string bytes = ToUtf8(xml);
  TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
  try {
    TXmlReader reader(stream);
    ReadSheetDataSetMarkup(reader, book);
  } catch (const std::exception&) {
  }
}

// ---- cells -> a workbook formulas read ----

TCellValue CellValueOf(const TCachedCell& cell) {
  switch (cell.Kind) {
    case TCachedKind::Number: return TCellValue::CreateNumber(cell.Number);
    case TCachedKind::Text: return TCellValue::CreateString(cell.Text);
    case TCachedKind::Boolean: return TCellValue::CreateBoolean(cell.Number != 0);
    case TCachedKind::Error: return TCellValue::CreateError(int32_t(cell.Number));
    case TCachedKind::Nil: break;
  }
  return TCellValue();
}

// The formula of a name of the book that refers to a cell or an area on its sheets: one reference
// whose EXTERNSHEET index is the index of its sheets in `sheetRanges`, which the book answers for.
TParsedTokenList NameFormula(const TExternNameArea& area, std::vector<std::pair<int32_t, int32_t>>& sheetRanges) {
  constexpr int32_t kRef3d = 0x3A, kArea3d = 0x3B;  // reference class
  const int32_t externSheet = int32_t(sheetRanges.size());
  sheetRanges.emplace_back(area.FirstSheet, area.LastSheet);
  std::vector<TTokenPtr> tokens;
  if (area.IsArea) {
    const TAreaBounds bounds{area.FirstRow,         area.FirstCol,         area.LastRow,         area.LastCol,
                             area.FirstRowAbsolute, area.FirstColAbsolute, area.LastRowAbsolute, area.LastColAbsolute};
    tokens.push_back(TTokenPtr(new TArea3dToken(kArea3d, externSheet, bounds)));
  } else {
    tokens.push_back(TTokenPtr(new TRef3dToken(kRef3d, externSheet, area.FirstRow, area.FirstCol,
                                               area.FirstRowAbsolute, area.FirstColAbsolute)));
  }
  return TParsedTokenList(std::move(tokens));
}

// The book's sheets are 1-based here, as formulas count them; its rows and columns too. Its names
// are the SUPBOOK's EXTERNNAMEs by their 1-based position: those that refer to a cell or an area of
// the book have a formula over these cells, the others none.
class TCachedLinkedBook final : public IEvaluationWorkbook {
 public:
  TCachedLinkedBook(const TSupBookRecord& supBook, const TBookCells& book, bool dates1904)
      : sheets_(size_t(std::max(supBook.GetSheetCount(), 0))), dates1904_(dates1904) {
    for (int32_t sheet = 0; sheet < supBook.GetSheetCount(); ++sheet)
      names_.push_back(supBook.GetSheetName(sheet, nullptr));
    for (const auto& [sheet, cells] : book) {
      if (sheet < 0 || size_t(sheet) >= sheets_.size()) continue;
      TRows& rows = sheets_[size_t(sheet)];
      for (const auto& [at, cell] : cells)
        if (cell.Kind != TCachedKind::Nil) rows[at.first + 1].push_back({at.second + 1, CellValueOf(cell)});
    }
    for (int32_t i = 0; i < supBook.ExternNames.Count(); ++i) {
      TExternNameArea area;
      definedNames_.push_back(supBook.ExternNames[i]->BookArea(supBook, area) ? NameFormula(area, sheetRanges_)
                                                                               : TParsedTokenList());
    }
  }

  void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value, uint8_t,
                                 TCalcState&) override {
    int32_t xf = 0;
    value = GetCellValueOnSheet(sheet, row, col, xf);
  }
  TCellValue GetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const override {
    xf = -1;
    const TRow* cells = Row(sheet, row);
    if (cells == nullptr) return TCellValue();
    const auto it = std::lower_bound(cells->begin(), cells->end(), col, ColumnBefore);
    if (it == cells->end() || it->Col != col) return TCellValue();
    xf = 0;
    return it->Value;
  }
  int32_t GetRowCountOnSheet(int32_t sheet) const override {
    return sheet >= 1 && sheet <= GetSheetCount() && !sheets_[size_t(sheet - 1)].empty()
               ? sheets_[size_t(sheet - 1)].rbegin()->first
               : 0;
  }
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override {
    const TRow* cells = Row(sheet, row);
    if (cells == nullptr) return 0;
    return int32_t(std::lower_bound(cells->begin(), cells->end(), col, ColumnBefore) - cells->begin()) + 1;
  }
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override {
    const TRow* cells = Row(sheet, row);
    return cells != nullptr && index >= 1 && index <= int32_t(cells->size()) ? (*cells)[size_t(index - 1)].Col : 0;
  }

  std::u16string GetSheetName(int32_t sheet) const override {
    return sheet >= 1 && sheet <= GetSheetCount() ? names_[size_t(sheet - 1)] : u"";
  }
  int32_t GetSheetCount() const override { return int32_t(names_.size()); }
  int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const override {
    for (size_t i = 0; i < names_.size(); ++i)
      if (StrEquals(names_[i], name, 3)) return int32_t(i + 1);
    if (raiseIfMissing) RaiseCoreError(VxlErr::SheetNotFound, {name});
    return -1;
  }
  // The sheets of a name's reference (0-based), in this book.
  bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                          int32_t& lastSheet) const override {
    if (externSheet < 0 || size_t(externSheet) >= sheetRanges_.size()) return false;
    std::tie(firstSheet, lastSheet) = sheetRanges_[size_t(externSheet)];
    fileName.clear();
    isExternal = false;
    return true;
  }
  IEvaluationWorkbook* GetLinkedFile(std::u16string_view) const override { return nullptr; }

  // The cache holds values alone: every cell shows the General format of a standard column.
  int32_t GetCellFormatOnSheet(int32_t, int32_t, int32_t) const override { return 0; }
  TVxlFormat GetFormat(int32_t) const override { return TVxlFormat(); }
  int32_t GetColWidthOnSheet(int32_t, int32_t, bool) const override { return kStandardColumnWidth; }

  int32_t FindNamedRange(std::u16string_view, int32_t) const override { return -1; }
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string&, bool& missing, bool& isFunction) override {
    missing = nameIndex < 1 || size_t(nameIndex) > definedNames_.size();
    isFunction = false;
    if (missing || definedNames_[size_t(nameIndex - 1)].IsEmpty()) return nullptr;
    return &definedNames_[size_t(nameIndex - 1)];
  }
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t, int32_t, bool& missing, bool& isFunction, int32_t& sheetScope,
                                             std::u16string&, std::u16string&) override {
    missing = true, isFunction = false, sheetScope = -1;
    return nullptr;
  }
  void EvaluateNamedRange(int32_t, int32_t, TCellValue& value, uint8_t, TCalcState&, TBaseAggregate&) override {
    value = TCellValue::CreateError(kErrorNA);
  }
  bool GetOptions1904Dates() const override { return dates1904_; }
  void AddUnsupportedFormula(int32_t, std::u16string_view) override {}
  bool IsUserDefinedFunction(std::u16string_view, int32_t&) const override { return false; }

 private:
  // 8 characters of 256ths, a column no width was given.
  static constexpr int32_t kStandardColumnWidth = 8 * 256;
  struct TStoredCell {
    int32_t Col;
    TCellValue Value;
  };
  using TRow = std::vector<TStoredCell>;  // by column, as the cache lists them
  using TRows = std::map<int32_t, TRow>;

  static bool ColumnBefore(const TStoredCell& cell, int32_t col) { return cell.Col < col; }
  const TRow* Row(int32_t sheet, int32_t row) const {
    if (sheet < 1 || sheet > GetSheetCount()) return nullptr;
    const TRows& rows = sheets_[size_t(sheet - 1)];
    const auto it = rows.find(row);
    return it == rows.end() ? nullptr : &it->second;
  }

  std::vector<std::u16string> names_;
  std::vector<TRows> sheets_;
  std::vector<TParsedTokenList> definedNames_;  // by EXTERNNAME; empty for a name without a cell or area
  std::vector<std::pair<int32_t, int32_t>> sheetRanges_;  // the first and last sheet of each name's reference
  bool dates1904_;
};

}  // namespace

std::unique_ptr<IEvaluationWorkbook> CachedLinkedBook(const TSupBookRecord& book, bool dates1904) {
  TBookCells cells = CellsOfRecords(book.CachedValues);
  for (const std::u16string& xml : book.XlsxCachedValues) ReadSheetDataSet(xml, cells);
  if (cells.empty()) return nullptr;
  return std::make_unique<TCachedLinkedBook>(book, cells, dates1904);
}

void WriteSheetDataSetOfCache(TOpenXmlWriter& writer, const TMiscRecordList& cache) {
  const TBookCells book = CellsOfRecords(cache);
  if (book.empty()) return;
  writer.WriteStartElement("sheetDataSet");
  for (const auto& [sheet, cells] : book) {
    writer.WriteStartElement("sheetData", false);
    writer.WriteIntAttribute("sheetId", sheet);
    int32_t row = -1;
    for (const auto& [at, cell] : cells) {
      if (at.first != row) {
        if (row >= 0) writer.WriteEndElement();
        row = at.first;
        writer.WriteStartElement("row", false);
        writer.WriteIntAttribute("r", int64_t(row) + 1);
      }
      writer.WriteStartElement("cell", false);
      writer.WriteCellRefAttribute("r", at.first, at.second);
      switch (cell.Kind) {
        case TCachedKind::Number: writer.WriteElementNumber("v", cell.Number); break;
        case TCachedKind::Text:
          writer.WriteAsciiAttribute("t", "str");
          writer.WriteElementText("v", cell.Text);
          break;
        case TCachedKind::Boolean:
          writer.WriteAsciiAttribute("t", "b");
          writer.WriteElementInt("v", int64_t(cell.Number));
          break;
        case TCachedKind::Error: {
          // A code no error value has reads as #N/A, as the engine shows it.
          const std::u16string text = ErrorCodeText(int32_t(cell.Number));
          writer.WriteAsciiAttribute("t", "e");
          writer.WriteElementText("v", text.empty() ? u"#N/A" : text);
          break;
        }
        case TCachedKind::Nil: break;
      }
      writer.WriteEndElement();
    }
    if (row >= 0) writer.WriteEndElement();
    writer.WriteEndElement();
  }
  writer.WriteEndElement();
}

void AppendCacheOfSheetDataSet(const std::vector<std::u16string>& sheetDataSets, TMiscRecordList& cache,
                               std::vector<TCachedCellsLeftOut>& leftOut) {
  TBookCells book;
  for (const std::u16string& xml : sheetDataSets) ReadSheetDataSet(xml, book);
  for (auto& [sheet, cells] : book) {
    int32_t dropped = 0;
    if (sheet < 0 || sheet >= kWholeBookSheet) {
      dropped = int32_t(cells.size());
      cells.clear();
    }
    std::erase_if(cells, [&](const auto& entry) {
      const auto& [at, cell] = entry;
      const bool fits = at.first >= 0 && at.first <= kMaxBinaryRow && at.second >= 0 && at.second <= kMaxBinaryCol &&
                        cell.Text.size() <= kMaxBinaryText;
      dropped += fits ? 0 : 1;
      return !fits;
    });
    if (dropped > 0) leftOut.push_back({sheet, dropped});
    if (sheet < 0 || sheet >= kWholeBookSheet) continue;
    std::vector<std::unique_ptr<TExternCacheRecord>> crns = CrnsOfSheet(cells);
    // The CRN count of an XCT is a signed word: a sheet with more starts another XCT.
    size_t next = 0;
    do {
      const size_t count = std::min(crns.size() - next, size_t(kMaxCrnPerXct));
      cache.Add(Xct(int32_t(count), sheet));
      for (size_t i = next; i < next + count; ++i) cache.Add(std::move(crns[i]));
      next += count;
    } while (next < crns.size());
  }
}

}  // namespace Vexilo
