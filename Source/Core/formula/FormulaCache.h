#pragma once
// The formula cells of one sheet, linked in the order they entered the sheet's cell storage, so that
// a recalculation, the reset of the calculation flags and the updates of references reach every
// formula of a sheet without scanning its cells. The links live in the formula cells; the cache
// owns none of them.

#include <cstdint>

#include "Core/cells/SingleFormulaValue.h"
#include "Core/formula/RecalcStack.h"

namespace Vexilo {

class IEvaluationWorkbook;
class TFormulaCache;
class TCalcState;

// A formula cell as its sheet's cache sees it; the cell storage's formula records implement it.
// Whether the cell is calculated (or being calculated) holds for one calculation generation of the
// cache that links it: a new generation makes every formula of the sheet uncalculated at once,
// without touching the cells.
class TFormulaCacheNode : public IRecalcCell {
 public:
  // What a node is, told by the type that made it: the walks over a sheet's formulas find the cell
  // records among them by asking this, not by a cast that searches the type's bases.
  enum class TNodeKind : uint8_t { Other, CellFormula };

  TFormulaCacheNode* NextFormula = nullptr;      // not owned
  TFormulaCacheNode* PreviousFormula = nullptr;  // not owned
  TFormulaCache* Cache = nullptr;                // the cache that links the cell, while it does

  bool IsCalculated() const { return (CalcFlags() & kCalculated) != 0; }
  bool InCalculation() const { return (CalcFlags() & kInCalculation) != 0; }
  virtual void ClearCalculated() { SetCalcFlags(CalcFlags() & ~kCalculated); }
  void ClearInCalculation() { SetCalcFlags(CalcFlags() & ~kInCalculation); }
  // The cached result.
  virtual TSingleFormulaValue GetResult() const = 0;
  // The cell was read again while it is calculated or waits for cells it needs: a circular
  // reference.
  virtual void MeetAgain(TCalcState& calcState) = 0;
  // Names the cell to the workbook as the one being calculated (SetUnsupportedFormulaCell).
  virtual void ReportCell(IEvaluationWorkbook& workbook) const = 0;
  // The result read from a file is kept through recalculations until the workbook recalculates
  // (ResetCalcFlags forgetting loaded results).
  bool KeepsLoadedResult() const { return keepsLoadedResult_; }
  void ForgetLoadedResult() { keepsLoadedResult_ = false; }
  // The formula calls SUBTOTAL or AGGREGATE (read as empty by those functions).
  virtual bool CallsSubtotal() const { return false; }
  TNodeKind NodeKind() const { return cellFormula_ ? TNodeKind::CellFormula : TNodeKind::Other; }
  // The generation the cell's flags are measured in: its cache's, or 0 while no cache links it.
  uint32_t Generation() const;

 protected:
  TFormulaCacheNode() = default;
  explicit TFormulaCacheNode(TNodeKind kind) : cellFormula_(kind == TNodeKind::CellFormula) {}

  static constexpr uint8_t kInCalculation = 0x01;
  static constexpr uint8_t kCalculated = 0x02;
  uint8_t CalcFlags() const { return calcGeneration_ == Generation() ? calcFlags_ : 0; }
  void SetCalcFlags(uint8_t flags) {
    calcGeneration_ = Generation();
    calcFlags_ = flags;
  }
  void KeepLoadedResult();

 private:
  friend class TFormulaCache;
  uint32_t calcGeneration_ = 0;  // the generation calcFlags_ were set in
  uint8_t calcFlags_ = 0;
  // Bits of one byte: the formula records of a sheet of a million formulas pack their own fields
  // into what the node leaves of its last word.
  bool keepsLoadedResult_ : 1 = false;
  bool cellFormula_ : 1 = false;
};

// The sheet's formula cells by position (0-based), for cells whose formula lives in another cell
// (the cells of an array formula read their master's); the sheet's cell storage implements it.
class IFormulaCellFinder {
 public:
  virtual ~IFormulaCellFinder() = default;
  virtual TFormulaCacheNode* FormulaAt(int32_t row, int32_t col) const = 0;
};

class TFormulaCache {
 public:
  TFormulaCache() = default;
  TFormulaCache(const TFormulaCache&) = delete;
  TFormulaCache& operator=(const TFormulaCache&) = delete;

  // The workbook and 1-based sheet the cells are calculated for: set before any of them calculates
  // (RecalcAll does, and so does the workbook's cell read).
  IEvaluationWorkbook* Workbook = nullptr;
  int32_t Sheet = 0;
  const IFormulaCellFinder* Cells = nullptr;  // the storage that holds the cells, when it can say
  void Bind(IEvaluationWorkbook* workbook, int32_t sheet) {
    Workbook = workbook;
    Sheet = sheet;
  }

  TFormulaCacheNode* First() const { return first_; }
  TFormulaCacheNode* Last() const { return last_; }
  int64_t Count() const { return count_; }

  void Add(TFormulaCacheNode& node);
  // Unlinks the node; answers the node that followed it, or, for the tail, the new tail. A node
  // whose links do not match the list is an assertion failure.
  TFormulaCacheNode* Remove(TFormulaCacheNode& node);
  // Forgets every node (the nodes are not touched).
  void Clear();
  void ClearInCalculation();
  // Every formula's result is no longer current (a new generation); with forgetLoadedResults,
  // results read from a file are calculated again too (a workbook object's recalculation).
  void ResetCalcFlags(bool forgetLoadedResults = false);
  uint32_t Generation() const { return generation_; }

  // Calculates every formula of the sheet: each once, in the order they were added, every cell it
  // needs first (through an explicit work stack, never deep recursion). When the workbook asks for
  // iterative calculation, formulas met in circular references are calculated again, up to the
  // workbook's iteration count in all, until no numeric result changes by more than its maximum
  // change.
  void RecalcAll(IEvaluationWorkbook* workbook, int32_t sheet);

 private:
  friend class TFormulaCacheNode;
  TFormulaCacheNode* first_ = nullptr;
  TFormulaCacheNode* last_ = nullptr;
  int64_t count_ = 0;
  uint32_t generation_ = 1;            // never 0, the generation of cells no cache links
  bool mayKeepLoadedResults_ = false;  // a linked cell may keep a result read from a file
};

inline uint32_t TFormulaCacheNode::Generation() const { return Cache != nullptr ? Cache->Generation() : 0; }

}  // namespace Vexilo
