#pragma once
// Where the engine reports the formulas it could not evaluate and the damaged parts of a file it
// skipped, and the file those reports name.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

class IFormulaReports {
 public:
  // Appends an entry to the list of formulas the engine could not evaluate, when one is attached.
  virtual void AddUnsupportedFormula(int32_t code, std::u16string_view text) = 0;
  // A list of unsupported formulas is attached.
  virtual bool IsCollectingUnsupportedFormulas() const { return false; }
  // The cell (sheet name, 1-based row and column) whose formula is being calculated, for the
  // entries of that list.
  virtual void SetUnsupportedFormulaCell(std::u16string_view /*sheetName*/, int32_t /*row*/, int32_t /*col*/) {}
  // Damaged parts of a file are skipped and reported instead of failing the whole load.
  virtual bool GetRecoveryMode() const { return false; }
  // The name of the file the workbook was read from, for reports; empty when it has none.
  virtual std::u16string GetActiveFileName() const { return {}; }

 protected:
  ~IFormulaReports() = default;
};

}  // namespace Vexilo
