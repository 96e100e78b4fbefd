/*
 * Looks for a value in the cells of a block and either reports the first match or replaces the
 * matches. Find and Replace build a TSearch or TReplace for a single call; the base constructor
 * prepares the sought value once, as a value and as text. Scan settles the block and the first
 * cell, then walks by rows or by columns and hands each cell to Test. Test decides on a match and
 * calls Found, whose result travels back to the scan: true ends it, false lets it go on. The text
 * buffers are members overwritten from cell to cell, so one object can serve only one scan at a
 * time.
 */
#include "XlsAdapter/facade/SearchOrReplace.h"

#include <algorithm>

#include "Core/cells/Formula.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaDates.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/facade/ReplaceAction.h"

namespace Vexilo {

namespace {

constexpr int32_t kExactLocale = 2, kIgnoreCaseLocale = 3;  // string comparison modes

// A date-time searched for as its serial number, a formula as its cached result.
TCellValue Comparable(const TCellValue& value, bool dates1904) {
  // Values of other kinds come back unchanged. The date system matters because the same day has a
  // different serial number in each.
  TCellValue result = value;
  if (value.IsDateTime() || value.IsFormula()) CellValueDateToSerial(value, dates1904, result);
  return result;
}

std::u16string PlainText(const TCellValue& value) { return std::move(value.ToString().Value); }

// The text a cell is searched in: a string's own text, else its value as text, made in buffer.
std::u16string_view TextOf(const TCellValue& value, std::u16string& buffer) {
  // The view points into value or into buffer, so it holds only while both stay unchanged.
  if (value.IsString()) return value.Text.ToString();
  buffer = PlainText(value);
  return buffer;
}

}  // namespace

TSearchOrReplace::TSearchOrReplace(bool dates1904, const TCellValue& searchValue, bool caseInsensitive,
                                   bool searchInFormulas, bool wholeCellOnly)
    : dates1904_(dates1904),
      searchValue_(Comparable(searchValue, dates1904)),
      searchIsDate_(searchValue.IsDateTime()),
      mode_(caseInsensitive ? kIgnoreCaseLocale : kExactLocale),
      caseInsensitive_(caseInsensitive),
      searchInFormulas_(searchInFormulas),
      wholeCellOnly_(wholeCellOnly) {
  // Being set, even to an empty text, is what marks a text search; searchIsDate_ likewise
  // remembers a date, which searchValue_ now holds as a plain serial number.
  if (searchValue.IsString()) searchText_ = searchValue.Text.ToString();
  if (!searchValue_.IsEmpty()) {
    valueText_ = PlainText(searchValue);
    // A case-blind search compares upper-cased texts.
    soughtForm_ = caseInsensitive ? UpperCaseMode(valueText_, true) : valueText_;
  }
}

// Dates are compared as serial numbers, so the cell's format is what tells a date from a number.
bool TSearchOrReplace::HasDateFormat(TExcelFile& workbook, int32_t row, int32_t col) {
  return TVxlNumberFormat::IsDateTimeFormat(workbook.GetFormat(workbook.GetCellFormat(row, col)).Format);
}

bool TSearchOrReplace::WholeCellMatch(TExcelFile& workbook, const TCellValue& value, int32_t col,
                                      int32_t row) const {
  // A text search accepts only string cells here. A number cell that reads the same can still be
  // found by its text in Test, unless wholeCellOnly_ is set.
  if (searchText_) return value.IsString() && StrEquals(value.Text.ToString(), *searchText_, mode_);
  // A number shown as a date is a date: found by a date, not by the number.
  return value.Equals(searchValue_) && (!value.IsNumber() || HasDateFormat(workbook, row, col) == searchIsDate_);
}

bool TSearchOrReplace::Contains(std::u16string_view text) {
  // An empty text would be found inside every string.
  if (soughtForm_.empty()) return false;
  if (!caseInsensitive_) return text.find(soughtForm_) != std::u16string_view::npos;
  // The text may be a view into cellText_, which Test still needs afterwards, so the upper-cased
  // copy has a buffer of its own.
  UpperCaseModeTo(text, upperCellText_);
  return upperCellText_.find(soughtForm_) != std::u16string::npos;
}

bool TSearchOrReplace::Test(TExcelFile& workbook, const TCellValue& cell, int32_t col, int32_t row) {
  // Most cells are compared as they are; only a formula's text or result makes a new value.
  const TCellValue* value = &cell;
  TCellValue formulaText;
  if (searchInFormulas_ && cell.IsFormula()) {
    // The inner cells of an array formula or data table repeat the formula of its first cell.
    if (!cell.Extent.IsTopLeft()) return false;
    // As a string, the formula is open to partial matches: the number 5 is found in =A5.
    formulaText = TCellValue::CreateString(cell.Text.ToString());
    value = &formulaText;
  }
  // An empty sought value matches only empty cells, and it never goes on to the text comparison.
  if (searchValue_.IsEmpty()) return value->IsEmpty() && Found(workbook, *value, false, col, row);
  if (value->IsEmpty()) return false;
  // Outside the formula texts a formula is compared by its last result.
  TCellValue result;
  const TCellValue* compared = value;
  if (value->IsFormula()) {
    result = Comparable(*value, dates1904_);
    compared = &result;
  }
  // Found gets the formula itself and not its result, so that TReplace can recognise it and leave
  // it alone.
  if (WholeCellMatch(workbook, *compared, col, row)) return Found(workbook, *value, false, col, row);
  if (wholeCellOnly_) return false;
  // The same date rule for a number or date searched inside the text of a number.
  if (!searchText_ && compared->IsNumber() && HasDateFormat(workbook, row, col) != searchIsDate_) return false;
  const std::u16string_view text = TextOf(*compared, cellText_);
  if (!Contains(text)) return false;
  // Equal texts count as a whole match even when the kinds differ: the text "5" on a cell with the
  // number 5 gives partial as false.
  return Found(workbook, *value, !StrEquals(text, valueText_, mode_), col, row);
}

void TSearchOrReplace::Scan(TExcelFile& workbook, const TXlsCellRange& range, const TCellAddress& start,
                            bool byColumns) {
  int32_t top = 1, left = 1, bottom = workbook.GetRowCount(), right = workbook.GetColCountOfCells();
  if (range.HasValue) {
    top = std::min(range.Top, range.Bottom);
    left = std::min(range.Left, range.Right);
    bottom = std::max(range.Top, range.Bottom);
    right = std::max(range.Left, range.Right);
  }
  int32_t startRow = top, startCol = left;
  // In a block of columns 1 to 3, a start at row 1, column 3 goes on by rows at row 2, column 1. A
  // start on the last cell leaves nothing to visit; the scan does not wrap around.
  if (start.HasValue()) {
    startRow = start.Row;
    startCol = start.Col;
    // The scan begins after the start cell.
    if (byColumns && ++startRow > bottom) {
      startRow = top;
      ++startCol;
    } else if (!byColumns && ++startCol > right) {
      startCol = left;
      ++startRow;
    }
  }
  if (byColumns) ScanByColumns(workbook, top, bottom, right, startRow, startCol);
  else ScanByRows(workbook, top, left, bottom, right, startRow, startCol);
}

void TSearchOrReplace::ScanByRows(TExcelFile& workbook, int32_t top, int32_t left, int32_t bottom, int32_t right,
                                  int32_t startRow, int32_t startCol) {
  const int32_t lastRow = std::min(workbook.GetRowCount(), bottom);
  for (int32_t row = std::max(startRow, top); row <= lastRow; ++row) {
    // Only the start row begins at the start column. When the start lies above the block, no row
    // equals startRow and each begins at left.
    const int32_t firstCol = row == startRow ? std::max(startCol, left) : left;
    int32_t count = workbook.GetColCountInRow(row);
    // An index is a 1-based position among the stored cells of the row. The loop counts on
    // GetIndexFromCol giving the first stored cell at or after the column; 0 means there is none
    // to visit.
    for (int32_t index = count > 0 ? workbook.GetIndexFromCol(row, firstCol) : 0; index >= 1 && index <= count;) {
      const int32_t found = workbook.GetColFromIndex(row, index);
      if (found > right) break;
      int32_t xf = -1;
      TCellValue value = workbook.GetCellValueByIndex(row, index, xf);
      // A read by position carries no formula text; the read by column does.
      if (value.IsFormula()) value = workbook.GetCellValueOnly(row, found);
      if (Test(workbook, value, found, row)) return;
      if (!ChangesCells()) {
        ++index;
        continue;
      }
      // The next cell is sought after the column just visited: a replace that removed a cell must
      // not make the scan skip the one that took its place.
      count = workbook.GetColCountInRow(row);
      index = found < right ? workbook.GetIndexFromCol(row, found + 1) : 0;
    }
  }
  NotFound();
}

void TSearchOrReplace::ScanByColumns(TExcelFile& workbook, int32_t top, int32_t bottom, int32_t right,
                                     int32_t startRow, int32_t startCol) {
  const int32_t lastRow = std::min(workbook.GetRowCount(), bottom);
  int32_t lastUsedCol = 0;  // of the rows seen in the first two columns
  for (int32_t col = startCol; col <= right; ++col) {
    // Reading each position of a wide block would be slow, so the first two columns also measure
    // how far the rows reach. The first may begin at a start row in mid-block and miss the rows
    // above it; the second covers them all. With a start at row 9 of 10, the first column measures
    // rows 9 and 10, the second rows 1 to 10.
    const bool measuring = col - startCol < 2;
    if (!measuring && col > lastUsedCol) break;
    for (int32_t row = col == startCol ? std::max(startRow, top) : top; row <= lastRow; ++row) {
      if (measuring) {
        const int32_t count = workbook.GetColCountInRow(row);
        // The last index of a row belongs to its rightmost stored cell.
        if (count > 0) lastUsedCol = std::max(lastUsedCol, workbook.GetColFromIndex(row, count));
      }
      if (Test(workbook, workbook.GetCellValueOnly(row, col), col, row)) return;
    }
  }
  NotFound();
}

bool TSearch::Test(TExcelFile& workbook, const TCellValue& value, int32_t col, int32_t row) {
  // Clears the previous result, so cell_ is set only if this very cell matches.
  cell_.Clear();
  return TSearchOrReplace::Test(workbook, value, col, row);
}

bool TSearch::Found(TExcelFile&, const TCellValue&, bool, int32_t col, int32_t row) {
  // Test and Found take the column before the row, while TCellAddress::Create and the workbook
  // calls take the row first.
  cell_ = TCellAddress::Create(row, col);
  return true;
}

// A formula given as replacement is kept as its result, but a date stays a date, since Found asks
// for one.
TReplace::TReplace(bool dates1904, const TCellValue& searchValue, const TCellValue& replacement,
                   bool caseInsensitive, bool searchInFormulas, bool wholeCellOnly, THandler handler)
    : TSearchOrReplace(dates1904, searchValue, caseInsensitive, searchInFormulas, wholeCellOnly),
      replacement_(replacement.IsFormula() ? Comparable(replacement, dates1904) : replacement),
      replacementText_(PlainText(replacement)),
      handler_(std::move(handler)) {}

bool TReplace::Found(TExcelFile& workbook, const TCellValue& value, bool partial, int32_t col, int32_t row) {
  int32_t xf = workbook.GetCellFormat(row, col);
  // When formula texts are not searched, a formula whose result matches keeps its formula and is
  // not counted. When they are, value is the formula's text as a string and passes.
  if ((!SearchInFormulas() && value.IsFormula()) || value.IsEmpty()) return false;
  TCellValue newValue;
  // Where the kinds agree, the replacement goes in as it is, without a detour through text. A date
  // also fits any cell whose format shows dates.
  const bool kindsFit = (value.IsBoolean() && replacement_.IsBoolean()) ||
                        (value.IsNumber() && replacement_.IsNumber()) ||
                        (replacement_.IsDateTime() && HasDateFormat(workbook, row, col));
  if (!partial && kindsFit) {
    newValue = replacement_;
  } else {
    const TRichString cellText = value.IsString() ? value.Text : TRichString(PlainText(value));
    // Replacing 2 by 3 in a cell with 125 edits the text to "135", which is then converted back to
    // a cell value.
    const TRichString text =
        partial ? cellText.ReplaceEx(ValueText(), replacementText_, CaseInsensitive()) : TRichString(replacementText_);
    const std::u16string plain = text.ToString();
    // An edited formula text becomes a formula again: replacing B1 by C1 in =A1+B1 stores =A1+C1.
    if (!plain.empty() && plain[0] == u'=') newValue = TCellValue::CreateFormula(TFormula::CreateFromText(plain));
    else newValue = workbook.ConvertStringToCellValue(text, xf, {});
  }
  TReplaceAction action(row, newValue, xf, count_ + 1, col);
  if (handler_) handler_(action);
  ++count_;
  // Value and format are taken from the action, not from the locals, because the handler may have
  // changed them.
  if (!action.Cancel) workbook.SetCellValue(row, col, action.NewValue, action.XF);
  return false;
}

TCellAddress TExcelFile::Find(const TCellValue& value, const TXlsCellRange& range, const TCellAddress& start,
                              bool byColumns, bool caseInsensitive, bool searchInFormulas, bool wholeCellOnly) {
  TSearch search(GetOptions1904Dates(), value, caseInsensitive, searchInFormulas, wholeCellOnly);
  // The scan begins after start, so passing the last cell found continues the search from there.
  search.Scan(*this, range, start, byColumns);
  return search.Cell();
}

int32_t TExcelFile::Replace(const TCellValue& oldValue, const TCellValue& newValue, const TXlsCellRange& range,
                            bool caseInsensitive, bool searchInFormulas, bool wholeCellOnly,
                            const std::function<void(TReplaceAction&)>& handler) {
  TReplace replace(GetOptions1904Dates(), oldValue, newValue, caseInsensitive, searchInFormulas, wholeCellOnly,
                   handler);
  // An empty start lets the scan include the first cell of the block.
  replace.Scan(*this, range, TCellAddress(), false);
  return replace.Count();
}

}  // namespace Vexilo
