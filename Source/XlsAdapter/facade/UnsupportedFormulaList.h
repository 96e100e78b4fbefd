#pragma once
// The formulas a recalculation could not evaluate: one entry per reason, formula and cell, in the
// order they were met. A formula that calls a function without an evaluator keeps the result it
// had; the list tells which ones those are.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace Vexilo {

struct TUnsupportedFormula {
  int32_t Code = 0;             // the reason the formula engine reported (1 an unknown function, ...)
  std::u16string SheetName;     // the cell being calculated
  int32_t Row = 0;              // 1-based
  int32_t Col = 0;              // 1-based
  std::u16string FormulaText;   // what could not be evaluated (the function's name)
  std::u16string FileName;      // the workbook's file name

  bool operator==(const TUnsupportedFormula&) const = default;
};

class TUnsupportedFormulaList {
 public:
  // Appends the entry unless an equal one is listed.
  void Add(TUnsupportedFormula entry);
  int32_t Count() const { return int32_t(entries_.size()); }
  const TUnsupportedFormula& operator[](int32_t index) const { return entries_.at(size_t(index)); }

  // The cell the recalculation is at, for the entries added while it is.
  std::u16string CurrentSheetName;
  int32_t CurrentRow = 0;
  int32_t CurrentCol = 0;

 private:
  struct THash {
    size_t operator()(const TUnsupportedFormula& entry) const;
  };
  std::vector<TUnsupportedFormula> entries_;
  std::unordered_set<TUnsupportedFormula, THash> listed_;
};

}  // namespace Vexilo
