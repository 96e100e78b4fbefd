#pragma once
// What formula evaluation asks of a workbook and the test workbooks over cell lists (the record,
// sheet and globals tests) do not keep: stored values without calculation and the formats and
// widths cells show. Each raises, so a test that reaches one by mistake fails loudly.

#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

template <class TBase>
class TFormulaOnlyWorkbook : public TBase {
 public:
  TCellValue GetCellValueOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  int32_t GetCellFormatOnSheet(int32_t, int32_t, int32_t) const override { Unused(); }
  TVxlFormat GetFormat(int32_t) const override { Unused(); }
  int32_t GetColWidthOnSheet(int32_t, int32_t, bool) const override { Unused(); }

 private:
  [[noreturn]] static void Unused() { throw EAssertionFailed(u"not an operation of this test workbook"); }
};

}  // namespace Vexilo
