/*
 * Turns reference text such as "Sheet1!A1:B2" into a workbook, a sheet range and a cell range. The
 * text before the exclamation mark is resolved first, through a linked workbook if it names one,
 * and the rest is then split at the colon into one or two corners. In mode 0 a pair of bare
 * columns or rows is tried before the corners are parsed as cells. Failures come back as false,
 * and only the last function turns them into an error.
 */
#include "Core/cells/ReferenceText.h"

#include <algorithm>
#include <vector>

#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/cells/CellAddress.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// The result has at least one piece, since empty text gives one empty piece. Callers rely on this
// when they take the front, the back or size() - 1.
std::vector<std::u16string_view> SplitAt(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    pieces.push_back(text.substr(start, next == std::u16string_view::npos ? std::u16string_view::npos : next - start));
    if (next == std::u16string_view::npos) return pieces;
    start = next + 1;
  }
}

std::u16string_view WithoutDollar(std::u16string_view text) {
  return !text.empty() && text[0] == u'$' ? text.substr(1) : text;
}

}  // namespace

bool IsColumnLetters(std::u16string_view text) {
  int32_t col = 0;
  return !text.empty() && ParseColumnLetters(text, 0, col) == int32_t(text.size());
}

bool IsRowNumber(std::u16string_view text) {
  int32_t row = 0;
  return !text.empty() && ParseRowNumber(text, 0, row) == int32_t(text.size());
}

// Writes to the result only once both sides have parsed as the same kind, so after false the
// caller can go on to parse cells. "$D:B" gives columns 2 to 4 and rows 1 to kSheetRowCount.
bool ParseFullRowsOrColumns(std::u16string_view first, std::u16string_view second, TParsedReference& result) {
  const std::u16string a = UpperCaseAscii(WithoutDollar(first));
  const std::u16string b = UpperCaseAscii(WithoutDollar(second));
  int32_t x = 0;
  int32_t y = 0;
  const bool columns = ParseColumnLetters(a, 0, x) == int32_t(a.size()) && ParseColumnLetters(b, 0, y) == int32_t(b.size());
  const bool rows = !columns && ParseRowNumber(a, 0, x) == int32_t(a.size()) && ParseRowNumber(b, 0, y) == int32_t(b.size());
  if (!columns && !rows) return false;
  // The named lines in ascending order; the other direction spans the whole sheet.
  (columns ? result.FirstCol : result.FirstRow) = std::min(x, y);
  (columns ? result.LastCol : result.LastRow) = std::max(x, y);
  (columns ? result.FirstRow : result.FirstCol) = 1;
  (columns ? result.LastRow : result.LastCol) = columns ? kSheetRowCount : kSheetColCount;
  return true;
}

bool ResolveSheetRange(IEvaluationWorkbook* workbook, std::u16string_view text, IEvaluationWorkbook*& resolvedWorkbook,
                       int32_t& lastSheet, int32_t& firstSheet) {
  std::u16string book;
  std::u16string sheets;
  SplitBookAndSheet(text, book, sheets);
  const std::vector<std::u16string_view> names = SplitAt(sheets, u':');
  if (names.size() > 2 || workbook == nullptr) return false;
  resolvedWorkbook = workbook;
  if (!book.empty()) {
    resolvedWorkbook = workbook->GetLinkedFile(book);
    if (resolvedWorkbook == nullptr) return false;
  }
  // A single name is both front and back, so both indexes are equal. Two names keep their written
  // order, so firstSheet can be greater than lastSheet.
  firstSheet = resolvedWorkbook->FindSheetIndex(names.front(), false);
  lastSheet = resolvedWorkbook->FindSheetIndex(names.back(), false);
  return firstSheet > 0 && lastSheet > 0;
}

// After false the result may be partly filled, for example with the sheets set but no cells, so
// use it only after true.
bool TryParseReferenceTextEx(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet, int32_t mode,
                             int32_t baseRow, int32_t baseCol, TParsedReference& result) {
  result = TParsedReference();
  result.Workbook = workbook;
  std::u16string_view cellPart = text;
  if (text.find(u'!') == std::u16string_view::npos) {
    result.FirstSheet = defaultSheet;
    result.LastSheet = defaultSheet;
  } else {
    if (workbook == nullptr) return false;
    std::u16string sheetName;
    int32_t position = 0;
    if (!SplitQuotedSheetName(text, sheetName, position)) return false;
    if (!ResolveSheetRange(workbook, sheetName, result.Workbook, result.LastSheet, result.FirstSheet)) return false;
    // At least one character must follow the exclamation mark: in "Sheet1!" it is at 6 and the
    // size is 7, so 7 >= 7 fails. Testing the length first also keeps text[position] from reading
    // past the end.
    if (position + 1 >= int32_t(text.size()) || text[position] != u'!') return false;
    cellPart = text.substr(position + 1);
  }

  const std::vector<std::u16string_view> pieces = SplitAt(cellPart, u':');
  if (pieces.size() > 2) return false;
  if (mode == 0 && pieces.size() == 2 && ParseFullRowsOrColumns(pieces[0], pieces[1], result)) return true;

  TCellAddress corners[2];
  bool wholeRow[2] = {false, false};
  bool wholeColumn[2] = {false, false};
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!corners[i].TryParseEx(pieces[i], mode, baseRow, baseCol, wholeRow[i], wholeColumn[i])) return false;
  }
  // With one piece, last is 0 and the same corner fills both ends, so "B3" is a range of one cell.
  // Two corners are not sorted here, so "C3:A1" keeps row 3 as FirstRow.
  const size_t last = pieces.size() - 1;
  result.FirstRow = corners[0].Row;
  result.FirstCol = corners[0].Col;
  result.LastRow = corners[last].Row;
  result.LastCol = corners[last].Col;
  // Both ends must be whole rows before the columns are widened to the full sheet; a mixed pair
  // keeps the columns of its corners.
  if (mode != 0 && wholeRow[0] && wholeRow[last]) {
    result.FirstCol = 1;
    result.LastCol = kSheetColCount;
  }
  if (mode != 0 && wholeColumn[0] && wholeColumn[last]) {
    result.FirstRow = 1;
    result.LastRow = kSheetRowCount;
  }
  return true;
}

bool TryParseReferenceText(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet,
                           TParsedReference& result) {
  return TryParseReferenceTextEx(workbook, text, defaultSheet, 0, 0, 0, result);
}

void ParseReferenceText(IEvaluationWorkbook* workbook, std::u16string_view text, int32_t defaultSheet,
                        TParsedReference& result) {
  if (!TryParseReferenceText(workbook, text, defaultSheet, result)) RaiseCoreError(VxlErr::InvalidCell, {text});
}

}  // namespace Vexilo
