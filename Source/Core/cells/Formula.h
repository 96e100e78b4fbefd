#pragma once
// The formula of a cell as the workbook interface hands it out: its text, its last computed result
// and the extent of an array formula or data table.

#include <cstdint>
#include <string>

#include "Core/cells/SingleFormulaValue.h"

namespace Vexilo {

// The span of an array formula or data table from its top-left cell, kept so that all zero is one
// cell that is its own top-left cell.
struct TFormulaExtent {
  int32_t ExtraRows = 0;  // row count - 1
  int32_t ExtraCols = 0;  // column count - 1
  bool NotTopLeft = false;

  static TFormulaExtent Create(int32_t rowCount, int32_t colCount, bool isTopLeft) {
    return {rowCount - 1, colCount - 1, !isTopLeft};
  }
  static TFormulaExtent CreateDefault() { return Create(1, 1, true); }
  int32_t RowCount() const { return ExtraRows + 1; }
  int32_t ColCount() const { return ExtraCols + 1; }
  bool IsTopLeft() const { return !NotTopLeft; }
  bool IsOneCell() const { return RowCount() <= 1 && ColCount() <= 1; }
  void Clear() { *this = TFormulaExtent(); }
  bool operator==(const TFormulaExtent&) const = default;
  bool Equals(const TFormulaExtent& other) const { return *this == other; }
  bool NotEquals(const TFormulaExtent& other) const { return !(*this == other); }
};

struct TFormula {
  TSingleFormulaValue Result;
  std::u16string Text;
  TFormulaExtent Extent;

  static TFormula Create(std::u16string text, const TSingleFormulaValue& result, const TFormulaExtent& extent) {
    return TFormula{result, std::move(text), extent};
  }
  static TFormula CreateWithResult(std::u16string text, const TSingleFormulaValue& result) {
    return TFormula{result, std::move(text), TFormulaExtent::CreateDefault()};
  }
  // The text with an empty result and the default extent; the text is not checked here.
  static TFormula CreateFromText(std::u16string text) { return TFormula{{}, std::move(text), {}}; }
  void Clear() { *this = TFormula(); }
  void Reset() { *this = TFormula(); }
  void SetText(std::u16string text) { Text = std::move(text); }
  void ClearText() { Text.clear(); }
  // Extent and text (case-sensitive); the cached results are not compared.
  bool operator==(const TFormula& other) const { return Extent == other.Extent && Text == other.Text; }
  bool Equals(const TFormula& other) const { return *this == other; }
  bool EqualsOp(const TFormula& other) const { return *this == other; }
};

// A cell by 1-based row and column; 0 means unset.
struct TOneCellRef {
  int32_t Row = 0;
  int32_t Col = 0;

  static TOneCellRef Create(int32_t row, int32_t col) { return {row, col}; }
  bool Equals(int32_t row, int32_t col) const { return Row == row && Col == col; }
  bool IsEmpty() const { return Row < 1 || Col < 1; }
  void Clear() { *this = TOneCellRef(); }
  bool operator==(const TOneCellRef&) const = default;
};

}  // namespace Vexilo
