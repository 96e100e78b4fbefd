#include "Core/charts/ChartRangeEvaluation.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/cells/Address.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

struct TArea {
  int32_t Sheet, Top, Left, Bottom, Right;  // 1-based
};

// The areas of a reference result in the formula's order (a union lists its areas last first).
std::vector<TArea> AreasOf(const TFormulaValue& reference, const TExcelFile& workbook) {
  std::vector<TAddress> corners =
      reference.IsCellAddress() ? reference.AsCellAddress() : reference.AsCellRange();
  if (corners.size() == 1) corners.push_back(corners.front());
  std::vector<TArea> areas;
  for (size_t i = 0; i + 1 < corners.size(); i += 2) {
    const TAddress& a = corners[i];
    const TAddress& b = corners[i + 1];
    // A reference into another workbook names cells this one does not hold.
    if ((a.Workbook != nullptr && a.Workbook != &workbook) || a.Sheet < 1 || a.Row < 1 || a.Col < 1) continue;
    areas.push_back({a.Sheet, std::min(a.Row, b.Row), std::min(a.Col, b.Col), std::max(a.Row, b.Row),
                     std::max(a.Col, b.Col)});
  }
  std::reverse(areas.begin(), areas.end());
  return areas;
}

class TCellReader {
 public:
  TCellReader(TExcelFile& workbook, int32_t formatCount) : workbook_(workbook), formatCount_(formatCount) {}

  // A cell's value as the reading below gives it, in a value kept for the next cell: a number,
  // boolean or empty cell (or a formula's current result of those kinds) is read without a cell
  // value of its own, and nothing is calculated for it.
  const TCellValue& Read(int32_t sheet, int32_t row, int32_t col) {
    TFormulaValueKind kind = TFormulaValueKind::Empty;
    double number = 0;
    if (workbook_.ReadPlainCell(sheet, row, col, state_, kind, number) &&
        (kind == TFormulaValueKind::Number || kind == TFormulaValueKind::Boolean || kind == TFormulaValueKind::Empty)) {
      if (readFully_) read_ = TCellValue();
      readFully_ = false;
      if (kind == TFormulaValueKind::Boolean) number = number != 0 ? 1 : 0;
      read_.Kind = kind == TFormulaValueKind::Number    ? TCellValueKind::Number
                   : kind == TFormulaValueKind::Boolean ? TCellValueKind::Boolean
                                                        : TCellValueKind::Empty;
      read_.Number = kind == TFormulaValueKind::Empty ? 0 : number;
      return read_;
    }
    read_ = Value(sheet, row, col);
    readFully_ = true;
    return read_;
  }
  TCellValue Value(int32_t sheet, int32_t row, int32_t col) {
    TCellValue value;
    try {
      workbook_.GetCellValueRecalculating(sheet, row, col, value, EmptyCalcOptions(), state_);
    } catch (const EMathError&) {
      return TCellValue::FromErrorCode(kErrorNum);
    } catch (const EVexiloException&) {
      return TCellValue::FromErrorCode(kErrorNA);
    }
    return value.IsFormula() ? TCellValue::FromSingleFormulaValue(value.Result) : value;
  }
  bool WantsFormat(size_t had) const { return formatCount_ < 0 || had < size_t(formatCount_); }
  std::u16string Format(int32_t sheet, int32_t row, int32_t col) const {
    return workbook_.GetCellEffectiveFormatCode(sheet, row, col);
  }

 private:
  TExcelFile& workbook_;
  int32_t formatCount_;
  TCalcState state_;
  TCellValue read_;
  bool readFully_ = false;  // read_ may hold more than a kind and a number
};

// One area's line count and orientation: a value per line.
struct TAreaLines {
  bool AlongColumns;
  int32_t Count, LineLength;
};

TAreaLines LinesOf(const TArea& area, bool& alongRows, bool keepOrientation) {
  const int32_t rows = area.Bottom - area.Top + 1;
  const int32_t cols = area.Right - area.Left + 1;
  const bool alongColumns = rows <= 1 || (cols >= 2 && !alongRows);
  if (!keepOrientation) alongRows = !alongColumns;
  return {alongColumns, alongColumns ? cols : rows, alongColumns ? rows : cols};
}

