#pragma once
// Where and how a formula is evaluated: the workbook, the formula's sheet and cell, the extent of an
// array formula, the offsets added to relative references, and whether arrays are wanted.

#include <cstdint>
#include <memory>
#include <string_view>

namespace Vexilo {

class IEvaluationWorkbook;

// Codes of the entries in the workbook's list of unsupported formulas.
inline constexpr int32_t kUnsupportedToken = 0;      // a token the engine cannot evaluate
inline constexpr int32_t kUnsupportedFunction = 1;   // a function the engine does not know
inline constexpr int32_t kUnsupportedFunctionNumber = 2;  // SUBTOTAL or AGGREGATE asked for a function outside their lists
inline constexpr int32_t kCircularReference = 3;     // a formula or name that comes back to itself
inline constexpr int32_t kUnresolvedReference = 4;   // a workbook or name that cannot be found

class TWorkbookInfo {
 public:
  TWorkbookInfo(IEvaluationWorkbook* workbook, int32_t sheet, int32_t row, int32_t col, int32_t arrayRows, int32_t arrayCols,
                int32_t rowOffset, int32_t colOffset, bool isArrayFormula)
      : Workbook(workbook), Sheet(sheet), Row(row), Col(col), ArrayRows(arrayRows), ArrayCols(arrayCols),
        RowOffset(rowOffset), ColOffset(colOffset), IsArrayFormula(isArrayFormula) {}
  virtual ~TWorkbookInfo() = default;

  IEvaluationWorkbook* Workbook;  // not owned
  int32_t Sheet;         // 1-based
  int32_t Row;           // 0-based row of the formula (top-left cell of an array formula)
  int32_t Col;           // 0-based column
  int32_t ArrayRows;     // rows of the array formula's range (0 or 1: no array range)
  int32_t ArrayCols;
  int32_t RowOffset;     // added to every row a reference does not mark absolute
  int32_t ColOffset;
  int32_t ArrayDepth = 0;  // nesting of argument evaluation that wants arrays
  bool IsArrayFormula;
  // The offsets lead from Row and Col to the formula's own cell (tokens read for another cell and
  // shared with it): what reports name.
  bool OffsetsToOwnCell = false;

  virtual std::unique_ptr<TWorkbookInfo> CreateCopy() const { return std::unique_ptr<TWorkbookInfo>(new TWorkbookInfo(*this)); }
  std::unique_ptr<TWorkbookInfo> Clone() const { return CreateCopy(); }
  // Hands the entry to the workbook's list of unsupported formulas, for the formula's own cell;
  // nothing without a workbook.
  void ReportUnsupportedFormula(int32_t code, std::u16string_view text) const;

 protected:
  TWorkbookInfo(const TWorkbookInfo&) = default;

 public:
  TWorkbookInfo& operator=(const TWorkbookInfo&) = delete;
};

}  // namespace Vexilo
