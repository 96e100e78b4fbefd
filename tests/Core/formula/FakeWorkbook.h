#pragma once
// A small workbook for formula tests: named sheets, stored cells, formula cells calculated on demand
// through the engine's recalculation stack, and linked workbooks by file name.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/NameToken.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/ExcelFile.h"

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

  // Defined names: scope 0 for the workbook, else a 1-based sheet. Each answers the 1-based index.
  int32_t AddName(std::u16string text, int32_t scope, TParsedTokenList formula) {
    names_.push_back({std::move(text), scope, std::make_unique<TParsedTokenList>(std::move(formula)), false});
    return int32_t(names_.size());
  }
  int32_t AddFunctionName(std::u16string text) {
    names_.push_back({std::move(text), 0, nullptr, true});
    return int32_t(names_.size());
  }
  void RegisterUserFunction(std::u16string name) { userFunctions_.push_back(std::move(name)); }
  // EXTERNSHEET entries (sheets 0-based): this workbook's sheets, another workbook's with the names
  // known of it (text, sheet scope there), or an add-in entry with its function names. Each answers
  // the entry's index.
  int32_t AddExternSheet(int32_t first, int32_t last) { return AddEntry({first, last, u"", false, {}}); }
  int32_t AddExternalBook(std::u16string fileName, int32_t first, int32_t last,
                          std::vector<std::pair<std::u16string, int32_t>> names = {}) {
    return AddEntry({first, last, std::move(fileName), false, std::move(names)});
  }
  int32_t AddAddInEntry(std::vector<std::u16string> functions) {
    TExternEntry entry{-2, -2, u"", true, {}};
    for (std::u16string& f : functions) entry.Names.emplace_back(std::move(f), -1);
    return AddEntry(std::move(entry));
  }

  bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName, bool& isExternal,
                          int32_t& lastSheet) const override {
    if (externSheet < 0 || externSheet >= int32_t(entries_.size())) return false;
    const TExternEntry& e = entries_[size_t(externSheet)];
    firstSheet = e.First;
    lastSheet = e.Last;
    fileName = e.File;
    isExternal = !e.File.empty();
    return true;
  }
  int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const override {
    int32_t global = -1;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!StrEquals(names_[i].Text, name, 3)) continue;
      if (sheetScope > 0 && names_[i].Scope == sheetScope) return int32_t(i + 1);
      if (names_[i].Scope == 0 && global < 0) global = int32_t(i + 1);
    }
    return global;
  }
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                        bool& isFunction) override {
    missing = nameIndex < 1 || nameIndex > int32_t(names_.size());
    if (missing) return nullptr;
    TName& name = names_[size_t(nameIndex - 1)];
    isFunction = name.IsFunction;
    if (name.IsFunction) text = name.Text;
    return name.Formula.get();
  }
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing, bool& isFunction,
                                             int32_t& sheetScope, std::u16string& nameText,
                                             std::u16string& fileName) override {
    missing = externSheet < 0 || externSheet >= int32_t(entries_.size());
    if (missing) return nullptr;
    const TExternEntry& e = entries_[size_t(externSheet)];
    if (e.File.empty() && !e.AddIn) return GetNamedRangeTokens(nameIndex, nameText, missing, isFunction);
    missing = nameIndex < 1 || nameIndex > int32_t(e.Names.size());
    if (missing) return nullptr;
    nameText = e.Names[size_t(nameIndex - 1)].first;
    sheetScope = e.Names[size_t(nameIndex - 1)].second;
    fileName = e.File;
    isFunction = e.AddIn;
    return nullptr;
  }
  void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                          TCalcState& calcState, TBaseAggregate& aggregate) override {
    if (nameIndex < 1 || nameIndex > int32_t(names_.size()) || !names_[size_t(nameIndex - 1)].Formula) {
      value = TCellValue::CreateError(42);
      return;
    }
    TWorkbookInfo info(this, sheetScope > 0 ? sheetScope : 1, 0, 0, 0, 0, 0, 0, false);
    TFormulaValue result;
    EvaluateNameFormula(*names_[size_t(nameIndex - 1)].Formula, info, &aggregate, calcState, options, result);
    value = TCellValue::FromSingleFormulaValue(result.IsScalar() ? result.ToSingle() : result.GetItem(0, 0));
  }
  bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const override {
    location = 0;
    for (const std::u16string& f : userFunctions_) {
      if (StrEquals(f, name, 3)) return true;
    }
    return false;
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

  struct TName {
    std::u16string Text;
    int32_t Scope;
    std::unique_ptr<TParsedTokenList> Formula;
    bool IsFunction;
  };
  struct TExternEntry {
    int32_t First, Last;
    std::u16string File;
    bool AddIn;
    std::vector<std::pair<std::u16string, int32_t>> Names;
  };
  int32_t AddEntry(TExternEntry entry) {
    entries_.push_back(std::move(entry));
    return int32_t(entries_.size() - 1);
  }

  std::vector<TName> names_;
  std::vector<std::u16string> userFunctions_;
  std::vector<TExternEntry> entries_;
  std::vector<std::u16string> sheets_;
  bool dates1904_;
  std::map<std::u16string, TExcelFile*> linked_;
  std::unordered_map<uint64_t, std::unique_ptr<TCell>> cells_;
  std::map<int32_t, int32_t> rowCounts_;
};

}  // namespace Vexilo