// One area: a value per line, the cells of a line after the first joined in front of it. index:
// the position of the area's first value, past its last one afterwards.
void ReadArea(const TArea& area, bool& alongRows, bool keepOrientation, TCellReader& cells, size_t& index,
              IChartRangeVisitor& visitor) {
  const TAreaLines lines = LinesOf(area, alongRows, keepOrientation);
  if (lines.LineLength == 1) {
    // A cell per value, the common case: read in place, a format text only while one is wanted.
    const bool alongColumns = lines.AlongColumns;
    std::u16string format;
    for (int32_t i = 0; i < lines.Count; ++i, ++index) {
      const int32_t row = alongColumns ? area.Top : area.Top + i;
      const int32_t col = alongColumns ? area.Left + i : area.Left;
      const bool wantsFormat = cells.WantsFormat(index);
      if (wantsFormat) format = cells.Format(area.Sheet, row, col);
      visitor.Visit(index, cells.Read(area.Sheet, row, col), wantsFormat ? &format : nullptr);
    }
    return;
  }
  for (int32_t i = 0; i < lines.Count; ++i, ++index) {
    const auto cellAt = [&](int32_t k, int32_t& row, int32_t& col) {
      row = lines.AlongColumns ? area.Top + k : area.Top + i;
      col = lines.AlongColumns ? area.Left + i : area.Left + k;
    };
    int32_t row = 0, col = 0;
    cellAt(0, row, col);
    const bool wantsFormat = cells.WantsFormat(index);
    std::u16string format = cells.Format(area.Sheet, row, col);
    TCellValue value = cells.Value(area.Sheet, row, col);
    for (int32_t k = 1; k < lines.LineLength; ++k) {
      int32_t r = 0, c = 0;
      cellAt(k, r, c);
      const std::u16string cellFormat = cells.Format(area.Sheet, r, c);
      value = TCellValue::FromString(TVxlNumberFormat::FormatValueToString(cells.Value(area.Sheet, r, c), cellFormat) +
                                     u"\n\n" + TVxlNumberFormat::FormatValueToString(value, format));
      format = cellFormat;
    }
    visitor.Visit(index, value, wantsFormat ? &format : nullptr);
  }
}

// Collects what a visit gives.
class TValueCollector final : public IChartRangeVisitor {
 public:
  explicit TValueCollector(TChartRangeValues& out) : out_(out) {}
  void Start(size_t count) override { out_.Values.reserve(count); }
  void Visit(size_t, const TCellValue& value, const std::u16string* format) override {
    out_.Values.push_back(value);
    if (format) out_.Formats.push_back(*format);
  }

 private:
  TChartRangeValues& out_;
};

}  // namespace

TChartRangeValues EvaluateChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet,
                                            bool& alongRows, bool keepOrientation, int32_t formatCount) {
  TChartRangeValues out;
  TValueCollector collector(out);
  VisitChartRangeFormula(tokens, workbook, sheet, alongRows, keepOrientation, formatCount, collector);
  return out;
}

void VisitChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet, bool& alongRows,
                            bool keepOrientation, int32_t formatCount, IChartRangeVisitor& visitor) {
  if (tokens.Count() == 0) return visitor.Start(0);
  TWorkbookInfo info(&workbook, sheet, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  // Errors of the evaluation become the result's error value.
  const auto evaluate = [&](auto&& run) {
    try {
      run();
    } catch (const EMathError&) {
      result.SetError(kErrorNum);
    } catch (const EVexiloException&) {
      result.SetError(kErrorNA);
    }
  };
  evaluate([&] { tokens.EvaluateRef(info, state, EmptyCalcOptions(), result); });
  if (result.IsCellAddress() || result.IsCellRange()) {
    const std::vector<TArea> areas = AreasOf(result, workbook);
    // The count first: the areas' lines as the reading will orient them.
    bool orientation = alongRows;
    size_t count = 0;
    for (const TArea& area : areas) count += size_t(LinesOf(area, orientation, keepOrientation).Count);
    visitor.Start(count);
    TCellReader cells(workbook, formatCount);
    size_t index = 0;
    for (const TArea& area : areas) ReadArea(area, alongRows, keepOrientation, cells, index, visitor);
    return;
  }
  // Not a reference: the values of the result, row by row.
  if (!result.IsArray()) evaluate([&] { tokens.Evaluate(info, state, EmptyCalcOptions(), result); });
  const int32_t rows = result.GetLength(0), cols = result.GetLength(1);
  visitor.Start(size_t(std::max(rows, 0)) * size_t(std::max(cols, 0)));
  size_t index = 0;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) visitor.Visit(index++, TCellValue::FromSingleFormulaValue(result.GetItem(r, c)), nullptr);
}

}  // namespace Vexilo
