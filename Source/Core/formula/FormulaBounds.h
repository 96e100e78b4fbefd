#pragma once
// The sheets, rows and columns a formula's references reach, collected while its references are
// rewritten, so that a later insertion or deletion that cannot touch the formula is passed over.
// Each of the three spans is either empty (no reference of that kind yet), a span of resolved
// 0-based coordinates, or, for the whole formula, unbounded: a formula whose references cannot be
// placed (a relative reference without a cell, an array formula's master, a 3-D reference whose
// sheets are unknown) is always rewritten.

#include <cstdint>

#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

class TFormulaBounds {
 public:
  struct TSpan {
    bool IsSet = false;
    int32_t First = 0;
    int32_t Last = 0;
    void Add(int32_t value);
  };

  void Clear() { *this = TFormulaBounds(); }
  void AddSheet(int32_t sheet) { sheets_.Add(sheet); }
  // Every sheet from first to last; nothing when last < first.
  void AddSheetRange(int32_t first, int32_t last);
  void AddRow(int32_t row) { rows_.Add(row); }
  void AddCol(int32_t col) { cols_.Add(col); }
  void MarkUnbounded() { unbounded_ = true; }

  bool IsUnbounded() const { return unbounded_; }
  const TSpan& Sheets() const { return sheets_; }
  const TSpan& Rows() const { return rows_; }
  const TSpan& Cols() const { return cols_; }

  // Whether an insertion or deletion at range (0-based) on changedSheet leaves the references of a
  // formula on formulaSheet as they are. Rows inserted or deleted (the row test) reach only
  // references at or below the range's top within its columns; columns (the column test) only
  // references at or right of its left within its rows. A formula on another sheet is reached only
  // through 3-D references to the changed sheet.
  bool IsUnaffectedBy(const TXlsCellRange& range, int32_t changedSheet, int32_t formulaSheet, bool skipRowTest,
                      bool skipColTest) const;

 private:
  TSpan sheets_;
  TSpan rows_;
  TSpan cols_;
  bool unbounded_ = false;
};

}  // namespace Vexilo
