#include "XlsAdapter/sheets/charts/ChartRangeFormula.h"

#include <algorithm>

#include "Core/cells/Address.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

// The cells a formula gives: rows x columns values with the number format of each.
struct TGrid {
  int32_t Rows = 0;
  int32_t Cols = 0;
  std::vector<TCellValue> Values;     // row by row
  std::vector<std::u16string> Codes;  // of the cells of a reference, else empty
  const TCellValue& At(int32_t row, int32_t col) const { return Values[size_t(row) * size_t(Cols) + size_t(col)]; }
  std::u16string CodeAt(int32_t row, int32_t col) const {
    const size_t at = size_t(row) * size_t(Cols) + size_t(col);
    return at < Codes.size() ? Codes[at] : std::u16string();
  }
};

// The cells of a reference: one area as its rows and columns; a union as one row of its areas'
// cells, from its last area to its first (as the engine lists them). False for a formula that is
// no reference.
bool ReadReference(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet, TGrid& grid) {
  TWorkbookInfo info(&workbook, sheet, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  tokens.EvaluateRef(info, state, EmptyCalcOptions(), result);
  if (result.IsArray() || !(result.IsCellAddress() || result.IsCellRange())) return false;
  std::vector<TAddress> corners = result.IsCellAddress() ? result.AsCellAddress() : result.AsCellRange();
  if (corners.size() == 1) corners.push_back(corners.front());
  for (size_t i = 0; i + 1 < corners.size(); i += 2) {
    TAddress first = corners[i], last = corners[i + 1];
    // A whole column stops at the last row in use.
    ClampRangesToUsedRows(first, last);
    // The chart's workbook and the workbooks linked to it are workbook objects: their formats are
    // known too.
    TExcelFile& book = first.Workbook ? static_cast<TExcelFile&>(*first.Workbook) : workbook;
    const int32_t top = std::min(first.Row, last.Row), bottom = std::max(first.Row, last.Row);
    const int32_t left = std::min(first.Col, last.Col), right = std::max(first.Col, last.Col);
    for (int32_t row = top; row <= bottom; ++row)
      for (int32_t col = left; col <= right; ++col) {
        TFormulaValue cell;
        ReadWorkbookCell(book, first.Sheet, row, col, state, EmptyCalcOptions(), cell);
        grid.Values.push_back(TCellValue::FromFormulaValue(cell));
        grid.Codes.push_back(book.GetCellEffectiveFormatCode(first.Sheet, row, col));
      }
    if (corners.size() == 2) grid.Rows = bottom - top + 1, grid.Cols = right - left + 1;
  }
  if (corners.size() > 2) grid.Rows = 1, grid.Cols = int32_t(grid.Values.size());
  return true;
}

// The value of any other formula: an array as its rows and columns, else one value.
void ReadValue(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet, TGrid& grid) {
  TWorkbookInfo info(&workbook, sheet, 0, 0, 0, 0, 0, 0, true);
  TCalcState state;
  TFormulaValue result;
  tokens.Evaluate(info, state, EmptyCalcOptions(), result);
  if (!result.IsArray()) {
    grid.Rows = grid.Cols = 1;
    grid.Values.push_back(TCellValue::FromFormulaValue(result));
    return;
  }
  grid.Rows = result.GetLength(0);
  grid.Cols = result.GetLength(1);
  for (int32_t row = 0; row < grid.Rows; ++row)
    for (int32_t col = 0; col < grid.Cols; ++col) grid.Values.push_back(TCellValue::FromSingleFormulaValue(result.GetItem(row, col)));
}

std::u16string Formatted(const TCellValue& value, const std::u16string& code) {
  return TVxlNumberFormat::FormatValueToString(value, code);
}

}  // namespace

void EvaluateChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet,
                               std::vector<TCellValue>& values, bool& alongRows, bool keep,
                               std::vector<std::u16string>* formats) {
  values.clear();
  if (formats) formats->clear();
  if (tokens.IsEmpty()) return;
  TGrid grid;
  if (!ReadReference(tokens, workbook, sheet, grid)) ReadValue(tokens, workbook, sheet, grid);
  if (grid.Values.empty()) return;
  const bool alongCols = grid.Rows <= 1 || (grid.Cols >= 2 && !alongRows);
  if (!keep) alongRows = !alongCols;
  const int32_t count = alongCols ? grid.Cols : grid.Rows;  // values
  const int32_t joined = alongCols ? grid.Rows : grid.Cols;  // cells per value
  for (int32_t i = 0; i < count; ++i) {
    const auto cell = [&](int32_t k) { return alongCols ? std::pair{k, i} : std::pair{i, k}; };
    const auto [row0, col0] = cell(0);
    TCellValue value = grid.At(row0, col0);
    for (int32_t k = 1; k < joined; ++k) {
      const auto [row, col] = cell(k);
      value = TCellValue::CreateString(Formatted(grid.At(row, col), grid.CodeAt(row, col)) + u"\n\n" +
                                       Formatted(value, grid.CodeAt(row0, col0)));
    }
    values.push_back(std::move(value));
  }
  if (!formats) return;
  *formats = grid.Codes;
  if (joined > 1 && formats->size() > size_t(count)) formats->resize(size_t(count));
}

}  // namespace Vexilo
