#pragma once
// The formula of a cell as the workbook interface hands it out: its text, its last computed result
// and the extent of an array formula.

#include <cstdint>
#include <string>

#include "Core/formula/SingleFormulaValue.h"

namespace Vexilo {

// Row count - 1, column count - 1 and an inverted master flag; all zero is one cell and master.
struct TFormulaExtent {
  int32_t RowCount1 = 0;
  int32_t ColCount1 = 0;
  int32_t NotMaster = 0;

  bool IsTopLeft() const { return NotMaster == 0; }
  bool operator==(const TFormulaExtent&) const = default;
};

struct TFormula {
  TSingleFormulaValue Result;
  std::u16string Text;
  TFormulaExtent Extent;

  static TFormula Create(std::u16string text, const TSingleFormulaValue& result, const TFormulaExtent& extent) {
    return TFormula{result, std::move(text), extent};
  }
  // The text with an empty result and the default extent; the text is not checked here.
  static TFormula CreateFromText(std::u16string text) { return TFormula{{}, std::move(text), {}}; }
  void Clear() { *this = TFormula(); }
  void SetText(std::u16string text) { Text = std::move(text); }
  // Extent and text (case-sensitive); the cached results are not compared.
  bool operator==(const TFormula& other) const { return Extent == other.Extent && Text == other.Text; }
  bool Equals(const TFormula& other) const { return *this == other; }
};

}  // namespace Vexilo
