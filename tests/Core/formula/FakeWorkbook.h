#pragma once
// A small workbook for formula tests: named sheets, stored cells, formula cells calculated on demand
// through the engine's recalculation stack, and linked workbooks by file name.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/base/CellValue.h"
#include "Core/base/StringUtils.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FormulaValue.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "XlsAdapter/facade/ExcelFile.h"

namespace Vexilo {

class TFakeWorkbook : public TExcelFile {
 public:
  explicit TFakeWorkbook(std::vector<std::u16string> sheets, bool dates1904 = false)
      : sheets_(std::move(sheets)), dates1904_(dates1904) {}

  int64_t Evaluations = 0;
  std::vector<std::pair<int32_t, std::u16string>> Unsupported;

  void LinkFile(std::u16string name, TExcelFile* book) { linked_[std::move(name)] = book; }
  void SetValue(int32_t sheet, int32_t row, int32_t col, const TCellValue& value) { CellAt(sheet, row, col).Value = value; }
  void SetFormula(int32_t sheet, int32_t row, int32_t col, TParsedTokenList formula) {
    TCell& cell = CellAt(sheet, row, col);
    cell.Formula = std::make_unique<TParsedTokenList>(std::move(formula));
    cell.Calculated = false;
  }
  // The stored value without calculating.
  TCellValue StoredValue(int32_t sheet, int32_t row, int32_t col) const {
    auto it = cells_.find(Key(sheet, row, col));
    return it == cells_.end() ? TCellValue() : it->second->Value;
  }
  // The value as a formula of another workbook reads it.
  TCellValue Read(int32_t sheet, int32_t row, int32_t col) {
    TCalcState state;
    TCellValue value;
    GetCellValueRecalculating(sheet, row, col, value, 0, state);
    return value;
  }

  int32_t GetSheetCount() const override { return int32_t(sheets_.size()); }
  std::u16string GetSheetName(int32_t sheet) const override {
    return sheet >= 1 && sheet <= GetSheetCount() ? sheets_[size_t(sheet - 1)] : u"";
  }
  int32_t FindSheetIndex(std::u16string_view name, bool) const override {
    for (size_t i = 0; i < sheets_.size(); ++i) {
      if (StrEquals(sheets_[i], name, 3)) return int32_t(i + 1);
    }
    return 0;
  }
  TExcelFile* GetLinkedFile(std::u16string_view fileName) const override {
    auto it = linked_.find(std::u16string(fileName));
    return it == linked_.end() ? nullptr : it->second;
  }
  bool GetOptions1904Dates() const override { return dates1904_; }

  void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value, uint8_t,
                                 TCalcState& calcState) override {
    auto it = cells_.find(Key(sheet, row, col));
    if (it == cells_.end()) {
      value = TCellValue();
      return;
    }
    TCell& cell = *it->second;
    if (cell.NeedsCalc()) {
      if (cell.Calculating || (calcState.Recalc != nullptr && calcState.Recalc->IsWaiting(cell))) {
        calcState.CircularReference = true;
        value = TCellValue::CreateError(23);
        return;
      }
      if (calcState.Recalc == nullptr) {
        TRecalcStack stack;
        stack.Calculate(cell, calcState);
      } else if (!calcState.Recalc->CalculateNested(cell, calcState)) {
        value = TCellValue::CreateError(42);  // a stand-in: the evaluation reading it is repeated
        return;
      }
    }
    value = cell.Value;
  }
  int32_t GetRowCountOnSheet(int32_t sheet) const override {
    auto it = rowCounts_.find(sheet);
    return it == rowCounts_.end() ? 0 : it->second;
  }
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override {
    const std::vector<int32_t> cols = RowColumns(sheet, row);
    if (cols.empty()) return 0;
    int32_t index = 1;
    while (index <= int32_t(cols.size()) && cols[size_t(index - 1)] < col) ++index;
    return index;
  }
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override {
    const std::vector<int32_t> cols = RowColumns(sheet, row);
    return index >= 1 && index <= int32_t(cols.size()) ? cols[size_t(index - 1)] : 0;
  }
  void AddUnsupportedFormula(int32_t code, std::u16string_view text) override {
    Unsupported.emplace_back(code, std::u16string(text));
  }

 private:
  struct TCell : IRecalcCell {
    TFakeWorkbook* Book = nullptr;
    int32_t Sheet = 0, Row = 0, Col = 0;
    TCellValue Value;
    std::unique_ptr<TParsedTokenList> Formula;
    bool Calculated = false;
    bool Calculating = false;

    bool NeedsCalc() const override { return Formula && !Calculated; }
    void CalculateFormula(TCalcState& calcState) override {
      ++Book->Evaluations;
      Calculating = true;
      TWorkbookInfo info(Book, Sheet, Row - 1, Col - 1, 0, 0, 0, 0, false);
      TFormulaValue result;
      Formula->EvaluateWithAggregate(info, &ErrorAggregate(), calcState, 0, result);
      Calculating = false;
      if (calcState.Recalc != nullptr && calcState.Recalc->Abandoned()) return;
      Value = TCellValue::FromSingleFormulaValue(result.IsScalar() ? result.ToSingle() : result.GetItem(0, 0));
      Calculated = true;
    }
  };

  static uint64_t Key(int32_t sheet, int32_t row, int32_t col) {
    return (uint64_t(uint32_t(sheet)) << 40) | (uint64_t(uint32_t(row)) << 16) | uint64_t(uint16_t(col));
  }
  TCell& CellAt(int32_t sheet, int32_t row, int32_t col) {
    std::unique_ptr<TCell>& slot = cells_[Key(sheet, row, col)];
    if (!slot) {
      int32_t& rowCount = rowCounts_[sheet];
      rowCount = std::max(rowCount, row);
      slot = std::make_unique<TCell>();
      slot->Book = this;
      slot->Sheet = sheet;
      slot->Row = row;
      slot->Col = col;
    }
    return *slot;
  }
  // The stored columns of a row, probed one by one: slow, but it costs the cells nothing.
  std::vector<int32_t> RowColumns(int32_t sheet, int32_t row) const {
    std::vector<int32_t> cols;
    for (int32_t col = 1; col <= 16384; ++col) {
      if (cells_.count(Key(sheet, row, col)) != 0) cols.push_back(col);
    }
    return cols;
  }

  std::vector<std::u16string> sheets_;
  bool dates1904_;
  std::map<std::u16string, TExcelFile*> linked_;
  std::unordered_map<uint64_t, std::unique_ptr<TCell>> cells_;
  std::map<int32_t, int32_t> rowCounts_;
};

}  // namespace Vexilo
